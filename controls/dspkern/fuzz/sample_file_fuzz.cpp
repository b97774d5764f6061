// The effect studio's sample files on arbitrary bytes: OpenFile takes a 16-bit mono wave's
// data or raw samples, then the sample is analysed, rendered through the effects, written
// and rendered to a file from the same source.
#include <cstddef>
#include <cstdint>

#include "controls/dspkern/effect_studio.h"
#include "fuzz/harness_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("effect_studio");
    yx::fuzzing::placeInput("c:\\in.wav", data, size);
    yx::effectstudio::EffectStudio studio;
    if (studio.OpenFile("c:\\in.wav") == 1) {
        // Raw bytes give every whole sample; a wave gives at most its data.
        if (studio.sample().size() > size / 2) __builtin_trap();
        (void)studio.Render();
        if (studio.WriteFile("c:\\out.wav", true) != 1) __builtin_trap();
    }
    (void)studio.RenderFile("c:\\in.wav", "c:\\rendered.wav", size & 1, 0);
    return 0;
}
