// What a frame draws: pair lines, border, styles and overlays, colour sets, pictures, blend
// masks and the order of a frame's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/frame.h"
#include "visualiser/tests/ring_fixture.h"

namespace yx::vis {
namespace {

struct Pixels {
    Pixels(int w, int h, uint32_t fill = 0) : data(size_t(w) * size_t(h), fill), view{data.data(), w, h, w} {}
    std::vector<uint32_t> data;
    FrameView view;
};

TEST(PairLine, HorizontalLineHalfwayBetweenRowsSplitsEachColumnHalfAndHalf) {
    Pixels p(20, 10);
    drawPairLine(p.view, 2, 4.5, 15, 4.5, pixelOf(255, 255, 255));
    for (int x = 2; x <= 15; ++x) {
        EXPECT_EQ(p.view.at(x, 4), pixelOf(127, 127, 127)) << x;
        EXPECT_EQ(p.view.at(x, 5), pixelOf(127, 127, 127)) << x;
        EXPECT_EQ(p.view.at(x, 3), 0u);
        EXPECT_EQ(p.view.at(x, 6), 0u);
    }
    EXPECT_EQ(p.view.at(1, 4), 0u);
    EXPECT_EQ(p.view.at(16, 4), 0u);
}

TEST(PairLine, PairsReachingOutsideTheFrameAreSkipped) {
    Pixels p(8, 8);
    drawPairLine(p.view, -100, -50, 100, 300, pixelOf(255, 0, 0));  // steep, crossing the frame
    drawPairLine(p.view, 7.5, 0, 7.5, 7, pixelOf(255, 0, 0));        // pairs (7, 8): outside
    drawPairLine(p.view, 0, 0, 1e300, 1e300 * 10, pixelOf(0, 255, 0));
    drawPairLine(p.view, 0, 0, std::nan(""), 3, pixelOf(0, 255, 0));
    for (int y = 0; y < 8; ++y) EXPECT_EQ(p.view.at(7, y) & 0xFF00, 0u);
}

// The pair line walked step by step from end to end, every step tested against the frame:
// the plain form the clipped walk must match.
void referencePairLine(const FrameView& f, double x0, double y0, double x1, double y1, uint32_t colour) {
    const double dx = x1 - x0, dy = y1 - y0;
    const bool rows = std::fabs(dy) >= std::fabs(dx);
    const double a0 = rows ? y0 : x0, a1 = rows ? y1 : x1, b0 = rows ? x0 : y0, db = rows ? dx : dy,
                 da = a1 - a0;
    const int majorSide = rows ? f.height : f.width, minorSide = rows ? f.width : f.height;
    const double m0 = std::round(a0), m1 = std::round(a1), dir = m1 >= m0 ? 1 : -1;
    for (double k = 0; k <= std::fabs(m1 - m0); ++k) {
        const double major = m0 + dir * k;
        const double minor = b0 + (da != 0.0 ? (major - a0) / da : 0.0) * db;
        if (major < 0 || major >= majorSide || !(minor >= 0 && minor < minorSide - 1)) continue;
        const double fixed = std::floor(minor * 65536.0);
        const int mi = int(fixed / 65536.0), mj = int(major);
        const uint32_t frac = uint32_t(fixed - mi * 65536.0);
        const auto mix = [&](uint32_t& p, uint32_t wc) {
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8)
                out |= ((((colour >> shift) & 255) * wc + ((p >> shift) & 255) * (65535 - wc)) >> 16)
                       << shift;
            p = out;
        };
        mix(rows ? f.at(mi, mj) : f.at(mj, mi), 65535 - frac);
        mix(rows ? f.at(mi + 1, mj) : f.at(mj, mi + 1), frac);
    }
}

// Lines of every slope from inside, across and beyond the frame, with fractional ends: the
// clipped walk leaves every pixel as the step-by-step walk does.
TEST(PairLine, ClippedWalkMatchesTheStepByStepWalk) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> near(-60.0, 100.0);
    std::uniform_int_distribution<int> whole(-60, 100);
    for (int n = 0; n < 4000; ++n) {
        Pixels drawn(41, 29), expected(41, 29);
        for (uint32_t& p : drawn.data) p = rng() & 0xFFFFFF;
        expected.data = drawn.data;
        // Whole ends half of the time: steps then land exactly on the frame's edges.
        const auto end = [&] { return n % 2 ? near(rng) : double(whole(rng)); };
        const double x0 = end(), y0 = end(), x1 = end(), y1 = end();
        const uint32_t colour = rng() & 0xFFFFFF;
        drawPairLine(drawn.view, x0, y0, x1, y1, colour);
        referencePairLine(expected.view, x0, y0, x1, y1, colour);
        ASSERT_EQ(drawn.data, expected.data) << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

// Ends huge, tiny, not a number, infinite, beyond the doubles' reach of each other and exactly
// on the frame's edges, for both line functions in one colour (the pair line, the gradient
// with first = last, the gradient by distance over a table of one colour). Each draws what its
// `same` line inside the frame draws, or nothing; `changed` counts the pixels a line on an
// edge changes (its pairs' second pixels take weight 0, which still rounds them down). Lines
// reaching far outside stop at the frame at once: a walk over all their steps would not end.
TEST(PairLine, ExtremeEndsDrawTheirPartInsideTheFrameOrNothing) {
    constexpr double huge = 1e300, most = std::numeric_limits<double>::max(), tiny = 1e-300,
                     least = std::numeric_limits<double>::denorm_min(),
                     inf = std::numeric_limits<double>::infinity(),
                     nan = std::numeric_limits<double>::quiet_NaN();
    const double twoTo996 = std::ldexp(1.0, 996);
    struct Line {
        double x0, y0, x1, y1;
    };
    struct Case {
        Line line;
        std::optional<Line> same;  // empty: nothing drawn
        int changed = -1;
    } cases[] = {
        {{-huge, 3.5, huge, 3.5}, Line{0, 3.5, 11, 3.5}},     // across the frame, flat
        {{2.25, -huge, 2.25, huge}, Line{2.25, 0, 2.25, 8}},  // across the frame, steep
        {{huge, 3.5, -huge, 3.5}, Line{11, 3.5, 0, 3.5}},     // backwards
        {{-most, 4.5, most, 4.5}, Line{0, 4.5, 11, 4.5}},     // ends further apart than a double reaches
        {{4.5, most, 4.5, -most}, Line{4.5, 8, 4.5, 0}},
        {{-1e9, 2.5, 0.4, 2.5}, Line{-0.4, 2.5, 0.4, 2.5}},    // from far away to the left edge
        {{0, 0, twoTo996, 8 * twoTo996}, Line{0, 0, 1, 8}},    // steep from a corner, an eighth per row
        {{-huge, -huge, -huge / 2, -huge / 3}, std::nullopt},  // wholly before the frame
        {{huge, 2, 2 * huge, 3}, std::nullopt},                // wholly past it
        {{-huge, -5, huge, -5}, std::nullopt},                 // along it, above
        {{-huge, 30, huge, 30}, std::nullopt},                 // along it, below
        {{tiny, tiny, 2 * tiny, 3 * tiny}, Line{0, 0, 0, 0}},  // tiny: one point at the corner
        {{least, 0, 0, least}, Line{0, 0, 0, 0}},
        {{-tiny, 5, tiny, 5}, Line{-0.4, 5, 0.4, 5}},
        {{nan, 1, 5, 5}, std::nullopt},
        {{1, nan, 5, 5}, std::nullopt},
        {{1, 1, nan, 5}, std::nullopt},
        {{1, 1, 5, nan}, std::nullopt},
        {{inf, 1, 5, 5}, std::nullopt},
        {{1, -inf, 5, 5}, std::nullopt},
        {{1, 1, -inf, 5}, std::nullopt},
        {{1, 1, 5, inf}, std::nullopt},
        {{-inf, -inf, inf, inf}, std::nullopt},
        {{0, 0, 11, 0}, Line{0, 0, 11, 0}, 24},  // the top edge: pairs on rows 0 and 1
        {{0, 0, 0, 8}, Line{0, 0, 0, 8}, 18},    // the left edge: columns 0 and 1
        {{0, 8, 11, 8}, std::nullopt, 0},        // the bottom edge: pairs (8, 9)
        {{11, 0, 11, 8}, std::nullopt, 0},       // the right edge: pairs (11, 12)
        {{11, 8, 11, 8}, std::nullopt, 0},       // the far corner
        {{-0.5, 0, -0.5, 8}, std::nullopt, 0},   // half a pixel left of the frame
    };
    ColourTable one;
    one.entries.assign(kSpectrumEntries, pixelOf(10, 200, 30));
    one.count = kSpectrumEntries;
    ColourTable ramp;
    for (int i = 0; i < kSpectrumEntries; ++i) ramp.entries.push_back(pixelOf(i, 255 - i, 7));
    ramp.count = kSpectrumEntries;
    const uint32_t colour = ramp.entries[9], background = pixelOf(1, 2, 3);
    for (const Case& c : cases) {
        const Line& l = c.line;
        const std::string name = std::to_string(l.x0) + "," + std::to_string(l.y0) + " to " +
                                 std::to_string(l.x1) + "," + std::to_string(l.y1);
        Pixels pair(12, 9, background), gradient(12, 9, background), byDistance(12, 9, background);
        drawPairLine(pair.view, l.x0, l.y0, l.x1, l.y1, colour);
        drawGradientLine(gradient.view, l.x0, l.y0, l.x1, l.y1, ramp, 9, 9);
        drawGradientLine(byDistance.view, l.x0, l.y0, l.x1, l.y1, one);
        Pixels expected(12, 9, background), expectedByDistance(12, 9, background);
        if (c.same) {
            const Line& e = *c.same;
            drawPairLine(expected.view, e.x0, e.y0, e.x1, e.y1, colour);
            drawPairLine(expectedByDistance.view, e.x0, e.y0, e.x1, e.y1, one.entries[0]);
        }
        EXPECT_EQ(pair.data, expected.data) << name;
        EXPECT_EQ(gradient.data, expected.data) << name;
        EXPECT_EQ(byDistance.data, expectedByDistance.data) << name;
        if (c.changed >= 0) {
            EXPECT_EQ(std::count_if(pair.data.begin(), pair.data.end(),
                                    [&](uint32_t p) { return p != background; }),
                      c.changed)
                << name;
        }
    }
    // Ends at the doubles' extremes cancel each other: wherever this lands, it stays a line of
    // at most one pair per row.
    Pixels wide(12, 9, background);
    drawPairLine(wide.view, -most, -most, most, most, colour);
    for (int y = 0; y < 9; ++y)
        EXPECT_LE(std::count_if(&wide.view.at(0, y), &wide.view.at(0, y) + 12,
                                [&](uint32_t p) { return p != background; }),
                  2)
            << y;
}

// A gradient between two entries over a segment reaching far beyond the frame: the steps in
// the frame lie at its start, so they take the first entry; coming from far away, the last.
TEST(PairLine, GradientOverAHugeSegmentTakesTheEntryOfItsShare) {
    ColourTable ramp;
    for (int i = 0; i < kSpectrumEntries; ++i) ramp.entries.push_back(pixelOf(i, 0, 255 - i));
    ramp.count = kSpectrumEntries;
    Pixels out(10, 6), back(10, 6), first(10, 6), last(10, 6);
    drawGradientLine(out.view, 0, 2, 1e300, 2, ramp, 40, 200);
    drawGradientLine(back.view, 1e300, 2, 0, 2, ramp, 40, 200);
    drawPairLine(first.view, 0, 2, 9, 2, ramp.entries[40]);
    drawPairLine(last.view, 0, 2, 9, 2, ramp.entries[200]);
    EXPECT_EQ(out.data, first.data);
    EXPECT_EQ(back.data, last.data);
}

TEST(Border, RowCountIsATenthOfTheShorterSideAtMostTenAndNoneBelowTen) {
    struct Case {
        int w, h, rows;
    } cases[] = {{200, 100, 10}, {200, 60, 6}, {300, 300, 10}, {5, 5, 0}, {9, 40, 0}};
    for (const Case& c : cases) {
        Pixels p(c.w, c.h, pixelOf(200, 200, 200));
        EXPECT_EQ(shadeBorder(p.view), c.rows) << c.w << "x" << c.h;
        if (c.rows == 0) {
            EXPECT_EQ(p.view.at(0, 0), pixelOf(200, 200, 200));
            continue;
        }
        // Row 0 away from the columns: 200 x 512 / 4096 = 25; the row below the border is untouched.
        EXPECT_EQ(p.view.at(c.w / 2, 0), pixelOf(25, 25, 25));
        EXPECT_EQ(p.view.at(c.w / 2, c.h - 1), pixelOf(25, 25, 25));
        EXPECT_EQ(p.view.at(c.w / 2, c.rows), pixelOf(200, 200, 200));
        const int last = 200 * (512 + (c.rows - 1) * (3584 / c.rows)) / 4096;
        EXPECT_EQ(p.view.at(c.w / 2, c.rows - 1), pixelOf(last, last, last));
    }
}

// The oscilloscope lines are the pair lines from column i to i + 1 between the waves' rows
// (3/8 and 5/8 down, at a quarter scale, clamped to the frame), drawn left then right for
// each column: over flat, steep, edge-clamped and random waves, on frames from one pixel to
// wide, every pixel comes out as those pair lines leave it.
TEST(OscilloscopeLines, AreThePairLinesBetweenTheWavePoints) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {2, 9}, {31, 8}, {64, 48}, {640, 360}};
    const uint32_t colour = pixelOf(230, 120, 17);
    std::mt19937 rng(3);
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SoundAnalysis sound;
        sound.setUp(w, h);
        for (int kind = 0; kind < 5; ++kind) {
            std::uniform_int_distribution<int> full(-32768, 32767), small(-300, 300);
            for (int i = 0; i < w; ++i) {
                const auto value = [&](int side) -> int {
                    switch (kind) {
                    case 0: return 0;                                   // flat: pairs on one row
                    case 1: return (i + side) % 2 ? 32767 : -32768;     // clamped at top and bottom
                    case 2: return full(rng);                           // steep and clamped
                    case 3: return small(rng);                          // short steps
                    default: return (i * 977 + side * 4000) % 65536 - 32768;  // ramps with jumps
                    }
                };
                sound.leftShaped[size_t(i)] = static_cast<int16_t>(value(0));
                sound.rightShaped[size_t(i)] = static_cast<int16_t>(value(1));
            }
            Pixels drawn(w, h), expected(w, h);
            for (uint32_t& p : drawn.data) p = rng() & 0xFFFFFF;
            expected.data = drawn.data;
            drawOscilloscopeLines(drawn.view, sound, colour);
            const auto row = [&](const std::vector<int16_t>& wave, int i, int centre) {
                return std::clamp(std::trunc(centre + double(wave[size_t(i)]) * 1024 / 4096), 0.0, double(h - 1));
            };
            for (int i = 0; i + 1 < w; ++i) {
                drawPairLine(expected.view, i, row(sound.leftShaped, i, 3 * h / 8), i + 1,
                             row(sound.leftShaped, i + 1, 3 * h / 8), colour);
                drawPairLine(expected.view, i, row(sound.rightShaped, i, 5 * h / 8), i + 1,
                             row(sound.rightShaped, i + 1, 5 * h / 8), colour);
            }
            ASSERT_EQ(drawn.data, expected.data) << w << "x" << h << " wave " << kind;
        }
    }
}

