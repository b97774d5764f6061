// Sound files from outside, made by sox and lame in the test, read and written in the
// library's form: each plays its 440 Hz tone at its pitch and length, measured on the written
// file by autocorrelation, or is refused with the fault that names what is wrong.
#include "platform/soundfile/sound_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/soundfile/library_wave.h"
#include "platform/soundfile/testing/outside_files.h"
#include "platform/soundfile/testing/tone_measure.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::soundfile {
namespace {

using namespace soundfile::testing;

class OutsideSoundTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        const auto found = findTools();
        if (!found) GTEST_SKIP() << "sox or lame is not installed";
        tools_ = *found;
        sys::createFolderTree("c:\\in\\");
    }
    bool make(const OutsideFile& f) { return makeOutsideFile(tools_, f, root_.native("in/")); }
    Tools tools_;
};

Fault faultOf(Outcome o) {
    switch (o) {
        case Outcome::Empty: return Fault::Empty;
        case Outcome::NotSound: return Fault::NotSound;
        case Outcome::Unsupported: return Fault::Unsupported;
        case Outcome::Damaged: return Fault::Damaged;
        default: return Fault::None;
    }
}

TEST_F(OutsideSoundTest, EveryCommonFileIsWrittenInTheLibrarysFormAtItsPitchAndLength) {
    for (const OutsideFile& f : outsideFiles()) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(make(f));
        SoundFile file = SoundFile::open(std::string("c:\\in\\") + f.name);
        ASSERT_EQ(file.fault(), faultOf(f.outcome));
        if (!file.isOpen()) continue;
        EXPECT_EQ(file.cutShort(), f.outcome == Outcome::PlaysCutShort);
        const std::string out = std::string("c:\\out\\") + f.name + ".wav";
        sys::createFolderTree("c:\\out\\");
        const sys::FileHandle h = sys::fileOpen(out, sys::kReadWrite, sys::kShareRead, sys::Disposition::CreateAlways);
        ASSERT_NE(h, 0);
        const Written w = writeLibraryWave(file, h);
        sys::fileClose(h);
        ASSERT_EQ(w.result, WriteResult::Written);
        EXPECT_TRUE(isLibraryWave(out));
        EXPECT_EQ(toneFault(detail::readBytes(root_.native(std::string("out/") + f.name + ".wav")), f), "");
    }
}

// The tools read a wave as mono at their own rate: the tone keeps its pitch and length.
TEST_F(OutsideSoundTest, TheDecoderGivesMonoAtAnyRateWithThePitchKept) {
    const OutsideFile f{"stereo_96k.wav", {"-r", "96000", "-b", "24", "-c", "2"}, Edit::None, Outcome::Plays, 2};
    ASSERT_TRUE(make(f));
    for (const int rate : {8000, 22050, 44100, 48000}) {
        SCOPED_TRACE(rate);
        SoundFile file = SoundFile::open("c:\\in\\stereo_96k.wav");
        ASSERT_TRUE(file.isOpen());
        Decoder d(file, 1, rate);
        std::vector<float> all, block(1000);
        for (int64_t n; (n = d.read(block.data(), 1000)) > 0;) all.insert(all.end(), block.begin(), block.begin() + n);
        EXPECT_FALSE(d.failed());
        EXPECT_NEAR(soundingPart(all).seconds(rate), kToneSeconds, 0.010);
        EXPECT_NEAR(cents(tonePitch(all, rate), kToneHz), 0, 2);
    }
}

