/*
 * Tests the effect studio's value converters and its file work: opening raw and mono wave files,
 * appending empty bars, writing and rendering. Every fixture case turns the mono effects off
 * before and after, so the chain passes its input through and results depend on the studio alone.
 * Files are written under the test root by their native names and opened by "c:\\" paths.
 * RenderFile is checked for its block callbacks, its cancel and its refusals, each of which must
 * leave the target file and the loaded sample as they were.
 */
#include "controls/dspkern/effect_studio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "controls/dspkern/tests/mono_effects_off.h"
#include "platform/kit/required.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::effectstudio {
namespace {

TEST(EffectStudioSetters, ConvertAsTheHostsExpect) {
    struct Factor {
        const char* what;
        std::optional<float> got;
        // A converter that returns no value is compared as 1 through value_or below.
        float want;  // 1 = reset
    };
    // The promille steps land on whole semitones: 125 is nine down, 542 one up, and 521 is still
    // no change.
    const Factor factors[] = {
        {"pitch 500", pitchFactorFromPromille(500), 1.0f},
        {"pitch 1000", pitchFactorFromPromille(1000), 2.0f},
        {"pitch 0", pitchFactorFromPromille(0), 0.5f},
        {"pitch 125", pitchFactorFromPromille(125), std::pow(2.0f, -9.0f / 12.0f)},
        {"pitch 521", pitchFactorFromPromille(521), 1.0f},
        {"pitch 542", pitchFactorFromPromille(542), std::pow(2.0f, 1.0f / 12.0f)},
        {"tone 0", pitchFactorFromTone(0), 1.0f},
        {"tone -12", pitchFactorFromTone(-12), 0.5f},
        {"time 1000", timeFactorFromPromille(1000), 1.0f},
        {"time 500", timeFactorFromPromille(500), 0.5f},
    };
    for (const Factor& f : factors) EXPECT_FLOAT_EQ(f.got.value_or(1.0f), f.want) << f.what;
    // The neutral inputs give no factor at all, so only value_or makes them equal 1 in the table.
    EXPECT_FALSE(pitchFactorFromPromille(500).has_value());
    EXPECT_FALSE(timeFactorFromPromille(1000).has_value());

    // Factors outside (0, 10] leave the stretcher as it was.
    PeriodStretcher s;
    // A known factor first, so a refused one shows as 1.5 still set.
    s.SetFactor(1.5f);
    for (int16_t p : {0, 20000}) {
        // Both inputs do yield a factor, since it is dereferenced, but one outside (0, 10] that
        // SetFactor ignores.
        s.SetFactor(*timeFactorFromPromille(p));
        EXPECT_EQ(s.factor(), 1.5f) << p;
    }

    // With a second argument of 4, tempo 140 gives 44100 * 60 / 140 = 18900 samples and tempo 61
    // gives 43377, truncated; tempo 60 and a second argument of 0 give no delay.
    EXPECT_EQ(echoDelayFromTempo(140, 4), 18900);
    EXPECT_EQ(echoDelayFromTempo(61, 4), 43377);
    EXPECT_FALSE(echoDelayFromTempo(60, 4).has_value());
    EXPECT_FALSE(echoDelayFromTempo(140, 0).has_value());
    // 100 ms at 44100 samples per second is 4410 samples.
    EXPECT_EQ(echoDelayFromMSec(100), 4410);

    // Each tenfold drop below 1000 lowers the result by 1000; zero and negative inputs floor at
    // -10000, and inputs above 1000 cap at 0.
    const std::pair<int32_t, int32_t> volumes[] = {{1000, 0}, {100, -1000}, {10, -2000}, {0, -10000}, {2000, 0}, {-5, -10000}};
    for (auto [in, out] : volumes) EXPECT_EQ(playerVolumeFromPromille(in), out) << in;
    // The frequency doubles per 500 above 500 and halves per 500 below: 250 gives 44100 / sqrt(2)
    // = 31183, truncated.
    const std::pair<int32_t, uint32_t> pitches[] = {{500, 44100}, {0, 22050}, {1000, 88200}, {250, 31183}};
    for (auto [in, out] : pitches) EXPECT_EQ(playerFrequencyFromPitch(in), out) << in;
}

TEST(EffectStudioSetters, PeakCountsTheMostNegativeSample) {
    // -32768 has no positive int16 counterpart, so the peak reports it as 32767, the same as
    // -32767.
    const int16_t a[] = {3, -32768, 7};
    const int16_t b[] = {-32767, 100};
    EXPECT_EQ(peakOf(a, 3), 32767);
    EXPECT_EQ(peakOf(b, 2), 32767);
    // With a count of 0 no sample is read and the peak is 0.
    EXPECT_EQ(peakOf(b, 0), 0);
}

using testing::monoEffectsOff;

// Raw bytes in host order, two per sample.
std::string bytesOf(const std::vector<int16_t>& v) { return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 2); }

