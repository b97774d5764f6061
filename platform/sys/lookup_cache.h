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
// that time alone, a listing we changed counts as freshly read (racy) from then on.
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
};

// toNative for a path that the caller has just found missing as spelled (toNativeAsGiven):
// the spelling is not asked for again.
std::optional<std::string> toNativeSpelledMissing(std::string_view windowsPath);

// Costs one status query when the folder has a cached listing, nothing otherwise.
FolderStamp stampBeforeOwnChange(const std::string& nativeFolder);
// After a successful call: `removed` left the folder, `added` came (either may be empty;
// native names). Drops the listing when it cannot be kept exact.
void applyOwnChange(const FolderStamp& before, std::string_view removed, std::string_view added);

}  // namespace yx::sys
