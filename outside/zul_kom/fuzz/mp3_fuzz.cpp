// The MP3 import on arbitrary bytes: SoundPlay opens the file, SoundSchritt decodes it step
// by step into a WAV and finishes it. Whatever the bytes, the job ends within a bounded
// number of steps, and a WAV that was written has a header that says its true length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/harness_files.h"
#include "outside/zul_kom/zul_kom.h"
#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("zul_kom");
    yx::fuzzing::placeInput("c:\\in.mp3", data, size);
    const int32_t started = SoundPlay("c:\\in.mp3", 0, "c:\\out.wav");
    if (started == 1) {
        // Each step gives about a second of sound; an input of at most 64 KiB holds minutes.
        int steps = 0;
        while (SoundSchritt(0) != 1000)
            if (++steps > 100000) __builtin_trap();
        SoundSchritt(1000);
        const std::optional<std::vector<uint8_t>> wav = yx::sys::readWholeFile("c:\\out.wav");
        if (!wav || wav->size() < 44) __builtin_trap();
        const yx::wav::HeaderInfo info = yx::wav::readHeader(*wav);
        if (info.status != yx::wav::HeaderStatus::Ok || info.dataOffset + info.dataSize != wav->size() ||
            info.format.sampleRate != yx::zulkom::kFrameRate || info.format.bitsPerSample != 16)
            __builtin_trap();
    } else if (started != 0 || SoundGetError() != yx::zulkom::kUnreadableSource) {
        __builtin_trap();
    }
    return 0;
}
