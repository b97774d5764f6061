// Equaliser, overdrive, echo, chorus and sweep filter, each isolated through the exports.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/chorus.h"
#include "padfx/echo.h"
#include "padfx/equalizer.h"
#include "padfx/overdrive.h"
#include "padfx/sweep.h"
#include "padfx/tests/beatfx_support.h"

namespace yx::padfx::test {
namespace {

using StageTest = BeatfxTest;

// ---- Equaliser

TEST_F(StageTest, EqualiserAtFlatIsBitExact) {
    const auto in = noise(5000);
    auto out = renderFresh(constantsPath(), in, [] {
        for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, 500);
        DPFX_UseEqualizer(1);
    });
    EXPECT_EQ(out, faded(in));
}

TEST_F(StageTest, EqualiserCoefficientsOfBoostedBands) {
    struct Case {
        int band;
        double b0, b1, b2, a1, a2;
    };
    const Case cases[] = {
        {5, 1.13287, -1.93768, 0.82885, -1.93768, 0.96173},
        {0, 1.00603, -1.98780, 0.98206, -1.98791, 0.98798},
    };
    for (const Case& c : cases) {
        DPFX_EQ_SetBand(c.band, 1000);
        const EqBandCoefficients k = cEqualizer::coefficients(c.band);
        EXPECT_NEAR(k.b0, c.b0, 2e-5) << c.band;
        EXPECT_NEAR(k.b1, c.b1, 2e-5) << c.band;
        EXPECT_NEAR(k.b2, c.b2, 2e-5) << c.band;
        EXPECT_NEAR(k.a1, c.a1, 2e-5) << c.band;
        EXPECT_NEAR(k.a2, c.a2, 2e-5) << c.band;
    }
    // Band 5: K = tan(pi 1100 / 44100), V = 10^(18/20); a1 equals b1 for peaking bands.
    EXPECT_NEAR(std::tan(3.141592653589793 * 1100 / 44100), 0.078523, 1e-6);
    EXPECT_EQ(cEqualizer::coefficients(5).a1, cEqualizer::coefficients(5).b1);
    // Low shelf boost: the gain at 0 Hz is V = +12 dB.
    const EqBandCoefficients s = cEqualizer::coefficients(0);
    EXPECT_NEAR((s.b0 + s.b1 + s.b2) / (1 + s.a1 + s.a2), 3.981, 0.01);
}

TEST_F(StageTest, EqualiserSetBandClampsBandAndGain) {
    const auto in = noise(3000);
    auto out = renderFresh(constantsPath(), in, [] {
        DPFX_EQ_SetBand(35, 800);
        DPFX_EQ_SetBand(3, -20);
        DPFX_EQ_SetBand(-4, 500);
        DPFX_EQ_SetBand(3, 500);  // band 3 back to flat: only band 29 differs now
        DPFX_UseEqualizer(1);
    });
    EXPECT_FLOAT_EQ(cEqualizer::gain(29), 0.8f);
    EXPECT_EQ(out, faded(in));  // band 29 is never processed
    DPFX_EQ_SetBand(3, -20);
    EXPECT_EQ(cEqualizer::gain(3), 0.0f);
}

// The cascade filters all its bands side by side, each on a later sample, in vector lanes
// (with 32 or 16 vector registers) or scalar; blocks of any size (shorter and longer than the cascade), with one to ten bands
// on (one, two and three vectors' worth) and both channels, give what one band after another
// gives a sample at a time.
TEST_F(StageTest, EqualiserCascadeEqualsBandAfterBandSampleBySample) {
    // Block sizes are used in turn until all 3000 samples are consumed. They include 0, sizes
    // shorter than the ten-band cascade and 700; each size is capped at what remains.
    const int32_t blocks[] = {1, 2, 3, 0, 5, 9, 10, 11, 17, 64, 4, 700, 19, 18, 20};
    struct Run {
        EqPath path;
        int bandsOn;
    };
    std::vector<Run> runs;
    // Every path is run with every count of active bands, giving 24 runs.
    for (EqPath path : {EqPath::Widest, EqPath::Avx2, EqPath::Scalar})
        for (int bandsOn : {1, 2, 3, 4, 5, 8, 9, 10}) runs.push_back({path, bandsOn});
    for (const auto [path, bandsOn] : runs) {
        SCOPED_TRACE(::testing::Message() << "path " << int(path));
        // limitPath caps the implementation that process may choose. It is set back to Widest
        // after each run, so later runs and tests start from the default.
        cEqualizer::limitPath(path);
        inFreshThread([&] {
            ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
            // Active bands get 150 + 85·b (band 0 gets 150, band 9 gets 915), so no two are alike
            // and none is flat; the others stay at the flat 500 and are skipped.
            for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, b < bandsOn ? 150 + 85 * b : 500);
            cEqualizer* eq = equalizer();
            // Seeded with the band count, so each run has its own input that repeats from one
            // build to the next.
            std::mt19937 rng{unsigned(bandsOn)};
            std::vector<float> in[2];
            for (auto& channel : in) {
                channel.resize(3000);
                // Whole-number samples in −30000..30000, held as floats.
                for (float& v : channel) v = float(int32_t(rng() % 60001) - 30000);
            }
            // Each band keeps its last two inputs and its last two outputs.
            struct History {
                float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            };
            std::vector<float> expected[2];
            for (int c = 0; c < 2; ++c) {
                History h[10];
                for (float x : in[c]) {
                    for (int b = 0; b < bandsOn; ++b) {
                        const EqBandCoefficients k = cEqualizer::coefficients(b);
                        // The terms are summed in double, in this order (the a2 term before the a1
                        // term), because the result is compared exactly with EXPECT_EQ; another
                        // order could change the last bit.
                        const double acc = (double(k.b0) * x + double(k.b1) * h[b].x1 + double(k.b2) * h[b].x2 -
                                            double(k.a2) * h[b].y2) -
                                           double(k.a1) * h[b].y1;
                        // Each band rounds to float once, and the rounded value is what goes into
                        // y1 and feeds the next band.
                        const float y = static_cast<float>(acc);
                        // Shifts the history: x2 takes x1, x1 takes the new input, y2 takes y1 and
                        // y1 takes the output.
                        h[b] = {x, h[b].x1, y, h[b].y1};
                        x = y;
                    }
                    expected[c].push_back(x);
                }
            }
            // Processing is in place, on copies of the input.
            std::vector<float> got[2] = {in[0], in[1]};
            size_t at = 0;
            for (int k = 0; at < got[0].size(); ++k) {
                const int32_t n = std::min<int32_t>(blocks[k % std::size(blocks)], int32_t(got[0].size() - at));
                // Both channels get the same block, so both see the same split into blocks.
                eq->process(got[0].data() + at, got[1].data() + at, n);
                at += size_t(n);
            }
            EXPECT_EQ(got[0], expected[0]) << bandsOn << " bands";
            EXPECT_EQ(got[1], expected[1]) << bandsOn << " bands";
        });
        cEqualizer::limitPath(EqPath::Widest);
    }
}

