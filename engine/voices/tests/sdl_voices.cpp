// The voices through the engine's exports on the SDL output: first with no usable audio
// driver (the no-device path), then on SDL's dummy driver, which consumes in real time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "content/samplegen/signals.h"
#include "engine/engine.h"
#include "engine/voices/voices.h"
#include "engine/zul32d5.h"
#include "platform/sound/device.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::engine {
namespace {

// The suite shares one root under the temp folder, named by the process id so that separate test
// processes never share it. The click file is written into it once, before any test runs.
class SdlVoices : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root() = std::filesystem::temp_directory_path() / ("zul32d5_voices_sdl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root());
        ASSERT_TRUE(sys::configureRoot(root().string()));
        // The click buffer holds 16-bit samples, so the file gets twice as many bytes as there are
        // samples. With 4410 samples that is 8820 bytes.
        const samplegen::Samples click = samplegen::clicks(4410, {0, 1000, 2000}, 20000);
        ASSERT_TRUE(sys::writeFileAtomic("c:\\click.raw", click.data(), click.size() * 2));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(root(), ec);
    }
    static std::filesystem::path& root() {
        static std::filesystem::path p;
        return p;
    }
    // Stops and ends the engine after each test, then selects the virtual backend again, so no
    // later test in this process opens the real SDL output.
    void TearDown() override {
        AStop();
        AEnd();
        snd::selectBackend(snd::BackendKind::Virtual);
    }
    // Reads the voice's file pointer under the VoiceStream lock, because the engine thread can
    // close the voice while the test is polling it.
    static bool playsAFile(int voice) {
        Engine& e = processEngine();
        EngineLockGuard g(e.lock(LockId::VoiceStream));
        return e.voices().voice(voice).file != nullptr;
    }
};

TEST_F(SdlVoices, WithoutAudioTheCallsTakeTheNoDevicePath) {
    // SDL has no driver by this name, so the real backend cannot create a device. AInit still gets
    // its buffers, and every export then answers as the no-device path does.
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    snd::selectBackend(snd::BackendKind::Real);
    ASSERT_EQ(AInit(0) & kStatusNoBuffers, 0);
    EXPECT_EQ(ADSoff(), 1);
    EXPECT_EQ(DPlayFile("c:\\click.raw", 0, kClickVoice), 1);
    EXPECT_NE(DStart(0) & kStatusNoSound, 0);
    EXPECT_EQ(DPlayUpdate(), 1);
    EXPECT_EQ(DGetZeit(kClickVoice), 0);
    EXPECT_EQ(DPlayFileCheck(kClickVoice), 0);
    EXPECT_EQ(DPlayFileClose(kClickVoice), 1);
    EXPECT_EQ(DCloseAll(), 1);
    EXPECT_EQ(RWavePause1(), 1);
    EXPECT_EQ(RWavePause2(), 1);
}

TEST_F(SdlVoices, AClickPlaysOnTheDummyDriverAndTheVoiceClosesItself) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    snd::selectBackend(snd::BackendKind::Real);
    ASSERT_EQ(AInit(0) & kStatusNoBuffers, 0);
    EXPECT_EQ(ADSoff(), 1);
    EXPECT_EQ(ASetPitch(200000 - 37800), 1);  // the fastest rate: the voice ends sooner
    ASSERT_EQ(DPlayFile("c:\\click.raw", 0, kClickVoice), 1);
    EXPECT_EQ(DStart(0) & kStatusNoSound, 0);
    EXPECT_TRUE(playsAFile(kClickVoice));
    // The engine thread refills and closes the voice once two buffers of silence followed.
    int32_t played = 0;
    // The dummy driver consumes audio in real time, so the wait for the voice to close itself is
    // capped at 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (playsAFile(kClickVoice) && std::chrono::steady_clock::now() < deadline) {
        played = std::max(played, DGetZeit(kClickVoice));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(playsAFile(kClickVoice));
    // The click file is 8820 bytes, so a reported time above that shows the whole file played
    // before the voice closed.
    EXPECT_GT(played, 8820);
    EXPECT_EQ(DPlayFileClose(kClickVoice), 1);  // closed already
    EXPECT_EQ(DCloseAll(), 0);
}

}  // namespace
}  // namespace yx::engine
