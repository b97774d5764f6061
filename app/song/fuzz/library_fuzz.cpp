// Feeds arbitrary bytes to the library state reader. Besides memory safety it checks that
// what was read writes out as a file that reads back whole and writes the same bytes again.
// The library tables have the editions' own sizes (Rilo4's 24600 rows and the 21500 of the
// others, chosen by the input's length); their contexts live for the whole run and are
// emptied between inputs, which costs a fraction of building them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/song/library_state.h"
#include "app/song/song_model.h"
#include "app/song/testing/complete_services.h"

namespace {

using namespace yx::song;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "library fuzz: %s\n", what);
        std::abort();
    }
}

// Empties what a read fills: the header, every row in use and the groove cells. Rows left
// at state 0 keep stale texts, which neither the writer nor a later record that takes the
// row can see. Both columns are compared a block at a time against zeros: most of a table
// stays empty, and a byte compare costs far less than the row-by-row test (the fuzz build
// traces every compare).
void empty(SongContext& ctx) {
    constexpr int32_t kBlock = 256;
    static const int16_t kEmptyRows[kBlock] = {};
    static const std::array<int16_t, 16> kEmptyCells[kBlock] = {};
    ctx.LibHeader = LibraryHeader{};
    Bibliothek& b = ctx.library;
    for (int32_t from = 1; from <= b.max(); from += kBlock) {
        const int32_t rows = std::min(kBlock, b.max() - from + 1);
        if (std::memcmp(b.libraryStateAddress(from), kEmptyRows, static_cast<size_t>(rows) * sizeof(int16_t)) == 0) continue;
        for (int32_t i = from; i < from + rows; ++i)
            if (b.zustand(i) != 0) b.deleteRow(i);
    }
    auto& cells = ctx.GrooveZellen;
    for (size_t from = 0; from < cells.size(); from += kBlock) {
        const size_t n = std::min<size_t>(kBlock, cells.size() - from);
        if (std::memcmp(&cells[from], kEmptyCells, n * sizeof(cells[0])) != 0)
            std::memset(static_cast<void*>(&cells[from]), 0, n * sizeof(cells[0]));
    }
}

// Three contexts of one edition: the first read, its rewrite, and the fixed point.
std::array<std::unique_ptr<SongContext>, 3>& contexts(yx::core::EditionKind art) {
    static std::array<std::unique_ptr<SongContext>, 3> sets[2];
    auto& set = sets[art == yx::core::EditionKind::Rilo4 ? 1 : 0];
    if (!set[0])
        for (auto& c : set) {
            c = std::make_unique<SongContext>(yx::core::BuildEdition(art));
            c->svc = yx::song::testing::completeServices();
        }
    for (auto& c : set) empty(*c);
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& set = contexts(size % 2 != 0 ? yx::core::EditionKind::Rilo4 : yx::core::EditionKind::Rilo3);
    SongContext &a = *set[0], &b = *set[1], &c = *set[2];
    LibraryFromText(a, std::string(reinterpret_cast<const char*>(data), size));
    // A drum row named "[r2]" keeps the cells it held, so the first write may differ from the
    // next; from the first written file on, writing and reading is a fixed point.
    check(LibraryFromText(b, LibraryText(a)).status == LoadStatus::Complete, "a written library does not read back");
    const std::string text = LibraryText(b);
    check(LibraryFromText(c, text).status == LoadStatus::Complete, "a rewritten library does not read back");
    check(LibraryText(c) == text, "writing and reading is not a fixed point");
    return 0;
}