TEST_F(StageTest, EqualiserHistoriesClearOnlyWhenABandLeavesFlat) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        cEqualizer* eq = equalizer();
        auto signal = [] {
            std::vector<float> f(2000);
            // A 20000-amplitude sine leaves band 3 ringing when the signal stops.
            for (size_t i = 0; i < f.size(); ++i) f[i] = 20000.0f * std::sin(0.05f * i);
            return f;
        };
        // Sets band 3, then runs 64 zeros through the left channel only and returns |y[0]| +
        // |y[10]|. This is nonzero only if histories from the earlier signal survived the change.
        auto tailAfter = [&](int32_t newValue) {
            std::vector<float> zeros(64, 0.0f);
            DPFX_EQ_SetBand(3, newValue);
            eq->process(zeros.data(), nullptr, 64);
            return std::fabs(zeros[0]) + std::fabs(zeros[10]);
        };
        // 600 is off the flat 500, so band 3 takes part from the start.
        DPFX_EQ_SetBand(3, 600);
        auto f = signal();
        eq->process(f.data(), nullptr, 2000);
        EXPECT_GT(tailAfter(700), 1.0f);  // 600 -> 700 keeps the ringing histories
        f = signal();
        eq->process(f.data(), nullptr, 2000);
        DPFX_EQ_SetBand(3, 500);  // back to flat: skipped, histories kept
        EXPECT_EQ(tailAfter(600), 0.0f);  // 500 -> 600 starts from cleared histories
    });
}

// The cascade as it was first written: band after band over the block, each band's sum in
// extended precision. The double cascade must keep its response.
void extendedPrecisionCascade(std::vector<float>& s) {
    // Flat bands (gain exactly 0.5) are skipped, as in the cascade under test.
    for (int band = 0; band < cEqualizer::kBandsInUse; ++band) {
        if (cEqualizer::gain(band) == 0.5f) continue;
        const EqBandCoefficients c = cEqualizer::coefficients(band);
        // Coefficients widened to long double keep the whole expression in extended precision;
        // only the output is rounded to float.
        const long double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : s) {
            const float x = v;
            const float y = static_cast<float>(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
            v = y;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
    }
}

// Mean square from index from to the end, in dB (10·log10); the 1e-30 keeps log10 finite for
// silence.
double rmsDb(const std::vector<float>& s, size_t from) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return 10.0 * std::log10(sum / double(s.size() - from) + 1e-30);
}

