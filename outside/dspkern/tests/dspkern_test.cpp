#include "outside/dspkern/dspkern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "outside/dspkern/filters.h"
#include "outside/dspkern/tests/fixtures.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::dsp {
namespace {

using namespace yx::dsp::testing;

class DspkernTest : public ::testing::Test {
  protected:
    void SetUp() override { neutralAll(); }
    void TearDown() override { neutralAll(); }
};

TEST_F(DspkernTest, EffectsOffOrNeutralAreBitExact) {
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"all off", [] {}},
        {"equaliser flat", [] { StereoEqualizer_Enable(&kOn); Equalizer_Enable(&kOn); }},
        {"compressor neutral", [] { StereoCompressor_Enable(&kOn); }},
        {"width 0", [] { StereoWide_Enable(&kOn); StereoWide_SetSpread(0); }},
        {"master 500", [] { StereoMaster_SetVolume(500); Master_SetVolume(500); }},
        {"off effects with odd values", [] {
             StereoWide_SetSpread(1000); StereoCompressor_SetDrive(1000); StereoEqualizer_SetGain(3, 1.0f);
             Equalizer_SetGain(4, 0.0f); MultiTap_SetFeedback(1000); }},
    };
    const std::vector<int16_t> in = noise(2 * 9001, 7, 32767);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neutralAll();
        c.set();
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(renderStereo(in), in);
            EXPECT_EQ(renderMono(in), in);
        }
    }
}

