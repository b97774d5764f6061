// The pan knobs' picture strips in the running program, on a copy of the stage: every edition
// loads the strips with its own frame count, so a strip's frame is exactly one pan knob (a
// strip of another count gives frames cut short or run together).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/mixer_controls.h"
#include "app/ui/start/start_context.h"

namespace yx::app {
namespace {

constexpr auto kStripPatience = std::chrono::seconds(120);

struct StripSeen {
    std::string failure = "the program never started";
    int32_t frames = 0, knobWidth = 0, knobHeight = 0;
    playback::PanKnobPort::Strip strips[2];
};

StripSeen stripsOf(const std::string& title) {
    testing::StageCopy stage;
    StripSeen r;
    if (!stage.staged() || !stage.copied()) {
        r.failure = "no stage copy";
        return r;
    }
    ProgramHooks hooks;
    const auto giveUp = std::chrono::steady_clock::now() + kStripPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("the strips were never loaded");
        if (!k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        playback::MixerControls* controls = partsMade(binding) ? &reach(binding).mixerControls() : nullptr;
        if (!controls || !pages) return end("the program has no knobs");
        playback::PanKnobPort& knobs = controls->knobs();
        for (int which : {0, 1}) r.strips[which] = knobs.strip(which);
        if (r.strips[0].width == 0 || r.strips[1].width == 0) return;
        const ui::pages::ElementEintrag* e =
            pages->pages().elements().at(core::elementNumber(core::Element::MainPanKnobBase));
        if (!e) return end("no pan-knob element");
        r.frames = k.config.ed.PanBilder;
        r.knobWidth = e->Breite();
        r.knobHeight = e->Hoehe();
        end("");
    });
    if (stage.run(hooks, {"--title", title}) != 0 && r.failure.empty()) r.failure = "the program failed";
    return r;
}

TEST(PanStripsProgram, EveryEditionsStripsHoldWholeKnobFrames) {
    {
        testing::StageCopy probe;
        if (!probe.staged()) GTEST_SKIP() << "no stage in this build";
    }
    struct Case {
        const char* title;
        int32_t frames;
    } cases[] = {{"Rilo Yaxo3", 61}, {"Vimsa", 121}, {"Rilo Yaxo4", 181}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const StripSeen r = stripsOf(c.title);
        ASSERT_TRUE(r.failure.empty()) << r.failure;
        EXPECT_EQ(r.frames, c.frames);
        for (const playback::PanKnobPort::Strip& s : r.strips) {
            EXPECT_EQ(s.width, r.knobWidth);
            EXPECT_EQ(s.height, r.knobHeight) << "a frame is not one knob";
        }
    }
}

}  // namespace
}  // namespace yx::app
