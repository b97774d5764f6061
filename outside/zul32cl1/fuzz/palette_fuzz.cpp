// The texture palette file of the sample tiles on arbitrary bytes: a texture pair is added
// with the input as its palette, and every tile of the set is drawn with the colours read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/harness_files.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/draw/surface.h"

namespace {

constexpr int32_t kTextures = 4;

bool stripsPlaced() {
    yx::fuzzing::harnessRoot("zul32cl1_palette");
    const yx::gdi::SurfacePtr strip = yx::gdi::makeSurface(16, 8 * kTextures, 24);
    if (!strip) yx::fuzzing::harnessFailed("no strip surface");
    const std::vector<uint8_t> bmp = yx::gdi::writeBmp24(*strip);
    yx::fuzzing::placeInput("c:\\texture.bmp", bmp.data(), bmp.size());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool placed = stripsPlaced();
    (void)placed;
    yx::fuzzing::placeInput("c:\\rilo3.pal", data, size);
    if (GFX_SampleInit(8, 48, 2, 1, 0, "", 8) == 0) __builtin_trap();
    const int32_t set = GFX_SampleAddTexturePair("c:\\texture.bmp", "", "c:\\rilo3.pal", kTextures, 25, 112);
    if (set < 1) __builtin_trap();  // the strip is valid: only the palette varies
    for (int32_t i = 0; i < kTextures; ++i) {
        GFX_SampleZeichne(set, i, 48, "a", "", 0, 0);
        GFX_SampleZeichneSel(set, i, 48, "", "b", 0, 0);
    }
    GFX_SampleClose();  // the tiles and sets go with it
    return 0;
}
