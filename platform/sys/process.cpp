// Processes, the desktop opener, user and memory figures, and the single-instance guard.
#include "platform/sys/process.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kit/text.h"
#include "platform/sys/paths.h"

// Handed to posix_spawn so each child gets this process's environment.
extern char** environ;

namespace yx::sys {
namespace {

// Used both for errno values and for the error number that posix_spawn returns directly.
std::string errnoText(int err) {
    return std::strerror(err);
}

// Children started without waiting; reaped by later calls so none stays a zombie.
std::mutex gChildrenMutex;
// Pids of children started with SpawnMode::NoWait that have not yet been reaped; guarded by
// gChildrenMutex.
std::vector<pid_t> gChildren;

// Polls each recorded child without blocking. It runs only at the start of spawnProgram, so
// finished children are collected whenever another program is started.
void reapFinishedChildren() {
    std::lock_guard<std::mutex> g(gChildrenMutex);
    gChildren.erase(std::remove_if(gChildren.begin(), gChildren.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       const pid_t r = waitpid(pid, &status, WNOHANG);
                                       // A result of 0 means the child still runs and stays
                                       // listed; ECHILD means it is no longer our child to wait
                                       // for, so it is dropped as well.
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    gChildren.end());
}

// Blocks until the child ends and retries when a signal interrupts the wait. It returns the exit
// status, or 128 plus the signal number as shells report it: a child killed by SIGTERM (15) gives
// 143. On failure it returns -1 and sets error.
int waitForChild(pid_t pid, std::string& error) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != pid) {
        error = "cannot wait for the program: " + errnoText(errno);
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    // Any other status gives -1 and leaves error untouched.
    return -1;
}

// Requires a regular file, so a folder, whose x bit means search, never counts; access checks
// execute permission for this process.
bool isExecutableFile(const std::string& native) {
    struct stat st {};
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0;
}

}  // namespace

// nativeProgram is a path, not looked up on PATH (posix_spawn, not posix_spawnp). It also becomes
// argv[0].
SpawnResult spawnProgram(const std::string& nativeProgram, const std::vector<std::string>& args,
                         SpawnMode mode, const std::string& workingFolder) {
    reapFinishedChildren();
    SpawnResult result;
    if (nativeProgram.empty()) {
        result.error = "no program given";
        return result;
    }
    // Copies give the mutable char* that argv needs, and they must outlive the posix_spawn call;
    // argv ends with the required nullptr.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back(nativeProgram);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Only standard input, output and error pass to the child, whatever else is open here
    // (locks, log files, devices).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The chdir happens in the child only; this process's own working folder never changes.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // The child starts with default signal handling and nothing blocked, whatever our
    // threads have set up.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP cannot have their handling changed, so they are left out of the set
    // reset to default.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, hence errnoText(rc) below.
    const int rc = posix_spawn(&pid, nativeProgram.c_str(), &actions, &attr, argv.data(), environ);
    // Both objects are freed before the result is checked, so the failure path frees them too.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        result.error = "cannot start " + nativeProgram + ": " + errnoText(rc);
        return result;
    }
    result.started = true;
    result.pid = pid;
    // Wait fills exitCode; NoWait leaves it at its default and records the pid for
    // reapFinishedChildren.
    if (mode == SpawnMode::Wait) {
        result.exitCode = waitForChild(pid, result.error);
    } else {
        std::lock_guard<std::mutex> g(gChildrenMutex);
        gChildren.push_back(pid);
    }
    return result;
}

// First tries the path as written, then without a ".exe" ending, so "c:\Yaxo\Tool.exe" finds a
// native executable named "Tool". It returns the native path.
std::optional<std::string> resolveProgram(std::string_view windowsPath) {
    if (auto native = toNative(windowsPath); native && isExecutableFile(*native)) return native;
    if (endsWithNoCase(windowsPath, ".exe")) {
        auto native = toNative(windowsPath.substr(0, windowsPath.size() - 4));
        if (native && isExecutableFile(*native)) return native;
    }
    return std::nullopt;
}

