// A module's application ini on arbitrary bytes: the mode word, the graphics folder, the
// skin folder and the skin prefix, read as comma and quote fields. Whatever the bytes, both
// folders stay inside the module's folder.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/harness_files.h"
#include "platform/kit/text.h"
#include "modules/automation/module_context.h"
#include "modules/automation/testing/recording_hooks.h"

namespace {

// The folder starts with base and no part of it climbs out ("..}x" is a name, ".." is not).
bool inside(const std::string& folder, const std::string& base) {
    if (yx::kit::lowerAscii(folder).rfind(yx::kit::lowerAscii(base), 0) != 0) return false;
    size_t at = 0;
    while (at <= folder.size()) {
        const size_t end = std::min(folder.find_first_of("\\/", at), folder.size());
        const std::string_view part = std::string_view(folder).substr(at, end - at);
        if (part == ".." || part == ".") return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("module_ini", {"c:\\module"});
    yx::fuzzing::placeInput("c:\\module\\Yaxo.ini", data, size);
    yx::module::testing::RecordedContext recorded;
    yx::module::ModuleContext& ctx = recorded.ctx;
    ctx.store.AppPfad = "c:\\module\\";
    yx::module::ReadApllicationIni(ctx, "c:\\module\\Yaxo.ini");
    if (!inside(ctx.store.GrafikPfad, ctx.store.AppPfad) || !inside(ctx.store.DatenPfad, ctx.store.AppPfad))
        __builtin_trap();
    return 0;
}
