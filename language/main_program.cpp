#include "language/main_program.h"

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
    if (kit::equalText(commandLine, "s")) return Mode::Switch;
    if (kit::equalText(commandLine, "c")) return Mode::Look;
    return Mode::Direct;
}

ChooserFolders chooserFolders() {
    ChooserFolders f;
    f.program = sys::withTrailingBackslash(sys::programFolder());
    const std::optional<std::string> root = sys::absoluteWindowsPath(f.program + "..\\..\\");
    f.installRoot = root ? sys::withTrailingBackslash(*root) : f.program;
    return f;
}

Replaced replaceFromCopy(std::string_view source, std::string_view target) {
    if (!sys::fileExists(source)) return Replaced::SourceMissing;
    const sys::FileHandle in = sys::fileOpen(source, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    if (!in) return Replaced::Failed;
    const bool ok = sys::atomicReplace(target, [in](sys::FileHandle out) {
        uint8_t buf[1 << 16];
        for (;;) {
            const int64_t n = sys::fileRead(in, buf, sizeof buf);
            if (n < 0) return false;
            if (n == 0) return true;
            if (sys::fileWrite(out, buf, static_cast<size_t>(n)) != n) return false;
        }
    });
    sys::fileClose(in);
    return ok ? Replaced::Done : Replaced::Failed;
}

namespace {

void replaceLogged(const std::string& folder, const std::string& sourceName, std::string_view targetName) {
    const std::optional<std::string> source = sys::confinedJoin(folder, sourceName);
    const std::optional<std::string> target = sys::confinedJoin(folder, targetName);
    if (!source || !target) {
        sys::debugLog("language: " + sourceName + " cannot be named in " + folder);
        return;
    }
    switch (replaceFromCopy(*source, *target)) {
        case Replaced::Done: break;
        case Replaced::SourceMissing: sys::debugLog("language: " + *source + " is missing; " + *target + " stays"); break;
        case Replaced::Failed: sys::debugLog("language: " + *target + " could not be replaced from " + *source); break;
    }
}

}  // namespace

MainStart StartMainProgram(Mode mode, std::string_view languageId, const std::vector<std::string>& arguments,
                           const ChooserFolders& folders) {
    if (mode == Mode::Look) return MainStart::Skipped;
    if (!languageId.empty()) {
        if (isLanguageId(languageId)) {
            const std::string id(languageId);
            replaceLogged(folders.installRoot, "vimsa_" + id + ".hlp", kHelpFile);
            replaceLogged(folders.installRoot, "vimsa_" + id + ".html", kHelpTwin);
            replaceLogged(folders.program, "r_yaxo3_" + id, kTextFile);
        } else {
            sys::debugLog("language: \"" + std::string(languageId) + "\" is no language id; nothing is replaced");
        }
    }
    const std::optional<std::string> program = sys::resolveProgram(folders.program + std::string(kMainProgram));
    const std::optional<std::string> workingFolder = sys::toNative(folders.program);
    if (!program || !workingFolder) {
        sys::debugLog("language: the main program is not in " + folders.program);
        return MainStart::Failed;
    }
    const sys::SpawnResult r = sys::spawnProgram(*program, arguments, sys::SpawnMode::NoWait, *workingFolder);
    if (!r.started) {
        sys::debugLog("language: the main program did not start: " + r.error);
        return MainStart::Failed;
    }
    return MainStart::Started;
}

}  // namespace yx::language
