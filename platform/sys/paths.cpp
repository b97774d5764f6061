// The path service: Windows paths of the program onto the Linux file system.
//
// Lookups walk a path one component at a time. An exact-case name costs one lstat; a name
// whose case differs is found through a per-folder table of case-folded names. The table is
// keyed by the folder's identity and last-change time, so any change to the folder by anyone
// else invalidates it; the program's own renames, deletes and creates change the table in
// place instead (lookup_cache.h). Because folder times have a coarse resolution, a table
// read or changed within two seconds of the folder's last change is "racy": its hits are
// verified and its misses rescan, until a rescan happens with the folder quiet.
//
// On a local file system the folder also gets a change watch (inotify) when its table is
// read. Every name that comes or goes in it, by this process or any other, is then queued by
// the kernel before the changing call returns; a lookup whose folder time moved, or whose
// table is racy, reads that queue and applies it instead of reading the folder again. Without
// a watch (the watch limit reached, a network or user-space file system whose other clients
// the kernel does not hear) the rule above stands.
#include "platform/sys/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/kit/encoding.h"
#include "platform/kit/text.h"
#include "platform/sys/file_calls.h"
#include "platform/sys/lookup_cache.h"

namespace yx::sys {

std::string windowsNameToNative(std::string_view cp1252) {
    return kit::cp1252ToUtf8(cp1252);
}

std::string nativeNameToWindows(std::string_view utf8) {
    return kit::utf8ToCp1252(utf8);
}

bool namesEqualNoCase(std::string_view a, std::string_view b) {
    return kit::equalText(a, b);
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && namesEqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// ---------------------------------------------------------------------------------------
// Drive map, root and current folder.

namespace {

struct Drive {
    std::string native;  // without trailing "/" ("" for the file system root)
    DriveType type = DriveType::NoRootDir;
    bool mapped = false;
};

struct PathState {
    std::mutex m;
    bool configured = false;
    std::string root;
    std::array<Drive, 26> drives;
    std::string current = "c:\\";
    bool tempChecked = false;
    bool tempOk = false;
};

PathState& state() {
    static PathState s;
    return s;
}

// Lexical normalisation of an absolute native path: no ".", "..", "//" or trailing "/".
std::string normaliseNative(std::string_view p) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string_view::npos) j = p.size();
        std::string_view c = p.substr(i, j - i);
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out;
    for (auto c : parts) {
        out += '/';
        out += c;
    }
    return out;  // "" is the file system root
}

std::string absoluteNative(std::string_view p) {
    if (!p.empty() && p[0] == '/') return normaliseNative(p);
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    return normaliseNative(cwd + "/" + std::string(p));
}

std::string canonicalIfPresent(const std::string& p) {
    std::error_code ec;
    auto c = std::filesystem::canonical(p.empty() ? "/" : p, ec);
    if (ec) return p;
    std::string s = c.string();
    return s == "/" ? std::string() : s;
}

void setRootLocked(PathState& s, std::string_view nativeRoot, bool& created) {
    std::string root = absoluteNative(nativeRoot);
    std::error_code ec;
    std::filesystem::create_directories(root.empty() ? "/" : root, ec);
    created = !ec && std::filesystem::is_directory(root.empty() ? "/" : root, ec);
    s.root = canonicalIfPresent(root);
    s.drives['c' - 'a'] = Drive{s.root, DriveType::Fixed, true};
    s.drives['z' - 'a'] = Drive{"", DriveType::Fixed, true};
    s.current = "c:\\";
    s.tempChecked = false;
    s.tempOk = false;
    s.configured = true;
}

void ensureConfiguredLocked(PathState& s) {
    if (s.configured) return;
    std::string root;
    if (const char* env = std::getenv("YX_ROOT"); env && *env) {
        root = env;
    } else {
        const char* home = std::getenv("HOME");
        std::string h = home && *home ? home : "";
        if (h.empty()) {
            if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
        }
        root = h + "/.local/share/yaxo";
    }
    bool created = false;
    setRootLocked(s, root, created);
}

int driveIndex(char letter) {
    char l = static_cast<char>(letter | 0x20);
    if (l < 'a' || l > 'z') return -1;
    return l - 'a';
}

bool isDriveSpec(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && driveIndex(p[0]) >= 0;
}

bool isSep(char c) {
    return c == '\\' || c == '/';
}

std::vector<std::string_view> splitComponents(std::string_view rest) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t j = i;
        while (j < rest.size() && !isSep(rest[j])) ++j;
        if (j > i) out.push_back(rest.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Windows drops trailing dots of a name ("name." is "name"); a name of dots only stays.
std::string_view stripTrailingDots(std::string_view c) {
    size_t n = c.size();
    while (n > 0 && c[n - 1] == '.') --n;
    return n == 0 ? c : c.substr(0, n);
}

}  // namespace

bool configureRoot(std::string_view nativeRoot) {
    auto& s = state();
    bool created = false;
    {
        std::lock_guard g(s.m);
        setRootLocked(s, nativeRoot, created);
    }
    return created;
}

std::string configuredRoot() {
    auto& s = state();
    std::lock_guard g(s.m);
    ensureConfiguredLocked(s);
    return s.root;
}

bool mapDrive(char letter, std::string_view nativeFolder, DriveType type) {
    int i = driveIndex(letter);
    if (i < 0 || i == 'c' - 'a' || i == 'z' - 'a' || nativeFolder.empty()) return false;
    std::string native = canonicalIfPresent(absoluteNative(nativeFolder));
    auto& s = state();
    std::lock_guard g(s.m);
    ensureConfiguredLocked(s);
    s.drives[static_cast<size_t>(i)] = Drive{native, type, true};
    return true;
}

void unmapDrive(char letter) {
    int i = driveIndex(letter);
    if (i < 0 || i == 'c' - 'a' || i == 'z' - 'a') return;
    auto& s = state();
    std::lock_guard g(s.m);
    s.drives[static_cast<size_t>(i)] = Drive{};
}

namespace {

std::optional<Drive> driveOf(char letter) {
    int i = driveIndex(letter);
    if (i < 0) return std::nullopt;
    auto& s = state();
    std::lock_guard g(s.m);
    ensureConfiguredLocked(s);
    const Drive& d = s.drives[static_cast<size_t>(i)];
    if (!d.mapped) return std::nullopt;
    return d;
}

std::optional<struct statvfs> driveStat(char letter) {
    auto d = driveOf(letter);
    if (!d) return std::nullopt;
    struct statvfs v {};
    if (statvfs(d->native.empty() ? "/" : d->native.c_str(), &v) != 0) return std::nullopt;
    return v;
}

}  // namespace

DriveType driveType(char letter) {
    auto d = driveOf(letter);
    return d ? d->type : DriveType::NoRootDir;
}

std::optional<uint64_t> driveFreeBytes(char letter) {
    auto v = driveStat(letter);
    if (!v) return std::nullopt;
    return static_cast<uint64_t>(v->f_bavail) * v->f_frsize;
}

std::optional<uint64_t> driveFreeBytes(std::string_view windowsFolder) {
    const auto native = toNative(windowsFolder);
    if (!native) return std::nullopt;
    struct statvfs v {};
    if (statvfs(native->empty() ? "/" : native->c_str(), &v) != 0) return std::nullopt;
    return static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
}

std::optional<uint64_t> driveTotalBytes(char letter) {
    auto v = driveStat(letter);
    if (!v) return std::nullopt;
    return static_cast<uint64_t>(v->f_blocks) * v->f_frsize;
}

std::string windowsFolder() {
    return "c:\\WINDOWS\\";
}

std::string systemFolder() {
    return "c:\\WINDOWS\\SYSTEM\\";
}

std::string programFolder() {
    return "c:\\Yaxo\\Yaxo\\";
}

std::string tempFolder() {
    auto& s = state();
    std::lock_guard g(s.m);
    ensureConfiguredLocked(s);
    const std::string name = "tmp-" + std::to_string(geteuid());
    if (!s.tempChecked) {
        s.tempChecked = true;
        const std::string native = s.root + "/" + name;
        if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST)
            std::fprintf(stderr, "yaxo: cannot create the private temp folder %s\n", native.c_str());
        struct stat st {};
        if (lstat(native.c_str(), &st) != 0) {
            s.tempOk = false;
        } else if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
            // Someone else's folder (or a link) in our place: never write into it.
            std::fprintf(stderr, "yaxo: refusing the private temp folder %s: not a folder owned by us\n",
                         native.c_str());
            s.tempOk = false;
        } else if ((st.st_mode & 077) != 0 && chmod(native.c_str(), 0700) != 0) {
            std::fprintf(stderr, "yaxo: refusing the private temp folder %s: cannot make it private\n",
                         native.c_str());
            s.tempOk = false;
        } else {
            s.tempOk = true;
        }
    }
    return s.tempOk ? "c:\\" + name + "\\" : std::string();
}

