// Arbitrary bytes as a skin file: nothing may crash, and a skin that loads has every part
// the message box lays out, with pictures only inside the skin's folder: no part of a
// picture's path below that folder is made of dots alone ("..", or "..." that Windows folds
// into it), though a name may hold dots ("p...bmp").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "outside/activeskin/skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::activeskin;
    SkinResult r = parseSkin(std::string_view(reinterpret_cast<const char*>(data), size), "c:\\prog\\");
    if (!r.skin) return 0;
    for (std::string_view name : kBoxParts)
        if (!r.skin->part(name)) std::abort();
    for (const SkinPart& p : r.skin->parts) {
        if (p.picture.empty()) continue;
        if (p.picture.rfind("c:\\prog\\", 0) != 0) std::abort();
        std::string_view below = std::string_view(p.picture).substr(8);
        while (!below.empty()) {
            const size_t end = below.find_first_of("\\/");
            const std::string_view part = below.substr(0, end);
            if (part.empty() || part.find_first_not_of('.') == std::string_view::npos) std::abort();
            below = end == std::string_view::npos ? std::string_view() : below.substr(end + 1);
        }
    }
    return 0;
}
