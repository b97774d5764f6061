// The cross-fade: the uniform fade, the map weights, parameter limits, full-area blending,
// the guards, and the blend against a plain per-byte reference over random pictures.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "utils/fader/fader.h"
#include "utils/fader/fader_core.h"

namespace yx::fader {
namespace {

constexpr uint8_t kSentinel = 0xA5;

// A 24-bit picture with padded rows, filled with random bytes.
struct Pic {
    int32_t width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bytes;
    Pic(int32_t w, int32_t h, uint32_t seed, int32_t extraStride = 0) : width(w), height(h) {
        // Rows are 3 × w bytes rounded up to a multiple of 4, plus any extra: w = 5 gives 15 bytes
        // and a stride of 16.
        stride = ((3 * w + 3) & ~3) + extraStride;
        bytes.resize(static_cast<size_t>(stride) * static_cast<size_t>(h));
        std::mt19937 rng(seed);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    }
    // Byte k (0..2) of pixel x in row y.
    uint8_t at(int32_t x, int32_t y, int k) const { return bytes[static_cast<size_t>(y) * stride + 3 * x + k]; }
};

// The blend as the formula states it, one byte at a time.
void referenceBlend(const std::vector<uint8_t>& map, int32_t w, int32_t h, int32_t c, const uint8_t* s0, int32_t st0,
                    const uint8_t* s1, int32_t st1, uint8_t* d, int32_t std) {
    // Map columns cover started groups of 12 bytes: w = 5 gives 15 bytes and 2 columns.
    const int32_t rowBytes = 3 * w;
    const int32_t columns = (rowBytes + 11) / 12;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t o = 0; o < rowBytes; ++o) {
            const int32_t m = map[static_cast<size_t>(r) * columns + o / 12];
            // Worked case: m = 64 and c = 100 give a weight of 36; any c at or above 256 gives 128
            // for every m from 0.
            const int32_t wt = std::clamp(m + c - 128, 0, 128);
            d[static_cast<size_t>(r) * std + o] =
                static_cast<uint8_t>((s1[static_cast<size_t>(r) * st1 + o] * wt + s0[static_cast<size_t>(r) * st0 + o] * (128 - wt)) / 128);
        }
    }
}

struct Fade {
    Pic s0, s1, dst;
    Fader f;
    Fade(int32_t w, int32_t h, uint32_t tick = 1)
        : s0(w, h, 1), s1(w, h, 2), dst(w, h, 3), f([tick] { return tick; }) {
        // The sentinel marks bytes the blend must not write, such as row padding.
        std::fill(dst.bytes.begin(), dst.bytes.end(), kSentinel);
        f.setDimensions(w, h);
        f.setSource0(s0.bytes.data(), s0.stride, 0, 0);
        f.setSource1(s1.bytes.data(), s1.stride, 0, 0);
        f.setDestination(dst.bytes.data(), dst.stride, 0, 0);
    }
};

TEST(FaderTest, UniformModeMovesFromSourceZeroToSourceOneOverEveryByte) {
    struct Case {
        float t;
        int weight;  // source-1 share of 128
    };
    // The uniform map is all zeros (checked below), so these expected weights, t × 128, come
    // wholly from the position the blend uses for mode 16.
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 128}, Case{0.5f, 64}}) {
        Fade fd(5, 3);
        fd.f.setParam("Mode", 16);
        ASSERT_EQ(fd.f.begin(), 1);
        EXPECT_EQ(fd.f.blend(c.t), 1);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(fd.dst.at(x, y, k), (fd.s1.at(x, y, k) * c.weight + fd.s0.at(x, y, k) * (128 - c.weight)) / 128)
                        << "t " << c.t << " at " << x << "," << y << " byte " << k;
    }
}

// At t = 0.5 the position is 128, so each weight is clamp(m + 128 - 128) = m, the map byte itself.
TEST(FaderTest, HalfwayEachGroupTakesItsMapByteAsWeight) {
    Fade fd(40, 6);
    fd.f.setParam("Mode", 7);
    ASSERT_EQ(fd.f.begin(), 1);
    fd.f.blend(0.5f);
    // 120 bytes per row give 10 map columns.
    const int32_t columns = mapColumns(3 * 40);
    const auto& map = fd.f.map();
    EXPECT_EQ(map[0], 0);                 // the left edge still shows source 0
    EXPECT_GT(map[columns - 1], 110);     // the right edge is nearly source 1
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t o = 0; o < 3 * 40; ++o) {
            const int w = map[static_cast<size_t>(y) * columns + o / 12];
            const size_t i = static_cast<size_t>(y) * fd.dst.stride + o;
            ASSERT_EQ(fd.dst.bytes[i], (fd.s1.bytes[i] * w + fd.s0.bytes[i] * (128 - w)) / 128) << y << "," << o;
        }
}

