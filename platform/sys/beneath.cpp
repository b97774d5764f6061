#include "platform/sys/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/sys/file_calls.h"

namespace yx::sys::beneath {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool leavesFolder(std::string_view name) {
    return name == "." || name == "..";
}

}  // namespace

int openFolderByWalk(int rootFd, std::string_view relative) {
    if (!relative.empty() && relative.front() == '/') {
        errno = EXDEV;
        return -1;
    }
    file_calls::count(file_calls::Kind::Open);
    int at = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    size_t i = 0;
    while (at >= 0 && i < relative.size()) {
        size_t j = relative.find('/', i);
        if (j == std::string_view::npos) j = relative.size();
        const std::string name(relative.substr(i, j - i));
        i = j + 1;
        if (name.empty()) continue;
        if (leavesFolder(name)) {
            close(at);
            errno = EXDEV;
            return -1;
        }
        file_calls::count(file_calls::Kind::Open);
        // O_NOFOLLOW refuses a link as the name itself (ELOOP, or ENOTDIR with O_DIRECTORY).
        const int next = openat(at, name.c_str(), kFolderFlags | O_NOFOLLOW);
        const int error = errno;
        close(at);
        errno = error;
        at = next;
    }
    return at;
}

int openFolder(int rootFd, std::string_view relative) {
    // Kernels before 5.6 lack the call; it is asked once and then left to the walk.
    static std::atomic<bool> kernelResolves{true};
    if (!relative.empty() && kernelResolves.load(std::memory_order_relaxed)) {
        const std::string path(relative);
        open_how how{};
        how.flags = kFolderFlags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        file_calls::count(file_calls::Kind::Open);
        const long fd = syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
        kernelResolves.store(false, std::memory_order_relaxed);
    }
    return openFolderByWalk(rootFd, relative);
}

}  // namespace yx::sys::beneath
