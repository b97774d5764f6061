// The running program plays the start mix: the cursor moves over the arranger and the view,
// the tempo slider retunes the playing song (engine, output stage, song header, status
// field), the pointer is the normal arrow once the song is heard, and playback stops at the
// song's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/controls_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/song_player.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/gui.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app {
namespace {

// Wall-clock bound for the whole run, checked on every pass; once passed, whatever step is current
// ends the run with a failure.
constexpr auto kCursorPatience = std::chrono::seconds(240);

// The fixture skips without a stage or demo library and has already put the pacer into the hooks.
class CursorProgram : public testing::DemoSoundRun {};

// A state machine that moves at most one step per pass of the program's loop: every step returns
// after its work, so the next pass continues where this one stopped.
TEST_F(CursorProgram, TheStartMixMovesTheCursorTheTempoSliderRetunesItAndItEndsAtTheSongEnd) {
    std::string failure;
    enum class Step { Start, Playing, Tempo, Ending, Done } step = Step::Start;
    int32_t startBar = 0, firstPosition = -1, maxX = 0, bars = 0, tempo = 0, pitch = 0;
    bool held = false, arrow = false, ended = false;
    int32_t barWidth = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kCursorPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // Records the reason (empty means success), stops all playback and calls Schluss so that
        // stage.run returns; step becomes Done first, so later passes return at once.
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (step == Step::Done) return;
        // The services are seen through their interfaces; a null cast or parts not yet made ends
        // the run rather than reaching through a missing object.
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        playback::SongPlayer* player = partsMade(binding) ? &reach(binding).songPlayer() : nullptr;
        if (player == nullptr || tables == nullptr || pages == nullptr)
            return end("the program has no song player or page tables");
        if (std::chrono::steady_clock::now() > giveUp) return end("the song did not get far enough in time");
        const playback::TransportState& st = player->state();
        switch (step) {
            case Step::Start:
                // reachedEnd false means the mix was not read through, and nothing is played.
                if (!song::MixDateiLesen(tables->context(), "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                    return end("the start mix does not load");
                // Three bars before the song's end, so that the end comes soon.
                startBar = std::max(0, player->songEnd() / 128 - 3);
                // Example: songEnd 2560 gives 2560 / 128 - 3 = 17; a song under three bars starts
                // at 0 through max. PlayInit starts playback; the next pass checks it.
                player->placeRedBar(startBar);
                player->PlayInit("Normal");
                step = Step::Playing;
                return;
            case Step::Playing:
                if (!k.playbackState.playing()) return end("the song stopped before the tempo move");
                maxX = std::max(maxX, st.FadenX);
                // Positions at or below zero mean nothing is heard yet; the first positive one is
                // the reference.
                if (st.SongPositionBytes <= 0) return;
                if (firstPosition < 0) firstPosition = st.SongPositionBytes;
                // Waits until the position has moved 44100 past the reference before touching the
                // slider.
                if (st.SongPositionBytes < firstPosition + 44100) return;
                {
                    // The song is heard: the pointer is the visible arrow again.
                    const int counter = gui::showCursor(true);
                    gui::showCursor(false);
                    arrow = counter >= 1 && gui::currentCursor() == gui::loadCursor(gui::IDC_ARROW);
                }
                {
                    const ui::pages::ElementEintrag* e =
                        pages->pages().element(core::elementNumber(core::Element::TempoSlider));
                    ui::widgets::Grafik_FX* w = &pages->widgetObject();
                    if (!e || e->ReglerNr <= 0 || !w) return end("no tempo slider on the main page");
                    // ReglerNr is 1-based (0 is rejected above), so the slider's index is ReglerNr
                    // - 1; the value is set first, then SetRegler applies it.
                    setSliderValue(*w, e->ReglerNr - 1, 20000);
                    if (!mixerControlsOf(k).SetRegler(e->ReglerNr - 1)) return end("SetRegler refused the slider");
                }
                // Read in the same pass as SetRegler, so these show the retune at once: later
                // expected as tempo 144 and pitch 7560.
                tempo = tables->context().Header.Tempo;
                // barWidth stays 0 without parts, which turns off the check on maxX below.
                if (partsMade(binding)) barWidth = reach(binding).arranger().view().TaktBreite();
                pitch = st.PitchWert;
                held = st.StatusHaltenBis > 0;
                step = Step::Tempo;
                return;
            case Step::Tempo:
            case Step::Ending:
                bars = std::max(bars, st.SpielTakt);
                maxX = std::max(maxX, st.FadenX);
                // At the song's end, ended records whether playback had already stopped; end("")
                // finishes the run as a success.
                if (st.SongEndeErreicht) {
                    ended = !k.playbackState.playing();
                    return end("");
                }
                if (!k.playbackState.playing()) return end("the song stopped before its end");
                return;
            case Step::Done:
                return;
        }
    });
    // stage.run returns once end called Schluss; failure holds the reason from any step.
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_GE(firstPosition, 0);
    // The line is drawn once the arranger's rows are laid out on the main page.
    if (barWidth > 0) {
        EXPECT_GT(maxX, 0);
    }
    EXPECT_TRUE(arrow) << "the pointer after the song was heard";
    EXPECT_EQ(tempo, 144);
    EXPECT_EQ(pitch, 7560);  // the engine plays at 37800 + 7560 = 45360 Hz
    EXPECT_TRUE(held) << "the status keeps the tempo for a second";
    // The highest bar played must reach the bar the song was started at.
    EXPECT_GE(bars, startBar);
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace yx::app
