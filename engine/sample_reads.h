// Reads of sample files. Their names come from mixes and sample indexes a user may have
// copied in from elsewhere, so each file is opened beneath the folder its drive letter maps
// to: a link inside the library (one entry naming another file of it) is followed, but a
// link or a name leading out of that folder is refused. A refused file reads as a missing
// one does; the debug log names it once per run with the reason, and so does the host, which
// takes the names (AGetRefused) to tell the user.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/sys/files.h"

namespace yx::engine {

// A handle open for shared reading; 0 when the file does not open.
sys::FileHandle openSampleFile(std::string_view path);
// A read-only mapping of the whole file; id 0 when it cannot be had.
sys::Mapping mapSampleFile(std::string_view path);
// The oldest file refused this run that has not been taken yet, forgotten as it is taken;
// empty when none waits. A few wait at most; a refusal beyond them is in the log alone.
std::string takeRefusedFile();
inline constexpr size_t kMostRefusalsWaiting = 8;

}  // namespace yx::engine
