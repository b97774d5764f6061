// The skin file set, the resolution choice and the shared small routines.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "platform/com/component.h"
#include "platform/gui/gui.h"
#include "platform/kit/text.h"
#include "platform/kit/required.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::skin {

const std::vector<ResolutionClass>& resolutionClasses() {
    static const std::vector<ResolutionClass> table = {
        {1, 640, 480, "640.xml", "grafika\\", "Grafika\\yaxo.bmp", 20, 640},
        {2, 800, 600, "800.xml", "grafikc\\", "Grafikc\\yaxo.bmp", 25, 800},
        {3, 1024, 768, "1024.xml", "grafike\\", "Grafike\\yaxo.bmp", 32, 1024},
        {4, 1152, 864, "1152.xml", "grafikg\\", "Grafikg\\yaxo.bmp", 36, 1152},
        {5, 1280, 960, "1280.xml", "grafiki\\", "Grafiki\\yaxo.bmp", 40, 1280},
        {6, 1600, 1200, "1600.xml", "grafikk\\", "Grafikk\\yaxo.bmp", 50, 1600},
    };
    return table;
}

kit::Status scaleSkinValue(Long skinUnit, Long& v) {
    // In 64 bits when every step stays a Long (nearly always); otherwise the checked steps
    // give the failure.
    const std::int64_t wide = std::int64_t{v} * skinUnit;
    if (wide >= INT32_MIN && wide <= std::int64_t{INT32_MAX} - 18) {
        v = static_cast<Long>((wide + 18) / 40);
        return kit::Status::ok();
    }
    Long product = 0, sum = 0, result = 0;
    if (kit::Status st = kit::mulChecked(v, skinUnit, product); st.isFailed()) return st;
    if (kit::Status st = kit::addChecked(product, 18, sum); st.isFailed()) return st;
    if (kit::Status st = kit::intDiv(sum, Long{40}, result); st.isFailed()) return st;
    v = result;
    return kit::Status::ok();
}

SkinStore::SkinStore(HostEvents& events, SceneHooks& hooks, PictureLoader& pictures)
    : events_(events), hooks_(hooks), loader_(pictures) {
    SkinApp[0] = SkinApp[1] = SkinApplikation{};
}

void SkinStore::SetzeAppPfad() {
    com::ComHost* host = com::attachedHost();
    // Loaded by a host the library path is the host's; loaded alone (a test) it is empty.
    SetzeAppPfad(host ? host->libraryPath() : std::string());
}

void SkinStore::SetzeAppPfad(std::string_view libraryFile) {
    const ProcedureTrace trace("SetzeAppPfad");
    std::string folder = sys::folderOf(libraryFile);
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    AppPfad = folder;
}

void SkinStore::WaehleGrafikAufloesung(std::string& grafikPfad) {
    const ProcedureTrace trace("WaehleGrafikAufloesung");
    grafikPfad = sys::withTrailingBackslash(grafikPfad);
    // The screen in twips over twips per pixel is the screen in pixels.
    gdi::Size screen = gui::screenSize();
    int width = std::min(screen.cx, 1600);
    int height = std::min(screen.cy, 1200);
    const auto& classes = resolutionClasses();
    auto classOf = [&](int v, bool horizontal) {
        for (const ResolutionClass& c : classes)
            if ((horizontal ? c.maxWidth : c.maxHeight) >= v) return c.number;
        return classes.back().number;
    };
    int screenClass = std::min(classOf(width, true), classOf(height, false));
    int folderClass = 0;
    for (const ResolutionClass& c : classes)
        if (sys::fileExists(grafikPfad + c.presenceFile)) folderClass = c.number;
    if (folderClass == 0) folderClass = screenClass;
    const ResolutionClass& chosen = classes[static_cast<std::size_t>(std::min(screenClass, folderClass) - 1)];
    // The prefix comes from the module's ini file: it may name a subfolder of the data
    // folder, never a place outside it (refused, it counts as absent).
    std::optional<std::string> skinFile = sys::confinedJoin(DatenPfad, SkinPraefix + chosen.skinFile, true);
    if (!skinFile) {
        sys::debugLog("WaehleGrafikAufloesung: skin prefix refused: " + SkinPraefix);
        skinFile = sys::confinedJoin(DatenPfad, chosen.skinFile);
    }
    DatenPfad = skinFile.value_or(DatenPfad + chosen.skinFile);
    SkinEinheit = chosen.skinUnit;
    SkinBreite = chosen.skinWidth;
    GrafikOrdner = chosen.graphicsFolder;
    sys::debugLog("WaehleGrafikAufloesung: " + DatenPfad);
}

Long SkinStore::SzenenIndex(std::string_view name) const {
    const ProcedureTrace trace("SzenenIndex");
    const Long* i = SzenenCollection.item(name);
    return i ? *i : 0;
}

Long SkinStore::LetztePosition(std::string_view text, std::string_view teil) {
    const ProcedureTrace trace("LetztePosition");
    if (teil.empty()) return 0;
    Long last = 0;
    Long start = 1;
    const auto n = static_cast<Long>(text.size());
    while (start <= n) {
        Long p = kit::inStr(start, text, teil, kit::Compare::Text);
        if (p == 0) break;
        last = p;
        if (p >= n) break;  // an occurrence at the last character ends the search
        start = p + 1;
    }
    return last;
}

std::string SkinStore::DateiNameAusPfad(std::string_view pfad) {
    const ProcedureTrace trace("DateiNameAusPfad");
    return sys::fileNameOf(pfad);
}

void SkinStore::LoescheDatei(std::string_view pfad) {
    const ProcedureTrace trace("LoescheDatei");
    // 81 tries 10 ms apart: the same 800 ms as the original busy loop, without spinning.
    sys::deleteFileRetry(pfad, 81, 10);
}

std::string SkinStore::moduleFolderOf(std::string_view file) const {
    return !AppPfad.empty() && sys::confinedPath(AppPfad, file, true) ? AppPfad : sys::folderOf(file);
}

std::string SkinStore::confinedToApp(std::string_view value, std::string_view what) const {
    if (value.empty()) return {};
    auto joined = sys::confinedJoin(AppPfad, value, true);
    if (!joined) {
        sys::debugLog("skin: " + std::string(what) + " refused: " + std::string(value));
        return {};
    }
    return *joined;
}

}  // namespace yx::skin

namespace yx::skin {

void SkinStore::noteLinked(std::string_view path, int error) const {
    // A missing file stays as silent as ever, and so does a name left empty (nothing named).
    if (path.empty() || !sys::refusedBeneath(error)) return;
    sys::debugLog("skin: not used, it is a link: " + std::string(path));
    if (linkedSeen_.insert(kit::lcase(path)).second) linkedUntold_.emplace_back(path);
}

void SkinStore::noteIfLinked(std::string_view folder, std::string_view path) const {
    const sys::FileHandle f =
        sys::fileOpenBeneath(folder, path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (f) {
        sys::fileClose(f);
        return;
    }
    noteLinked(path, errno);
}

std::vector<std::string> SkinStore::takeLinkedFiles() {
    return std::exchange(linkedUntold_, {});
}

}  // namespace yx::skin
