// The debug log and the fixed-name logs, all under <root>/log/.
#include "platform/sys/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/sys/paths.h"

namespace yx::sys {
namespace {

std::atomic<bool> gDebugOn{false};
// One lock for every log file: lines of different threads never interleave, and the
// order of lines in a file is the order of the calls.
std::mutex gWriteMutex;

bool plainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Opens, appends one line with CR LF in a single write and closes, like the program's
// own logs do, so a crash loses at most the line being written.
bool appendLine(std::string_view name, std::string_view line) {
    if (!plainFileName(name)) return false;
    const std::string path = logFolder() + "/" + windowsNameToNative(name);
    std::lock_guard<std::mutex> g(gWriteMutex);
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    static const char kCrLf[2] = {'\r', '\n'};
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>(kCrLf), 2}};
    const ssize_t want = static_cast<ssize_t>(line.size() + 2);
    ssize_t n;
    do {
        n = writev(fd, parts, 2);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n == want;
}

}  // namespace

std::string logFolder() {
    std::string folder = configuredRoot() + "/log";
    mkdir(folder.c_str(), 0755);  // EEXIST is the usual case
    return folder;
}

bool enableDebugLogIfMarker(std::string_view windowsFolder) {
    if (auto marker = toNative(withTrailingBackslash(windowsFolder) + kDebugLogMarker)) {
        struct stat st {};
        if (stat(marker->c_str(), &st) == 0 && S_ISREG(st.st_mode))
            gDebugOn.store(true, std::memory_order_relaxed);
    }
    return debugLogEnabled();
}

void setDebugLog(bool on) {
    gDebugOn.store(on, std::memory_order_relaxed);
}

bool debugLogEnabled() {
    return gDebugOn.load(std::memory_order_relaxed);
}

void debugLog(std::string_view line) {
    if (!debugLogEnabled()) return;
    appendLine(kDebugLogName, line);
}

void appendFixedLog(std::string_view name, std::string_view line) {
    appendLine(name, line);
}

bool truncateFixedLog(std::string_view name) {
    if (!plainFileName(name)) return false;
    const std::string path = logFolder() + "/" + windowsNameToNative(name);
    std::lock_guard<std::mutex> g(gWriteMutex);
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace yx::sys
