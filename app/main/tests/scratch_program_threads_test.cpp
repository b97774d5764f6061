// The scratch tool in the running program on a copy of the stage: "scratch on" creates the
// staged scratch server, which opens the scratch scene of the module library's scratch build
// in the scratch form; a key pressed in the main window goes to the server first and moves
// the cross-fader, whose report comes back through the server and sets the song level;
// Escape in the main window closes the tool without asking to quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/tile_drag.h"
#include "app/main/tests/tool_scene.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/files.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;
using playback::ToolSwitch;

int32_t scratchFader(ToolSwitch& sw) {
    com::Value v;
    return ToolSwitch::call(sw.module(Tool::Scratch), playback::scratch_member::GetFaderValueL, {}, &v).isOk()
               ? v.variant().longOr(-1)
               : -1;
}

// Only a program that never gets going reaches this (sanitisers, a loaded machine).
constexpr auto kScratchPatience = std::chrono::seconds(120);
// The scratch scene's cross-fader key (to the right end).
constexpr int kCrossFaderRightKey = 99;

class ScratchProgram : public testing::DemoSoundRun {};

TEST_F(ScratchProgram, ScratchOnOpensTheSceneAndMainWindowKeysReachIt) {
    hooks.beforeStart.subscribe([](ui::StartContext&) { gui::headless::clearRecords(); });
    enum class Phase { Open, Fader, Close, Done } phase = Phase::Open;
    std::string failure = "the program never started";
    int32_t width = 0, height = 0, faderBefore = -1, faderAfter = -1, level = -1;
    size_t sceneWindows = 0;
    bool visibleAfterEscape = true;
    const auto giveUp = std::chrono::steady_clock::now() + kScratchPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig || phase == Phase::Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            phase = Phase::Done;
            ui::Schluss(k);
        };
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        if (binding == nullptr || !partsMade(binding)) return end("the program has no song player");
        ToolSwitch& sw = binding->tools().tools();
        playback::HostForm& form = sw.form(ToolForm::Scratch);
        // A key pressed in the main window (the scene takes the focus on each tick).
        auto pressInMain = [&k](int vk) {
            gui::setFocus(k.mainWindow->handle());
            gui::headless::pressKey(vk);
        };
        if (std::chrono::steady_clock::now() > giveUp)
            return end(phase == Phase::Fader ? "the main window's key never reached the scratch scene"
                                             : "Escape in the main window never closed the scratch tool");
        switch (phase) {
            case Phase::Open:
                k.playbackServices->WerkzeugBefehl(core::tool_word::ScratchOn);
                if (!sw.module(Tool::Scratch)) return end("the scratch server was not created");
                width = form.widthPixels();
                height = form.heightPixels();
                sceneWindows = form.loaded() ? gui::children(form.hWnd()).size() : 0;
                // The tick's pass of the scratch tool runs on the server.
                k.playbackServices->MainLoop(Tool::Scratch);
                faderBefore = scratchFader(sw);
                pressInMain(kCrossFaderRightKey);
                phase = Phase::Fader;
                return;
            case Phase::Fader:
                if (scratchFader(sw) != 100) return;
                faderAfter = 100;
                level = reach(binding).songPlayer().state().SongPegel;
                pressInMain(gui::VK_ESCAPE);
                phase = Phase::Close;
                return;
            case Phase::Close:
                if (form.Visible()) return;
                visibleAfterEscape = false;
                return end("");
            case Phase::Done: return;
        }
    });
    std::vector<gui::headless::ShownBox> shown;
    hooks.afterRun.subscribe([&](ui::StartContext&) { shown = gui::headless::shownMessageBoxes(); });
    const int rc = stage.run(hooks);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(failure.empty()) << failure;
    // The form takes the scratch scene's size from the skin, and the scene window lies in it.
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GE(sceneWindows, 1u) << "the scratch scene has no window in the form";
    EXPECT_NE(faderBefore, 100);
    EXPECT_EQ(faderAfter, 100);
    EXPECT_EQ(level, 0) << "the cross-fader's report did not reach the song level";
    EXPECT_FALSE(visibleAfterEscape) << "Escape did not close the scratch tool";
    // Escape was the scratch tool's key: the program did not ask whether to quit.
    EXPECT_TRUE(shown.empty()) << shown.size() << " message boxes";
}

