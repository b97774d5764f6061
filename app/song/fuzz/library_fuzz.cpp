// Feeds arbitrary bytes to the library state reader. Besides memory safety it checks that
// what was read writes out as a file that reads back whole and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/song/library_state.h"
#include "app/song/song_model.h"

namespace {

yx::ui::Edition kleineEdition() {
    yx::ui::Edition ed = yx::ui::BuildEdition(yx::ui::EditionArt::Rilo3);
    ed.SampleTabelleMax = 10300;  // past the drum range, small enough to build per input
    return ed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const yx::ui::Edition ed = kleineEdition();
    yx::song::SongContext a(ed);
    yx::song::BibliothekAusText(a, std::string(reinterpret_cast<const char*>(data), size));
    // A drum row named "[r2]" keeps the cells it held, so the first write may differ from the
    // next; from the first written file on, writing and reading is a fixed point.
    yx::song::SongContext b(ed);
    if (yx::song::BibliothekAusText(b, yx::song::BibliothekText(a)).status != yx::song::LadeStatus::Vollstaendig)
        std::abort();
    const std::string text = yx::song::BibliothekText(b);
    yx::song::SongContext c(ed);
    if (yx::song::BibliothekAusText(c, text).status != yx::song::LadeStatus::Vollstaendig) std::abort();
    if (yx::song::BibliothekText(c) != text) std::abort();
    return 0;
}
