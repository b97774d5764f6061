// Fuzzes the skin store's file readers end to end: the input is a skin description
// (application and scene file at once, or "--scene--" splits it into the two), a scene ini
// file and a text database. Two starts read it as the module does: the first from the
// descriptions (writing the caches), the second from the caches it wrote; each shows the
// scenes' pictures. Whatever the bytes, every start ends with consistent tables, every path
// inside the skin's folder, and no fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/harness_files.h"
#include "modules/skin/skin_store.h"
#include "modules/skin/testing/quiet_seams.h"
#include "outside/xmldom/document.h"

namespace {

constexpr const char* kSkin = "c:\\skin";
constexpr const char* kAppFile = "c:\\skin\\1024.xml";

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "skin reader fuzz: %s\n", what);
        std::abort();
    }
}

// A small picture the seeds name (PATH="p.bmp"), in the graphics subfolder of the class.
void placePicture() {
    static const bool placed = [] {
        uint8_t bmp[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24};
        yx::fuzzing::placeInput("c:\\skin\\grafike\\p.bmp", bmp, sizeof bmp);
        return true;
    }();
    (void)placed;
}

void start(bool lastStart) {
    yx::skin::testing::StandaloneStore store;
    store.setDocumentFactory([](yx::com::Ref<yx::com::Object>& out) {
        out = yx::com::Ref<yx::com::Object>(yx::com::makeRef<yx::xmldom::Document>());
        return yx::kit::Status::ok();
    });
    store.AppPfad = kSkin;
    store.GrafikPfad = "c:\\skin\\";
    store.GrafikOrdner = "grafike\\";
    store.DatenPfad = kAppFile;
    store.SkinBreite = 1024;
    store.SkinEinheit = 32;
    store.LadeApplikation(kAppFile);
    store.ReadDBTexte();
    store.ReadXmlFile();
    check(!store.Buttons.empty() && !store.Bitmaps.empty() && !store.Szenen.empty(), "a table lost record 0");
    for (std::size_t i = 1; i < store.Szenen.size(); ++i) {
        const yx::skin::SkinSzene& s = store.Szenen[i];
        for (const std::string* p : {&s.path, &s.inifile, &s.mask})
            check(p->empty() || yx::sys::confinedPath(kSkin, *p, true), "a scene path outside the skin");
        store.FillUpBitmapColl();
        store.LoadAllBitmaps(s.name, store.Bitmaps);
        store.LoadAllTargetBitmaps(s.name, store.TargetBitmaps);
    }
    for (const yx::skin::SkinBitmap& b : store.Bitmaps)
        check(b.path.empty() || yx::sys::confinedJoin(store.GrafikPfad, b.path, true), "a picture outside the skin");
    if (lastStart) {
        for (std::size_t i = 1; i < store.Buttons.size(); ++i) {
            const std::string name = store.Buttons[i].name;
            (void)store.GetWert(name, "startwert");
            store.SetWert(name, "left", yx::kit::Variant("12.5"));
            store.SetPersistenz(name, "v");
        }
    }
    for (std::size_t i = 1; i < store.Szenen.size(); ++i) {
        store.UnLoadAllBitmaps(store.Szenen[i].name, store.Bitmaps);
        store.UnLoadAllBitmaps(store.Szenen[i].name, store.TargetBitmaps);
        // The scene end writes its ini file.
        (void)store.WriteIniFile(store.Szenen[i].inifile);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("skin_fuzz", {kSkin, "c:\\skin\\grafike"});
    placePicture();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string app = input, scene = input;
    if (std::size_t cut = input.find("--scene--"); cut != std::string::npos) {
        app = input.substr(0, cut);
        scene = input.substr(cut + 9);
    } else if (input.find("<APPLICATION") == std::string::npos) {
        app = "<APPLICATION TITLE=\"t\" TEXTPATH=\"texts.txt\"/><SCENES><Main PATH=\"main.xml\" "
              "INIFILE=\"main.ini\"/></SCENES>";
    }
    // Caches of the previous input would make this one's start depend on it.
    for (const char* cache : {"c:\\skin\\1024.raw", "c:\\skin\\bi1024.raw", "c:\\skin\\bu1024.raw"})
        if (yx::sys::fileExists(cache) && !yx::sys::deleteFile(cache)) yx::fuzzing::harnessFailed(cache);
    yx::fuzzing::placeInput(kAppFile, app);
    yx::fuzzing::placeInput("c:\\skin\\main.xml", scene);
    yx::fuzzing::placeInput("c:\\skin\\main.ini", input);
    yx::fuzzing::placeInput("c:\\skin\\texts.txt", input);
    start(false);
    start(true);
    return 0;
}
