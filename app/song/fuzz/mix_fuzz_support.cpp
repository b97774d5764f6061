#include "app/song/fuzz/mix_fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/song/mix_file.h"
#include "app/song/testing/complete_services.h"
#include "fuzz/harness_files.h"
#include "platform/sys/paths.h"

namespace yx::song::fuzz {

const std::string& fuzzRoot() { return fuzzing::harnessRoot("songfuzz"); }

std::unique_ptr<SongContext> fuzzContext(EditionKind art) {
    fuzzRoot();
    auto ctx = std::make_unique<SongContext>(BuildEdition(art));
    ctx->svc = testing::completeServices();
    ctx->svc.creatorText = "fuzz";
    Bibliothek& b = ctx->library;
    for (int32_t n = 1; n < kDrumFrom; ++n) {
        b.Takte[n] = 1 + n % 4;
        b.setLibraryState(n, 2);
    }
    for (int32_t n = 13000; n <= b.max(); n += 7) {
        b.Takte[n] = 2;
        b.setLibraryState(n, 9);
    }
    return ctx;
}

SongContext& reused(EditionKind art, int slot) {
    static std::unique_ptr<SongContext> contexts[5][2];
    auto& k = contexts[static_cast<int>(art)][slot & 1];
    if (!k) k = fuzzContext(art);
    return *k;
}

void clearAfterRead(SongContext& ctx, const ReadResult& r) {
    // A refused file was turned away at its first words: nothing was taken into the song.
    if (r.status == ReadStatus::Refused) return;
    // The state column compared a block at a time: most of the range stays empty, and a byte
    // compare costs far less than the row-by-row test (the fuzz build traces every compare).
    static const int16_t kEmpty[256] = {};
    Bibliothek& b = ctx.library;
    for (int32_t from = kDrumFrom; from <= kUserTo; from += 256) {
        const int32_t rows = std::min<int32_t>(256, kUserTo - from + 1);
        if (std::memcmp(b.libraryStateAddress(from), kEmpty, static_cast<size_t>(rows) * sizeof(int16_t)) == 0) continue;
        for (int32_t n = from; n < from + rows; ++n) {
            if (b.zustand(n) == 0) continue;
            b.deleteRow(n);
            // A groove's cells are written only with its row.
            if (n <= kDrumTo) ctx.GrooveZellen[static_cast<size_t>(n - kDrumFrom)] = {};
        }
    }
    for (Spur& s : ctx.Spuren) {
        s.Anzahl = 0;
        s.Slots[0] = Platzierung{};
    }
    ctx.LetzterImportOrdner.clear();
    ctx.BibliothekGeaendert = false;
}

}  // namespace yx::song::fuzz