// The lights' vector paths estimate each quotient in single precision and fall back to the
// double division near whole numbers: over many frames, sizes (with and without a tail of
// fewer than sixteen columns), colours and dimmers they light every pixel as the pixel loop.
TEST(Lights, VectorPathsLightLikeThePixelLoop) {
    std::mt19937 rng(5);
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {15, 3}, {16, 16}, {61, 37}, {320, 200}};
    ColourTables tables;
    tables.setDefaults();
    for (ColourTable& l : tables.lights)
        for (uint32_t& e : l.entries) e = rng() & 0xFFFFFF;
    int frames = 0;
    for (const Size& s : sizes) {
        for (int mask : {1, 8, 15}) {
            for (int32_t dimmer : {256, 700}) {
                DrawingState st[3];
                std::mt19937 random[3] = {std::mt19937(3), std::mt19937(3), std::mt19937(3)};
                for (int f = 0; f < 12; ++f, ++frames) {
                    std::vector<uint32_t> image(size_t(s.w) * size_t(s.h));
                    for (auto& p : image) p = rng() & 0xFFFFFF;
                    std::vector<uint32_t> out[3];
                    const FeedbackPath paths[3] = {FeedbackPath::Pixel, FeedbackPath::Avx2, FeedbackPath::Avx512};
                    for (int k = 0; k < 3; ++k) {
                        out[k] = image;
                        st[k].lightMask = mask;
                        st[k].dimmer = dimmer;
                        applyLightsOn(paths[k], FrameView{out[k].data(), s.w, s.h, s.w}, st[k], tables, random[k]);
                    }
                    ASSERT_EQ(out[1], out[0]) << s.w << "x" << s.h << " mask " << mask << " frame " << f;
                    ASSERT_EQ(out[2], out[0]) << s.w << "x" << s.h << " mask " << mask << " frame " << f;
                }
            }
        }
    }
    EXPECT_EQ(frames, 5 * 3 * 2 * 12);
}