// Skips from bytes, 44 for a wave header; an odd trailing byte is dropped by the division, and
// from must not exceed the size.
std::vector<int16_t> samplesOf(const std::string& s, size_t from = 0) {
    std::vector<int16_t> v((s.size() - from) / 2);
    std::memcpy(v.data(), s.data() + from, v.size() * 2);
    return v;
}

std::string waveFile(uint16_t channels, const std::vector<int16_t>& data) {
    // A canonical header with a LIST chunk in front of "data", as other programs write.
    std::string h = "RIFF";
    auto u32 = [&](uint32_t v) { h.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { h.append(reinterpret_cast<const char*>(&v), 2); };
    // 4 for "WAVE", 24 for the fmt chunk with its header, 12 for the LIST chunk holding "INFO", 8
    // for the data chunk header, then the samples.
    u32(static_cast<uint32_t>(4 + 24 + 12 + 8 + data.size() * 2));
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(44100);
    u32(44100u * 2 * channels);
    u16(static_cast<uint16_t>(2 * channels));
    u16(16);
    h += "LIST";
    // The LIST chunk's size covers only "INFO", so a reader must skip it by its size to reach
    // "data".
    u32(4);
    h += "INFO";
    h += "data";
    u32(static_cast<uint32_t>(data.size() * 2));
    return h + bytesOf(data);
}

class EffectStudioFiles : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override { monoEffectsOff(); }
    void TearDown() override { monoEffectsOff(); }
    EffectStudio studio_;
};

TEST_F(EffectStudioFiles, OpenReadsRawFilesAndTheDataOfMonoWaves) {
    std::vector<int16_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>(i * 97 - 9000);
    // 1000 bytes of 0x01 read as 500 samples of 0x0101.
    root_.writeNative("raw.pcm", std::string(1000, '\x01'));
    root_.writeNative("mono.wav", waveFile(1, data));
    root_.writeNative("stereo.wav", waveFile(2, data));
    std::string truncated = waveFile(1, data);
    // Cutting 100 bytes drops the last 50 samples; the open keeps the 250 that are present.
    truncated.resize(truncated.size() - 100);  // the declared data runs past the file
    root_.writeNative("short.wav", truncated);

    ASSERT_EQ(studio_.OpenFile("c:\\raw.pcm"), 1);
    EXPECT_EQ(studio_.sample().size(), 500u);
    EXPECT_EQ(studio_.sample()[0], 0x0101);
    // The upper-case name still finds mono.wav.
    ASSERT_EQ(studio_.OpenFile("c:\\MONO.WAV"), 1);
    EXPECT_EQ(studio_.sample(), data);
    ASSERT_EQ(studio_.OpenFile("c:\\short.wav"), 1);
    EXPECT_EQ(studio_.sample(), std::vector<int16_t>(data.begin(), data.end() - 50));
    // A stereo wave is refused rather than read as mono.
    EXPECT_EQ(studio_.OpenFile("c:\\stereo.wav"), 0);
    EXPECT_EQ(studio_.OpenFile("c:\\missing.wav"), 0);
    // 250 samples are what short.wav left loaded.
    EXPECT_EQ(studio_.sample().size(), 250u);  // a failed open keeps the sample
}

