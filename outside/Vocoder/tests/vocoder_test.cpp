// The vocoder: what it reads, what its signal path does with a carrier and a modulator, and
// its state (files kept over refusals, writing, playback on the virtual device, any order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "outside/Vocoder/vocoder_core.h"
#include "platform/sound/device.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::vocoder {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The wave's data size is two bytes per sample; channels are interleaved as the vector gives them.
std::string waveBytes(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels) {
    const auto h = wav::canonicalHeader(wav::pcmFormat(rate, channels, 16), uint32_t(samples.size() * 2));
    std::string b(h.begin(), h.end());
    b.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    return b;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Samples are at the vocoder's rate kRate, so hz here matches hz in energyAt.
std::vector<float> tone(size_t n, double hz, double amplitude = 0.5) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = float(amplitude * std::sin(2 * kPi * hz * double(i) / kRate));
    return v;
}

// A fixed seed makes the noise repeatable; different seeds give the carrier and the modulator
// independent noise.
std::vector<float> noise(size_t n, uint32_t seed = 7) {
    std::mt19937 r(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v) x = d(r);
    return v;
}

// This is the mean square over [from, to); indices past the end of v add nothing but still count
// in the divisor.
double energy(const std::vector<float>& v, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to && i < v.size(); ++i) e += double(v[i]) * v[i];
    return e / double(to - from);
}

// Energy of v at one frequency (a single-bin correlation over the range).
double energyAt(const std::vector<float>& v, double hz, size_t from, size_t to) {
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        re += v[i] * std::cos(2 * kPi * hz * double(i) / kRate);
        im += v[i] * std::sin(2 * kPi * hz * double(i) / kRate);
    }
    // Only ratios of this value at different frequencies, or between two signals, are used, so its
    // scale does not matter.
    return (re * re + im * im) / double(to - from);
}

// The demo's carrier and modulator (the vocoder's start waves on the stage), vocoded at its
// start values and at the loudest the tool allows: the output never reaches full scale and
// has no run of clipped samples, and it is heard.
TEST(VocoderSignal, TheDemoStaysUnderFullScaleAtEverySetting) {
    auto stageFile = [](const char* name) {
        std::string path = YX_DEMO_STAGE;
        path += "/Yaxo/Yaxo/";
        path += name;
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<uint8_t> carrierFile = stageFile("carrier.wav"), modulatorFile = stageFile("modulator.wav");
    // Without the demo stage on this machine the test is skipped rather than failed.
    if (carrierFile.empty() || modulatorFile.empty()) GTEST_SKIP() << "no demo stage with the vocoder's waves";
    const auto carrier = decodeWave(carrierFile), modulator = decodeWave(modulatorFile);
    ASSERT_TRUE(carrier && modulator);
    struct Case {
        float volume, hiBoostDb;
        int32_t smearingMs;
    };
    // The cases include maximum volume (2) with maximum boost (18), and the extremes of smearing
    // (5 and 200 ms).
    const Case cases[] = {{1.0f, 0.0f, 20}, {1.0f, 9.0f, 20}, {2.0f, 18.0f, 5}, {2.0f, 0.0f, 200}, {0.5f, 18.0f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " boost " << c.hiBoostDb << " smearing " << c.smearingMs);
        Settings s;
        s.volume = c.volume;
        s.hiBoostDb = c.hiBoostDb;
        s.smearingMs = c.smearingMs;
        const std::vector<int16_t> pcm = stereo16(vocode(*carrier, *modulator, s), s.volume);
        ASSERT_FALSE(pcm.empty());
        int peak = 0, run = 0, longest = 0;
        for (int16_t v : pcm) {
            peak = std::max(peak, std::abs(int(v)));
            // run counts consecutive samples at full scale and resets on any other sample; a
            // longest run of 0 means no sample reached full scale.
            run = std::abs(int(v)) >= 32767 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(peak, 32767);
        EXPECT_EQ(longest, 0);
        EXPECT_GT(peak, 3000) << "the vocoder is barely heard";
    }
}

TEST(VocoderInput, ReadsPcmWavesAsMonoAt44100) {
    // 16-bit stereo at 44100: the channels are averaged.
    auto w = decodeWave(bytesOf(waveBytes({16384, 0, -16384, 16384}, 44100, 2)));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->size(), 2u);
    EXPECT_FLOAT_EQ((*w)[0], 0.25f);
    EXPECT_FLOAT_EQ((*w)[1], 0.0f);
    // 8-bit mono at 22050: resampled to twice the length.
    std::string eight = waveBytes({}, 22050, 1);
    // Only the header is kept from waveBytes; it is replaced by an 8-bit header for 22050 data
    // bytes, and the samples are unsigned around 128.
    const auto h = wav::canonicalHeader(wav::pcmFormat(22050, 1, 8), 22050);
    eight.assign(h.begin(), h.end());
    for (int i = 0; i < 22050; ++i) eight.push_back(char(128 + int(60 * std::sin(2 * kPi * 500 * i / 22050.0))));
    w = decodeWave(bytesOf(eight));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), 44100u);
    // One second at 22050 Hz becomes 44100 samples, and the 500 Hz energy is at least 100 times
    // the 3000 Hz energy, so the tone survives resampling.
    EXPECT_GT(energyAt(*w, 500, 1000, 43000), 100 * energyAt(*w, 3000, 1000, 43000));
    // Not a usable wave: nothing.
    const std::string good = waveBytes({1, 2, 3, 4}, 44100, 1);
    // These are: empty input, a bare "RIFF", a header cut at 40 of its 44 bytes, a header with no
    // data, and 100 bytes of filler.
    for (const std::string& bad : {std::string(), std::string("RIFF"), good.substr(0, 40), waveBytes({}, 44100, 1),
                                   std::string(100, 'x')})
        EXPECT_FALSE(decodeWave(bytesOf(bad))) << bad.size();
}