void setCurrentFolder(std::string_view windowsPath) {
    auto abs = absoluteWindowsPath(windowsPath);
    if (!abs) return;
    auto& s = state();
    std::lock_guard g(s.m);
    s.current = withTrailingBackslash(*abs);
}

std::string currentFolder() {
    auto& s = state();
    std::lock_guard g(s.m);
    ensureConfiguredLocked(s);
    return s.current;
}

std::optional<std::string> absoluteWindowsPath(std::string_view p) {
    if (p.empty()) return std::nullopt;
    if (p.size() >= 2 && isSep(p[0]) && isSep(p[1])) return std::nullopt;  // UNC
    std::string cur = currentFolder();
    char drive = cur[0];
    std::string full;
    if (isDriveSpec(p)) {
        drive = static_cast<char>(p[0] | 0x20);
        std::string_view rest = p.substr(2);
        if (!rest.empty() && isSep(rest[0]))
            full = std::string(rest);
        else if (drive == cur[0])
            full = cur.substr(2) + std::string(rest);
        else
            full = std::string(1, '\\').append(rest);
    } else if (isSep(p[0])) {
        full = std::string(p);
    } else {
        full = cur.substr(2) + std::string(p);
    }
    if (!driveOf(drive)) return std::nullopt;
    std::vector<std::string_view> out;
    for (auto c : splitComponents(full)) {
        if (c == ".") continue;
        if (c == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(c);
    }
    std::string r{drive, ':', '\\'};
    for (size_t i = 0; i < out.size(); ++i) {
        if (i) r += '\\';
        r += out[i];
    }
    if (!out.empty() && isSep(p.back())) r += '\\';
    return r;
}

// ---------------------------------------------------------------------------------------
// Case-insensitive component lookup.

namespace {

struct Entry {
    std::string native;               // the native name (the smallest, when several fold alike)
    std::vector<std::string> others;  // the other native names that differ from it only in case
};

struct FolderTable {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool racy = false;
    int watch = -1;  // the folder's change watch; -1 without one
    std::unordered_map<std::string, Entry> byFolded;  // folded Windows name -> entry
};

struct LookupCache {
    std::mutex m;
    std::unordered_map<std::string, FolderTable> folders;
    int watchFd = -1;                               // one inotify descriptor for every watch
    std::unordered_map<int, std::string> watched;  // watch -> folder
    bool watchesAllowed = true;
    // Set in a forked child: the watch queue it inherited is the parent's too, and whichever
    // process reads an event takes it from the other, so the child's tables are not kept.
    std::atomic<bool> forkedChild{false};
};

LookupCache& lookupCache() {
    static LookupCache c;
    static const bool forkWatched =
        pthread_atfork(nullptr, nullptr, [] { lookupCache().forkedChild.store(true, std::memory_order_relaxed); }) == 0;
    (void)forkWatched;
    return c;
}

constexpr int64_t kRacyNs = 2'000'000'000;
constexpr size_t kMaxCachedFolders = 64;

int64_t toNs(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int64_t realNowNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return toNs(t);
}

// A name that came into a table's folder. Of names alike but for case the smallest answers.
void addName(FolderTable& t, std::string_view native) {
    auto [hit, fresh] = t.byFolded.try_emplace(kit::lcase(nativeNameToWindows(native)), Entry{std::string(native), {}});
    Entry& e = hit->second;
    if (fresh || e.native == native || std::find(e.others.begin(), e.others.end(), native) != e.others.end()) return;
    if (native < std::string_view(e.native)) {
        e.others.push_back(std::move(e.native));
        e.native = std::string(native);
    } else {
        e.others.emplace_back(native);
    }
}

// A name that left a table's folder.
void removeName(FolderTable& t, std::string_view native) {
    auto hit = t.byFolded.find(kit::lcase(nativeNameToWindows(native)));
    if (hit == t.byFolded.end()) return;
    Entry& e = hit->second;
    if (e.native == native) {
        if (e.others.empty()) {
            t.byFolded.erase(hit);
            return;
        }
        auto next = std::min_element(e.others.begin(), e.others.end());
        e.native = std::move(*next);
        e.others.erase(next);
    } else if (auto at = std::find(e.others.begin(), e.others.end(), native); at != e.others.end()) {
        e.others.erase(at);
    }
}

// ---------------------------------------------------------------------------------------
// Change watches. Everything here runs under the cache's lock.

// File systems whose every change passes through this kernel, so that a watch hears other
// processes' changes too. Network and user-space file systems are left to the folder times.
bool changesSeenByWatch(int folderFd) {
    struct statfs fs {};
    if (fstatfs(folderFd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 share it
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case F2FS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
        case MSDOS_SUPER_MAGIC:
        case REISERFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

void unwatch(LookupCache& c, FolderTable& t) {
    if (t.watch < 0) return;
    c.watched.erase(t.watch);
    if (c.watchFd >= 0) inotify_rm_watch(c.watchFd, t.watch);
    t.watch = -1;
}

void eraseTable(LookupCache& c, std::unordered_map<std::string, FolderTable>::iterator it) {
    unwatch(c, it->second);
    c.folders.erase(it);
}

// In a forked child, before anything else under the cache's lock: the inherited tables and
// the parent's watch queue are let go. The descriptor is closed without removing its watches,
// which are the parent's as well; the child's next lookups read folders and set their own.
void leaveInheritedWatches(LookupCache& c) {
    if (!c.forkedChild.exchange(false, std::memory_order_relaxed)) return;
    if (c.watchFd >= 0) close(c.watchFd);
    c.watchFd = -1;
    c.watched.clear();
    c.folders.clear();
}

// The cache's lock, taken at every way in.
struct CacheLock {
    explicit CacheLock(LookupCache& c) : g(c.m) { leaveInheritedWatches(c); }
    std::lock_guard<std::mutex> g;
};

// Every table and every watch goes: closing the descriptor ends all watches at once.
void dropAllTables(LookupCache& c) {
    c.folders.clear();
    c.watched.clear();
    if (c.watchFd >= 0) close(c.watchFd);
    c.watchFd = -1;
}

// Sets a watch on the folder open as folderFd before its names are read, so that every change
// after the read, and any during it, is queued. A failure leaves the table unwatched.
void watchFolder(LookupCache& c, const std::string& folder, int folderFd, FolderTable& t) {
    if (!c.watchesAllowed || !changesSeenByWatch(folderFd)) return;
    if (c.watchFd < 0) c.watchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (c.watchFd < 0) return;
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                               IN_MOVE_SELF | IN_ONLYDIR;
    const int w = inotify_add_watch(c.watchFd, folder.empty() ? "/" : folder.c_str(), kMask);
    if (w < 0) return;  // most likely the watch limit: the folder times decide
    // The same folder reached under a second path (through a link) has one watch, kept by the
    // first table.
    if (auto [at, fresh] = c.watched.try_emplace(w, folder); !fresh && at->second != folder) return;
    t.watch = w;
}

// Applies every queued change to the tables it concerns. A queue that overflowed has lost
// changes: then every table goes.
void drainWatches(LookupCache& c) {
    if (c.watchFd < 0) return;
    constexpr size_t kLargestEvent = sizeof(inotify_event) + NAME_MAX + 1;
    alignas(inotify_event) char buf[16384];
    for (;;) {
        file_calls::count(file_calls::Kind::Lookup);
        const ssize_t got = read(c.watchFd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // An empty queue; anything else leaves the tables unknown.
            if (got < 0 && errno != EAGAIN) dropAllTables(c);
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                dropAllTables(c);
                return;
            }
            const auto w = c.watched.find(e->wd);
            if (w == c.watched.end()) continue;  // a watch already let go
            const auto it = c.folders.find(w->second);
            if (it == c.folders.end() || it->second.watch != e->wd) {
                c.watched.erase(w);
                continue;
            }
            if (e->mask & IN_IGNORED) {  // the kernel ended the watch (folder gone, unmounted)
                it->second.watch = -1;
                c.watched.erase(w);
                c.folders.erase(it);
                continue;
            }
            const std::string_view name = e->len > 0 ? std::string_view(e->name) : std::string_view();
            // The folder itself moved, went, or had its times or rights changed: read it afresh.
            const bool keep = !name.empty() && !(e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT));
            if (!keep) {
                eraseTable(c, it);
                continue;
            }
            if (e->mask & (IN_CREATE | IN_MOVED_TO)) addName(it->second, name);
            if (e->mask & (IN_DELETE | IN_MOVED_FROM)) removeName(it->second, name);
        }
        // A read that left room for another event emptied the queue.
        if (static_cast<size_t>(got) + kLargestEvent <= sizeof buf) return;
    }
}

bool scanFolder(LookupCache& c, const std::string& folder, const struct stat& st, FolderTable& t) {
    unwatch(c, t);
    t = FolderTable{};
    t.dev = st.st_dev;
    t.ino = st.st_ino;
    t.mtime = st.st_mtim;
    t.racy = toNs(st.st_mtim) + kRacyNs >= realNowNs();
    file_calls::count(file_calls::Kind::Lookup);
    // The folder is read with the plain directory calls: opendir would ask for its status once
    // more, which the caller has just done.
    const int fd = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    watchFolder(c, folder, fd, t);
    alignas(dirent64) char buf[16384];
    for (;;) {
        const ssize_t got = getdents64(fd, buf, sizeof buf);
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            addName(t, n);
        }
    }
    close(fd);
    return true;
}

using TableAt = std::unordered_map<std::string, FolderTable>::iterator;

bool sameFolder(const LookupCache& c, TableAt it, const struct stat& st) {
    return it != c.folders.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino;
}

// Whether `it`, the table of `folder` (whose status `st` was just taken), is watched and now
// exact: a watched table whose folder changed, or may have changed unseen, takes the queued
// changes, whoever made them. `it` is found again, since taking the changes may drop tables.
bool bringWatchedTableUpToDate(LookupCache& c, const std::string& folder, const struct stat& st, TableAt& it) {
    if (!sameFolder(c, it, st) || it->second.watch < 0) return false;
    if (!it->second.racy && toNs(it->second.mtime) == toNs(st.st_mtim)) return true;
    drainWatches(c);
    it = c.folders.find(folder);
    if (!sameFolder(c, it, st) || it->second.watch < 0) return false;
    it->second.mtime = st.st_mtim;
    it->second.racy = toNs(st.st_mtim) + kRacyNs >= realNowNs();
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    file_calls::count(file_calls::Kind::Lookup);
    return lstat(path.c_str(), &st) == 0;
}

// The native name in `folder` for the Windows name `name` (native form `exactName`): the
// exact name when present, else the one whose Windows name equals it without regard to case.
// `exactMissing` says that the exact spelling was just asked for and is not there;
// `folderStatus`, when given, is the folder's status just taken. `foundExactly` receives the
// status (links not followed) of a name found by its exact spelling.
std::optional<std::string> findInFolder(const std::string& folder, std::string_view name,
                                        const std::string& exactName, bool exactMissing,
                                        const struct stat* folderStatus, std::optional<struct stat>* foundExactly) {
    const std::string exactPath = (folder.empty() ? "" : folder) + "/" + exactName;
    // The exact spelling wins whenever it exists: one lstat, and no table is needed.
    if (!exactMissing) {
        struct stat est {};
        file_calls::count(file_calls::Kind::Lookup);
        if (lstat(exactPath.c_str(), &est) == 0) {
            *foundExactly = est;
            return exactName;
        }
    }
    struct stat st {};
    if (folderStatus) {
        st = *folderStatus;
    } else {
        file_calls::count(file_calls::Kind::Lookup);
        if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0) return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) return std::nullopt;
    const std::string key = kit::lcase(name);
    auto& c = lookupCache();
    CacheLock g(c);
    auto it = c.folders.find(folder);
    bool fresh = bringWatchedTableUpToDate(c, folder, st, it);
    const bool unchanged = sameFolder(c, it, st) && toNs(it->second.mtime) == toNs(st.st_mtim);
    // A racy table is rebuilt once the folder has been quiet long enough to be trusted.
    if (!fresh && (!unchanged || (it->second.racy && realNowNs() > toNs(st.st_mtim) + kRacyNs))) {
        if (it == c.folders.end()) {
            if (c.folders.size() >= kMaxCachedFolders) dropAllTables(c);
            it = c.folders.emplace(folder, FolderTable{}).first;
        }
        if (!scanFolder(c, folder, st, it->second)) {
            eraseTable(c, it);
            return std::nullopt;
        }
        fresh = true;
    }
    for (int round = 0; round < 2; ++round) {
        FolderTable& t = it->second;
        auto hit = t.byFolded.find(key);
        if (!t.racy || fresh) {
            if (hit == t.byFolded.end()) return std::nullopt;
            return hit->second.native;
        }
        // A racy table may miss a name added in the same clock tick, or list a removed one.
        if (hit != t.byFolded.end() && exists(folder + "/" + hit->second.native)) return hit->second.native;
        if (!scanFolder(c, folder, st, t)) {
            eraseTable(c, it);
            return std::nullopt;
        }
        fresh = true;
    }
    return std::nullopt;
}

}  // namespace

