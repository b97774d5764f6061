// Wave files as the stand-ins write and read them: a saved wave reads back as its samples,
// durably saved or as a work file, and a save that cannot go through keeps the old file; a
// decode into a kept buffer gives what a fresh decode gives, whatever the buffer held.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::snd {
namespace {

constexpr uint32_t kRate = 44100;

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Interleaved stereo whose left and right differ, so the mono mix is their mean.
std::vector<int16_t> stereoRamp(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = int16_t(int32_t(i * 37 % 20000) - 10000);
        s[2 * i + 1] = int16_t(int32_t(i * 91 % 16000) - 8000);
    }
    return s;
}

class WaveSaves : public sys::testing::TestRootFixture, public ::testing::WithParamInterface<WaveSave> {};

TEST_P(WaveSaves, ASavedWaveReadsBackAndARefusedOneKeepsTheOldFile) {
    const WaveSave how = GetParam();
    root_.writeNative("out.wav", "the last take");
    const std::vector<int16_t> samples = stereoRamp(1000);
    ASSERT_TRUE(saveWave("c:\\out.wav", samples, kRate, 2, how));
    const std::string file = root_.readNative("out.wav");
    ASSERT_EQ(file.size(), 44 + samples.size() * 2);
    const std::optional<std::vector<float>> mono = decodeMono(bytesOf(file), kRate);
    ASSERT_TRUE(mono);
    ASSERT_EQ(mono->size(), 1000u);
    for (size_t i = 0; i < mono->size(); ++i) {
        ASSERT_FLOAT_EQ((*mono)[i],
                        (float(samples[2 * i]) / 32768.0f + float(samples[2 * i + 1]) / 32768.0f) / 2)
            << "frame " << i;
    }
    EXPECT_EQ(root_.readNative("out.wav"), file);

    // An empty wave is a header alone.
    ASSERT_TRUE(saveWave("c:\\empty.wav", {}, kRate, 1, how));
    EXPECT_EQ(root_.readNative("empty.wav").size(), 44u);

    // Refusals: no channels, a missing folder, a target held without write sharing.
    const sys::FileHandle holder =
        sys::fileOpen("c:\\out.wav", sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    ASSERT_NE(holder, 0);
    EXPECT_FALSE(saveWave("c:\\out.wav", samples, kRate, 0, how));
    EXPECT_FALSE(saveWave("c:\\out.wav", samples, kRate, 2, how));
    EXPECT_FALSE(saveWave("c:\\nofolder\\out.wav", samples, kRate, 2, how));
    sys::fileClose(holder);
    EXPECT_EQ(root_.readNative("out.wav"), file);
    EXPECT_FALSE(root_.existsNative("nofolder"));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, WaveSaves, ::testing::Values(WaveSave::Durable, WaveSave::WorkFile),
                         [](const ::testing::TestParamInfo<WaveSave>& info) {
                             return std::string(info.param == WaveSave::Durable ? "Durable" : "WorkFile");
                         });

// The kept buffer goes from a long wave to a short one, to one at another rate, to no wave
// and back: each decode equals a fresh one, so nothing of an earlier wave is left behind.
class KeptBufferDecode : public sys::testing::TestRootFixture {};

TEST_F(KeptBufferDecode, EachDecodeEqualsAFreshDecode) {
    struct Wave {
        const char* name;
        size_t frames;
        uint32_t rate;
        uint16_t channels;
    };
    const Wave waves[] = {
        {"long.wav", 3000, kRate, 2}, {"short.wav", 700, kRate, 1},       {"other_rate.wav", 1200, 22050, 2},
        {"empty.wav", 0, kRate, 2},   {"long_again.wav", 2500, kRate, 1},
    };
    std::vector<float> kept;
    for (const Wave& w : waves) {
        SCOPED_TRACE(w.name);
        std::vector<int16_t> s = stereoRamp(w.frames);
        if (w.channels == 1) s.resize(w.frames);
        ASSERT_TRUE(saveWave(std::string("c:\\") + w.name, s, w.rate, w.channels));
        const std::vector<uint8_t> bytes = bytesOf(root_.readNative(w.name));
        const std::optional<std::vector<float>> fresh = decodeMono(bytes, kRate);
        EXPECT_EQ(decodeMonoInto(bytes, kRate, kept), fresh.has_value());
        EXPECT_EQ(kept, fresh.value_or(std::vector<float>{}));
    }
    // Bytes that are no wave empty the buffer.
    EXPECT_FALSE(decodeMonoInto(bytesOf("RIFF but nothing more"), kRate, kept));
    EXPECT_TRUE(kept.empty());
}

}  // namespace
}  // namespace yx::snd
