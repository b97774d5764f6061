#include "app/song/fuzz/mix_fuzz_support.h"

#include <cstdlib>
#include <filesystem>

#include "app/song/mix_file.h"
#include "platform/sys/paths.h"

namespace yx::song::fuzz {

const std::string& fuzzWurzel() {
    static const std::string wurzel = [] {
        std::string vorlage = std::filesystem::temp_directory_path().string() + "/yx-songfuzz-XXXXXX";
        char* p = mkdtemp(vorlage.data());
        std::string w = p ? std::string(p) : std::string();
        if (!w.empty()) sys::configureRoot(w);
        return w;
    }();
    return wurzel;
}

std::unique_ptr<SongContext> fuzzKontext(EditionArt art) {
    fuzzWurzel();
    auto ctx = std::make_unique<SongContext>(BuildEdition(art));
    ctx->dienste.waveDauer = [](const std::string& path) { return DateiLaenge(path); };
    ctx->dienste.freieBytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 30); };
    ctx->dienste.schoepferText = "fuzz";
    Bibliothek& b = ctx->Bib;
    for (int32_t n = 1; n < kDrumVon; ++n) {
        b.Takte[n] = 1 + n % 4;
        b.setZustand(n, 2);
    }
    for (int32_t n = 13000; n <= b.max(); n += 7) {
        b.Takte[n] = 2;
        b.setZustand(n, 9);
    }
    return ctx;
}

SongContext& wiederverwendet(EditionArt art, int slot) {
    static std::unique_ptr<SongContext> kontexte[5][2];
    auto& k = kontexte[static_cast<int>(art)][slot & 1];
    if (!k) k = fuzzKontext(art);
    for (int32_t n = kDrumVon; n <= kUserBis; ++n)
        if (k->Bib.zustand(n) != 0) k->Bib.zeileLoeschen(n);
    for (auto& z : k->GrooveZellen) z.fill(0);
    for (Spur& s : k->Spuren) {
        s.Anzahl = 0;
        s.Slots[0] = Platzierung{};
    }
    k->LetzterImportOrdner.clear();
    k->BibliothekGeaendert = 0;
    return *k;
}

}  // namespace yx::song::fuzz
