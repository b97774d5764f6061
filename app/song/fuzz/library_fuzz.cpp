// Feeds arbitrary bytes to the library state reader. Besides memory safety it checks that
// what was read writes out as a file that reads back whole and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/song/library_state.h"
#include "app/song/song_model.h"

namespace {

yx::core::Edition smallEdition() {
    yx::core::Edition ed = yx::core::BuildEdition(yx::core::EditionArt::Rilo3);
    ed.SampleTabelleMax = 10300;  // past the drum range, small enough to build per input
    return ed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const yx::core::Edition ed = smallEdition();
    yx::song::SongContext a(ed);
    yx::song::LibraryFromText(a, std::string(reinterpret_cast<const char*>(data), size));
    // A drum row named "[r2]" keeps the cells it held, so the first write may differ from the
    // next; from the first written file on, writing and reading is a fixed point.
    yx::song::SongContext b(ed);
    if (yx::song::LibraryFromText(b, yx::song::LibraryText(a)).status != yx::song::LoadStatus::Complete)
        std::abort();
    const std::string text = yx::song::LibraryText(b);
    yx::song::SongContext c(ed);
    if (yx::song::LibraryFromText(c, text).status != yx::song::LoadStatus::Complete) std::abort();
    if (yx::song::LibraryText(c) != text) std::abort();
    return 0;
}