// Sines at the third-octave points from 20 Hz to 20 kHz through both channels, for cut,
// boost, alternating and single-band settings: the level after settling is within 0.01 dB
// of the extended-precision cascade's, both channels alike; silence stays exactly silent.
TEST_F(StageTest, EqualiserResponseMatchesTheExtendedPrecisionCascade) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        cEqualizer* eq = equalizer();
        // Five settings: cut and boost alternating, every band at full boost, every band at full
        // cut, band 5 alone at full boost, and band 0 boosted with band 9 cut.
        const std::vector<std::vector<int32_t>> settings = {
            {300, 700, 300, 700, 300, 700, 300, 700, 300, 700},
            {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000},
            {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {500, 500, 500, 500, 500, 1000, 500, 500, 500, 500},
            {1000, 500, 500, 500, 500, 500, 500, 500, 500, 0},
        };
        // The first 8192 of 16384 samples are left out of the level, so that start-up transients
        // do not count.
        constexpr size_t kLength = 16384, kSettled = 8192;
        for (size_t k = 0; k < settings.size(); ++k) {
            for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, settings[k][size_t(b)]);
            for (int p = 0; p <= 30; ++p) {
                // For p from 0 to 30 this gives 20·2^(p/3) Hz: 20 Hz at p = 0, 40 Hz at p = 3,
                // 20480 Hz at p = 30.
                const double hz = 20.0 * std::pow(2.0, p / 3.0);
                std::vector<float> left(kLength);
                for (size_t i = 0; i < kLength; ++i) left[i] = float(8000.0 * std::sin(2 * M_PI * hz * double(i) / 44100.0));
                std::vector<float> right = left, expected = left;
                // Reset before each sine, so that no tail from the previous frequency carries
                // over; the reference also starts from zeroed histories.
                eq->reset();
                eq->process(left.data(), right.data(), int32_t(kLength));
                extendedPrecisionCascade(expected);
                SCOPED_TRACE(::testing::Message() << "setting " << k << " at " << hz << " Hz");
                EXPECT_NEAR(rmsDb(left, kSettled), rmsDb(expected, kSettled), 0.01);
                // Equal input on both channels must give bit-equal output.
                EXPECT_EQ(left, right);
            }
            std::vector<float> silence(4096, 0.0f);
            eq->reset();
            // Left and right are the two 2048-sample halves of one buffer.
            eq->process(silence.data(), silence.data() + 2048, 2048);
            EXPECT_EQ(silence, std::vector<float>(4096, 0.0f));
        }
    });
}

// Gains set before and between init calls are still there after the second init.
TEST_F(StageTest, EqualiserGainsSurviveASecondInit) {
    DPFX_EQ_SetBand(4, 900);
    ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
    DPFX_EQ_SetBand(2, 100);
    ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
    EXPECT_FLOAT_EQ(cEqualizer::gain(4), 0.9f);
    EXPECT_FLOAT_EQ(cEqualizer::gain(2), 0.1f);
}

// ---- Overdrive

TEST_F(StageTest, OverdriveOutputs) {
    // Each case gives the two setter values, a constant input, the first index that is checked and
    // the value that every checked sample must equal.
    struct Case {
        const char* name;
        int32_t drive, filter;
        int16_t input;
        size_t settle;
        int16_t expected;
    };
    const Case cases[] = {
        {"silence at full drive", 1000, 300, 0, 0, 0},
        {"drive 0, unfiltered, constant 1000", 0, 1000, 1000, 0, 1570},
        {"drive 1000 at full scale", 1000, 1000, 32767, 20000, 32767},
    };
    for (const Case& c : cases) {
        // 30000 constant samples, of which samples settle through 28999 are checked.
        auto out = renderFresh(constantsPath(), constant(30000, c.input), [&] {
            DPFX_Overdrive_SetDrive(c.drive);
            DPFX_Overdrive_SetFilter(c.filter);
            DPFX_UseOverdrive(1);
        });
        for (size_t i = c.settle; i < 29000; ++i) ASSERT_EQ(out[i], c.expected) << c.name << " at " << i;
    }
    inFreshThread([] {
        // A cOverdrive built directly, outside the chain, reads its lookup table with tableAt.
        cOverdrive od;
        EXPECT_EQ(od.tableAt(125), 1570);
        EXPECT_EQ(od.tableAt(8192), 65535);
    });
}

