/*
 * Tests the zul codec through its public functions: the delta table, the quantiser and the
 * 16-to-14-bit scaling; whole-file encode and decode round trips of generated signals; the pair
 * dictionary's code reuse and neighbour lookups; the decoder on hand-built, truncated and random
 * code streams; and the stereo voice stream encoder. Decoded samples are checked as 14-bit running
 * values times 4.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "content/samplegen/signals.h"
#include "content/samplegen/zul_writer.h"
#include "engine/codec/zul_codec.h"

namespace yx::engine {
namespace {

namespace sg = yx::samplegen;

// A header that fails to parse is recorded as a non-fatal failure, so the subspan still runs on
// whatever codeOffset holds.
std::span<const uint8_t> codesOf(const std::vector<uint8_t>& image) {
    ZulHeader h;
    EXPECT_TRUE(zulParseHeader(image, h));
    return std::span<const uint8_t>(image).subspan(h.codeOffset);
}

// The converter writes the 14-bit values x 4, that is twice the source level.
double snrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& got, size_t n) {
    // The error sum is clamped to 1e-9, so identical signals give a large finite ratio instead of
    // dividing by zero.
    double sig = 0, err = 0;
    for (size_t i = 0; i < n; ++i) {
        const double r = 2.0 * ref[i];
        sig += r * r;
        err += (r - got[i]) * (r - got[i]);
    }
    return 10 * std::log10(sig / std::max(err, 1e-9));
}

TEST(ZulDeltaTable, MatchesTheListedStepsAndIsMirrored) {
    static constexpr int16_t kUpper[127] = {
        1, 2, 3, 4, 5, 7, 9, 11, 13, 16, 19, 22, 25, 28, 32, 36, 40, 44, 49, 54, 59, 65, 71, 77, 84, 91, 99, 107,
        115, 124, 133, 143, 153, 164, 176, 188, 201, 215, 229, 244, 260, 277, 294, 312, 331, 351, 372, 394, 417,
        441, 467, 494, 522, 551, 582, 614, 648, 683, 720, 758, 798, 840, 884, 930, 978, 1028, 1080, 1134, 1190,
        1249, 1310, 1374, 1440, 1509, 1581, 1656, 1734, 1815, 1899, 1987, 2078, 2173, 2271, 2373, 2479, 2589,
        2704, 2823, 2946, 3074, 3207, 3345, 3488, 3636, 3789, 3948, 4112, 4282, 4458, 4641, 4830, 5025, 5227,
        5436, 5652, 5876, 6107, 6346, 6593, 6848, 7111, 7383, 7663, 7952, 8250, 8558, 8876, 9203, 9541, 9889,
        10247, 10616, 10996, 11388, 11791, 12206, 12633};
    const ZulDeltaTable& d = zulDeltaTable();
    // Index 0 lies outside the mirrored range 1..255 and must also be 0.
    EXPECT_EQ(d[128], 0);
    EXPECT_EQ(d[0], 0);
    for (int k = 1; k <= 127; ++k) {
        ASSERT_EQ(d[128 + k], kUpper[k - 1]) << "k=" << k;
        ASSERT_EQ(d[128 - k], -kUpper[k - 1]) << "k=" << k;
    }
}

TEST(ZulQuantiser, NearestIndexWithTiesDownAndNeverTheEnds) {
    const ZulDeltaTable& d = zulDeltaTable();
    struct Case { int32_t diff; uint8_t index; };
    // Ties resolve to the lower index: 6 gives 133 (value 5), and -6 gives 122 (value -7). The
    // ends are never chosen: 12633 equals d[255] yet yields 254 (12206), and 16383 clamps the same
    // way.
    const Case cases[] = {{0, 128}, {1, 129}, {-1, 127}, {6, 133} /* tie 5|7 */, {-6, 122} /* tie -7|-5 */,
                          {8, 134} /* tie 7|9 */, {16383, 254}, {-16383, 1}, {12633, 254}, {-12633, 1}};
    for (const Case& c : cases) EXPECT_EQ(zulQuantiseIndex(c.diff), c.index) << c.diff;
    // Local check over the whole 14-bit range: no neighbouring allowed index, clamped to 1..254,
    // is nearer to diff than the chosen one.
    for (int32_t diff = -16383; diff <= 16383; ++diff) {
        const uint8_t k = zulQuantiseIndex(diff);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 254);
        const int err = std::abs(d[k] - diff);
        ASSERT_LE(err, std::abs(d[k - 1 < 1 ? 1 : k - 1] - diff));
        ASSERT_LE(err, std::abs(d[k + 1 > 254 ? 254 : k + 1] - diff));
    }
}

