// The headless program's sound moves: on a copy of the stage, the start mix played through
// the playback binding reaches the captured output of the virtual device, and what is
// captured is as long as the time that passed while the program ran, neither less nor more.
// Every control the playback side needs (output stage, effect studio) is created.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "outside/Yx_Explorer/explorer_dispatch.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/kit/text.h"
#include "platform/wav/testing/sox_sound.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// How much of the song the test hears before it ends the program. Under the sanitisers on a
// loaded machine the first sound can come later, so it listens on until the device has
// sounded or kListenLongestMs passed.
constexpr int64_t kListenMs = 2000, kListenLongestMs = 8000;
// Only a program that never gets its sound going reaches this (sanitisers, a loaded machine).
constexpr auto kPatience = std::chrono::seconds(120);

class ProgramSound : public testing::DemoSoundRun {};

// The end of a sound run: the song stops and the program quits, the reason kept ("" when all
// went as expected); a run that waited past kPatience is ended as given up.
class SoundRunEnd {
  public:
    explicit SoundRunEnd(std::string& failure)
        : failure_(failure), giveUp_(std::chrono::steady_clock::now() + kPatience) {}
    void operator()(ui::StartContext& k, std::string why) const {
        failure_ = std::move(why);
        k.playbackServices->AllStop(core::stop_word::Normal);
        ui::Schluss(k);
    }
    bool waitedTooLong() const { return std::chrono::steady_clock::now() > giveUp_; }

  private:
    std::string& failure_;
    std::chrono::steady_clock::time_point giveUp_;
};

TEST_F(ProgramSound, TheStartMixIsHeardForAsLongAsTheProgramRuns) {
    std::string failure, log;
    std::vector<int16_t> heard;  // what the device played since the run began
    bool started = false, playedThrough = false;
    int64_t pacedAtPlay = 0, clockAtPlay = 0, clockAtEnd = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    hooks.beforeStart.subscribe([](ui::StartContext&) { sys::setDebugLog(true); });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            if (auto bytes = sys::readWholeFile("c:\\log\\vdebug.txt")) log.assign(bytes->begin(), bytes->end());
            clockAtEnd = sys::nowMs();
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (!started) {
            started = true;
            auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
            auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
            if (binding == nullptr || tables == nullptr || !partsMade(binding))
                return end("the program has no song player");
            if (!song::MixDateiLesen(tables->context(), "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                return end("the start mix does not load");
            clockAtPlay = sys::nowMs();
            reach(binding).songPlayer().PlayInit("Normal");
            // The song starts when PlayInit returns (its start renders the pads first).
            pacedAtPlay = pacer.pacedMs();
            return;
        }
        if (k.playbackState.Spielt != playback::PlayState::Playing) return end("the song stopped by itself");
        {
            std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
            heard.insert(heard.end(), more.begin(), more.end());
        }
        const int64_t listened = pacer.pacedMs() - pacedAtPlay;
        if (listened >= kListenMs && (testing::soundsFrom(heard, pacedAtPlay) || listened >= kListenLongestMs)) {
            playedThrough = true;
            return end("");
        }
        if (std::chrono::steady_clock::now() > giveUp) return end("the device never moved far enough");
    });
    const int64_t before = sys::nowMs();
    const int rc = stage.run(hooks);
    const int64_t after = sys::nowMs();
    sys::setDebugLog(false);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(playedThrough) << failure;
    EXPECT_FALSE(log.empty()) << "the debug log was not written";
    EXPECT_EQ(log.find("could not be created"), std::string::npos) << log;

    // The capture is as long as the paced time, which is the time the program ran: never
    // ahead of the clock, never behind what the program itself saw pass.
    EXPECT_FALSE(pacer.running());
    {
        const std::vector<int16_t> rest = snd::virtualBackend().takeRecorded();
        heard.insert(heard.end(), rest.begin(), rest.end());
    }
    EXPECT_EQ(static_cast<int64_t>(heard.size() / 2), pacer.framesAdvanced());
    EXPECT_EQ(pacer.framesAdvanced(), pacer.pacedMs() * 441 / 10);
    const int64_t passed = pacer.pacedMs() + pacer.droppedMs();
    EXPECT_LE(passed, after - before);
    EXPECT_GE(passed, clockAtEnd - clockAtPlay);
    EXPECT_GE(pacer.pacedMs() - pacedAtPlay, kListenMs);

    // And it is the song, not silence.
    ASSERT_LT(static_cast<size_t>(pacedAtPlay * 441 / 10) * 2, heard.size());
    EXPECT_TRUE(testing::soundsFrom(heard, pacedAtPlay));
}

