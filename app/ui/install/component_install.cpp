/*
 * Copies each listed component from the program folder into the system folder when the copy there
 * is missing or older, comparing local date first and then time of day, and registers a
 * registering component only when this call actually copied it. ComponentList gives the rows in
 * order. KomponentenInstallieren filters them by file and edition and sends each to
 * KomponenteKopieren or KomponenteRegistrieren, and both of those go through KopiereWennNeuer,
 * which appends to log. After the list, the edition's module library is registered where it lies
 * on every pass. All side effects go through InstallPorts, and the constructor demands all three
 * ports.
 */
#include "app/ui/install/component_install.h"

#include <ctime>

#include "platform/com/classes.h"
#include "platform/kit/required.h"
#include "platform/sys/log.h"
#include "platform/sys/registry.h"

namespace yx::ui::install {
namespace {

using core::EditionKind;

// FILETIME (100 ns since 1601) to seconds since 1970.
constexpr uint64_t kUnixEpochFiletime = 116444736000000000ULL;

// An empty editions list means the row belongs to every edition; otherwise the kind must appear in
// the list.
bool inEdition(const Component& c, EditionKind art) {
    if (c.editions.empty()) return true;
    for (EditionKind e : c.editions)
        if (e == art) return true;
    return false;
}

}  // namespace

// The function-local static is built once, on the first call, and then shared. A row with an empty
// file, such as Pattern.dat, is skipped by KomponentenInstallieren. The REGSVR32.EXE row only
// copies the tool.
const std::vector<Component>& ComponentList() {
    static const std::vector<Component> kList = {
        // The tool is copied and never run from the system folder.
        {"REGSVR32.EXE", "regsvr32", false, {}},
        {"yx_panBitmaps.ocx", "libyx_panBitmaps.so", true, {}},
        {"yx_panctrl.ocx", "libyx_panctrl.so", true, {}},
        // The program's run-time library: our runtime kit and system, sound, drawing, window
        // and file-dialog layers, so that the copies in the system folder find them beside
        // themselves wherever they are loaded.
        {"the program's run-time library", "libyx_kit.so", false, {}},
        {"the program's run-time library", "libyx_sys.so", false, {}},
        {"the program's run-time library", "libyx_sound.so", false, {}},
        {"the program's run-time library", "libyx_draw.so", false, {}},
        {"the program's run-time library", "libyx_gui.so", false, {}},
        {"the program's run-time library", "libyx_filedialog.so", false, {}},
        {"fader.dll", "libfader.so", false, {}},
        {"dspkern.dll", "libdspkern.so", false, {}},
        {"zul_kom.dll", "libzul_kom.so", false, {}},
        {"BASSDEC.dll", "libbassdec.so", false, {}},
        {"Animation2.dll", "libanimation2.so", false, {EditionKind::Vimsa, EditionKind::Kolbo, EditionKind::Rilo4}},
        {"Animation.dll", "libanimation.so", false, {EditionKind::Rilo3}},
        {"beatfx.dll", "libbeatfx.so", false, {}},
        // The pad effects' content generator writes it into the system folder itself.
        {"Pattern.dat", "", false, {}},
        {"ActiveSkin.ocx", "libActiveSkin.so", true, {}},
        {"yx_dspkern.ocx", "libyx_dspkern.so", true, {}},
        {"Yx_Explorer.ocx", "libYx_Explorer.so", true, {}},
        {"yx_equalizer.ocx", "libyx_equalizer.so", true, {}},
        {"yx_editorctrl.ocx", "libyx_editorctrl.so", true, {}},
        {"Yx_AnimOcx2.ocx", "libYx_AnimOcx2.so", true, {}},
        {"Yx_AviExportDlg.ocx", "libyx_AviExportDlg.so", true, {}},
        {"Yx_Endstufe2.ocx", "libYx_Endstufe.so", true, {}},
        {"DartSock.dll", "libDartSock.so", true, {}},
        {"DartWeb.dll", "libDartWeb.so", true, {}},
    };
    return kList;
}

// Binds the ports to the system services. The registry is reloaded after every tool run, whether
// or not the run started. Registration counts as success only when the tool started and exited
// with 0.
InstallPorts systemPorts() {
    InstallPorts p;
    p.copyContent = [](sys::FileHandle source, sys::FileHandle target) {
        return sys::fileCopyContent(source, target) >= 0;
    };
    p.registration = [](const std::string& tool, const std::string& library, bool unregister) {
        const sys::SpawnResult r = com::runRegistrationTool(tool, library, unregister, true, true);
        // The tool wrote the shared registry: this process reads it afresh.
        sys::regReload();
        if (!r.started) sys::debugLog("install: the registration tool did not start: " + r.error);
        return r.started && r.exitCode == 0;
    };
    p.registerEntry = [](const std::string& library, bool unregister) {
        return static_cast<bool>(com::callRegisterEntry(library, unregister));
    };
    return p;
}

// Worked example: a FILETIME of the epoch constant plus 1718452800 seconds gives 1718452800
// seconds, which is 2024-06-15 12:00:00 in a UTC zone. That yields date 2024*10000+6*100+15 =
// 20240615 and time 12*10000 = 120000.
Stamp stampOf(uint64_t filetime) {
    // Times before 1970 clamp to 0. The integer division drops fractions of a second, so two write
    // times less than a second apart in the same second compare as equal.
    const auto seconds = static_cast<time_t>(filetime >= kUnixEpochFiletime ? (filetime - kUnixEpochFiletime) / 10000000ULL : 0);
    std::tm t{};
    localtime_r(&seconds, &t);
    return {(t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday, t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec};
}

// requireHook throws kit::UnboundHook naming "InstallPorts.<port>" for an empty port, so no
// installer exists with a step that would silently do nothing.
ComponentInstaller::ComponentInstaller(std::string InstallQuelle, std::string SystemOrdner,
                                       InstallPorts ports)
    : source_(std::move(InstallQuelle)), system_(std::move(SystemOrdner)), ports_(std::move(ports)) {
    kit::requireHook(ports_.copyContent, "InstallPorts", "copyContent");
    kit::requireHook(ports_.registration, "InstallPorts", "registration");
    kit::requireHook(ports_.registerEntry, "InstallPorts", "registerEntry");
}

// Returns false without touching the target when the source is missing, a write time cannot be
// read, the target is not older, the source cannot be opened, the source is empty, or the copy
// comes out short.
bool ComponentInstaller::KopiereWennNeuer(const std::string& quelle, const std::string& ziel) {
    if (!sys::fileExists(quelle)) return false;
    const bool replaces = sys::fileExists(ziel);
    if (replaces) {
        const auto a = sys::fileWriteTime(quelle), b = sys::fileWriteTime(ziel);
        if (!a || !b) return false;
        const Stamp q = stampOf(*a), z = stampOf(*b);
        // Copies only when the source's date is later, or the dates are equal and the source's
        // time is strictly later. A target on a later date is kept even if its time of day is
        // earlier, and equal stamps are kept.
        if (q.date < z.date || (q.date == z.date && z.time >= q.time)) return false;
        // A read-only copy can be replaced.
        sys::setFileAttributes(ziel, sys::kAttrNormal);
    }
    // A handle of 0 means the open failed.
    const sys::FileHandle source = sys::fileOpen(quelle, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (source == 0) return false;
    // A size of zero, or one that cannot be read, leaves ok false, so an empty source is never
    // copied.
    const std::optional<uint64_t> size = sys::fileSizeAtOpen(source);
    // Written beside the target under an exclusive name and renamed over it only when the
    // whole file arrived: a short copy keeps the old target and counts as not copied.
    const bool ok = size && *size != 0 && sys::atomicReplace(ziel, [&](sys::FileHandle h) {
        // The temporary copy counts only when the port succeeded and its size equals the source
        // size taken at open. A port that writes fewer bytes but still reports success is caught
        // here.
        if (!ports_.copyContent(source, h)) return false;
        const auto n = sys::fileSize(h);
        return n && *n == *size;
    });
    // The source is closed on every path after a successful open, including a failed copy.
    sys::fileClose(source);
    if (ok) {
        // The target takes the source's write time, so on the next pass the two stamps are equal
        // and nothing is copied again.
        if (const auto t = sys::fileWriteTime(quelle)) sys::setFileWriteTime(ziel, *t);
        log.push_back("copy " + ziel);
    }
    return ok;
}

// The result is dropped: a failed copy shows only as a missing "copy" entry in log.
void ComponentInstaller::KomponenteKopieren(const std::string& name) {
    if (sys::fileExists(source_ + name)) KopiereWennNeuer(source_ + name, system_ + name);
}

void ComponentInstaller::KomponenteRegistrieren(const std::string& name, bool AbmeldeDurchgang) {
    // A target that is already current is neither copied nor registered, and neither is a source
    // that is missing.
    if (!sys::fileExists(source_ + name) || !KopiereWennNeuer(source_ + name, system_ + name)) return;
    log.push_back(std::string(AbmeldeDurchgang ? "unregister " : "register ") + system_ + name);
    // The tool is always the program folder's regsvr32, never the copy in the system folder. The
    // port's result is ignored.
    ports_.registration(source_ + "regsvr32", system_ + name, AbmeldeDurchgang);
}

// Rows are handled strictly in ComponentList order, so the tool and the run-time libraries land
// before the controls that follow them.
void ComponentInstaller::KomponentenInstallieren(const core::Edition& ed, bool AbmeldeDurchgang) {
    for (const Component& c : ComponentList()) {
        // Here `!*c.file` tests for an empty file name.
        if (!*c.file || !inEdition(c, ed.Kind)) continue;
        if (c.registers)
            KomponenteRegistrieren(c.file, AbmeldeDurchgang);
        else
            KomponenteKopieren(c.file);
    }
    // The edition's module library is registered where it lies, every pass.
    const char* inPlace = ed.Vimsa() ? "Yaxo_m01.dll" : ed.Kolbo() ? "ScratchDLL.dll" : nullptr;
    // Editions other than Vimsa and Kolbo have no module library and end here.
    if (!inPlace) return;
    const std::string library = source_ + inPlace;
    // Vimsa calls the library's own entry point before running the tool; Kolbo only runs the tool.
    // Neither step checks that the library exists in the program folder.
    if (ed.Vimsa()) {
        log.push_back("entry " + library);
        ports_.registerEntry(library, AbmeldeDurchgang);
    }
    log.push_back(std::string(AbmeldeDurchgang ? "unregister " : "register ") + library);
    ports_.registration(source_ + "regsvr32", library, AbmeldeDurchgang);
}

}  // namespace yx::ui::install