TEST(ZulScaling, FoldsSixteenBitsIntoFourteen) {
    struct Case { int16_t in; int16_t out; };
    // The cases show halving, saturating at ±8191; -1 gives 0 while 1 gives 1.
    for (Case c : {Case{16383, 8191}, {-16383, -8191}, {100, 50}, {0, 0}, {32767, 8191}, {-32768, -8191}, {-1, 0}, {1, 1}}) {
        EXPECT_EQ(zulScaleTo14(c.in), c.out) << c.in;
    }
}

TEST(ZulEncoder, ConstantSignalBecomesOneZeroBytePerFiveSamples) {
    // 4000 becomes 2000 in 14 bits and decodes as 8000. Ten codes of five samples each cover 50 of
    // the 51 samples.
    const auto image = zulEncodeFile(sg::constant(51, 4000), "c");
    const auto codes = codesOf(image);
    ASSERT_EQ(codes.size(), 10u);
    for (uint8_t c : codes) EXPECT_EQ(c, 0);
    const auto decoded = zulDecodeFile(image);
    ASSERT_EQ(decoded.size(), 51u);
    for (int16_t v : decoded) EXPECT_EQ(v, 2000 * 4);
}

TEST(ZulPairDictionary, CodesAreReusedInTurnAndTheOldPairForgotten) {
    ZulPairDictionary dict;
    // Codes 1..243 are handed out in order. The 244th add takes code 1 again and drops pair (1,0),
    // so first(1) then finds (1,1) under code 2, which the next add takes in turn.
    for (int i = 0; i < 243; ++i) EXPECT_EQ(dict.add(1, uint8_t(i)), i + 1);
    EXPECT_EQ(dict.lookup(1, 0), 1);
    EXPECT_EQ(dict.add(2, 0), 1);
    EXPECT_EQ(dict.lookup(1, 0), 0);
    EXPECT_EQ(dict.lookup(2, 0), 1);
    EXPECT_EQ(dict.first(1), 2);
    EXPECT_EQ(dict.add(2, 1), 2);
    EXPECT_EQ(dict.lookup(1, 1), 0);
}

TEST(ZulPairDictionary, NeighboursStandInOnlyInsideTheMiddleRange) {
    ZulPairDictionary dict;
    const uint8_t c = dict.add(100, 100);
    // A pair that is one step off in either element finds the code of (100,100); two steps off, as
    // in (102,100), finds nothing.
    EXPECT_EQ(dict.lookup(101, 100), c);
    EXPECT_EQ(dict.lookup(100, 99), c);
    EXPECT_EQ(dict.lookup(102, 100), 0);
    const uint8_t e = dict.add(2, 2);
    EXPECT_EQ(dict.lookup(2, 2), e);
    EXPECT_EQ(dict.lookup(3, 2), 0);  // 2 lies outside 3..253: no neighbour search
}

TEST(ZulEncoder, RunningValueIsWhatTheDecoderPlays) {
    const std::vector<std::pair<const char*, sg::Samples>> signals = {
        {"noise", sg::noise(20000, 20000, 3)},
        {"music", sg::musicLike(30000, 9)},
        {"saw", sg::saw(20000, 97, 30000)},
        {"clicks", sg::clicks(5000, {10, 11, 2000, 4999}, 32767)},
    };
    size_t neighbours = 0;
    for (const auto& [name, s] : signals) {
        std::vector<int16_t> trace;
        ZulEncodeStats stats;
        // The trace collects the encoder's running 14-bit values, each of which must equal the
        // decoded sample divided by 4. It may be shorter than the signal.
        stats.trace = &trace;
        const auto image = zulEncodeFile(s, name, kZulRateCode44100, &stats);
        const auto decoded = zulDecodeFile(image);
        neighbours += stats.neighbourPairs;
        ASSERT_EQ(decoded.size(), s.size()) << name;
        ASSERT_LE(trace.size(), s.size()) << name;
        for (size_t i = 0; i < trace.size(); ++i) {
            ASSERT_EQ(decoded[i], int16_t(trace[i] * 4)) << name << " at " << i;
            ASSERT_LE(std::abs(trace[i]), 8191) << name << " at " << i;
        }
    }
    EXPECT_GT(neighbours, 0u) << "the signals should make the encoder use neighbouring pairs";
}

