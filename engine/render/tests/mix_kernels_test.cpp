// The block loops of the mixer against the one-value-at-a-time reference loops: the same
// ring bytes and the same decoder state for every format, gain, length and code kind, and a
// whole render through either set of loops giving the same ring.
#include <algorithm>
#include <random>
#include <string>

#include "engine/render/mix_kernels.h"
#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

// Gains around the limits: unity, the benchmark's 0.78, negative, the largest that cannot
// overflow for each format and the first ones that can, and saturating ones; even gains
// whose half fits 16 bits (mixed as one high product of twice the value) and the first
// ones past them.
const int32_t kGains[] = {65536, 51200, 0, 1, -1, -65535, -65536, -65537, 65537, 131071, 131072, -131071,
                          -131072, 154182, 400000, -900000, INT32_MAX, INT32_MIN,
                          -51200, 2, -2, 65534, -65534, 65538};
// Lengths around the vector width and the scratch block.
const int64_t kLengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1023, 1024, 1025, 2049, 3001};

// A ring with guard samples on both sides, filled with values that often sit at the limits.
struct TestRing {
    static constexpr size_t kGuard = 64;
    std::vector<int16_t> samples;
    explicit TestRing(size_t frames, uint32_t seed) : samples(2 * frames + 2 * kGuard) {
        uint32_t x = seed * 2654435761u + 1;
        for (int16_t& s : samples) {
            x = x * 1664525u + 1013904223u;
            const uint32_t k = x >> 29;
            s = k == 0 ? int16_t(32767) : k == 1 ? int16_t(-32768) : int16_t(x >> 8);
        }
    }
    int16_t* at(size_t frame, int channel) { return samples.data() + kGuard + 2 * frame + size_t(channel); }
};

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> b(n);
    for (uint8_t& x : b) x = uint8_t(rng());
    return b;
}