TEST_F(StageTest, OverdriveDriveSetterAndGlide) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        // The target is 128 + 19·v/10 with v clamped at 0: −5 gives 128 and 1000 gives 2028;
        // 0x1000A uses only its low 16 bits, 10, which gives 147.
        DPFX_Overdrive_SetDrive(-5);
        EXPECT_EQ(overdrive()->driveTarget(), 128);
        DPFX_Overdrive_SetDrive(1000);
        EXPECT_EQ(overdrive()->driveTarget(), 2028);
        DPFX_Overdrive_SetDrive(0x10000 + 10);  // low 16 bits: 10
        EXPECT_EQ(overdrive()->driveTarget(), 147);
        DPFX_Overdrive_SetDrive(1000);
        DPFX_UseOverdrive(1);
        auto s = constant(5000, 1000);
        DPFX_render(s.data(), 5000);
        // The glide starts from the old drive, so the first sample still equals the drive-0 output
        // for input 1000 seen in OverdriveOutputs.
        EXPECT_EQ(s[0], 1570);  // the first sample still runs at the old drive
        EXPECT_LT(s[1], s[500]);
        // currentDrive is in 1024ths of the target units. After 5000 samples it has risen past
        // 1900·1024 but not yet reached 2028·1024.
        EXPECT_GT(overdrive()->currentDrive(), 1900 * 1024);
        EXPECT_LT(overdrive()->currentDrive(), 2028 * 1024);
    });
}

TEST_F(StageTest, OverdriveFilterCoefficient) {
    // The coefficient is clamped to 10 at the low end and to 1024 at the high end; 500 gives 309.
    const std::pair<int32_t, uint16_t> cases[] = {{0, 10}, {1, 10}, {-300, 10}, {1000, 1024}, {5000, 1024}, {500, 309}};
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        for (auto [value, c] : cases) {
            DPFX_Overdrive_SetFilter(value);
            EXPECT_EQ(overdrive()->filterCoefficient(), c) << value;
        }
    });
}

// ---- Echo

// A negative impulse through the fed-back taps checks that every division truncates toward
// zero (the tap weights, the share of each tap in the feedback, the volumes).
TEST_F(StageTest, EchoImpulseResponses) {
    struct Case {
        int32_t pattern;
        float bpm;  // 105840 gives 100 samples, 10584 gives 1000
        int32_t feedback;
        int16_t impulse;
        std::vector<std::pair<size_t, int16_t>> nonZero;
    };
    // Taps sit at multiples of the delay: pattern 3 at a 1000-sample delay puts taps at 3000 and
    // 4000, and pattern 2 at a 100-sample delay puts them at 100 and 200. Only pattern 4 has
    // feedback, so its response keeps repeating every 100 samples.
    const Case cases[] = {
        {1, 105840.0f, 0, 1000, {{0, 1000}, {100, 941}}},
        {3, 10584.0f, 0, 1000, {{0, 1000}, {3000, 376}, {4000, 941}}},
        {2, 105840.0f, 0, 1000, {{0, 1000}, {100, 376}, {200, 941}}},
        {4, 105840.0f, 1000, -1000, {{0, -1000}, {100, -941}, {200, -448}, {300, -146}, {400, -556}, {500, -354},
                                     {600, -181}, {700, -84}, {800, -92}, {900, -76}, {1000, -50}, {1100, -28},
                                     {1200, -19}, {1300, -14}, {1400, -10}, {1500, -5}, {1600, -2}, {1700, -1},
                                     {1800, -1}}},
    };
    for (const Case& c : cases) {
        auto out = renderFresh(constantsPath(), impulse(8000, c.impulse), [&] {
            DPFX_Echo_SetPattern(c.pattern);
            // With a 1/1 note the delay is 2646000·4·num/(bpm·den), so 105840 bpm gives 100
            // samples.
            DPFX_Echo_SetDelayTime(c.bpm, 1, 1);
            DPFX_Echo_SetFeedback(c.feedback);
            DPFX_Echo_SetFXVolume(1000);
            DPFX_UseEcho(1);
        });
        // Every sample not listed must be exactly zero.
        std::vector<int16_t> expected(8000, 0);
        for (auto [at, v] : c.nonZero) expected[at] = v;
        EXPECT_EQ(out, faded(expected)) << "pattern " << c.pattern;
    }
}

