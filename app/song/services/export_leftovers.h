// What an export leaves on the disk while it runs: its part file beside the target (named as
// sys::createPartFile names it) and, for an MP3 or a video, the song's sound in the private
// temp folder. A finished or stopped export removes both; a crash or a kill leaves them, and
// the next start on the same root removes them (a second program on the root is refused
// before that, so nothing a running export still writes is touched).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yx::song {

// The song's sound of an MP3 or video export, created in the private temp folder.
std::optional<std::string> createExportSound();
// Notes a folder an export writes its part file into (in a list in the private temp folder),
// so that a later start looks there for what a crashed export left.
void noteExportFolder(std::string_view folder);
// Removes what exports left that was last written before `before` (a FILETIME): part files
// in the noted folders and export sounds in the private temp folder; nothing else. Returns
// the paths removed.
std::vector<std::string> removeExportLeftovers(uint64_t before);
// The time now as a FILETIME (100 ns since 1601), as the folder listing gives write times.
uint64_t fileTimeNow();

}  // namespace yx::song
