// File handles with the Windows sharing rules enforced among the program's own handles.
//
// Every open handle and every mapping registers an "opener" under the file's device and
// inode with its access and share bits; a new open is checked against all of them the way
// Windows checks share modes. Deleting or renaming a file requires every opener to share
// delete. Read-only is the owner's write bit, and is honoured even when running as root.
#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/kit/encoding.h"
#include "platform/kit/text.h"
#include "platform/sys/beneath.h"
#include "platform/sys/clock.h"
#include "platform/sys/file_calls.h"
#include "platform/sys/handles.h"
#include "platform/sys/lookup_cache.h"
#include "platform/sys/paths.h"
#include "platform/sys/save_batch.h"
#include "platform/sys/write_fault.h"

namespace yx::sys {

namespace {

// ---------------------------------------------------------------------------------------
// Share-mode registry.

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

struct Opener {
    uint64_t id = 0;
    uint32_t access = 0;
    uint32_t share = 0;
    uint64_t mappedBytes = 0;  // > 0 for mappings: the file must not shrink below this
};

struct ShareTable {
    std::mutex m;
    std::map<FileId, std::vector<Opener>> open;
    uint64_t nextId = 1;
};

ShareTable& shares() {
    static ShareTable t;
    return t;
}

bool conflicts(const Opener& a, uint32_t access, uint32_t share) {
    if ((access & kRead) && !(a.share & kShareRead)) return true;
    if ((access & kWrite) && !(a.share & kShareWrite)) return true;
    if ((a.access & kRead) && !(share & kShareRead)) return true;
    if ((a.access & kWrite) && !(share & kShareWrite)) return true;
    return false;
}

// Callers hold shares().m.
bool openAllowedLocked(const FileId& f, uint32_t access, uint32_t share) {
    auto it = shares().open.find(f);
    if (it == shares().open.end()) return true;
    return std::none_of(it->second.begin(), it->second.end(),
                        [&](const Opener& o) { return conflicts(o, access, share); });
}

bool deleteAllowedLocked(const FileId& f) {
    auto it = shares().open.find(f);
    if (it == shares().open.end()) return true;
    return std::all_of(it->second.begin(), it->second.end(),
                       [](const Opener& o) { return (o.share & kShareDelete) != 0; });
}

uint64_t largestMappingLocked(const FileId& f) {
    uint64_t n = 0;
    auto it = shares().open.find(f);
    if (it != shares().open.end())
        for (const auto& o : it->second) n = std::max(n, o.mappedBytes);
    return n;
}

uint64_t registerLocked(const FileId& f, uint32_t access, uint32_t share, uint64_t mappedBytes = 0) {
    uint64_t id = shares().nextId++;
    shares().open[f].push_back(Opener{id, access, share, mappedBytes});
    return id;
}

void unregister(const FileId& f, uint64_t id) {
    std::lock_guard g(shares().m);
    auto it = shares().open.find(f);
    if (it == shares().open.end()) return;
    auto& v = it->second;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Opener& o) { return o.id == id; }), v.end());
    if (v.empty()) shares().open.erase(it);
}

FileId idOf(const struct stat& st) {
    return FileId{st.st_dev, st.st_ino};
}

// ---------------------------------------------------------------------------------------
// Handles and mappings.

struct OpenFile {
    int fd = -1;
    std::string native;
    FileId fid;
    uint32_t access = 0;
    uint64_t opener = 0;
    uint64_t sizeAtOpen = 0;  // from the open's own status query
    ~OpenFile() {
        if (fd >= 0) {
            file_calls::count(file_calls::Kind::Close);
            close(fd);
        }
        if (opener) unregister(fid, opener);
    }
};

struct MapObj {
    void* addr = nullptr;
    size_t size = 0;
    int fd = -1;
    bool writable = false;
    FileId fid;
    uint64_t opener = 0;
    ~MapObj() {
        if (addr) munmap(addr, size);
        if (fd >= 0) close(fd);
        if (opener) unregister(fid, opener);
    }
};

HandleTable<OpenFile>& fileTable() {
    static HandleTable<OpenFile> t;
    return t;
}

HandleTable<MapObj>& mapTable() {
    static HandleTable<MapObj> t;
    return t;
}

bool readOnlyMode(const struct stat& st) {
    return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

std::string nativeOf(std::string_view path) {
    auto n = toNative(path);
    return n ? *n : std::string();
}

int openFlags(uint32_t access) {
    int f = O_CLOEXEC;
    if ((access & kReadWrite) == kReadWrite)
        f |= O_RDWR;
    else if (access & kWrite)
        f |= O_WRONLY;
    else
        f |= O_RDONLY;
    return f;
}

std::string nativeFolderOf(const std::string& native) {
    size_t i = native.rfind('/');
    if (i == std::string::npos) return ".";
    return i == 0 ? std::string("/") : native.substr(0, i);
}

std::string nativeNameOf(const std::string& native) {
    size_t i = native.rfind('/');
    return i == std::string::npos ? native : native.substr(i + 1);
}

// One name going or coming in a folder through our own call: the folder is stamped before
// the call, and the path service's lookup table of it is changed in place after it.
struct OwnNameChange {
    explicit OwnNameChange(const std::string& native)
        : name(nativeNameOf(native)), stamp(stampBeforeOwnChange(nativeFolderOf(native))) {}
    void removed() const { applyOwnChange(stamp, name, {}); }
    void added() const { applyOwnChange(stamp, {}, name); }
    std::string name;
    FolderStamp stamp;
};

// The record of a descriptor just opened, which it then owns: one status query tells a
// regular file, its identity and its size, and the share rules decide. nullptr (the
// descriptor closed) for anything else or when another handle's sharing refuses it. Not yet
// registered as an opener. Callers hold shares().m.
std::shared_ptr<OpenFile> recordOpenedLocked(int fd, const std::string& native, uint32_t access, uint32_t share) {
    auto f = std::make_shared<OpenFile>();
    f->fd = fd;
    f->native = native;
    f->access = access;
    struct stat st {};
    file_calls::count(file_calls::Kind::Status);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    f->fid = idOf(st);
    f->sizeAtOpen = static_cast<uint64_t>(st.st_size);
    if (!openAllowedLocked(f->fid, access, share)) return nullptr;
    return f;
}

// Opens `name` in the folder open as dirFd (AT_FDCWD with a whole native path) under the share
// rules; `native` is its native path, for the record and the lookup tables. The file is opened
// without O_TRUNC and only truncated once the share check passed, so a refused open never
// destroys data. Without followLinks a link at the name is refused like any other entry that
// is not a regular file.
std::shared_ptr<OpenFile> openAt(int dirFd, const std::string& name, const std::string& native, uint32_t access,
                                 uint32_t share, Disposition disp, mode_t createMode, bool followLinks) {
    if (native.empty() || name.empty() || (access & kReadWrite) == 0) return nullptr;
    int flags = openFlags(access) | (followLinks ? 0 : O_NOFOLLOW);
    switch (disp) {
        case Disposition::OpenExisting:
        case Disposition::TruncateExisting:
            break;
        case Disposition::CreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case Disposition::CreateAlways:
        case Disposition::OpenAlways:
            flags |= O_CREAT;
            break;
    }
    std::lock_guard g(shares().m);
    struct stat before {};
    file_calls::count(file_calls::Kind::Lookup);
    bool existed = fstatat(dirFd, name.c_str(), &before, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
    // Only regular files: opening a pipe or device could block with the table locked.
    if (existed && !S_ISREG(before.st_mode)) {
        errno = S_ISLNK(before.st_mode) ? ELOOP : EISDIR;
        return nullptr;
    }
    if (existed && (access & kWrite) && readOnlyMode(before)) return nullptr;
    std::optional<OwnNameChange> creating;
    if (!existed && (flags & O_CREAT)) creating.emplace(native);
    file_calls::count(file_calls::Kind::Open);
    int fd = openat(dirFd, name.c_str(), flags, createMode);
    if (fd < 0) return nullptr;
    if (creating) creating->added();
    auto f = recordOpenedLocked(fd, native, access, share);
    if (!f) return nullptr;
    bool truncate = disp == Disposition::TruncateExisting || (disp == Disposition::CreateAlways && existed);
    if (truncate) {
        if (!(access & kWrite) || largestMappingLocked(f->fid) > 0 || ftruncate(fd, 0) != 0) return nullptr;
    }
    f->opener = registerLocked(f->fid, access, share);
    return f;
}

// Opens a native path (links followed) under the share rules.
std::shared_ptr<OpenFile> openNative(const std::string& native, uint32_t access, uint32_t share,
                                     Disposition disp, mode_t createMode = 0666) {
    return openAt(AT_FDCWD, native, native, access, share, disp, createMode, true);
}

// Opens an existing file for reading by its native name with two file calls: the open and
// its status query, which tells a regular file and its size. Non-blocking, so a pipe or a
// device cannot hold the table's lock; regular files ignore the flag. `missing` says that
// the name is not there, so a case-insensitive lookup may still find the file.
std::shared_ptr<OpenFile> openForReading(const std::string& native, uint32_t share, bool& missing) {
    std::lock_guard g(shares().m);
    file_calls::count(file_calls::Kind::Open);
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return nullptr;
    }
    auto f = recordOpenedLocked(fd, native, kRead, share);
    if (!f) return nullptr;
    f->opener = registerLocked(f->fid, kRead, share);
    return f;
}

FileHandle addHandle(std::shared_ptr<OpenFile> f) {
    return f ? fileTable().add(std::move(f)) : 0;
}

// Moves all n bytes unless the file ends or fails; at = nullopt uses the handle's position.
// The first cause a failed write of this thread met since it was last taken.
thread_local WriteFault t_writeFault = WriteFault::None;

void noteWriteFault(int error) {
    if (t_writeFault != WriteFault::None) return;
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: t_writeFault = WriteFault::NoSpace; break;
        case EROFS: t_writeFault = WriteFault::ReadOnly; break;
        case EACCES:
        case EPERM: t_writeFault = WriteFault::NoPermission; break;
        case ENOENT:
        case ENOTDIR: t_writeFault = WriteFault::MissingFolder; break;
        default: break;
    }
}

