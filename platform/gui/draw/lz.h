// SZDD ("LZ expansion") files: a 14-byte header ("SZDD", 0x88 0xF0 0x27 0x33, mode 'A',
// the missing last character of the name, the expanded length) followed by groups of a
// flag byte and eight items: a set flag bit (lowest first) is a literal byte, a clear bit
// a two-byte back reference (12-bit position, 4-bit length + 3) into a 4 KiB window that
// starts filled with spaces, with the write position at 4096 - 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace yx::gdi {

inline constexpr size_t kSzddHeaderSize = 14;
bool isSzdd(const uint8_t* data, size_t n);

// Sequential expander. The input comes from a callback that fills up to n bytes and returns
// how many it gave (0 at the end), so a file handle or a memory block can feed it.
class SzddReader {
public:
    using Source = std::function<size_t(uint8_t*, size_t)>;
    explicit SzddReader(Source src);
    // Reads straight from a memory block the caller keeps alive while the reader is used.
    SzddReader(const uint8_t* data, size_t n);
    SzddReader(const SzddReader&) = delete;
    SzddReader& operator=(const SzddReader&) = delete;
    // Reads and checks the header; false when it is not an SZDD stream.
    bool open();
    uint32_t expandedLength() const { return length_; }
    // Reads up to n expanded bytes; fewer at the end of the stream (or of the stated length).
    // Whole flag groups at a time where input and room allow.
    size_t read(void* out, size_t n);
    // The same a byte at a time: the reference the group loop is held to.
    size_t readBytewise(void* out, size_t n);

private:
    int nextByte();
    bool topUp(size_t want);
    size_t expandGroup(uint8_t* out);
    void keepTail(const uint8_t* end, size_t total);
    Source src_;
    uint8_t window_[4096];
    uint32_t pos_ = 4096 - 16;
    uint32_t length_ = 0;
    uint32_t produced_ = 0;
    uint8_t inBuf_[4096];
    const uint8_t* in_ = inBuf_;  // inBuf_, or the caller's block (no source then)
    size_t inLen_ = 0, inPos_ = 0;
    int flags_ = 0, flagBits_ = 0;
    uint32_t copyPos_ = 0, copyLeft_ = 0;
    bool eof_ = false;
};

// Expands a whole SZDD block; nullopt when the header is wrong.
std::optional<std::vector<uint8_t>> szddExpand(const uint8_t* data, size_t n);
// Writes an SZDD file body that holds only literals (valid for any expander).
std::vector<uint8_t> szddCompressLiteral(const uint8_t* data, size_t n, char missingChar = 0);

}  // namespace yx::gdi
