// The reverb: the design (head model, modes, delays), the front's setters and presets,
// and the reverb's place in the chain.
#include <cmath>
#include <numeric>
#include <sstream>

#include "content/padfx/pattern_content.h"
#include "padfx/arith.h"
#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/equalizer.h"
#include "padfx/random.h"
#include "padfx/reverb/pattern/pattern.h"
#include "padfx/reverb/reverb_fx.h"
#include "padfx/tests/beatfx_support.h"

namespace yx::padfx::test {
namespace {

using ReverbTest = BeatfxTest;

// ---- Design

TEST(ReverbDesign, HeadModel) {
    struct Case {
        const char* name;
        Vec3 image;
        double left, right;
    };
    // Mirroring the image across the head swaps the two path lengths, and an image straight ahead
    // gives both ears the same length. For the sideways images, the far ear's 2.0018 m is longer
    // than the near ear's 1.915 m.
    const Case cases[] = {
        {"2 m right", {2, 0, 0}, 2.0018, 1.915},
        {"2 m ahead", {0, 2, 0}, 2.0018, 2.0018},
        {"2 m left", {-2, 0, 0}, 1.915, 2.0018},
    };
    for (const Case& c : cases) {
        const EarPaths p = headModel({0, 0, 0}, 0.0, 1.0, c.image);
        EXPECT_NEAR(p.left, c.left, 1e-4) << c.name;
        EXPECT_NEAR(p.right, c.right, 1e-4) << c.name;
    }
    const EarPaths right = headModel({0, 0, 0}, 0.0, 1.0, {2, 0, 0});
    EXPECT_NEAR(right.gainRight, 0.2654, 1e-4);
    // Arrival time is path length over 340 m/s: 1.915 / 340 is about 5.632 ms.
    EXPECT_NEAR(right.timeRight, 1.915 / 340.0, 1e-9);
    // Images inside the head or at its centre must still give finite lengths and gains.
    for (Vec3 inside : {Vec3{0.05, 0, 0}, Vec3{0, 0, 0}, Vec3{0, -0.01, 0.02}}) {
        const EarPaths p = headModel({0, 0, 0}, 0.3, 0.9, inside);
        EXPECT_TRUE(std::isfinite(p.left) && std::isfinite(p.right) && std::isfinite(p.gainLeft) &&
                    std::isfinite(p.gainRight));
    }
}

TEST(ReverbDesign, ModesFromWallsAndTheirFitting) {
    pattern::Room room{"pair", {{1, 0, 0, 2, 0.64}, {-1, 0, 0, 3, 0.81}}};
    // The two walls face each other along x and form one mode. Its length is the sum of their
    // distances, 2 + 3 = 5, and its gain is the geometric mean of their gains, sqrt(0.64 * 0.81) =
    // 0.72.
    const auto modes = roomModes(room);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_DOUBLE_EQ(modes[0].length, 5.0);
    EXPECT_DOUBLE_EQ(modes[0].gain, std::sqrt(0.64 * 0.81));

    struct Case {
        const char* name;
        std::vector<Mode> in;
        size_t n;
        std::vector<Mode> out;
    };
    // Merging replaces the closest pair with the mean of their lengths and the geometric mean of
    // their gains: 2 and 2.5 become 2.25 with sqrt(0.4 * 0.9) = 0.6, and on equal gaps the first
    // pair goes. Growing appends doubled modes, with length times 2 and gain squared, walking the
    // list as it grows, so 3 gives 6 and then 6 gives 12.
    const Case cases[] = {
        {"merge the closest pair", {{1, 0.5}, {2, 0.4}, {2.5, 0.9}, {10, 0.5}}, 3,
         {{1, 0.5}, {2.25, 0.6}, {10, 0.5}}},
        {"first of equal gaps", {{1, 0.25}, {2, 1.0}, {3, 0.5}}, 2, {{1.5, 0.5}, {3, 0.5}}},
        {"double from the shortest", {{3, 0.5}}, 3, {{3, 0.5}, {6, 0.25}, {12, 0.0625}}},
        {"doubles visited in place", {{2, 0.5}, {3, 0.8}}, 4, {{2, 0.5}, {3, 0.8}, {4, 0.25}, {6, 0.64}}},
        {"nothing to double", {}, 4, {}},
        {"already fitting", {{1, 0.1}, {4, 0.2}}, 2, {{1, 0.1}, {4, 0.2}}},
    };
    // An empty list stays empty whatever n asks for, and a list already of size n is left as it
    // is.
    for (const Case& c : cases) {
        std::vector<Mode> m = c.in;
        fitModes(m, c.n);
        ASSERT_EQ(m.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < m.size(); ++i) {
            EXPECT_NEAR(m[i].length, c.out[i].length, 1e-12) << c.name << " " << i;
            EXPECT_NEAR(m[i].gain, c.out[i].gain, 1e-12) << c.name << " " << i;
        }
    }
}

TEST(ReverbDesign, NearestUnusedCandidate) {
    struct Case {
        std::vector<int32_t> candidates, targets, delays;
    };
    // Each target takes the nearest candidate not yet used, the smaller one on a tie (150 takes
    // 100 over 200; 260 takes 300, then 240 takes 200). Once every candidate is used, or if there
    // are none, the target gets 0.
    const Case cases[] = {
        {{100, 200, 300}, {150}, {100}},
        {{100, 200, 300}, {200, 200, 200, 200}, {200, 100, 300, 0}},
        {{100, 200, 300}, {260, 240}, {300, 200}},
        {{5}, {1000000}, {5}},
        {{}, {7}, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(pickDelays(c.candidates, c.targets), c.delays);
}

TEST(ReverbDesign, EarlyRingLengthAndRoomChoice) {
    struct Case {
        int32_t largest;
        size_t length;
    };
    // The ring is the smallest power of two that holds the largest delay plus 4096. 0 + 4096 fits
    // 4096, 5000 + 4096 = 9096 needs 16384, 12288 + 4096 fits 16384 exactly, and 12289 tips over
    // to 32768.
    for (const Case& c : {Case{0, 4096}, Case{1, 8192}, Case{4096, 8192}, Case{5000, 16384}, Case{12288, 16384},
                          Case{12289, 32768}}) {
        cEarlyReflections er({{c.largest, c.largest / 2, 1, 0, 0, 1}});
        EXPECT_EQ(er.ringLength(), c.length) << c.largest;
    }
    inFreshThread([] {
        pattern::Constants c = ourConstants();
        // With only four rooms, the requested room 7 is clamped to the last one, index 3.
        c.rooms.resize(4);
        cReverb reverb(c);
        RoomSettings s;
        s.room = 7;
        reverb.design(s);
        EXPECT_EQ(reverb.designedRoom(), 3);
        // This design gives the late network 12 lines and the early reflections 6 taps.
        EXPECT_EQ(reverb.late().lineCount(), 12);
        EXPECT_EQ(reverb.early().taps().size(), 6u);
        EXPECT_EQ(reverb.early().name(), "cEarlyReflections<float>");
        EXPECT_EQ(reverb.late().name(), "cDiffusion<float>");
        // One design draws 12 output weights and 6 rotation angles.
        const uint32_t before = randomSeed();
        reverb.design(s);
        const uint32_t after = randomSeed();
        inFreshThread([&] {
            while (randomSeed() != before) nextRandom();
            for (int i = 0; i < 18; ++i) nextRandom();
            EXPECT_EQ(randomSeed(), after);
        });
        // Every line got a distinct candidate delay.
        std::vector<int32_t> delays;
        for (int k = 0; k < 12; ++k) delays.push_back(reverb.late().lineDelay(k));
        std::sort(delays.begin(), delays.end());
        // Once sorted, no two neighbours are equal, so all 12 delays are distinct. front() > 0
        // rules out the 0 that pickDelays gives once candidates run out.
        EXPECT_EQ(std::adjacent_find(delays.begin(), delays.end()), delays.end());
        EXPECT_GT(delays.front(), 0);
    });
}

// ---- Front

TEST_F(ReverbTest, FrontSetters) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        cReverbFx* fx = reverb();
        // Pre-delay is clamped to 0..32767: 40000 stores 32767 and -1 stores 0.
        const std::pair<int32_t, int32_t> preDelays[] = {{40000, 32767}, {-1, 0}, {2000, 2000}};
        for (auto [v, e] : preDelays) {
            DPFX_Reverb_SetPreDelay(v);
            EXPECT_EQ(fx->engine().preDelayTarget, e) << v;
        }
        DPFX_Reverb_SetTime(1000);
        EXPECT_NEAR(fx->decayValue(), 0.93525f, 1e-5);
        EXPECT_NEAR(fx->engine().late().decay(), 0.93525f, 1e-5);
        // A time of 0 or below sets the late decay to exactly 0.
        DPFX_Reverb_SetTime(0);
        EXPECT_EQ(fx->engine().late().decay(), 0.0f);
        DPFX_Reverb_SetTime(-500);
        EXPECT_EQ(fx->engine().late().decay(), 0.0f);
        // Wet is volume / 500 clamped to 0..2: 250 gives 0.5, 5000 is capped at 2, and -3 is
        // floored at 0.
        const std::pair<int32_t, float> wets[] = {{1000, 2.0f}, {-3, 0.0f}, {5000, 2.0f}, {250, 0.5f}};
        for (auto [v, e] : wets) {
            DPFX_Reverb_SetFXVolume(v);
            EXPECT_FLOAT_EQ(fx->wet(), e) << v;
        }
        // Presets outside 0..4 change nothing and draw nothing.
        DPFX_Reverb_SetColour(3);
        EXPECT_EQ(fx->engine().designedRoom(), 3);
        // Presets 5 and -1 must leave the room at 3 and take no random draw, so the seed stays
        // unchanged.
        const uint32_t seed = randomSeed();
        DPFX_Reverb_SetColour(5);
        DPFX_Reverb_SetColour(-1);
        EXPECT_EQ(randomSeed(), seed);
        EXPECT_EQ(fx->settings().room, 3);
        DPFX_Reverb_SetColour(0);
        EXPECT_EQ(fx->engine().early().brightness(), 0.0f);
        EXPECT_FLOAT_EQ(fx->engine().send, 0.4f);
        DPFX_Reverb_SetColour(2);
        EXPECT_FLOAT_EQ(fx->engine().early().brightness(), 0.25f);
        EXPECT_FLOAT_EQ(fx->engine().late().damping(), std::sqrt(0.6f));
        EXPECT_FLOAT_EQ(fx->engine().outK2, 0.36f);
    });
    // A file with three rooms: preset 3 takes the last.
    pattern::Constants three = ourConstants();
    three.rooms.resize(3);
    inFreshThread([&] {
        auto fx = cReverbFx::create(three);
        ASSERT_TRUE(fx);
        fx->setColour(3);
        EXPECT_EQ(fx->engine().designedRoom(), 2);
    });
}

// The wet part of an impulse response of the front alone, in a fresh thread.
TEST_F(ReverbTest, WetLevelZeroPassesTheInput) {
    const auto in = noise(9000);
    const auto out = renderFresh(constantsPath(), in, [] {
        DPFX_Reverb_SetFXVolume(0);
        DPFX_Reverb_SetColour(3);
        DPFX_UseReverb(1);
    });
    // With a wet volume of 0, the render equals faded(in) sample for sample.
    EXPECT_EQ(out, faded(in));
}

TEST_F(ReverbTest, PreDelayMovesTheWetOnset) {
    // onset gives the index of the first non-zero sample, or the length when every sample is zero.
    auto onset = [](const std::vector<float>& wet) {
        for (size_t i = 0; i < wet.size(); ++i)
            if (wet[i] != 0.0f) return i;
        return wet.size();
    };
    const auto plain = wetResponse(1, 700, 0, 12000);
    const auto delayed = wetResponse(1, 700, 2000, 12000);
    const size_t first = onset(plain);
    ASSERT_LT(first, 4000u);
    // A pre-delay of 2000 moves the onset by exactly 2000 samples and otherwise leaves the
    // response the same, which is checked at every seventh sample.
    EXPECT_EQ(onset(delayed), first + 2000);
    for (size_t i = 0; i + 2000 < 12000; i += 7) EXPECT_FLOAT_EQ(delayed[i + 2000], plain[i]) << i;
    // Preset 0 has no early reflections: its wet part starts with the late network.
    const auto late = wetResponse(0, 700, 0, 12000);
    const auto early = wetResponse(2, 700, 0, 12000);
    // Preset 2 has early reflections, so its wet part starts earlier than preset 0's.
    EXPECT_GT(onset(late), onset(early));
}

TEST_F(ReverbTest, DecayTimeZeroEndsTheTail) {
    const auto none = wetResponse(3, 0, 0, 44100);
    const auto full = wetResponse(3, 1000, 0, 44100);
    double noneTail = 0, fullTail = 0;
    // Sums the absolute wet signal over samples 22050 to 44099, the second half of the response.
    for (size_t i = 22050; i < 44100; ++i) {
        noneTail += std::fabs(none[i]);
        fullTail += std::fabs(full[i]);
    }
    EXPECT_LT(noneTail, 1e-3);  // only the damping filters' last decaying remainder
    EXPECT_GT(fullTail, 1.0);
}

// Energy per 50 ms window in dB.
TEST_F(ReverbTest, NoTailLeaksIntoTheNextRender) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        auto hostRender = [](std::vector<int16_t>& s) {
            DPFX_Reverb_SetTime(1000);
            DPFX_Reverb_SetPreDelay(1500);
            DPFX_Reverb_SetFXVolume(1000);
            DPFX_Reverb_SetColour(3);
            DPFX_UseReverb(1);
            return DPFX_render(s.data(), static_cast<int32_t>(s.size()));
        };
        // A drum hit is rendered with the longest decay and a 1500-sample pre-delay, then a silent
        // buffer with the same settings. Every sample of the second render must be 0, so no tail
        // carries from one render call into the next.
        auto loud = drumHit(20000);
        EXPECT_EQ(hostRender(loud), 0);
        std::vector<int16_t> quiet(20000, 0);
        EXPECT_EQ(hostRender(quiet), 0);
        for (size_t i = 0; i < quiet.size(); ++i) ASSERT_EQ(quiet[i], 0) << i;
    });
}

