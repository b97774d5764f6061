// WAV files in the canonical form and in the odd forms real files take: a longer fmt
// chunk, extra chunks before "data", no "data" chunk, size fields that do not match the
// file, a non-PCM format tag, and files cut short.
#pragma once

#include <cstdint>
#include <vector>

#include "content/samplegen/signals.h"

namespace yx::samplegen {

struct WavFormat {
    int channels = 1;      // 1 or 2
    int bits = 16;         // 8 or 16
    int32_t rate = 44100;  // 11025, 22050, 44100 (any value is written as given)
};

struct WavOddities {
    bool fmtLength18 = false;         // fmt chunk of 18 bytes (cbSize 0)
    bool listBeforeData = false;      // a "LIST"/"INFO" chunk before "data"
    bool factBeforeData = false;      // a "fact" chunk before "data"
    bool noDataChunk = false;         // the samples follow the fmt chunk with no "data" header
    double riffSizeFactor = 1.0;      // RIFF size field = true size x factor
    int64_t dataSizeExtra = 0;        // added to the data size field (beyond the file when > 0)
    uint16_t formatTag = 1;           // 1 = PCM
    int64_t truncateTo = -1;          // cut the finished file to this many bytes
};

// samples are interleaved when stereo; 16-bit values are written as they are, 8-bit as
// (v >> 8) + 128.
std::vector<uint8_t> makeWav(const Samples& samples, const WavFormat& format, const WavOddities& odd = {});

// Offset of the sample data in a file made by makeWav with the same settings.
size_t wavDataOffset(const WavOddities& odd = {});

}  // namespace yx::samplegen
