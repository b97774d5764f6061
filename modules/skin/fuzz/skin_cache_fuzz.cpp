// Fuzzes the three skin cache readers: the input is written as the application, bitmap and
// element cache, and each reader either refuses it (leaving its table as it was) or
// restores a table with record 0; nothing is sized from an unchecked number.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "modules/skin/skin_store.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

void ensureRoot() {
    static bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "yx_skin_cache_fuzz_XXXXXX").string();
        const char* dir = mkdtemp(pattern.data());
        return dir && yx::sys::configureRoot(dir) && yx::sys::createFolderTree("c:\\skin");
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureRoot();
    const std::string path = "c:\\skin\\cache.raw";
    yx::sys::writeFileAtomic(path, data, size);
    yx::skin::SkinStore store;
    store.Szenen.resize(2);
    store.Szenen[1].name = "Main";
    (void)store.SzenenCollection.add(1, "Main");
    const auto elementsBefore = store.Buttons;
    if (!store.ReadBinToButtons(path, store.Buttons) && store.Buttons != elementsBefore) std::abort();
    if (store.Buttons.empty()) std::abort();
    if (!store.ReadBinToBitmaps(path, store.Bitmaps) && store.Bitmaps.size() != 1) std::abort();
    if (store.Bitmaps.empty()) std::abort();
    for (const auto& b : store.Bitmaps)
        if (b.handle != 0 || b.pixels != 0 || b.loaded != 0) std::abort();
    store.ReadRawApplicationFile(path, store.SkinApp, store.Szenen);
    if (store.Szenen.empty()) std::abort();
    return 0;
}
