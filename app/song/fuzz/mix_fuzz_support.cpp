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
    auto ctx = std::make_unique<SongContext>(editionBauen(art));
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

}  // namespace yx::song::fuzz