// ---- desktop opener ----

namespace {

// A value of 0 or 1 is forced by setHeadless and overrides YX_HEADLESS.
std::atomic<int> gHeadless{-1};  // -1: follow the environment
std::mutex gRecordMutex;
// What openWithDesktop would have opened while headless, in call order; read back by
// recordedOpenRequests.
std::vector<std::string> gRecorded;

// The scheme of a web address ("http", ...) in lower case, or "" for anything else
// (a one-letter scheme is a drive letter).
std::string schemeOf(std::string_view target) {
    const size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    std::string scheme;
    for (char c : target.substr(0, colon)) {
        // Any other character, such as "\" or a space, means the text before the colon is not a
        // scheme.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        scheme += kit::lowerAsciiChar(c);
    }
    return scheme;
}

// Only these fixed locations are searched, not PATH.
std::optional<std::string> findOpener() {
    for (const char* p : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open", "/bin/xdg-open"})
        if (isExecutableFile(p)) return std::string(p);
    return std::nullopt;
}

// Stores the text only when the caller passed somewhere to put it, and returns false so callers
// can return the call directly.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

void setHeadless(bool on) {
    gHeadless.store(on ? 1 : 0, std::memory_order_relaxed);
}

bool headless() {
    const int forced = gHeadless.load(std::memory_order_relaxed);
    if (forced >= 0) return forced == 1;
    const char* env = std::getenv("YX_HEADLESS");
    // Any non-empty value except "0" turns headless on, for example "1" or "yes".
    return env && *env && std::strcmp(env, "0") != 0;
}

bool openWithDesktop(std::string_view target, std::string* error) {
    if (target.empty()) return fail(error, "nothing to open");
    // Rejects bytes below 0x20, such as newline or tab, in either kind of target.
    for (char c : target)
        if (static_cast<unsigned char>(c) < 0x20) return fail(error, "the address holds control characters");
    std::string what;
    const std::string scheme = schemeOf(target);
    if (!scheme.empty()) {
        if (scheme != "http" && scheme != "https" && scheme != "mailto")
            return fail(error, "refused to open an address of scheme \"" + scheme + "\"");
        // Web addresses are Windows-1252 text like any other name, so they are converted to UTF-8
        // for the opener.
        what = windowsNameToNative(target);
    } else {
        auto native = toNative(target);
        struct stat st {};
        if (!native || stat(native->c_str(), &st) != 0)
            return fail(error, "the document " + std::string(target) + " does not exist");
        // Documents only: the opener may run programs and launcher files.
        if ((S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) || endsWithNoCase(*native, ".desktop"))
            return fail(error, "refused to open the program " + std::string(target));
        what = *native;
    }
    // Headless runs record the request and report success without starting anything.
    if (headless()) {
        std::lock_guard<std::mutex> g(gRecordMutex);
        gRecorded.push_back(what);
        return true;
    }
    const auto opener = findOpener();
    if (!opener) return fail(error, "no desktop opener (xdg-open) is installed");
    // what starts with a scheme or "/", so the opener never takes it for an option.
    SpawnResult r = spawnProgram(*opener, {what}, SpawnMode::NoWait);
    if (!r.started) return fail(error, r.error);
    return true;
}

// Returns a copy, so the caller may read it while other threads add requests.
std::vector<std::string> recordedOpenRequests() {
    std::lock_guard<std::mutex> g(gRecordMutex);
    return gRecorded;
}

void clearRecordedOpenRequests() {
    std::lock_guard<std::mutex> g(gRecordMutex);
    gRecorded.clear();
}

// ---- user and memory ----

std::string userName() {
    std::string name;
    // A buffer too small makes getpwuid_r fail (ERANGE), and the name then comes from USER or
    // LOGNAME; the result may be empty.
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    if (name.empty()) {
        for (const char* var : {"USER", "LOGNAME"}) {
            if (const char* v = std::getenv(var); v && *v) {
                name = v;
                break;
            }
        }
    }
    // Native names are UTF-8; the program works in Windows-1252.
    return nativeNameToWindows(name);
}

// Parses text in /proc/meminfo form. field() matches a key only at the start of a line followed
// directly by ":", so "Cached" never matches "SwapCached". "MemTotal:  16384 kB" yields 16384 *
// 1024 = 16777216.
std::optional<MemoryStatus> parseMemInfo(std::string_view meminfo) {
    auto field = [&](std::string_view key) -> std::optional<uint64_t> {
        size_t pos = 0;
        while (pos < meminfo.size()) {
            size_t end = meminfo.find('\n', pos);
            if (end == std::string_view::npos) end = meminfo.size();
            std::string_view line = meminfo.substr(pos, end - pos);
            pos = end + 1;
            if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
                uint64_t value = 0;
                bool any = false;
                for (char c : line.substr(key.size() + 1)) {
                    if (c >= '0' && c <= '9') {
                        value = value * 10 + static_cast<uint64_t>(c - '0');
                        any = true;
                    } else if (any) {
                        break;
                    }
                }
                if (!any) return std::nullopt;
                return value * 1024;  // the kernel reports kB
            }
        }
        return std::nullopt;
    };
    MemoryStatus m;
    const auto total = field("MemTotal");
    // Without a usable total there is no status; this also keeps the division below from dividing
    // by zero.
    if (!total || *total == 0) return std::nullopt;
    m.totalPhysical = *total;
    if (auto avail = field("MemAvailable")) {
        m.availablePhysical = *avail;
    } else {
        // When MemAvailable is absent, free memory plus buffers and cache stands in for it; a
        // missing field counts as 0.
        m.availablePhysical =
            field("MemFree").value_or(0) + field("Buffers").value_or(0) + field("Cached").value_or(0);
    }
    // The clamp keeps total minus available from wrapping below zero.
    m.availablePhysical = std::min(m.availablePhysical, m.totalPhysical);
    // Total 16 GiB with 4 GiB available gives (12 * 100) / 16 = 75.
    m.loadPercent = static_cast<uint32_t>((m.totalPhysical - m.availablePhysical) * 100 / m.totalPhysical);
    const auto limit = field("CommitLimit");
    const auto committed = field("Committed_AS");
    // The page-file total is CommitLimit or, failing that, RAM plus swap. Used is Committed_AS or,
    // failing that, RAM in use. The available figure is clamped at 0.
    m.totalPageFile = limit ? *limit : m.totalPhysical + field("SwapTotal").value_or(0);
    const uint64_t used = committed.value_or(m.totalPhysical - m.availablePhysical);
    m.availablePageFile = m.totalPageFile > used ? m.totalPageFile - used : 0;
    return m;
}

std::optional<MemoryStatus> memoryStatus() {
    std::ifstream in("/proc/meminfo");
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto m = parseMemInfo(text.str());
    if (!m) return m;
    // The user part of the x86-64 address space, less what this process has mapped.
    m->totalVirtual = (uint64_t{1} << 47) - 4096;
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t vmSize = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            // VmSize is reported in kB, like meminfo; a missing line leaves vmSize at 0.
            vmSize = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
            break;
        }
    }
    m->availableVirtual = m->totalVirtual > vmSize ? m->totalVirtual - vmSize : 0;
    return m;
}