// ---- the scratch tool heard with the song stopped ----

// The scratch scene's buttons in units of the 1280 class (Live, Rec, Play, ...), 56 x 24 each,
// and a bare panel where a click ends live scratching or recording.
constexpr double kScratchSoundSceneUnits = 800;
constexpr int32_t kScratchButtonLeft = 48, kScratchButtonStep = 64, kScratchButtonTop = 432;
enum ScratchButton { kScratchLive = 0, kScratchRec = 1, kScratchPlay = 2 };
// A peak one hears (about -30 dB of full scale).
constexpr int kScratchAudiblePeak = 1000;
constexpr int kScratchPlayedFloorPeak = 300;  // about -40 dBFS
// Main-loop passes the hand moves for.
constexpr int kScratchHandPasses = 60;

int scratchHeardPeak() {
    int peak = 0;
    for (int16_t v : snd::virtualBackend().takeRecorded()) peak = std::max(peak, std::abs(int{v}));
    return peak;
}

class ScratchSoundProgram : public testing::ToolProgram {};

// With the song stopped the scratch tool is heard, with the cross-fader where it starts: live
// scratching plays the sample under the hand, and a scratch recorded with Rec plays back with
// Play (its rendered wave through the sample preview).
TEST_F(ScratchSoundProgram, WithTheSongStoppedLiveRecAndPlayAreHeard) {
    enum Step { PressLive, Scratching, PressRec, Recording, PressPlay, Listening };
    gui::HWND scene = 0;
    int passes = 0, livePeak = 0, recPeak = 0, playPeak = 0;
    bool songPlayedBeforePlay = false;
    const auto pointerHidden = [] { return gui::currentCursor() == 0; };
    const auto press = [&](int button) {
        const gui::Point at = testing::toolElementCentre(scene, kScratchSoundSceneUnits, kScratchButtonLeft + kScratchButtonStep * button,
                                                         kScratchButtonTop, 56, 24);
        gui::headless::click(at.x, at.y);
    };
    // The take's Play is heard: above an audible floor (the take holds the scratch voice
    // alone, quieter than the live scratch heard while it was recorded).
    const auto playedBack = [] { return kScratchPlayedFloorPeak; };
    const auto clickAway = [&] {
        const gui::Point away = testing::toolElementCentre(scene, kScratchSoundSceneUnits, 304, 296, 192, 64);
        gui::headless::click(away.x, away.y);
    };
    const testing::ToolOutcome r = runTool(
        testing::ToolOpening::byCommand("scratch on"), Tool::Scratch, &playback::ToolState::scratchShown,
        [&](testing::ToolPass& p, int& step) {
            if (step < PressPlay && p.k.playbackState.playing()) songPlayedBeforePlay = true;
            switch (step) {
                case PressLive:
                case PressRec:
                    // The last one has ended, and the scene has had a few passes since.
                    if (pointerHidden() || ++passes < 10) return;
                    scene = testing::findChildOfClass(p.sw.form(ToolForm::Scratch).hWnd(), "YxFrame");
                    if (!scene) return p.end("the scratch form holds no scene window");
                    (void)scratchHeardPeak();
                    press(step == PressLive ? kScratchLive : kScratchRec);
                    passes = 0;
                    ++step;
                    return;
                case Scratching:
                case Recording: {
                    // Once it has begun (the pointer hidden), the hand moves to and fro over
                    // the platter, then a click ends it.
                    if (passes == 0 && !pointerHidden()) return;
                    gui::headless::relativeMotion(passes % 2 ? -300 : 300, 0);
                    int& peak = step == Scratching ? livePeak : recPeak;
                    peak = std::max(peak, scratchHeardPeak());
                    if (++passes < kScratchHandPasses) return;
                    clickAway();
                    passes = 0;
                    ++step;
                    return;
                }
                case PressPlay:
                    if (pointerHidden() || ++passes < 10) return;
                    (void)scratchHeardPeak();
                    press(kScratchPlay);
                    passes = 0;
                    ++step;
                    return;
                default:
                    playPeak = std::max(playPeak, scratchHeardPeak());
                    if (++passes < 400 && playPeak < playedBack()) return;
                    return p.end("");
            }
        });
    ASSERT_EQ(r.failure, "") << "live " << livePeak << ", while recording " << recPeak << ", play " << playPeak;
    EXPECT_FALSE(songPlayedBeforePlay) << "the song played: the test proves nothing of a stopped song";
    EXPECT_GE(livePeak, kScratchAudiblePeak) << "live scratching was not heard";
    EXPECT_GE(recPeak, kScratchAudiblePeak) << "scratching while recording was not heard";
    EXPECT_GE(playPeak, playedBack()) << "the recorded scratch's Play was not heard (recorded at " << recPeak << ")";
}

