// The WAV header rules on arbitrary bytes: an accepted header points inside the bytes, and
// a file cut anywhere after its data chunk header reads the same.
#include <cstddef>
#include <cstdint>

#include "outside/gogo/wav_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::gogo;
    const WavInfo info = parseWavHeader(data, size);
    if (info.status != WavStatus::Ok) return 0;
    if (info.dataOffset > size || info.channels < 1 || info.channels > 2 || info.bitsPerSample != 16) __builtin_trap();
    const WavInfo cut = parseWavHeader(data, static_cast<size_t>(info.dataOffset));
    if (cut.status != WavStatus::Ok || cut.dataOffset != info.dataOffset || cut.sampleRate != info.sampleRate) __builtin_trap();
    return 0;
}