// A scene of w x h with a fixed sound ring.
class SceneFixture : public sys::testing::TestRootFixture {
  protected:
    void make(int w, int h, int motion = 1) {
        scene = std::make_unique<Scene>(11);
        ASSERT_TRUE(scene->setUp({0, 0, 0, w, h}, motion));
        ring.fillSine(96.0, 9000.0);
        ring.setPosition(20000);
    }
    FrameInputs inputs(int64_t now = 1000) {
        FrameInputs in;
        in.ringData = ring.data();
        in.ringBytes = ring.bytes();
        in.nowMs = now;
        return in;
    }
    void frames(int n, int64_t start = 1000) {
        for (int i = 0; i < n; ++i) renderSceneFrame(*scene, inputs(start + 40 * i));
    }
    FrameView a() { return viewOf(*scene, scene->bufferA()); }
    uint64_t checksum() {
        uint64_t sum = 1469598103934665603ull;
        const FrameView v = a();
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) sum = (sum ^ v.at(x, y)) * 1099511628211ull;
        return sum;
    }
    std::unique_ptr<Scene> scene;
    testing::FakeRing ring;
};

TEST_F(SceneFixture, FrameRunsItsFourteenStepsInOrder) {
    make(64, 48);
    std::vector<int> seen;
    FrameInputs in = inputs();
    in.stepSeen.subscribe([&](int n) { seen.push_back(n); });
    int displayedAt = 0;
    renderAndShowSceneFrame(*scene, in, [&](Scene&) { displayedAt = int(seen.size()); });
    ASSERT_EQ(seen.size(), 14u);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(seen[size_t(i)], i + 1);
    EXPECT_EQ(displayedAt, 13);
}

