// The headless program plays a demo mix's drum track: the tick rebuilds the groove matrix
// from the drum track, the drum machine's preload renders the pads through the engine and
// the pad effect chain (pad 1 with its echo on, from the song's store), and the captured
// output of the virtual device holds the drums, the only track left audible (every other
// track plays at gain 0; with the matrix cleared the same run is silent).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/drum_ports.h"
#include "app/playback/song_player.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// The drums must be heard within this much paced sound (a slow build renders late).
constexpr int64_t kDrumListenMs = 30000;
constexpr auto kDrumPatience = std::chrono::seconds(120);

class ProgramDrums : public testing::DemoSoundRun {};

TEST_F(ProgramDrums, ADemoMixsDrumTrackIsHeardThroughTheRenderedPads) {
    std::string failure, diagnosis, log;
    int pass = 0;
    bool heard = false, matrixFilled = false, padOneProcessed = false;
    int64_t pacedAtPlay = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kDrumPatience;
    hooks.beforeStart.subscribe([](ui::StartContext&) { sys::setDebugLog(true); });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            if (auto bytes = sys::readWholeFile("c:\\log\\vdebug.txt")) log.assign(bytes->begin(), bytes->end());
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (binding == nullptr || tables == nullptr || !partsMade(binding))
            return end("the program has no drums");
        song::SongContext& song = tables->context();
        playback::DrumsPort& drums = reach(binding).drums();
        ++pass;
        if (pass == 1) {
            if (!song::MixDateiLesen(song, "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                return end("the start mix does not load");
            // Only the drum track is heard: every other track plays at gain 0.
            for (int32_t t = 0; t <= song.ed().LetzteSpur; ++t)
                if (t != song.ed().DrumSpur && size_t(t) < song.Header.Lautstaerke.size())
                    song.Header.Lautstaerke[size_t(t)] = 0;
            if (song.Spuren[size_t(song.ed().DrumSpur)].Anzahl == 0) return end("the start mix has no drum track");
            if (!song.DrumSpurGeaendert) return end("loading the mix did not mark the drum track changed");
            auto& storeB = k.parameterStores;
            storeB.SetMixParameter("FX_0", "0");
            storeB.SetMixParameter("DrumEcho", "1");
            storeB.SetMixParameter("DrumK_SFX_ECHOTIME", "8000");
            storeB.SetMixParameter("DrumK_SFX_ECHOFEEDBACK", "16000");
            storeB.SetMixParameter("DrumK_SFX_ECHOVOLUME", "20000");
            return;
        }
        if (pass == 2) {
            // The tick has rebuilt the matrix from the drum track.
            int firstDrumBar = 0;
            for (int r = 0; r < playback::kSongBars && !matrixFilled; ++r) {
                matrixFilled = drums.matrix().groove(r) >= song::kDrumFrom;
                firstDrumBar = r;
            }
            if (!matrixFilled) return end("the tick did not fill the matrix");
            // Play from the first bar the drums play in.
            reach(binding).songPlayer().placeRedBar(firstDrumBar);
            diagnosis += "drums from bar " + std::to_string(firstDrumBar);
            // Pad 1's dry conversion, then its echo on: the preload renders it again.
            drums.CalcDrum(1);
            const auto dry = sys::readWholeFile(song.PadTabelle[1].RenderPath);
            k.parameterStores.SetMixParameter("FX_0", "1");
            song.PadTabelle[1].Gerendert = 0;
            pacedAtPlay = pacer.pacedMs();
            snd::virtualBackend().takeRecorded();  // what came before the start
            reach(binding).songPlayer().PlayInit("Normal");
            const auto wet = sys::readWholeFile(song.PadTabelle[1].RenderPath);
            if (!dry || !wet || dry->size() < 10) return end("pad 1 was not rendered");
            padOneProcessed = *dry != *wet && dry->size() == wet->size() && !drums.padEffectsOff();
            const auto& p1 = song.PadTabelle[1];
            diagnosis += "; pad 1: sample " + std::to_string(p1.Sample) + ", file " + p1.RenderPath + ", effects off " +
                        std::to_string(drums.padEffectsOff());
            return;
        }
        if (k.playbackState.Spielt != playback::PlayState::Playing) return end("the song stopped by itself");
        const std::vector<int16_t> part = snd::virtualBackend().takeRecorded();
        if (std::any_of(part.begin(), part.end(), [](int16_t v) { return v != 0; })) {
            heard = true;
            return end("");
        }
        if (pacer.pacedMs() - pacedAtPlay >= kDrumListenMs) return end("the drum track is silent");
        if (std::chrono::steady_clock::now() > giveUp) return end("the device never moved far enough");
    });
    EXPECT_EQ(stage.run(hooks), 0);
    sys::setDebugLog(false);
    EXPECT_TRUE(heard) << failure << ": " << diagnosis;
    EXPECT_TRUE(matrixFilled);
    EXPECT_TRUE(padOneProcessed) << "pad 1's file is not its conversion through the echo; " << diagnosis << "\n" << log;
}

}  // namespace
}  // namespace yx::app
