// The engine's exports that read a sample file from outside on arbitrary bytes: RWavToTemp
// (a WAV or .zul converted into a temp file, plain or rendered for a drum pad) and AWelle
// (the wave outline). The first byte picks the pad, the fade, the header mode and the
// outline's width; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/zul32d5.h"
#include "fuzz/harness_files.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"

namespace {

bool engineStarted() {
    yx::fuzzing::harnessRoot("engine_files");
    yx::snd::selectBackend(yx::snd::BackendKind::Virtual);
    yx::snd::VirtualConfig quiet;
    quiet.recordOutput = false;
    if (!yx::snd::virtualBackend().reset(quiet)) yx::fuzzing::harnessFailed("no virtual sound device");
    AInit(0);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = engineStarted();
    (void)started;
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    yx::fuzzing::placeInput("c:\\in.wav", data + 1, size - 1);

    const int32_t pad = choice & 3;  // 0: a plain conversion
    const int32_t fade = (choice >> 2) & 1;
    REffekt("KonvertMode", (choice >> 3) & 1 ? 4 : 0);
    yx::sys::deleteFile("c:\\out.tmp");
    if (RWavToTemp("c:\\in.wav", "c:\\out.tmp", pad, 0, 0, 0, fade) == 0 && pad == 0 &&
        !yx::sys::fileExists("c:\\out.tmp"))
        __builtin_trap();  // success names a written file

    const int32_t n = 1 + (choice >> 4) * 13;
    std::vector<int16_t> outline(size_t(2 * n), 0);
    (void)AWelle("c:\\in.wav", n, outline.data());
    return 0;
}
