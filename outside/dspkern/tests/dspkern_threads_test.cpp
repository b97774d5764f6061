/*
 * One thread keeps changing stereo and mono effect settings, clearing stereo tails and setting its
 * own stereo length of 6. Meanwhile a worker thread renders 4410 noise samples 300 times through
 * both the stereo and the mono path. Each worker call must succeed and report the full length. The
 * assertion that the new stereo length equals n holds only if a length set on one thread is not
 * seen by another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "outside/dspkern/tests/fixtures.h"

namespace yx::dsp {
namespace {

using namespace yx::dsp::testing;

TEST(DspkernThreads, SettersDuringRendersOfBothHalves) {
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        for (int i = 0; !stop.load(std::memory_order_acquire); ++i) {
            // Alternates 0 and 1 each pass, so every effect toggles on and off repeatedly during
            // renders.
            const int32_t on = i & 1;
            StereoEqualizer_Enable(&on);
            StereoEqualizer_SetGain(i % 10, (i % 100) / 100.0f);
            StereoCompressor_Enable(&on);
            StereoCompressor_SetDrive(i % 1000);
            StereoWide_SetSpread(i % 1000);
            StereoMaster_SetVolume(400 + i % 200);
            Equalizer_SetGain(i % 10, 0.3f);
            MultiTap_SetDelayTime(1 + i % 5000);
            Chorus_SetVoices(1 + i % 8);
            Sweep_Sync();
            FX_ClearStereo();
            // The UI thread's own render length never reaches the worker's renders.
            const int32_t mine = 6;
            FX_SetStereoBufferLen(&mine);
        }
    });
    std::thread worker([&] {
        const int32_t n = 4410;
        const std::vector<int16_t> in = noise(n, 1);
        std::vector<int16_t> out(n);
        for (int i = 0; i < 300; ++i) {
            // A failing ASSERT returns from this lambda, ending the worker's loop early while
            // gtest records the failure.
            ASSERT_EQ(FX_SetStereoBufferLen(&n), 1);
            ASSERT_EQ(FX_GetNewStereoBufferLen(), n);
            ASSERT_EQ(FX_RenderStereo(in.data(), out.data()), n);
            ASSERT_EQ(FX_SetBufferLen(&n), 1);
            ASSERT_EQ(FX_Render(in.data(), out.data()), n);
        }
    });
    worker.join();
    // Stop is raised only after the worker has finished, so the setters run for the whole of the
    // worker's renders; release pairs with the UI thread's acquire load.
    stop.store(true, std::memory_order_release);
    ui.join();
}

}  // namespace
}  // namespace yx::dsp
