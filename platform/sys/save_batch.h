// Saves that may repeat what a file already holds, and several saves done as one.
//
// Both keep the promise of atomicReplace (files.h): a target is always either its old or its
// new content, never partial or lost. A batch only moves the sync of the folders' entries to
// its end: each sibling is still flushed before it is renamed over its target, so a crash
// before the batch ends leaves a target old or new, whole either way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace yx::sys {

class SaveBatch {
public:
    SaveBatch() = default;
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
    ~SaveBatch() { finish(); }
    // Syncs every folder a save of the batch renamed into, once each; the batch can go on.
    void finish();
    // Called by the saves: the folder (a native path) whose entries the batch syncs at its end.
    void addFolder(std::string folder);

private:
    std::vector<std::string> folders_;
};

// writeFileAtomic, except that a target whose bytes already equal data is left as it is:
// no sibling, no flush, the same inode and times. A save the share rules refuse is refused
// either way. With a batch, the folder sync of a replace waits for the batch's end.
bool writeFileAtomicIfChanged(std::string_view path, const void* data, size_t n, SaveBatch* batch = nullptr);

}  // namespace yx::sys
