// Fuzzes the three skin cache readers: each reader either refuses the input (leaving its
// table as it was) or restores a table with record 0; nothing is sized from an unchecked
// number. The input is also a skin of caches only: cut before every "YXSC" after the first
// byte, each piece goes to the cache its kind names (one piece goes to all three), and the
// module's start reads them end to end. A cache it takes has every path inside the skin.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/harness_files.h"
#include "modules/skin/skin_store.h"
#include "modules/skin/testing/quiet_seams.h"

namespace {

constexpr const char* kSkin = "c:\\skin";
constexpr const char* kCaches[] = {"c:\\skin\\1024.raw", "c:\\skin\\bi1024.raw", "c:\\skin\\bu1024.raw"};

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "skin cache fuzz: %s\n", what);
        std::abort();
    }
}

void configure(yx::skin::SkinStore& store) {
    store.AppPfad = kSkin;
    store.GrafikPfad = "c:\\skin\\";
    store.DatenPfad = "c:\\skin\\1024.xml";
    store.SkinBreite = 1024;
    store.SkinEinheit = 32;
}

// Each of the three readers alone on one file.
void readEach(const std::string& path) {
    yx::skin::testing::StandaloneStore store;
    configure(store);
    store.Szenen.resize(2);
    store.Szenen[1].name = "Main";
    (void)store.SzenenCollection.add(1, "Main");
    const auto elementsBefore = store.Buttons;
    if (!store.ReadBinToButtons(path, store.Buttons)) check(store.Buttons == elementsBefore, "a refused table changed");
    check(!store.Buttons.empty(), "the element table lost record 0");
    if (!store.ReadBinToBitmaps(path, store.Bitmaps)) check(store.Bitmaps.size() == 1, "a refused table changed");
    check(!store.Bitmaps.empty(), "the bitmap table lost record 0");
    for (const auto& b : store.Bitmaps) {
        check(b.handle == 0 && b.pixels == 0 && b.loaded == 0, "a picture came from a cache");
        check(b.path.empty() || yx::sys::confinedJoin(store.GrafikPfad, b.path, true), "a picture outside the skin");
    }
    if (store.ReadRawApplicationFile(path, store.SkinApp, store.Szenen))
        for (std::size_t i = 1; i < store.Szenen.size(); ++i)
            for (const std::string* p : {&store.Szenen[i].path, &store.Szenen[i].inifile, &store.Szenen[i].mask})
                check(p->empty() || yx::sys::confinedPath(kSkin, *p, true), "a scene path outside the skin");
    check(!store.Szenen.empty(), "the scene table lost record 0");
}

// The module's start on a skin of caches only, then the scene end's ini files.
void startFromCaches() {
    yx::skin::testing::StandaloneStore store;
    configure(store);
    store.LadeApplikation(store.DatenPfad);
    store.ReadDBTexte();
    store.ReadXmlFile();
    check(!store.Buttons.empty() && !store.Bitmaps.empty() && !store.Szenen.empty(), "a table lost record 0");
    for (std::size_t i = 1; i < store.Szenen.size(); ++i) {
        const std::string& ini = store.Szenen[i].inifile;
        check(ini.empty() || yx::sys::confinedPath(kSkin, ini, true), "an ini file outside the skin");
        (void)store.WriteIniFile(ini);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("skin_cache_fuzz", {kSkin});
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    yx::fuzzing::placeInput("c:\\skin\\cache.raw", input);
    readEach("c:\\skin\\cache.raw");

    for (const char* cache : kCaches)
        if (yx::sys::fileExists(cache) && !yx::sys::deleteFile(cache)) yx::fuzzing::harnessFailed(cache);
    std::size_t from = 0, pieces = 0;
    while (from < input.size()) {
        std::size_t next = input.find("YXSC", from + 1);
        if (next == std::string_view::npos) next = input.size();
        const std::string_view piece = input.substr(from, next - from);
        const std::size_t kind = piece.size() >= 12 ? static_cast<uint8_t>(piece[8]) : 0;
        if (kind >= 1 && kind <= 3) yx::fuzzing::placeInput(kCaches[kind - 1], piece);
        ++pieces;
        from = next;
    }
    if (pieces <= 1)
        for (const char* cache : kCaches) yx::fuzzing::placeInput(cache, input);
    startFromCaches();
    return 0;
}