// The library's own form is recognised exactly: a header that claims another size, rate or
// width is not it.
TEST(LibraryWave, OnlyTheCanonicalFormWithItsExactSizeIsTheLibrarysForm) {
    const auto head = [](uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataSize) {
        const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(rate, channels, bits), dataSize);
        return std::vector<uint8_t>(h.begin(), h.end());
    };
    struct Case {
        std::vector<uint8_t> head;
        uint64_t fileSize;
        bool library;
    } cases[] = {
        {head(44100, 2, 16, 4000), 4044, true},
        {head(44100, 1, 16, 4000), 4044, true},
        {head(44100, 2, 16, 4000), 4046, false},  // a chunk after the data
        {head(44100, 2, 16, 4000), 2044, false},  // cut short
        {head(48000, 2, 16, 4000), 4044, false},
        {head(44100, 2, 24, 4002), 4046, false},
        {head(44100, 4, 16, 4000), 4044, false},
        {head(44100, 2, 16, 4002), 4046, false},  // half a frame
        {head(44100, 2, 16, 0), 44, true},
        {std::vector<uint8_t>(20, 0), 4044, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isLibraryWave(c.head, c.fileSize), c.library) << c.fileSize;
}

// Bytes in memory read as a file does, and a float file louder than full scale is clipped,
// never wrapped.
TEST(OutsideSound, BytesInMemoryReadAndLoudFloatIsClipped) {
    std::vector<float> loud(4410);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = 1.5f * std::sin(2 * M_PI * 440 * double(i) / 44100);
    wav::Format f = wav::pcmFormat(44100, 1, 32);
    f.formatTag = 3;  // IEEE float
    const wav::CanonicalHeader h = wav::canonicalHeader(f, uint32_t(loud.size() * 4));
    std::vector<uint8_t> bytes(h.begin(), h.end());
    const auto* p = reinterpret_cast<const uint8_t*>(loud.data());
    bytes.insert(bytes.end(), p, p + loud.size() * 4);
    SoundFile file = SoundFile::openBytes(bytes);
    ASSERT_TRUE(file.isOpen());
    std::vector<float> all(size_t(file.frames()));
    ASSERT_EQ(file.read(all.data(), file.frames()), file.frames());
    float peak = 0;
    int16_t low = 0, high = 0;
    for (float v : all) {
        peak = std::max(peak, std::fabs(v));
        low = std::min(low, toPcm16(v));
        high = std::max(high, toPcm16(v));
    }
    EXPECT_GT(peak, 1.4f);
    EXPECT_EQ(high, 32767);
    EXPECT_EQ(low, -32768);
    EXPECT_EQ(toPcm16(std::nanf("")), 0);
}

// The reader and the converter are loaded at their first use; where they are missing a good
// file is refused as one the program cannot decode and no rate is converted, with no crash.
TEST(OutsideSound, WithoutItsLibrariesAGoodFileIsRefusedAndNothingConverted) {
    std::vector<int16_t> tone(4410);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * double(i) / 44100));
    const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(44100, 1, 16), uint32_t(tone.size() * 2));
    std::vector<uint8_t> bytes(h.begin(), h.end());
    const auto* p = reinterpret_cast<const uint8_t*>(tone.data());
    bytes.insert(bytes.end(), p, p + tone.size() * 2);

    SoundLibraries missing("libyx-no-reader.so.1", "libyx-no-converter.so.0");
    const SoundFile refused = SoundFile::openBytes(bytes, missing);
    EXPECT_EQ(refused.fault(), Fault::Unsupported);
    RateConverter none(44100, 48000, 1, missing);
    EXPECT_FALSE(none.ok());
    std::vector<float> out;
    EXPECT_FALSE(none.process(std::vector<float>(100).data(), 100, out));

    SoundFile read = SoundFile::openBytes(bytes);
    ASSERT_TRUE(read.isOpen());
    EXPECT_EQ(read.frames(), int64_t(tone.size()));
    RateConverter converter(44100, 48000, 1);
    ASSERT_TRUE(converter.ok());
    std::vector<float> in(size_t(read.frames()));
    ASSERT_EQ(read.read(in.data(), read.frames()), read.frames());
    ASSERT_TRUE(converter.process(in.data(), in.size(), out));
    ASSERT_TRUE(converter.finish(out));
    EXPECT_NEAR(double(out.size()), 4800.0, 2.0);
}

}  // namespace
}  // namespace yx::soundfile
