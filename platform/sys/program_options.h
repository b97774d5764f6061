// The main program's own command-line options, which the language chooser reads too and
// passes on unchanged. Everything else, joined by single spaces, is the command line the
// program sees (`Kommandozeile`).
//
//   --root DIR          DIR is drive C:; the program folder is C:\Yaxo\Yaxo\.
//   --title TEXT        the application title, which chooses the edition
//   --library-root DIR  the sample library root (the path service's CD drive)
//   --headless          headless windows and sound
//   --exit-after MS     close the window after MS ms (smoke runs)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yx::sys {

struct ProgramOptions {
    std::optional<std::string> rootFolder, title, libraryRoot;
    bool headless = false;
    int64_t quitAfterMs = 0;
    std::string commandLine;
    std::string error;  // not empty: the options cannot be used
};

ProgramOptions readProgramOptions(const std::vector<std::string>& arguments);
// The real folder of the running executable (links resolved), native, without trailing "/";
// empty when the system cannot tell.
std::string executableFolder();
// The root implied by the executable's folder: <X>/Yaxo/Yaxo (any case) gives X.
std::optional<std::string> rootFromProgramFolder(const std::string& nativeFolder);
// The single-instance lock's name for a root.
std::string instanceNameFor(const std::string& rootFolder);
// The usage text of the main program's options.
const char* programUsage();

}  // namespace yx::sys