TEST_F(SceneFixture, HeldF5WithFunctionKeysTogglesInEveryFrame) {
    make(32, 24);
    FrameInputs in = inputs();
    in.f5 = in.f1 = in.f2 = in.f4 = true;
    renderSceneFrame(*scene, in);
    EXPECT_TRUE(scene->drawing.smoothing1 && scene->drawing.smoothing2 && scene->drawing.randomDiscs);
    renderSceneFrame(*scene, in);
    EXPECT_FALSE(scene->drawing.smoothing1 || scene->drawing.smoothing2 || scene->drawing.randomDiscs);
    in.f5 = false;  // without F5 the others do nothing
    renderSceneFrame(*scene, in);
    EXPECT_FALSE(scene->drawing.smoothing1);
}

TEST_F(SceneFixture, StyleZeroWithStillMotionOnlyFadesThePicture) {
    make(40, 30, 10);
    scene->drawing.style = 0;
    const FrameView v = a();
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) v.at(x, y) = pixelOf(200, 100, 50);
    FrameInputs in = inputs();
    in.fade = 4000;
    renderSceneFrame(*scene, in);
    const FrameView after = a();
    const uint32_t centre = after.at(20, 15);
    EXPECT_LT(redOfPixel(centre), 200);
    EXPECT_GT(redOfPixel(centre), 150);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x) EXPECT_EQ(after.at(x, y), centre);
}

