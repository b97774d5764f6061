// A cursor move while the song plays stops it and restarts it from the new bar some passes
// later; the pending restart is one word of the playback state, so the keyboard sees it:
// Space during the wait stops for good instead of starting a second play. Headless, paced.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/core/command_words.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/song_player.h"
#include "app/playback/tick_update.h"
#include "app/song/mix_file.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app::playback_restart_test {
namespace {

// Wall-clock bound; a pass after it ends the test with "gave up at step N", where N is the step's
// position in the enum.
constexpr auto kPatience = std::chrono::seconds(180);
// Full passes of the timer after Space by which the delayed restart (after 36) would have come.
constexpr int32_t kRestartPasses = 48;

// Adds nothing of its own; the stage and the hooks it runs come from DemoSoundRun.
class RestartProgram : public testing::DemoSoundRun {};

TEST_F(RestartProgram, ACursorMoveRestartsThePlayAndSpaceDuringTheWaitStopsForGood) {
    // Each timer pass runs at most one step of this machine through the everyPass hook.
    enum class Step { Start, Playing, Restarting, PlayingAgain, Waiting, Done } step = Step::Start;
    std::string failure;
    int32_t markerAfterMove = 0, barAfterRestart = -1, markerAfterSpace = -1;
    bool restarted = false, playingAfterSpace = true;
    int32_t passAtSpace = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            // Stopping all play before Schluss lets the program end silent on every path, failures
            // included; Done makes later passes return at once.
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (step == Step::Done || !k.startup.StartFertig) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up at step " + std::to_string(int(step)));
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        // The parts are reached only once partsMade holds, because a reach before the engine's
        // first AInit ends the test.
        playback::SongPlayer* player = partsMade(binding) ? &reach(binding).songPlayer() : nullptr;
        playback::TickUpdate* tick = partsMade(binding) ? &reach(binding).tickUpdate() : nullptr;
        if (!player || !tick || !tables) return end("the program has no song player");
        const bool playing = k.playbackState.playing();
        switch (step) {
            case Step::Start:
                // A load that stops before reaching the end of the file counts as a failure.
                if (!song::MixDateiLesen(tables->context(), "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                    return end("the start mix does not load");
                // The red bar goes to bar 0 first, so the first play starts from the song's
                // beginning.
                player->placeRedBar(0);
                player->PlayInit("Normal");
                step = Step::Playing;
                return;
            case Step::Playing:
                if (!playing) return end("the song did not play");
                // Waiting for 4 ring parts to be fed means the song is really sounding before the
                // cursor moves.
                if (ringPartsFed(k) < 4) return;
                // The cursor clicked to bar 4 while the song plays.
                player->SetRot(4);
                // Read straight after SetRot, so it shows the pending restart while the song has
                // stopped and not yet started again.
                markerAfterMove = k.playbackState.NeustartMarke;
                step = Step::Restarting;
                return;
            case Step::Restarting:
                // The stop the move causes shows here as playing being false; the first pass that
                // plays again counts as the restart, and its red bar must be at bar 4 or later.
                if (!playing) return;
                restarted = true;
                barAfterRestart = player->state().RotTakt;
                step = Step::PlayingAgain;
                return;
            case Step::PlayingAgain:
                if (!playing) return end("the restarted song stopped");
                if (ringPartsFed(k) < 4) return;
                player->SetRot(8);
                // Without a pending restart, the Space press would show nothing about the wait.
                if (k.playbackState.NeustartMarke < 1) return end("no restart pending after the second move");
                gui::headless::pressKey(gui::VK_SPACE);
                passAtSpace = tick->PassZaehler;
                step = Step::Waiting;
                return;
            case Step::Waiting:
                // With Space at pass 100, passes 100 to 147 are watched and any play in them fails
                // the test; at 148, or if the counter drops below 100, the watch ends.
                if (tick->PassZaehler >= passAtSpace && tick->PassZaehler - passAtSpace < kRestartPasses) {
                    if (playing) return end("a play started after Space");
                    return;
                }
                playingAfterSpace = playing;
                // Expected 0: the press has cleared the pending restart, not only delayed it.
                markerAfterSpace = k.playbackState.NeustartMarke;
                return end("");
            case Step::Done:
                return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_GE(markerAfterMove, 1) << "the pending restart is not in the playback state";
    EXPECT_TRUE(restarted);
    EXPECT_GE(barAfterRestart, 4);
    EXPECT_FALSE(playingAfterSpace);
    EXPECT_EQ(markerAfterSpace, 0);
}

}  // namespace
}  // namespace yx::app::playback_restart_test