TEST_F(StageTest, EchoSetters) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        cEcho* e = echo();
        // The initial pattern holds until another is set; 0 and 6 are ignored.
        for (int32_t p : {0, 6, -1}) {
            DPFX_Echo_SetPattern(p);
            EXPECT_EQ(e->tapCount(), 4);
            EXPECT_EQ(e->tapMultiple(3), 6);
            EXPECT_EQ(e->tapWeight(1), 0);
        }
        // The initial pattern has four taps at multiples 1, 3, 4 and 6 of the delay, and the
        // second tap carries no weight.
        const int mult[] = {1, 3, 4, 6}, weight[] = {240, 0, 240, 64};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e->tapMultiple(i), mult[i]);
            EXPECT_EQ(e->tapWeight(i), weight[i]);
        }
        // The delay before any setter is called.
        EXPECT_EQ(e->delay(), 14175);
        DPFX_Echo_SetPattern(5);
        EXPECT_EQ(e->tapWeight(3), 240);

        // The fader is piecewise constant and does not rise with the value: 250 gives 9450,
        // shorter than the 14175 at 249. Values below 0 take the first step.
        const std::pair<int32_t, int32_t> fader[] = {{-5, 2362}, {82, 2362}, {83, 4725}, {165, 4725}, {166, 14175},
                                                     {200, 14175}, {249, 14175}, {250, 9450}, {300, 9450}, {333, 28350},
                                                     {415, 28350}, {416, 18900}, {561, 37800}, {707, 56700},
                                                     {852, 56700}, {853, 75600}, {1000, 75600}};
        for (auto [v, d] : fader) {
            DPFX_Echo_SetDelayTimeFader(v);
            EXPECT_EQ(e->delay(), d) << v;
        }
        struct Tempo {
            float bpm;
            int32_t num, den, delay;
        };
        // A zero tempo or denominator is an endless delay: the longest, or none when negative.
        const Tempo tempos[] = {{140, 1, 4, 18900}, {30, 2, 1, 87380}, {0, 1, 4, 87380},   {-120, 1, 4, 1},
                                {140, 1, 0, 87380}, {1e9f, 1, 4, 1},   {0, -1, 4, 1},      {-0.0f, 1, 4, 1},
                                {140, -1, 0, 1},    {0, 1, -4, 1},     {-120, -1, 0, 87380}};
        // For example, 140 bpm at 1/4 gives 2646000·4/(140·4) = 18900. A 2/1 note at 30 bpm gives
        // 705600 samples, which is clamped to 87380, and 1e9 bpm gives less than one sample, which
        // is clamped to 1.
        for (const Tempo& t : tempos) {
            DPFX_Echo_SetDelayTime(t.bpm, t.num, t.den);
            EXPECT_EQ(e->delay(), t.delay) << t.bpm << " " << t.num << "/" << t.den;
        }
        DPFX_Echo_SetDelayTime(140, 1, 4);
        // Neither call changes the delay, so the 18900 from 140 bpm at 1/4 remains.
        DPFX_Echo_SetDelayTime(std::nanf(""), 1, 4);
        DPFX_Echo_SetDelayTime(0, 0, 4);  // 0/0 is not a number either
        EXPECT_EQ(e->delay(), 18900);

        // Feedback is clamped to 0..128: 1000 gives 115, and 500 gives 57 because the division
        // truncates.
        const std::pair<int32_t, int32_t> feedback[] = {{1000, 115}, {-3, 0}, {0, 0}, {32767, 128}, {500, 57}};
        for (auto [v, f] : feedback) {
            DPFX_Echo_SetFeedback(v);
            EXPECT_EQ(e->feedback(), f) << v;
        }
        // The wet level is clamped to 0..128: 500 gives 64.
        const std::pair<int32_t, int32_t> wet[] = {{1000, 128}, {-1, 0}, {2000, 128}, {500, 64}};
        for (auto [v, w] : wet) {
            DPFX_Echo_SetFXVolume(v);
            EXPECT_EQ(e->wet(), w) << v;
        }
    });
}

// ---- Chorus

TEST_F(StageTest, ChorusAtLevelZeroIsIdentity) {
    const auto in = noise(6000);
    // The chorus volume is never set, so the chorus is at level zero and leaves the signal
    // unchanged even at speed 1000.
    auto out = renderFresh(constantsPath(), in, [] {
        DPFX_UseChorus(1);
        DPFX_Chorus_SetSpeed(1000);
    });
    EXPECT_EQ(out, faded(in));
}