TEST_F(ReverbTest, PresetsSoundDifferent) {
    struct Measure {
        double early, centroid;
    };
    std::vector<Measure> m;
    for (int preset = 0; preset < 5; ++preset) {
        const auto wet = wetResponse(preset, 700, 0, 16384);
        double early = 0;
        // early is the energy of the first 2205 samples.
        for (size_t i = 0; i < 2205; ++i) early += static_cast<double>(wet[i]) * wet[i];
        // Spectral centroid from a plain DFT of the first 8192 samples at 256 bins.
        double weighted = 0, total = 0;
        for (int bin = 1; bin < 256; ++bin) {
            // Bin b is DFT index 16b of an 8192-point transform, so bins 1..255 reach index 4080,
            // just below the half length of 4096.
            const double w = 2 * 3.141592653589793 * bin * 16 / 8192.0;
            double re = 0, im = 0;
            for (size_t i = 0; i < 8192; ++i) {
                re += wet[i] * std::cos(w * i);
                im -= wet[i] * std::sin(w * i);
            }
            const double mag = std::hypot(re, im);
            weighted += mag * bin;
            total += mag;
        }
        // The centroid is the magnitude-weighted mean bin.
        m.push_back({early, weighted / total});
    }
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) {
            // Each pair of presets must differ by more than 10 % of the larger value, either in
            // early energy or in centroid.
            const double de = std::fabs(m[a].early - m[b].early) / std::max(m[a].early, m[b].early);
            const double dc = std::fabs(m[a].centroid - m[b].centroid) / std::max(m[a].centroid, m[b].centroid);
            EXPECT_TRUE(de > 0.1 || dc > 0.1) << a << " vs " << b << ": " << de << " " << dc;
        }
    }
}

