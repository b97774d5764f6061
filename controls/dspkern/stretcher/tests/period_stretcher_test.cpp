#include "controls/dspkern/stretcher/period_stretcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <numbers>
#include <vector>

#include "engine/stretch/tests/spectrum.h"

namespace yx::effectstudio {
namespace {

// A harmonic tone with a fixed period of `period` samples.
std::vector<int16_t> harmonicTone(double period, int32_t n, double amplitude = 9000.0) {
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double ph = 2.0 * std::numbers::pi * i / period;
        s[i] = static_cast<int16_t>(amplitude * (std::sin(ph) + 0.4 * std::sin(2 * ph) + 0.2 * std::sin(3 * ph)));
    }
    return s;
}

// Mean distance between upward zero crossings (interpolated) in v[from .. to).
double measuredPeriod(const std::vector<int16_t>& v, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (v[i - 1] < 0 && v[i] >= 0) {
            const double at = (i - 1) + static_cast<double>(-v[i - 1]) / (v[i] - v[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (last - first) / (crossings - 1) : 0.0;
}

std::vector<int16_t> pullAll(PeriodStretcher& s, int32_t n, int32_t piece = 1000) {
    std::vector<int16_t> out(static_cast<size_t>(n));
    for (int32_t at = 0; at < n; at += piece) EXPECT_EQ(s.Generate(out.data() + at, std::min(piece, n - at)), 0);
    return out;
}

// Index one past the last sample whose magnitude exceeds `floor`.
size_t soundEnd(const std::vector<int16_t>& v, int floor = 200) {
    for (size_t i = v.size(); i > 0; --i)
        if (std::abs(v[i - 1]) > floor) return i;
    return 0;
}

TEST(PeriodStretcher, FactorOneReproducesAPeriodicTone) {
    const auto tone = harmonicTone(441, 44100);
    PeriodStretcher s;
    ASSERT_EQ(s.Analyse(tone.data(), 44100), 0);
    const auto out = pullAll(s, 44100, 777);
    // Blends of identical periods give the tone back up to rounding.
    int worst = 0;
    for (size_t i = 0; i < 40000; ++i) worst = std::max(worst, std::abs(out[i] - tone[i]));
    EXPECT_LE(worst, 4);
}

TEST(PeriodStretcher, FactorChangesThePitchAndKeepsTheLength) {
    struct Case {
        float factor;
        double period;
    };
    for (const Case c : {Case{2.0f, 220.5}, Case{0.5f, 882.0}}) {
        SCOPED_TRACE(c.factor);
        const int32_t n = 44100;
        const auto tone = harmonicTone(441, n);
        PeriodStretcher s;
        s.SetFactor(c.factor);
        ASSERT_EQ(s.Analyse(tone.data(), n), 0);
        const auto out = pullAll(s, 2 * n, 1500);
        EXPECT_NEAR(measuredPeriod(out, 2000, 40000), c.period, c.period * 0.01);
        const double end = static_cast<double>(soundEnd(out));
        EXPECT_NEAR(end, n, n * 0.03);
    }
}

// Every transpose step of the effect studio, measured from outside on a pure tone and on an
// A minor chord: each note moves by 2^(n/12) within 5 cents, and nothing rumbles: the share
// of the sound below 60 Hz is no larger than the share the step moves there from the source,
// or stays 40 dB under the whole (the seams of these clean sounds leave faint broadband
// ticks, at most -46 dB below 60 Hz).
// The pieces pulled are of uneven sizes, as the studio's worker pulls them.
TEST(PeriodStretcher, EveryTransposeStepMovesEveryNoteByItsSemitones) {
    struct Sound {
        const char* name;
        std::vector<std::pair<double, double>> parts;
    };
    const Sound sounds[] = {{"1000 Hz", {{1000.0, 12000}}},
                            {"A minor", {{220.0, 7000}, {261.63, 7000}, {329.63, 7000}}}};
    constexpr size_t kSource = 80000, kWindow = 65536;
    constexpr double kQuietBelow = -40.0;
    for (const Sound& sound : sounds) {
        const std::vector<int16_t> source = stretch::test::tones(sound.parts, kSource);
        const stretch::test::Spectrum dry(source, 0, kWindow);
        PeriodStretcher s;
        ASSERT_EQ(s.Analyse(source.data(), static_cast<int32_t>(kSource)), 0);
        for (int n = -12; n <= 12; ++n) {
            SCOPED_TRACE(std::string(sound.name) + " " + std::to_string(n));
            if (n != 0)
                s.SetFactor(std::pow(2.0f, static_cast<float>(n) / 12.0f));
            else
                s.ResetFactor();
            s.Rewind();
            std::vector<int16_t> out(kSource);
            const int32_t pieces[] = {1024, 777, 4096, 333, 2000};
            for (size_t at = 0, k = 0; at < out.size(); ++k) {
                const int32_t piece = std::min<int32_t>(pieces[k % std::size(pieces)], static_cast<int32_t>(out.size() - at));
                ASSERT_EQ(s.Generate(out.data() + at, piece), 0);
                at += static_cast<size_t>(piece);
            }
            const stretch::test::Spectrum heard(out, 0, kWindow);
            const double ratio = std::pow(2.0, n / 12.0);
            for (const auto& [hz, amplitude] : sound.parts) {
                const double want = hz * ratio;
                EXPECT_NEAR(stretch::test::cents(heard.peakNear(want).first, want), 0.0, 5.0) << hz << " Hz";
            }
            EXPECT_LE(heard.shareBelowDb(60.0), std::max(dry.shareBelowDb(60.0 / ratio) + 3.0, kQuietBelow)) << "rumble";
        }
    }
}

TEST(PeriodStretcher, AFactorChangeBetweenPullsIsContinuous) {
    const auto tone = harmonicTone(441, 44100);
    PeriodStretcher s;
    s.SetFactor(1.5f);
    ASSERT_EQ(s.Analyse(tone.data(), 44100), 0);
    std::vector<int16_t> a(3000), b(3000);
    ASSERT_EQ(s.Generate(a.data(), 3000), 0);
    s.SetFactor(1.2f);
    ASSERT_EQ(s.Generate(b.data(), 3000), 0);
    int steepest = 0;
    for (size_t i = 1; i < a.size(); ++i) steepest = std::max(steepest, std::abs(a[i] - a[i - 1]));
    // The first value of the new pull interpolates from the last one of the old.
    EXPECT_LE(std::abs(b[0] - a.back()), steepest);
    EXPECT_NEAR(measuredPeriod(b, 100, 3000), 441 / 1.2, 441 / 1.2 * 0.01);
}

TEST(PeriodStretcher, TheEndIsFollowedBySilenceOrByTheStartAgain) {
    const int32_t n = 441 * 40;
    const auto tone = harmonicTone(441, n);
    PeriodStretcher once;
    ASSERT_EQ(once.Analyse(tone.data(), n), 0);
    const auto silent = pullAll(once, 3 * n);
    EXPECT_NEAR(static_cast<double>(soundEnd(silent, 0)), n, 200);

    PeriodStretcher looped;
    looped.SetLoop(true);
    ASSERT_EQ(looped.Analyse(tone.data(), n), 0);
    const auto out = pullAll(looped, 3 * n);
    EXPECT_EQ(soundEnd(out, 200), out.size());
    // A second pass starts with the first period, unblended.
    size_t restart = 0;
    for (size_t at = n - 500; at < static_cast<size_t>(n) + 500 && !restart; ++at) {
        bool same = true;
        for (size_t i = 0; i < 441 && same; ++i) same = out[at + i] == tone[i];
        if (same) restart = at;
    }
    EXPECT_NE(restart, 0u);
}

TEST(PeriodStretcher, RewindDropsWhatIsStaged) {
    const auto tone = harmonicTone(100, 20000);
    PeriodStretcher s;
    ASSERT_EQ(s.Analyse(tone.data(), 20000), 0);
    std::vector<int16_t> first(1234), mid(5000), again(1234);
    ASSERT_EQ(s.Generate(first.data(), 1234), 0);
    ASSERT_EQ(s.Generate(mid.data(), 5000), 0);
    s.Rewind();
    ASSERT_EQ(s.Generate(again.data(), 1234), 0);
    EXPECT_EQ(again, first);
}

TEST(PeriodStretcher, RefusesWithoutSampleOrCount) {
    PeriodStretcher s;
    int16_t out[16] = {};
    EXPECT_EQ(s.Generate(out, 16), PeriodStretcher::kNoSample);
    EXPECT_EQ(s.Analyse(nullptr, 10), PeriodStretcher::kNoSample);
    EXPECT_EQ(s.Analyse(out, 0), PeriodStretcher::kNoSample);
    EXPECT_EQ(s.Generate(out, 16), PeriodStretcher::kNoSample);
    const auto tone = harmonicTone(441, 4410);
    ASSERT_EQ(s.Analyse(tone.data(), 4410), 0);
    EXPECT_EQ(s.Generate(out, 0), PeriodStretcher::kBadCount);
    EXPECT_EQ(s.Generate(out, -5), PeriodStretcher::kBadCount);
    EXPECT_EQ(s.Generate(out, 16), 0);
}

TEST(PeriodStretcher, TakesOnlyFactorsAboveZeroUpToTen) {
    PeriodStretcher s;
    for (float f : {0.0f, 10.5f, -1.0f, std::nanf("")}) {
        s.SetFactor(f);
        EXPECT_EQ(s.factor(), 1.0f) << f;
    }
    s.SetFactor(10.0f);
    EXPECT_EQ(s.factor(), 10.0f);
    s.ResetFactor();
    EXPECT_EQ(s.factor(), 1.0f);
    // A large factor over a short sample still delivers every sample asked for.
    const auto tone = harmonicTone(441, 5000);
    ASSERT_EQ(s.Analyse(tone.data(), 5000), 0);
    s.SetFactor(10.0f);
    const auto out = pullAll(s, 9000, 4096);
    EXPECT_EQ(out.size(), 9000u);
}

}  // namespace
}  // namespace yx::effectstudio
