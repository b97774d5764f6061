// The string sorter of the sample list and the file lists: up to 6400 texts of at most
// 127 characters, sorted by index, read back in sorted order one index at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace yx::engine {

// Byte order with A..Z folded to a..z (nothing else is folded); a prefix sorts first.
int compareFolded(std::string_view a, std::string_view b);
// Texts with stars first, fewer stars before more (among the first 127 characters);
// equal star counts compare folded.
bool starOrderLess(std::string_view a, std::string_view b);

class StringSorter {
public:
    static constexpr int kCapacity = 6400;
    static constexpr size_t kSlotBytes = 128;

    StringSorter();
    void init() { count_ = 0; }
    // Adds the next entry; a null or empty text clears its slot. Ignored beyond 6400.
    void add(const char* text);
    void sortFolded();
    void sortStars();
    // The insertion number of the next entry in sorted order (0 once past the entries).
    int16_t next();
    int16_t count() const { return count_; }

private:
    std::string_view slot(int16_t i) const;
    int16_t count_ = 0;
    std::array<int16_t, kCapacity> index_{};
    std::array<uint8_t, kCapacity> lengths_{};
    std::vector<char> slots_;  // kCapacity x kSlotBytes
};

}  // namespace yx::engine
