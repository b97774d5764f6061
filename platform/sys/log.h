// The program's logs. All of them live in the configured root's log folder
// (<root>/log/); nothing is written to a drive root.
//
// The debug log ("vdebug.txt") is appended to only while it is switched on: at start-up
// a component calls enableDebugLogIfMarker() with its own folder, and the log is on when
// that folder holds the marker file. Fixed-name logs ("cpu.log", "memo.txt") are
// appended to unconditionally through appendFixedLog().
#pragma once

#include <string>
#include <string_view>

namespace yx::sys {

inline constexpr const char* kDebugLogName = "vdebug.txt";
inline constexpr const char* kDebugLogMarker = "yxlog";

// Switches the debug log on when <folder>/yxlog exists (folder is a Windows-style path
// resolved through the path service); an absent marker leaves the state as it was.
// Returns the resulting state.
bool enableDebugLogIfMarker(std::string_view windowsFolder);
void setDebugLog(bool on);
bool debugLogEnabled();
// Appends one line (CR LF added) to the debug log when it is on. Thread-safe.
void debugLog(std::string_view line);
// Appends one line (CR LF added) to <root>/log/<name>. Thread-safe. name must be a plain
// file name (no folders); anything else is refused.
void appendFixedLog(std::string_view name, std::string_view line);
// Empties (or creates) <root>/log/<name>, for logs that start afresh with each run.
bool truncateFixedLog(std::string_view name);
// The native path of the log folder (created on first use).
std::string logFolder();

}  // namespace yx::sys
