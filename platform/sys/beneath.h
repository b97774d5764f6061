// Folders reached beneath a content folder's descriptor without leaving it: no "..", no
// absolute path and no symbolic link anywhere on the way is followed. The kernel resolves
// the path where it can (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS); older kernels
// get a walk that opens one name at a time with O_NOFOLLOW from the folder's descriptor.
#pragma once

#include <string_view>

namespace yx::sys::beneath {

// The folder `relative` ("a/b"; "" is the root itself) below the folder open as rootFd, open
// for reading with close-on-exec; -1 with errno set (ELOOP, ENOTDIR for a link on the way,
// EXDEV or EINVAL for a name that would leave the root).
int openFolder(int rootFd, std::string_view relative);
// The same by the walk alone, whatever the kernel offers.
int openFolderByWalk(int rootFd, std::string_view relative);

}  // namespace yx::sys::beneath