// Renders `in` whole and split at `cut`, from cleared state each time.
void expectSplitEqualsWhole(const std::vector<int16_t>& in, size_t cut, bool stereoHalf) {
    auto render = [&](const std::vector<int16_t>& v) { return stereoHalf ? renderStereo(v) : renderMono(v); };
    stereoHalf ? FX_ClearStereo() : FX_Clear();
    const std::vector<int16_t> whole = render(in);
    stereoHalf ? FX_ClearStereo() : FX_Clear();
    std::vector<int16_t> split = render({in.begin(), in.begin() + cut});
    const std::vector<int16_t> rest = render({in.begin() + cut, in.end()});
    split.insert(split.end(), rest.begin(), rest.end());
    EXPECT_EQ(split, whole);
    // A clear drops the tail: silence stays silent.
    stereoHalf ? FX_ClearStereo() : FX_Clear();
    const std::vector<int16_t> tail = render(std::vector<int16_t>(in.size(), 0));
    EXPECT_FALSE(tail.empty());
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(DspkernTest, TailsCarryAcrossRendersAndClearDropsThem) {
    std::vector<int16_t> impulse(30000, 0);
    impulse[10] = 20000;
    {
        SCOPED_TRACE("echo");
        MultiTap_Enable(&kOn);
        MultiTap_SetPattern(4);
        MultiTap_SetDelayTime(1500);
        expectSplitEqualsWhole(impulse, 2345, false);
        MultiTap_Enable(&kOff);
    }
    {
        SCOPED_TRACE("stereo equaliser, compressor and pitch");
        StereoEqualizer_Enable(&kOn);
        StereoEqualizer_SetGain(1, 1.0f);
        StereoCompressor_Enable(&kOn);
        StereoCompressor_SetDrive(800);
        StereoPitch_Enable(&kOn);
        StereoPitch_SetPitch(700);
        expectSplitEqualsWhole(impulse, 2346, true);
    }
}

// A band cuts by up to 12 dB; a band that lifts lowers the rest of the sound by as much
// instead, so nothing comes out louder than it went in.
TEST_F(DspkernTest, EqualiserBandGainFollowsTheLaw) {
    // Peaks are measured at their centre, the shelves deep inside their shelf; the far
    // frequency lies three octaves or more away from the band.
    struct Case {
        int band;
        double hz, farHz;
    };
    const Case bands[] = {{0, 15, 8000},  {1, 80, 8000},   {2, 160, 8000}, {3, 320, 8000}, {4, 640, 8000},
                          {5, 1100, 100}, {6, 2200, 100}, {7, 4500, 100}, {8, 9000, 100}, {9, 20000, 100}};
    const float gains[] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (const Case& b : bands) {
        const std::vector<int16_t> in = stereoSine(b.hz, -30, 44100), far = stereoSine(b.farHz, -30, 44100);
        const double ref = rmsDb(in, 2, 0, 22050), farRef = rmsDb(far, 2, 0, 22050);
        for (float g : gains) {
            SCOPED_TRACE(::testing::Message() << "band " << b.band << " gain " << g);
            const double db = (g - 0.5) * 24.0;
            neutralAll();
            StereoEqualizer_Enable(&kOn);
            StereoEqualizer_SetGain(b.band, g);
            EXPECT_NEAR(rmsDb(renderStereo(in), 2, 0, 22050) - ref, std::min(0.0, db), 0.5);
            FX_ClearStereo();
            EXPECT_NEAR(rmsDb(renderStereo(far), 2, 0, 22050) - farRef, std::min(0.0, -db), 1.0);
        }
    }
}

// Every stage that can add gain, at its loudest: a sound peaking at 30000 never comes out at
// full scale, and a run of loud sound is not flattened into clipped samples.
TEST_F(DspkernTest, NoStageClipsByItsOwnGain) {
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"stereo equaliser all up", [] {
             StereoEqualizer_Enable(&kOn);
             for (int b = 0; b < 10; ++b) StereoEqualizer_SetGain(b, 1.0f);
         }},
        {"stereo equaliser bass up", [] {
             StereoEqualizer_Enable(&kOn);
             StereoEqualizer_SetGain(0, 0.7f), StereoEqualizer_SetGain(1, 0.65f), StereoEqualizer_SetGain(2, 0.55f);
         }},
        {"compressor make-up", [] { StereoCompressor_Enable(&kOn); StereoCompressor_SetGain(1000); }},
        {"width", [] { StereoWide_Enable(&kOn); StereoWide_SetSpread(1000); }},
        {"stereo master", [] { StereoMaster_SetVolume(1000); }},
        {"mono equaliser", [] { Equalizer_Enable(&kOn); Equalizer_SetGain(3, 1.0f); }},
        {"overdrive", [] { Exciter_Enable(&kOn); Exciter_SetDrive(1000); }},
        {"echo", [] { MultiTap_Enable(&kOn); MultiTap_SetFeedback(1000); MultiTap_SetFXVolume(1000); MultiTap_SetDelayTime(300); }},
        {"chorus", [] { Chorus_Enable(&kOn); Chorus_SetVolume(1000); Chorus_SetVoices(1); }},
        {"sweep", [] { Sweep_Enable(&kOn); Sweep_SetResonance(1000); }},
        {"mono master", [] { Master_SetVolume(1000); }},
    };
    const std::vector<int16_t> loud = stereoSine(110, 20 * std::log10(30000.0 / 32767.0), 30000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neutralAll();
        c.set();
        for (const std::vector<int16_t>& out : {renderStereo(loud), renderMono(loud)}) {
            ASSERT_EQ(out.size(), loud.size());
            int peak = 0, run = 0, longest = 0;
            for (int16_t v : out) {
                peak = std::max(peak, std::abs(int(v)));
                run = std::abs(int(v)) >= 32767 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            EXPECT_LE(peak, 32000);
            EXPECT_EQ(longest, 0);
        }
    }
}
TEST_F(DspkernTest, EqualiserIgnoresBadBandsAndNan) {
    StereoEqualizer_Enable(&kOn);
    StereoEqualizer_SetGain(-1, 1.0f);
    StereoEqualizer_SetGain(10, 1.0f);
    StereoEqualizer_SetGain(4, std::nanf(""));
    const std::vector<int16_t> in = noise(4000, 3);
    EXPECT_EQ(renderStereo(in), in);
}