// ---- In the chain

TEST_F(ReverbTest, EqualiserAndReverbAloneGoFromFloatAIntoFloatB) {
    const auto in = drumHit(9000);
    auto setup = [] {
        DPFX_EQ_SetBand(1, 800);
        DPFX_EQ_SetBand(7, 300);
        DPFX_Reverb_SetTime(900);
        DPFX_Reverb_SetPreDelay(300);
        DPFX_Reverb_SetFXVolume(700);
        DPFX_Reverb_SetColour(1);
        DPFX_UseEqualizer(1);
        DPFX_UseReverb(1);
    };
    // The reference runs the equaliser in place and then the reverb into a second buffer, over the
    // whole input at once. The chain's render must match it exactly.
    const auto reference = floatReferenceFresh(constantsPath(), in, setup, [](std::vector<float>& a) {
        std::vector<float> b(a.size());
        equalizer()->process(a.data(), nullptr, static_cast<int32_t>(a.size()));
        reverb()->process(a.data(), b.data(), static_cast<int32_t>(a.size()));
        a = b;
    });
    EXPECT_EQ(renderFresh(constantsPath(), in, setup), reference);
}

void allSix() {
    // Band b gets 350 + 30b, from 350 for band 0 to 620 for band 9.
    for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, 350 + 30 * b);
    DPFX_Overdrive_SetFilter(800);
    DPFX_Overdrive_SetDrive(300);
    DPFX_Echo_SetDelayTimeFader(200);
    DPFX_Echo_SetFeedback(500);
    DPFX_Echo_SetFXVolume(400);
    DPFX_Echo_SetPattern(2);
    DPFX_Reverb_SetTime(800);
    DPFX_Reverb_SetPreDelay(500);
    DPFX_Reverb_SetFXVolume(500);
    DPFX_Reverb_SetColour(3);
    DPFX_UseChorus(1);
    DPFX_Chorus_SetVolume(500);
    DPFX_Chorus_SetSpeed(600);
    DPFX_UseSweep(1);
    DPFX_Sweep_SetDepth(600);
    DPFX_Sweep_SetResonance(300);
    DPFX_Sweep_SetSpeed(500);
    DPFX_UseEqualizer(1);
    DPFX_UseOverdrive(1);
    DPFX_UseReverb(1);
    DPFX_UseEcho(1);
}

