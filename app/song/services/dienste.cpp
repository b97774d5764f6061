/*
 * Wraps system services behind DienstPlattform, a set of function hooks, so Dienste can run on the
 * real system through system() or on a fake clock and file system. Dienste keeps its hooks in p_
 * and has three public fields. SystemPfadHolen fills SystemOrdner once, ZusatzDllsPruefen sets
 * Mp3Verfuegbar, and ExportNameUndRate writes Mp3Rate, which stays 0 until that probe has
 * succeeded. The logging, warning, system-folder, launch and probe hooks are tested before each
 * call and may be left empty. The clock, file, drive and temp-folder hooks are called directly.
 */
#include "app/song/services/dienste.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "app/song/services/pfade.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"

namespace yx::song {

DienstPlattform DienstPlattform::system() {
    DienstPlattform p;
    p.jetzt = [] { return sys::nowMs(); };
    p.pauses = [](int64_t ms) { sys::sleepMs(ms); };
    p.dateiDa = [](std::string_view f) { return sys::fileExists(f); };
    p.loeschen = [](std::string_view f) {
        // The attributes are reset to normal before the delete, so a read-only flag does not block
        // it.
        sys::setFileAttributes(f, sys::kAttrNormal);
        return sys::deleteFile(f);
    };
    p.ordnerDa = [](std::string_view f) { return sys::folderExists(f); };
    p.ordnerAnlegen = [](std::string_view f) { return sys::createFolder(f); };
    p.laufwerkTyp = [](char l) { return sys::driveType(l); };
    p.freieBytes = [](char l) { return sys::driveFreeBytes(l); };
    p.tempOrdner = [] { return sys::tempFolder(); };
    p.systemOrdner = [] { return sys::systemFolder(); };
    p.starten = [](const std::vector<std::string>& argv) {
        // The desktop opener takes the address as one argument; nothing goes through a shell.
        if (argv.size() == 2 && argv[0] == "xdg-open") return sys::openWithDesktop(argv[1]);
        // Any other argv, whether a different program or extra arguments, is refused with false.
        return false;
    };
    p.probe = [](std::string_view lib, std::string_view entry) {
        sys::SharedLibrary l;
        // The library is looked up by full path in the program folder with a .dll suffix. The
        // entry is called once with no arguments and its result is ignored; only whether library
        // and entry are present counts.
        if (!l.load(sys::programFolder() + std::string(lib) + ".dll")) return false;
        auto fn = l.function<int32_t (*)()>(std::string(entry).c_str());
        if (!fn) return false;
        fn();
        return true;
    };
    p.logDatei = [](std::string_view line) { sys::appendFixedLog(sys::kDebugLogName, line); };
    p.warnung = [](std::string_view line) { sys::debugLog(line); };
    return p;
}

Dienste::Dienste(DienstPlattform p) : p_(std::move(p)) {}

void Dienste::LogSchreiben(std::string_view text) {
    if (p_.logDatei) p_.logDatei(text);
}

void Dienste::DateiLoeschen(std::string_view pfad) {
    if (pfad.empty()) return;
    // A file that never goes is tried at 0, 10, ..., 810 ms, 82 times, and is given up once the
    // elapsed time passes 800. A missing file returns before any attempt.
    const int64_t start = p_.jetzt();
    for (;;) {
        if (!p_.dateiDa(pfad)) return;
        p_.loeschen(pfad);
        // The file is checked again rather than trusting loeschen's result, so a file gone for any
        // reason ends the loop.
        if (!p_.dateiDa(pfad)) return;
        if (p_.jetzt() - start > 800) return;
        // A short pause lets whoever holds the file let go, without spinning a core.
        p_.pauses(10);
    }
}

int32_t Dienste::FreierPlatzMB(std::string_view pfad) {
    // Only a path that starts with a drive letter and a colon is measured. Other paths give 0, as
    // do drives that are not fixed or whose free space is unknown.
    if (pfad.size() < 2 || pfad[1] != ':') return 0;
    const char laufwerk = pfad[0];
    if (p_.laufwerkTyp(laufwerk) != sys::DriveType::Fixed) return 0;
    const std::optional<uint64_t> freeSpace = p_.freieBytes(laufwerk);
    if (!freeSpace) return 0;
    // vbRound rounds halves to even, so 21.5 MB gives 22. 2^60 bytes is 2^40 MB, beyond INT32_MAX,
    // and is clamped.
    const double mb = kit::vbRound(static_cast<double>(*freeSpace) / 1024.0 / 1024.0);
    if (mb <= 0) return 0;
    return mb >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
}

std::string Dienste::TempDateiName(int16_t n) {
    // Always the private temp folder: a shared drive root would let others place or read
    // the program's temporary files.
    std::string ordner = sys::withTrailingBackslash(p_.tempOrdner());
    // 21 MB already counts as little. Because FreierPlatzMB gives 0 for a non-fixed drive or a
    // folder without a drive letter, those cases warn as well.
    if (FreierPlatzMB(ordner) <= 21 && p_.warnung)
        p_.warnung("TempDateiName: little free space in the temporary folder " + ordner);
    std::string name = ordner + "_s_mall" + std::to_string(n) + ".tmp";
    // Any existing file of this name is removed, with DateiLoeschen's retries, before the name is
    // handed out.
    DateiLoeschen(name);
    return name;
}

void Dienste::SystemPfadHolen() {
    // Runs once: a non-empty SystemOrdner, whether found here or set by a caller, is kept.
    if (!SystemOrdner.empty()) return;
    std::string s = p_.systemOrdner ? p_.systemOrdner() : std::string();
    if (s.empty()) s = "c:\\windows\\system\\";
    // The text is cut at its first NUL and at trailing spaces, given a trailing backslash and
    // upper-cased, so c:\Windows\System becomes C:\WINDOWS\SYSTEM\.
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    SystemOrdner = kit::ucase(sys::withTrailingBackslash(s));
}

bool WebAdresseGueltig(std::string_view a) {
    // The first character must be a letter or digit, which refuses an empty address and one such
    // as -x.
    if (a.empty() || !std::isalnum(static_cast<unsigned char>(a[0]))) return false;
    static constexpr std::string_view kErlaubt = ".-_~/%?=&:#";
    for (char c : a) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and up are refused before isalnum sees them, since isalnum's answer for
        // such bytes depends on the locale.
        if (u >= 0x80) return false;
        if (!std::isalnum(u) && kErlaubt.find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool Dienste::WebSeiteOeffnen(std::string_view adresse) {
    if (!WebAdresseGueltig(adresse)) {
        if (p_.warnung) p_.warnung("WebSeiteOeffnen: address refused");
        return false;
    }
    // Without a starten hook the page is not opened and false is returned.
    return p_.starten && p_.starten({"xdg-open", "http://" + std::string(adresse)});
}

int16_t Dienste::ZusatzDllsPruefen() {
    // Probing stops at the first library that fails. This method only ever sets Mp3Verfuegbar to
    // -1 and never resets it to 0.
    if (!p_.probe) return 0;
    if (!p_.probe("zulmp3enc", "mp3encStop")) return 0;
    if (!p_.probe("zul_kom", "SoundGetError")) return 0;
    if (!p_.probe("bassdec", "BASSDEC_Free")) return 0;
    Mp3Verfuegbar = -1;
    return -1;
}

std::string Dienste::ExportNameUndRate(std::string_view pfad) {
    // Mp3Verfuegbar != 0 gates the rate: before a successful probe, Mp3Rate becomes 0 whatever the
    // extension.
    return song::ExportNameUndRate(pfad, Mp3Verfuegbar != 0, Mp3Rate);
}

}  // namespace yx::song