// The pitch of interleaved stereo from the median distance between the left channel's zero
// crossings; 0 when there are too few.
double toneHz(const std::vector<int16_t>& stereo, size_t fromFrame) {
    std::vector<size_t> halves;
    size_t last = 0;
    for (size_t f = fromFrame + 1; f * 2 < stereo.size(); ++f) {
        if ((stereo[2 * f - 2] < 0) == (stereo[2 * f] < 0)) continue;
        if (last != 0) halves.push_back(f - last);
        last = f;
    }
    if (halves.size() < 16) return 0;
    std::nth_element(halves.begin(), halves.begin() + static_cast<std::ptrdiff_t>(halves.size() / 2), halves.end());
    return 44100.0 / (2.0 * static_cast<double>(halves[halves.size() / 2]));
}

// A mix saved with its own samples opens whole where the samples' folder does not exist (as on
// another machine): each tile whose sample was embedded is placed again, plays from the copy
// extracted to MIXWAVES, and is heard. The sample is a 660 Hz tone sox makes.
TEST_F(ProgramSound, AMixWithEmbeddedSamplesOpensWholeWhereTheirFolderIsGone) {
    if (!wav::testing::soxInstalled()) GTEST_SKIP() << "sox is not installed";
    const fs::path folder = fs::path(stage.root()) / "mysamples";
    fs::create_directories(folder);
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 '" + (folder / "Tone.wav").string() +
                           "' synth 4 sine 660 gain -6 > /dev/null 2>&1").c_str()),
              0);
    constexpr int32_t kTrack = 2, kTicks[] = {0, 1024, 2048};
    std::string failure;
    std::vector<int16_t> heard;
    size_t placed = 0;
    std::string extractedTo;
    int64_t pacedAtPlay = -1;
    const SoundRunEnd ending(failure);
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) { ending(k, std::move(why)); };
        if (ending.waitedTooLong()) return end("gave up");
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (!k.startup.StartFertig || !binding || !tables || !partsMade(binding)) return;
        song::SongContext& s = tables->context();
        if (pacedAtPlay < 0) {
            // The user's machine: the sample imported from its folder onto three bars, the
            // mix saved with its samples.
            s.SpurenLeeren();
            const int16_t n = song::SampleImportieren(s, "c:\\mysamples\\Tone.wav", "Tone", "mysamples", 0, 12);
            if (n < 1) return end("the tone does not import");
            for (const int32_t tick : kTicks)
                if (s.PlatzierungEinfuegen(kTrack, tick, n) < 0) return end("the tone cannot be placed");
            if (!song::MixDateiSchreiben(s, "c:\\mix\\Embedded.mix", -1)) return end("the mix was not saved");
            // Another machine: neither the folder nor the library's row of it are there.
            std::error_code e;
            fs::remove_all(folder, e);
            s.library.Pfad[n].clear();
            s.library.setLibraryState(n, 0);
            s.SpurenLeeren();
            (void)song::MixDateiLesen(s, "c:\\mix\\Embedded.mix", k.config.DatenOrdner);
            placed = static_cast<size_t>(s.Spuren[kTrack].Anzahl);
            if (placed > 0) extractedTo = s.library.Pfad[s.Spuren[kTrack].Slots[0].SampleNr];
            reach(binding).songPlayer().PlayInit("Normal");
            pacedAtPlay = pacer.pacedMs();
            return;
        }
        std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
        heard.insert(heard.end(), more.begin(), more.end());
        if (pacer.pacedMs() - pacedAtPlay >= kListenMs && testing::soundsFrom(heard, pacedAtPlay))
            return end("");
        if (pacer.pacedMs() - pacedAtPlay >= kListenLongestMs) return end("nothing was heard");
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(placed, std::size(kTicks)) << "tiles left out";
    EXPECT_TRUE(kit::inStr(extractedTo, "\\MIXWAVES\\", kit::Compare::Text) > 0) << extractedTo;
    EXPECT_TRUE(fs::exists(fs::path(stage.root()) / "MIXWAVES" / "Tone.wav"));
    const size_t from = static_cast<size_t>(std::max<int64_t>(pacedAtPlay, 0) * 441 / 10);
    EXPECT_NEAR(toneHz(heard, from), 660.0, 660.0 * 0.03) << "the tile's sound is not heard";
}

}  // namespace
}  // namespace yx::app