void allowFolderWatches(bool allowed) {
    auto& c = lookupCache();
    CacheLock g(c);
    dropAllTables(c);
    c.watchesAllowed = allowed;
}

FolderStamp stampBeforeOwnChange(const std::string& nativeFolder) {
    FolderStamp s;
    s.folder = nativeFolder == "/" ? std::string() : nativeFolder;
    {
        auto& c = lookupCache();
        CacheLock g(c);
        const auto it = c.folders.find(s.folder);
        if (it == c.folders.end()) return s;
        // A watched table hears of the change from its watch: nothing to stamp. The change is
        // still made to it at once, so that its next answers expect it.
        if (it->second.watch >= 0) {
            s.watch = it->second.watch;
            return s;
        }
    }
    struct stat st {};
    file_calls::count(file_calls::Kind::Lookup);
    if (stat(s.folder.empty() ? "/" : s.folder.c_str(), &st) != 0) return s;
    auto& c = lookupCache();
    CacheLock g(c);
    auto it = c.folders.find(s.folder);
    if (it == c.folders.end() || it->second.dev != st.st_dev || it->second.ino != st.st_ino ||
        toNs(it->second.mtime) != toNs(st.st_mtim))
        return s;
    s.cached = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.mtime = st.st_mtim;
    return s;
}