TEST_F(StageTest, ChorusVoicesClampAndZeroAndOneSoundAlike) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        // The voice count is clamped to 1..8 after only its low 16 bits are taken: 0x10003 gives
        // 3, and 0 and −7 both give 1.
        const std::pair<int32_t, int16_t> cases[] = {{0, 1}, {1, 1}, {-7, 1}, {5, 5}, {20, 8}, {0x10003, 3}};
        for (auto [n, heard] : cases) {
            DPFX_Chorus_SetVoices(n);
            EXPECT_EQ(chorus()->voicesHeard(), heard) << n;
        }
    });
    // Every render uses the same noise(5000) at full volume, so any difference comes only from the
    // voice count.
    auto withVoices = [&](int32_t n) {
        return renderFresh(constantsPath(), noise(5000), [n] {
            DPFX_UseChorus(1);
            DPFX_Chorus_SetVolume(1000);
            DPFX_Chorus_SetSpeed(500);
            DPFX_Chorus_SetVoices(n);
        });
    };
    EXPECT_EQ(withVoices(0), withVoices(1));
    EXPECT_NE(withVoices(1), withVoices(2));
}

TEST_F(StageTest, ChorusAtSpeedZeroKeepsItsTapsAndReadsSilenceFirst) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        // Voice states are taken before any render, to compare against after it.
        cChorus::Voice before[8];
        for (int k = 0; k < 8; ++k) before[k] = chorus()->voice(k);
        for (int k = 0; k < 8; ++k) {
            EXPECT_GE(before[k].position, cChorus::kMinPosition);
            EXPECT_LE(before[k].position, cChorus::kMaxPosition);
        }
        DPFX_UseChorus(1);
        DPFX_Chorus_SetVolume(1000);
        const auto in = noise(3000);
        auto s = in;
        DPFX_render(s.data(), 3000);
        // The speed is never set here, so after 3000 samples every voice is where it started.
        for (int k = 0; k < 8; ++k) EXPECT_EQ(chorus()->voice(k).position, before[k].position);
        // The ring starts silent: no tap reaches back into the input before 512 samples.
        for (int i = 0; i < 512; ++i) ASSERT_EQ(s[i], in[i]) << i;
        // Past sample 600 the taps read real input, so the output must differ from the input.
        EXPECT_NE(std::vector<int16_t>(s.begin() + 600, s.begin() + 2000),
                  std::vector<int16_t>(in.begin() + 600, in.begin() + 2000));
    });
}

TEST_F(StageTest, ChorusSecondRenderContinuesTheRing) {
    const auto a = noise(4000, 1), b = noise(4000, 2);
    auto setup = [] {
        DPFX_UseChorus(1);
        DPFX_Chorus_SetVolume(800);
        DPFX_Chorus_SetSpeed(1000);
    };
    std::vector<int16_t> second = b;
    // Both renders run on one initialised chain, so the second continues the ring the first
    // filled. Rendering a and b joined in one fresh run must then match over b's span.
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        setup();
        auto first = a;
        DPFX_render(first.data(), 4000);
        DPFX_render(second.data(), 4000);
    });
    std::vector<int16_t> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    joined = renderFresh(constantsPath(), joined, setup);
    // The last 32 samples are left out of the comparison.
    EXPECT_EQ(std::vector<int16_t>(second.begin(), second.end() - 32),
              std::vector<int16_t>(joined.begin() + 4000, joined.end() - 32));
}

// The wide path (all voices and taps side by side) against the plain loop: the same output
// and the same voices after every block, over speeds (with bounces off both ends and steps
// far past them), voice counts, levels, block sizes, countdowns that run out and draw new
// velocities, and inputs that overflow the 32-bit products.
TEST_F(StageTest, ChorusWidePathMovesAndMixesLikeThePlainLoop) {
    struct Case {
        int32_t speed, volume, voices;
    } cases[] = {{1000, 1000, 8}, {700, 800, 8}, {-1000, 500, 3}, {400, 1000, 1}, {0, 900, 5}, {32767, 1000, 8}, {-32768, 300, 7}};
    std::mt19937 rng(21);
    std::vector<int32_t> in(130000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = i % 9973 == 0 ? int32_t(rng()) : int32_t(rng() % 80001) - 40000;  // now and then any 32-bit value
    const int32_t blocks[] = {1, 7, 256, 4096, 333};
    for (const Case& c : cases) {
        std::vector<int32_t> out[2];
        std::vector<cChorus::Voice> voices[2];
        for (int path = 0; path < 2; ++path) {
            inFreshThread([&] {  // the same random sequence for both
                auto chorus = std::make_unique<cChorus>();
                chorus->setSpeed(c.speed);
                chorus->setVolume(c.volume);
                chorus->setVoices(c.voices);
                out[path].resize(in.size());
                size_t at = 0;
                for (int b = 0; at < in.size(); ++b) {
                    const int32_t n = std::min<int32_t>(blocks[b % 5], int32_t(in.size() - at));
                    if (path == 0) {
                        // processOneByOne is the reference loop, and process is the wide path
                        // under test.
                        chorus->processOneByOne(in.data() + at, out[path].data() + at, n);
                    } else {
                        chorus->process(in.data() + at, out[path].data() + at, n);
                    }
                    at += size_t(n);
                    // The state of every one of the kVoices voices is recorded after each block,
                    // including voices that are not heard.
                    for (int k = 0; k < cChorus::kVoices; ++k) voices[path].push_back(chorus->voice(k));
                }
            });
        }
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " voices " << c.voices);
        ASSERT_EQ(out[1], out[0]);
        ASSERT_EQ(voices[1].size(), voices[0].size());
        for (size_t i = 0; i < voices[0].size(); ++i) {
            ASSERT_EQ(voices[1][i].position, voices[0][i].position) << i;
            ASSERT_EQ(voices[1][i].velocity, voices[0][i].velocity) << i;
            ASSERT_EQ(voices[1][i].countdown, voices[0][i].countdown) << i;
            ASSERT_EQ(voices[1][i].smoothed, voices[0][i].smoothed) << i;
        }
    }
}