// The share of the sound's energy below about 300 Hz (one channel through two one-pole
// low-passes at 300 Hz): near 1 for a bass, far lower for a noisy scratch sample.
double lowShare(const std::vector<int16_t>& stereo) {
    const double a = std::exp(-2 * M_PI * 300.0 / 44100.0);
    double y1 = 0, y2 = 0, low = 0, all = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        y1 = (1 - a) * stereo[i] + a * y1;
        y2 = (1 - a) * y1 + a * y2;
        low += y2 * y2;
        all += static_cast<double>(stereo[i]) * stereo[i];
    }
    return all > 0 ? low / all : 0;
}

// With the song stopped: Play plays the tool's own sample; a bass sample dragged from the list
// onto the tool becomes its sample (Play now plays the bass: a far lower spectrum, and nothing
// went onto the tracks under the tool); a press held on the right platter scratches it while
// the hand moves, and the release ends it.
TEST_F(ScratchSoundProgram, ADroppedSamplePlaysAndAHeldPlatterScratchesIt) {
    enum Step { PlayOwn, HearOwn, ChooseBass, DragBass, PlayBass, HearBass, HoldPlatter, Scratch, Release, Done };
    gui::HWND scene = 0;
    int passes = 0, heldPeak = 0;
    std::vector<int16_t> own, bass;
    size_t placementsBefore = 0, placementsAfter = 0;
    std::string waveBefore, waveAfter;  // the tool's work file before and after the drop
    bool liveWhileHeld = false, liveAfterRelease = true, dragging = false;
    testing::TileDrag drag;
    const auto pointerHidden = [] { return gui::currentCursor() == 0; };
    const auto at = [&](int32_t left, int32_t top, int32_t width, int32_t height) {
        return testing::toolElementCentre(scene, kScratchSoundSceneUnits, left, top, width, height);
    };
    const auto placements = [](ui::StartContext& k) {
        size_t n = 0;
        if (auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get()); tables)
            for (const song::Spur& t : tables->context().Spuren) n += static_cast<size_t>(t.Anzahl);
        return n;
    };
    // Play in the scene, then what it plays: two seconds from its first sound on (a loaded
    // machine may take many passes before the press sounds; the run's patience bounds it).
    const auto pressPlay = [&] {
        (void)scratchHeardPeak();
        const gui::Point play = at(kScratchButtonLeft + kScratchButtonStep * kScratchPlay, kScratchButtonTop, 56, 24);
        gui::headless::click(play.x, play.y);
    };
    const auto heard = [&](std::vector<int16_t>& into) {
        const std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
        into.insert(into.end(), more.begin(), more.end());
        const auto silent = std::find_if(into.begin(), into.end(), [](int16_t v) { return v != 0; }) - into.begin();
        into.erase(into.begin(), into.begin() + (silent & ~std::ptrdiff_t{1}));  // whole stereo frames
        return into.size() >= 44100 * 2;
    };
    const testing::ToolOutcome r = runTool(
        testing::ToolOpening::byCommand("scratch on"), Tool::Scratch, &playback::ToolState::scratchShown,
        [&](testing::ToolPass& p, int& step) {
            if (p.k.playbackState.playing()) return p.end("the song played: the test proves nothing of a stopped song");
            if (++passes < 10 && step != Scratch && !(step == DragBass && dragging)) return;
            switch (step) {
                case PlayOwn:
                    scene = testing::findChildOfClass(p.sw.form(ToolForm::Scratch).hWnd(), "YxFrame");
                    if (!scene) return p.end("the scratch form holds no scene window");
                    pressPlay();
                    break;
                case HearOwn:
                    if (!heard(own)) return;
                    break;
                case ChooseBass:
                    if (!testing::clickElement(p.k, core::elementNumber(core::Element::SoundGroupFirst) + 1))
                        return p.end("no Bass group button");
                    break;
                case DragBass: {
                    // One step of the drag a pass, onto the middle of the tool, over the
                    // arranger's tracks under it.
                    if (dragging) {
                        if (!drag.step()) return;
                        break;
                    }
                    auto* pages = dynamic_cast<PageBinding*>(&p.k.pages.get());
                    song::ui::SampleList* list = pages ? &pages->sampleList() : nullptr;
                    if (!list) return p.end("no sample list");
                    placementsBefore = placements(p.k);
                    if (auto bytes = sys::readWholeFile(p.k.audio.SpielerTemp)) waveBefore.assign(bytes->begin(), bytes->end());
                    const gui::Point client = gui::screenToClient(p.k.mainWindow->handle(), at(300, 200, 100, 40));
                    if (!drag.start(p.k, *list, 0, client)) return p.end("the Bass group shows no sample");
                    dragging = true;
                    return;
                }
                case PlayBass:
                    placementsAfter = placements(p.k);
                    if (auto bytes = sys::readWholeFile(p.k.audio.SpielerTemp)) waveAfter.assign(bytes->begin(), bytes->end());
                    pressPlay();
                    break;
                case HearBass:
                    if (!heard(bass)) return;
                    break;
                case HoldPlatter: {
                    (void)scratchHeardPeak();
                    const gui::Point platter = at(512, 112, 160, 160);
                    gui::headless::mouseMove(platter.x, platter.y);
                    gui::headless::mouseButton(1, true, platter.x, platter.y);
                    break;
                }
                case Scratch:
                    if (passes == 1 && !pointerHidden()) {
                        passes = 0;
                        return;
                    }
                    liveWhileHeld = pointerHidden();
                    gui::headless::relativeMotion(passes % 2 ? -300 : 300, 0);
                    heldPeak = std::max(heldPeak, scratchHeardPeak());
                    if (passes < kScratchHandPasses) return;
                    {
                        const gui::Point platter = at(512, 112, 160, 160);
                        gui::headless::mouseButton(1, false, platter.x, platter.y);
                    }
                    break;
                case Release:
                    liveAfterRelease = pointerHidden();
                    return p.end("");
                default: return;
            }
            passes = 0;
            ++step;
        });
    ASSERT_EQ(r.failure, "");
    const double ownLow = lowShare(own), bassLow = lowShare(bass);
    EXPECT_GT(ownLow, 0) << "the tool's own sample was not heard";
    EXPECT_GT(bassLow, 0.75) << "Play does not sound like the dropped bass";
    EXPECT_GT(bassLow, ownLow + 0.2) << "Play sounds as before the drop (low share " << bassLow << " against " << ownLow << ")";
    EXPECT_EQ(placementsAfter, placementsBefore) << "the sample went onto the tracks under the tool";
    EXPECT_FALSE(waveAfter.empty());
    EXPECT_NE(waveAfter, waveBefore) << "the tool's wave is the one from before the drop";
    EXPECT_TRUE(liveWhileHeld) << "a press held on the platter did not take hold of the record";
    EXPECT_GE(heldPeak, kScratchAudiblePeak) << "the held platter's scratch was not heard";
    EXPECT_FALSE(liveAfterRelease) << "the release did not let go of the record";
}