void applyOwnChange(const FolderStamp& before, std::string_view removed, std::string_view added) {
    if (before.watch >= 0) {
        // The watch queues this change too; taken again later, it changes nothing more.
        auto& c = lookupCache();
        CacheLock g(c);
        const auto it = c.folders.find(before.folder);
        if (it == c.folders.end() || it->second.watch != before.watch) return;
        if (!removed.empty()) removeName(it->second, removed);
        if (!added.empty()) addName(it->second, added);
        return;
    }
    if (!before.cached) return;
    struct stat st {};
    file_calls::count(file_calls::Kind::Lookup);
    const bool seen = stat(before.folder.empty() ? "/" : before.folder.c_str(), &st) == 0;
    auto& c = lookupCache();
    CacheLock g(c);
    auto it = c.folders.find(before.folder);
    if (it == c.folders.end()) return;
    FolderTable& t = it->second;
    // Someone read the folder again meanwhile: that table already stands on its own.
    if (t.dev != before.dev || t.ino != before.ino || toNs(t.mtime) != toNs(before.mtime)) return;
    if (!seen || st.st_dev != t.dev || st.st_ino != t.ino) {
        eraseTable(c, it);
        return;
    }
    if (!removed.empty()) removeName(t, removed);
    if (!added.empty()) addName(t, added);
    // The folder's new time is our change's. Another process's change in the same tick of the
    // folder's clock would leave that time as it is, so the table is racy like one read now: its
    // misses read the folder again until a rescan finds the folder quiet.
    t.mtime = st.st_mtim;
    t.racy = t.racy || toNs(st.st_mtim) + kRacyNs >= realNowNs();
}

