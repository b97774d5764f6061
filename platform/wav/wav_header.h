// The RIFF/WAVE header, read and written in one place: the 44-byte canonical header every
// output of the program writes, and the chunk walk that finds "fmt " and "data" in files
// from anywhere (other chunks such as "LIST" or "fact" before them, odd lengths padded to
// even). The reader checks every field of the format before it reports success and never
// allocates, so its callers may size buffers from what it returns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace yx::wav {

inline constexpr uint16_t kFormatPcm = 1;

// The fields of a "fmt " chunk's first 16 bytes, as stored.
struct Format {
    uint16_t formatTag = kFormatPcm;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;  // bytes per second
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;

    friend bool operator==(const Format&, const Format&) = default;
};

// A PCM format with block align and byte rate derived from the other three.
Format pcmFormat(uint32_t rate, uint16_t channels, uint16_t bits);

// Field limits every accepted header keeps.
inline constexpr uint32_t kMaxSampleRate = 384000;
inline constexpr uint16_t kMaxChannels = 256;
inline constexpr uint16_t kMaxBitsPerSample = 64;
// The chunk walk gives up after this many chunks, so a file of tiny chunks cannot keep a
// reader busy.
inline constexpr int kMaxChunks = 4096;

inline constexpr size_t kCanonicalHeaderBytes = 44;
using CanonicalHeader = std::array<uint8_t, kCanonicalHeaderBytes>;
// "RIFF" (dataSize + 36) "WAVE", a 16-byte "fmt " chunk with the format as given, then
// "data" with dataSize; the samples follow at byte 44. dataSize must be at most
// kMaxCanonicalData so that the RIFF size fits.
inline constexpr uint32_t kMaxCanonicalData = 0xFFFFFFFFu - 36;
CanonicalHeader canonicalHeader(const Format& format, uint32_t dataSize);

// The 16 bytes of a "fmt " chunk body, without any check (for the readers that take the
// fields at the canonical offsets as they are).
Format decodeFormat(std::span<const uint8_t, 16> body);
// Byte offsets of the canonical header's fields.
inline constexpr size_t kRiffSizeOffset = 4;
inline constexpr size_t kFormatOffset = 20;
inline constexpr size_t kDataSizeOffset = 40;

enum class HeaderStatus {
    Ok,
    NeedMore,   // the bytes end inside the header (a file still being written may complete it)
    NotWave,    // no RIFF/WAVE signature
    BadFormat,  // a "fmt " chunk shorter than 16 bytes, not PCM, a field out of its limits or refused by the caller
    BadLayout,  // "data" before "fmt ", or no "data" within kMaxChunks chunks
};

struct HeaderInfo {
    HeaderStatus status = HeaderStatus::NeedMore;
    Format format;            // valid when the "fmt " chunk was read
    uint64_t dataOffset = 0;  // first sample byte
    uint32_t dataSize = 0;    // the "data" chunk's declared size: may exceed the file (a
                              // recorder's provisional size) or be 0 (a file being written)
};

// A caller's extra demand on the format (for example 16 bits only); false refuses the
// file as BadFormat as soon as the "fmt " chunk is read.
using FormatCheck = bool (*)(const Format&);

// Reads up to n bytes at offset; returns the bytes read (fewer at the end), -1 on error.
using ReadAt = std::function<int64_t(uint64_t offset, void* buffer, size_t n)>;

// Walks the chunks through readAt: the signature (a short prefix that matches so far is
// NeedMore), then chunk headers until "data". A "fmt " chunk must come first and must be PCM
// with 1..kMaxChannels channels, a rate of 1..kMaxSampleRate, 1..kMaxBitsPerSample bits and
// a non-zero block align; a later "fmt " chunk replaces an earlier one. A read error is NeedMore.
HeaderInfo readHeader(const ReadAt& readAt, FormatCheck check = nullptr);
// The same over bytes in memory.
HeaderInfo readHeader(std::span<const uint8_t> bytes, FormatCheck check = nullptr);

}  // namespace yx::wav
