#include "outside/gogo/wav_header.h"

#include <cstring>

namespace yx::gogo {
namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool readExact(const ReadAt& readAt, uint64_t offset, void* buf, size_t n) {
    return readAt(offset, buf, n) == static_cast<int64_t>(n);
}

// Chunk walks stop after this many chunks, so a file of tiny chunks cannot keep us busy.
constexpr int kMaxChunks = 4096;

}  // namespace

WavInfo parseWavHeader(const ReadAt& readAt) {
    WavInfo info;
    uint8_t riff[12];
    const int64_t got = readAt(0, riff, sizeof riff);
    if (got < 0) return info;
    // Whatever is there must already look like RIFF/WAVE; a short prefix may still grow.
    static const char kSig[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (int64_t i = 0; i < got; ++i) {
        if ((i < 4 || i >= 8) && riff[i] != static_cast<uint8_t>(kSig[i])) {
            info.status = WavStatus::NotWave;
            return info;
        }
    }
    if (got < 12) return info;

    bool haveFmt = false;
    uint64_t pos = 12;
    for (int n = 0; n < kMaxChunks; ++n) {
        uint8_t head[8];
        if (!readExact(readAt, pos, head, sizeof head)) return info;  // NeedMore
        const uint32_t size = le32(head + 4);
        const uint64_t body = pos + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            if (size < sizeof fmt) {
                info.status = WavStatus::Unsupported;
                return info;
            }
            if (!readExact(readAt, body, fmt, sizeof fmt)) return info;
            const uint16_t tag = le16(fmt);
            info.channels = le16(fmt + 2);
            info.sampleRate = le32(fmt + 4);
            info.bitsPerSample = le16(fmt + 14);
            // 1 = PCM; 0xFFFE (extensible) is refused too: its sub-format may be float.
            if (tag != 1 || info.bitsPerSample != 16 || info.channels < 1 || info.channels > 2 || info.sampleRate == 0) {
                info.status = WavStatus::Unsupported;
                return info;
            }
            haveFmt = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFmt) {
                info.status = WavStatus::Unsupported;
                return info;
            }
            info.dataOffset = body;
            info.dataSize = size;
            info.status = WavStatus::Ok;
            return info;
        }
        pos = body + size + (size & 1);  // chunks are padded to even lengths
    }
    info.status = WavStatus::Unsupported;
    return info;
}

WavInfo parseWavHeader(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return parseWavHeader([bytes, size](uint64_t offset, void* buf, size_t n) -> int64_t {
        if (offset >= size) return 0;
        const size_t take = n < size - offset ? n : static_cast<size_t>(size - offset);
        std::memcpy(buf, bytes + offset, take);
        return static_cast<int64_t>(take);
    });
}

bool encoderTakesRate(uint32_t rate) {
    switch (rate) {
        case 8000: case 11025: case 12000: case 16000: case 22050: case 24000: case 32000: case 44100: case 48000:
            return true;
        default:
            return false;
    }
}

}  // namespace yx::gogo