std::optional<ListingAnswer> answerFromWatchedListing(const ResolvedPath& p) {
    const auto comps = splitComponents(std::string_view(p.absolute).substr(2));
    if (comps.empty()) return std::nullopt;
    std::string folder = p.driveRoot;
    for (size_t i = 0; i + 1 < comps.size(); ++i) folder.append("/").append(windowsNameToNative(stripTrailingDots(comps[i])));
    const std::string_view name = stripTrailingDots(comps.back());
    const std::string key = kit::lcase(name);
    auto& c = lookupCache();
    {
        CacheLock g(c);
        const auto it = c.folders.find(folder);
        if (it == c.folders.end() || it->second.watch < 0 || it->second.byFolded.count(key) != 0) return std::nullopt;
    }
    struct stat st {};
    file_calls::count(file_calls::Kind::Lookup);
    if (lstat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    CacheLock g(c);
    auto it = c.folders.find(folder);
    if (!bringWatchedTableUpToDate(c, folder, st, it)) return std::nullopt;
    const std::string exactName = windowsNameToNative(name);
    const auto hit = it->second.byFolded.find(key);
    if (hit == it->second.byFolded.end()) return ListingAnswer{folder + "/" + exactName, false};
    const Entry& e = hit->second;
    // The exact spelling wins whenever it exists.
    const bool exact = e.native == exactName || std::find(e.others.begin(), e.others.end(), exactName) != e.others.end();
    return ListingAnswer{folder + "/" + (exact ? exactName : e.native), true};
}

namespace {

// The native path of a resolved path; with lookUp false, spelled as given without asking the
// file system anything. `spelledMissing` says that the caller just found the path missing as
// spelled. Takes no lock of the path state.
std::string nativeSpelling(const ResolvedPath& p, bool lookUp, bool spelledMissing) {
    std::string cur = p.driveRoot;
    bool existing = lookUp;
    const auto comps = splitComponents(std::string_view(p.absolute).substr(2));
    if (lookUp && !spelledMissing) {
        // A path that exists as spelled is its own answer (every name in it is found exactly,
        // and the exact name always wins): one call instead of one per name.
        std::string spelled = cur;
        for (auto comp : comps) spelled.append("/").append(windowsNameToNative(stripTrailingDots(comp)));
        if (spelled.empty()) spelled = "/";
        if (exists(spelled)) return spelled;
        spelledMissing = true;
    }
    bool allExact = true;  // every name so far found as spelled
    // The status of `cur` when a lookup just found it as a folder (not a link to one): the
    // status the next name's lookup needs.
    std::optional<struct stat> curFolder;
    for (size_t i = 0; i < comps.size(); ++i) {
        const std::string_view comp = stripTrailingDots(comps[i]);
        std::string exactName = windowsNameToNative(comp);
        if (existing) {
            // The last name's exact spelling is the whole path as spelled: known to be missing.
            const bool exactMissing = spelledMissing && allExact && i + 1 == comps.size();
            std::optional<struct stat> foundExactly;
            if (auto found = findInFolder(cur, comp, exactName, exactMissing, curFolder ? &*curFolder : nullptr,
                                          &foundExactly)) {
                allExact = allExact && *found == exactName;
                cur += "/" + *found;
                curFolder.reset();
                if (foundExactly && S_ISDIR(foundExactly->st_mode)) curFolder = foundExactly;
                continue;
            }
            existing = false;  // the rest is new: keep the case given
        }
        cur += "/" + exactName;
    }
    return cur.empty() ? std::string("/") : cur;
}

std::optional<std::string> nativeSpelling(std::string_view windowsPath, bool lookUp, bool spelledMissing = false) {
    const auto p = resolvePath(windowsPath);
    if (!p) return std::nullopt;
    return nativeSpelling(*p, lookUp, spelledMissing);
}

}  // namespace

std::optional<ResolvedPath> resolvePath(std::string_view windowsPath) {
    auto abs = absoluteWindowsPath(windowsPath);
    if (!abs) return std::nullopt;
    auto d = driveOf((*abs)[0]);
    if (!d) return std::nullopt;
    return ResolvedPath{std::move(*abs), d->native};
}

std::string spelledNative(const ResolvedPath& p) {
    return nativeSpelling(p, false, false);
}

std::string lookUpSpelledMissing(const ResolvedPath& p) {
    return nativeSpelling(p, true, true);
}

std::optional<std::string> toNative(std::string_view windowsPath) {
    return nativeSpelling(windowsPath, true);
}

std::optional<std::string> toNativeAsGiven(std::string_view windowsPath) {
    return nativeSpelling(windowsPath, false);
}

std::optional<std::string> toNativeSpelledMissing(std::string_view windowsPath) {
    return nativeSpelling(windowsPath, true, true);
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(c | 0x20);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> pathFromUri(std::string_view uri) {
    std::string_view rest = uri.substr(5);  // after "file:"
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") return std::nullopt;  // another machine
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            char c = static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            if (c == '\0') return std::nullopt;
            out += c;
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            break;
        } else {
            out += rest[i];
        }
    }
    return out;
}

