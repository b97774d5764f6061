// WAV reading for the system sound, and its asynchronous play and stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sound/system_sound.h"
#include "platform/sound/tests/sound_fixture.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::snd::testing {
namespace {

// Little-endian, low byte first, as WAV fields are stored.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void tag(std::vector<uint8_t>& v, const char* t) {
    // Exactly four characters, no terminator.
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
}

// A WAV image: optional extra chunk before "fmt ", the format, the samples.
std::vector<uint8_t> wav(const WaveFormat& f, const std::vector<int16_t>& samples, bool extraChunk = false,
                         uint32_t declaredData = 0xFFFFFFFF) {
    // Without the extra chunk the layout is: "RIFF" at 0, its size (left 0) at 4, "WAVE" at 8,
    // "fmt " at 12, the format chunk size 16 at 16, the format fields at 20 to 35 (block align at
    // 32), "data" at 36, its size at 40, samples from 44.
    std::vector<uint8_t> v;
    tag(v, "RIFF");
    put32(v, 0);
    tag(v, "WAVE");
    if (extraChunk) {
        tag(v, "LIST");
        // A chunk size of 3 is followed by one pad byte, so a reader must round odd sizes up to
        // find "fmt ".
        put32(v, 3);  // odd: padded to 4
        v.insert(v.end(), {'a', 'b', 'c', 0});
    }
    tag(v, "fmt ");
    put32(v, 16);
    put16(v, f.formatTag);
    put16(v, f.channels);
    put32(v, f.samplesPerSec);
    put32(v, f.avgBytesPerSec);
    put16(v, f.blockAlign);
    put16(v, f.bitsPerSample);
    tag(v, "data");
    // The default 0xFFFFFFFF asks for the true byte count; any other value is written as given.
    put32(v, declaredData == 0xFFFFFFFF ? static_cast<uint32_t>(samples.size() * 2) : declaredData);
    const auto* p = reinterpret_cast<const uint8_t*>(samples.data());
    v.insert(v.end(), p, p + samples.size() * 2);
    return v;
}

TEST(WavReader, ReadsFormatAndDataPastOtherChunks) {
    const std::vector<int16_t> s{1, -2, 3, -4};
    // The same samples must come back whether or not an unrelated chunk comes first.
    for (bool extra : {false, true}) {
        const auto file = wav(pcmFormat(22050, 2, 16), s, extra);
        WaveFormat f;
        std::span<const uint8_t> data;
        ASSERT_EQ(parseWav(file, f, data), Result::Ok);
        EXPECT_EQ(f, pcmFormat(22050, 2, 16));
        ASSERT_EQ(data.size(), 8u);
        EXPECT_EQ(std::memcmp(data.data(), s.data(), 8), 0);
    }
}

TEST(WavReader, CutsADataChunkLongerThanTheFile) {
    // Recorders write a provisional size; the samples present are what counts.
    const auto file = wav(pcmFormat(44100, 1, 16), {5, 6, 7}, false, 2200000);
    WaveFormat f;
    std::span<const uint8_t> data;
    ASSERT_EQ(parseWav(file, f, data), Result::Ok);
    EXPECT_EQ(data.size(), 6u);
}

