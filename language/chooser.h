// The language chooser as a function: the program `language` runs it with its arguments,
// and the tests run it in-process.
//
// It takes r_yaxo3d's own options (--root, --title, --library-root, --headless,
// --exit-after) and finds the root the same way; the rest, joined by single blanks, is its
// command line ("s", "c" or anything else). It reads "langinfo" from the program folder,
// shows the flag menu for "s" and "c", and starts r_yaxo3d with its whole argument vector.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/langinfo.h"
#include "language/main_program.h"
#include "platform/gui/gui.h"
#include "platform/kit/observers.h"

namespace yx::language {

inline constexpr std::string_view kCorruptText = "The File langinfo is corrupted. Can't open Languagemenu !!";
// Followed by the name of a language copy that is a link (or leaves its folder).
inline constexpr std::string_view kRefusedCopyText = "This language file is a link and is not used: ";
inline constexpr std::string_view kProgramTitle = "language";
inline constexpr std::string_view kLangInfoFile = "langinfo";

// Exit codes of the chooser.
enum ExitCode : int {
    kExitDone = 0,         // a choice started the main program, or the user ended without one
    kExitNoWindow = 1,     // no window could be opened
    kExitUsage = 2,        // bad options, or no root
    kExitCorrupt = 3,      // "langinfo" is corrupt (or missing while the menu was asked for)
    kExitNoMainStart = 4,  // the main program could not be started
};

// "langinfo" of the program folder; nullopt when it is missing or cannot be read. Bytes
// beyond the size cap are not read (the reader counts such a file as corrupt).
std::optional<LangInfoResult> loadLangInfo(const ChooserFolders& folders);

// The corrupt-file message: OK only, titled with the program's title.
void LangInfoCorrupt(gui::HWND owner);

// A language copy refused as a link: the OK-only message naming it, titled with the
// program's title. The chooser goes on with the next file.
void CopyRefused(gui::HWND owner, std::string_view name);

// Observers of a run, for the tests; the program's own run subscribes none.
struct ChooserHooks {
    // Called on the chooser's thread once the window shows.
    kit::Observers<gui::HWND> shown;
    // Called on the chooser's thread before the windows layer shuts down (its records of
    // message boxes and frames are still there).
    kit::Observers<> beforeShutdown;
    // Called with the result of each StartMainProgram the run makes.
    kit::Observers<MainStart> mainStart;
};

// The arguments r_yaxo3d gets: the chooser's own, in order, with a relative --root or
// --library-root made absolute (r_yaxo3d runs in the program folder, so the same folder must
// be named from there).
std::vector<std::string> forwardedArguments(const std::vector<std::string>& arguments);

int runChooser(const std::vector<std::string>& arguments, const ChooserHooks& hooks = {});

}  // namespace yx::language
