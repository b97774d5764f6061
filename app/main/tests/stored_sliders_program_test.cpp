// Stored effect settings on the rack's sliders in the running program, headless on a copy of
// the stage: a value kept in the program's settings is on the effect page's slider at the
// next start, and a mix that keeps the pads' effect settings puts them on the pad page's
// sliders when it is opened there.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/program_harness.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/ui/mix_commands.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

using core::Element;
using core::elementNumber;

// A key, the slider element its value goes to, and the value the test stores.
struct StoredSlider {
    const char* key;
    Element slider;
    int32_t value;
};

// What the page shows of a slider: its widget's value (what a drag to its knob's place gives)
// and its element's value.
struct Shown {
    int32_t widget = -1, element = -1;
    bool operator==(const Shown&) const = default;
};

Shown shownSlider(ui::StartContext& k, Element slider) {
    auto& pages = static_cast<PageBinding&>(*k.pages);
    const ui::pages::ElementEintrag* e = pages.pages().elements().at(elementNumber(slider));
    ui::widgets::Grafik_FX* w = &pages.widgetObject();
    if (!e || !w || e->ReglerNr <= 0) return {};
    return {int32_t(w->ReglerGetWert(e->ReglerNr - 1)), k.pages->elementValue(elementNumber(slider))};
}

// Runs the program on the stage; once its start is done, `step` runs on every pass until it
// returns true or names a failure. Returns the failure, empty when every step ran.
using Step = std::function<bool(ui::StartContext&, std::string& failure)>;
std::string runSteps(const testing::StageCopy& stage, const std::vector<std::string>& options, const Step& step,
                     ProgramHooks hooks = {}) {
    std::string failure = "the program never started";
    bool done = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (done || !k.startup.StartFertig) return;
        std::string why;
        const bool finished = step(k, why);
        if (!finished && why.empty() && std::chrono::steady_clock::now() > giveUp) why = "gave up";
        if (!finished && why.empty()) return;
        failure = why;
        done = true;
        ui::Schluss(k);
    });
    const int exitCode = stage.run(hooks, options);
    if (failure.empty() && exitCode != 0) failure = "the program ended with " + std::to_string(exitCode);
    return failure;
}

// Clicks page button `button` and reports true once page `bit` shows.
class PageOpener {
  public:
    PageOpener(Element button, core::PageBit bit) : button_(button), bit_(bit) {}
    bool shown(ui::StartContext& k, std::string& failure) {
        if (!clicked_) {
            const gui::Point p = testing::elementCentre(k, elementNumber(button_));
            if (p.x < 0) failure = "no page button";
            gui::headless::click(p.x, p.y);
            clicked_ = true;
            return false;
        }
        return k.pages->SeiteAktiv(core::pageBitNumber(bit_));
    }

  private:
    Element button_;
    core::PageBit bit_;
    bool clicked_ = false;
};

TEST(StoredSlidersProgram, TheSettingsOfTheLastRunAreOnTheEffectPagesSliders) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    const std::vector<StoredSlider> stored = {{"K_SFX_ECHOVOLUME", Element::EffectEchoVolume, 24000},
                                              {"K_CHORUSCOLOR", Element::EffectChorusColour, 3000},
                                              {"K_SFX_REVERBTIME", Element::EffectReverbTime, 20000}};

    // The first run keeps the settings; its end saves them with the library's state.
    ASSERT_EQ(runSteps(stage, {},
                       [&](ui::StartContext& k, std::string&) {
                           for (const StoredSlider& s : stored)
                               k.parameterStores.SetEinstellung(s.key, std::to_string(s.value));
                           return true;
                       }),
              "");

    // The next run opens the effect page.
    PageOpener effectPage(Element::EffectButton, core::PageBit::Effect);
    std::vector<Shown> shown;
    ASSERT_EQ(runSteps(stage, {},
                       [&](ui::StartContext& k, std::string& failure) {
                           if (!effectPage.shown(k, failure)) return false;
                           for (const StoredSlider& s : stored) shown.push_back(shownSlider(k, s.slider));
                           return true;
                       }),
              "");
    ASSERT_EQ(shown.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i].key);
        EXPECT_EQ(shown[i], (Shown{stored[i].value, stored[i].value}));
    }
}

TEST(StoredSlidersProgram, AMixOpenedOnThePadPagePutsItsDrumEffectSettingsOnTheRacksSliders) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    const std::vector<StoredSlider> stored = {{"DrumK_SFX_ECHOVOLUME", Element::RackEchoVolume, 9000},
                                              {"DrumK_SFX_REVERBTIME", Element::RackReverbTime, 30000},
                                              {"DrumK_CHORUSVOLUME", Element::RackChorusVolume, 1234}};
    constexpr const char* kMix = "c:\\mix\\StoredRack.mix";

    MixCommandsBinding* mixes = nullptr;
    ProgramHooks hooks;
    hooks.mixCommands.subscribe([&](MixCommandsBinding& m) { mixes = &m; });
    enum class Phase { MakeMix, OpenPage, Read } phase = Phase::MakeMix;
    PageOpener padPage(Element::PadsButton, core::PageBit::Pads);
    std::vector<Shown> before, after;
    const std::string failure = runSteps(
        stage, {"--title", "Rilo Yaxo4"},
        [&](ui::StartContext& k, std::string& failure) {
            switch (phase) {
                case Phase::MakeMix: {
                    // The mix the program opened, saved again with the pads' effect settings.
                    auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
                    if (!tables || !mixes) {
                        failure = "the program lacks its song or mix commands";
                        return false;
                    }
                    song::SongContext mix(k.config.ed);
                    if (!song::MixDateiLesen(mix, tables->context().currentMixFile, k.config.DatenOrdner).reachedEnd) {
                        failure = "the start mix did not read";
                        return false;
                    }
                    for (const StoredSlider& s : stored) mix.Store->SetMixParameter(s.key, std::to_string(s.value));
                    if (!song::MixDateiSchreiben(mix, kMix, 0)) failure = "the mix was not written";
                    phase = Phase::OpenPage;
                    return false;
                }
                case Phase::OpenPage:
                    if (!padPage.shown(k, failure)) return false;
                    for (const StoredSlider& s : stored) before.push_back(shownSlider(k, s.slider));
                    if (!mixes->commands().loadFile(kMix)) failure = "the mix did not open";
                    phase = Phase::Read;
                    return false;
                case Phase::Read:
                    for (const StoredSlider& s : stored) after.push_back(shownSlider(k, s.slider));
                    return true;
            }
            return true;
        },
        hooks);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(after.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i].key);
        EXPECT_NE(before[i].widget, stored[i].value) << "the slider showed the value before the mix opened";
        EXPECT_EQ(after[i], (Shown{stored[i].value, stored[i].value}));
    }
}

}  // namespace
}  // namespace yx::app
