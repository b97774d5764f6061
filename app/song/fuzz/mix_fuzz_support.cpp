#include "app/song/fuzz/mix_fuzz_support.h"

#include <cstdlib>
#include <filesystem>

#include "app/song/mix_file.h"
#include "platform/sys/paths.h"

namespace yx::song::fuzz {

const std::string& fuzzRoot() {
    static const std::string rootFolder = [] {
        std::string templateText = std::filesystem::temp_directory_path().string() + "/yx-songfuzz-XXXXXX";
        char* p = mkdtemp(templateText.data());
        std::string w = p ? std::string(p) : std::string();
        if (!w.empty()) sys::configureRoot(w);
        return w;
    }();
    return rootFolder;
}

std::unique_ptr<SongContext> fuzzContext(EditionArt art) {
    fuzzRoot();
    auto ctx = std::make_unique<SongContext>(BuildEdition(art));
    ctx->svc.waveDauer = [](const std::string& path) { return DateiLaenge(path); };
    ctx->svc.freeBytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 30); };
    ctx->svc.creatorText = "fuzz";
    Bibliothek& b = ctx->Bib;
    for (int32_t n = 1; n < kDrumFrom; ++n) {
        b.Takte[n] = 1 + n % 4;
        b.setZustand(n, 2);
    }
    for (int32_t n = 13000; n <= b.max(); n += 7) {
        b.Takte[n] = 2;
        b.setZustand(n, 9);
    }
    return ctx;
}

SongContext& reused(EditionArt art, int slot) {
    static std::unique_ptr<SongContext> contexts[5][2];
    auto& k = contexts[static_cast<int>(art)][slot & 1];
    if (!k) k = fuzzContext(art);
    for (int32_t n = kDrumFrom; n <= kUserTo; ++n)
        if (k->Bib.zustand(n) != 0) k->Bib.deleteRow(n);
    for (auto& z : k->GrooveZellen) z.fill(0);
    for (Spur& s : k->Spuren) {
        s.Anzahl = 0;
        s.Slots[0] = Platzierung{};
    }
    k->LetzterImportOrdner.clear();
    k->BibliothekGeaendert = false;
    return *k;
}

}  // namespace yx::song::fuzz
