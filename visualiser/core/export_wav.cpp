/*
 * Finds the sound in a WAV file for an AVI export: reads the header through a read-at function
 * that accepts only 16-bit stereo at 44100 Hz, then limits the data chunk to the file's bytes in
 * whole frames; the span form reads from memory.
 */
#include "visualiser/core/export_wav.h"

#include <algorithm>
#include <cstring>

namespace yx::vis {

namespace {
bool exportFormat(const wav::Format& f) { return f.channels == 2 && f.sampleRate == 44100 && f.bitsPerSample == 16 && f.blockAlign == 4; }
}  // namespace

std::optional<ExportWavData> checkExportWav(const wav::ReadAt& readAt, uint64_t fileBytes) {
    const wav::HeaderInfo info = wav::readHeader(readAt, exportFormat);
    if (info.status != wav::HeaderStatus::Ok || info.dataOffset >= fileBytes) return std::nullopt;
    // A stereo frame is 4 bytes, so the count is rounded down to a multiple of 4: with 1000 bytes
    // declared but 999 left in the file, the result is 996.
    const uint64_t bytes = std::min<uint64_t>(info.dataSize, fileBytes - info.dataOffset) & ~uint64_t(3);
    if (bytes == 0) return std::nullopt;
    return ExportWavData{info.dataOffset, bytes};
}

std::optional<ExportWavData> checkExportWav(std::span<const uint8_t> file) {
    return checkExportWav(
        [file](uint64_t offset, void* buffer, size_t n) -> int64_t {
            // A read at or past the end gives 0 bytes, and a read near the end gives only what is
            // left.
            if (offset >= file.size()) return 0;
            const size_t got = std::min<size_t>(n, size_t(file.size() - offset));
            std::memcpy(buffer, file.data() + offset, got);
            return int64_t(got);
        },
        file.size());
}

}  // namespace yx::vis
