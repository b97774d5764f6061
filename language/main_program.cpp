/*
 * Turns the command line into a Mode, finds the program folder and the install root, puts the
 * chosen language's files in place and starts the main program. openInFolder underlies every read:
 * it joins the name inside the folder with confinedJoin, opens it beneath the folder and sorts any
 * failure into Missing, Refused or Failed. readFolderFile and replaceFromCopy build on it, and
 * StartMainProgram calls replaceFromCopy through replaceLogged for each of the three files before
 * it spawns the program.
 */
#include "language/main_program.h"

#include <cerrno>
#include <cstdint>
#include <optional>

#include "language/langinfo.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"

namespace yx::language {

Mode modeOf(std::string_view commandLine) {
    // Only a whole command line of "s" or "c" selects Switch or Look; anything else, including an
    // empty line, is Direct.
    if (kit::equalText(commandLine, "s")) return Mode::Switch;
    if (kit::equalText(commandLine, "c")) return Mode::Look;
    return Mode::Direct;
}

ChooserFolders chooserFolders() {
    ChooserFolders f;
    f.program = sys::withTrailingBackslash(sys::programFolder());
    const std::optional<std::string> root = sys::absoluteWindowsPath(f.program + "..\\..\\");
    // If the folder two levels up cannot be made absolute, the install root falls back to the
    // program folder.
    f.installRoot = root ? sys::withTrailingBackslash(*root) : f.program;
    return f;
}

namespace {

// Opens a file of folder for reading beneath it, saying why when it cannot.
sys::FileHandle openInFolder(std::string_view folder, std::string_view name, Reached& reached) {
    const std::optional<std::string> path = sys::confinedJoin(folder, name);
    // A name that confinedJoin cannot keep inside the folder is refused before any open.
    if (!path) {
        reached = Reached::Refused;
        return 0;
    }
    // errno is cleared and read straight after the open, so the sorting below sees this open's
    // error and not a stale one.
    errno = 0;
    const sys::FileHandle h =
        sys::fileOpenBeneath(folder, *path, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    const int error = errno;
    if (h) {
        reached = Reached::Read;
    } else if (error == ENOENT) {
        reached = Reached::Missing;
    } else {
        // A link is refused by name (ELOOP); EXDEV and ENOTDIR: the way out of the folder.
        reached = error == ELOOP || error == EXDEV || error == ENOTDIR ? Reached::Refused : Reached::Failed;
    }
    return h;
}

}  // namespace

FolderFile readFolderFile(std::string_view folder, std::string_view name, uint64_t cap) {
    FolderFile out;
    const sys::FileHandle h = openInFolder(folder, name, out.reached);
    if (!h) return out;
    char buf[1 << 14];
    // Reads 16 KiB at a time while the bytes so far are at most cap, so the last chunk can
    // overshoot: with cap 20000 it reads 16384, then 32768 bytes, and the trim below cuts that to
    // 20001.
    while (out.bytes.size() <= cap) {
        const int64_t n = sys::fileRead(h, buf, sizeof buf);
        // A negative read marks Failed and stops; zero is end of file.
        if (n < 0) out.reached = Reached::Failed;
        if (n <= 0) break;
        out.bytes.insert(out.bytes.end(), buf, buf + n);
    }
    sys::fileClose(h);
    if (out.bytes.size() > cap + 1) out.bytes.resize(static_cast<size_t>(cap + 1));
    // Any failure, including a read error after some bytes arrived, returns no bytes.
    if (out.reached != Reached::Read) out.bytes.clear();
    return out;
}

// The source is opened first, so a missing or refused source never touches the target. A target
// name that confinedJoin refuses gives Failed, not SourceRefused.
Replaced replaceFromCopy(std::string_view folder, std::string_view sourceName, std::string_view targetName) {
    Reached reached = Reached::Failed;
    const sys::FileHandle in = openInFolder(folder, sourceName, reached);
    if (!in) {
        if (reached == Reached::Missing) return Replaced::SourceMissing;
        return reached == Reached::Refused ? Replaced::SourceRefused : Replaced::Failed;
    }
    const std::optional<std::string> target = sys::confinedJoin(folder, targetName);
    // The callback returns false on a read error or a short write, and the result is then Failed.
    const bool ok = target && sys::atomicReplaceBeneath(folder, *target, [in](sys::FileHandle out) {
        uint8_t buf[1 << 16];
        for (;;) {
            const int64_t n = sys::fileRead(in, buf, sizeof buf);
            if (n < 0) return false;
            if (n == 0) return true;
            if (sys::fileWrite(out, buf, static_cast<size_t>(n)) != n) return false;
        }
    });
    // The source is closed on every path once it was opened.
    sys::fileClose(in);
    return ok ? Replaced::Done : Replaced::Failed;
}

namespace {

// Logs every outcome but Done; only SourceRefused calls refused, before returning, so the caller
// hears of it before the next replacement runs.
void replaceLogged(const std::string& folder, const std::string& sourceName, std::string_view targetName,
                   const std::function<void(std::string_view)>& refused) {
    const std::string target(targetName);
    switch (replaceFromCopy(folder, sourceName, targetName)) {
        case Replaced::Done: break;
        case Replaced::SourceMissing:
            sys::debugLog("language: " + folder + sourceName + " is missing; " + target + " stays");
            break;
        case Replaced::SourceRefused:
            sys::debugLog("language: " + folder + sourceName + " is a link or leaves its folder; " + target + " stays");
            refused(sourceName);
            break;
        case Replaced::Failed:
            sys::debugLog("language: " + folder + target + " could not be replaced from " + sourceName);
            break;
    }
}

}  // namespace

MainStart StartMainProgram(Mode mode, std::string_view languageId, const std::vector<std::string>& arguments,
                           const ChooserFolders& folders, const std::function<void(std::string_view)>& refused) {
    if (mode == Mode::Look) return MainStart::Skipped;
    if (!languageId.empty()) {
        // The id becomes part of file names, e.g. "de" gives vimsa_de.hlp, vimsa_de.html and
        // r_yaxo3_de; an id that fails the check is logged, nothing is replaced, and the main
        // program still starts.
        if (isLanguageId(languageId)) {
            const std::string id(languageId);
            // Each of the three replacements runs whatever the outcome of the others.
            replaceLogged(folders.installRoot, "vimsa_" + id + ".hlp", kHelpFile, refused);
            replaceLogged(folders.installRoot, "vimsa_" + id + ".html", kHelpTwin, refused);
            replaceLogged(folders.program, "r_yaxo3_" + id, kTextFile, refused);
        } else {
            sys::debugLog("language: \"" + std::string(languageId) + "\" is no language id; nothing is replaced");
        }
    }
    const std::optional<std::string> program = sys::resolveProgram(folders.program + std::string(kMainProgram));
    const std::optional<std::string> workingFolder = sys::toNative(folders.program);
    // If either the program path or the working folder cannot be resolved, the start fails after
    // any replacements already made.
    if (!program || !workingFolder) {
        sys::debugLog("language: the main program is not in " + folders.program);
        return MainStart::Failed;
    }
    // The arguments are passed on unchanged and the chooser does not wait for the program to end.
    const sys::SpawnResult r = sys::spawnProgram(*program, arguments, sys::SpawnMode::NoWait, *workingFolder);
    if (!r.started) {
        sys::debugLog("language: the main program did not start: " + r.error);
        return MainStart::Failed;
    }
    return MainStart::Started;
}

}  // namespace yx::language
