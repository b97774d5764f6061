// Every reader of sample files on arbitrary bytes: the header reader, the length sniffer,
// the .zul decoder and both converters.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/codec/sample_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::engine;
    const std::span<const uint8_t> bytes(data, size);
    const SampleFileInfo info = sampleFileOpen(bytes);
    if (info.kind != SampleKind::None && info.dataOffset + info.dataSize > size) __builtin_trap();
    (void)waveLengthFromHead(bytes.first(std::min(size, kWaveHeadBytes)), int64_t(size));
    (void)zulDecodeFile(bytes);
    std::vector<uint8_t> out;
    (void)wavToZul(bytes, "fuzz", out);
    (void)zulToWav(bytes, out);
    return 0;
}