TEST(VocoderSignal, TheModulatorShapesTheCarrierAndSetsTheLength) {
    // Noise carrier; modulator: a 440 Hz tone for 0.5 s, then 0.5 s of silence.
    std::vector<float> modulator = tone(kRate / 2, 440);
    modulator.resize(kRate, 0.0f);
    // The carrier is a third of a second, shorter than the one-second modulator, so the output
    // length must follow the modulator.
    const std::vector<float> carrier = noise(kRate / 3);  // shorter: it loops
    const std::vector<float> out = vocode(carrier, modulator, Settings{});
    ASSERT_EQ(out.size(), modulator.size());
    // The windows leave out 2000 samples at each edge of the tone and 6000 samples after the
    // silence starts, so that the envelope can decay.
    const double loud = energy(out, 2000, kRate / 2 - 2000), quiet = energy(out, kRate / 2 + 6000, kRate);
    EXPECT_GT(loud, 1e-4);
    EXPECT_LT(quiet, loud * 1e-3);
    // The sound sits in the modulator's band, not far above it.
    EXPECT_GT(energyAt(out, 440, 2000, 20000), 20 * energyAt(out, 4000, 2000, 20000));
    // An empty carrier or an empty modulator gives an empty output.
    EXPECT_TRUE(vocode({}, modulator, Settings{}).empty());
    EXPECT_TRUE(vocode(carrier, {}, Settings{}).empty());
}

TEST(VocoderSignal, SmearingHoldsTheEnvelopeAndTheShelfLiftsTheHighs) {
    std::vector<float> modulator = noise(kRate / 2, 3);
    modulator.resize(kRate, 0.0f);
    const std::vector<float> carrier = noise(kRate, 9);
    Settings shortRelease, longRelease;
    shortRelease.smearingMs = 5;
    longRelease.smearingMs = 200;
    // 50..100 ms after the modulator stops.
    const size_t from = kRate / 2 + kRate / 20, to = kRate / 2 + kRate / 10;
    EXPECT_GT(energy(vocode(carrier, modulator, longRelease), from, to),
              10 * energy(vocode(carrier, modulator, shortRelease), from, to));

    Settings flat, lifted;
    lifted.hiBoostDb = 18;
    const auto a = vocode(carrier, modulator, flat), b = vocode(carrier, modulator, lifted);
    const double lowA = energyAt(a, 300, 2000, 20000), lowB = energyAt(b, 300, 2000, 20000);
    const double highA = energyAt(a, 8000, 2000, 20000), highB = energyAt(b, 8000, 2000, 20000);
    // 300 Hz lies below the 2 kHz shelf and stays within 20 percent.
    EXPECT_NEAR(lowB / lowA, 1.0, 0.2);
    EXPECT_GT(highB / highA, 30.0);  // about +17 dB at 8 kHz
    // Values out of range are clamped, never used as they are.
    Settings wild;
    wild.timeFactor = 40;
    wild.hiBoostDb = NAN;
    wild.smearingMs = -3;
    wild.volume = 1e9f;
    const Settings c = clamped(wild);
    // Each value lands on the edge it overshot: 40 becomes 13, -3 becomes 5 and 1e9 becomes 2,
    // while NaN becomes 0.
    EXPECT_EQ(c.timeFactor, 13);
    EXPECT_EQ(c.hiBoostDb, 0.0f);
    EXPECT_EQ(c.smearingMs, 5);
    EXPECT_EQ(c.volume, 2.0f);
}

