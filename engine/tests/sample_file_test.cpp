/*
 * Checks the sample-file codec and the engine's file conversions on files built by samplegen.
 * sampleFileOpen must find the data in WAV files with odd chunks, sizes and formats, and in zul
 * files. waveLengthFromHead must size a file from its first bytes, and the 44-byte WAV header must
 * come out exactly. Through an Engine on a FakePlatform it measures files and container regions,
 * converts WAV to zul, refuses bad input and makes a zul-to-WAV round trip. Lengths are bytes of
 * 44100 Hz 16-bit stereo: 1000 mono 44100 Hz frames give 4000.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/samplegen/container.h"
#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "content/samplegen/zul_writer.h"
#include "engine/codec/sample_file.h"
#include "engine/engine.h"
#include "engine/tests/fake_platform.h"

namespace yx::engine {
namespace {

namespace sg = yx::samplegen;

std::vector<uint8_t> wavWithDataBytes(size_t dataBytes, sg::WavFormat format, sg::WavOddities odd = {}) {
    // Divides by bytes per value so the data chunk holds dataBytes: 2000 bytes give 1000 values at
    // 16 bits or 2000 at 8 bits.
    const size_t values = dataBytes / size_t(format.bits / 8);
    return sg::makeWav(sg::ramp(values, -3000, 3000), format, odd);
}

TEST(SampleFileOpen, FindsDataInOddFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        SampleKind kind;
        size_t offset;
        size_t size;
        int64_t length44;
        bool notPcm;
    };
    sg::WavOddities chunks;
    chunks.fmtLength18 = true;
    chunks.listBeforeData = true;
    chunks.factBeforeData = true;
    sg::WavOddities noData;
    noData.noDataChunk = true;
    sg::WavOddities riffLong;
    riffLong.riffSizeFactor = 1.1;
    riffLong.dataSizeExtra = 100000;  // data size useless: the RIFF size decides, cut at the end
    sg::WavOddities beyond;
    beyond.dataSizeExtra = 5000;
    sg::WavOddities notPcm;
    notPcm.formatTag = 3;
    sg::WavOddities tiny;
    tiny.truncateTo = 60;
    std::vector<uint8_t> unknown(300, 'x');
    // Traced: "riff size long" is 500 stereo frames, 2000; "8-bit mono 11025" is 2000 frames, four
    // times the rate, so 32000; "not PCM" keeps its offset and size but has length 0; the zul case
    // is 1000 samples, 4000.
    const std::vector<Case> cases = {
        {"canonical", wavWithDataBytes(2000, {1, 16, 44100}), SampleKind::Wav, 44, 2000, 4000, false},
        {"fmt 18, LIST and fact", wavWithDataBytes(2000, {1, 16, 44100}, chunks), SampleKind::Wav, 78, 2000, 4000, false},
        {"no data chunk", wavWithDataBytes(2000, {1, 16, 44100}, noData), SampleKind::Wav, 44, 1992, 3984, false},
        {"riff size long", wavWithDataBytes(2000, {2, 16, 44100}, riffLong), SampleKind::Wav, 44, 2000, 2000, false},
        {"data size beyond the file", wavWithDataBytes(2000, {1, 16, 44100}, beyond), SampleKind::Wav, 44, 2000, 4000, false},
        {"8-bit stereo 22050", wavWithDataBytes(2000, {2, 8, 22050}), SampleKind::Wav, 44, 2000, 8000, false},
        {"8-bit mono 11025", wavWithDataBytes(2000, {1, 8, 11025}), SampleKind::Wav, 44, 2000, 32000, false},
        {"not PCM", wavWithDataBytes(2000, {1, 16, 44100}, notPcm), SampleKind::Wav, 44, 2000, 0, true},
        {"under 61 bytes", wavWithDataBytes(2000, {1, 16, 44100}, tiny), SampleKind::None, 0, 0, 0, false},
        {"zul", sg::makeZul(sg::sine(1000, 300, 9000), "z"), SampleKind::Zul, 14, 0, 4000, false},
        {"unknown", unknown, SampleKind::None, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const SampleFileInfo info = sampleFileOpen(c.image);
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_EQ(info.length44, c.length44) << c.name;
        if (c.kind == SampleKind::Wav) {
            EXPECT_EQ(info.dataOffset, c.offset) << c.name;
            EXPECT_EQ(info.dataSize, c.size) << c.name;
            EXPECT_EQ(info.notPcm, c.notPcm) << c.name;
        }
        // Every recognised file keeps its data inside the image, including the cases whose sizes
        // point past the end.
        if (c.kind != SampleKind::None) {
            EXPECT_LE(info.dataOffset + info.dataSize, c.image.size()) << c.name;
        }
    }
}

TEST(WaveLength, FromTheFirstBytesOfAFile) {
    struct Case { const char* name; std::vector<uint8_t> image; int32_t expected; };
    sg::WavOddities notPcm;
    notPcm.formatTag = 2;
    // A non-PCM file gives its length negated (-100000). Mono 8-bit 22050 is 100000 values, twice
    // the rate, times 4: 800000. The 244-byte file gives 0.
    const std::vector<Case> cases = {
        {"stereo 16-bit 44100", wavWithDataBytes(100000, {2, 16, 44100}), 100000},
        {"mono 16-bit 44100", wavWithDataBytes(100000, {1, 16, 44100}), 200000},
        {"mono 8-bit 22050", wavWithDataBytes(100000, {1, 8, 22050}), 800000},
        {"mono 16-bit 11025", wavWithDataBytes(100000, {1, 16, 11025}), 800000},
        {"not PCM", wavWithDataBytes(100000, {2, 16, 44100}, notPcm), -100000},
        {"zul of 1000 samples", sg::makeZul(sg::noise(1000, 5000, 1), "n"), 4000},
        {"under 270 bytes", wavWithDataBytes(200, {2, 16, 44100}), 0},
        {"unknown", std::vector<uint8_t>(1000, 'q'), 0},
    };
    for (const Case& c : cases) {
        // Only the first kWaveHeadBytes bytes go in, with the whole file's size beside them.
        const size_t n = std::min(c.image.size(), kWaveHeadBytes);
        EXPECT_EQ(waveLengthFromHead(std::span<const uint8_t>(c.image).first(n), int64_t(c.image.size())), c.expected)
            << c.name;
    }
}

TEST(WavHeader44, ExactBytesForStereoAndMono) {
    const WavHeader44 stereo = makeWavHeader44(1000, kOutputExport);
    const uint8_t expectStereo[44] = {'R', 'I', 'F', 'F', 0x0C, 0x04, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                      16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0,
                                      4, 0, 16, 0, 'd', 'a', 't', 'a', 0xE8, 0x03, 0, 0};
    EXPECT_TRUE(std::equal(stereo.begin(), stereo.end(), expectStereo));
    // The mono header differs from the stereo one only at the channel count (22), byte rate (28 to
    // 30) and block align (32), the canonical header's fields.
    const WavHeader44 mono = makeWavHeader44(1000, kOutputMono);
    uint8_t expectMono[44];
    std::copy(std::begin(expectStereo), std::end(expectStereo), expectMono);
    expectMono[22] = 1;
    expectMono[28] = 0x88;  // 88200
    expectMono[29] = 0x58;
    expectMono[30] = 0x01;
    expectMono[32] = 2;
    EXPECT_TRUE(std::equal(mono.begin(), mono.end(), expectMono));
    // kOutputNone still writes two channels.
    EXPECT_EQ(makeWavHeader44(0, kOutputNone)[22], 2);
}

class EngineFiles : public ::testing::Test {
protected:
    testing::FakePlatform platform;
    // Declared after platform, so the platform outlives the engine; realThreads is false, so no
    // engine thread starts.
    Engine engine{platform};
};

TEST_F(EngineFiles, WaveLengthOfFilesAndContainerRegions) {
    platform.putFile("c:\\s\\a.wav", wavWithDataBytes(100000, {2, 16, 44100}));
    platform.putFile("c:\\s\\b.zul", sg::makeZul(sg::noise(1000, 3000, 2), "b"));
    platform.putFile("c:\\s\\short.wav", wavWithDataBytes(100, {2, 16, 44100}));
    // The upper-case path finds the lower-case file through the fake's key normalisation.
    EXPECT_EQ(engine.waveLength("C:\\S\\A.WAV"), 100000);
    EXPECT_EQ(engine.waveLength("c:\\s\\b.zul"), 4000);
    // The 144-byte file gives 0, as the missing one does.
    EXPECT_EQ(engine.waveLength("c:\\s\\short.wav"), 0);
    EXPECT_EQ(engine.waveLength("c:\\s\\missing.wav"), 0);

    sg::ContainerBuilder box(64);
    const auto wavEntry = box.add("a", wavWithDataBytes(100000, {2, 16, 44100}));
    const auto zulEntry = box.add("b", sg::makeZul(sg::noise(1000, 3000, 2), "b"));
    const auto tailEntry = box.add("tail", std::vector<uint8_t>{'t', 'Z', 0, 0, 0});
    platform.putFile("c:\\s\\box.dat", box.bytes());
    // The handle starts at position 1234, which must be the same after the region is measured.
    const int32_t h = platform.openHandle("c:\\s\\box.dat", 1234);
    EXPECT_EQ(engine.waveLengthInContainer(h, int32_t(zulEntry.offset), 0), 4000);
    EXPECT_EQ(platform.handlePosition(h), 1234u);
    EXPECT_EQ(engine.waveLengthInContainer(h, int32_t(wavEntry.offset), 0), 0);  // the host passes no length
    EXPECT_EQ(engine.waveLengthInContainer(h, int32_t(tailEntry.offset), 0), 0);  // short read
    // Handle 0, a negative handle and one never opened all give 0.
    EXPECT_EQ(engine.waveLengthInContainer(0, 0, 0), 0);
    EXPECT_EQ(engine.waveLengthInContainer(-1, 0, 0), 0);
    EXPECT_EQ(engine.waveLengthInContainer(999, 0, 0), 0);
}

TEST_F(EngineFiles, WavToZulPlaysLikeTheMixer) {
    // 11025 Hz 8-bit stereo: the left channel, (b - 128) x 256, each value held four times.
    const auto left = sg::sine(2000, 200, 12000, 11025);
    const auto right = sg::noise(2000, 20000, 4);
    // 2000 left values at 11025 Hz become 8000 samples at 44100 Hz.
    platform.putFile("c:\\in.wav", sg::makeWav(sg::interleave(left, right), {2, 8, 11025}));
    ASSERT_EQ(engine.wavToZulFile("c:\\in.wav", "c:\\out.zul"), 1);
    const auto zul = platform.file("c:\\out.zul");
    ZulHeader h;
    ASSERT_TRUE(zulParseHeader(zul, h));
    EXPECT_EQ(h.sampleCount, 8000u);
    EXPECT_EQ(h.rateCode, 84);
    // The info field holds the output path.
    EXPECT_EQ(h.info, "c:\\out.zul");
    const auto decoded = zulDecodeFile(zul);
    ASSERT_EQ(decoded.size(), 8000u);
    double worst = 0;
    for (size_t i = 0; i + 1 < decoded.size(); ++i) {
        // Rebuilds the 8-bit value from the 16-bit source as the unsigned byte, then as (b - 128)
        // x 256. The decoded sample i should be twice the value held at i / 4. The last sample is
        // skipped.
        const int held = (int((left[i / 4] >> 8) + 128) - 128) * 256;
        worst = std::max(worst, std::abs(2.0 * held - decoded[i]));
    }
    EXPECT_LT(worst, 2500.0);  // the codec's error at the steepest slope, not a wrong channel or rate
}

TEST_F(EngineFiles, WavToZulRefusesWhatItCannotConvert) {
    sg::WavOddities notPcm;
    notPcm.formatTag = 3;
    platform.putFile("c:\\float.wav", wavWithDataBytes(4000, {1, 16, 44100}, notPcm));
    platform.putFile("c:\\keep.zul", {1, 2, 3});
    EXPECT_EQ(engine.wavToZulFile("c:\\float.wav", "c:\\keep.zul"), 0);
    EXPECT_EQ(engine.wavToZulFile("c:\\missing.wav", "c:\\keep.zul"), 0);
    // Neither refusal touches the existing output.
    EXPECT_EQ(platform.file("c:\\keep.zul"), (std::vector<uint8_t>{1, 2, 3}));
    platform.putFile("c:\\good.wav", wavWithDataBytes(4000, {1, 16, 44100}));
    platform.failWrites = true;
    // A valid input still fails when the output cannot be written.
    EXPECT_EQ(engine.wavToZulFile("c:\\good.wav", "c:\\new.zul"), 0);
}

TEST_F(EngineFiles, GeneratedWavThroughZulAndBack) {
    const auto music = sg::musicLike(44100, 21);
    platform.putFile("c:\\m.wav", sg::makeWav(music, {1, 16, 44100}));
    ASSERT_EQ(engine.wavToZulFile("c:\\m.wav", "c:\\m.zul"), 1);
    EXPECT_EQ(engine.waveLength("c:\\m.wav"), engine.waveLength("c:\\m.zul"));
    ASSERT_TRUE(engine.zulToWavFile("c:\\m.zul", "c:\\back.wav"));
    const auto back = platform.file("c:\\back.wav");
    const SampleFileInfo info = sampleFileOpen(back);
    ASSERT_EQ(info.kind, SampleKind::Wav);
    // Mono 16-bit, so two data bytes per value.
    ASSERT_EQ(info.dataSize, music.size() * 2);
    double sig = 0, err = 0;
    for (size_t i = 0; i + 1 < music.size(); ++i) {
        const double ref = 2.0 * music[i];
        // Little-endian 16-bit values after the 44-byte header, compared with the source doubled;
        // above 30 dB signal to error passes.
        const double got = int16_t(uint16_t(back[44 + 2 * i] | back[45 + 2 * i] << 8));
        sig += ref * ref;
        err += (ref - got) * (ref - got);
    }
    EXPECT_GT(10 * std::log10(sig / err), 30.0);
}

}  // namespace
}  // namespace yx::engine