// The compressor narrows the dynamics and keeps the loudness: a sound under its threshold
// passes as it was; a song of loud and quiet passages comes out with the passages closer in
// level and, once its make-up gain has followed the song for a second, as loud as it went in.
TEST_F(DspkernTest, CompressorNarrowsTheDynamicsAndKeepsTheLoudness) {
    StereoCompressor_Enable(&kOn);
    StereoCompressor_SetDrive(1000);
    const std::vector<int16_t> quiet = stereoSine(1000, -40, 44100);
    EXPECT_NEAR(rmsDb(renderStereo(quiet), 2, 0, 22050), rmsDb(quiet, 2, 0, 22050), 0.1);

    // Eight seconds of half-second passages, loud (-6 dBFS) and quiet (-26 dBFS) in turn.
    constexpr int32_t kPassage = 22050, kPassages = 16;
    std::vector<int16_t> song;
    for (int32_t p = 0; p < kPassages; ++p) {
        const std::vector<int16_t> part = stereoSine(220 * (1 + p % 3), p % 2 ? -26 : -6, kPassage);
        song.insert(song.end(), part.begin(), part.end());
    }
    const struct {
        int32_t drive, speed;
    } settings[] = {{1000, 500}, {500, 500}, {500, 1000}, {800, 0}};
    for (const auto& c : settings) {
        SCOPED_TRACE(::testing::Message() << "drive " << c.drive << ", speed " << c.speed);
        FX_ClearStereo();
        StereoCompressor_SetDrive(c.drive);
        StereoCompressor_SetSpeed(c.speed);
        const std::vector<int16_t> out = renderStereo(song);
        ASSERT_EQ(out.size(), song.size());
        // The level of the loud and the quiet passages from the third second on.
        const auto level = [&](const std::vector<int16_t>& v, int loud) {
            double sum = 0;
            size_t n = 0;
            for (int32_t p = 4; p < kPassages; ++p) {
                if (p % 2 == loud) continue;
                for (size_t i = size_t(p) * kPassage * 2 + kPassage / 2; i < size_t(p + 1) * kPassage * 2; ++i, ++n) sum += double(v[i]) * v[i];
            }
            return 10 * std::log10(sum / double(n) / (32767.0 * 32767.0));
        };
        const double inSpread = level(song, 1) - level(song, 0), outSpread = level(out, 1) - level(out, 0);
        EXPECT_LT(outSpread, inSpread - 3) << "the passages came no closer";
        EXPECT_NEAR(rmsDb(out, 2, 0, 2 * 44100), rmsDb(song, 2, 0, 2 * 44100), 1.0) << "the loudness was not kept";
    }
}

