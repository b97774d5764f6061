// Fuzzes the tools' wave decoder: the bytes decoded to mono at the rates the tools ask for,
// fresh and into a kept buffer, which must give the same samples.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A few bytes of some codecs stand for minutes of sound: small inputs keep a run quick.
    if (size > 4096) return 0;
    static std::vector<float> kept;
    const std::span<const uint8_t> bytes(data, size);
    for (const uint32_t rate : {44100u, 22050u}) {
        const auto fresh = yx::snd::decodeMono(bytes, rate);
        const bool again = yx::snd::decodeMonoInto(bytes, rate, kept);
        if (again != fresh.has_value() || (fresh && *fresh != kept)) {
            std::fprintf(stderr, "wave fuzz: a kept buffer decodes differently\n");
            std::abort();
        }
    }
    return 0;
}
