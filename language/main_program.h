// Putting the chosen language in place and starting the main program.
//
// The help file, its ".html" twin and the language text file are each replaced from the
// chosen language's copy through the atomic replace: the old file stays until the new one is
// complete, and a copy that is missing or cannot be read leaves it as it was. Without a
// language (the chooser started without "s" or "c") nothing is replaced. The main program is
// started by argument vector from the program folder, without waiting.
//
// The chooser's folders hold files a user may have copied in from elsewhere (a language
// pack), so every file is read and saved beneath its folder: a symbolic link there is never
// followed, a copy that is one is refused, and a save replaces a link in a target's place
// instead of writing into the file it names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yx::language {

// The whole command line decides: "s" shows the menu and a choice puts the language in
// place; "c" shows it and a choice changes nothing; anything else starts the main program.
enum class Mode { Switch, Look, Direct };
Mode modeOf(std::string_view commandLine);

// The folders as the path service names them (Windows paths ending in "\").
struct ChooserFolders {
    std::string program;      // the chooser, r_yaxo3d, "langinfo", its pictures, the language text files
    std::string installRoot;  // the main program's install root: the help files
};
// For the configured root: the program folder and the folder two levels above it, as the
// main program computes its install root.
ChooserFolders chooserFolders();

// The files the chooser puts in place (the Vimsa edition's help file and text file).
inline constexpr std::string_view kHelpFile = "Vimsa.hlp";
inline constexpr std::string_view kHelpTwin = "Vimsa.html";
inline constexpr std::string_view kTextFile = "r_yaxo3";
inline constexpr std::string_view kMainProgram = "r_yaxo3d.exe";

// A file of one of the chooser's folders, read beneath it: at most cap + 1 bytes, so that a
// caller can tell a file beyond its cap. Refused: the name leaves the folder, or is a link.
enum class Reached { Read, Missing, Refused, Failed };
struct FolderFile {
    Reached reached = Reached::Failed;
    std::vector<uint8_t> bytes;
};
FolderFile readFolderFile(std::string_view folder, std::string_view name, uint64_t cap);

enum class Replaced { Done, SourceMissing, SourceRefused, Failed };
// Replaces the file targetName of folder by a copy of sourceName there without ever leaving a
// partial target; a link in the target's place is replaced, never written through.
Replaced replaceFromCopy(std::string_view folder, std::string_view sourceName, std::string_view targetName);

enum class MainStart { Started, Skipped, Failed };
// With Mode::Look nothing is copied or started (Skipped). Otherwise, for a valid language
// id, "vimsa_<id>.hlp" and "vimsa_<id>.html" of the install root replace "Vimsa.hlp" and
// "Vimsa.html" there, and "r_yaxo3_<id>" replaces "r_yaxo3" in the program folder; an empty
// id replaces nothing. Each copy refused as a link is named to `refused` before the next
// replacement runs. Then r_yaxo3d starts from the program folder with `arguments`.
MainStart StartMainProgram(Mode mode, std::string_view languageId, const std::vector<std::string>& arguments,
                           const ChooserFolders& folders, const std::function<void(std::string_view)>& refused);

}  // namespace yx::language