TEST_F(DspkernTest, WidthAndMasterValues) {
    std::vector<int16_t> in = {1000, -3000, 100, -100, 20000, -20000, 3000, -3000};
    struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {"width 0 leaves the image", [] { StereoWide_Enable(&kOn); StereoWide_SetSpread(0); }, in},
        {"width 1000 doubles the side", [] { StereoWide_Enable(&kOn); StereoWide_SetSpread(1000); },
         {3000, -5000, 200, -200, 32000, -32000, 4800, -4800}},
        {"master 0 is silence", [] { StereoMaster_SetVolume(0); }, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"master 1000 doubles under the ceiling", [] { StereoMaster_SetVolume(1000); },
         {2000, -6000, 200, -200, 32000, -32000, 4800, -4800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neutralAll();
        c.set();
        EXPECT_EQ(renderStereo(in), c.expected);
    }
}

// The width gives a centred sound a side of its own from 10 ms on, and keeps its middle.
TEST_F(DspkernTest, WidthSpreadsACentredSound) {
    const std::vector<int16_t> in = stereoSine(440, -12, 4410);
    for (int32_t spread : {250, 500, 1000}) {
        SCOPED_TRACE(spread);
        neutralAll();
        StereoWide_Enable(&kOn);
        StereoWide_SetSpread(spread);
        const std::vector<int16_t> out = renderStereo(in);
        ASSERT_EQ(out.size(), in.size());
        double side = 0;
        for (size_t f = 0; f < in.size() / 2; ++f) {
            EXPECT_NEAR(out[2 * f] + out[2 * f + 1], in[2 * f] + in[2 * f + 1], 2) << f;
            if (f < 441) {
                EXPECT_EQ(out[2 * f], out[2 * f + 1]) << f;
            }
            side += std::abs(out[2 * f] - out[2 * f + 1]);
        }
        EXPECT_GT(side / double(in.size() / 2 - 441), 300.0 * spread / 1000);
    }
}

TEST_F(DspkernTest, PredictedLengthEqualsValuesWritten) {
    const int32_t pitches[] = {0, 1, 250, 499, 500, 571, 999, 1000};
    const int32_t frames[] = {1, 3, 7, 2047, 2049, 4097, 333, 1, 5, 10001};
    StereoPitch_Enable(&kOn);
    for (int32_t p : pitches) {
        SCOPED_TRACE(p);
        StereoPitch_SetPitch(p);
        FX_ClearStereo();
        for (int32_t f : frames) {
            const int32_t n = 2 * f;
            const std::vector<int16_t> in = noise(n, f);
            ASSERT_EQ(FX_SetStereoBufferLen(&n), 1);
            const int32_t predicted = FX_GetNewStereoBufferLen();
            std::vector<int16_t> out(predicted + 2, 0x5555);
            EXPECT_EQ(FX_RenderStereo(in.data(), out.data()), predicted) << f;
            EXPECT_EQ(out[predicted], 0x5555) << f;
        }
    }
}

// Upward zero crossings of the left channel, interpolated: the tone's frequency at 44.1 kHz.
double leftFrequency(const std::vector<int16_t>& v) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 2; i + 1 < v.size(); i += 2) {
        if (v[i - 2] < 0 && v[i] >= 0) {
            const double at = double(i / 2 - 1) + double(-v[i - 2]) / double(v[i] - v[i - 2]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0;
}

// The sound as heard at a playback rate: a song tempo's rate (77 and 103 BPM at base 90, 120,
// 128, 144 and 160 at base 140) gives the length and the pitch of that tempo exactly.
TEST_F(DspkernTest, PitchAtARateGivesTheLengthAndPitchHeardAtThatRate) {
    const int32_t rates[] = {37730, 37800, 40320, 44100, 45360, 50400, 50470};
    const int32_t frames = 88200;
    const std::vector<int16_t> in = stereoSine(1000, -6, frames);
    StereoPitch_Enable(&kOn);
    for (int32_t rate : rates) {
        SCOPED_TRACE(rate);
        FX_ClearStereo();
        StereoPitch_SetRate(rate);
        const std::vector<int16_t> out = renderStereo(in);
        EXPECT_NEAR(double(out.size() / 2), frames * 44100.0 / rate, 3.0);
        const double cents = 1200 * std::log2(leftFrequency(out) / (1000.0 * rate / 44100));
        EXPECT_NEAR(cents, 0, 0.1);
    }
}

// At the neutral pitch every output falls on an input frame: the sound passes whole, with
// nothing held back for an interpolation it does not need (an export keeps its last frames).
TEST_F(DspkernTest, PitchFiveHundredPassesTheSoundWhole) {
    StereoPitch_Enable(&kOn);
    const std::vector<int16_t> in = noise(2 * 5000, 11, 32767);
    const std::vector<int16_t> out = renderStereo(in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out, in);
}

TEST_F(DspkernTest, RefusedCallsLeaveTheDestinationUntouched) {
    const int32_t bad[] = {0, -5, 3};
    for (int32_t n : bad) EXPECT_EQ(FX_SetStereoBufferLen(&n), 0) << n;
    EXPECT_EQ(FX_SetStereoBufferLen(nullptr), 0);
    const int32_t zero = 0;
    EXPECT_EQ(FX_SetBufferLen(&zero), 0);

    // Pitch below 500 lengthens the sound: refused in place, accepted into room for it.
    StereoPitch_Enable(&kOn);
    StereoPitch_SetPitch(0);
    std::vector<int16_t> buf = noise(2000, 5);
    const std::vector<int16_t> before = buf;
    const int32_t n = 2000;
    ASSERT_EQ(FX_SetStereoBufferLen(&n), 1);
    EXPECT_GT(FX_GetNewStereoBufferLen(), n);
    EXPECT_EQ(FX_RenderStereo(buf.data(), buf.data()), 0);
    EXPECT_EQ(buf, before);
    std::vector<int16_t> out(100);
    EXPECT_EQ(FX_RenderStereoInto(buf.data(), n, out.data(), 100), 0);
    out.resize(FX_GetNewStereoBufferLen());
    EXPECT_EQ(FX_RenderStereoInto(buf.data(), n, out.data(), static_cast<int32_t>(out.size())), static_cast<int32_t>(out.size()));
}

TEST_F(DspkernTest, MonoChainStaysFiniteAndLengthPreservingWithEverythingOn) {
    for (auto f : {Equalizer_Enable, Exciter_Enable, MultiTap_Enable, Sweep_Enable, Chorus_Enable}) f(&kOn);
    Equalizer_SetGain(5, 0.9f);
    MultiTap_SetFeedback(1000);
    MultiTap_SetDelayTime(100000);  // clamped
    Chorus_SetVoices(8);
    Sweep_SetResonance(1000);
    Sweep_Sync();
    const std::vector<int16_t> in = noise(44100, 9, 32767);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(renderMono(in).size(), in.size());
}

// The chorus reads its ring at a place just behind the write place; a place a hair before the
// ring's start, which rounds up to the ring's size in single precision, read past its end.
TEST(DspkernRing, ATapJustBeforeTheStartReadsInsideTheRing) {
    struct Case {
        float place;
        int32_t index;
        float frac;
    };
    const Case cases[] = {{0.0f, 0, 0.0f},          {2.5f, 2, 0.5f},     {-1.0f, 4095, 0.0f},
                          {-0.25f, 4095, 0.75f},    {-1e-6f, 0, 0.0f},   {-6e-5f, 0, 0.0f},
                          {4095.75f, 4095, 0.75f}};
    for (const Case& c : cases) {
        const RingTap t = ringTap(c.place, 4096);
        EXPECT_EQ(t.index, c.index) << c.place;
        EXPECT_NEAR(t.frac, c.frac, 1e-3) << c.place;
        EXPECT_GE(t.index, 0);
        EXPECT_LT(t.index, 4096);
    }
}

TEST_F(DspkernTest, EchoTapsFollowTheirPatterns) {
    struct Tap {
        int multiple;
        int16_t value;  // 10000 x weight / 255
    };
    struct Case {
        int pattern;
        std::vector<Tap> taps;
    };
    const Case cases[] = {
        {1, {{1, 9412}}},
        {2, {{1, 3765}, {2, 9412}}},
        {3, {{3, 3765}, {4, 9412}}},
        {4, {{1, 9412}, {2, 2510}, {4, 5020}, {5, 1255}}},
        {5, {{2, 2510}, {3, 5020}, {4, 7529}, {5, 9412}}},
    };
    const int32_t delay = 100;
    std::vector<int16_t> impulse(800, 0);
    impulse[0] = 10000;
    MultiTap_Enable(&kOn);
    MultiTap_SetDelayTime(delay);
    MultiTap_SetFeedback(0);
    MultiTap_SetFXVolume(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        MultiTap_SetPattern(c.pattern);
        FX_Clear();
        const std::vector<int16_t> out = renderMono(impulse);
        std::vector<int16_t> want(impulse.size(), 0);
        want[0] = 10000;
        for (const Tap& t : c.taps) want[t.multiple * delay] = t.value;
        EXPECT_EQ(out, want);
    }
    MultiTap_SetPattern(0);  // ignored
    MultiTap_SetPattern(6);
    FX_Clear();
    EXPECT_EQ(renderMono(impulse)[5 * delay], 9412);
}

TEST_F(DspkernTest, EchoLoopGainStaysAtNineTenthsAtFullFeedback) {
    MultiTap_Enable(&kOn);
    MultiTap_SetPattern(1);
    MultiTap_SetDelayTime(50);
    MultiTap_SetFeedback(5000);  // above the range: the loop still keeps its bound
    MultiTap_SetFXVolume(1000);
    std::vector<int16_t> impulse(50 * 40, 0);
    impulse[0] = 20000;
    const std::vector<int16_t> out = renderMono(impulse);
    for (int k = 2; k < 40; ++k) {
        const double ratio = double(out[k * 50]) / out[(k - 1) * 50];
        EXPECT_NEAR(ratio, 0.9, 2.0 / out[(k - 1) * 50] + 1e-3) << k;
    }
}

TEST_F(DspkernTest, SweepSyncRestartsTheSweepFromTheSamePhase) {
    Sweep_Enable(&kOn);
    Sweep_SetSpeed(1000);
    Sweep_SetDepth(1000);
    const std::vector<int16_t> in = noise(20000, 4, 8000);
    Sweep_Sync();
    FX_Clear();
    const std::vector<int16_t> first = renderMono(in);
    FX_Clear();
    const std::vector<int16_t> drifted = renderMono(in);  // the sweep went on
    Sweep_Sync();
    FX_Clear();
    const std::vector<int16_t> synced = renderMono(in);
    EXPECT_NE(first, drifted);
    EXPECT_EQ(first, synced);
}

// At the effect page's start values (filter 500, drive 241) the overdrive leaves a low tone as
// it is, lifts a quiet high one and holds a loud high one back: brighter and rougher.
TEST_F(DspkernTest, TheOverdriveLiftsAndSaturatesTheHighBandOnly) {
    struct Case {
        double hz, dbfs, leastDb, mostDb;
    };
    const Case cases[] = {{150, -12, -0.5, 0.5}, {6000, -30, 4.0, 8.0}, {6000, -3, -2.0, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hz << " Hz at " << c.dbfs << " dBFS");
        neutralAll();
        Exciter_SetFilter(500);
        Exciter_SetDrive(241);
        Exciter_Enable(&kOn);
        std::vector<int16_t> in(22050);
        const double a = 32767.0 * std::pow(10.0, c.dbfs / 20.0);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<int16_t>(std::lround(a * std::sin(2 * std::numbers::pi * c.hz * double(i) / 44100.0)));
        const std::vector<int16_t> out = renderMono(in);
        ASSERT_EQ(out.size(), in.size());
        const double change = rmsDb(out, 1, 0, 4410) - rmsDb(in, 1, 0, 4410);
        EXPECT_GE(change, c.leastDb);
        EXPECT_LE(change, c.mostDb);
    }
}

// Held at its middle (depth 0), the sweep is a low-pass 3 dB down at 2 kHz: the low notes of
// a loop pass, its high ones are cut.
TEST_F(DspkernTest, TheSweepHeldInTheMiddleCutsAboveTwoKilohertz) {
    struct Case {
        double hz, leastDb, mostDb;
    };
    const Case cases[] = {{200, -0.5, 0.2}, {500, -1.0, 0.2}, {2000, -4.0, -2.0}, {8000, -60.0, -20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        neutralAll();
        Sweep_Enable(&kOn);
        Sweep_SetDepth(0);
        Sweep_SetResonance(0);
        std::vector<int16_t> in(22050);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * c.hz * double(i) / 44100.0)));
        const std::vector<int16_t> out = renderMono(in);
        ASSERT_EQ(out.size(), in.size());
        const double change = rmsDb(out, 1, 0, 4410) - rmsDb(in, 1, 0, 4410);
        EXPECT_GE(change, c.leastDb);
        EXPECT_LE(change, c.mostDb);
    }
}