TEST_F(EffectStudioFiles, EmptyBarsFollowTheBarLength) {
    // Without a sample there is nothing to append to.
    EXPECT_EQ(studio_.ApendEmpty(1), 0);  // no sample yet
    root_.writeNative("a.pcm", std::string(20, '\x02'));
    ASSERT_EQ(studio_.OpenFile("c:\\a.pcm"), 1);
    ASSERT_EQ(studio_.ApendEmpty(1), 1);
    // The default bar is 75600 zero samples, appended after the 10 read from 20 bytes.
    EXPECT_EQ(studio_.sample().size(), 10u + 75600);
    EXPECT_EQ(studio_.sample()[9], 0x0202);
    EXPECT_EQ(studio_.sample().back(), 0);
    studio_.SetBarSamples(117600);
    ASSERT_EQ(studio_.ApendEmpty(1), 1);
    EXPECT_EQ(studio_.sample().size(), 10u + 75600 + 117600);
    // Refusals change nothing.
    EXPECT_EQ(studio_.ApendEmpty(-1), 0);
    // Two bars of this length are 4000000000 samples, beyond a 32-bit signed count, and the call
    // is refused.
    studio_.SetBarSamples(2000000000);
    EXPECT_EQ(studio_.ApendEmpty(2), 0);
    EXPECT_EQ(studio_.sample().size(), 10u + 75600 + 117600);
}

TEST_F(EffectStudioFiles, WriteGivesAnExactMonoHeaderOrRawSamples) {
    // Writing needs a loaded sample.
    EXPECT_EQ(studio_.WriteFile("c:\\none.wav", true), 0);
    const std::vector<int16_t> data = {1, -2, 3, -32768, 32767};
    root_.writeNative("in.pcm", bytesOf(data));
    ASSERT_EQ(studio_.OpenFile("c:\\in.pcm"), 1);
    ASSERT_EQ(studio_.WriteFile("c:\\out.wav", true), 1);
    ASSERT_EQ(studio_.WriteFile("c:\\out.raw", false), 1);
    const std::string wav = root_.readNative("out.wav");
    // A 44-byte header and 5 samples of 2 bytes, with no extra chunks.
    ASSERT_EQ(wav.size(), 44u + 10);
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, wav.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, wav.data() + at, 2); return v; };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 10);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 1);
    EXPECT_EQ(u32(24), 44100u);
    // The byte rate is 44100 * 2 for mono 16-bit.
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 10u);
    EXPECT_EQ(samplesOf(wav, 44), data);
    EXPECT_EQ(root_.readNative("out.raw"), bytesOf(data));
}

TEST_F(EffectStudioFiles, RenderFileKeepsTheSoundAndFadesTheLastSixtySamples) {
    // A periodic tone passes the stretcher at factor 1 up to rounding; constant tails show
    // the fade exactly.
    std::vector<int16_t> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.141592653589793 * static_cast<double>(i) / 441));
    root_.writeNative("tone.pcm", bytesOf(tone));
    // One bar requested, so the output is the tone plus 75600 samples.
    ASSERT_EQ(studio_.RenderFile("c:\\tone.pcm", "c:\\out.wav", true, 1), 1);
    const std::vector<int16_t> out = samplesOf(root_.readNative("out.wav"), 44);
    ASSERT_EQ(out.size(), tone.size() + 75600);
    int worst = 0;
    // Only the first 40000 samples are compared, away from the fade at the tone's end.
    for (size_t i = 0; i < 40000; ++i) worst = std::max(worst, std::abs(out[i] - tone[i]));
    EXPECT_LE(worst, 4);
    // The first 1000 samples after the tone are not checked; from there on the bar is silent.
    for (size_t i = tone.size() + 1000; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    // The rendered result becomes the loaded sample.
    EXPECT_EQ(studio_.sample(), out);
}

TEST_F(EffectStudioFiles, RenderFileFadeAndShortSources) {
    // A source of whole periods of a constant: the stretcher passes it unchanged.
    const std::vector<int16_t> flat(3000, 6000);
    root_.writeNative("flat.pcm", bytesOf(flat));
    ASSERT_EQ(studio_.RenderFile("c:\\flat.pcm", "c:\\flat.raw", false, 0), 1);
    const std::vector<int16_t> out = samplesOf(root_.readNative("flat.raw"));
    ASSERT_EQ(out.size(), 3000u);
    // The fade scales the sample k from the end by k/60: 30 from the end gives 6000 * 30 / 60 =
    // 3000, the last gives 100.
    EXPECT_EQ(out[3000 - 61], 6000);
    EXPECT_EQ(out[3000 - 60], 6000);              // the 60th from the end is unchanged
    EXPECT_EQ(out[3000 - 30], 3000);              // x 30/60
    EXPECT_EQ(out.back(), 100);                   // x 1/60 in single precision, truncated

    // 59 samples are fewer than the fade covers, and they come out unfaded.
    const std::vector<int16_t> tiny(59, 1234);
    root_.writeNative("tiny.pcm", bytesOf(tiny));
    ASSERT_EQ(studio_.RenderFile("c:\\tiny.pcm", "c:\\tiny.raw", false, 0), 1);
    EXPECT_EQ(samplesOf(root_.readNative("tiny.raw")), tiny);
}

