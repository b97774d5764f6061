/*
 * Unit tests for the sample generators. They check that signals are deterministic and have the
 * expected shape, test the WAV writer's canonical and odd layouts byte by byte, check the layout
 * of the .zul code-stream builder, and check the offsets the container builder records. Multi-byte
 * fields are read back as little-endian 32-bit values with u32.
 */
#include <gtest/gtest.h>

#include "content/samplegen/container.h"
#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "content/samplegen/zul_writer.h"

namespace yx::samplegen {
namespace {

// Reads a little-endian 32-bit value at a byte offset. The caller must make sure bytes at through
// at + 3 exist.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(Signals, AreDeterministicAndShaped) {
    EXPECT_EQ(noise(100, 1000, 4), noise(100, 1000, 4));
    EXPECT_NE(noise(100, 1000, 4), noise(100, 1000, 5));
    const auto s = sine(44100, 441, 10000);
    EXPECT_EQ(s[0], 0);
    // At 44100 Hz one period of 441 Hz is 100 samples, so sample 25 is the positive peak and
    // sample 0 is the zero crossing.
    EXPECT_EQ(s[25], 10000);  // a quarter period of 441 Hz is 25 samples
    const auto r = ramp(5, -100, 100);
    EXPECT_EQ(r, (Samples{-100, -50, 0, 50, 100}));
    // The click at frame 9 lies past the 5 frames and does not appear.
    EXPECT_EQ(clicks(5, {1, 4, 9}, 7), (Samples{0, 7, 0, 0, 7}));
    // The shorter right channel is padded with 0, giving four interleaved samples.
    EXPECT_EQ(interleave({1, 2}, {3}), (Samples{1, 3, 2, 0}));
}

TEST(WavWriter, CanonicalAndOddHeaders) {
    const Samples s = ramp(100, -1000, 1000);
    const auto canonical = makeWav(s, {1, 16, 44100});
    // 44 header bytes plus 100 samples × 2 bytes.
    ASSERT_EQ(canonical.size(), 44u + 200u);
    EXPECT_EQ(u32(canonical, 4), canonical.size() - 8);
    EXPECT_EQ(u32(canonical, 40), 200u);
    EXPECT_EQ(wavDataOffset(), 44u);

    WavOddities odd;
    odd.fmtLength18 = true;
    odd.listBeforeData = true;
    odd.factBeforeData = true;
    const auto withChunks = makeWav(s, {2, 8, 11025}, odd);
    EXPECT_EQ(u32(withChunks, 16), 18u);
    // The four bytes eight before the data offset must be the "data" tag, which shows that
    // wavDataOffset accounts for the LIST and fact chunks.
    EXPECT_EQ(std::string(withChunks.begin() + long(wavDataOffset(odd)) - 8, withChunks.begin() + long(wavDataOffset(odd)) - 4), "data");
    EXPECT_EQ(withChunks.size(), wavDataOffset(odd) + 100u);
    // An 8-bit sample is (v >> 8) + 128; for -1000 that is -4 + 128 = 124.
    EXPECT_EQ(withChunks[wavDataOffset(odd)], uint8_t((-1000 >> 8) + 128));

    WavOddities cut;
    cut.truncateTo = 60;
    EXPECT_EQ(makeWav(s, {1, 16, 44100}, cut).size(), 60u);
}

TEST(ZulStreamBuilder, WritesHeaderAndCodes) {
    const auto image = ZulStreamBuilder("ab", 7, -2).define(9, {129, 130}).play(9).single(127).build();
    // The header is magic plus length (5), "ab" plus NUL (3), rate code (1), sample count (4) and
    // first sample (2). The codes are the definition 245, 9, 129, 130 (4), the play code (1) and
    // the single 255, 127 (2).
    ASSERT_EQ(image.size(), 5u + 3u + 1u + 4u + 2u + 4u + 1u + 2u);
    EXPECT_EQ(image[4], 3);
    EXPECT_EQ(image[8], 84);
    EXPECT_EQ(u32(image, 9), 7u);
    // A first sample of -2 is written little-endian as 0xFE 0xFF.
    EXPECT_EQ(image[13], 0xFE);
    EXPECT_EQ(image[14], 0xFF);
    // A definition of two indices is coded 243 + 2.
    EXPECT_EQ(image[15], 245);
    const auto cut = ZulStreamBuilder("ab", 7, 0).define(9, {129, 130}).truncateCodes(2).build();
    // The 15-byte header stays whole; only the first 2 code bytes are kept.
    EXPECT_EQ(cut.size(), 15u + 2u);
}

TEST(ContainerBuilder, RecordsOffsetsAndLengths) {
    ContainerBuilder c(16);
    const auto a = c.add("a", std::vector<uint8_t>(10, 1));
    const auto b = c.add("b", std::vector<uint8_t>(5, 2));
    // The first file starts at the 16 bytes given to the constructor, and the next follows right
    // after its 10 bytes.
    EXPECT_EQ(a.offset, 16u);
    EXPECT_EQ(b.offset, 26u);
    EXPECT_EQ(b.length, 5u);
    EXPECT_EQ(c.bytes().size(), 31u);
    EXPECT_EQ(c.bytes()[26], 2);
}

}  // namespace
}  // namespace yx::samplegen