TEST(ZulEncoder, LargeJumpsStayInsideFourteenBits) {
    sg::Samples s;
    // Groups of four at ±32000 force jumps of about 32000 in 14-bit units, far beyond the largest
    // table step of 12633.
    for (int i = 0; i < 400; ++i) s.push_back(i % 8 < 4 ? -32000 : 32000);  // 16000 in 14-bit units
    std::vector<int16_t> trace;
    ZulEncodeStats stats;
    stats.trace = &trace;
    const auto decoded = zulDecodeFile(zulEncodeFile(s, "jump", kZulRateCode44100, &stats));
    for (int16_t v : trace) ASSERT_LE(std::abs(v), 8191);
    // 32764 is 8191 x 4.
    for (int16_t v : decoded) ASSERT_LE(std::abs(v), 32764);
}

TEST(ZulEncoder, OddLastSampleIsLeftOutAndDecodesAsZero) {
    const sg::Samples s = {1000, 2000, 3000, 4000};
    const auto image = zulEncodeFile(s, "odd");
    ZulHeader h;
    ASSERT_TRUE(zulParseHeader(image, h));
    // The header keeps the full count, and the decoder returns that many samples, with the last
    // one zero.
    EXPECT_EQ(h.sampleCount, 4u);
    const auto decoded = zulDecodeFile(image);
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[3], 0);
    EXPECT_NE(decoded[2], 0);
}

TEST(ZulEncoder, InfoTextLengthAndLimit) {
    struct Case { size_t chars; uint8_t l; };
    // infoLength is the text length + 1, capped at 255, so 300 characters keep 254. The rate code
    // is 84 when the call passes no rate.
    for (Case c : {Case{0, 1}, {5, 6}, {254, 255}, {300, 255}}) {
        const auto image = zulEncodeFile(sg::constant(10, 0), std::string(c.chars, 'x'));
        ZulHeader h;
        ASSERT_TRUE(zulParseHeader(image, h));
        EXPECT_EQ(h.infoLength, c.l);
        EXPECT_EQ(h.info.size(), size_t(c.l - 1));
        EXPECT_EQ(h.rateCode, 84);
    }
}

TEST(ZulCodec, QualityOnToneAndNoise) {
    const auto tone = sg::sine(44100, 440.0, 16384.0);
    const auto toneOut = zulDecodeFile(zulEncodeFile(tone, "tone"));
    // size - 1 leaves the last sample out of the comparison.
    EXPECT_GE(snrDb(tone, toneOut, tone.size() - 1), 40.0);
    const auto noise = sg::noise(44100, 8192.0, 11);
    const auto noiseOut = zulDecodeFile(zulEncodeFile(noise, "noise"));
    EXPECT_GE(snrDb(noise, noiseOut, noise.size() - 1), 28.0);
}

