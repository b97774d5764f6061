// Drives both mix readers, the first-generation reader and the info readers over arbitrary
// bytes and checks what the song model promises after any read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/song/fuzz/mix_fuzz_support.h"
#include "app/song/mix_file.h"

namespace {

using namespace yx::song;

void pruefen(bool ok, const char* was) {
    if (!ok) {
        std::fprintf(stderr, "mix fuzz: %s\n", was);
        std::abort();
    }
}

void invarianten(const SongContext& ctx) {
    for (int32_t t = 0; t <= ctx.ed().SpurenMax; ++t) {
        const Spur& s = ctx.Spuren[t];
        pruefen(s.Anzahl >= 0 && s.Anzahl <= kMaxPlatzierungen, "count out of range");
        pruefen(s.Slots[s.Anzahl].Pos == -1, "sentinel missing");
        for (int32_t i = 0; i < s.Anzahl; ++i) {
            const Platzierung& p = s.Slots[i];
            pruefen(p.Pos >= 0 && p.Pos <= kMaxTick, "position out of range");
            pruefen(i == 0 || s.Slots[i - 1].Pos < p.Pos, "positions not ascending");
            pruefen(p.SampleNr >= 1 && p.SampleNr <= ctx.Bib.max(), "sample number out of range");
            pruefen(ctx.Bib.zustand(p.SampleNr) != 0, "placement of an empty row");
        }
    }
}

// An empty title or composer is saved as "-".
std::string gespeichert(const std::string& name) { return name.empty() ? "-" : name; }

bool gleich(const SongContext& a, const SongContext& b) {
    for (int32_t t = 0; t <= a.ed().SpurenMax; ++t) {
        const Spur& x = a.Spuren[t];
        const Spur& y = b.Spuren[t];
        if (x.Anzahl != y.Anzahl) return false;
        for (int32_t i = 0; i < x.Anzahl; ++i)
            if (!(x.Slots[i] == y.Slots[i])) return false;
    }
    return a.Header.Tempo == b.Header.Tempo && gespeichert(a.Header.Titel) == b.Header.Titel &&
           gespeichert(a.Header.Autor) == b.Header.Autor &&
           a.Header.Pan == b.Header.Pan && a.Header.Lautstaerke == b.Header.Lautstaerke && a.Drums == b.Drums &&
           // A store text under 7 characters reads back as the defaults.
           (a.Store->ganzerText().size() < 7 || a.Store->ganzerText() == b.Store->ganzerText());
}

// Files may appear only inside the two extraction folders; they are removed after each run.
void nurInExtraktion() {
    namespace fs = std::filesystem;
    const fs::path wurzel = fuzz::fuzzWurzel();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(wurzel, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = fs::relative(it->path(), wurzel, ec).string();
        bool erlaubt = rel.rfind("MIXWAVES/", 0) == 0 || rel.rfind("old/MIXWAVES/", 0) == 0;
        pruefen(erlaubt, "file written outside the extraction folder");
    }
    fs::remove_all(wurzel / "MIXWAVES", ec);
    fs::remove_all(wurzel / "old", ec);
}

EditionArt editionFuer(uint16_t id, bool zweite) {
    switch (id) {
        case 2185: case 9586: return EditionArt::Vimsa;
        case 4585: case 9587: return EditionArt::Kolbo;
        case 10586: return EditionArt::Special;
        case 11585: return EditionArt::Rilo4;
        default: return zweite ? EditionArt::Rilo4 : EditionArt::Rilo3;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    SpeicherQuelle q(data, size);
    MixTitelLesen(q);
    MixAutorLesen(q);
    MixFormatName(q);
    ersteGenerationTitel(q);
    for (bool form : {false, true}) {
        MixLeser r(q);
        nex(r, form);
        MixTextLesen(r);
    }
    uint16_t id = size >= 2 ? static_cast<uint16_t>(data[0] | data[1] << 8) : 0;
    for (bool zweite : {false, true}) {
        if (zweite && id != 9585 && id != 2585) break;
        EditionArt art = editionFuer(id, zweite);
        SongContext& a = fuzz::wiederverwendet(art, 0);
        LeseErgebnis r = MixDateiLesen(a, q, "c:\\old\\");
        invarianten(a);
        if (r.ergebnis == -1 && r.status == LeseStatus::Vollstaendig) {
            SpeicherSenke s;
            pruefen(mixSchreibenNach(a, s, 0), "a complete read does not save");
            SongContext& b = fuzz::wiederverwendet(art, 1);
            SpeicherQuelle q2(s.dataBytes);
            LeseErgebnis r2 = MixDateiLesen(b, q2, "c:\\old\\");
            pruefen(r2.ergebnis == -1, "a re-saved song does not read back");
            invarianten(b);
            pruefen(gleich(a, b), "a re-saved song reads back different");
        }
        nurInExtraktion();
    }
    return 0;
}