// ---- Sweep filter

TEST_F(StageTest, SweepSetters) {
    inFreshThread([&] {
        ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
        cSweep* s = sweep();
        // The speed before any setter is called.
        EXPECT_EQ(s->speed(), 4);
        // The speed setter's mapping includes a negative result, which runs the phase backwards.
        const std::pair<int32_t, int32_t> speeds[] = {{100, 1}, {1000, 16}, {99, 1}, {50, 0}, {-100, -1}};
        for (auto [v, e] : speeds) {
            DPFX_Sweep_SetSpeed(v);
            EXPECT_EQ(s->speed(), e) << v;
        }
        // Depth is v·8192/1000, clamped to 0..8192: 500 gives 4096.
        const std::pair<int32_t, int32_t> depths[] = {{1000, 8192}, {5000, 8192}, {-1, 0}, {500, 4096}};
        for (auto [v, e] : depths) {
            DPFX_Sweep_SetDepth(v);
            EXPECT_EQ(s->depth(), e) << v;
        }
        // Resonance is v·0.7/1000, clamped to 0..0.7: 500 gives 0.35.
        const std::pair<int32_t, float> resonances[] = {{1000, 0.7f}, {2000, 0.7f}, {-5, 0.0f}, {500, 0.35f}};
        for (auto [v, e] : resonances) {
            DPFX_Sweep_SetResonance(v);
            EXPECT_FLOAT_EQ(s->resonance(), e) << v;
        }
    });
}

TEST(SweepTable, EntriesAndCutoffs) {
    cSweep s;
    // Entry 8191 is the entry used at depth 0.
    const cSweep::Coefficients& c = s.entry(8191);
    const float b[] = {0, 0, 0.000992f, 0.00327f, 0.000678f};
    const float a[] = {1, -3.2426f, 4.0016f, -2.2208f, 0.4668f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(c.b[i], b[i], 0.000005) << "b" << i;
        EXPECT_NEAR(c.a[i], a[i], 0.00006) << "a" << i;
    }
    // cutoffOf maps an entry to Hz: entry 0 gives 190, entry 8191 gives about 2046, and the last
    // entry stays just under 22050.
    EXPECT_NEAR(cSweep::cutoffOf(8191), 2046.2f, 0.1f);
    EXPECT_FLOAT_EQ(cSweep::cutoffOf(0), 190.0f);
    EXPECT_LT(cSweep::cutoffOf(cSweep::kEntries - 1), 22050.0f);
    EXPECT_GT(cSweep::cutoffOf(cSweep::kEntries - 1), 21900.0f);
    // Every 97th entry is checked for finite coefficients.
    for (int e = 0; e < cSweep::kEntries; e += 97) {
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(std::isfinite(s.entry(e).b[i]) && std::isfinite(s.entry(e).a[i])) << e;
    }
    // The filter loop relies on this shape of every design: one sample of delay, a0 = 1.
    for (int e = 0; e < cSweep::kEntries; ++e) {
        ASSERT_EQ(s.entry(e).b[0], 0.0f) << e;
        ASSERT_EQ(s.entry(e).b[1], 0.0f) << e;
        ASSERT_EQ(s.entry(e).a[0], 1.0f) << e;
    }
}

TEST(SweepFilter, ConstantInputSettlesAtDepthZero) {
    cSweep s;
    s.setSpeed(1000);  // depth 0 keeps entry 8191 whatever the speed
    std::vector<float> x(20000, 1000.0f);
    s.process(x.data(), x.data(), 20000);
    // At entry 8191 a constant input settles to itself, so the DC gain is 1.
    EXPECT_NEAR(x.back(), 1000.0f, 0.1f);
    EXPECT_EQ(x[0], 0.0f);  // the table entries carry one extra sample of delay
}

