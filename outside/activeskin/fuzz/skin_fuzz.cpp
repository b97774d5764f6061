// Arbitrary bytes as a skin file, loaded the way the message box loads it: the text up to
// "--picture--" is the skin (placed as c:\prog\yxskn.skn), the bytes after it the picture
// c:\prog\pic.bmp. Nothing may crash; a skin that loads has every part the message box lays
// out, with pictures only inside the skin's folder: no part of a picture's path below that
// folder is made of dots alone ("..", or "..." that Windows folds into it), though a name may
// hold dots ("p...bmp"). Every part is then painted, pictures through their nine slices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/harness_files.h"
#include "outside/activeskin/skin.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "skin fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::activeskin;
    yx::fuzzing::harnessRoot("activeskin_fuzz", {"c:\\prog", "c:\\prog\\sub"});
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view picture;
    if (const size_t cut = input.find("--picture--"); cut != std::string_view::npos) {
        picture = input.substr(cut + 11);
        input = input.substr(0, cut);
    }
    yx::fuzzing::placeInput("c:\\prog\\yxskn.skn", input);
    yx::fuzzing::placeInput("c:\\prog\\pic.bmp", picture);
    SkinResult r = loadSkinFile("c:\\prog\\yxskn.skn");
    if (!r.skin) return 0;
    for (std::string_view name : kBoxParts) check(r.skin->part(name) != nullptr, "a part of the box is missing");
    for (const SkinPart& p : r.skin->parts) {
        if (p.picture.empty()) continue;
        check(p.picture.rfind("c:\\prog\\", 0) == 0, "a picture outside the skin's folder");
        std::string_view below = std::string_view(p.picture).substr(8);
        while (!below.empty()) {
            const size_t end = below.find_first_of("\\/");
            const std::string_view part = below.substr(0, end);
            check(!part.empty() && part.find_first_not_of('.') != std::string_view::npos, "a picture path climbs");
            below = end == std::string_view::npos ? std::string_view() : below.substr(end + 1);
        }
    }
    // The box's own size, whatever the parts claim.
    yx::gdi::SurfacePtr target = yx::gdi::makeSurface(320, 200, 24);
    yx::gdi::HDC dc = yx::gdi::createSurfaceDC(target);
    check(dc != 0, "no drawing surface");
    for (const SkinPart& p : r.skin->parts) {
        paintPart(dc, p);
        paintPart(dc, p, {true, true});
    }
    yx::gdi::deleteDC(dc);
    return 0;
}
