// The one path service. The program speaks Windows paths as its data files and texts
// write them ("c:\Yaxo\ZUL\File.Wav", folders ending in "\", a trailing "." meaning no
// extension); this service maps them onto the Linux file system:
//   - a drive letter maps to a configured root folder (by default every letter that is
//     not mapped otherwise is unknown; "c" maps to the configured root);
//   - "\" becomes "/" and every existing component is found case-insensitively; a new
//     last component keeps the case given;
//   - the Windows folder is <root>/WINDOWS/, the system folder <root>/WINDOWS/SYSTEM/,
//     the program folder <root>/Yaxo/Yaxo/, the log folder <root>/log/;
//   - the temp folder is a private per-user folder (mode 0700, owner checked) that is
//     kept across runs;
//   - a process-wide current drive and folder resolve relative paths (nothing calls chdir);
//   - native paths from outside (dropped files, file:// URIs, arguments) map back to
//     Windows paths through the drive map; paths under no mapped root use drive "z",
//     reserved for the file system root.
// Windows paths are Windows-1252 bytes; native paths are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yx::sys {

enum class DriveType { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// Sets the root that "c:" maps to and under which the Windows, system, log and program
// folders live. Creates the root when missing. Also resets the current folder to "c:\".
// Tests call this with a fresh temporary folder.
bool configureRoot(std::string_view nativeRoot);
std::string configuredRoot();  // native, without trailing "/"

// Maps a further drive letter (a..z) to a native folder, with its type. The sample
// library root is mapped as a CdRom drive ("the CD").
bool mapDrive(char letter, std::string_view nativeFolder, DriveType type = DriveType::Fixed);
void unmapDrive(char letter);
DriveType driveType(char letter);
// Free bytes of the file system behind a drive; nullopt for unknown drives.
std::optional<uint64_t> driveFreeBytes(char letter);
// Free bytes of the file system that holds a folder (Windows-style): the folder itself is
// asked, since a folder below a drive's root may be another mount. nullopt when the folder
// cannot be found. The one free-space query of the program.
std::optional<uint64_t> driveFreeBytes(std::string_view windowsFolder);
std::optional<uint64_t> driveTotalBytes(char letter);

// Windows folders (Windows-style, ending in "\").
std::string windowsFolder();  // "c:\WINDOWS\"
std::string systemFolder();   // "c:\WINDOWS\SYSTEM\"
std::string programFolder();  // "c:\Yaxo\Yaxo\"
std::string tempFolder();     // the private temp folder as a Windows path, ending in "\"

// Current drive and folder for relative paths.
void setCurrentFolder(std::string_view windowsPath);
std::string currentFolder();  // ends in "\"

// Makes a Windows path absolute against the current folder and normalises it
// ("/" -> "\", "." and ".." folded, drive letter lower-case). Unknown drive -> nullopt.
std::optional<std::string> absoluteWindowsPath(std::string_view windowsPath);

// Translates a Windows path to a native path. Every existing component is matched
// case-insensitively (ASCII and Latin-1 letters); missing components keep the case given.
// A trailing "." on the last name is dropped. nullopt for an unknown drive or an empty path.
std::optional<std::string> toNative(std::string_view windowsPath);
// The same path spelled exactly as given, without looking anything up: what toNative
// returns whenever that spelling exists. For a first try before the case-insensitive lookup.
std::optional<std::string> toNativeAsGiven(std::string_view windowsPath);

// Maps a native absolute path (or a file:// URI) back to a Windows path.
std::optional<std::string> fromNative(std::string_view nativePathOrUri);
// The user's home folder ($HOME) as a Windows path ending in "\"; empty when it is not set
// or not an existing folder.
std::string homeFolder();

// Joins a name read from a file onto a folder, refusing anything that would leave the
// folder: "..", absolute paths, drive letters, and (unless allowSubfolders) separators.
std::optional<std::string> confinedJoin(std::string_view windowsFolder, std::string_view name,
                                        bool allowSubfolders = false);
// The same check for a whole path read back from a file (a cache or a record that stored
// what confinedJoin gave): the path must be the folder (letter case and "/" aside) followed
// by a name confinedJoin accepts (with an empty folder: such a name alone). The path joined
// afresh onto the folder as given, or nullopt when it lies anywhere else.
std::optional<std::string> confinedPath(std::string_view windowsFolder, std::string_view path,
                                        bool allowSubfolders = false);

// Helpers on Windows path text.
std::string fileNameOf(std::string_view windowsPath);    // after the last "\" or "/"
std::string folderOf(std::string_view windowsPath);      // up to and including the last "\"
// The folder with one closing "\" (a closing "/" becomes "\"); an empty folder stays empty, so
// nothing is ever placed at a drive's root by accident.
std::string withTrailingBackslash(std::string_view folder);
// `name` in `folder`, with exactly one "\" between them; with an empty folder, `name` alone.
std::string joinPath(std::string_view folder, std::string_view name);

// Names at the file-system edge: Windows-1252 to UTF-8 native names and back (characters
// the code page lacks become "?"), and the name comparison every lookup uses (ASCII and
// the Latin-1 letters without regard to case).
std::string windowsNameToNative(std::string_view cp1252);
std::string nativeNameToWindows(std::string_view utf8);
bool namesEqualNoCase(std::string_view a, std::string_view b);
// Whether s ends in suffix under that comparison.
bool endsWithNoCase(std::string_view s, std::string_view suffix);

}  // namespace yx::sys