TEST(ZulDecoder, UndefinedEntriesPlayNothingAndUnreachedSamplesStayZero) {
    // 12 samples starting at 100 (decoded 400). Entries 7 and 200 were never defined and play
    // nothing, so only entry 0 advances the output.
    const auto image = sg::ZulStreamBuilder("u", 12, 100).play(7).play(0).play(200).build();
    const auto out = zulDecodeFile(image);
    ASSERT_EQ(out.size(), 12u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], 400) << i;  // first value, then five zero deltas
    for (size_t i = 6; i < 12; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(ZulDecoder, LongDefinitionsRunIntoTheNextEntry) {
    // Entry 5 gets eleven deltas of +1 .. +11 (indices 129..133, then larger steps); entry 6's
    // words then hold the ninth to eleventh of them.
    const auto& d = zulDeltaTable();
    const std::initializer_list<uint8_t> idx = {129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139};
    const auto image = sg::ZulStreamBuilder("long", 40, 0).define(5, idx).play(6).build();
    const auto out = zulDecodeFile(image);
    int v = 0;
    std::vector<int16_t> expect = {0};
    // The expected values start at the builder's first value 0 and accumulate each delta before
    // scaling.
    for (uint8_t i : idx) expect.push_back(int16_t((v += d[i]) * 4));
    for (uint8_t i : {137, 138, 139}) expect.push_back(int16_t((v += d[i]) * 4));
    ASSERT_GE(out.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(out[i], expect[i]) << i;
}

TEST(ZulDecoder, DefinitionLengthsOneToElevenAtTheLastEntry) {
    for (int n = 1; n <= 11; ++n) {
        sg::ZulStreamBuilder b("end", 100, 0);
        // Code 243 + n (244..254) followed by 255 defines entry 255 with n deltas of index 129,
        // each +1. The running value thus reaches n at sample n, decoded as n x 4.
        std::vector<uint8_t> raw = {uint8_t(243 + n), 255};
        for (int i = 0; i < n; ++i) raw.push_back(129);
        std::vector<uint8_t> image = b.build();
        image.insert(image.end(), raw.begin(), raw.end());
        image.push_back(255);  // play entry 255 again through the single-delta path's code
        const auto out = zulDecodeFile(image);
        ASSERT_GT(out.size(), size_t(n));
        EXPECT_EQ(out[size_t(n)], int16_t(n * 4)) << n;
        if (out.size() > size_t(n) + 1) {
            EXPECT_EQ(out[size_t(n) + 1], 0) << n;  // the cut single delta plays nothing
        }
    }
}

TEST(ZulDecoder, TruncatedCodesStopCleanly) {
    struct Case { const char* name; std::vector<uint8_t> tail; size_t produced; };
    const Case cases[] = {
        {"define cut in its indices", {245, 3, 129}, 1},
        {"define cut after its code", {250}, 1},
        {"single delta without index", {0, 255}, 6},
        {"whole codes then a cut", {0, 0, 255, 129, 246}, 12},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = sg::ZulStreamBuilder("t", 50, 10).build();
        image.insert(image.end(), c.tail.begin(), c.tail.end());
        const auto out = zulDecodeFile(image);
        size_t nonZero = 0;
        for (int16_t v : out) nonZero += v != 0;
        EXPECT_EQ(nonZero, c.produced) << c.name;
    }
}

TEST(ZulDecoder, RandomStreamsNeverReadOutsideTheirData) {
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        // Random sample counts up to 2999, random first values and up to 399 random code bytes.
        // Whatever the bytes, the output must never exceed the header's sample count.
        std::vector<uint8_t> image = sg::ZulStreamBuilder("r", uint32_t(rng() % 3000), int16_t(rng())).build();
        const size_t n = rng() % 400;
        for (size_t i = 0; i < n; ++i) image.push_back(uint8_t(rng()));
        // Exact-size copy so any read past the end is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size()]);
        std::copy(image.begin(), image.end(), exact.get());
        const auto out = zulDecodeFile(std::span<const uint8_t>(exact.get(), image.size()));
        ZulHeader h;
        ASSERT_TRUE(zulParseHeader(image, h));
        EXPECT_LE(out.size(), h.sampleCount);
    }
    for (size_t len = 0; len < 20; ++len) {  // headers cut anywhere
        std::vector<uint8_t> image = sg::ZulStreamBuilder("abc", 10, 1).play(0).build();
        // Headers cut to 0..19 bytes must decode without a fatal failure.
        image.resize(std::min(len, image.size()));
        std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size() + 1]);
        std::copy(image.begin(), image.end(), exact.get());
        EXPECT_NO_FATAL_FAILURE(zulDecodeFile(std::span<const uint8_t>(exact.get(), image.size())));
    }
}

TEST(ZulVoiceStream, TwoBytesPerTwoFramesContinuingAcrossBlocks) {
    const auto left = sg::sine(4000, 300, 12000);
    const auto right = sg::saw(4000, 200, 9000);
    const auto stereo = sg::interleave(left, right);

    ZulVoiceStreamEncoder whole;
    std::vector<uint8_t> a;
    whole.encode(stereo, a);
    // 4000 frames are 8000 interleaved values; the split below falls at 4000 values, that is after
    // 2000 frames.
    EXPECT_EQ(a.size(), 4000u);  // 2000 frame pairs x 2 bytes

    ZulVoiceStreamEncoder parts;
    std::vector<uint8_t> b;
    parts.encode(std::span<const int16_t>(stereo).first(4000), b);
    parts.encode(std::span<const int16_t>(stereo).subspan(4000), b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(whole.left(), parts.left());

    // The running values continue into the next recording until reset.
    std::vector<uint8_t> c, d;
    parts.encode(std::span<const int16_t>(stereo).first(8), c);
    parts.reset();
    parts.encode(std::span<const int16_t>(stereo).first(8), d);
    // Without a reset, the running values from the previous call change the codes; after reset the
    // output matches a fresh encoder.
    EXPECT_NE(c, d);
    std::vector<uint8_t> e;
    ZulVoiceStreamEncoder fresh;
    fresh.encode(std::span<const int16_t>(stereo).first(8), e);
    EXPECT_EQ(d, e);
}

TEST(ZulVoiceStream, ConstantInputSettlesOnIndex128) {
    ZulVoiceStreamEncoder enc;
    std::vector<uint8_t> out;
    // 4000 values make 2000 frames. Once the running value reaches the input, each remaining code
    // is the zero delta 128, and the left value ends at (20000 + 3) >> 2 = 5000.
    enc.encode(sg::constant(4000, 20000), out);
    ASSERT_FALSE(out.empty());
    for (size_t i = out.size() - 20; i < out.size(); ++i) EXPECT_EQ(out[i], 128) << i;
    EXPECT_EQ(enc.left(), (20000 + 3) >> 2);
}

}  // namespace
}  // namespace yx::engine