class VocoderLibrary : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        // The virtual backend lets playback run without a sound device.
        snd::selectBackend(snd::BackendKind::Virtual);
        std::vector<int16_t> c(22050), m(44100);
        // (i*7919) mod 20000 minus 10000 gives a repeating ramp in -10000..9999; the carrier is
        // half a second at 22050 Hz, and the modulator is one second of a 300 Hz tone.
        for (size_t i = 0; i < c.size(); ++i) c[i] = int16_t((i * 7919) % 20000) - 10000;
        for (size_t i = 0; i < m.size(); ++i) m[i] = int16_t(8000 * std::sin(2 * kPi * 300 * double(i) / 44100));
        root_.writeNative("carrier.wav", waveBytes(c, 22050, 1));
        root_.writeNative("modulator.wav", waveBytes(m, 44100, 1));
        root_.writeNative("broken.wav", "RIFF....WAVEjunk");
        // "old" marks the output file so that the test can tell whether a refused call wrote
        // anything.
        root_.writeNative("vocoder.wav", "old");
    }
    Vocoder v;
};

TEST_F(VocoderLibrary, WritesAStereoWaveOnlyWithBothFilesAndNotWhileEnded) {
    EXPECT_FALSE(v.writeToFile("c:\\vocoder.wav"));
    ASSERT_TRUE(v.setCarrierFile("c:\\carrier.wav"));
    EXPECT_FALSE(v.writeToFile("c:\\vocoder.wav"));
    ASSERT_TRUE(v.setModulatorFile("c:\\modulator.wav"));
    // A file that cannot be used keeps the one before.
    EXPECT_FALSE(v.setModulatorFile("c:\\broken.wav"));
    EXPECT_FALSE(v.setModulatorFile("c:\\missing.wav"));
    EXPECT_EQ(root_.readNative("vocoder.wav"), "old");
    ASSERT_TRUE(v.writeToFile("c:\\vocoder.wav"));
    const std::string out = root_.readNative("vocoder.wav");
    const wav::HeaderInfo h = wav::readHeader(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    ASSERT_EQ(h.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(h.format, wav::pcmFormat(44100, 2, 16));
    // The length follows the modulator: 44100 frames of two channels with two bytes each, after a
    // 44-byte header.
    EXPECT_EQ(h.dataSize, 44100u * 4);  // as long as the modulator
    EXPECT_EQ(out.size(), 44u + 44100u * 4);

    v.end();
    root_.writeNative("vocoder.wav", "old");
    EXPECT_FALSE(v.writeToFile("c:\\vocoder.wav"));
    EXPECT_FALSE(v.startPlayback(false));
    EXPECT_EQ(root_.readNative("vocoder.wav"), "old");
    // Ending released the files: after re-initialising both must be set again.
    v.reinitialise();
    EXPECT_FALSE(v.writeToFile("c:\\vocoder.wav"));
}

TEST_F(VocoderLibrary, PlaysOnceOrLoopedAndStopsWhenAsked) {
    ASSERT_TRUE(v.setCarrierFile("c:\\carrier.wav"));
    ASSERT_TRUE(v.setModulatorFile("c:\\modulator.wav"));
    for (bool loop : {false, true}) {
        ASSERT_TRUE(v.startPlayback(loop));
        // Playback starts on the library's worker, so the test waits until it is seen playing.
        ASSERT_TRUE(yx::testing::eventually([&] { return v.playing(); })) << loop;
        EXPECT_TRUE(v.stopPlayback());
        EXPECT_FALSE(v.playing());
        EXPECT_TRUE(v.idle());
    }
    // Stopped while rendering: nothing plays afterwards.
    ASSERT_TRUE(v.startPlayback(true));
    v.stopPlayback();
    EXPECT_FALSE(v.playing());
    EXPECT_TRUE(v.idle());
}

TEST_F(VocoderLibrary, AnyOrderOfCallsIsHarmless) {
    // The fixed seed makes the call sequence repeatable; smearing covers -100..299 and volume
    // covers 0..4, both reaching outside their allowed ranges.
    std::mt19937 r(11);
    for (int i = 0; i < 60; ++i) {
        switch (r() % 9) {
            case 0: v.initialise(); break;
            case 1: v.end(); break;
            case 2: v.reinitialise(); break;
            case 3: v.setCarrierFile(r() % 2 ? "c:\\carrier.wav" : "c:\\broken.wav"); break;
            case 4: v.setModulatorFile("c:\\modulator.wav"); break;
            case 5: v.setSmearing(int32_t(r() % 400) - 100); break;
            case 6: v.startPlayback(r() % 2); break;
            case 7: v.stopPlayback(); break;
            case 8: v.setVolume(float(r() % 5)); break;
        }
    }
    v.stopPlayback();
    EXPECT_FALSE(v.playing());
}

}  // namespace
}  // namespace yx::vocoder