bool underFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return true;
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::optional<std::string> fromNative(std::string_view nativePathOrUri) {
    if (nativePathOrUri.empty()) return std::nullopt;
    std::string native;
    if (nativePathOrUri.size() >= 5 && kit::equalText(nativePathOrUri.substr(0, 5), "file:")) {
        auto p = pathFromUri(nativePathOrUri);
        if (!p) return std::nullopt;
        native = *p;
    } else {
        native = std::string(nativePathOrUri);
    }
    native = absoluteNative(native);
    std::array<Drive, 26> drives;
    {
        auto& s = state();
        std::lock_guard g(s.m);
        ensureConfiguredLocked(s);
        drives = s.drives;
    }
    // The longest mapped folder holding the path wins; "z" (the file system root) is last.
    auto bestDrive = [&](const std::string& path, size_t& len) {
        int best = 'z' - 'a';
        len = 0;
        for (size_t i = 0; i < drives.size(); ++i) {
            const Drive& d = drives[i];
            if (!d.mapped || static_cast<int>(i) == 'z' - 'a' || d.native.empty()) continue;
            if (underFolder(path, d.native) && d.native.size() > len) {
                best = static_cast<int>(i);
                len = d.native.size();
            }
        }
        return best;
    };
    size_t bestLen = 0;
    int best = bestDrive(native, bestLen);
    if (best == 'z' - 'a') {
        // Reached through a link (a dropped file under a linked home, say): try the real path.
        std::error_code ec;
        std::string real = std::filesystem::weakly_canonical(native, ec).string();
        size_t realLen = 0;
        if (!ec && bestDrive(real, realLen) != 'z' - 'a') {
            native = real;
            best = bestDrive(native, bestLen);
        }
    }
    std::string rest = native.substr(bestLen);
    std::string out{static_cast<char>('a' + best), ':', '\\'};
    std::string w = nativeNameToWindows(rest.empty() ? rest : rest.substr(1));
    for (char& c : w)
        if (c == '/') c = '\\';
    return out + w;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    std::error_code ec;
    if (!std::filesystem::is_directory(home, ec)) return {};
    const std::optional<std::string> w = fromNative(home);
    return w ? withTrailingBackslash(*w) : std::string();
}