TEST_F(EffectStudioFiles, RenderFileReportsBlocksAndACancelWritesNothing) {
    // Three whole blocks of 4725 and a 100-sample rest; only the whole blocks are reported.
    const std::vector<int16_t> flat(4725 * 3 + 100, 500);
    root_.writeNative("src.pcm", bytesOf(flat));
    root_.writeNative("dest.wav", "previous take");
    studio_.setBlockMode(true, 4725);

    std::vector<int32_t> blocks;
    ASSERT_EQ(studio_.RenderFile("c:\\src.pcm", "c:\\full.wav", true, 0, [&](int32_t b) { blocks.push_back(b); }), 1);
    EXPECT_EQ(blocks, (std::vector<int32_t>{0, 1, 2}));

    blocks.clear();
    EXPECT_EQ(studio_.RenderFile("c:\\src.pcm", "c:\\dest.wav", true, 1,
                                 [&](int32_t b) {
                                     blocks.push_back(b);
                                     // Cancelling from inside block 1's callback stops the render
                                     // before block 2.
                                     if (b == 1) studio_.CancelRenderFile();
                                 }),
              0);
    EXPECT_EQ(blocks, (std::vector<int32_t>{0, 1}));
    // A cancelled render leaves the earlier file in place.
    EXPECT_EQ(root_.readNative("dest.wav"), "previous take");
    // The loaded source, with its empty bar, stays the sample.
    ASSERT_EQ(studio_.sample().size(), flat.size() + 75600);
    EXPECT_EQ(studio_.sample()[0], 500);
}

// A render nobody follows block by block writes the same file; a block-wise render without
// its block step is refused by name before anything is read or written.
TEST_F(EffectStudioFiles, AWholeRenderWritesWhatTheBlockwiseOneWritesAndAnEmptyStepIsRefused) {
    const std::vector<int16_t> flat(4725 * 3 + 100, 500);
    root_.writeNative("src.pcm", bytesOf(flat));
    root_.writeNative("dest.wav", "previous take");
    studio_.setBlockMode(true, 4725);
    int32_t blocks = 0;
    ASSERT_EQ(studio_.RenderFile("c:\\src.pcm", "c:\\blocks.wav", true, 0, [&](int32_t) { ++blocks; }), 1);
    ASSERT_EQ(studio_.RenderFile("c:\\src.pcm", "c:\\whole.wav", true, 0), 1);
    EXPECT_EQ(blocks, 3);
    // No bars requested, so the output is just the header and the source samples.
    EXPECT_EQ(root_.readNative("whole.wav").size(), 44 + flat.size() * 2);
    EXPECT_EQ(root_.readNative("whole.wav"), root_.readNative("blocks.wav"));
    try {
        // An empty callback in block mode throws by name instead of rendering.
        studio_.RenderFile("c:\\src.pcm", "c:\\dest.wav", true, 0, {});
        ADD_FAILURE() << "a block-wise render without its step ran";
    } catch (const kit::UnboundHook& e) {
        EXPECT_STREQ(e.what(), "EffectStudio.RenderFile.blockEnd is not connected");
    }
    EXPECT_EQ(root_.readNative("dest.wav"), "previous take");
}

TEST_F(EffectStudioFiles, ARefusedRenderFileKeepsTheSampleAndTheTarget) {
    const std::vector<int16_t> mine(100, 77), source(200, 5);
    root_.writeNative("mine.pcm", bytesOf(mine));
    root_.writeNative("src.pcm", bytesOf(source));
    root_.writeNative("dest.wav", "previous take");
    ASSERT_EQ(studio_.OpenFile("c:\\mine.pcm"), 1);
    // Negative bars and a missing source are refused before anything is loaded or written.
    EXPECT_EQ(studio_.RenderFile("c:\\src.pcm", "c:\\dest.wav", true, -1), 0);
    EXPECT_EQ(studio_.RenderFile("c:\\missing.pcm", "c:\\dest.wav", true, 0), 0);
    EXPECT_EQ(studio_.sample(), mine);
    EXPECT_EQ(root_.readNative("dest.wav"), "previous take");
}

}  // namespace
}  // namespace yx::effectstudio
