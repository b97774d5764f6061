// The WAV header reader on arbitrary bytes: an accepted header has every field in its
// limits and points inside the bytes, the same bytes cut right after the data chunk's
// header read the same, and the canonical header written from what was read reads back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/wav/wav_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::wav;
    const std::span<const uint8_t> bytes(data, size);
    const HeaderInfo info = readHeader(bytes);
    if (info.status != HeaderStatus::Ok) return 0;
    const Format& f = info.format;
    if (info.dataOffset > size || f.formatTag != kFormatPcm || f.channels < 1 || f.channels > kMaxChannels ||
        f.sampleRate < 1 || f.sampleRate > kMaxSampleRate || f.bitsPerSample < 1 || f.bitsPerSample > kMaxBitsPerSample ||
        f.blockAlign == 0)
        __builtin_trap();
    const HeaderInfo cut = readHeader(bytes.first(static_cast<size_t>(info.dataOffset)));
    if (cut.status != HeaderStatus::Ok || cut.dataOffset != info.dataOffset || !(cut.format == f)) __builtin_trap();
    const uint32_t n = info.dataSize <= kMaxCanonicalData ? info.dataSize : kMaxCanonicalData;
    const CanonicalHeader h = canonicalHeader(f, n);
    const HeaderInfo back = readHeader(h);
    if (back.status != HeaderStatus::Ok || back.dataOffset != kCanonicalHeaderBytes || back.dataSize != n ||
        !(back.format == f))
        __builtin_trap();
    return 0;
}