namespace yx::app {
namespace {

// A double click on a sound file in the Disk group plays it at its own pitch whatever its rate
// and kind: a 440 Hz tone sox made at 48 kHz, as a WAV and as an MP3 lame made of it, in the
// user's home folder.
TEST_F(ProgramSound, TheDiskGroupPlaysAFileOfAnotherRateOrAnMp3AtItsPitch) {
    if (!wav::testing::soxInstalled()) GTEST_SKIP() << "sox is not installed";
    const testing::OwnHome home(fs::path(stage.root()) / "home");
    const std::string tone = (home.folder() / "Tone48.wav").string();
    ASSERT_EQ(std::system(("sox -n -r 48000 -c 1 -b 16 '" + tone + "' synth 4 sine 440 gain -6 > /dev/null 2>&1").c_str()), 0);
    std::vector<std::string> files = {"Tone48.wav"};
    if (std::system(("lame --quiet '" + tone + "' '" + (home.folder() / "Tone48.mp3").string() + "' > /dev/null 2>&1").c_str()) == 0)
        files.push_back("Tone48.mp3");
    std::string failure;
    std::vector<std::vector<int16_t>> heard(files.size());
    size_t playing = 0;
    int64_t pacedAtPlay = -1;
    const SoundRunEnd ending(failure);
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) { ending(k, std::move(why)); };
        if (ending.waitedTooLong()) return end("gave up");
        if (!k.startup.StartFertig || !k.audio.AudioBereit) return;
        playback::ToolSwitch* sw = testing::toolSwitch(k);
        if (!sw) return end("no tools");
        if (pacedAtPlay < 0) {
            k.playbackServices->WerkzeugBefehl(core::tool_word::ExplorerOn);
            const com::Ref<com::Object>& ex = sw->hostedControl(playback::ToolForm::Ex);
            if (!ex) return end("no explorer");
            com::Value count;
            (void)playback::ToolSwitch::call(ex, ctl::explorer::ItemCount, {}, &count);
            for (int32_t i = 0; i < count.variant().longOr(0); ++i) {
                com::Value item;
                std::string name;
                if (playback::ToolSwitch::call(ex, ctl::explorer::Item, {i}, &item).isOk() &&
                    item.variant().toText(name).isOk() && name == files[playing]) {
                    (void)snd::virtualBackend().takeRecorded();
                    (void)playback::ToolSwitch::call(ex, ctl::explorer::DblClickItem, {i});
                    pacedAtPlay = pacer.pacedMs();
                    return;
                }
            }
            return end(files[playing] + " is not listed");
        }
        std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
        heard[playing].insert(heard[playing].end(), more.begin(), more.end());
        if (pacer.pacedMs() - pacedAtPlay < kListenMs) return;
        k.playbackServices->AllStop(core::stop_word::Normal);
        pacedAtPlay = -1;
        if (++playing == files.size()) end("");
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(failure, "");
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_NEAR(toneHz(heard[i], 0), 440.0, 440.0 * 0.03) << files[i] << " does not sound at its pitch";
}

}  // namespace
}  // namespace yx::app