bool writeAll(int fd, const void* buf, size_t n, std::optional<uint64_t> at = std::nullopt) {
    const auto* p = static_cast<const uint8_t*>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t w = at ? pwrite(fd, p + done, n - done, static_cast<off_t>(*at + done))
                       : write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) noteWriteFault(errno);
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Bytes read (short only at the end of the file), -1 when nothing could be read.
int64_t readAll(int fd, void* buf, size_t n, std::optional<uint64_t> at = std::nullopt) {
    auto* p = static_cast<uint8_t*>(buf);
    size_t got = 0;
    while (got < n) {
        file_calls::count(file_calls::Kind::Read);
        ssize_t r =
            at ? pread(fd, p + got, n - got, static_cast<off_t>(*at + got)) : read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return got ? static_cast<int64_t>(got) : -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(got);
}

std::string randomHex(size_t bytes) {
    std::vector<uint8_t> b(bytes);
    size_t got = 0;
    while (got < bytes) {
        ssize_t r = getrandom(b.data() + got, bytes - got, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    if (got < bytes) {
        // No kernel randomness: still unique enough with the exclusive create retrying.
        static std::atomic<uint64_t> counter{0};
        uint64_t v = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull +
                     counter.fetch_add(1, std::memory_order_relaxed) + static_cast<uint64_t>(nowMs());
        for (size_t i = got; i < bytes; ++i) b[i] = static_cast<uint8_t>(v >> ((i % 8) * 8));
    }
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (uint8_t x : b) {
        s += hex[x >> 4];
        s += hex[x & 15];
    }
    return s;
}

void syncFolder(const std::string& folder) {
    int d = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    fsync(d);
    close(d);
}

constexpr uint64_t kFiletimeUnixEpoch = 116444736000000000ull;  // 1970-01-01 in FILETIME

uint64_t toFiletime(const timespec& t) {
    int64_t ticks = static_cast<int64_t>(t.tv_sec) * 10'000'000 + t.tv_nsec / 100;
    int64_t ft = ticks + static_cast<int64_t>(kFiletimeUnixEpoch);
    return ft < 0 ? 0 : static_cast<uint64_t>(ft);
}

timespec fromFiletime(uint64_t ft) {
    int64_t ticks = static_cast<int64_t>(ft) - static_cast<int64_t>(kFiletimeUnixEpoch);
    int64_t sec = ticks / 10'000'000;
    int64_t rem = ticks % 10'000'000;
    if (rem < 0) {
        rem += 10'000'000;
        --sec;
    }
    return timespec{static_cast<time_t>(sec), static_cast<long>(rem * 100)};
}

EntryKind kindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISFIFO(st.st_mode)) return EntryKind::Pipe;
    if (S_ISSOCK(st.st_mode)) return EntryKind::Socket;
    if (S_ISLNK(st.st_mode)) return EntryKind::DanglingLink;  // only lstat reports a link
    return EntryKind::Device;
}

// name is the entry's native name.
uint32_t attributesOfKind(EntryKind kind, bool readOnly, std::string_view name) {
    uint32_t a = 0;
    if (kind == EntryKind::Folder) a |= kAttrDirectory;
    if (kind != EntryKind::File && kind != EntryKind::Folder) a |= kAttrSystem;
    if (kind == EntryKind::File && readOnly) a |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= kAttrHidden;
    return a ? a : static_cast<uint32_t>(kAttrNormal);
}

// st describes the entry (its link target when there is one); name is its native name.
uint32_t attributesOf(const struct stat& st, std::string_view name) {
    return attributesOfKind(kindOf(st), readOnlyMode(st), name);
}

// What a folder entry is by the folder read's own type field; false for links (described
// by what they name) and for file systems that leave the type unknown.
bool kindOfType(unsigned char type, EntryKind& kind) {
    switch (type) {
        case DT_REG: kind = EntryKind::File; return true;
        case DT_DIR: kind = EntryKind::Folder; return true;
        case DT_FIFO: kind = EntryKind::Pipe; return true;
        case DT_SOCK: kind = EntryKind::Socket; return true;
        case DT_CHR:
        case DT_BLK: kind = EntryKind::Device; return true;
        default: return false;
    }
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Handles.

FileHandle fileOpen(std::string_view path, uint32_t access, uint32_t share, Disposition disp) {
    if (access == kRead && disp == Disposition::OpenExisting) {
        if (auto spelled = toNativeAsGiven(path)) {
            bool missing = false;
            if (auto f = openForReading(*spelled, share, missing)) return addHandle(std::move(f));
            if (!missing) return 0;
        }
    }
    return addHandle(openNative(nativeOf(path), access, share, disp));
}

bool fileClose(FileHandle h) {
    return fileTable().remove(h);
}

int64_t fileRead(FileHandle h, void* buf, size_t n) {
    auto f = fileTable().get(h);
    if (!f || !(f->access & kRead)) return -1;
    return readAll(f->fd, buf, n);
}

int64_t fileReadOnce(FileHandle h, void* buf, size_t n) {
    auto f = fileTable().get(h);
    if (!f || !(f->access & kRead)) return -1;
    for (;;) {
        file_calls::count(file_calls::Kind::Read);
        const ssize_t r = read(f->fd, buf, n);
        if (r >= 0 || errno != EINTR) return r;
    }
}

int64_t fileWrite(FileHandle h, const void* buf, size_t n) {
    auto f = fileTable().get(h);
    if (!f || !(f->access & kWrite)) return -1;
    return writeAll(f->fd, buf, n) ? static_cast<int64_t>(n) : -1;
}

int64_t fileReadAt(FileHandle h, uint64_t offset, void* buf, size_t n) {
    auto f = fileTable().get(h);
    if (!f || !(f->access & kRead)) return -1;
    return readAll(f->fd, buf, n, offset);
}

int64_t fileWriteAt(FileHandle h, uint64_t offset, const void* buf, size_t n) {
    auto f = fileTable().get(h);
    if (!f || !(f->access & kWrite)) return -1;
    return writeAll(f->fd, buf, n, offset) ? static_cast<int64_t>(n) : -1;
}

std::optional<uint64_t> fileSeek(FileHandle h, int64_t offset, SeekFrom from) {
    auto f = fileTable().get(h);
    if (!f) return std::nullopt;
    int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    off_t r = lseek(f->fd, static_cast<off_t>(offset), whence);
    if (r < 0) return std::nullopt;
    return static_cast<uint64_t>(r);
}

std::optional<uint64_t> fileTell(FileHandle h) {
    return fileSeek(h, 0, SeekFrom::Current);
}

std::optional<uint64_t> fileSize(FileHandle h) {
    auto f = fileTable().get(h);
    struct stat st {};
    if (!f) return std::nullopt;
    file_calls::count(file_calls::Kind::Status);
    if (fstat(f->fd, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<uint64_t> fileSizeAtOpen(FileHandle h) {
    auto f = fileTable().get(h);
    if (!f) return std::nullopt;
    return f->sizeAtOpen;
}

bool fileSetEnd(FileHandle h) {
    auto f = fileTable().get(h);
    if (!f || !(f->access & kWrite)) return false;
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0) return false;
    std::lock_guard g(shares().m);
    // Cutting a mapped file under its mapping would fault the mapping's readers.
    if (static_cast<uint64_t>(pos) < largestMappingLocked(f->fid)) return false;
    return ftruncate(f->fd, pos) == 0;
}

bool fileFlush(FileHandle h) {
    auto f = fileTable().get(h);
    return f && fsync(f->fd) == 0;
}

std::string fileNativePath(FileHandle h) {
    auto f = fileTable().get(h);
    return f ? f->native : std::string();
}

std::string fileReopenPath(FileHandle h) {
    auto f = fileTable().get(h);
    if (!f) return {};
    return fromNative("/proc/self/fd/" + std::to_string(f->fd)).value_or(std::string());
}

// ---------------------------------------------------------------------------------------
// Whole-path operations.

namespace {

// The status of what a Windows path names (links followed). The path as spelled is asked
// first: one call when it exists, the case-insensitive lookup only when it is missing. A name
// its folder's watched listing does not hold is answered from that listing instead.
bool statusOf(std::string_view path, struct stat& st) {
    const auto resolved = resolvePath(path);
    if (!resolved) return false;
    if (const auto answer = answerFromWatchedListing(*resolved)) {
        if (!answer->exists) return false;
        file_calls::count(file_calls::Kind::Lookup);
        return stat(answer->native.c_str(), &st) == 0;
    }
    const std::string spelled = spelledNative(*resolved);
    file_calls::count(file_calls::Kind::Lookup);
    if (stat(spelled.c_str(), &st) == 0) return true;
    if (errno != ENOENT && errno != ENOTDIR) return false;
    // A name missing as spelled is looked up without regard to case; when that finds nothing
    // else, the answer is the one just had.
    const std::string n = lookUpSpelledMissing(*resolved);
    if (n == spelled) return false;
    file_calls::count(file_calls::Kind::Lookup);
    return stat(n.c_str(), &st) == 0;
}

}  // namespace

bool fileExists(std::string_view path) {
    struct stat st {};
    return statusOf(path, st) && !S_ISDIR(st.st_mode);
}

bool folderExists(std::string_view path) {
    struct stat st {};
    return statusOf(path, st) && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> fileSizeOf(std::string_view path) {
    struct stat st {};
    if (!statusOf(path, st) || S_ISDIR(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

namespace {

enum class DeleteOutcome { Deleted, Missing, InUse, ReadOnly, Folder, Denied, Failed };

// One delete attempt on a native path; clearReadOnly first drops the owner's write-bit
// protection (of a regular file, never of what a link points to).
DeleteOutcome deleteNative(const std::string& n, bool clearReadOnly) {
    std::lock_guard g(shares().m);
    struct stat st {};
    if (lstat(n.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? DeleteOutcome::Missing : DeleteOutcome::Failed;
    if (S_ISDIR(st.st_mode)) return DeleteOutcome::Folder;
    if (!deleteAllowedLocked(idOf(st))) return DeleteOutcome::InUse;
    if (readOnlyMode(st)) {
        if (!clearReadOnly) return DeleteOutcome::ReadOnly;
        if (chmod(n.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
            return errno == EPERM || errno == EACCES || errno == EROFS ? DeleteOutcome::Denied : DeleteOutcome::Failed;
    }
    const OwnNameChange change(n);
    if (unlink(n.c_str()) == 0) {
        change.removed();
        return DeleteOutcome::Deleted;
    }
    switch (errno) {
        case ENOENT:
            return DeleteOutcome::Missing;
        case EPERM:
        case EACCES:
        case EROFS:
            return DeleteOutcome::Denied;
        case EISDIR:
            return DeleteOutcome::Folder;
        default:
            return DeleteOutcome::Failed;
    }
}

}  // namespace

bool deleteFile(std::string_view path) {
    std::string n = nativeOf(path);
    return !n.empty() && deleteNative(n, false) == DeleteOutcome::Deleted;
}

kit::Status deleteFileRetry(std::string_view path, int attempts, int64_t sleepMsBetween) {
    const std::string n = nativeOf(path);
    if (n.empty()) return kit::Status::failed(kPathNotMapped);
    for (int i = 0;; ++i) {
        switch (deleteNative(n, true)) {
            case DeleteOutcome::Deleted:
            case DeleteOutcome::Missing:
                return kit::Status::ok();
            case DeleteOutcome::InUse:
                break;  // the only case where waiting helps
            case DeleteOutcome::Folder:
                return kit::Status::failed(kIsAFolder);
            case DeleteOutcome::ReadOnly:
            case DeleteOutcome::Denied:
                return kit::Status::failed(kAccessDenied);
            case DeleteOutcome::Failed:
                return kit::Status::failed(kDeleteFailed);
        }
        if (i + 1 >= attempts) return kit::Status::failed(kFileInUse);
        sleepMs(sleepMsBetween);
    }
}

namespace {

// rename(2) of our own, told to the lookup tables of both folders. `noChange` says that
// dst already is another link of src's file: rename(2) then does nothing.
bool renameNativeLocked(const std::string& src, const std::string& dst, bool noChange = false) {
    if (noChange) return rename(src.c_str(), dst.c_str()) == 0;
    if (nativeFolderOf(src) == nativeFolderOf(dst)) {
        const FolderStamp stamp = stampBeforeOwnChange(nativeFolderOf(src));
        if (rename(src.c_str(), dst.c_str()) != 0) return false;
        applyOwnChange(stamp, nativeNameOf(src), nativeNameOf(dst));
        return true;
    }
    const OwnNameChange leaving(src), coming(dst);
    if (rename(src.c_str(), dst.c_str()) != 0) return false;
    leaving.removed();
    coming.added();
    return true;
}

}  // namespace

bool renameFile(std::string_view from, std::string_view to, bool replaceExisting) {
    // Both names are asked as spelled, under the share lock; a name missing as spelled is looked
    // up without regard to case under it too (that lookup takes no lock of the path state, which
    // comes before the share table), and only a name found spelled otherwise is asked again.
    const auto fromPath = resolvePath(from), toPath = resolvePath(to);
    if (!fromPath || !toPath) return false;
    std::string src = spelledNative(*fromPath), dst = spelledNative(*toPath);
    std::lock_guard g(shares().m);
    struct stat s {
    }, d{};
    const auto statusAt = [](const std::string& native, struct stat& st) {
        file_calls::count(file_calls::Kind::Lookup);
        return lstat(native.c_str(), &st) == 0;
    };
    // A name missing as spelled: the lookup's answer, asked only when it is another spelling.
    const auto lookUp = [&](const ResolvedPath& path, std::string& native, struct stat& st) {
        const std::string found = lookUpSpelledMissing(path);
        if (found == native) return false;
        native = found;
        return statusAt(native, st);
    };
    // A name its folder's watched listing does not hold (the work file just moved away, say)
    // is answered from the listing; any other is asked as spelled first.
    const auto find = [&](const ResolvedPath& path, std::string& native, struct stat& st) {
        if (const auto answer = answerFromWatchedListing(path)) {
            native = answer->native;
            return answer->exists && statusAt(native, st);
        }
        return statusAt(native, st) || lookUp(path, native, st);
    };
    if (!find(*fromPath, src, s)) return false;
    const bool dstThere = find(*toPath, dst, d);
    if (!deleteAllowedLocked(idOf(s))) return false;
    bool noChange = false;
    if (dstThere) {
        if (d.st_dev == s.st_dev && d.st_ino == s.st_ino) {
            // The target name found the source itself: a change of letter case only.
            std::string name = fileNameOf(to);
            while (!name.empty() && name.back() == '.') name.pop_back();
            if (name.empty()) return false;
            dst = nativeFolderOf(dst) + "/" + windowsNameToNative(name);
            struct stat e {};
            noChange = lstat(dst.c_str(), &e) == 0 && e.st_dev == s.st_dev && e.st_ino == s.st_ino;
        } else {
            if (!replaceExisting || S_ISDIR(d.st_mode) || readOnlyMode(d) || !deleteAllowedLocked(idOf(d)))
                return false;
        }
    }
    return renameNativeLocked(src, dst, noChange);
}

namespace {

// The rest of from into to, each at its own position: inside the system first, and through
// a buffer where the system cannot copy between the two (other file systems, a pipe).
int64_t copyRest(int from, int to) {
    int64_t total = 0;
    for (;;) {
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
        if (n > 0) {
            total += n;
            continue;
        }
        if (n == 0) return total;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
            errno == ETXTBSY)
            break;
        return -1;
    }
    std::vector<uint8_t> buf(1 << 16);
    for (;;) {
        const int64_t r = readAll(from, buf.data(), buf.size());
        if (r < 0 || !writeAll(to, buf.data(), static_cast<size_t>(r))) return -1;
        total += r;
        if (static_cast<size_t>(r) < buf.size()) return total;
    }
}

}  // namespace

int64_t fileCopyContent(FileHandle from, FileHandle to) {
    auto src = fileTable().get(from);
    auto dst = fileTable().get(to);
    if (!src || !dst || !(src->access & kRead) || !(dst->access & kWrite)) return -1;
    return copyRest(src->fd, dst->fd);
}

bool copyFile(std::string_view from, std::string_view to, bool failIfExists) {
    auto src = openNative(nativeOf(from), kRead, kShareRead, Disposition::OpenExisting);
    if (!src) return false;
    struct stat st {};
    if (fstat(src->fd, &st) != 0) return false;
    auto dst = openNative(nativeOf(to), kWrite, kShareNone,
                          failIfExists ? Disposition::CreateNew : Disposition::CreateAlways);
    if (!dst || (dst->fid.dev == src->fid.dev && dst->fid.ino == src->fid.ino)) return false;
    if (copyRest(src->fd, dst->fd) < 0) return false;
    // Like CopyFile: the copy keeps the last-write time and the read-only attribute.
    timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    futimens(dst->fd, times);
    if (readOnlyMode(st)) fchmod(dst->fd, st.st_mode & 07555);
    return true;
}

bool createFolder(std::string_view path) {
    std::string n = nativeOf(path);
    if (n.empty()) return false;
    const OwnNameChange change(n);
    if (mkdir(n.c_str(), 0777) != 0) return false;
    change.added();
    return true;
}

bool createFolderTree(std::string_view path) {
    auto abs = absoluteWindowsPath(path);
    if (!abs) return false;
    std::string sofar = abs->substr(0, 3);
    size_t i = 3;
    while (i < abs->size()) {
        size_t j = abs->find('\\', i);
        if (j == std::string::npos) j = abs->size();
        sofar += abs->substr(i, j - i) + "\\";
        // Another process may create the same folder at the same moment: that is success too.
        if (!folderExists(sofar) && !createFolder(sofar) && !folderExists(sofar)) return false;
        i = j + 1;
    }
    return folderExists(*abs);
}

bool removeFolder(std::string_view path) {
    std::string n = nativeOf(path);
    if (n.empty()) return false;
    const OwnNameChange change(n);
    if (rmdir(n.c_str()) != 0) return false;
    change.removed();
    return true;
}

std::optional<uint32_t> fileAttributes(std::string_view path) {
    struct stat st {};
    std::string n = nativeOf(path);
    if (n.empty() || stat(n.c_str(), &st) != 0) return std::nullopt;
    return attributesOf(st, nativeNameOf(n));
}

bool setFileAttributes(std::string_view path, uint32_t attrs) {
    struct stat st {};
    std::string n = nativeOf(path);
    if (n.empty() || stat(n.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;  // read-only means nothing on folders
    mode_t mode = st.st_mode & 07777;
    mode = (attrs & kAttrReadOnly) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    return mode == (st.st_mode & 07777) || chmod(n.c_str(), mode) == 0;
}

std::optional<uint64_t> fileWriteTime(std::string_view path) {
    struct stat st {};
    std::string n = nativeOf(path);
    if (n.empty() || stat(n.c_str(), &st) != 0) return std::nullopt;
    return toFiletime(st.st_mtim);
}

bool setFileWriteTime(std::string_view path, uint64_t filetime) {
    std::string n = nativeOf(path);
    if (n.empty()) return false;
    timespec times[2] = {{0, UTIME_OMIT}, fromFiletime(filetime)};
    return utimensat(AT_FDCWD, n.c_str(), times, 0) == 0;
}

// ---------------------------------------------------------------------------------------
// Listing.

namespace {

bool matchFrom(std::string_view p, std::string_view n) {
    // Iterative "*" and "?" matcher with one backtrack point.
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || kit::lowerChar(p[pi]) == kit::lowerChar(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    if (matchFrom(pattern, name)) return true;
    // As on Windows, "name.*" also finds "name", and "*." finds names without an extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        matchFrom(pattern.substr(0, pattern.size() - 2), name))
        return true;
    if (pattern.size() >= 2 && pattern.back() == '.' && name.find('.') == std::string_view::npos &&
        matchFrom(pattern.substr(0, pattern.size() - 1), name))
        return true;
    return false;
}

std::vector<DirEntry> listFolder(std::string_view pattern, ListDetail detail) {
    std::vector<DirEntry> out;
    std::string folder = folderOf(pattern);
    std::string mask = fileNameOf(pattern);
    if (mask.empty()) return out;
    std::string n = nativeOf(folder.empty() ? std::string_view(".") : std::string_view(folder));
    if (n.empty()) return out;
    DIR* d = opendir(n.c_str());
    if (!d) return out;
    // Room for about as many entries as the folder's size suggests, so that a large folder's
    // listing is not copied as it grows.
    if (struct stat fst {}; fstat(dirfd(d), &fst) == 0 && fst.st_size > 0)
        out.reserve(std::min<size_t>(static_cast<size_t>(fst.st_size) / 32, size_t{1} << 16));
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // ASCII names are their own Windows names: matched without a copy.
        const bool ascii = isAscii(name);
        std::string w = ascii ? std::string() : kit::utf8ToCp1252(name);
        if (!wildcardMatch(mask, ascii ? name : std::string_view(w))) continue;
        DirEntry de;
        de.name = ascii ? std::string(name) : std::move(w);
        if (detail == ListDetail::NamesAndKinds && kindOfType(e->d_type, de.kind)) {
            de.attributes = attributesOfKind(de.kind, false, name);
            out.push_back(std::move(de));
            continue;
        }
        struct stat st {};
        // A link is described by what it names; a dangling one by itself. Asked relative to
        // the open folder, so the folder's path is not walked again for every entry.
        if (fstatat(dirfd(d), e->d_name, &st, 0) != 0 && fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        de.kind = kindOf(st);
        de.attributes = detail == ListDetail::Full ? attributesOf(st, name) : attributesOfKind(de.kind, false, name);
        if (detail == ListDetail::Full) {
            de.size = de.kind == EntryKind::File ? static_cast<uint64_t>(st.st_size) : 0;
            de.writeTime = toFiletime(st.st_mtim);
        }
        out.push_back(std::move(de));
    }
    closedir(d);
    // Sorted ignoring case (the exact names break ties). The entries' places are sorted, not
    // the entries, by each name folded once (compareText's order: folded bytes, then length).
    std::vector<uint32_t> order(out.size());
    std::vector<std::string> folded(out.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<uint32_t>(i);
        folded[i] = kit::lcase(out[i].name);
    }
    std::sort(order.begin(), order.end(), [&out, &folded](uint32_t a, uint32_t b) {
        const int c = folded[a].compare(folded[b]);
        return c != 0 ? c < 0 : out[a].name < out[b].name;
    });
    // The entries move into that order in place, one cycle of the permutation at a time.
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        DirEntry held = std::move(out[start]);
        size_t at = start;
        for (;;) {
            const size_t from = order[at];
            order[at] = static_cast<uint32_t>(at);
            if (from == start) {
                out[at] = std::move(held);
                break;
            }
            out[at] = std::move(out[from]);
            at = from;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Atomic saves and temp files.

namespace {

// A write to the target would be refused while another handle holds it without write
// sharing; a replace is refused in the same case. A link at the name is no file of the
// program's: the replace takes its place.
bool replaceAllowed(int dirFd, const std::string& name) {
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return true;
    if (S_ISDIR(st.st_mode) || readOnlyMode(st)) return false;
    std::lock_guard g(shares().m);
    return openAllowedLocked(idOf(st), kWrite, kShareReadWrite) && deleteAllowedLocked(idOf(st));
}

bool replaceAllowed(const std::string& target) {
    return replaceAllowed(AT_FDCWD, target);
}

}  // namespace

namespace {

// The native file a save of path writes: a link is saved through into the file it names.
std::string saveTargetOf(std::string_view path) {
    std::string target = nativeOf(path);
    struct stat link {};
    if (!target.empty() && lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Save through a link into the file it names, and keep the link.
        std::error_code ec;
        std::string real = std::filesystem::canonical(target, ec).string();
        if (!ec) target = real;
    }
    return target;
}

// True when the regular file at native holds exactly the n bytes at data.
bool holdsBytes(const std::string& native, const void* data, size_t n) {
    auto f = openNative(native, kRead, kShareReadWrite, Disposition::OpenExisting);
    struct stat st {};
    if (!f || fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != n) return false;
    constexpr size_t kChunk = size_t(1) << 16;
    std::vector<uint8_t> buf(std::min(n, kChunk));
    const auto* want = static_cast<const uint8_t*>(data);
    for (size_t at = 0; at < n;) {
        const size_t step = std::min(kChunk, n - at);
        if (readAll(f->fd, buf.data(), step) != static_cast<int64_t>(step)) return false;
        if (std::memcmp(buf.data(), want + at, step) != 0) return false;
        at += step;
    }
    // Nothing beyond n: the file did not grow while it was read.
    uint8_t extra = 0;
    return readAll(f->fd, &extra, 1) == 0;
}

// How far a replace makes its result last: a save flushes the sibling before the rename and
// the folder after it; a work file is only renamed into place.
enum class Flushes { FileAndFolder, None };

// The replace itself, in the folder open as dirFd (native path `folder`): the sibling is
// created exclusively beside `name`, filled, flushed, and renamed over the name, whatever
// entry the name holds (a link is replaced, not written through).
bool replaceIn(int dirFd, const std::string& folder, const std::string& name,
               const std::function<bool(FileHandle)>& write, SaveBatch* batch, Flushes flushes) {
    t_writeFault = WriteFault::None;
    if (name.empty() || !write || !replaceAllowed(dirFd, name)) return false;
    const std::string target = folder + "/" + name;
    struct stat old {};
    const auto regularTarget = [&] {
        return fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    };
    mode_t mode = regularTarget() ? (old.st_mode & 0777) : 0666;
    std::shared_ptr<OpenFile> sib;
    std::string sibName;
    for (int i = 0; i < 16 && !sib; ++i) {
        // Hidden, beside the target, short enough for any name length the target may have.
        sibName = "." + name.substr(0, 200) + "." + randomHex(6) + ".tmp";
        sib = openAt(dirFd, sibName, folder + "/" + sibName, kReadWrite, kShareNone, Disposition::CreateNew, mode,
                     false);
        if (!sib && errno != EEXIST) break;
    }
    if (!sib) {
        noteWriteFault(errno);
        return false;
    }
    if (regularTarget()) fchmod(sib->fd, old.st_mode & 07777);
    const std::string sibPath = sib->native;
    FileHandle h = addHandle(sib);
    bool ok = h != 0 && write(h);
    if (h) fileClose(h);
    if (flushes == Flushes::FileAndFolder && ok && fsync(sib->fd) != 0) {
        noteWriteFault(errno);
        ok = false;
    }
    if (ok) {
        std::lock_guard g(shares().m);
        struct stat st {};
        bool targetFree = fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode) ||
                          (openAllowedLocked(idOf(st), kWrite, kShareReadWrite) && deleteAllowedLocked(idOf(st)));
        if (targetFree) {
            const FolderStamp stamp = stampBeforeOwnChange(folder);
            ok = renameat(dirFd, sibName.c_str(), dirFd, name.c_str()) == 0;
            if (ok)
                applyOwnChange(stamp, sibName, name);
            else
                noteWriteFault(errno);
        } else {
            ok = false;
        }
    }
    sib.reset();
    if (!ok) {
        const OwnNameChange change(sibPath);
        if (unlinkat(dirFd, sibName.c_str(), 0) == 0) change.removed();
        return false;
    }
    if (flushes == Flushes::None) return true;
    if (batch)
        batch->addFolder(folder);
    else
        fsync(dirFd);
    return true;
}

// A descriptor closed when it goes out of scope.
struct FolderFd {
    explicit FolderFd(int f) : fd(f) {}
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    ~FolderFd() {
        if (fd >= 0) {
            file_calls::count(file_calls::Kind::Close);
            close(fd);
        }
    }
    int fd;
};

// A save of a target the user named: its folder is reached as the path says, links and all.
bool replaceNative(const std::string& target, const std::function<bool(FileHandle)>& write, SaveBatch* batch,
                   Flushes flushes = Flushes::FileAndFolder) {
    t_writeFault = WriteFault::None;
    if (target.empty() || !write || !replaceAllowed(target)) return false;
    const std::string folder = nativeFolderOf(target);
    file_calls::count(file_calls::Kind::Open);
    const FolderFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        noteWriteFault(errno);
        return false;
    }
    return replaceIn(dir.fd, folder == "/" ? std::string() : folder, nativeNameOf(target), write, batch, flushes);
}

}  // namespace

bool atomicReplace(std::string_view path, const std::function<bool(FileHandle)>& write) {
    return replaceNative(saveTargetOf(path), write, nullptr);
}

void SaveBatch::addFolder(std::string folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(std::move(folder));
}

void SaveBatch::finish() {
    for (const std::string& folder : folders_) syncFolder(folder);
    folders_.clear();
}

bool writeFileAtomicIfChanged(std::string_view path, const void* data, size_t n, SaveBatch* batch) {
    const std::string target = saveTargetOf(path);
    if (target.empty() || !replaceAllowed(target)) return false;
    if (holdsBytes(target, data, n)) return true;
    return replaceNative(target, [&](FileHandle h) { return fileWrite(h, data, n) == static_cast<int64_t>(n); }, batch);
}

bool writeFileAtomic(std::string_view path, const void* data, size_t n) {
    return atomicReplace(path,
                         [&](FileHandle h) { return fileWrite(h, data, n) == static_cast<int64_t>(n); });
}

bool replaceWorkFile(std::string_view path, const std::function<bool(FileHandle)>& write) {
    return replaceNative(saveTargetOf(path), write, nullptr, Flushes::None);
}

bool writeWorkFileAtomic(std::string_view path, const void* data, size_t n) {
    return replaceWorkFile(path, [&](FileHandle h) { return fileWrite(h, data, n) == static_cast<int64_t>(n); });
}

bool writeWorkFileAtomicIfChanged(std::string_view path, const void* data, size_t n) {
    const std::string target = saveTargetOf(path);
    if (target.empty() || !replaceAllowed(target)) return false;
    if (holdsBytes(target, data, n)) return true;
    return replaceNative(target, [&](FileHandle h) { return fileWrite(h, data, n) == static_cast<int64_t>(n); },
                         nullptr, Flushes::None);
}

namespace {

std::optional<std::vector<uint8_t>> readWholeOpen(const std::shared_ptr<OpenFile>& f) {
    if (!f) return std::nullopt;
    // Read straight into a buffer of the file's size, then on in steps for whatever the file
    // grew by meanwhile (a file being written, or one whose size the system does not know).
    std::vector<uint8_t> out;
    struct stat st {};
    size_t expected = fstat(f->fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    out.reserve(expected + (1 << 14));
    size_t have = 0;
    for (;;) {
        const size_t want = std::max<size_t>(expected - std::min(expected, have), 1 << 14);
        out.resize(have + want);
        const int64_t r = readAll(f->fd, out.data() + have, want);
        if (r < 0) return std::nullopt;
        have += static_cast<size_t>(r);
        if (static_cast<size_t>(r) < want) {
            out.resize(have);
            return out;
        }
        expected = 0;
    }
}

std::optional<std::vector<uint8_t>> readWholeNative(const std::string& native) {
    return readWholeOpen(openNative(native, kRead, kShareReadWrite, Disposition::OpenExisting));
}

// A path inside a content folder reached beneath it: the folder that holds it, open, with its
// native path, and its name there.
struct ReachedBeneath {
    std::unique_ptr<FolderFd> folder;
    std::string nativeFolder;
    std::string name;
    std::string native() const { return nativeFolder + "/" + name; }
};

// The names are looked up without regard to case as everywhere; the kernel then opens the
// folders below the content folder refusing links, so nothing found by name leads out of it.
std::optional<ReachedBeneath> reachBeneath(std::string_view windowsFolder, std::string_view path) {
    const std::string folder = withTrailingBackslash(windowsFolder);
    const std::optional<std::string> joined = folder.empty() ? std::nullopt : confinedPath(folder, path, true);
    const std::optional<std::string> root = joined ? toNative(folder) : std::nullopt;
    const std::optional<std::string> native = root ? toNative(*joined) : std::nullopt;
    const std::string prefix = root ? (*root == "/" ? *root : *root + "/") : std::string();
    if (!native || native->size() <= prefix.size() || native->compare(0, prefix.size(), prefix) != 0) {
        errno = EXDEV;
        return std::nullopt;
    }
    const std::string relative = native->substr(prefix.size());
    const size_t slash = relative.rfind('/');
    file_calls::count(file_calls::Kind::Open);
    const FolderFd rootFd(open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.fd < 0) return std::nullopt;
    ReachedBeneath r;
    r.folder = std::make_unique<FolderFd>(
        beneath::openFolder(rootFd.fd, slash == std::string::npos ? std::string_view() : std::string_view(relative).substr(0, slash)));
    if (r.folder->fd < 0) return std::nullopt;
    r.nativeFolder = nativeFolderOf(*native);
    r.name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    return r;
}

std::shared_ptr<OpenFile> openBeneath(std::string_view folder, std::string_view path, uint32_t access,
                                      uint32_t share, Disposition disp) {
    const std::optional<ReachedBeneath> r = reachBeneath(folder, path);
    if (!r) return nullptr;
    return openAt(r->folder->fd, r->name, r->native(), access, share, disp, 0666, false);
}

}  // namespace

std::optional<std::vector<uint8_t>> readWholeFile(std::string_view path) { return readWholeNative(nativeOf(path)); }

std::optional<std::vector<uint8_t>> readNativeFile(const std::string& nativePath) { return readWholeNative(nativePath); }

FileHandle fileOpenBeneath(std::string_view folder, std::string_view path, uint32_t access, uint32_t share,
                           Disposition disp) {
    return addHandle(openBeneath(folder, path, access, share, disp));
}

std::optional<std::vector<uint8_t>> readFileBeneath(std::string_view folder, std::string_view path) {
    return readWholeOpen(openBeneath(folder, path, kRead, kShareReadWrite, Disposition::OpenExisting));
}

bool atomicReplaceBeneath(std::string_view folder, std::string_view path,
                          const std::function<bool(FileHandle)>& write) {
    t_writeFault = WriteFault::None;
    const std::optional<ReachedBeneath> r = reachBeneath(folder, path);
    if (!r) {
        noteWriteFault(errno);
        return false;
    }
    return replaceIn(r->folder->fd, r->nativeFolder, r->name, write, nullptr, Flushes::FileAndFolder);
}

bool folderReachedBeneath(std::string_view folder, std::string_view path) {
    // The folder that would hold a name in `path` is reached exactly as for a file there.
    return reachBeneath(folder, withTrailingBackslash(path) + "_").has_value();
}

namespace {

int failWith(int error) {
    errno = error;
    return -1;
}

// The file `path` names, open for reading beneath the folder its drive letter maps to (links
// below it followed while they stay beneath it), with its native path; -1 with errno set.
// The spelling as given is tried first, and the names are looked up without regard to case
// only when it is missing.
int openWithinDrive(std::string_view path, std::string& native) {
    const std::optional<ResolvedPath> p = resolvePath(path);
    if (!p) return failWith(ENOENT);
    const std::string prefix = p->driveRoot + "/";
    // The drive of the whole file system (files the user picked anywhere): nothing lies outside
    // it, so every link is followed, absolute ones too.
    const bool wholeFileSystem = p->driveRoot.empty();
    file_calls::count(file_calls::Kind::Open);
    const FolderFd rootFd(open(wholeFileSystem ? "/" : p->driveRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd.fd < 0) return -1;
    constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    std::string tried;
    for (const bool lookUp : {false, true}) {
        native = lookUp ? lookUpSpelledMissing(*p) : spelledNative(*p);
        if (native == tried) break;
        if (native.size() <= prefix.size() || native.compare(0, prefix.size(), prefix) != 0) return failWith(ENOENT);
        const std::string_view relative = std::string_view(native).substr(prefix.size());
        const int fd = wholeFileSystem ? openat(rootFd.fd, std::string(relative).c_str(), kReadFlags | O_CLOEXEC)
                                       : beneath::openFollowingInnerLinks(rootFd.fd, relative, kReadFlags);
        if (fd >= 0) {
            errno = 0;  // whatever fails from here on (not a regular file, sharing) is no refusal
            return fd;
        }
        // A name on the way that is a file, not a folder: the file is missing, nothing refused.
        if (errno == ENOTDIR) errno = ENOENT;
        if (errno != ENOENT) return -1;
        tried = native;
    }
    return failWith(ENOENT);
}

}  // namespace

FileHandle fileOpenWithinDrive(std::string_view path, uint32_t share) {
    std::string native;
    const int fd = openWithinDrive(path, native);
    if (fd < 0) return 0;
    std::shared_ptr<OpenFile> f;
    {
        std::lock_guard g(shares().m);
        f = recordOpenedLocked(fd, native, kRead, share);
        if (f) f->opener = registerLocked(f->fid, kRead, share);
    }
    return addHandle(std::move(f));
}

bool refusedBeneath(int error) {
    // ELOOP: a link at the name or on the way; ENOTDIR: a link on the way met by the walk;
    // EXDEV: a name leaving the folder.
    return error == ELOOP || error == ENOTDIR || error == EXDEV;
}

bool writeFileAtomicBeneath(std::string_view folder, std::string_view path, const void* data, size_t n) {
    return atomicReplaceBeneath(folder, path,
                                [&](FileHandle h) { return fileWrite(h, data, n) == static_cast<int64_t>(n); });
}

std::optional<std::string> createTempFile(std::string_view prefix, std::string_view ext,
                                          FileHandle* openHandle) {
    if (openHandle) *openHandle = 0;
    std::string folder = tempFolder();
    if (folder.empty()) return std::nullopt;
    return createFileIn(folder, prefix, ext, openHandle);
}

std::optional<std::string> createFileIn(std::string_view windowsFolder, std::string_view prefix,
                                        std::string_view ext, FileHandle* openHandle) {
    if (openHandle) *openHandle = 0;
    if (windowsFolder.empty()) return std::nullopt;
    const std::string folder = withTrailingBackslash(windowsFolder);
    // Names from callers stay names: no separators or drive letters in prefix or extension.
    for (char c : std::string(prefix) + std::string(ext))
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    std::string suffix;
    if (!ext.empty()) suffix = ext[0] == '.' ? std::string(ext) : std::string(1, '.').append(ext);
    for (int i = 0; i < 32; ++i) {
        std::string win = folder;
        win.append(prefix).append(randomHex(4)).append(suffix);
        std::string native = nativeOf(win);
        auto f = openNative(native, kReadWrite, kShareReadWrite, Disposition::CreateNew, 0600);
        if (f) {
            if (openHandle) *openHandle = addHandle(std::move(f));
            return win;
        }
        if (errno != EEXIST) {
            noteWriteFault(errno);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {
// A part file's random part: 6 bytes as hex digits; a target's name is cut to this length.
constexpr size_t kPartRandomBytes = 6;
constexpr size_t kPartNameLimit = 200;
constexpr std::string_view kPartSuffix = ".part";
}  // namespace

bool isPartFileName(std::string_view name) {
    const size_t digits = 2 * kPartRandomBytes;
    // ".", at least one character of the target's name, ".", the digits, ".part".
    if (name.size() < 3 + digits + kPartSuffix.size() || name.front() != '.' ||
        name.substr(name.size() - kPartSuffix.size()) != kPartSuffix)
        return false;
    const std::string_view random = name.substr(name.size() - kPartSuffix.size() - digits, digits);
    const size_t target = name.size() - kPartSuffix.size() - digits - 2;
    return random.find_first_not_of("0123456789abcdef") == std::string_view::npos &&
           name[name.size() - kPartSuffix.size() - digits - 1] == '.' && target <= kPartNameLimit;
}

std::optional<std::string> createPartFile(std::string_view target) {
    t_writeFault = WriteFault::None;
    const std::string folder = folderOf(target);
    const std::string name = fileNameOf(target);
    if (folder.empty() || name.empty()) return std::nullopt;
    const std::string native = saveTargetOf(target);
    struct stat old {};
    const bool hadTarget = !native.empty() && stat(native.c_str(), &old) == 0;
    const mode_t mode = hadTarget ? (old.st_mode & 0777) : 0666;
    for (int i = 0; i < 16; ++i) {
        // Hidden beside the target, short enough for any name length the target may have.
        const std::string win = folder + "." + name.substr(0, kPartNameLimit) + "." + randomHex(kPartRandomBytes) +
                                std::string(kPartSuffix);
        auto f = openNative(nativeOf(win), kReadWrite, kShareReadWrite, Disposition::CreateNew, mode);
        if (f) {
            if (hadTarget) fchmod(f->fd, old.st_mode & 07777);
            return win;
        }
        if (errno != EEXIST) {
            noteWriteFault(errno);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool commitPartFile(std::string_view part, std::string_view target) {
    const std::string native = nativeOf(part);
    {
        // The data and its size are on the disk before the name is; the part's times and mode
        // are nothing a reader of the finished file needs.
        auto f = openNative(native, kRead, kShareReadWrite, Disposition::OpenExisting);
        if (!f) return false;
        if (fdatasync(f->fd) != 0) {
            noteWriteFault(errno);
            return false;
        }
    }
    if (!renameFile(part, target, true)) {
        noteWriteFault(errno);
        return false;
    }
    syncFolder(nativeFolderOf(native));
    return true;
}

bool startPartWriteBack(std::string_view part) {
    auto f = openNative(nativeOf(part), kRead, kShareReadWrite, Disposition::OpenExisting);
    return f && sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
}

WriteFault takeWriteFault() {
    return std::exchange(t_writeFault, WriteFault::None);
}

WriteFault writeFaultOf(std::string_view path) {
    const std::string folder = folderOf(path);
    const std::optional<std::string> nativeFolder = folder.empty() ? std::nullopt : toNative(folder);
    if (!nativeFolder || !folderExists(folder)) return WriteFault::MissingFolder;
    struct statvfs fs {};
    const bool known = statvfs(nativeFolder->c_str(), &fs) == 0;
    if (known && (fs.f_flag & ST_RDONLY) != 0) return WriteFault::ReadOnly;
    if (fileExists(path)) {
        const std::optional<uint32_t> attributes = fileAttributes(path);
        if (attributes && (*attributes & kAttrReadOnly) != 0) return WriteFault::ReadOnly;
        const std::optional<std::string> nativeFile = toNative(path);
        if (nativeFile && access(nativeFile->c_str(), W_OK) != 0)
            return errno == EROFS ? WriteFault::ReadOnly : WriteFault::NoPermission;
    }
    if (access(nativeFolder->c_str(), W_OK | X_OK) != 0)
        return errno == EROFS ? WriteFault::ReadOnly : WriteFault::NoPermission;
    if (known && fs.f_bavail == 0) return WriteFault::NoSpace;
    return WriteFault::None;
}

// ---------------------------------------------------------------------------------------
// Mappings.

namespace {

Mapping finishMapping(std::shared_ptr<MapObj> m) {
    Mapping out;
    out.data = static_cast<uint8_t*>(m->addr);
    out.size = m->size;
    out.id = mapTable().add(std::move(m));
    if (out.id == 0) out = Mapping{};
    return out;
}

// A read-only mapping of the whole regular file open as fd, which it takes over.
Mapping mapOpenedLocked(int fd) {
    auto m = std::make_shared<MapObj>();
    m->fd = fd;
    struct stat st {};
    if (m->fd < 0 || fstat(m->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return {};
    m->fid = idOf(st);
    if (!openAllowedLocked(m->fid, kRead, kShareReadWrite)) return {};
    m->size = static_cast<size_t>(st.st_size);
    void* a = mmap(nullptr, m->size, PROT_READ, MAP_SHARED, m->fd, 0);
    if (a == MAP_FAILED) return {};
    m->addr = a;
    // The mapping keeps its bytes: the file cannot be cut below the mapped length. Its name
    // may go (delete, or a save renamed over it): the mapping keeps the old inode, so a voice
    // playing a file goes on hearing the old contents while the program rewrites it.
    m->opener = registerLocked(m->fid, kRead, kShareReadWrite | kShareDelete, m->size);
    close(m->fd);
    m->fd = -1;
    return finishMapping(std::move(m));
}

}  // namespace

Mapping mapReadOnly(std::string_view path) {
    std::string n = nativeOf(path);
    if (n.empty()) return {};
    struct stat before {};
    if (stat(n.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return {};
    std::lock_guard g(shares().m);
    return mapOpenedLocked(open(n.c_str(), O_RDONLY | O_CLOEXEC));
}

Mapping mapReadOnlyWithinDrive(std::string_view path) {
    std::string native;
    const int fd = openWithinDrive(path, native);
    if (fd < 0) return {};
    std::lock_guard g(shares().m);
    return mapOpenedLocked(fd);
}

Mapping mapReadWrite(std::string_view path, uint64_t length, bool create) {
    std::string n = nativeOf(path);
    if (n.empty() || length == 0 || length > static_cast<uint64_t>(SIZE_MAX)) return {};
    auto m = std::make_shared<MapObj>();
    std::lock_guard g(shares().m);
    struct stat before {};
    bool existed = stat(n.c_str(), &before) == 0;
    if (existed && (!S_ISREG(before.st_mode) || readOnlyMode(before))) return {};
    m->fd = open(n.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    struct stat st {};
    if (m->fd < 0 || fstat(m->fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    m->fid = idOf(st);
    if (!openAllowedLocked(m->fid, kReadWrite, kShareRead)) return {};
    // Created anew: any old content goes. Opened: extended when shorter, never shortened.
    if (create) {
        if (largestMappingLocked(m->fid) > 0 || ftruncate(m->fd, 0) != 0 ||
            ftruncate(m->fd, static_cast<off_t>(length)) != 0)
            return {};
    } else if (static_cast<uint64_t>(st.st_size) < length &&
               ftruncate(m->fd, static_cast<off_t>(length)) != 0) {
        return {};
    }
    m->size = static_cast<size_t>(length);
    m->writable = true;
    void* a = mmap(nullptr, m->size, PROT_READ | PROT_WRITE, MAP_SHARED, m->fd, 0);
    if (a == MAP_FAILED) return {};
    m->addr = a;
    m->opener = registerLocked(m->fid, kReadWrite, kShareRead, m->size);
    return finishMapping(std::move(m));
}

bool unmap(Mapping& m, std::optional<uint64_t> truncateTo) {
    auto obj = mapTable().get(m.id);
    if (!obj || obj->addr != m.data) return false;
    mapTable().remove(m.id);
    m = Mapping{};
    bool ok = true;
    if (obj->writable) ok = msync(obj->addr, obj->size, MS_SYNC) == 0;
    munmap(obj->addr, obj->size);
    obj->addr = nullptr;
    {
        std::lock_guard g(shares().m);
        auto it = shares().open.find(obj->fid);
        if (it != shares().open.end())
            for (auto& o : it->second)
                if (o.id == obj->opener) o.mappedBytes = 0;
        if (truncateTo) {
            if (!obj->writable || largestMappingLocked(obj->fid) > *truncateTo ||
                ftruncate(obj->fd, static_cast<off_t>(*truncateTo)) != 0)
                ok = false;
        }
    }
    return ok;
}

}  // namespace yx::sys
