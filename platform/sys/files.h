// Files behind small integer handles, with the Windows semantics the program relies on.
//
// All paths are Windows paths resolved through paths.h. Linux has no mandatory sharing,
// so the handle table enforces share modes among the program's own handles: an open that
// asks for write access fails while another handle holds the file without write sharing,
// and the reverse. Deleting a file that a handle of this process holds open fails.
// Every save of the program goes through atomicReplace (or writeFileAtomic); work files
// through replaceWorkFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/status.h"

namespace yx::sys {

using FileHandle = int32_t;  // 0 = invalid

enum Access : uint32_t { kRead = 1, kWrite = 2, kReadWrite = 3 };
enum Share : uint32_t { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareReadWrite = 3, kShareDelete = 4 };
enum class Disposition {
    OpenExisting,   // fail when missing
    CreateNew,      // fail when present (exclusive create)
    CreateAlways,   // create or truncate
    OpenAlways,     // open or create
    TruncateExisting
};

// File attribute bits as Windows numbers them.
enum Attr : uint32_t { kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrDirectory = 16, kAttrArchive = 32, kAttrNormal = 128 };

// Opens regular files only. A read of an existing file tries the path as spelled first and
// looks its names up case-insensitively only when that spelling is missing.
FileHandle fileOpen(std::string_view path, uint32_t access, uint32_t share, Disposition disp);
bool fileClose(FileHandle h);
// Sequential I/O at the handle's position. Returns bytes moved, -1 on error.
int64_t fileRead(FileHandle h, void* buf, size_t n);
// One read call at the handle's position: the bytes it moved, -1 on error. It may move
// fewer than n bytes before the file's end (some file systems stop early, and no call moves
// more than about 2 GiB); a regular file on a local disk stops short only at its end. For a
// caller that reads one byte past the size it expects, so that a short read is its end and
// a full one shows the file grew.
int64_t fileReadOnce(FileHandle h, void* buf, size_t n);
int64_t fileWrite(FileHandle h, const void* buf, size_t n);
// Copies from's bytes from its position to its end into to at to's position, inside the
// system where it can (no buffer of the program's own): the bytes copied, -1 on error.
int64_t fileCopyContent(FileHandle from, FileHandle to);
// Positional I/O: does not move the handle's position; safe from several threads.
int64_t fileReadAt(FileHandle h, uint64_t offset, void* buf, size_t n);
int64_t fileWriteAt(FileHandle h, uint64_t offset, const void* buf, size_t n);
enum class SeekFrom { Begin, Current, End };
std::optional<uint64_t> fileSeek(FileHandle h, int64_t offset, SeekFrom from);
std::optional<uint64_t> fileTell(FileHandle h);
std::optional<uint64_t> fileSize(FileHandle h);
// The size the file had when it was opened, from the open's own status query (no file call).
std::optional<uint64_t> fileSizeAtOpen(FileHandle h);
bool fileSetEnd(FileHandle h);  // truncate or extend to the current position
bool fileFlush(FileHandle h);
std::string fileNativePath(FileHandle h);
// A Windows path that opens the very file h holds while h is open, whatever happens to the
// file's name meanwhile: for a reader that takes a path (a picture loader) given a file opened
// beneath a content folder.
std::string fileReopenPath(FileHandle h);

// Whole-path operations.
bool fileExists(std::string_view path);
bool folderExists(std::string_view path);
std::optional<uint64_t> fileSizeOf(std::string_view path);
// Fails while a handle of this process holds the file open. See deleteFileRetry.
bool deleteFile(std::string_view path);
// Why deleteFileRetry failed.
inline constexpr std::string_view kFileInUse = "file in use";  // still held after every attempt
inline constexpr std::string_view kAccessDenied = "access denied";
inline constexpr std::string_view kIsAFolder = "is a folder";
inline constexpr std::string_view kPathNotMapped = "path cannot be mapped";
inline constexpr std::string_view kDeleteFailed = "delete failed";
// Deletes a file, clearing its read-only attribute first. Only a sharing conflict (a handle
// or mapping of this process holds the file without delete sharing) is waited out: up to
// `attempts` tries, sleeping sleepMs (process clock) in between. Anything else fails at
// once with its reason. A file that is not there counts as deleted.
kit::Status deleteFileRetry(std::string_view path, int attempts, int64_t sleepMs);
bool renameFile(std::string_view from, std::string_view to, bool replaceExisting = false);
bool copyFile(std::string_view from, std::string_view to, bool failIfExists = false);
bool createFolder(std::string_view path);      // one level
bool createFolderTree(std::string_view path);  // all levels
bool removeFolder(std::string_view path);      // empty folder only
// Hidden for names starting with "."; system for entries that are neither files nor folders.
std::optional<uint32_t> fileAttributes(std::string_view path);
bool setFileAttributes(std::string_view path, uint32_t attrs);  // read-only maps to the owner's write bit
// Last-write time as a Windows FILETIME value (100 ns since 1601-01-01 UTC).
std::optional<uint64_t> fileWriteTime(std::string_view path);
bool setFileWriteTime(std::string_view path, uint64_t filetime);

// What a folder entry is. Links are followed; a link whose target is missing is DanglingLink.
enum class EntryKind : uint8_t { File, Folder, Pipe, Socket, Device, DanglingLink };

struct DirEntry {
    std::string name;  // Windows-1252 name as found
    uint32_t attributes = 0;
    uint64_t size = 0;       // 0 for anything but a regular file
    uint64_t writeTime = 0;  // FILETIME
    EntryKind kind = EntryKind::File;
    // Only regular files may be opened and read: a pipe would block the reader, a device
    // never ends. Callers that open what they list skip everything else.
    bool isFile() const { return kind == EntryKind::File; }
};
// Lists folder entries matching a wildcard pattern ("*.wav", "k_*", "*.*"), matched
// case-insensitively; "." and ".." are not listed. pattern is a full Windows path
// ("c:\Yaxo\*.mix") as FindFirstFile takes it. Names starting with "." carry kAttrHidden;
// entries that are neither files nor folders carry kAttrSystem and say what they are in
// `kind`.
// NamesAndKinds leaves out what only a status query per entry tells (size, write time, the
// read-only attribute): what each entry is comes from the folder read itself, and only
// links (and file systems that do not say) are asked. For listings that show names.
enum class ListDetail { Full, NamesAndKinds };
std::vector<DirEntry> listFolder(std::string_view pattern, ListDetail detail = ListDetail::Full);
bool wildcardMatch(std::string_view pattern, std::string_view name);  // case-insensitive, * and ?

// Saves that cannot lose the old file: writes a sibling created exclusively under a random
// name in the target's folder, lets `write` fill it, flushes, and renames it over the target.
// On any failure (including write returning false) the old file is untouched. The target is
// one the user named, so a link there is saved through into the file it names (a link the
// user made on purpose); saves into content folders use atomicReplaceBeneath instead.
bool atomicReplace(std::string_view path, const std::function<bool(FileHandle)>& write);
bool writeFileAtomic(std::string_view path, const void* data, size_t n);
// The same replace for work files: files the program makes again each time it needs them,
// which nothing reads after a restart (a render handed straight to the caller, an
// intermediate file). A reader still sees the old file or the new one whole, and a save
// refused above is refused here, but nothing is flushed: after a system crash the file may
// be old, new or empty. Never for anything the user keeps.
bool replaceWorkFile(std::string_view path, const std::function<bool(FileHandle)>& write);
bool writeWorkFileAtomic(std::string_view path, const void* data, size_t n);
// The same, except that a target whose bytes already equal data is left as it is.
bool writeWorkFileAtomicIfChanged(std::string_view path, const void* data, size_t n);
std::optional<std::vector<uint8_t>> readWholeFile(std::string_view path);
// The same for a file named by its native path, for the build's tools and the tests (the
// program itself names its files by Windows paths).
std::optional<std::vector<uint8_t>> readNativeFile(const std::string& nativePath);

// Files of a content folder: a folder whose files came from elsewhere (a skin a user copied
// in, the samples a mix brought along, visualiser pictures, anything downloaded). `path` is a
// Windows path inside `folder` (subfolders allowed; names found without regard to case, as
// everywhere), and the kernel resolves it beneath the folder: no "..", and no symbolic link
// below the folder, the last name included, is followed. A link shipped in such a folder
// therefore never leads out of it: an open or read of it fails, and a save replaces the link
// with the saved file (what the link named is left as it was). Everything else is as for
// fileOpen, readWholeFile and atomicReplace. The folder itself may be a link the user made.
FileHandle fileOpenBeneath(std::string_view folder, std::string_view path, uint32_t access, uint32_t share,
                           Disposition disp);
std::optional<std::vector<uint8_t>> readFileBeneath(std::string_view folder, std::string_view path);
bool atomicReplaceBeneath(std::string_view folder, std::string_view path,
                          const std::function<bool(FileHandle)>& write);
bool writeFileAtomicBeneath(std::string_view folder, std::string_view path, const void* data, size_t n);
// Whether an open or read beneath a content folder that has just failed with `error` (errno,
// taken at once) was refused because a symbolic link lies on its way or its name would leave
// the folder, rather than because the file is missing or unreadable: the one a user is told of.
bool refusedBeneath(int error);
// Whether the folder `path` (a Windows path) lies beneath `folder` with no symbolic link on
// its way below `folder`, itself included; false with errno set as an open beneath would
// (refusedBeneath tells a link from a missing folder).
bool folderReachedBeneath(std::string_view folder, std::string_view path);

// Creates a file exclusively in the private temp folder with the given prefix and
// extension; returns its Windows path (and the open handle when wanted).
std::optional<std::string> createTempFile(std::string_view prefix, std::string_view ext, FileHandle* openHandle = nullptr);
// The same in any folder (a Windows path): prefix + random hex + ext, created exclusively
// with owner-only permissions; nullopt when the folder is missing or unwritable.
std::optional<std::string> createFileIn(std::string_view windowsFolder, std::string_view prefix,
                                        std::string_view ext, FileHandle* openHandle = nullptr);

// A file written over a while (an export) that may replace its target only once whole: the
// part file is created exclusively under a random hidden name beside the target, with the
// mode a save gives (the target's, else the user's default under the umask); nullopt when
// the folder is missing or unwritable. commitPartFile flushes it and renames it over the
// target (false, with both files as they were, when that fails); a part not committed is
// removed with deleteFile.
std::optional<std::string> createPartFile(std::string_view target);
bool commitPartFile(std::string_view part, std::string_view target);
// True for a file name of the form createPartFile gives ("." + the target's name + "." +
// 12 random hex digits + ".part").
bool isPartFileName(std::string_view name);
// Starts writing what the part file holds so far to the disk and returns without waiting
// for it, so that the flush of commitPartFile has only the rest left to wait for; call it
// while the writer goes on. False when the part cannot be opened or the file system cannot
// start the write-back early (the commit's flush then does all of it).
bool startPartWriteBack(std::string_view part);

// Why a file cannot be written, as far as the file system tells without writing: its folder
// is missing, the file or the file system is read-only, the user may not write there, or
// the file system is full. None when none of these holds (the cause is something else).
enum class WriteFault { None, MissingFolder, ReadOnly, NoPermission, NoSpace };
WriteFault writeFaultOf(std::string_view path);

// Memory mappings.
struct Mapping {
    uint8_t* data = nullptr;
    size_t size = 0;
    int32_t id = 0;  // 0 = failed
};
// Read-only mapping of a whole file (a 0-byte file cannot be mapped: id 0).
// mapReadOnlyWithinDrive below maps a file of a library.
Mapping mapReadOnly(std::string_view path);
// Read-write mapping of a file created or extended to `length` bytes.
Mapping mapReadWrite(std::string_view path, uint64_t length, bool create);
// Unmaps; when truncateTo is given the file is then cut to that size.
bool unmap(Mapping& m, std::optional<uint64_t> truncateTo = std::nullopt);

// Files named by a name from elsewhere that a library beneath a drive's folder may hold links
// in (the samples a mix or a sample index names): `path` (a Windows path) is opened for
// reading beneath the folder its drive letter maps to. A symbolic link below that folder, the
// last name included, is followed while it stays beneath it (a library entry linking to
// another of its files); a link whose text is absolute or that climbs out of the folder is
// refused, and refusedBeneath(errno) tells that from a missing file. Everything else is as
// for fileOpen and mapReadOnly.
FileHandle fileOpenWithinDrive(std::string_view path, uint32_t share);
Mapping mapReadOnlyWithinDrive(std::string_view path);

}  // namespace yx::sys
