/*
 * Provides the program's system services through ServicePlatform, a set of function hooks that
 * system() binds to the platform layer and tests bind to fakes. The constructor has
 * kit::requireAll check each hook the methods call, so the methods call them without testing for
 * empty ones. Services has three public fields. SystemPfadHolen fills SystemOrdner once, and
 * ZusatzDllsPruefen sets Mp3Verfuegbar when all three libraries answer. ExportNameUndRate writes
 * Mp3Rate, which stays 0 until that probe has succeeded.
 */
#include "app/song/services/song_services.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "app/song/services/paths.h"
#include "platform/kit/numbers.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"

namespace yx::song {

ServicePlatform ServicePlatform::system() {
    ServicePlatform p;
    p.now = [] { return sys::nowMs(); };
    p.pauses = [](int64_t ms) { sys::sleepMs(ms); };
    p.fileThere = [](std::string_view f) { return sys::fileExists(f); };
    p.remove = [](std::string_view f) {
        // The attributes are reset to normal first, so a read-only flag does not stop the delete.
        sys::setFileAttributes(f, sys::kAttrNormal);
        return sys::deleteFile(f);
    };
    p.folderThere = [](std::string_view f) { return sys::folderExists(f); };
    p.makeFolder = [](std::string_view f) { return sys::createFolder(f); };
    p.driveKind = [](char l) { return sys::driveType(l); };
    p.freeBytes = [](char l) { return sys::driveFreeBytes(l); };
    p.tempFolderOf = [] { return sys::tempFolder(); };
    p.systemFolderOf = [] { return sys::systemFolder(); };
    p.launch = [](const std::vector<std::string>& argv) {
        // The desktop opener takes the address as one argument; nothing goes through a shell.
        if (argv.size() == 2 && argv[0] == "xdg-open") return sys::openWithDesktop(argv[1]);
        // Any argv other than exactly the opener and one address is refused with false.
        return false;
    };
    p.probe = [](std::string_view lib, std::string_view entry) {
        sys::SharedLibrary l;
        // The library is loaded by full path from the program folder with a .dll suffix. Its entry
        // is called once and the result is ignored; only the presence of library and entry counts.
        if (!l.load(sys::programFolder() + std::string(lib) + ".dll")) return false;
        auto fn = l.function<int32_t (*)()>(std::string(entry).c_str());
        if (!fn) return false;
        fn();
        return true;
    };
    p.logFile = [](std::string_view line) { sys::appendFixedLog(sys::kDebugLogName, line); };
    p.warning = [](std::string_view line) { sys::debugLog(line); };
    return p;
}

Services::Services(ServicePlatform p) : p_(std::move(p)) {
    // folderThere and makeFolder are not in the list, and no method in this file calls them. Every
    // hook the methods here do call is listed.
    kit::requireAll("ServicePlatform", {{"now", p_.now},
                                        {"pauses", p_.pauses},
                                        {"fileThere", p_.fileThere},
                                        {"remove", p_.remove},
                                        {"driveKind", p_.driveKind},
                                        {"freeBytes", p_.freeBytes},
                                        {"tempFolderOf", p_.tempFolderOf},
                                        {"systemFolderOf", p_.systemFolderOf},
                                        {"launch", p_.launch},
                                        {"probe", p_.probe},
                                        {"logFile", p_.logFile},
                                        {"warning", p_.warning}});
}

void Services::LogSchreiben(std::string_view text) {
    p_.logFile(text);
}

void Services::DateiLoeschen(std::string_view pfad) {
    if (pfad.empty()) return;
    // A file that stays is tried at 0, 10, ..., 810 ms, 82 times in all, and is given up once more
    // than 800 ms have passed.
    const int64_t start = p_.now();
    for (;;) {
        if (!p_.fileThere(pfad)) return;
        p_.remove(pfad);
        // The file is checked again rather than trusting remove's result, so a file gone for any
        // reason ends the loop.
        if (!p_.fileThere(pfad)) return;
        if (p_.now() - start > 800) return;
        // A short pause lets whoever holds the file let go, without spinning a core.
        p_.pauses(10);
    }
}

int32_t Services::FreierPlatzMB(std::string_view pfad) {
    // Only a drive-letter path such as c:\x is measured. Other paths, drives that are not fixed,
    // and an unknown free space all give 0.
    if (pfad.size() < 2 || pfad[1] != ':') return 0;
    const char drive = pfad[0];
    if (p_.driveKind(drive) != sys::DriveType::Fixed) return 0;
    const std::optional<uint64_t> freeSpace = p_.freeBytes(drive);
    if (!freeSpace) return 0;
    // vbRound rounds halves to even, so 21.5 MB gives 22. 2^60 bytes is 2^40 MB and is clamped to
    // INT32_MAX.
    const double mb = kit::vbRound(static_cast<double>(*freeSpace) / 1024.0 / 1024.0);
    if (mb <= 0) return 0;
    return mb >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
}

std::string Services::TempDateiName(int16_t n) {
    // Always the private temp folder: a shared drive root would let others place or read
    // the program's temporary files.
    std::string ordner = sys::withTrailingBackslash(p_.tempFolderOf());
    // 21 MB or less counts as little. A folder without a drive letter, or one on a non-fixed
    // drive, reads as 0 and warns too.
    if (FreierPlatzMB(ordner) <= 21)
        p_.warning("TempDateiName: little free space in the temporary folder " + ordner);
    std::string name = ordner + "_s_mall" + std::to_string(n) + ".tmp";
    // An earlier file of the same name is deleted, with DateiLoeschen's retries, before the name
    // is returned.
    DateiLoeschen(name);
    return name;
}

void Services::SystemPfadHolen() {
    // Runs once: any non-empty SystemOrdner, found here or set by a caller, is kept.
    if (!SystemOrdner.empty()) return;
    std::string s = p_.systemFolderOf();
    if (s.empty()) s = "c:\\windows\\system\\";
    // The text is cut at its first NUL and at trailing spaces, given a trailing backslash and
    // upper-cased, so c:\Windows\System becomes C:\WINDOWS\SYSTEM\.
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    SystemOrdner = kit::ucase(sys::withTrailingBackslash(s));
}

bool WebAddressValid(std::string_view a) {
    // ASCII only on purpose: a web address carries no Windows-1252 letters.
    if (a.empty() || !std::isalnum(static_cast<unsigned char>(a[0]))) return false;
    static constexpr std::string_view kAllowed = ".-_~/%?=&:#";
    for (char c : a) {
        const unsigned char u = static_cast<unsigned char>(c);
        // High bytes are rejected before isalnum, whose answer for them depends on the locale.
        if (u >= 0x80) return false;
        if (!std::isalnum(u) && kAllowed.find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool Services::WebSeiteOeffnen(std::string_view adresse) {
    if (!WebAddressValid(adresse)) {
        p_.warning("WebSeiteOeffnen: address refused");
        return false;
    }
    return p_.launch({"xdg-open", "http://" + std::string(adresse)});
}

int16_t Services::ZusatzDllsPruefen() {
    // Probing stops at the first library that fails. This method never resets Mp3Verfuegbar to 0.
    if (!p_.probe("zulmp3enc", "mp3encStop")) return 0;
    if (!p_.probe("zul_kom", "SoundGetError")) return 0;
    if (!p_.probe("bassdec", "BASSDEC_Free")) return 0;
    Mp3Verfuegbar = -1;
    return -1;
}

std::string Services::ExportNameUndRate(std::string_view pfad) {
    // Until the probe has set Mp3Verfuegbar, Mp3Rate becomes 0 whatever the extension.
    return song::ExportNameUndRate(pfad, Mp3Verfuegbar != 0, Mp3Rate);
}

}  // namespace yx::song
