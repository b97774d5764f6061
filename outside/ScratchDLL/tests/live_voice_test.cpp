// The live scratch voice: the pitch follows the mouse, a resting mouse falls silent, the
// start offset and the attenuation hold; the library's functions in any state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "outside/ScratchDLL/live_voice.h"
#include "outside/ScratchDLL/scratch_live.h"
#include "platform/sound/device.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::scratchlive {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> tone(size_t n, double hz) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = float(0.5 * std::sin(2 * kPi * hz * double(i) / kRate));
    return v;
}

// Zero crossings a second of a rendered stretch: twice its frequency.
double frequencyOf(const std::vector<int16_t>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 * kRate / double(s.size());
}

// Moves the mouse by dx every 10 ms tick for the given ticks and returns what played.
std::vector<int16_t> scratch(LiveVoice& v, int32_t& x, int32_t dx, int ticks) {
    std::vector<int16_t> out;
    for (int t = 0; t < ticks; ++t) {
        x += dx;
        v.setTarget(x, 441);
        std::vector<int16_t> block(441);
        v.render(block.data(), 441);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(LiveVoice, ThePitchFollowsTheMouseAndARestingMouseIsSilent) {
    // Speed 1000: X moves the position by X ms, so 10 per 10 ms tick plays at normal speed.
    LiveVoice v(tone(kRate * 4, 441), 0, 1000, 0);
    int32_t x = 0;
    // Past the first ticks, where the DC blocker settles.
    const auto normal = scratch(v, x, 10, 60);
    EXPECT_NEAR(frequencyOf({normal.begin() + 4410, normal.end()}), 441, 10);
    const auto fast = scratch(v, x, 20, 50);
    EXPECT_NEAR(frequencyOf({fast.begin() + 441, fast.end()}), 882, 20);
    const auto backwards = scratch(v, x, -10, 50);
    EXPECT_NEAR(frequencyOf({backwards.begin() + 441, backwards.end()}), 441, 10);
    // Speed 500: the same mouse moves half as far.
    LiveVoice half(tone(kRate * 4, 441), 0, 500, 0);
    int32_t hx = 0;
    const auto slow = scratch(half, hx, 10, 60);
    EXPECT_NEAR(frequencyOf({slow.begin() + 4410, slow.end()}), 220.5, 10);
    // At rest: the position holds and the sound dies away.
    const double held = v.position();
    const auto rest = scratch(v, x, 0, 100);
    EXPECT_EQ(v.position(), held);
    for (size_t i = rest.size() - 441; i < rest.size(); ++i) ASSERT_LE(std::abs(rest[i]), 2) << i;
}

TEST(LiveVoice, StartOffsetAttenuationAndTheWavesEnds) {
    // 88200 bytes at 88.2 bytes a ms: one second in.
    LiveVoice v(tone(kRate * 2, 441), 88200, 1000, 0);
    EXPECT_DOUBLE_EQ(v.position(), double(kRate));
    LiveVoice silent(tone(kRate, 441), 0, 1000, 32767);
    int32_t x = 0;
    for (int16_t s : scratch(silent, x, 10, 20)) ASSERT_EQ(s, 0);
    // Before the start of the wave there is nothing to hear.
    LiveVoice before(tone(kRate, 441), 0, 1000, 0);
    x = -5000;
    before.setTarget(x, 1);
    scratch(before, x, 0, 10);
    for (int16_t s : scratch(before, x, -10, 20)) ASSERT_EQ(s, 0);
}

class ScratchLibrary : public sys::testing::TestRootFixture {};

TEST_F(ScratchLibrary, TheFunctionsInAnyState) {
    snd::selectBackend(snd::BackendKind::Virtual);
    EXPECT_EQ(Sclose(), 1);
    EXPECT_EQ(Supdate(10), 0);
    EXPECT_EQ(Sinit("c:\\missing.wav", 0, 1000, 0), 0);
    EXPECT_EQ(Sinit(nullptr, 0, 1000, 0), 0);
    std::vector<int16_t> pcm(44100 * 2, 1000);
    const auto h = wav::canonicalHeader(wav::pcmFormat(44100, 2, 16), uint32_t(pcm.size() * 2));
    std::string file(h.begin(), h.end());
    file.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    root_.writeNative("take.wav", file);
    ASSERT_EQ(Sinit("c:\\take.wav", 8000, 1000, 100), 1);
    EXPECT_EQ(Supdate(10), 1);
    EXPECT_EQ(Supdate(20), 1);
    // A second start replaces the first.
    ASSERT_EQ(Sinit("c:\\take.wav", 0, 500, 0), 1);
    EXPECT_EQ(Sclose(), 1);
    EXPECT_EQ(Supdate(30), 0);
    EXPECT_EQ(Sclose(), 1);
}

}  // namespace
}  // namespace yx::scratchlive
