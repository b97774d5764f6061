/*
 * Encodes and decodes the little-endian RIFF/WAVE fields and walks the chunk list through a ReadAt
 * callback; the in-memory readHeader wraps a span in such a callback, so both overloads share one
 * walk. The walk reads only the 12-byte signature, each 8-byte chunk header and the 16-byte fmt
 * body, and skips every other body by moving its position.
 */
#include "platform/wav/wav_header.h"

#include <cstring>

namespace yx::wav {
namespace {

// The top byte is widened to uint32 before the 24-bit shift so it does not shift into the sign bit
// of an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A short read counts as failure; the walk then returns with info still at its default NeedMore.
bool readExact(const ReadAt& readAt, uint64_t offset, void* buf, size_t n) {
    return readAt(offset, buf, n) == static_cast<int64_t>(n);
}

// Of the derived fields only blockAlign != 0 is asked; byteRate is not compared, so a header whose
// derived fields disagree still passes.
bool fieldsInLimits(const Format& f) {
    // 0xFFFE (extensible) is refused too: its sub-format may be float.
    return f.formatTag == kFormatPcm && f.channels >= 1 && f.channels <= kMaxChannels && f.sampleRate >= 1 &&
           f.sampleRate <= kMaxSampleRate && f.bitsPerSample >= 1 && f.bitsPerSample <= kMaxBitsPerSample &&
           f.blockAlign != 0;
}

}  // namespace

// Bytes per sample round up (24 bits gives 3), so 2 channels of 16 bits give a block align of 4
// and, at 44100 Hz, a byte rate of 176400. formatTag keeps its PCM default.
Format pcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    Format f;
    f.channels = channels;
    f.sampleRate = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    f.byteRate = rate * f.blockAlign;
    return f;
}

// The RIFF size is dataSize + 36: the 44 header bytes less the 8 of the RIFF id and size.
CanonicalHeader canonicalHeader(const Format& format, uint32_t dataSize) {
    CanonicalHeader h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + kRiffSizeOffset, dataSize + 36);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    uint8_t* f = h.data() + kFormatOffset;
    put16(f, format.formatTag);
    put16(f + 2, format.channels);
    put32(f + 4, format.sampleRate);
    put32(f + 8, format.byteRate);
    put16(f + 12, format.blockAlign);
    put16(f + 14, format.bitsPerSample);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + kDataSizeOffset, dataSize);
    return h;
}

Format decodeFormat(std::span<const uint8_t, 16> body) {
    const uint8_t* p = body.data();
    Format f;
    f.formatTag = le16(p);
    f.channels = le16(p + 2);
    f.sampleRate = le32(p + 4);
    f.byteRate = le32(p + 8);
    f.blockAlign = le16(p + 12);
    f.bitsPerSample = le16(p + 14);
    return f;
}

HeaderInfo readHeader(const ReadAt& readAt, FormatCheck check) {
    HeaderInfo info;
    uint8_t riff[12];
    const int64_t got = readAt(0, riff, sizeof riff);
    if (got < 0) return info;
    // Whatever is there must already look like RIFF/WAVE; a short prefix may still grow.
    static const char kSig[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Only the bytes read are compared, and the size bytes 4..7 never; RIFF, four size bytes, then
    // WX fails at byte 9.
    for (int64_t i = 0; i < got && i < 12; ++i) {
        if ((i < 4 || i >= 8) && riff[i] != static_cast<uint8_t>(kSig[i])) {
            info.status = HeaderStatus::NotWave;
            return info;
        }
    }
    if (got < 12) return info;

    bool haveFormat = false;
    uint64_t pos = 12;
    // pos is 64-bit, so body + size + pad cannot wrap even for a size of 0xFFFFFFFF; such a size
    // moves past the end and the next header read gives NeedMore.
    for (int n = 0; n < kMaxChunks; ++n) {
        uint8_t head[8];
        if (!readExact(readAt, pos, head, sizeof head)) return info;  // NeedMore
        const uint32_t size = le32(head + 4);
        const uint64_t body = pos + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            // The size is judged before the body is read, so a too-short fmt is BadFormat even
            // when the file is cut.
            if (size < sizeof fmt) {
                info.status = HeaderStatus::BadFormat;
                return info;
            }
            if (!readExact(readAt, body, fmt, sizeof fmt)) return info;
            info.format = decodeFormat(fmt);
            if (!fieldsInLimits(info.format) || (check && !check(info.format))) {
                info.status = HeaderStatus::BadFormat;
                return info;
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) {
                info.status = HeaderStatus::BadLayout;
                return info;
            }
            info.dataOffset = body;
            info.dataSize = size;
            info.status = HeaderStatus::Ok;
            return info;
        }
        // A 3-byte LIST at 12 has its body at 20 and the next chunk at 20 + 3 + 1 = 24; an fmt
        // tail beyond 16 bytes is skipped the same way.
        pos = body + size + (size & 1);  // chunks are padded to even lengths
    }
    info.status = HeaderStatus::BadLayout;
    return info;
}

HeaderInfo readHeader(std::span<const uint8_t> bytes, FormatCheck check) {
    return readHeader(
        [bytes](uint64_t offset, void* buf, size_t n) -> int64_t {
            // Reads are clamped to the span; past its end 0 bytes come back, which readExact
            // treats as running out.
            if (offset >= bytes.size()) return 0;
            const size_t take = n < bytes.size() - offset ? n : static_cast<size_t>(bytes.size() - offset);
            std::memcpy(buf, bytes.data() + offset, take);
            return static_cast<int64_t>(take);
        },
        check);
}

}  // namespace yx::wav
