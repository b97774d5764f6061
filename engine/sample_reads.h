// Reads of sample files. Their names come from mixes and sample indexes a user may have
// copied in from elsewhere, so each file is opened beneath the folder its drive letter maps
// to: a link inside the library (one entry naming another file of it) is followed, but a
// link or a name leading out of that folder is refused. A refused file reads as a missing
// one does, and the debug log names it once per run with the reason.
#pragma once

#include <string_view>

#include "platform/sys/files.h"

namespace yx::engine {

// A handle open for shared reading; 0 when the file does not open.
sys::FileHandle openSampleFile(std::string_view path);
// A read-only mapping of the whole file; id 0 when it cannot be had.
sys::Mapping mapSampleFile(std::string_view path);

}  // namespace yx::engine
