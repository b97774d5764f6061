// The booster page in the running program, headless on the demo stage: the page's button
// opens it, and the user's clicks on its switches and presets change the output stage's
// settings, which the mix keeps (store B) and the stage was sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tool_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

// Adds the layout origin to the element's target rectangle plus half its size. For example,
// LayoutX 10, ZielX 100 and Breite 40 give x = 10 + 100 + 20 = 130. It returns {-1, -1} when the
// page service is not a PageBinding or the number has no element, and the caller tests p.x < 0 for
// that.
gui::Point boosterElementCentre(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    if (!e) return {-1, -1};
    return {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
}

TEST(BoosterProgram, ClicksOnTheBoosterPageChangeTheOutputStageSettings) {
    testing::StageCopy stage;
    // A build without a stage skips the test, while a stage that was not copied fails it and
    // prints the root.
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    // Each step clicks one element; the next pass reads what it left in the mix's settings.
    const int32_t clicks[] = {core::elementNumber(core::Element::OutputStageButton),
                              core::elementNumber(core::Element::OutputCompressorSwitch),
                              core::elementNumber(core::Element::OutputStereoSwitch),
                              core::elementNumber(core::Element::OutputCompressorSwitch),
                              core::elementNumber(core::Element::OutputEqPresetFirst),
                              core::elementNumber(core::Element::OutputEqSwitch)};
    // Each string stays empty until its step reads the mix parameter, so a step that never ran
    // fails its expectation.
    struct Seen {
        bool pageShown = false;
        // Yx_Boost hosts the very stage the player drives.
        bool boostHostsThePlayersStage = false;
        std::string compressorOn, stereoOn, compressorOff, eqOnByPreset, eqOff;
        std::string band0AfterPreset;
    } seen;
    // Starts non-empty so that a run which never reaches the last step fails the assertion below;
    // only step 6 ends with an empty reason.
    std::string failure = "the program never started";
    size_t next = 0;
    int32_t passes = 0;
    // A wall-clock deadline, checked on every pass once the start has finished, that ends the
    // program with the current click number.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ProgramHooks hooks;
    // Runs on each main-loop pass but acts only after StartFertig, and then only on every third
    // pass. The counter goes 1 and 2 (return), then 3 (reset and act), which leaves two idle
    // passes between a click and the read of its effect.
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up at click " + std::to_string(next));
        if (++passes < 3) return;  // the last click's messages are handled
        passes = 0;
        const playback::ParameterStores& s = k.parameterStores;
        // next counts the clicks made so far, so case n reads what click n-1 left. Case 0 only
        // clicks the page button. Case 6 reads and ends before indexing clicks[6], which lies past
        // the six entries.
        switch (next) {
            case 0: break;
            case 1:
                seen.pageShown = k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::OutputStage));
                if (!seen.pageShown) return end("the booster page is not shown");
                // If the playback service is not a PlaybackBinding, the flag stays false and the
                // expectation below reports it.
                if (auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get())) {
                    playback::BoostForm& boost = binding->tools().tools().boost();
                    // Compares addresses, so it holds only when the boost form points at the very
                    // stage object the player holds, and not at a null one.
                    seen.boostHostsThePlayersStage =
                        boost.yxe() != nullptr && boost.yxe() == &reach(binding).outputStage();
                }
                break;
            // Steps 2 to 4 read the compressor after its first click, the stereo widener, then the
            // compressor after its second click.
            case 2: seen.compressorOn = s.GetMixParameter("BoostCompressorLED"); break;
            case 3: seen.stereoOn = s.GetMixParameter("BoostStereoLED"); break;
            case 4: seen.compressorOff = s.GetMixParameter("BoostCompressorLED"); break;
            // Reads the equaliser switch and its first band after the first preset is clicked.
            case 5:
                seen.eqOnByPreset = s.GetMixParameter("BoostEQ");
                seen.band0AfterPreset = s.GetMixParameter("BoostEQ_0");
                break;
            case 6: seen.eqOff = s.GetMixParameter("BoostEQ"); return end("");
        }
        const gui::Point p = boosterElementCentre(k, clicks[next]);
        // An element missing from the page table ends the run here rather than clicking at (-1,
        // -1).
        if (p.x < 0) return end("no element " + std::to_string(clicks[next]));
        gui::headless::click(p.x, p.y);
        ++next;
    });
    // The exit code comes from the program run with these hooks; the deadline and Schluss both
    // lead to an orderly end.
    EXPECT_EQ(stage.run(hooks), 0);
    // Asserted so that a run that ended early stops before the per-step expectations report empty
    // strings.
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(seen.pageShown);
    EXPECT_TRUE(seen.boostHostsThePlayersStage) << "Yx_Boost does not host the player's output stage";
    EXPECT_EQ(seen.compressorOn, "1") << "the compressor switch did not switch the compressor on";
    EXPECT_EQ(seen.stereoOn, "1") << "the stereo switch did not switch the widener on";
    EXPECT_EQ(seen.compressorOff, "0") << "a second click did not switch the compressor off";
    EXPECT_EQ(seen.eqOnByPreset, "1") << "the preset did not switch the equaliser on";
    EXPECT_FALSE(seen.band0AfterPreset.empty()) << "the preset set no band";
    EXPECT_EQ(seen.eqOff, "0") << "the equaliser switch did not switch it off";
}

}  // namespace
}  // namespace yx::app
