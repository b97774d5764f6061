// Paths reached beneath a folder's descriptor without leaving it. Two ways:
//  - folders of a content folder: no "..", no absolute path and no symbolic link anywhere on
//    the way is followed (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS);
//  - files named by a name from elsewhere beneath a root that may hold links of its own (a
//    library entry linking to another file of the library): a link is followed while it
//    stays beneath the root, and refused when its text is absolute or it climbs out
//    (openat2 with RESOLVE_BENEATH alone).
// Older kernels without openat2 get a walk that opens one name at a time with O_NOFOLLOW
// from the folder's descriptor and, for the second way, reads each link's text and goes on
// from the folder the link sits in.
#pragma once

#include <string_view>

namespace yx::sys::beneath {

// The folder `relative` ("a/b"; "" is the root itself) below the folder open as rootFd, open
// for reading with close-on-exec; -1 with errno set (ELOOP, ENOTDIR for a link on the way,
// EXDEV or EINVAL for a name that would leave the root).
int openFolder(int rootFd, std::string_view relative);
// The same by the walk alone, whatever the kernel offers.
int openFolderByWalk(int rootFd, std::string_view relative);

// The entry `relative` ("a/b.wav") below the folder open as rootFd, opened with `flags`
// (O_CLOEXEC added; never O_CREAT), links below the root, the last name included, followed while they
// stay beneath it; -1 with errno set: EXDEV for an absolute link or a ".." (in the name or in
// a link's text) that would leave the root, ELOOP for too many links, else as openat sets it.
int openFollowingInnerLinks(int rootFd, std::string_view relative, int flags);
// The same by the walk alone, whatever the kernel offers.
int openFollowingInnerLinksByWalk(int rootFd, std::string_view relative, int flags);

}  // namespace yx::sys::beneath
