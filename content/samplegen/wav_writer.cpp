/*
 * Writes RIFF/WAVE images little-endian. WavOddities can lengthen the fmt chunk, add chunks, drop
 * the data header, skew the size fields, change the format tag or cut the file short.
 * wavDataOffset repeats makeWav's chunk order and sizes, so any change to the chunks written must
 * be made in both functions.
 */
#include "content/samplegen/wav_writer.h"

#include <cmath>
#include <cstring>

namespace yx::samplegen {
namespace {

// Little-endian 16-bit append: low byte first.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void tag(std::vector<uint8_t>& out, const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
}
// Overwrites four existing bytes in place; used to patch the RIFF size once the whole body exists.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

size_t wavDataOffset(const WavOddities& odd) {
    // 12 bytes of "RIFF", size and "WAVE", then 8 bytes of fmt chunk header plus its 16- or
    // 18-byte body. The canonical file ends up at 12 + 8 + 16 + 8 = 44.
    size_t off = 12 + 8 + (odd.fmtLength18 ? 18 : 16);
    // The LIST chunk is an 8-byte header plus a 12-byte body: "INFO", "ISFT" and a zero size.
    if (odd.listBeforeData) off += 8 + 12;
    if (odd.factBeforeData) off += 8 + 4;
    if (!odd.noDataChunk) off += 8;
    return off;
}

std::vector<uint8_t> makeWav(const Samples& samples, const WavFormat& format, const WavOddities& odd) {
    std::vector<uint8_t> out;
    // Bytes per frame; stereo 16-bit gives 4, mono 8-bit gives 1.
    const uint16_t block = uint16_t(format.channels * format.bits / 8);
    tag(out, "RIFF");
    put32(out, 0);  // set below
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, odd.fmtLength18 ? 18 : 16);
    put16(out, odd.formatTag);
    put16(out, uint16_t(format.channels));
    put32(out, uint32_t(format.rate));
    put32(out, uint32_t(format.rate) * block);
    put16(out, block);
    put16(out, uint16_t(format.bits));
    // An 18-byte fmt chunk ends in a zero extension size.
    if (odd.fmtLength18) put16(out, 0);
    if (odd.listBeforeData) {
        tag(out, "LIST");
        put32(out, 12);
        tag(out, "INFO");
        tag(out, "ISFT");
        put32(out, 0);
    }
    if (odd.factBeforeData) {
        tag(out, "fact");
        put32(out, 4);
        // The fact chunk holds frames, not samples, so stereo data is divided by 2.
        put32(out, uint32_t(samples.size() / size_t(format.channels)));
    }
    // Each int16 sample takes bits/8 bytes in the file, so 8-bit data is half the size of 16-bit
    // data.
    const uint32_t dataBytes = uint32_t(samples.size() * size_t(format.bits / 8));
    if (!odd.noDataChunk) {
        tag(out, "data");
        // The extra is added in 64 bits and the result is wrapped to 32. A positive extra claims
        // bytes past the file's end; a negative one claims fewer than are present.
        put32(out, uint32_t(int64_t(dataBytes) + odd.dataSizeExtra));
    }
    for (int16_t v : samples) {
        if (format.bits == 8) out.push_back(uint8_t((v >> 8) + 128));
        else put16(out, uint16_t(v));
    }
    // The RIFF size is set last, from the real length minus its 8-byte header, scaled and rounded.
    // With the factor 1.0 the canonical file gets 236 for a 244-byte file.
    set32(out, 4, uint32_t(std::llround(double(out.size() - 8) * odd.riffSizeFactor)));
    // Cutting applies only when it shortens the file; the default -1 keeps everything.
    if (odd.truncateTo >= 0 && size_t(odd.truncateTo) < out.size()) out.resize(size_t(odd.truncateTo));
    return out;
}

}  // namespace yx::samplegen