// ---- single instance ----

namespace {

// Process-wide state of the single-instance lock, guarded by m. lockFd >= 0 means this process
// holds the instance named by name.
struct InstanceGuard {
    std::mutex m;
    int lockFd = -1;
    int fifoFd = -1;
    std::string name;
    std::string fifoPath;
};

// Built on first use and shared by every single-instance call.
InstanceGuard& guard() {
    static InstanceGuard g;
    return g;
}

// Keeps only letters, digits, "_", "-" and "." so the name is one plain file name: "my app/x"
// becomes "my_app_x", "" becomes "_", ".." becomes "_..".
std::string safeName(std::string_view name) {
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.') ? c : '_';
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

// lstat means a symbolic link never counts. The folder must be absolute, owned by this user and
// not writable by group or others.
bool privateFolder(const std::string& folder) {
    struct stat st {};
    return !folder.empty() && folder[0] == '/' && lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

}  // namespace

// Prefers XDG_RUNTIME_DIR when it is private, otherwise the temp folder in native form without
// trailing "/"; empty when neither qualifies.
std::string runtimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && privateFolder(xdg)) return xdg;
    const std::string temp = tempFolder();
    if (temp.empty()) return {};
    auto native = toNative(temp);
    if (!native) return {};
    while (native->size() > 1 && native->back() == '/') native->pop_back();
    return privateFolder(*native) ? *native : std::string();
}

