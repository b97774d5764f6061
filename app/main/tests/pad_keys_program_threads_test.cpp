// The pad keys in the running program, on a copy of the stage: with the start mix loaded,
// nothing playing and the start-up's 100 passes done, scripted presses of E and 1 reach the
// tick's key poll, which renders pads 1 and 7 and plays them; the virtual device hears each
// press, and only once: between and after them it falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/drum_ports.h"
#include "app/playback/previews.h"
#include "app/playback/song_player.h"
#include "platform/sys/files.h"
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

// Wall-clock limit for each test here; once it has passed, the next pass ends the program and
// names the phase it was stuck in.
constexpr auto kPadKeyPatience = std::chrono::seconds(120);
// A pad is heard within this much paced sound, and has died away after this much more.
constexpr int64_t kPadHeardMs = 3000, kPadSilentMs = 15000;

using testing::anySound;

// Each test uses the fixture's hooks, stage and pacer; this class adds nothing of its own.
class ProgramPadKeys : public testing::DemoSoundRun {};

TEST_F(ProgramPadKeys, EAndOnePlayTheStartMixsPadsOnceEach) {
    // Load checks the start mix, StartUp waits for the program, and then DieAway runs once before
    // any key to prove the device silent; after that each key goes Press, Listen, DieAway.
    enum class Phase { Load, StartUp, Press, Listen, DieAway, Done } phase = Phase::Load;
    // Entry i of keys plays entry i of pads, so 'E' is expected to play pad 1 and '1' pad 7; key
    // indexes keys, pads and heardCount alike.
    const int keys[2] = {'E', '1'};
    const int pads[2] = {1, 7};
    int key = 0;
    int heardCount[2] = {0, 0};
    // Set by the first silent stretch, which comes before any press; it tells the opening DieAway
    // apart from the ones that follow a pad.
    bool silentBefore = false;
    std::string failure;
    int64_t since = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kPadKeyPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // Records the reason (empty means success), marks Done so later passes return at once, and
        // closes the program with Schluss.
        auto end = [&](std::string why) {
            failure = std::move(why);
            phase = Phase::Done;
            ui::Schluss(k);
        };
        if (phase == Phase::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in phase " + std::to_string(int(phase)));
        // Both casts are checked on every pass; if the stage's services are not these bindings,
        // the test ends at once.
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (binding == nullptr || tables == nullptr) return end("the program has no drums");
        song::SongContext& song = tables->context();
        switch (phase) {
            case Phase::Load:
                // reachedEnd false means the file was not read through to its end.
                if (!song::MixDateiLesen(song, "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                    return end("the start mix does not load");
                for (int pad : pads)
                    if (song.PadTabelle[size_t(pad)].Sample == 0)
                        return end("the start mix has no sound on pad " + std::to_string(pad));
                phase = Phase::StartUp;
                return;
            case Phase::StartUp:
                // Waits for 100 loop passes and the playback parts; what the start-up played is
                // then drained so DieAway judges only what comes after.
                if (k.loop.SchleifenZaehler < 100 || !partsMade(binding)) return;
                (void)snd::virtualBackend().takeRecorded();
                since = pacer.pacedMs();
                phase = Phase::DieAway;  // first: the device is silent with nothing playing
                return;
            case Phase::Press:
                // The key stays down until its sound is heard, and since restarts so the
                // kPadHeardMs limit counts from the press.
                gui::headless::keyDown(keys[key]);
                since = pacer.pacedMs();
                phase = Phase::Listen;
                return;
            case Phase::Listen:
                // The first captured chunk with sound counts the press, the key is released, and
                // since restarts so the die-away is timed from that point.
                if (anySound(snd::virtualBackend().takeRecorded())) {
                    ++heardCount[key];
                    gui::headless::keyUp(keys[key]);
                    since = pacer.pacedMs();
                    phase = Phase::DieAway;
                    return;
                }
                if (pacer.pacedMs() - since > kPadHeardMs)
                    return end("pad " + std::to_string(pads[key]) + " was not heard");
                return;
            case Phase::DieAway: {
                // Wait for a stretch of silence; a second hit would sound again.
                const std::vector<int16_t> part = snd::virtualBackend().takeRecorded();
                // Any sound restarts the silent stretch; sound before the baseline silence and
                // before any key fails the test.
                if (anySound(part)) {
                    if (key == 0 && !silentBefore && heardCount[0] == 0) return end("sound before any key");
                    since = pacer.pacedMs();
                    return;
                }
                // Silence counts only on a non-empty chunk at least 500 paced ms after the last
                // sound, since an empty chunk proves nothing; for example, last sound at 1200 ms
                // means the first silent chunk at or after 1700 ms. If 15000 ms go by with no such
                // chunk, the pad did not die away.
                if (part.empty() || pacer.pacedMs() - since < 500) {
                    if (pacer.pacedMs() - since > kPadSilentMs) return end("the pad does not die away");
                    return;
                }
                // The first silent stretch is only the baseline; the first key is pressed next.
                if (!silentBefore) {
                    silentBefore = true;
                    phase = Phase::Press;
                    return;
                }
                // After its sound dies away, the drums' current pad must be the one just pressed;
                // once both keys are done the test ends with success.
                if (reach(binding).drums().currentPad() != pads[key])
                    return end("the current pad is not pad " + std::to_string(pads[key]));
                if (++key == 2) return end("");
                phase = Phase::Press;
                return;
            }
            case Phase::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(silentBefore);
    // Each press raises heardCount exactly once, in Listen, so 1 for each key means both presses
    // were reached and heard.
    EXPECT_EQ(heardCount[0], 1);
    EXPECT_EQ(heardCount[1], 1);
}

// A pad key and presses that come before the engine has started (the start-up's splash) take
// nothing of the parts the start makes: nothing sounds and the start goes on. Once the engine
// has started, the same key plays its pad.
TEST_F(ProgramPadKeys, APadKeyBeforeTheEngineStartsSoundsNothingAndAfterItPlaysThePad) {
    // StartUp waits for the program, Silence listens for one paced second, then one press of 'E'
    // must be heard as pad 1.
    enum class Phase { StartUp, Silence, Press, Listen, Done } phase = Phase::StartUp;
    InputBinding* input = nullptr;
    // Starts true so that, if beforeStart never ran, the check after the run fails.
    bool startedBefore = true, heard = false;
    std::string failure;
    int64_t since = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kPadKeyPatience;
    hooks.input.subscribe([&](InputBinding& in) { input = &in; });
    // Runs before the engine starts: it records whether the engine had started, then sends a
    // preview of 'E' down and up and a mouse move, press and release straight to the input
    // binding.
    hooks.beforeStart.subscribe([&](ui::StartContext& k) {
        startedBefore = playbackOf(k)->engineStarted();
        int32_t code = 'E';
        input->keyPreview(code, 0, false);
        code = 'E';
        input->keyPreview(code, 0, true);
        const core::MouseEvent press{640, 512, 1, true, 0, 1}, release{640, 512, 1, false, 0, 0},
            move{600, 400, 0, true, 0, 0};
        for (const core::MouseEvent& e : {move, press, release}) input->mouse(e);
    });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // Also releases 'E', so the key is not left held whichever phase ends the test.
        auto end = [&](std::string why) {
            failure = std::move(why);
            phase = Phase::Done;
            gui::headless::keyUp('E');
            ui::Schluss(k);
        };
        if (phase == Phase::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in phase " + std::to_string(int(phase)));
        PlaybackBinding* binding = playbackOf(k);
        switch (phase) {
            case Phase::StartUp:
                if (k.loop.SchleifenZaehler < 100 || !partsMade(binding)) return;
                since = pacer.pacedMs();
                phase = Phase::Silence;
                return;
            case Phase::Silence:
                // What came before the engine left nothing to sound.
                if (anySound(snd::virtualBackend().takeRecorded())) return end("sound before the key after the start");
                if (pacer.pacedMs() - since >= 1000) phase = Phase::Press;
                return;
            case Phase::Press:
                gui::headless::keyDown('E');
                since = pacer.pacedMs();
                phase = Phase::Listen;
                return;
            case Phase::Listen:
                if (anySound(snd::virtualBackend().takeRecorded())) {
                    heard = true;
                    // Success requires both a sound and pad 1 as the drums' current pad.
                    if (reach(binding).drums().currentPad() != 1) return end("the current pad is not pad 1");
                    return end("");
                }
                if (pacer.pacedMs() - since > kPadHeardMs) return end("pad 1 was not heard");
                return;
            case Phase::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    // False here shows the beforeStart presses really came before the engine started.
    EXPECT_FALSE(startedBefore) << "the keys came after the engine had started";
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(heard);
}

// A pad recording in a loop range of two bars (bars 2 and 3): pad keys pressed in the first
// and the third pass of the loop become grooves of the loop's bars only, each placed on the
// drum track; a click preview played meanwhile leaves every pad's file as it was. The record
// button's flags are set as its command sets them.
TEST_F(ProgramPadKeys, PadHitsInALoopRangeBecomeGroovesOfTheLoopsBars) {
    // Load reads the start mix, StartUp snapshots the drums and starts a loop recording, and
    // Recording presses keys pass by pass and checks the result once the passes are done.
    enum class Phase { Load, StartUp, Recording, Done } phase = Phase::Load;
    std::string failure, diag;
    std::vector<playback::StepRow> before;
    std::vector<std::string> padFilesBefore;
    std::vector<int32_t> changedBars;
    // placed starts true and is ANDed with each changed bar's check, so it stays true when no bar
    // changes.
    bool firstHit = false, thirdHit = false, clicked = false, padFilesKept = false, placed = true;
    int heldKey = 0, firstBar = -1;
    // Starts far from any pass number so the pass == firstPass + 1 and + 2 branches cannot match
    // before pad 1 is recorded.
    int64_t firstPass = -10;
    const auto giveUp = std::chrono::steady_clock::now() + kPadKeyPatience;
    // Snapshots the whole contents of pads 1..16's render files; a file that cannot be read counts
    // as an empty string, so before and after compare alike.
    auto padFiles = [](song::SongContext& song) {
        std::vector<std::string> files;
        for (int pad = 1; pad <= 16; ++pad) {
            const auto bytes = sys::readWholeFile(song.PadTabelle[size_t(pad)].RenderPath);
            files.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
        }
        return files;
    };
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            phase = Phase::Done;
            ui::Schluss(k);
        };
        if (phase == Phase::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in phase " + std::to_string(int(phase)));
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (binding == nullptr || tables == nullptr) return end("the program has no drums");
        song::SongContext& song = tables->context();
        switch (phase) {
            case Phase::Load:
                if (!song::MixDateiLesen(song, "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                    return end("the start mix does not load");
                phase = Phase::StartUp;
                return;
            case Phase::StartUp: {
                if (k.loop.SchleifenZaehler < 100 || !partsMade(binding))
                    return;
                playback::DrumsPort& drums = reach(binding).drums();
                // Every pad is calculated before the snapshot, so the later comparison sees only
                // what the recording and the preview change.
                for (int pad = 1; pad <= 16; ++pad) drums.CalcDrum(pad);
                padFilesBefore = padFiles(song);
                // The loop's bars start without steps, so every recorded hit shows.
                drums.matrix().setSteps(2, {});
                drums.matrix().setSteps(3, {});
                // Every bar's steps are saved so that, at the end, any bar whose steps differ
                // counts as changed.
                for (int bar = 0; bar < playback::kSongBars; ++bar) before.push_back(drums.matrix().steps(bar));
                playback::SongPlayer& player = reach(binding).songPlayer();
                // The test expects this loop range to cover matrix bars 2 and 3, the only bars
                // recordedBar looks at and the only ones allowed to change.
                player.setLoopSwitch(true);
                player.setLoopRange(3, 4);
                player.placeRedBar(2);
                player.armRecording({playback::kPadTrack, 2, "", "", ""});
                binding->PlayInit("RecMode");
                reach(binding).drumRecording().DrumRec(0);
                phase = Phase::Recording;
                return;
            }
            case Phase::Recording: {
                playback::SongPlayer& player = reach(binding).songPlayer();
                if (k.playbackState.Spielt != playback::PlayState::Playing) return end("the recording stopped by itself");
                // TaktBytes is one bar in play-position units and a pass is two bars; for example,
                // with a bar of 1000 and a position of 3500, pass is 1 and inPass is 1500, which
                // is 500 into the pass's second bar.
                const int64_t bar = player.state().TaktBytes;
                const int64_t at = int64_t(player.state().SpielPosition.toDouble());
                const int64_t pass = at / (2 * bar), inPass = at % (2 * bar);
                // A key pressed on one pass is released on the next, so each hit lasts one pass;
                // diag keeps the position for the failure message.
                if (heldKey != 0) {
                    diag += " key " + std::to_string(heldKey) + " at " + std::to_string(at) + ";";
                    gui::headless::keyUp(heldKey);
                    heldKey = 0;
                    return;
                }
                // Pad 1 inside one of the loop's bars in the first pass (or the second: while the
                // engine's play time still reads 0, as at the recorder's start, a hit is dropped),
                // pad 7 inside the other bar two passes later.
                const playback::DrumRecordingPort& rec = reach(binding).drumRecording();
                auto recordedBar = [&](int pad) {
                    for (int b : {2, 3})
                        if (rec.DrumAufnahme(b)[size_t(pad - 1)] != 0) return b;
                    return -1;
                };
                // Keeps clear of the first and last eighth of a bar; with a bar of 1000 a press
                // happens only between 125 and 875 into it.
                const bool inside = inPass % bar > bar / 8 && inPass % bar < bar - bar / 8;
                if (!firstHit && recordedBar(1) >= 0) {
                    firstHit = true;
                    firstBar = recordedBar(1);
                    firstPass = pass;
                }
                if (!thirdHit && recordedBar(7) >= 0) thirdHit = true;
                if (!firstHit) {
                    if (pass > 1) return end("pad 1 was not recorded in the first two passes");
                    if (inside) gui::headless::keyDown(heldKey = 'E');
                } else if (firstHit && pass == firstPass + 1 && !clicked) {
                    reach(binding).previews().MausWavePlay(1);
                    clicked = true;
                } else if (firstHit && pass == firstPass + 2 && !thirdHit && inside &&
                           int(inPass / bar) + 2 != firstBar) {
                    gui::headless::keyDown(heldKey = '1');
                } else if (pass > firstPass + 2 || pass >= 5) {
                    playback::DrumsPort& drums = reach(binding).drums();
                    binding->AllStop(core::stop_word::Normal);
                    for (int b = 0; b < playback::kSongBars; ++b) {
                        if (drums.matrix().steps(b) == before[size_t(b)]) continue;
                        changedBars.push_back(b);
                        const auto& track = song.Spuren[size_t(song.ed().DrumSpur)];
                        bool found = false;
                        for (int32_t i = 0; i < track.Anzahl; ++i)
                            found = found || (track.Slots[size_t(i)].Pos == b * 128 &&
                                              track.Slots[size_t(i)].SampleNr == drums.matrix().groove(b));
                        placed = placed && found;
                    }
                    padFilesKept = padFiles(song) == padFilesBefore;
                    return end("");
                }
                return;
            }
            case Phase::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(firstHit && thirdHit && clicked);
    // Only the two loop bars may have gained steps; diag lists where each key was released.
    EXPECT_EQ(changedBars, (std::vector<int32_t>{2, 3})) << diag;
    EXPECT_TRUE(placed) << "every new groove has its placement on the drum track";
    EXPECT_TRUE(padFilesKept);
}

}  // namespace
}  // namespace yx::app