// Values are clamped (mode to 0..16, directions to 0..1, bends to 0..2), names match only exactly,
// and setParam returns the value it was given even when the name is ignored.
TEST(FaderTest, SetParamLimitsValuesAndIgnoresOtherNames) {
    struct Case {
        const char* name;
        int32_t value;
        int32_t Params::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"Mode", 20, &Params::mode, 16},   {"Mode", -3, &Params::mode, 0},    {"Mode", 9, &Params::mode, 9},
        {"DirX", -1, &Params::dirX, 0},    {"DirX", 7, &Params::dirX, 1},     {"DirY", 1, &Params::dirY, 1},
        {"BendX", 5, &Params::bendX, 2},   {"BendY", -2, &Params::bendY, 0},  {"BendZ", 1, &Params::bendZ, 1},
        {"mode", 3, &Params::mode, 0},     {"MODE", 3, &Params::mode, 0},     {"Mode ", 3, &Params::mode, 0},
    };
    for (const Case& c : cases) {
        Fader f;
        EXPECT_EQ(f.setParam(c.name, c.value), c.value) << c.name;
        EXPECT_EQ(f.params().*c.field, c.expected) << c.name << " " << c.value;
    }
}

TEST(FaderTest, EveryRowAndTheTrailingBytesOfAFiveByThreePictureAreWritten) {
    for (int32_t mode : {16, 7, 3}) {
        Fade fd(5, 3);
        fd.f.setParam("Mode", mode);
        fd.f.begin();
        // With a position of at least 256, m + c - 128 reaches at least 128 for every map byte, so
        // each weight clamps to 128.
        fd.f.blend(mode == 16 ? 1.0f : 2.0f);  // every weight 128: the destination becomes source 1
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t o = 0; o < 15; ++o)
                EXPECT_EQ(fd.dst.bytes[static_cast<size_t>(y) * fd.dst.stride + o], fd.s1.bytes[static_cast<size_t>(y) * fd.s1.stride + o])
                    << "mode " << mode << " row " << y << " byte " << o;
        // The row padding is not part of the picture.
        EXPECT_EQ(fd.dst.bytes[15], kSentinel);
    }
}

TEST(FaderTest, RippleCentreGivesAWrappedFiniteByte) {
    Random r;
    Params p;
    p.mode = 13;
    // The radicand is negative here; it counts as 0, so u = 2 and 256 wraps to 0.
    EXPECT_EQ(mapByte(p, 0.75f, 0.251f, r), 0);
    p.bendZ = 2;
    // sqrt(2) × 128 truncates to 181.
    EXPECT_EQ(mapByte(p, 0.75f, 0.251f, r), static_cast<uint8_t>(static_cast<int>(std::sqrt(2.0) * 128)));
    // A whole map across that band builds without a non-finite value reaching a conversion.
    std::vector<uint8_t> map;
    p.bendZ = 0;
    // A dense 400 × 4000 map samples positions close to the band where the radicand turns
    // negative.
    buildMap(p, 400, 4000, 0, map);
    EXPECT_EQ(map.size(), 400u * 4000u);
}

TEST(FaderTest, EveryModeBendAndMirrorStaysInTheMap) {
    for (int32_t mode = 0; mode < kModeCount; ++mode)
        for (int32_t bendZ : {0, 1, 2})
            for (int32_t dir : {0, 1}) {
                // Fields in order: mode, dirX, dirY, bendX, bendY, bendZ; bendX is 2 only
                // alongside bendZ 1.
                Params p{mode, dir, dir, bendZ == 1 ? 2 : 0, bendZ, bendZ};
                std::vector<uint8_t> map;
                buildMap(p, 17, 9, 42, map);
                ASSERT_EQ(map.size(), 17u * 9u);
            }
    std::vector<uint8_t> uniform;
    buildMap(Params{16}, 10, 3, 5, uniform);
    EXPECT_TRUE(std::all_of(uniform.begin(), uniform.end(), [](uint8_t b) { return b == 0; }));
}

