/*
 * Sets up throwaway native folders for tests. ScopedTestRoot makes a temporary folder, points the
 * path service at it through configureRoot, and deletes it with all its contents when destroyed.
 * Its helpers build native paths under that root and write, read or probe files there directly,
 * bypassing the path service. SmallDisk mounts a size-limited tmpfs on a temporary folder of its
 * own, so a test can fill it and drain it again; it unmounts and removes the folder when
 * destroyed.
 */
#include "platform/sys/tests/testroot_support.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sys/paths.h"

namespace yx::sys::testing {

namespace fs = std::filesystem;

ScopedTestRoot::ScopedTestRoot() {
    std::string tmpl = (fs::temp_directory_path() / "yx-root-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own writable buffer is
    // passed.
    char* made = mkdtemp(tmpl.data());
    // On failure root_ stays empty, which the destructor takes to mean there is nothing to remove.
    if (!made) {
        ADD_FAILURE() << "cannot create a temporary root";
        return;
    }
    root_ = made;
    EXPECT_TRUE(configureRoot(root_));
    root_ = configuredRoot();  // the canonical form, as the service reports native paths
}

ScopedTestRoot::~ScopedTestRoot() {
    if (root_.empty()) return;
    std::error_code ec;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // Errors go to ec rather than being thrown, because an exception leaving a destructor would
    // end the program; whatever cannot be removed stays behind.
    fs::remove_all(root_, ec);
}

std::string ScopedTestRoot::native(std::string_view relative) const {
    return root_ + "/" + std::string(relative);
}

void ScopedTestRoot::writeNative(std::string_view relative, std::string_view bytes) const {
    fs::path p = native(relative);
    std::error_code ec;
    // A failure here is not checked; the open below then fails, and the assertion reports the
    // path.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test records the
    // failure and carries on.
    ASSERT_TRUE(out.good()) << p;
}

std::string ScopedTestRoot::readNative(std::string_view relative) const {
    std::ifstream in(native(relative), std::ios::binary);
    std::ostringstream s;
    // A missing file yields no characters, so the result is empty.
    s << in.rdbuf();
    return s.str();
}

bool ScopedTestRoot::existsNative(std::string_view relative) const {
    std::error_code ec;
    // Errors such as a denied lookup count as not existing rather than throwing.
    return fs::exists(native(relative), ec);
}

}  // namespace yx::sys::testing

namespace yx::sys::testing {

SmallDisk::SmallDisk(size_t bytes) {
    std::string tmpl = (fs::temp_directory_path() / "yx-disk-XXXXXX").string();
    // On failure folder_ stays empty and mounted_ false, so the destructor does nothing.
    if (!mkdtemp(tmpl.data())) return;
    folder_ = tmpl;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    // For example, SmallDisk(65536) mounts with "size=65536,mode=0777". A refused mount leaves the
    // folder in place; the destructor removes it.
    mounted_ = mount("yx-small-disk", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (folder_.empty()) return;
    // MNT_DETACH detaches even while files on the disk are still open; remove_all then clears the
    // bare mount point.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void SmallDisk::fill(size_t leave) const {
    // Append mode lets a second fill grow the same filling file.
    std::ofstream out(folder_ + "/filling", std::ios::binary | std::ios::app);
    const std::string block(4096, 'f');
    for (;;) {
        struct statvfs st {};
        if (statvfs(folder_.c_str(), &st) != 0) return;
        // Blocks available to unprivileged users, times the fragment size, gives the free bytes.
        const size_t free = static_cast<size_t>(st.f_bavail) * st.f_frsize;
        if (free <= leave) return;
        // For example, with leave 1000 and 6096 bytes free, a full 4096-byte block is written;
        // with 2000 then free, only 1000 bytes are written.
        const size_t n = std::min(block.size(), free - leave);
        out.write(block.data(), static_cast<std::streamsize>(n));
        // Each block is flushed so the next statvfs sees the space it took; a write refused by a
        // full disk ends the loop.
        out.flush();
        if (!out.good()) return;
    }
}

void SmallDisk::unfill() const {
    std::error_code ec;
    // A missing filling file is not an error.
    fs::remove(folder_ + "/filling", ec);
}

}  // namespace yx::sys::testing