// At the effect page's start values (depth 500, resonance 400, speed 100) the sweep is heard
// as a sweep: a tone above its middle comes and goes as the cut-off swings past it, about
// once every two seconds, lifted a little by the resonance as it passes; held at depth 0
// the same tone stays at one level.
TEST_F(DspkernTest, TheSweepAtItsStartValuesSwingsItsCutOffPastATone) {
    struct Case {
        int32_t depth;
        double leastSwingDb, mostSwingDb;
    };
    const Case cases[] = {{500, 12.0, 60.0}, {0, 0.0, 1.0}};
    constexpr size_t kWindow = 2205;  // 50 ms
    std::vector<int16_t> in(44100 * 9 / 4);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * 3000.0 * double(i) / 44100.0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        neutralAll();
        Sweep_SetDepth(c.depth);
        Sweep_SetResonance(400);
        Sweep_SetSpeed(100);
        Sweep_Enable(&kOn);
        Sweep_Sync();
        const std::vector<int16_t> out = renderMono(in);
        ASSERT_EQ(out.size(), in.size());
        double loudest = -200, quietest = 0;
        for (size_t at = kWindow; at + kWindow <= out.size(); at += kWindow) {
            const std::vector<int16_t> window(out.begin() + std::ptrdiff_t(at), out.begin() + std::ptrdiff_t(at + kWindow));
            const double db = rmsDb(window, 1, 0, 0);
            loudest = std::max(loudest, db);
            quietest = std::min(quietest, db);
        }
        EXPECT_GE(loudest - quietest, c.leastSwingDb);
        EXPECT_LE(loudest - quietest, c.mostSwingDb);
        EXPECT_LT(loudest, rmsDb(in, 1, 0, 0) + 6.0);  // the resonance's lift at the cut-off
    }
}

