// The keyboard in the running program, on a copy of the stage: Space starts the start mix
// and, once the output has been fed, stops it; Escape asks the quit question and Yes ends
// the program. Keys are scripted on the headless screen; the virtual device is paced.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/main/song_tables.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// Only a program that never gets going reaches this (sanitisers, a loaded machine).
constexpr auto kKeyboardPatience = std::chrono::seconds(120);

TEST(ProgramKeyboard, SpacePlaysAndStopsTheStartMixAndEscapeQuits) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!fs::exists(fs::path(stage.root()) / "mix" / "Start.mix")) GTEST_SKIP() << "the demo library is not generated";
    // The system box asks, so the answer can be scripted.
    fs::remove(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxskn.skn");
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(snd::virtualBackend().reset());

    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    hooks.beforeStart.subscribe([](ui::StartContext&) { gui::headless::clearRecords(); });
    enum class Phase { Load, WaitForPlay, WaitForParts, WaitForStop, Quit } phase = Phase::Load;
    std::string failure;
    bool played = false, stopped = false;
    int64_t pacedAtPlay = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kKeyboardPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto fail = [&](std::string why) {
            failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return fail("gave up in phase " + std::to_string(int(phase)));
        const bool playing = k.playbackState.Spielt == playback::PlayState::Playing;
        switch (phase) {
            case Phase::Load: {
                auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
                if (tables == nullptr) return fail("the program has no song tables");
                if (!song::MixDateiLesen(tables->context(), "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                    return fail("the start mix does not load");
                gui::headless::pressKey(gui::VK_SPACE);
                phase = Phase::WaitForPlay;
                return;
            }
            case Phase::WaitForPlay:
                if (!playing) return;
                played = true;
                pacedAtPlay = pacer.pacedMs();
                phase = Phase::WaitForParts;
                return;
            case Phase::WaitForParts:
                if (!playing) return fail("the song stopped by itself");
                if (ringPartsFed(k) < 4) return;
                gui::headless::pressKey(gui::VK_SPACE);
                phase = Phase::WaitForStop;
                return;
            case Phase::WaitForStop:
                if (playing) return;
                stopped = true;
                gui::headless::answerMessageBox(gui::IDYES);
                gui::headless::pressKey(gui::VK_ESCAPE);
                phase = Phase::Quit;
                return;
            case Phase::Quit: return;  // the question ends the program from the key's handler
        }
    });
    std::vector<gui::headless::ShownBox> shown;
    hooks.afterRun.subscribe([&](ui::StartContext&) { shown = gui::headless::shownMessageBoxes(); });
    const int rc = stage.run(hooks);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(played);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(shown.size(), 1u) << "the quit question";
    EXPECT_EQ(shown[0].result, gui::IDYES);

    // What the device heard after Space is the song, not silence.
    const std::vector<int16_t> heard = snd::virtualBackend().takeRecorded();
    const size_t playFrom = static_cast<size_t>(pacedAtPlay * 441 / 10) * 2;
    ASSERT_LT(playFrom, heard.size());
    EXPECT_TRUE(std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(playFrom), heard.end(),
                            [](int16_t v) { return v != 0; }));
}

}  // namespace
}  // namespace yx::app
