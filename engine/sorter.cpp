/*
 * Keeps texts in fixed 128-byte slots with their lengths and an index array of insertion numbers,
 * sorts that index by case-folded byte order or by star count, and hands the indices back one at a
 * time. count_ counts the entries while adding and becomes the read cursor for next(). The call
 * order is therefore init, add, a sort, init again, then next, because the second init sets the
 * cursor back to the first sorted entry.
 */
#include "engine/sorter.h"

#include <algorithm>
#include <cstring>

namespace yx::engine {
namespace {

// Only ASCII A..Z fold, so bytes 128 and above compare raw.
inline unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c; }

int starsIn(std::string_view s) {
    return int(std::count(s.begin(), s.begin() + std::min<size_t>(s.size(), 127), '*'));
}

}  // namespace

int compareFolded(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(uint8_t(a[i]));
        const unsigned char y = fold(uint8_t(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool starOrderLess(std::string_view a, std::string_view b) {
    const int sa = starsIn(a);
    const int sb = starsIn(b);
    if (sa == sb) return compareFolded(a, b) < 0;
    // A starless text sorts after any starred one: "x" against "a*" gives sa=0, so false.
    if (sa == 0) return false;
    if (sb == 0) return true;
    return sa < sb;
}

StringSorter::StringSorter() : slots_(size_t(kCapacity) * kSlotBytes, 0) {}

void StringSorter::add(const char* text) {
    if (count_ >= kCapacity) return;
    // Insertion number; sorting permutes these, never the slots.
    index_[size_t(count_)] = count_;
    char* slot = slots_.data() + size_t(count_) * kSlotBytes;
    // An empty text empties the slot, so a previous sort's text cannot show through.
    const size_t n = text ? strnlen(text, kSlotBytes - 1) : 0;
    std::memcpy(slot, text ? text : "", n);
    slot[n] = '\0';
    lengths_[size_t(count_)] = uint8_t(n);
    ++count_;
}

std::string_view StringSorter::slot(int16_t i) const {
    return {slots_.data() + size_t(i) * kSlotBytes, lengths_[size_t(i)]};
}

void StringSorter::sortFolded() {
    std::sort(index_.begin(), index_.begin() + count_,
              [&](int16_t x, int16_t y) { return compareFolded(slot(x), slot(y)) < 0; });
}

void StringSorter::sortStars() {
    std::sort(index_.begin(), index_.begin() + count_,
              [&](int16_t x, int16_t y) { return starOrderLess(slot(x), slot(y)); });
}

int16_t StringSorter::next() {
    // Reading past the entries is the caller's error; answer from the table without
    // leaving it.
    const int16_t i = count_;
    // The cursor stops at kCapacity, so reads past the table return 0.
    if (count_ < kCapacity) ++count_;
    return i < kCapacity ? index_[size_t(i)] : 0;
}

}  // namespace yx::engine