TEST_F(SceneFixture, StyleSixDrawsNothingWhileTheLevelsSumToAtMost8000) {
    make(64, 48, 10);
    scene->drawing.style = 6;
    ring.fillSine(96.0, 60.0);  // quiet: levels well below 4000 each
    FrameInputs in = inputs(7000);  // a multiple of 7 asks for a disc
    renderSceneFrame(*scene, in);
    ASSERT_LE(scene->sound.latestLeftLevel() + scene->sound.latestRightLevel(), 8000);
    const FrameView v = a();
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) ASSERT_EQ(v.at(x, y), 0u);
}

TEST_F(SceneFixture, EmptyOscilloscopeTableDrawsEntryZero) {
    const uint32_t first = pixelOf(1, 2, 250);
    for (int style : {1, 5, 6, 7, -1}) {
        make(64, 48, 10);
        scene->colours.oscilloscope.entries[0] = first;
        scene->colours.oscilloscope.count = 0;
        scene->drawing.style = style < 0 ? 0 : style;
        scene->drawing.stereoscope = style < 0;
        scene->drawing.brightness = 0.25;  // style 1 at factor 1
        ring.fillSine(48.0, 30000.0);
        frames(3, 7000);
        bool found = false;
        const FrameView v = a();
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) {
                const uint32_t p = v.at(x, y);
                found = found || blueOfPixel(p) > 2 * redOfPixel(p) + 20;
                // Every drawn pixel is entry 0 or a share of it (style 7 adds its grey fan).
                if (style == 7) continue;
                EXPECT_LE(redOfPixel(p), 1);
                EXPECT_LE(greenOfPixel(p), 2);
            }
        EXPECT_TRUE(found) << "style " << style;
    }
}

