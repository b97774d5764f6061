// Arbitrary bytes as a skin file: nothing may crash, and a skin that loads has every part
// the message box lays out, with pictures only inside the skin's folder.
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
        if (!p.picture.empty() && p.picture.rfind("c:\\prog\\", 0) != 0) std::abort();
        if (p.picture.find("..") != std::string::npos) std::abort();
    }
    return 0;
}
