// Small WAV and period-table file writer for the stretcher's tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace yx::stretch::test {

// Settings for wavBytes; besides the usual fields, these allow headers whose sizes, tags or stored
// table disagree with the data.
struct WavSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 44100;
    // Values above 16 are padded with zero bytes after the standard 16 bytes of format data.
    uint32_t fmtSize = 16;      // bytes of format data (extra bytes are zeros)
    bool dataChunk = true;      // false: the "data" tag is replaced by "junk"
    // Lets a test write a RIFF size that does not match the bytes that follow.
    int64_t riffSizeDelta = 0;  // added to the true RIFF size
    std::optional<std::vector<int16_t>> storedTable;
    // Only the ICMT size field changes; the LIST size is still computed from the entries.
    std::optional<uint32_t> storedTextSize;  // overrides s = 20 + 2 x entries
};

// Writes v as four little-endian bytes.
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters; no terminator is written.
inline void putTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A stored period table: "LIST", size, "INFO", "ICMT", s, "Yaxo", 16 zero bytes, entries.
inline std::vector<uint8_t> storedTableChunk(const std::vector<int16_t>& entries,
                                             std::optional<uint32_t> textSize) {
    std::vector<uint8_t> b;
    const uint32_t s = textSize ? *textSize : static_cast<uint32_t>(20 + 2 * entries.size());
    putTag(b, "LIST");
    // The LIST size covers "INFO", "ICMT" and the size field (12 bytes), "Yaxo" plus 16 zeros (20
    // bytes) and the entries. For 3 entries that is 38, and the chunk is 46 bytes in total.
    put32(b, static_cast<uint32_t>(12 + 20 + 2 * entries.size()));
    putTag(b, "INFO");
    putTag(b, "ICMT");
    put32(b, s);
    putTag(b, "Yaxo");
    b.insert(b.end(), 16, 0);
    // Entries are stored as little-endian 16-bit two's complement, so negative values survive.
    for (int16_t v : entries) put16(b, static_cast<uint16_t>(v));
    return b;
}

// Builds a complete file in memory: the RIFF header, the fmt chunk, a data chunk (or one tagged
// "junk") and an optional trailing table chunk. With the default settings, the header before the
// samples is 44 bytes.
inline std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, const WavSpec& spec = {}) {
    std::vector<uint8_t> b;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> tail;
    if (spec.storedTable) tail = storedTableChunk(*spec.storedTable, spec.storedTextSize);
    putTag(b, "RIFF");
    // A placeholder that is patched once the full size is known.
    put32(b, 0);  // filled below
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, spec.fmtSize);
    put16(b, spec.format);
    put16(b, spec.channels);
    put32(b, spec.rate);
    // Byte rate: 44100 · 1 · 16 / 8 = 88200 with the defaults; the next line's block alignment is
    // 2.
    put32(b, spec.rate * spec.channels * spec.bits / 8);
    put16(b, static_cast<uint16_t>(spec.channels * spec.bits / 8));
    put16(b, spec.bits);
    b.insert(b.end(), spec.fmtSize - 16, 0);
    putTag(b, spec.dataChunk ? "data" : "junk");
    // The chunk size is always the true sample byte count, even when the tag is "junk".
    put32(b, dataBytes);
    for (int16_t v : samples) put16(b, static_cast<uint16_t>(v));
    b.insert(b.end(), tail.begin(), tail.end());
    // The RIFF size excludes the 8 bytes of the tag and the size field. For example, 100 samples
    // and no table make 244 bytes, so the size is 236.
    const int64_t riff = static_cast<int64_t>(b.size()) - 8 + spec.riffSizeDelta;
    // Writes the low 32 bits little-endian over the placeholder, so a negative result wraps.
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return b;
}

// A fresh folder under the system's temporary folder; empty on failure.
inline std::string makeTempRoot(const std::string& tag) {
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable;
    // std::string::data() gives a mutable pointer in C++17.
    std::string pattern = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The bare entries, with no header: two little-endian bytes each.
inline std::vector<uint8_t> tableBytes(const std::vector<int16_t>& entries) {
    std::vector<uint8_t> b;
    for (int16_t v : entries) put16(b, static_cast<uint16_t>(v));
    return b;
}

inline void writeFile(const std::string& nativePath, const std::vector<uint8_t>& bytes) {
    // Truncates any existing file before writing.
    std::ofstream f(nativePath, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readFile(const std::string& nativePath) {
    std::ifstream f(nativePath, std::ios::binary);
    // Reads every byte to the end of the file; a file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian; the top byte is widened to uint32_t before the shift by 24 so that the shift
    // stays unsigned. Needs at + 3 < b.size().
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Reinterprets the bytes from offset to the end as samples in the host's byte order, dropping an
// odd trailing byte; offset must not exceed b.size().
inline std::vector<int16_t> samplesOf(const std::vector<uint8_t>& b, size_t offset) {
    std::vector<int16_t> s((b.size() - offset) / 2);
    std::memcpy(s.data(), b.data() + offset, s.size() * 2);
    return s;
}

}  // namespace yx::stretch::test
