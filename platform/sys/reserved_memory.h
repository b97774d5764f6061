// A large buffer reserved whole and committed only where it is touched: for data that grows
// to a size known in advance at most (decoded samples) without being copied as it grows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yx::sys {

class ReservedMemory {
public:
    ReservedMemory() = default;
    explicit ReservedMemory(size_t bytes);  // empty when the reservation fails
    ~ReservedMemory();
    ReservedMemory(ReservedMemory&& other) noexcept;
    ReservedMemory& operator=(ReservedMemory&& other) noexcept;
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;

    // Makes the first `bytes` (rounded up to a step of 1 MB, at most the size) resident at
    // once, which costs less than taking them a page fault at a time as they are written.
    void commit(size_t bytes);

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    size_t committed() const { return committed_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    void release();
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t committed_ = 0;
};

}  // namespace yx::sys