class DspkernReverbTest : public DspkernTest {
  protected:
    sys::testing::ScopedTestRoot root_;
};

TEST_F(DspkernReverbTest, ReverbDecaysFromTheLoadedFileAndRefusesBadFiles) {
    struct BadCase {
        const char* name;
        const char* text;  // nullptr: missing file
    };
    const BadCase bad[] = {{"missing", nullptr}, {"empty", ""}, {"truncated", "16\n397 457 523"}, {"words", "hello world"}};
    for (const BadCase& b : bad) {
        SCOPED_TRACE(b.name);
        if (b.text) root_.writeNative("bad.dat", b.text);
        EXPECT_EQ(FX_LoadPattern(b.text ? "c:\\bad.dat" : "c:\\nothere.dat"), 0);
        EXPECT_EQ(MasterVerb_SetColor(3), 0);
    }
    // Without a file the reverb adds nothing.
    MasterVerb_Enable(&kOn);
    std::vector<int16_t> impulse(20000, 0);
    impulse[0] = 30000;
    EXPECT_EQ(renderMono(impulse), impulse);

    root_.writeNative("WINDOWS/SYSTEM/pattern.dat", constantsFile());
    ASSERT_EQ(FX_LoadPattern("c:\\windows\\system\\pattern.dat"), 1);
    const int32_t colours[] = {0, 6, -1};
    for (int32_t c : colours) EXPECT_EQ(MasterVerb_SetColor(c), 0) << c;
    for (int32_t colour = 1; colour <= 5; ++colour) {
        SCOPED_TRACE(colour);
        ASSERT_EQ(MasterVerb_SetColor(colour), 1);
        MasterVerb_SetTime(300);
        MasterVerb_SetFXVolume(1000);
        MasterVerb_SetPredelay(200 * colour);
        FX_Clear();
        std::vector<int16_t> out = renderMono(impulse);
        ASSERT_EQ(out.size(), impulse.size());
        int early = 0;
        for (size_t i = 1; i < out.size(); ++i) early = std::max(early, std::abs(int(out[i])));
        ASSERT_GT(early, 0);
        // Keep rendering silence until the tail is 60 dB below its early peak.
        const std::vector<int16_t> silence(4410, 0);
        int peak = early, blocks = 0;
        while (peak * 1000 > early && blocks < 400) {
            out = renderMono(silence);
            peak = 0;
            for (int16_t v : out) peak = std::max(peak, std::abs(int(v)));
            ++blocks;
        }
        EXPECT_LT(blocks, 400);
        // The network is still healthy (a NaN in it would write zeros): it rings again.
        std::vector<int16_t> again = renderMono(impulse);
        EXPECT_GT(*std::max_element(again.begin() + 1, again.end()), early / 4);
    }
    FX_Clear();
    expectSplitEqualsWhole(impulse, 777, false);
}

}  // namespace
}  // namespace yx::dsp