TEST(FaderTest, RandomPicturesAndStridesMatchThePerByteReference) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 60; ++round) {
        // Widths 1..37 cover rows shorter than one 12-byte group and rows ending inside a group.
        const int32_t w = 1 + static_cast<int32_t>(rng() % 37);
        const int32_t h = 1 + static_cast<int32_t>(rng() % 9);
        const int32_t ox = static_cast<int32_t>(rng() % 4), oy = static_cast<int32_t>(rng() % 3);
        // Extra strides are multiples of 4, so clearing a stride's two low bits in the blend
        // leaves it unchanged.
        Pic s0(w + ox, h + oy, rng(), 4 * static_cast<int32_t>(rng() % 3));
        Pic s1(w + ox, h + oy, rng(), 4 * static_cast<int32_t>(rng() % 3));
        Pic d(w + ox, h + oy, rng(), 4 * static_cast<int32_t>(rng() % 3));
        // The expectation starts as a copy, so bytes outside the rectangle must stay as they were.
        std::vector<uint8_t> expected = d.bytes;
        const int32_t mode = static_cast<int32_t>(rng() % kModeCount);
        // t runs from -0.05 to 1.049, just past both ends of the fade.
        const float t = static_cast<float>(rng() % 1100) / 1000.0f - 0.05f;

        Fader f([] { return 777u; });
        f.setDimensions(w, h);
        f.setSource0(s0.bytes.data(), s0.stride, ox, oy);
        f.setSource1(s1.bytes.data(), s1.stride, ox, oy);
        f.setDestination(d.bytes.data(), d.stride, ox, oy);
        f.setParam("Mode", mode);
        f.setParam("DirX", static_cast<int32_t>(rng() % 2));
        f.setParam("BendY", static_cast<int32_t>(rng() % 3));
        ASSERT_EQ(f.begin(), 1);
        f.blend(t);

        // Byte offsets of the rectangle's origin (ox, oy) in each picture.
        const size_t off0 = static_cast<size_t>(oy) * s0.stride + 3 * ox;
        const size_t off1 = static_cast<size_t>(oy) * s1.stride + 3 * ox;
        const size_t offd = static_cast<size_t>(oy) * d.stride + 3 * ox;
        referenceBlend(f.map(), w, h, positionOf(t, mode), s0.bytes.data() + off0, s0.stride, s1.bytes.data() + off1,
                       s1.stride, expected.data() + offd, d.stride);
        ASSERT_EQ(d.bytes, expected) << "round " << round << " " << w << "x" << h << " mode " << mode << " t " << t;
    }
}

TEST(FaderTest, BeginNeedsSourceZeroAndBlendNeedsAllThreePicturesAndAMap) {
    Fader none;
    none.setDimensions(4, 4);
    // Without source 0, begin returns 0 and builds no map.
    EXPECT_EQ(none.begin(), 0);
    EXPECT_FALSE(none.hasMap());

    // After End, and without source 1 or destination, Blend writes nothing.
    Fade ended(4, 2);
    ended.f.begin();
    ended.f.end();
    // blend returns 1 even when it writes nothing.
    EXPECT_EQ(ended.f.blend(1.0f), 1);
    EXPECT_TRUE(std::all_of(ended.dst.bytes.begin(), ended.dst.bytes.end(), [](uint8_t b) { return b == kSentinel; }));

    Pic s0(4, 2, 1), dst(4, 2, 3);
    std::fill(dst.bytes.begin(), dst.bytes.end(), kSentinel);
    Fader partial;
    partial.setDimensions(4, 2);
    partial.setSource0(s0.bytes.data(), s0.stride, 0, 0);
    // A null address leaves source 1 unset, since nothing was set before.
    partial.setSource1(nullptr, 12, 0, 0);
    partial.setDestination(dst.bytes.data(), dst.stride, 0, 0);
    ASSERT_EQ(partial.begin(), 1);
    EXPECT_EQ(partial.blend(0.0f), 1);
    EXPECT_TRUE(std::all_of(dst.bytes.begin(), dst.bytes.end(), [](uint8_t b) { return b == kSentinel; }));

    // A null address keeps the picture set before.
    Fade kept(4, 2);
    kept.f.setParam("Mode", 16);
    // Every null address here keeps the picture set in the Fade constructor, so the blend still
    // writes source 1 into the destination.
    kept.f.setSource0(nullptr, 0, 0, 0);
    kept.f.setSource1(nullptr, 0, 0, 0);
    kept.f.setDestination(nullptr, 0, 0, 0);
    kept.f.begin();
    kept.f.blend(1.0f);
    EXPECT_EQ(kept.dst.bytes[0], kept.s1.bytes[0]);

    // Dimensions changed after Begin: the map no longer fits, so nothing is written.
    Fade resized(4, 2);
    resized.f.begin();
    // The map was built for 4 × 2; a different size at blend time means nothing is written.
    resized.f.setDimensions(40, 20);
    resized.f.blend(1.0f);
    EXPECT_TRUE(std::all_of(resized.dst.bytes.begin(), resized.dst.bytes.end(), [](uint8_t b) { return b == kSentinel; }));
}

