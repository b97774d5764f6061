#include "platform/sys/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/file_calls.h"

namespace yx::sys::beneath {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool leavesFolder(std::string_view name) {
    return name == "." || name == "..";
}

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// The names of a relative path, "" and "." left out; ".." kept for the walk to climb.
std::deque<std::string> namesOf(std::string_view path) {
    std::deque<std::string> names;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i && path.substr(i, j - i) != ".") names.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return names;
}

// A link's text read from the folder it sits in; nullopt when the name is no link.
std::optional<std::string> linkText(int folderFd, const std::string& name) {
    std::string text(256, '\0');
    for (;;) {
        file_calls::count(file_calls::Kind::Lookup);
        const ssize_t n = readlinkat(folderFd, name.c_str(), text.data(), text.size());
        if (n < 0) return std::nullopt;
        if (static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

// The folders from the root down to where the walk stands, each open; closed on the way out.
class FolderChain {
public:
    explicit FolderChain(int rootFd) { fds_.push_back(fcntl(rootFd, F_DUPFD_CLOEXEC, 0)); }
    ~FolderChain() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;
    bool valid() const { return fds_.front() >= 0; }
    int here() const { return fds_.back(); }
    void enter(int fd) { fds_.push_back(fd); }
    // False at the root: climbing would leave it.
    bool climb() {
        if (fds_.size() == 1) return false;
        close(fds_.back());
        fds_.pop_back();
        return true;
    }

private:
    std::vector<int> fds_;
};

int failWith(int error) {
    errno = error;
    return -1;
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

int openFollowingInnerLinksByWalk(int rootFd, std::string_view relative, int flags) {
    if (!relative.empty() && relative.front() == '/') return failWith(EXDEV);
    file_calls::count(file_calls::Kind::Open);
    FolderChain chain(rootFd);
    if (!chain.valid()) return -1;
    std::deque<std::string> names = namesOf(relative);
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == "..") {
            if (!chain.climb()) return failWith(EXDEV);
            continue;
        }
        const bool last = names.empty();
        file_calls::count(file_calls::Kind::Open);
        // O_NOFOLLOW refuses a link as the name itself (ELOOP, or ENOTDIR with O_DIRECTORY);
        // its text then decides where the walk goes on.
        const int fd = openat(chain.here(), name.c_str(), (last ? flags : kFolderFlags) | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            if (last) return fd;
            chain.enter(fd);
            continue;
        }
        const int error = errno;
        if (error != ELOOP && error != ENOTDIR) return -1;
        const std::optional<std::string> text = linkText(chain.here(), name);
        if (!text) return failWith(error);
        if (++links > kMaxLinks) return failWith(ELOOP);
        if (text->empty()) return failWith(ENOENT);
        if (text->front() == '/') return failWith(EXDEV);
        std::deque<std::string> target = namesOf(*text);
        names.insert(names.begin(), target.begin(), target.end());
    }
    // No name left (the root itself, or a link leading back to a folder above the name).
    file_calls::count(file_calls::Kind::Open);
    return openat(chain.here(), ".", flags | O_CLOEXEC);
}

int openFollowingInnerLinks(int rootFd, std::string_view relative, int flags) {
    static std::atomic<bool> kernelResolves{true};
    if (!relative.empty() && kernelResolves.load(std::memory_order_relaxed)) {
        const std::string path(relative);
        open_how how{};
        how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH;
        // EAGAIN: a rename elsewhere raced a ".." of the path; the kernel asks to try again,
        // and after a few such races the walk, which no rename can hold up, takes over.
        constexpr int kAttempts = 8;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            file_calls::count(file_calls::Kind::Open);
            const long fd = syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
            if (fd >= 0 || (errno != ENOSYS && errno != EAGAIN)) return static_cast<int>(fd);
            if (errno == ENOSYS) {
                kernelResolves.store(false, std::memory_order_relaxed);
                break;
            }
        }
    }
    return openFollowingInnerLinksByWalk(rootFd, relative, flags);
}

}  // namespace yx::sys::beneath
