// Fuzzes the skin store's file readers: the input is a skin description (application and
// scene file at once, or "--scene--" splits it into the two), a scene ini file and a
// text database. Whatever the bytes, reading ends with consistent tables and no fault.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "modules/skin/skin_store.h"
#include "outside/xmldom/document.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

void ensureRoot() {
    static bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "yx_skin_fuzz_XXXXXX").string();
        const char* dir = mkdtemp(pattern.data());
        return dir && yx::sys::configureRoot(dir);
    }();
    (void)done;
}

void put(const std::string& path, const std::string& bytes) { yx::sys::writeFileAtomic(path, bytes.data(), bytes.size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureRoot();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string app = input, scene = input;
    if (std::size_t cut = input.find("--scene--"); cut != std::string::npos) {
        app = input.substr(0, cut);
        scene = input.substr(cut + 9);
    } else if (input.find("<APPLICATION") == std::string::npos) {
        app = "<APPLICATION TITLE=\"t\" TEXTPATH=\"texts.txt\"/><SCENES><Main PATH=\"main.xml\" "
              "INIFILE=\"main.ini\"/></SCENES>";
    }
    put("c:\\skin\\app.xml", app);
    put("c:\\skin\\main.xml", scene);
    put("c:\\skin\\main.ini", input);
    put("c:\\skin\\texts.txt", input);

    yx::skin::SkinStore store;
    store.setDocumentFactory([](yx::com::Ref<yx::com::Object>& out) {
        out = yx::com::Ref<yx::com::Object>(yx::com::makeRef<yx::xmldom::Document>());
        return yx::kit::Status::ok();
    });
    store.AppPfad = "c:\\skin";
    store.SkinEinheit = 50;
    store.ReadXmlApplicationFile("c:\\skin\\app.xml");
    store.ReadDBTexte();
    store.ReadXmlFile();
    store.ReadXmlFile();
    for (std::size_t i = 1; i < store.Buttons.size(); ++i) {
        const std::string name = store.Buttons[i].name;
        (void)store.GetWert(name, "startwert");
        store.SetWert(name, "left", yx::kit::Variant("12.5"));
        store.SetPersistenz(name, "v");
    }
    store.WriteIniFile("c:\\skin\\main.ini");
    if (store.Buttons.empty() || store.Bitmaps.empty() || store.Szenen.empty()) std::abort();
    return 0;
}
