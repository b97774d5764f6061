// The pan knobs' picture strips in the running program, on a copy of the stage: every edition
// loads the strips with its own frame count, so a strip's frame is exactly one pan knob (a
// strip of another count gives frames cut short or run together); a strip that is a symbolic
// link out of the graphics folder is left out and the user is told in the program's box.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/element_ids.h"
#include "app/core/text_slots.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/mixer_controls.h"
#include "app/ui/start/start_context.h"
#include "app/ui/text/language_texts.h"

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

// A graphics folder copied in with the main strip (every edition's, every layout's) a link to a
// file of the user's: the program starts, shows its pages with the knobs that have the other
// strip, tells the user once in its message box, and leaves the user's file as it was.
TEST(PanStripsProgram, AStripThatIsALinkIsLeftOutAndToldOnce) {
    namespace fs = std::filesystem;
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    const fs::path root(stage.root()), usersFile = root / "home" / "strip";
    const std::string usersBytes = "the user's own file";
    fs::create_directories(usersFile.parent_path());
    std::ofstream(usersFile, std::ios::binary) << usersBytes;
    int linked = 0;
    for (const fs::directory_entry& folder : fs::directory_iterator(root / "Yaxo" / "Yaxo")) {
        if (!folder.is_directory() || !folder.path().filename().string().starts_with("grafik")) continue;
        for (const fs::directory_entry& f : fs::directory_iterator(folder.path())) {
            if (!f.path().filename().string().starts_with("yaxo31")) continue;
            fs::remove(f.path());
            fs::create_symlink(usersFile, f.path());
            ++linked;
        }
    }
    ASSERT_GT(linked, 0) << "the stage has no main strips";
    testing::BoxAnswers boxes;
    ProgramHooks hooks;
    hooks.beforeStart.subscribe([&](ui::StartContext&) { boxes.answerNext(gui::VK_RETURN); });
    std::string failure = "the program never started", programTitle;
    playback::PanKnobPort::Strip strips[2];
    const auto giveUp = std::chrono::steady_clock::now() + kStripPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("the strips were never loaded or nothing was told");
        if (!k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        playback::MixerControls* controls = partsMade(binding) ? &reach(binding).mixerControls() : nullptr;
        if (!controls) return end("the program has no knobs");
        for (int which : {0, 1}) strips[which] = controls->knobs().strip(which);
        if (strips[1].width == 0 || boxes.pending()) return;
        programTitle = k.texts->slotText(core::TextSlot::ProgramTitle);
        end("");
    });
    if (stage.run(hooks) != 0 && failure.empty()) failure = "the program failed";
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(strips[0].width, 0) << "the linked strip was loaded";
    EXPECT_GT(strips[1].width, 0) << "the plain strip was not loaded";
    ASSERT_EQ(boxes.answered().size(), 1u) << "told once";
    EXPECT_FALSE(programTitle.empty());
    EXPECT_EQ(boxes.answered()[0], programTitle) << "the notice bears the program's title";
    std::ifstream in(usersFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), usersBytes);
}

}  // namespace
}  // namespace yx::app
