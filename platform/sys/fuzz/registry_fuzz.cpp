// The registry's hive file on arbitrary bytes: read, walked key by key, and changed. A hive
// that does not read is left alone and refuses changes; one that reads takes a change and
// reads it back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/harness_files.h"
#include "platform/sys/registry.h"

namespace {

using namespace yx::sys;

// Visits the keys under `key` down to a small depth, reading every value.
void walk(const std::string& key, int depth, int& budget) {
    if (depth > 8) return;
    for (const std::string& name : regValueNames(Hive::CurrentUser, key)) {
        (void)regGetString(Hive::CurrentUser, key, name);
        (void)regGetDword(Hive::CurrentUser, key, name);
    }
    for (const std::string& sub : regSubkeys(Hive::CurrentUser, key)) {
        if (--budget < 0) return;
        walk(key.empty() ? sub : key + "\\" + sub, depth + 1, budget);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("registry", {"c:\\registry"});
    yx::fuzzing::placeInput(std::string("c:\\registry\\") + regHiveFileName(Hive::CurrentUser), data, size);
    regReload();
    int budget = 256;
    walk("", 0, budget);
    const bool healthy = regHiveStatus(Hive::CurrentUser).isOk();
    const bool changed = regSetString(Hive::CurrentUser, "Software\\Fuzz", "Name", "value");
    if (changed != healthy) __builtin_trap();
    if (changed) {
        regReload();
        if (regGetString(Hive::CurrentUser, "software\\FUZZ", "name") != std::optional<std::string>("value"))
            __builtin_trap();
    }
    return 0;
}