namespace fs = std::filesystem;

// One start of the program that switches the scratch tool on and ends; empty, or what failed.
std::string startWithScratchOn(const testing::StageCopy& stage) {
    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    std::string failure = "the program never started";
    bool done = false;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig || done) return;
        done = true;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        if (binding == nullptr) {
            failure = "the program has no playback binding";
        } else {
            k.playbackServices->WerkzeugBefehl(core::tool_word::ScratchOn);
            const bool shown = binding->tools().tools().form(ToolForm::Scratch).Visible();
            failure = shown ? "" : "the scratch tool did not open";
        }
        ui::Schluss(k);
    });
    const int rc = stage.run(hooks);
    return rc == 0 ? failure : "the program ended with " + std::to_string(rc);
}

// The scratch skin's table caches beside its descriptions, with their last-write times.
std::map<std::string, fs::file_time_type> scratchTableCaches(const testing::StageCopy& stage) {
    std::map<std::string, fs::file_time_type> caches;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "skin" / "data", ec)) {
        const std::string name = e.path().filename().string();
        const bool table = name.rfind("scratchbi", 0) == 0 || name.rfind("scratchbu", 0) == 0;
        if (table && e.path().extension() == ".raw") caches[name] = e.last_write_time();
    }
    return caches;
}

// Lines that hold every one of the parts.
size_t countLines(const std::vector<std::string>& lines, std::initializer_list<const char*> parts) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return std::all_of(parts.begin(), parts.end(), [&](const char* p) { return l.find(p) != std::string::npos; });
    }));
}

