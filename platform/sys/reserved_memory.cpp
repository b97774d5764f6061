/*
 * Maps an anonymous private region of the requested size without reserving swap, so pages become
 * resident only when written or when commit asks the kernel to fill them in. release unmaps the
 * whole region and zeroes all three fields, and both the destructor and move assignment go through
 * it, so a moved-from object owns nothing.
 */
#include "platform/sys/reserved_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <utility>

namespace yx::sys {

ReservedMemory::ReservedMemory(size_t bytes) {
    if (bytes == 0) return;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    data_ = static_cast<uint8_t*>(p);
    size_ = bytes;
}

namespace {
constexpr size_t kCommitStep = size_t(1) << 20;
}  // namespace

void ReservedMemory::commit(size_t bytes) {
    if (bytes <= committed_ || !data_) return;
    // Only the span past what is already committed gets populated. For example, commit(1.5 MB) on
    // a fresh 4 MB buffer rounds up to 2 MB, populates bytes 0 to 2 MB and sets committed_ to 2
    // MB, so a later commit(1 MB) returns at once.
    const size_t upTo = std::min(size_, (bytes + kCommitStep - 1) / kCommitStep * kCommitStep);
    // Advice only: where the system cannot, the pages come as they are written.
    madvise(data_ + committed_, upTo - committed_, MADV_POPULATE_WRITE);
    committed_ = upTo;
}

ReservedMemory::~ReservedMemory() { release(); }

ReservedMemory::ReservedMemory(ReservedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      committed_(std::exchange(other.committed_, 0)) {}

ReservedMemory& ReservedMemory::operator=(ReservedMemory&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        committed_ = std::exchange(other.committed_, 0);
    }
    return *this;
}

void ReservedMemory::release() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    committed_ = 0;
}

}  // namespace yx::sys
