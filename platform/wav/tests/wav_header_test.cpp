/*
 * Builds WAV files byte by byte with small helpers and checks readHeader against offsets and sizes
 * worked out by hand. Each chunk is a 4-byte id, a 32-bit little-endian size that a test may
 * declare apart from the body, and the body with a pad byte when it is odd; riff wraps the chunks
 * in the RIFF/WAVE header. The tests cover the canonical writer, a table of accepted and refused
 * layouts, the caller's FormatCheck and the ReadAt callback path, including reads that fail.
 */
#include "platform/wav/wav_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace yx::wav {
namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, low byte first, as every RIFF size and field is stored.
void put32(Bytes& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put16(Bytes& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void tag(Bytes& v, const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
}

// The declared size goes into the header as given, so a test can claim a size the body does not
// have; the pad byte after an odd body is never counted in it.
Bytes chunk(const char* id, const Bytes& body, uint32_t declared) {
    Bytes v;
    tag(v, id);
    put32(v, declared);
    v.insert(v.end(), body.begin(), body.end());
    if (body.size() & 1) v.push_back(0);
    return v;
}
Bytes chunk(const char* id, const Bytes& body) { return chunk(id, body, static_cast<uint32_t>(body.size())); }

// Extra zero bytes after the 16 fields make a longer fmt chunk, as in the 18-byte case, whose tail
// the reader must skip.
Bytes fmtBody(const Format& f, size_t extra = 0) {
    Bytes v;
    put16(v, f.formatTag);
    put16(v, f.channels);
    put32(v, f.sampleRate);
    put32(v, f.byteRate);
    put16(v, f.blockAlign);
    put16(v, f.bitsPerSample);
    v.resize(v.size() + extra, 0);
    return v;
}

// The RIFF size counts the 4 bytes of WAVE plus every chunk, pads included.
Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes v;
    tag(v, "RIFF");
    put32(v, static_cast<uint32_t>(body.size() + 4));
    tag(v, "WAVE");
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

const Format kStereo16 = pcmFormat(44100, 2, 16);
const Bytes kSamples{1, 2, 3, 4, 5, 6, 7, 8};

// Copies a format and alters one field, so a test can make fields that pcmFormat would derive
// disagree or step outside a limit.
Format with(Format f, void (*change)(Format&)) {
    change(f);
    return f;
}

// A 1000-byte body gives a RIFF size of 1000 + 36 = 1036, under 65536, so bytes 4 and 5 hold all
// of it; 8-bit mono at 22050 Hz has a block align of 1 and so a byte rate of 22050.
TEST(WavHeader, CanonicalHeaderHasTheFixedLayoutAndReadsBack) {
    const CanonicalHeader h = canonicalHeader(pcmFormat(22050, 1, 8), 1000);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
    EXPECT_EQ(h[4] | h[5] << 8, 1036);
    EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(h[16], 16);
    EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
    const Format f = decodeFormat(std::span<const uint8_t, 16>(h.data() + kFormatOffset, 16));
    EXPECT_EQ(f, pcmFormat(22050, 1, 8));
    EXPECT_EQ(f.byteRate, 22050u);
    EXPECT_EQ(f.blockAlign, 1);

    const HeaderInfo info = readHeader(h);
    EXPECT_EQ(info.status, HeaderStatus::Ok);
    EXPECT_EQ(info.format, pcmFormat(22050, 1, 8));
    EXPECT_EQ(info.dataOffset, kCanonicalHeaderBytes);
    EXPECT_EQ(info.dataSize, 1000u);
    // The largest size whose RIFF size still fits.
    const CanonicalHeader big = canonicalHeader(kStereo16, kMaxCanonicalData);
    // kMaxCanonicalData + 36 is 0xFFFFFFFF, so all four RIFF size bytes are 0xFF.
    EXPECT_EQ(big[4] & big[5] & big[6] & big[7], 0xFF);
}

TEST(WavHeader, TableOfGoodAndBadHeaders) {
    // The data chunk comes first, so the walk meets it while it has no format yet.
    Bytes dataFirst = riff({chunk("data", kSamples), chunk("fmt ", fmtBody(kStereo16))});
    Bytes manyChunks;
    {
        // kMaxChunks empty junk chunks use up every turn of the walk before fmt is reached, which
        // the reader reports as BadLayout.
        std::vector<Bytes> chunks(kMaxChunks, chunk("junk", {}));
        chunks.push_back(chunk("fmt ", fmtBody(kStereo16)));
        chunks.push_back(chunk("data", kSamples));
        manyChunks = riff(chunks);
    }
    const Bytes canonical = riff({chunk("fmt ", fmtBody(kStereo16)), chunk("data", kSamples)});
    struct Case {
        const char* name;
        Bytes bytes;
        HeaderStatus status;
        uint64_t dataOffset = 0;
        uint32_t dataSize = 0;
    };
    // Expected offsets: canonical is 12 (RIFF header) + 24 (fmt) + 8 (data header) = 44; an
    // 18-byte fmt gives 46; a 3-byte LIST padded to 4 takes 12 bytes before fmt; a 5-byte fact
    // padded to 6 takes 14 before data. A declared data size beyond the file and a byte rate of 7
    // are still Ok, since the reader checks neither. A cut at 40 ends inside the data header at
    // bytes 36..43, and a huge declared size moves the walk past the end, so both are NeedMore.
    const Case cases[] = {
        {"canonical", canonical, HeaderStatus::Ok, 44, 8},
        {"8-bit mono", riff({chunk("fmt ", fmtBody(pcmFormat(11025, 1, 8))), chunk("data", kSamples)}), HeaderStatus::Ok,
         44, 8},
        {"18-byte fmt", riff({chunk("fmt ", fmtBody(kStereo16, 2)), chunk("data", kSamples)}), HeaderStatus::Ok, 46, 8},
        {"odd LIST padded before fmt",
         riff({chunk("LIST", {'a', 'b', 'c'}), chunk("fmt ", fmtBody(kStereo16)), chunk("data", kSamples)}),
         HeaderStatus::Ok, 12 + 12 + 24 + 8, 8},
        {"odd fact padded before data",
         riff({chunk("fmt ", fmtBody(kStereo16)), chunk("fact", {1, 2, 3, 4, 5}), chunk("data", kSamples)}),
         HeaderStatus::Ok, 44 + 14, 8},
        {"data larger than the file", riff({chunk("fmt ", fmtBody(kStereo16)), chunk("data", kSamples, 0xFFFFFFF0)}),
         HeaderStatus::Ok, 44, 0xFFFFFFF0},
        {"derived fields disagree", riff({chunk("fmt ", fmtBody(with(kStereo16, [](Format& f) { f.byteRate = 7; }))),
                                          chunk("data", kSamples)}),
         HeaderStatus::Ok, 44, 8},
        {"highest limits", riff({chunk("fmt ", fmtBody(pcmFormat(kMaxSampleRate, kMaxChannels, kMaxBitsPerSample))),
                                 chunk("data", kSamples)}),
         HeaderStatus::Ok, 44, 8},

        {"empty", {}, HeaderStatus::NeedMore},
        {"RIFF only", Bytes{'R', 'I', 'F', 'F'}, HeaderStatus::NeedMore},
        {"cut inside fmt", Bytes(canonical.begin(), canonical.begin() + 30), HeaderStatus::NeedMore},
        {"cut inside the data chunk header", Bytes(canonical.begin(), canonical.begin() + 40), HeaderStatus::NeedMore},
        {"no data chunk", riff({chunk("fmt ", fmtBody(kStereo16))}), HeaderStatus::NeedMore},
        {"huge chunk size skips past the end", riff({chunk("junk", {}, 0xFFFFFFFF), chunk("fmt ", fmtBody(kStereo16))}),
         HeaderStatus::NeedMore},
        {"huge fmt size", riff({chunk("fmt ", fmtBody(kStereo16), 0xFFFFFFFF), chunk("data", kSamples)}),
         HeaderStatus::NeedMore},

        {"text", Bytes{'H', 'e', 'l', 'l', 'o'}, HeaderStatus::NotWave},
        {"wrong RIFF id", [&] { Bytes v = canonical; v[0] = 'X'; return v; }(), HeaderStatus::NotWave},
        {"RIFX", [&] { Bytes v = canonical; v[3] = 'X'; return v; }(), HeaderStatus::NotWave},
        {"AVI form", [&] { Bytes v = canonical; std::memcpy(&v[8], "AVI ", 4); return v; }(), HeaderStatus::NotWave},
        {"wrong form cut short", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'X'}, HeaderStatus::NotWave},

        {"fmt shorter than 16", riff({chunk("fmt ", Bytes(14, 0)), chunk("data", kSamples)}), HeaderStatus::BadFormat},
        {"float", riff({chunk("fmt ", fmtBody(with(pcmFormat(44100, 2, 32), [](Format& f) { f.formatTag = 3; }))),
                        chunk("data", kSamples)}),
         HeaderStatus::BadFormat},
        {"extensible", riff({chunk("fmt ", fmtBody(with(kStereo16, [](Format& f) { f.formatTag = 0xFFFE; }))),
                             chunk("data", kSamples)}),
         HeaderStatus::BadFormat},
        {"zero channels", riff({chunk("fmt ", fmtBody(with(kStereo16, [](Format& f) { f.channels = 0; }))),
                                chunk("data", kSamples)}),
         HeaderStatus::BadFormat},
        {"too many channels", riff({chunk("fmt ", fmtBody(pcmFormat(44100, kMaxChannels + 1, 8))), chunk("data", kSamples)}),
         HeaderStatus::BadFormat},
        {"zero rate", riff({chunk("fmt ", fmtBody(pcmFormat(0, 2, 16))), chunk("data", kSamples)}), HeaderStatus::BadFormat},
        {"rate too high", riff({chunk("fmt ", fmtBody(pcmFormat(kMaxSampleRate + 1, 2, 16))), chunk("data", kSamples)}),
         HeaderStatus::BadFormat},
        {"zero bits", riff({chunk("fmt ", fmtBody(with(kStereo16, [](Format& f) { f.bitsPerSample = 0; }))),
                            chunk("data", kSamples)}),
         HeaderStatus::BadFormat},
        {"too many bits", riff({chunk("fmt ", fmtBody(pcmFormat(44100, 1, kMaxBitsPerSample + 8))), chunk("data", kSamples)}),
         HeaderStatus::BadFormat},
        {"zero block align", riff({chunk("fmt ", fmtBody(with(kStereo16, [](Format& f) { f.blockAlign = 0; }))),
                                   chunk("data", kSamples)}),
         HeaderStatus::BadFormat},

        {"data before fmt", dataFirst, HeaderStatus::BadLayout},
        {"data without fmt", riff({chunk("data", kSamples)}), HeaderStatus::BadLayout},
        {"more chunks than the walk takes", manyChunks, HeaderStatus::BadLayout},
    };
    // Offset and size mean something only for Ok, so only those cases compare them.
    for (const Case& c : cases) {
        const HeaderInfo info = readHeader(c.bytes);
        EXPECT_EQ(info.status, c.status) << c.name;
        if (c.status == HeaderStatus::Ok) {
            EXPECT_EQ(info.dataOffset, c.dataOffset) << c.name;
            EXPECT_EQ(info.dataSize, c.dataSize) << c.name;
        }
    }
}

TEST(WavHeader, CallersCheckRefusesAtTheFormatChunk) {
    // FormatCheck is a plain function pointer, so the check must be a lambda without captures.
    const FormatCheck only16 = [](const Format& f) { return f.bitsPerSample == 16; };
    const Bytes eight = riff({chunk("fmt ", fmtBody(pcmFormat(44100, 1, 8))), chunk("data", kSamples)});
    EXPECT_EQ(readHeader(eight, only16).status, HeaderStatus::BadFormat);
    EXPECT_EQ(readHeader(eight).status, HeaderStatus::Ok);
    // Refused before the rest is there: a growing file that cannot become acceptable is not waited for.
    EXPECT_EQ(readHeader(std::span(eight).first(36), only16).status, HeaderStatus::BadFormat);
    const Bytes sixteen = riff({chunk("fmt ", fmtBody(kStereo16)), chunk("data", kSamples)});
    const HeaderInfo ok = readHeader(sixteen, only16);
    EXPECT_EQ(ok.status, HeaderStatus::Ok);
    EXPECT_EQ(ok.format, kStereo16);
}

TEST(WavHeader, ReadsThroughACallbackAndTreatsReadErrorsAsCutShort) {
    // A 100-byte LIST puts fmt at 12 + 108 = 120 and the samples at 120 + 24 + 8 = 152.
    const Bytes file = riff({chunk("LIST", Bytes(100, 'x')), chunk("fmt ", fmtBody(kStereo16)), chunk("data", kSamples)});
    std::vector<std::pair<uint64_t, size_t>> reads;
    // The callback records every read so the test can check the sizes asked for.
    const HeaderInfo info = readHeader([&](uint64_t offset, void* buf, size_t n) -> int64_t {
        reads.emplace_back(offset, n);
        if (offset >= file.size()) return 0;
        const size_t take = std::min(n, file.size() - static_cast<size_t>(offset));
        std::memcpy(buf, file.data() + offset, take);
        return static_cast<int64_t>(take);
    });
    EXPECT_EQ(info.status, HeaderStatus::Ok);
    EXPECT_EQ(info.dataOffset, 12u + 108 + 24 + 8);
    // The walk skips the LIST body rather than reading it.
    for (const auto& [offset, n] : reads) EXPECT_LE(n, 16u) << offset;

    int calls = 0;
    // The first call, at offset 0, returns no bytes, so the signature read already ends the walk
    // as NeedMore.
    const HeaderInfo failing = readHeader([&](uint64_t, void*, size_t) -> int64_t { return ++calls > 1 ? -1 : 0; });
    EXPECT_EQ(failing.status, HeaderStatus::NeedMore);
    // Here the 12-byte signature arrives whole and the first chunk header read fails with -1,
    // which readExact turns into NeedMore.
    EXPECT_EQ(readHeader([&](uint64_t offset, void* buf, size_t n) -> int64_t {
                  if (offset > 0) return -1;
                  std::memcpy(buf, file.data(), n);
                  return static_cast<int64_t>(n);
              }).status,
              HeaderStatus::NeedMore);
}

}  // namespace
}  // namespace yx::wav
