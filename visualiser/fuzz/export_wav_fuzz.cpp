// The export's WAV check on arbitrary bytes: an accepted file is 16-bit stereo PCM at
// 44100 Hz, and the sound it points at is whole stereo frames inside the bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "visualiser/core/export_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto found = yx::vis::checkExportWav(bytes);
    if (!found) return 0;
    if (found->bytes == 0 || found->bytes % 4 != 0 || found->offset > size || found->bytes > size - found->offset)
        __builtin_trap();
    const yx::wav::HeaderInfo info = yx::wav::readHeader(bytes);
    if (info.status != yx::wav::HeaderStatus::Ok || info.dataOffset != found->offset || info.format.channels != 2 ||
        info.format.bitsPerSample != 16 || info.format.sampleRate != 44100)
        __builtin_trap();
    return 0;
}