std::optional<std::string> confinedJoin(std::string_view windowsFolder, std::string_view name,
                                        bool allowSubfolders) {
    if (name.empty() || isSep(name[0])) return std::nullopt;
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || c == ':') return std::nullopt;  // control bytes, drive letters, streams
        if (!allowSubfolders && isSep(c)) return std::nullopt;
    }
    std::string joined;
    for (auto comp : splitComponents(name)) {
        // "..", and names of dots only that Windows would fold into "." or "..".
        if (stripTrailingDots(comp).find_first_not_of('.') == std::string_view::npos) return std::nullopt;
        if (!joined.empty()) joined += '\\';
        joined += comp;
    }
    if (joined.empty()) return std::nullopt;
    return withTrailingBackslash(windowsFolder) + joined;
}

std::optional<std::string> confinedPath(std::string_view windowsFolder, std::string_view path,
                                        bool allowSubfolders) {
    const std::string folder = withTrailingBackslash(windowsFolder);
    if (folder.empty()) return confinedJoin(folder, path, allowSubfolders);  // a bare name, as joined onto ""
    if (path.size() <= folder.size()) return std::nullopt;
    std::string head(path.substr(0, folder.size()));
    for (char& c : head)
        if (c == '/') c = '\\';
    if (!namesEqualNoCase(head, folder)) return std::nullopt;
    return confinedJoin(windowsFolder, path.substr(folder.size()), allowSubfolders);
}

std::string fileNameOf(std::string_view windowsPath) {
    size_t i = windowsPath.find_last_of("\\/");
    return std::string(i == std::string_view::npos ? windowsPath : windowsPath.substr(i + 1));
}

std::string folderOf(std::string_view windowsPath) {
    size_t i = windowsPath.find_last_of("\\/");
    return i == std::string_view::npos ? std::string() : std::string(windowsPath.substr(0, i + 1));
}

std::string withTrailingBackslash(std::string_view folder) {
    std::string out(folder);
    if (out.empty()) return out;
    if (out.back() == '/') out.back() = '\\';
    if (out.back() != '\\') out += '\\';
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out = withTrailingBackslash(folder);
    out += name;
    return out;
}

}  // namespace yx::sys