TEST(WavReader, RejectsWhatIsNotPcm) {
    const std::vector<int16_t> s{1, 2};
    auto good = wav(pcmFormat(44100, 1, 16), s);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    WaveFormat adpcm = pcmFormat(44100, 1, 16);
    adpcm.formatTag = 2;
    // The byte offsets follow the layout in wav: 20 bytes end right after the fmt size field, 36
    // bytes end before "data", byte 8 starts "WAVE", bytes 16 to 19 hold the fmt chunk size and
    // bytes 32 to 33 the block align.
    std::vector<Case> cases{
        {"empty", {}},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"not RIFF", [&] { auto v = good; v[0] = 'X'; return v; }()},
        {"not WAVE", [&] { auto v = good; v[8] = 'X'; return v; }()},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"compressed", wav(adpcm, s)},
        {"three channels", wav(pcmFormat(44100, 3, 16), s)},
        {"24 bits", wav(pcmFormat(44100, 1, 24), s)},
        {"rate 0", wav(pcmFormat(0, 1, 16), s)},
        {"data before fmt", [&] {
             std::vector<uint8_t> v;
             // A data chunk with no format chunk before it.
             tag(v, "RIFF"); put32(v, 0); tag(v, "WAVE"); tag(v, "data"); put32(v, 2); put16(v, 0);
             return v;
         }()},
        {"huge chunk size", [&] { auto v = good; v[16] = 0xFF; v[17] = 0xFF; v[18] = 0xFF; v[19] = 0xFF; return v; }()},
        {"zero block align", [&] { auto v = good; v[32] = 0; v[33] = 0; return v; }()},
    };
    for (const auto& c : cases) {
        WaveFormat f;
        std::span<const uint8_t> data;
        EXPECT_EQ(parseWav(c.file, f, data), Result::BadFile) << c.what;
        // Playing must refuse the same images with the same result, before any sound starts.
        EXPECT_EQ(playSystemSound(c.file), Result::BadFile) << c.what;
    }
}

using SystemSound = VirtualSound;

TEST_F(SystemSound, PlaysOnceAsynchronouslyAndStops) {
    const std::vector<int16_t> s{100, 200, 300, 400, 500, 600};
    ASSERT_EQ(playSystemSound(wav(pcmFormat(44100, 2, 16), s)), Result::Ok);
    EXPECT_TRUE(systemSoundPlaying());
    // Six stereo values are three frames, so mixing four frames gives the three and one silent
    // frame, after which the sound counts as ended.
    EXPECT_EQ(mix(4), (std::vector<int16_t>{100, 200, 300, 400, 500, 600, 0, 0}));
    EXPECT_FALSE(systemSoundPlaying());

    ASSERT_EQ(playSystemSound(wav(pcmFormat(44100, 1, 16), std::vector<int16_t>(1000, 9))), Result::Ok);
    // Ten of the thousand frames are played, so the stop comes mid-sound; afterwards the mix is
    // silent and no device is left open.
    mix(10);
    stopSystemSound();
    EXPECT_FALSE(systemSoundPlaying());
    const auto after = mix(10);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(virtualBackend().devicesOpen(), 0);
}

TEST_F(SystemSound, PlaysAFileFoundThroughThePathService) {
    sys::testing::ScopedTestRoot root;
    const auto image = wav(pcmFormat(44100, 1, 16), {7, 8});
    root.writeNative("Yaxo/Yaxo/logo.wav", std::string(image.begin(), image.end()));
    // The path differs from the written one only in letter case and resolves to it; the mono
    // samples come out on both channels, then silence.
    ASSERT_EQ(playSystemSoundFile("c:\\yaxo\\YAXO\\Logo.wav"), Result::Ok);
    EXPECT_EQ(mix(3), (std::vector<int16_t>{7, 7, 8, 8, 0, 0}));
    EXPECT_EQ(playSystemSoundFile("c:\\Yaxo\\Yaxo\\missing.wav"), Result::BadFile);
    // Sixteen bytes given explicitly because of the embedded zeros: "RIFF", a size, "WAVE" and a
    // "fmt " tag with no chunk size after it.
    root.writeNative("Yaxo/Yaxo/broken.wav", std::string("RIFF\x10\0\0\0WAVEfmt ", 16));
    EXPECT_EQ(playSystemSoundFile("c:\\Yaxo\\Yaxo\\broken.wav"), Result::BadFile);
    stopSystemSound();
}

TEST_F(SystemSound, NoDeviceIsReportedNotFatal) {
    VirtualConfig cfg;
    cfg.outputAvailable = false;
    SetUpWith(cfg);
    // A missing output device is a result, and nothing is left marked as playing.
    EXPECT_EQ(playSystemSound(wav(pcmFormat(44100, 1, 16), {1, 2, 3})), Result::NoDevice);
    EXPECT_FALSE(systemSoundPlaying());
}

}  // namespace
}  // namespace yx::snd::testing