// The filter against its difference equation written out with every term in order, over
// settings from still to fast and deep, blocks of several sizes, a reset in between, and
// inputs up to well past 16 bits: the same outputs (a sum that is exactly zero may differ in
// its sign only, which compares equal here and truncates alike).
TEST(SweepFilter, EqualsItsDifferenceEquation) {
    struct Case {
        int32_t depth, speed, resonance;
    };
    // The cases run from a still sweep to a fast and deep one, and include a negative speed.
    const Case cases[] = {{0, 100, 0}, {1000, 1000, 1000}, {600, 500, 300}, {1000, 4000, 700}, {300, -700, 500}};
    const int32_t blocks[] = {1, 3, 4096, 5, 700, 2};
    std::mt19937 rng(5);
    std::vector<float> in(40000);
    // Inputs lie in ±60000, beyond the 16-bit range.
    for (float& v : in) v = float(int32_t(rng() % 120001) - 60000);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " speed " << c.speed << " resonance " << c.resonance);
        // fast runs the blocks; plain is never processed and supplies only the speed, resonance
        // and table for the reference.
        cSweep fast, plain;
        for (cSweep* s : {&fast, &plain}) {
            s->setDepth(c.depth);
            s->setSpeed(c.speed);
            s->setResonance(c.resonance);
        }
        std::vector<float> got(in.size());
        size_t at = 0;
        for (int b = 0; at < in.size(); ++b) {
            const int32_t n = std::min<int32_t>(blocks[b % std::size(blocks)], int32_t(in.size() - at));
            // The reference loop uses the same condition, so resets fall on the same blocks in
            // both.
            if (at > 20000 && at - size_t(n) <= 20000) fast.reset();
            fast.process(in.data() + at, got.data() + at, n);
            at += size_t(n);
        }
        float u[5] = {}, y[5] = {}, previous = 0.0f;
        // The phase starts at 0, wraps as a uint32 and is not reset, as reset keeps the phase.
        uint32_t phase = 0;
        at = 0;
        for (int b = 0; at < in.size(); ++b) {
            const int32_t n = std::min<int32_t>(blocks[b % std::size(blocks)], int32_t(in.size() - at));
            // Only the histories are cleared here; previous is kept.
            if (at > 20000 && at - size_t(n) <= 20000) std::fill(u, u + 5, 0.0f), std::fill(y, y + 5, 0.0f);
            for (size_t i = at; i < at + size_t(n); ++i) {
                // The phase advances before the lookup, so the first sample already uses phase =
                // speed.
                phase += uint32_t(plain.speed());
                const cSweep::Coefficients& k = plain.entry(plain.entryAt(phase));
                // Shifts both histories by one, so that u[1..4] and y[1..4] hold the four samples
                // before this one.
                std::copy_backward(u, u + 4, u + 5);
                std::copy_backward(y, y + 4, y + 5);
                // The previous output, scaled by the resonance, is fed back. The small constant is
                // added so that the sum matches the filter's own exactly.
                u[0] = in[i] - previous * plain.resonance() + 1e-14f;
                float sum = k.b[0] * u[0];
                // Terms are added in order of j, with the b term before the a term, because the
                // comparison below is exact.
                for (int j = 1; j <= 4; ++j) sum = sum + k.b[j] * u[j] - k.a[j] * y[j];
                y[0] = sum * (1.0f / k.a[0]);
                previous = y[0];
                ASSERT_EQ(got[i], y[0]) << i;
            }
            at += size_t(n);
        }
    }
}

TEST(SweepFilter, LfoPeriodAndResetKeepsPhase) {
    // Depth 1000, so entryAt changes with the phase.
    cSweep s;
    s.setDepth(1000);
    // Speed 4: one cycle is 2^20 phase units, 262144 samples.
    for (uint32_t p = 0; p < (1u << 20); p += 4 * 997) {
        // Adding 2^20 phase units, one full cycle, gives the same entry.
        ASSERT_EQ(s.entryAt(p), s.entryAt(p + 4u * 262144u)) << p;
    }
    // 4·65536 = 2^18 phase units is a quarter of a cycle, which lands on a different entry.
    EXPECT_NE(s.entryAt(0), s.entryAt(4u * 65536u));
    std::vector<float> x(1000, 100.0f);
    s.process(x.data(), x.data(), 1000);
    const uint32_t phase = s.phase();
    // At speed 4, 1000 samples advance the phase by 4000.
    EXPECT_EQ(phase, 4000u);
    s.reset();
    EXPECT_EQ(s.phase(), phase);
}

}  // namespace
}  // namespace yx::padfx::test