InstanceState acquireSingleInstance(std::string_view name) {
    InstanceGuard& g = guard();
    std::lock_guard<std::mutex> lock(g.m);
    const std::string safe = safeName(name);
    // One guard per process: asking again for the held name returns First, any other name fails.
    if (g.lockFd >= 0) return g.name == safe ? InstanceState::First : InstanceState::Failed;
    const std::string folder = runtimeFolder();
    if (folder.empty()) return InstanceState::Failed;
    const std::string lockPath = folder + "/" + safe + ".lock";
    // Close-on-exec: a program we start must not keep our lock alive after we end.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return InstanceState::Failed;
    // The non-blocking exclusive lock fails with EWOULDBLOCK exactly when another process holds
    // it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? InstanceState::AlreadyRunning : InstanceState::Failed;
    }
    g.lockFd = fd;
    g.name = safe;
    // A FIFO left by an earlier run is stale now that we hold the lock: make a fresh one.
    g.fifoPath = folder + "/" + safe + ".raise";
    unlink(g.fifoPath.c_str());
    // If the FIFO cannot be made, fifoFd stays -1 and First is still returned; raise requests are
    // then not received.
    if (mkfifo(g.fifoPath.c_str(), 0600) == 0)
        g.fifoFd = open(g.fifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    return InstanceState::First;
}

// May be called when nothing is held; it then only clears the name and path.
void releaseSingleInstance() {
    InstanceGuard& g = guard();
    std::lock_guard<std::mutex> lock(g.m);
    if (g.fifoFd >= 0) {
        close(g.fifoFd);
        g.fifoFd = -1;
    }
    if (g.lockFd >= 0) {
        unlink(g.fifoPath.c_str());
        // The lock file stays: removing it would let a newcomer lock a fresh file while an
        // older one still holds the removed one.
        close(g.lockFd);
        g.lockFd = -1;
    }
    g.name.clear();
    g.fifoPath.clear();
}

bool requestRaise(std::string_view name) {
    const std::string folder = runtimeFolder();
    if (folder.empty()) return false;
    const std::string path = folder + "/" + safeName(name) + ".raise";
    struct stat st {};
    // Writes only into a FIFO owned by this user, never into a link or a regular file.
    if (lstat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) return false;
    // Non-blocking: fails at once (ENXIO) when no instance has the FIFO open.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const char request = 'R';
    const bool ok = write(fd, &request, 1) == 1 || errno == EAGAIN;  // a full pipe holds requests already
    close(fd);
    return ok;
}

// Drains everything pending, so several raise requests since the last poll yield a single true. A
// read returning 0 (no writer) or EAGAIN (writer, no data) ends the loop.
bool pollRaiseRequest() {
    InstanceGuard& g = guard();
    std::lock_guard<std::mutex> lock(g.m);
    if (g.fifoFd < 0) return false;
    bool any = false;
    char buf[64];
    for (;;) {
        const ssize_t n = read(g.fifoFd, buf, sizeof buf);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return any;
}

}  // namespace yx::sys
