// A module's application ini on arbitrary bytes: the mode word, the graphics folder, the
// skin folder and the skin prefix, read as comma and quote fields. Whatever the bytes, both
// folders stay inside the module's folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/harness_files.h"
#include "platform/kit/text.h"
#include "modules/automation/module_context.h"

namespace {

bool inside(const std::string& folder, const std::string& base) {
    return yx::kit::lowerAscii(folder).rfind(yx::kit::lowerAscii(base), 0) == 0 && folder.find("..") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("module_ini", {"c:\\modul"});
    yx::fuzzing::placeInput("c:\\modul\\Yaxo.ini", data, size);
    yx::module::ModuleContext ctx;
    ctx.store.AppPfad = "c:\\modul\\";
    yx::module::ReadApllicationIni(ctx, "c:\\modul\\Yaxo.ini");
    if (!inside(ctx.store.GrafikPfad, ctx.store.AppPfad) || !inside(ctx.store.DatenPfad, ctx.store.AppPfad))
        __builtin_trap();
    return 0;
}