TEST_F(ScratchProgram, TheSecondStartTakesTheScratchTablesFromTheCachesTheFirstWrote) {
    // The debug log records each skin store's source choice.
    std::ofstream(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxlog") << "";
    ASSERT_TRUE(scratchTableCaches(stage).empty()) << "the stage ships scratch caches";

    ASSERT_EQ(startWithScratchOn(stage), "");
    const std::vector<std::string> first = testing::debugLogLines(stage);
    const auto written = scratchTableCaches(stage);
    ASSERT_EQ(written.size(), 2u) << "the first start wrote no bitmap and element caches";
    EXPECT_EQ(countLines(first, {"WriteButtonsToBin: ", "scratchbu"}), 1u);
    EXPECT_EQ(countLines(first, {"ReadXmlFile: tables from the caches"}), 0u);

    const testing::SoundStageCheck again = testing::prepareDemoSoundRun(stage);
    ASSERT_TRUE(again.ready) << again.why;
    ASSERT_EQ(startWithScratchOn(stage), "");
    const std::vector<std::string> all = testing::debugLogLines(stage);
    ASSERT_GT(all.size(), first.size());
    const std::vector<std::string> second(all.begin() + static_cast<std::ptrdiff_t>(first.size()), all.end());
    EXPECT_EQ(countLines(second, {"ReadBinToButtons: ", "scratchbu"}), 1u) << "the elements did not come from the cache";
    EXPECT_EQ(countLines(second, {"ReadXmlFile: tables from the caches"}), 1u);
    EXPECT_EQ(countLines(second, {"ReadXmlFile: tables from the descriptions"}), 0u);
    EXPECT_EQ(countLines(second, {"WriteButtonsToBin: "}), 0u) << "the second start rewrote a cache";
    // Read, not rewritten: the caches keep the first start's times.
    EXPECT_EQ(scratchTableCaches(stage), written);
}

}  // namespace
}  // namespace yx::app