TEST_F(ReverbTest, LongRenderEqualsTheEngineOverTheWholeBuffer) {
    const auto in = drumHit(10000);
    auto setup = [] {
        DPFX_Reverb_SetTime(800);
        DPFX_Reverb_SetFXVolume(1000);
        DPFX_Reverb_SetColour(4);
        DPFX_UseReverb(1);
    };
    // The reverb processes the whole 10000-sample buffer in one call, and the render must equal
    // that bit for bit.
    const auto reference = floatReferenceFresh(constantsPath(), in, setup, [](std::vector<float>& a) {
        std::vector<float> b(a.size());
        reverb()->process(a.data(), b.data(), static_cast<int32_t>(a.size()));
        a = b;
    });
    EXPECT_EQ(renderFresh(constantsPath(), in, setup), reference);
}

// Regression guard over the whole six-stage chain. Regenerate only on an intended change
// of the sound, and say so in the commit.
TEST_F(ReverbTest, SixStageChainMatchesItsRecordedDigest) {
    // The digest covers the bytes of the int16 samples in memory order, so it also depends on the
    // machine's byte order.
    const std::vector<int16_t> s = renderFresh(constantsPath(), drumHit(), allSix);
    EXPECT_EQ(sha256Hex(s.data(), s.size() * sizeof(int16_t)), "6f413681611913a07fa4cc760b2620ef9b3240319163424b16ccfb8d02429c7d");
}

}  // namespace
}  // namespace yx::padfx::test