// Every style, the stereoscope, lights and both smoothings at small and odd sizes.
TEST_F(SceneFixture, EveryDrawingRunsAtTinyAndOddSizes) {
    const int sizes[][2] = {{1, 1}, {1, 2}, {2, 1}, {9, 9}, {16, 16}, {31, 8}, {32, 32}};
    for (const auto& s : sizes)
        for (int style = 0; style < 8; ++style) {
            make(s[0], s[1]);
            DrawingState& d = scene->drawing;
            d.style = style;
            d.stereoscope = d.smoothing1 = d.smoothing2 = d.randomDiscs = true;
            d.lightMask = 15;
            scene->colours.oscilloscope.count = style % 2 ? 0 : 3;
            scene->picture.countdown = 5;
            frames(3, 7000);
            afterDisplay(*scene);
        }
}

// Fixed ring and seed, eight 64 x 48 frames: styles 0-7 alone, then style 1 with the
// stereoscope, with all four lights, with smoothing 1 and with smoothing 2. Reviewed once as
// pictures; any change to a drawing changes its sum.
TEST_F(SceneFixture, FramesMatchTheirReviewedChecksums) {
    const uint64_t expected[12] = {9991944601179100035ull,  5448750176187408675ull, 7616096406107704609ull,
                                   11867608391034173532ull, 3969158882330485185ull, 18333496867660655843ull,
                                   7452669509206970006ull,  14705099871087148207ull, 7709498315400699955ull,
                                   7954154075190823214ull,  6583097759360417505ull, 88286411539800706ull};
    for (int k = 0; k < 12; ++k) {
        make(64, 48);
        DrawingState& d = scene->drawing;
        d.style = k < 8 ? k : 1;
        d.stereoscope = k == 8;
        d.lightMask = k == 9 ? 15 : 0;
        d.smoothing1 = k == 10;
        d.smoothing2 = k == 11;
        frames(8, 7000);
        EXPECT_EQ(checksum(), expected[k]) << "case " << k;
    }
}

// The frames as the engine runs them, each followed by the second oscilloscope pass, which
// the next frame's feedback starts from: style 1 at full and at a quarter brightness, and
// with all four lights and both smoothings, at 64 x 48 and 320 x 180. Any change to either
// pass changes its sum.
TEST_F(SceneFixture, FramesWithTheSecondPassMatchTheirReviewedChecksums) {
    struct Case {
        int w, h;
        double brightness;
        bool lightsAndSmoothing;
        uint64_t expected;
    } cases[] = {{64, 48, 1.0, false, 1538754905895486235ull},   {64, 48, 0.25, false, 17990058952326037004ull},
                 {64, 48, 1.0, true, 12554979972032785814ull},    {320, 180, 1.0, false, 14740449620195322426ull},
                 {320, 180, 0.25, false, 14879878983653285714ull}, {320, 180, 1.0, true, 13354844639255951447ull}};
    for (const Case& c : cases) {
        make(c.w, c.h);
        DrawingState& d = scene->drawing;
        d.style = 1;
        d.brightness = c.brightness;
        d.lightMask = c.lightsAndSmoothing ? 15 : 0;
        d.smoothing1 = d.smoothing2 = c.lightsAndSmoothing;
        for (int i = 0; i < 8; ++i) {
            renderSceneFrame(*scene, inputs(7000 + 40 * i));
            afterDisplay(*scene);
        }
        EXPECT_EQ(checksum(), c.expected) << c.w << "x" << c.h << " brightness " << c.brightness << " lights "
                                          << c.lightsAndSmoothing;
    }
}

}  // namespace
}  // namespace yx::vis