TEST(FaderTest, UpdateRebuildsFromTheSameSeed) {
    uint32_t tick = 1234;
    Pic s0(30, 8, 1);
    Fader f([&tick] { return tick; });
    f.setDimensions(30, 8);
    f.setSource0(s0.bytes.data(), s0.stride, 0, 0);
    f.setParam("Mode", 15);
    ASSERT_EQ(f.begin(), 1);
    const std::vector<uint8_t> first = f.map();
    // The changed tick matters only at the next begin; Update reuses the seed taken at begin.
    tick = 99;
    f.setParam("Update", 0);
    EXPECT_EQ(f.map(), first);
    f.setParam("DirY", 1);  // noise does not depend on position: the same map again
    f.setParam("Update", 0);
    EXPECT_EQ(f.map(), first);
    ASSERT_EQ(f.begin(), 1);  // a new Begin takes a new seed
    EXPECT_NE(f.map(), first);
    f.setParam("Mode", 7);
    f.setParam("Update", 0);
    // The new mode's map starts at 0 on its left edge, as in the halfway test.
    EXPECT_EQ(f.map()[0], 0);
}

TEST(FaderTest, SharedLibraryRunsAButtonFadeStep) {
    // FADER_SHARED_PATH is supplied by the build as the library's path.
    void* lib = dlopen(FADER_SHARED_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"Begin", "Blend", "End", "SetDestination", "SetDimensions", "SetParam", "SetSource0", "SetSource1"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // The mangled name of Fader::blend must not be exported.
    EXPECT_EQ(dlsym(lib, "_ZN2yx5fader5Fader5blendEf"), nullptr);  // internals stay hidden

    using Dims = void (*)(int32_t, int32_t);
    using Src0 = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t);
    using Src1 = void (*)(const uint8_t*, int32_t, int32_t, int32_t);
    using Dst = void (*)(uint8_t*, int32_t, int32_t, int32_t);
    using Param = int32_t (*)(const char*, int32_t);
    Pic s0(10, 4, 1), s1(10, 4, 2), d(10, 4, 3);
    // A 6 × 2 rectangle at (2, 1) inside 10 × 4 pictures.
    reinterpret_cast<Dims>(dlsym(lib, "SetDimensions"))(6, 2);
    reinterpret_cast<Src0>(dlsym(lib, "SetSource0"))(s0.bytes.data(), s0.stride, 2, 1);
    reinterpret_cast<Src1>(dlsym(lib, "SetSource1"))(s1.bytes.data(), s1.stride, 2, 1);
    reinterpret_cast<Dst>(dlsym(lib, "SetDestination"))(d.bytes.data(), d.stride, 2, 1);
    EXPECT_EQ(reinterpret_cast<int32_t (*)()>(dlsym(lib, "Begin"))(), 1);
    // Changing the mode after begin returns the value passed.
    EXPECT_EQ(reinterpret_cast<Param>(dlsym(lib, "SetParam"))("Mode", 16), 16);
    EXPECT_EQ(reinterpret_cast<int32_t (*)(float)>(dlsym(lib, "Blend"))(0.5f), 1);
    reinterpret_cast<void (*)()>(dlsym(lib, "End"))();
    // Mode 0 at load: the map of this step was built before the mode changed, but the
    // position uses mode 16 at once; each byte mixes with the map byte's weight.
    for (int32_t y = 1; y < 3; ++y)
        for (int32_t x = 2; x < 8; ++x)
            for (int k = 0; k < 3; ++k) {
                const int a = s0.at(x, y, k), b = s1.at(x, y, k), v = d.at(x, y, k);
                EXPECT_GE(v, std::min(a, b));
                EXPECT_LE(v, std::max(a, b));
            }
    // A picture rebuilt with the same seed holds the original bytes to compare against.
    EXPECT_EQ(d.at(0, 0, 0), Pic(10, 4, 3).at(0, 0, 0));  // outside the rectangle: untouched
    dlclose(lib);
}

}  // namespace
}  // namespace yx::fader
