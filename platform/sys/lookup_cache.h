// For the file services only: keeps the path service's cached folder listings (the tables
// behind the case-insensitive lookup) in step with the changes the program makes itself.
//
// A rename, delete or create made through the file services changes its folder's time,
// which would otherwise make the next case-insensitive lookup in that folder read the
// whole folder again. Instead the file service takes a stamp of the folder before its call
// and, once the call succeeded, tells which names went and came; the cached listing is
// then changed in place. Changes made by anyone else are still found by the folder's time
// as before: a listing is only kept when the folder's time before our call was the one the
// listing was read at, and since a change by anyone else in the same tick as ours leaves
// that time alone, a listing we changed counts as freshly read (racy) from then on. A listing
// whose folder has a change watch (paths.cpp) takes our change in place without a stamp: the
// watch tells it of every change, ours included.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace yx::sys {

struct FolderStamp {
    std::string folder;  // native, "" for the file system root
    bool cached = false;  // a listing of the folder was cached and current before the call
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    int watch = -1;  // the listing's change watch, when it has one (then nothing is stamped)
};

// toNative for a path that the caller has just found missing as spelled (toNativeAsGiven):
// the spelling is not asked for again.
std::optional<std::string> toNativeSpelledMissing(std::string_view windowsPath);

// A Windows path made absolute against the current folder, with the native root of its
// drive: all a lookup needs besides the file system.
struct ResolvedPath {
    std::string absolute;   // as absoluteWindowsPath gives it
    std::string driveRoot;  // native, "" for the file system root
};
std::optional<ResolvedPath> resolvePath(std::string_view windowsPath);
// toNativeAsGiven and toNativeSpelledMissing of a resolved path. Neither takes the path
// state's lock, so a caller holding the share table's lock may look names up.
std::string spelledNative(const ResolvedPath& p);
std::string lookUpSpelledMissing(const ResolvedPath& p);

// A name whose folder, spelled as given, has a watched listing that does not hold the name
// (most often one the program itself just renamed or deleted) is answered from that listing,
// brought up to date: two calls (the folder's status and the watch's queue) instead of the
// name's status and then the lookup. nullopt when the listing cannot answer; then ask as usual.
struct ListingAnswer {
    std::string native;  // the existing name's native path, or the path as spelled
    bool exists = false;
};
std::optional<ListingAnswer> answerFromWatchedListing(const ResolvedPath& p);

// Whether folder listings may be kept fresh by change watches (on by default). Switching drops
// every cached listing. Tests switch it off to hold the lookups without watches to their rule.
void allowFolderWatches(bool allowed);

// Costs one status query when the folder has a cached listing without a change watch,
// nothing otherwise (a watch hears of the change by itself).
FolderStamp stampBeforeOwnChange(const std::string& nativeFolder);
// After a successful call: `removed` left the folder, `added` came (either may be empty;
// native names). Drops the listing when it cannot be kept exact.
void applyOwnChange(const FolderStamp& before, std::string_view removed, std::string_view added);

}  // namespace yx::sys