// Channel 2: both channels of a panned track in one pass, the right one with a second gain
// from the table, against a reference pass on each channel.
TEST(MixKernels, WavBlockLoopsMatchTheReference) {
    int cases = 0;
    for (int repeat : {1, 2, 4}) {
        for (int format = 0; format < 4; ++format) {
            const bool eightBit = format & 1, stereo = format & 2;
            const size_t frameBytes = size_t(eightBit ? 1 : 2) * (stereo ? 2 : 1);
            for (size_t gainIndex = 0; gainIndex < std::size(kGains); ++gainIndex) {
                const int32_t gain = kGains[gainIndex];
                // Every pairing of a gain that can overflow with one that cannot, both ways.
                const int32_t gainRight = kGains[(gainIndex * 5 + 3) % std::size(kGains)];
                for (int64_t frames : kLengths) {
                    for (int channel = 0; channel < 3; ++channel) {
                        // Source frames: fewer than, as many as, or more than the destination takes.
                        const int64_t sourceFrames = (frames + repeat - 1) / repeat + (frames % 3) - 1;
                        if (sourceFrames <= 0) continue;
                        const uint32_t seed = uint32_t(cases * 7919 + 17);
                        // The pass starts at a frame of every alignment to the vectors.
                        const size_t first = size_t(cases) % 8;
                        // A trailing partial frame that neither loop may read.
                        const std::vector<uint8_t> src = randomBytes(size_t(sourceFrames) * frameBytes + 1, seed);
                        constexpr MixPath kPaths[] = {MixPath::Reference, MixPath::Block, MixPath::BlockBaseline};
                        const size_t ringFrames = first + size_t(frames) + 8;
                        TestRing rings[3] = {TestRing(ringFrames, seed), TestRing(ringFrames, seed),
                                             TestRing(ringFrames, seed)};
                        WavPass out[3];
                        for (int path = 0; path < 3; ++path) {
                            WavPass& w = out[path];
                            w.src = src.data();
                            w.srcEnd = src.data() + src.size();
                            w.dst = rings[path].at(first, channel % 2);
                            w.dstEnd = w.dst + 2 * frames;
                            w.repeat = repeat;
                            w.eightBit = eightBit;
                            w.stereo = stereo;
                            if (channel < 2) {
                                mixWavPass(w, gain, kPaths[path]);
                            } else if (kPaths[path] != MixPath::Reference) {
                                mixWavPassBoth(w, gain, gainRight, kPaths[path]);
                            } else {
                                WavPass right = w;
                                right.dst = rings[path].at(first, 1);
                                right.dstEnd = right.dst + 2 * frames;
                                mixWavPass(right, gainRight, kPaths[path]);
                                mixWavPass(w, gain, kPaths[path]);
                                ASSERT_EQ(right.src, w.src);
                            }
                        }
                        SCOPED_TRACE(::testing::Message()
                                     << "repeat " << repeat << " 8-bit " << eightBit << " stereo " << stereo << " gain "
                                     << gain << " right gain " << gainRight << " frames " << frames << " channel "
                                     << channel << " first frame " << first);
                        for (int path = 1; path < 3; ++path) {
                            SCOPED_TRACE(::testing::Message() << "block path " << path);
                            ASSERT_EQ(out[path].src - src.data(), out[0].src - src.data());
                            ASSERT_EQ(out[path].dst - rings[path].at(first, channel % 2),
                                      out[0].dst - rings[0].at(first, channel % 2));
                            ASSERT_EQ(rings[path].samples, rings[0].samples);
                        }
                        ++cases;
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 3000);
}

// Code streams: what the encoder writes, and random mixes of every code kind (plays of
// defined and empty entries, definitions of 1 to 11 deltas running into the next entries,
// single deltas, definitions of entries above 243), optionally cut inside the last code.
struct Stream {
    const char* name;
    std::vector<uint8_t> image;
    size_t codeOffset = 0;
};

std::vector<uint8_t> randomCodes(size_t codes, uint32_t seed, int pairShare) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> b;
    for (size_t i = 0; i < codes; ++i) {
        const uint32_t k = rng() % 100;
        if (k < uint32_t(pairShare)) {
            b.insert(b.end(), {245, uint8_t(rng() % 256), uint8_t(rng()), uint8_t(rng())});
        } else if (k < 85) {
            b.push_back(uint8_t(rng() % 244));
        } else if (k < 92) {
            b.insert(b.end(), {255, uint8_t(rng())});
        } else {
            const int n = 1 + int(rng() % 11);
            b.push_back(uint8_t(243 + n));
            b.push_back(uint8_t(rng()));
            for (int j = 0; j < n; ++j) b.push_back(uint8_t(rng()));
        }
    }
    return b;
}

std::vector<Stream> streams() {
    std::vector<Stream> s;
    {
        const std::vector<uint8_t> image = sg::makeZul(sg::musicLike(9000, 3), "m");
        ZulHeader h;
        zulParseHeader(image, h);
        s.push_back({"encoder", image, h.codeOffset});
    }
    {
        const std::vector<uint8_t> image = sg::makeZul(sg::sine(9000, 220.0, 12000.0), "s");
        ZulHeader h;
        zulParseHeader(image, h);
        s.push_back({"encoder sine", image, h.codeOffset});
    }
    s.push_back({"mostly pairs", randomCodes(2000, 5, 70), 0});
    s.push_back({"every kind", randomCodes(2000, 6, 20), 0});
    std::vector<uint8_t> cut = randomCodes(1000, 7, 30);
    cut.insert(cut.end(), {250, 3, 1, 2});  // a definition of 7 with 2 deltas present
    s.push_back({"cut definition", cut, 0});
    std::vector<uint8_t> single = randomCodes(1000, 8, 30);
    single.push_back(255);
    s.push_back({"cut single", single, 0});
    return s;
}

std::array<uint16_t, kDictionaryWords> freshDictionary() {
    std::array<uint16_t, kDictionaryWords> d{};
    for (size_t w = 0; w < d.size(); w += 8) d[w] = kDictionaryEnd;
    for (size_t w = 0; w < 5; ++w) d[w] = 0;
    d[5] = kDictionaryEnd;
    return d;
}

TEST(MixKernels, ZulBlockLoopsMatchTheReference) {
    std::array<int16_t, 256> deltas{};
    for (size_t i = 0; i < deltas.size(); ++i) deltas[i] = int16_t(zulDeltaTable()[i] * 2);
    const int16_t* table = deltas.data();
    int cases = 0;
    // Around the limits of the .zul values: the last gain that cannot overflow and beyond.
    const int32_t gains[] = {65536, 51200, 1, -65535, -65536, 65537, -900000, INT32_MIN};
    for (const Stream& s : streams()) {
        for (int32_t gain : gains) {
            for (int64_t want : {int64_t(1), int64_t(1025), int64_t(4100)}) {
                for (int variant = 0; variant < 4; ++variant) {
                    const int channel = variant & 1;
                    const bool reserve = variant & 2;  // an open stream keeps its last 12 bytes back
                    const bool silent = gain == 1 && variant == 0;
                    SCOPED_TRACE(::testing::Message() << s.name << " gain " << gain << " want " << want << " channel "
                                                      << channel << " reserve " << reserve << " silent " << silent);
                    // Passes one after another carry the dictionary and value on, to the end;
                    // the last path is the reference.
                    constexpr MixPath kPaths[] = {MixPath::Block, MixPath::BlockBaseline, MixPath::Reference};
                    constexpr int kRef = 2;
                    std::array<uint16_t, kDictionaryWords> dict[3] = {freshDictionary(), freshDictionary(),
                                                                      freshDictionary()};
                    int64_t position = 0;
                    const size_t frames = s.image.size() * 11 + 64;
                    TestRing rings[3] = {TestRing(frames, uint32_t(cases)), TestRing(frames, uint32_t(cases)),
                                         TestRing(frames, uint32_t(cases))};
                    ZulPass z[3];
                    for (int path = 0; path < 3; ++path) {
                        z[path].buf = s.image.data();
                        z[path].src = int32_t(s.codeOffset);
                        z[path].hardEnd = int32_t(s.image.size());
                        z[path].dataEnd = z[path].hardEnd - (reserve ? 12 : 0);
                        z[path].dict = dict[path].data();
                        z[path].deltas = table;
                        z[path].value = 1234;
                        z[path].start = true;
                    }
                    for (int pass = 0; pass < 10000 && z[kRef].src < z[kRef].dataEnd && !z[kRef].cut; ++pass) {
                        for (int path = 0; path < 3; ++path) {
                            z[path].want = want;
                            z[path].emitted = 0;
                            mixZulPass(z[path], silent ? nullptr : rings[path].at(size_t(position), channel), gain,
                                       kPaths[path]);
                        }
                        for (int path = 0; path < kRef; ++path) {
                            ASSERT_EQ(z[path].src, z[kRef].src) << "path " << path << " pass " << pass;
                            ASSERT_EQ(z[path].value, z[kRef].value) << "path " << path << " pass " << pass;
                            ASSERT_EQ(z[path].emitted, z[kRef].emitted) << "path " << path << " pass " << pass;
                            ASSERT_EQ(z[path].cut, z[kRef].cut) << "path " << path << " pass " << pass;
                            ASSERT_EQ(z[path].start, z[kRef].start) << "path " << path << " pass " << pass;
                        }
                        ASSERT_LE(z[kRef].emitted, want + kLongestDefinition);
                        position += z[kRef].emitted;
                    }
                    for (int path = 0; path < kRef; ++path) {
                        ASSERT_EQ(dict[path], dict[kRef]) << "path " << path;
                        ASSERT_EQ(rings[path].samples, rings[kRef].samples) << "path " << path;
                    }
                    EXPECT_EQ(z[kRef].cut, !reserve && std::string(s.name).rfind("cut", 0) == 0);
                    ++cases;
                }
            }
        }
    }
    EXPECT_GT(cases, 500);
}

// Plain code streams as the kept passes read them: plays of entry 0 and of entries the stream
// defined, pair definitions of any entry but 0 whose entry and index bytes are often the
// code bytes themselves (245, 244, 255, 0), single deltas; optionally ending in a code that
// is not plain. No byte is kNeverDefined.
constexpr uint8_t kNeverDefined = 243;
std::vector<uint8_t> plainCodes(size_t codes, uint32_t seed, int pairShare, int codeLikeShare) {
    std::mt19937 rng(seed);
    const uint8_t codeLike[] = {245, 245, 244, 255, 0, 246, 1};
    auto operand = [&](bool entry) {
        uint8_t x = rng() % 100 < uint32_t(codeLikeShare) ? codeLike[rng() % std::size(codeLike)] : uint8_t(rng());
        if (x == kNeverDefined) x = 1;
        return entry && x == 0 ? uint8_t(245) : x;
    };
    std::vector<uint8_t> b;
    std::vector<uint8_t> defined = {0};
    for (size_t i = 0; i < codes; ++i) {
        const uint32_t k = rng() % 100;
        if (k < uint32_t(pairShare)) {
            const uint8_t e = operand(true);
            b.insert(b.end(), {245, e, operand(false), operand(false)});
            if (e < kZulFirstDefineCode) defined.push_back(e);
        } else if (k < 97) {
            b.push_back(defined[rng() % defined.size()]);
        } else {
            b.insert(b.end(), {255, operand(false)});
        }
    }
    return b;
}

TEST(MixKernels, KeptPassesDecodeWhatTheReferenceDecodes) {
    std::array<int16_t, 256> deltas{};
    for (size_t i = 0; i < deltas.size(); ++i) deltas[i] = int16_t(zulDeltaTable()[i] * 2);
    std::vector<Stream> cases;
    {
        const std::vector<uint8_t> image = sg::makeZul(sg::musicLike(20000, 4), "m");
        ZulHeader h;
        zulParseHeader(image, h);
        cases.push_back({"encoder", image, h.codeOffset});
    }
    cases.push_back({"pairs, plain bytes", plainCodes(3000, 11, 82, 0), 0});
    cases.push_back({"pairs, code-like operands", plainCodes(3000, 12, 82, 30), 0});
    cases.push_back({"mostly code-like operands", plainCodes(3000, 13, 60, 90), 0});
    {
        // Runs of plays of entry 0 (silence) of every length up to beyond a block, between
        // stretches of other codes.
        std::vector<uint8_t> b;
        for (uint32_t i = 0; i < 40; ++i) {
            const std::vector<uint8_t> codes = plainCodes(30 + i % 7 * 20, 20 + i, 82, 10);
            b.insert(b.end(), codes.begin(), codes.end());
            b.insert(b.end(), size_t(1 + (i * 37) % 130), uint8_t(0));
        }
        b.insert(b.end(), 130, uint8_t(0));
        b.insert(b.end(), {245, 9, 120, 130});
        cases.push_back({"runs of entry 0", b, 0});
    }
    // Where the last three streams stop being plain.
    const size_t notPlainAt = plainCodes(2000, 14, 82, 10).size();
    for (const auto& [name, tail] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"then a definition of entry 0", {245, 0, 120, 130}},
             {"then a play of an entry never defined", {kNeverDefined}},
             {"then a definition of three deltas", {246, 7, 120, 130, 140}}}) {
        std::vector<uint8_t> b = plainCodes(2000, 14, 82, 10);
        b.insert(b.end(), tail.begin(), tail.end());
        const std::vector<uint8_t> more = plainCodes(500, 15, 82, 10);
        b.insert(b.end(), more.begin(), more.end());
        cases.push_back({name, b, 0});
    }
    int checked = 0;
    for (const Stream& s : cases) {
        for (MixPath path : {MixPath::Block, MixPath::BlockBaseline}) {
            for (int64_t want : {int64_t(1), int64_t(37), int64_t(1025), int64_t(4100)}) {
                for (int window : {0, 1, 2, 3}) {
                    SCOPED_TRACE(::testing::Message() << s.name << " path " << int(path) << " want " << want
                                                      << " window " << window);
                    // Window 1: an open stream keeps its last 12 bytes back; window 2: the
                    // window ends inside the last code; window 3: the codes to decode end
                    // 100 bytes before the window does.
                    const int32_t hardEnd = int32_t(s.image.size()) - (window == 2 ? 2 : 0);
                    const int32_t dataEnd = hardEnd - (window == 1 ? 12 : window == 3 ? 100 : 0);
                    std::array<uint16_t, kDictionaryWords> dict[2] = {freshDictionary(), freshDictionary()};
                    const size_t frames = s.image.size() * 5 + 64;
                    // Zero rings at unity gain: each ring's left samples are the values decoded.
                    std::vector<int16_t> rings[2] = {std::vector<int16_t>(2 * frames + 64),
                                                     std::vector<int16_t>(2 * frames + 64)};
                    std::vector<int16_t> kept(frames + 64);
                    std::vector<int32_t> markAt(frames / kZulMarkCodes + 64);
                    std::vector<int64_t> markValue(markAt.size());
                    std::array<uint8_t, 256> defined{};
                    ZulKeep k;
                    k.defined = defined.data();
                    ZulPass z[2];
                    for (int i = 0; i < 2; ++i) {
                        z[i].buf = s.image.data();
                        z[i].src = int32_t(s.codeOffset);
                        z[i].hardEnd = hardEnd;
                        z[i].dataEnd = dataEnd;
                        z[i].dict = dict[i].data();
                        z[i].deltas = deltas.data();
                        z[i].value = 777;
                        z[i].start = true;
                    }
                    int64_t made = 0, codesBefore = 0;
                    bool plain = true;
                    for (int pass = 0; pass < 100000 && plain && z[1].src < dataEnd && !z[1].cut; ++pass) {
                        const int32_t from = z[0].src;
                        z[0].want = want;
                        z[0].emitted = 0;
                        k.values = kept.data() + made;
                        k.markAt = markAt.data();
                        k.markValue = markValue.data();
                        mixZulKept(z[0], k, rings[0].data() + 2 * made, 65536, nullptr, 0, path);
                        plain = k.plain;
                        // The reference decodes as far as the kept pass went: a pass that
                        // stopped before a code that is not plain made fewer values.
                        z[1].want = plain ? want : z[0].emitted;
                        z[1].emitted = 0;
                        if (z[1].want > 0) mixZulPass(z[1], rings[1].data() + 2 * made, 65536, MixPath::Reference);
                        ASSERT_EQ(z[0].src, z[1].src) << "pass " << pass;
                        ASSERT_EQ(z[0].value, z[1].value) << "pass " << pass;
                        ASSERT_EQ(z[0].emitted, z[1].emitted) << "pass " << pass;
                        ASSERT_EQ(z[0].cut, z[1].cut) << "pass " << pass;
                        for (int64_t v = 0; v < z[0].emitted; ++v) {
                            ASSERT_EQ(kept[size_t(made + v)], rings[1][size_t(2 * (made + v))]) << "value " << made + v;
                        }
                        // Every 64th code of the stream is marked, with the values made before it.
                        int64_t values = pass == 0 ? 1 : 0, mark = 0;  // the start value first
                        for (int32_t at = from; at < z[0].src; ++codesBefore) {
                            const uint8_t c = s.image[size_t(at)];
                            if (codesBefore % kZulMarkCodes == 0) {
                                ASSERT_LT(mark, k.marks) << "code " << codesBefore;
                                EXPECT_EQ(markAt[size_t(mark)], at - from) << "code " << codesBefore;
                                EXPECT_EQ(markValue[size_t(mark)], values) << "code " << codesBefore;
                                ++mark;
                            }
                            at += c < 244 ? 1 : c == 255 ? 2 : 4;
                            values += c == 0 ? 5 : c < 244 || c == 245 ? 2 : 1;
                        }
                        EXPECT_EQ(mark, k.marks);
                        EXPECT_EQ(k.codes, codesBefore);
                        made += z[0].emitted;
                    }
                    ASSERT_EQ(rings[0], rings[1]);
                    ASSERT_EQ(dict[0], dict[1]);
                    const bool endsPlain = std::string(s.name).rfind("then", 0) != 0;
                    EXPECT_EQ(plain, endsPlain);
                    if (!endsPlain) {
                        EXPECT_EQ(size_t(z[0].src), notPlainAt);
                    }
                    if (endsPlain) {
                        EXPECT_EQ(z[0].cut, window == 2);
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 8 * 2 * 4 * 4);
}

// The stereo copy: every frame's left sample into its right one, nothing outside the frames.
TEST(MixKernels, StereoCopyMatchesTheFrameLoop) {
    int cases = 0;
    for (int64_t frames : kLengths) {
        for (size_t first = 0; first < 8; ++first) {
            TestRing ring(first + size_t(frames) + 8, uint32_t(cases));
            std::vector<int16_t> expected = ring.samples;
            int16_t* start = ring.at(first, 0);
            const size_t at = size_t(start - ring.samples.data());
            for (size_t f = 0; f < size_t(frames); ++f) expected[at + 2 * f + 1] = expected[at + 2 * f];
            copyLeftToRight(start, size_t(frames));
            ASSERT_EQ(ring.samples, expected) << "frames " << frames << " first frame " << first;
            ++cases;
        }
    }
}

// The drum sum: ring + (d x volume) / 8192 with arithmetic
// shifts, limited to -32767..32767, for volumes whose products fit 32 bits and ones that do
// not, on rings starting on a frame or between its samples, and odd sample counts; nothing
// outside the block changes.
TEST(MixKernels, DrumBlocksAddLikeTheSampleLoop) {
    int cases = 0;
    for (int32_t volume : {0, 1, 8192, -8192, 65535, -65535, 65536, -70000, 1 << 20}) {
        for (int64_t samples : kLengths) {
            for (size_t first : {size_t(0), size_t(1)}) {
                TestRing ring(size_t(samples) / 2 + 2, uint32_t(cases));
                const std::vector<int16_t> drums =
                    TestRing(size_t(samples) / 2 + 1, uint32_t(cases) + 7).samples;
                std::vector<int16_t> expected = ring.samples;
                int16_t* start = ring.at(0, int(first));
                const size_t at = size_t(start - ring.samples.data());
                for (size_t k = 0; k < size_t(samples); ++k) {
                    const int64_t sum = expected[at + k] + ((int64_t(drums[k]) * volume) >> 13);
                    expected[at + k] = int16_t(std::clamp<int64_t>(sum, -32767, 32767));
                }
                addDrumBlock(start, drums.data(), size_t(samples), volume);
                ASSERT_EQ(ring.samples, expected)
                    << "volume " << volume << " samples " << samples << " first " << first;
                ++cases;
            }
        }
    }
}

// The product of the most negative value and a negative gain exceeds 32 bits by one: it
// contributes +32767 like every other positive overflow.
TEST(MixKernels, NegativeOverflowAtTheLimitSaturatesUp) {
    for (MixPath path : {MixPath::Block, MixPath::BlockBaseline, MixPath::Reference}) {
        std::array<uint16_t, kDictionaryWords> dict = freshDictionary();
        std::array<int16_t, 256> deltas{};
        deltas[7] = int16_t(-32768 - 100);  // wraps the running value from 100 to -32768
        const uint8_t codes[] = {255, 7, 255, 0, 255, 0};
        std::vector<int16_t> ring(16, 0);
        ZulPass z;
        z.buf = codes;
        z.dataEnd = z.hardEnd = int32_t(sizeof codes);
        z.dict = dict.data();
        z.deltas = deltas.data();
        z.value = 100;
        z.want = 3;
        mixZulPass(z, ring.data(), -65536, path);
        EXPECT_EQ(ring[0], 32767);
        EXPECT_EQ(ring[2], 32767);

        const uint8_t wav[] = {0x00, 0x80, 0x00, 0x80};  // -32768: v = -16384
        std::vector<int16_t> out(8, 0);
        WavPass w;
        w.src = wav;
        w.srcEnd = wav + sizeof wav;
        w.dst = out.data();
        w.dstEnd = out.data() + 4;
        mixWavPass(w, -131072, path);
        EXPECT_EQ(out[0], 32767);
        EXPECT_EQ(out[2], 32767);
    }
}

// A whole render: centre and panned tracks of .zul and WAV material in every accepted
// format, at unity, reduced and overflowing gains, loud enough to saturate, through the block loops and through the
// reference loops.
class MixPaths : public RenderTest {
protected:
    std::vector<int16_t> render(MixPath path) {
        boot();
        r().setMixPath(path);
        struct Track { std::vector<uint8_t> file; int pan; int32_t gain, volume, start; };
        const sg::Samples music = sg::musicLike(44100, 9);
        const sg::Samples noise = sg::noise(30000, 9000, 4);
        const sg::Samples loud = sg::square(60000, 110.0, 30000.0);
        const std::vector<Track> tracks = {
            {sg::makeZul(loud, "l"), 128, 65536, 256, 0},
            {sg::makeZul(loud, "m"), 128, 65536, 256, 400},
            {sg::makeZul(loud, "n"), 180, 65536, 256, 800},
            {sg::makeZul(music, "a"), 128, 65536, 256, 0},
            {sg::makeZul(noise, "b"), 200, 51200, 200, 4004},
            {sg::makeZul(music, "c"), 1, 300000, 256, 8},
            {sg::makeZul(noise, "d"), 2, -70000, 256, 100000},
            {sg::makeWav(music, {1, 16, 44100}), 128, 65536, 256, 12},
            {sg::makeWav(sg::interleave(noise, music), {2, 16, 22050}), 64, 140000, 256, 3},
            {sg::makeWav(noise, {1, 8, 11025}), 192, 65536, 100, 60000},
            {sg::makeWav(sg::interleave(music, noise), {2, 8, 44100}), 10, -131072, 256, 40000},
            {sg::makeWav(music, {1, 16, 11025}), 250, INT32_MAX, 256, 7},
            {sg::makeWav(noise, {2, 16, 44100}), 128, 99999, 256, 1000},
        };
        for (size_t t = 0; t < tracks.size(); ++t) {
            const std::string name = "c:\\t" + std::to_string(t);
            platform.putFile(name, tracks[t].file);
            engine->setPan(int32_t(t), tracks[t].pan);
            r().play(0, 0, 0, 0, 0, &stateFile, name, int32_t(t), tracks[t].start, 0, 0, tracks[t].volume);
        }
        startTransport();
        for (size_t t = 0; t < tracks.size(); ++t) {
            EngineLockGuard m(engine->lock(LockId::Mix));
            engine->track(int32_t(t)).gain = tracks[t].gain;
        }
        // Primed and rendered up to the clear-ahead limit, nothing wrapped yet.
        for (int i = 0; i < 400 && !r().playing(); ++i) step();
        steps(40);
        EXPECT_GT(r().mixComplete(), 800000);
        const int16_t* ring = reinterpret_cast<const int16_t*>(engine->buffers().ring());
        std::vector<int16_t> out(ring, ring + r().mixComplete() / 2);
        engine->end();
        engine.reset();
        return out;
    }
};

TEST_F(MixPaths, BlockLoopsRenderTheReferenceRing) {
    const std::vector<int16_t> reference = render(MixPath::Reference);
    for (MixPath path : {MixPath::Block, MixPath::BlockBaseline}) {
        const std::vector<int16_t> block = render(path);
        ASSERT_EQ(block.size(), reference.size());
        size_t differing = 0, loud = 0;
        for (size_t i = 0; i < block.size(); ++i) {
            differing += block[i] != reference[i];
            loud += block[i] == 32767 || block[i] == -32768;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(loud, 0u);  // the saturating sums were heard
    }
}

}  // namespace
}  // namespace yx::engine::testing
