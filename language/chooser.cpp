/*
 * Runs the chooser from its arguments: the options, the root, "langinfo" and the mode decide
 * whether a window is needed at all. Direct mode with a sound file starts the main program without
 * any GUI. Otherwise the GUI is brought up and shows either the corrupt-file message or the flag
 * window, and a chosen language starts the main program. Hooks fire at fixed points so tests can
 * follow a run.
 */
#include "language/chooser.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "language/language_window.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/program_options.h"

namespace yx::language {
namespace {

const char* usage() {
    return "usage: language [--root DIR] [--title TEXT] [--library-root DIR] [--headless] [--exit-after MS] "
           "[s | c | command line]\n"
           "  s shows the language menu and puts the chosen language in place, c only shows it;\n"
           "  the options and the command line go on to r_yaxo3d unchanged.\n"
           "  Without --root the chooser must lie in <root>/Yaxo/Yaxo/.\n";
}

}  // namespace

std::optional<LangInfoResult> loadLangInfo(const ChooserFolders& folders) {
    const FolderFile file = readFolderFile(folders.program, kLangInfoFile, kMaxLangInfoBytes);
    // Anything but a full read, a missing file included, gives nullopt, which runChooser counts as
    // corrupt unless the mode is Direct.
    if (file.reached != Reached::Read) return std::nullopt;
    return readLangInfo(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

std::vector<std::string> forwardedArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> out = arguments;
    // i + 1 < size leaves a trailing option that has no value as it is. The ++i below steps over
    // the value, so in "--title --root" the "--root" is only the title.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        const std::string& option = out[i];
        if (option != "--root" && option != "--library-root" && option != "--title" && option != "--exit-after")
            continue;
        std::string& value = out[++i];
        // Only a non-empty relative --root or --library-root is rewritten: "data/../lib" run from
        // /home/u becomes "/home/u/lib". If absolute() reports an error, the value stays as given.
        if (option == "--title" || option == "--exit-after" || value.empty() || value[0] == '/') continue;
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
        if (!ec) value = absolute.lexically_normal().string();
    }
    return out;
}

void LangInfoCorrupt(gui::HWND owner) {
    gui::messageBox(owner, kCorruptText, kProgramTitle, gui::MB_OK);
}

void CopyRefused(gui::HWND owner, std::string_view name) {
    const std::string text = std::string(kRefusedCopyText) + std::string(name);
    gui::messageBox(owner, text, kProgramTitle, gui::MB_OK);
}

int runChooser(const std::vector<std::string>& arguments, const ChooserHooks& hooks) {
    const sys::ProgramOptions o = sys::readProgramOptions(arguments);
    if (!o.error.empty()) {
        std::fprintf(stderr, "language: %s\n%s", o.error.c_str(), usage());
        return kExitUsage;
    }
    const std::optional<std::string> root =
        o.rootFolder ? o.rootFolder : sys::rootFromProgramFolder(sys::executableFolder());
    if (!root) {
        std::fprintf(stderr, "language: the chooser is not in <root>/Yaxo/Yaxo/ and no --root was given\n%s", usage());
        return kExitUsage;
    }
    if (!sys::configureRoot(*root)) {
        std::fprintf(stderr, "language: cannot use %s as the root\n%s", root->c_str(), usage());
        return kExitUsage;
    }
    if (o.headless) sys::setHeadless(true);
    const ChooserFolders folders = chooserFolders();
    sys::enableDebugLogIfMarker(folders.program);
    const Mode mode = modeOf(o.commandLine);

    const std::optional<LangInfoResult> langInfo = loadLangInfo(folders);
    if (langInfo)
        for (const std::string& note : langInfo->notes) sys::debugLog(note);
    // Without the menu a missing file is no fault: the main program starts as it is.
    const bool corrupt = langInfo ? langInfo->corrupt : mode != Mode::Direct;
    if (corrupt) sys::debugLog("language: langinfo: " + (langInfo ? langInfo->reason : std::string("missing")));
    // Each start forwards the whole argument list and reports refused language copies in message
    // boxes owned by the given window. It hands its result to the mainStart hook before mapping it
    // to an exit code.
    auto startMain = [&](std::string_view languageId, gui::HWND owner) {
        const MainStart started = StartMainProgram(mode, languageId, forwardedArguments(arguments), folders,
                                                   [owner](std::string_view name) { CopyRefused(owner, name); });
        hooks.mainStart.notify(started);
        return started == MainStart::Failed ? kExitNoMainStart : kExitDone;
    };
    // A corrupt file in Direct mode falls through, so its message can be shown.
    if (!corrupt && mode == Mode::Direct) return startMain({}, 0);

    if (!gui::initialize(o.headless ? gui::BackendKind::Headless : gui::BackendKind::Auto)) {
        std::fprintf(stderr, "language: no window can be opened\n");
        if (corrupt) std::fprintf(stderr, "language: %.*s\n", int(kCorruptText.size()), kCorruptText.data());
        // Without a window the corrupt text goes to stderr, and the corrupt exit code wins over
        // the no-window one.
        return corrupt ? kExitCorrupt : kExitNoWindow;
    }
    int rc = kExitDone;
    if (corrupt) {
        LangInfoCorrupt(0);
        rc = kExitCorrupt;
    } else {
        // langInfo holds a value here: a missing file is corrupt in every mode but Direct, and
        // Direct without corruption has already returned above.
        LanguageWindow window(langInfo->info, folders.program);
        if (!window.open()) {
            rc = kExitNoWindow;
        } else {
            window.closeAfter(o.quitAfterMs);
            hooks.shown.notify(window.hwnd());
            // Only a Chosen end starts the main program; any other way the window leaves Open
            // keeps kExitDone.
            gui::runModal([&window] { return window.state() != LanguageWindow::State::Open; });
            if (window.state() == LanguageWindow::State::Chosen) rc = startMain(window.chosen(), window.hwnd());
        }
    }
    hooks.beforeShutdown.notify();
    gui::shutdown();
    return rc;
}

}  // namespace yx::language
