// Drives both mix readers, the first-generation reader and the info readers over arbitrary
// bytes and checks what the song model promises after any read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/core/mix_format_ids.h"
#include "app/song/fuzz/mix_fuzz_support.h"
#include "app/song/mix_file.h"

namespace {

using namespace yx::song;
namespace mix_format = yx::core::mix_format;

// Aborts with the message, so the fuzzer records the input as a crash.
void check(bool ok, const char* was) {
    if (!ok) {
        std::fprintf(stderr, "mix fuzz: %s\n", was);
        std::abort();
    }
}

// Runs after any read, even a damaged one, over tracks 0..SpurenMax: the count is within
// kMaxPlacements, a -1 position follows the last used slot, and each used slot has a present
// library row.
void invariants(const SongContext& ctx) {
    for (int32_t t = 0; t <= ctx.ed().SpurenMax; ++t) {
        const Spur& s = ctx.Spuren[t];
        check(s.Anzahl >= 0 && s.Anzahl <= kMaxPlacements, "count out of range");
        check(s.Slots[s.Anzahl].Pos == -1, "sentinel missing");
        for (int32_t i = 0; i < s.Anzahl; ++i) {
            const Platzierung& p = s.Slots[i];
            check(p.Pos >= 0 && p.Pos <= kMaxTick, "position out of range");
            // Strictly ascending, so two placements never share a tick on one track.
            check(i == 0 || s.Slots[i - 1].Pos < p.Pos, "positions not ascending");
            check(p.SampleNr >= 1 && p.SampleNr <= ctx.library.max(), "sample number out of range");
            check(ctx.library.zustand(p.SampleNr) != 0, "placement of an empty row");
        }
    }
}

// An empty title or composer is saved as "-".
std::string savedBytes(const std::string& name) { return name.empty() ? "-" : name; }

// Compares the song as read with the song read back from its own save; slots past Anzahl are not
// compared.
bool equal(const SongContext& a, const SongContext& b) {
    for (int32_t t = 0; t <= a.ed().SpurenMax; ++t) {
        const Spur& x = a.Spuren[t];
        const Spur& y = b.Spuren[t];
        if (x.Anzahl != y.Anzahl) return false;
        for (int32_t i = 0; i < x.Anzahl; ++i)
            if (!(x.Slots[i] == y.Slots[i])) return false;
    }
    // Title and composer are compared in saved form, since the re-read sees "-" where the first
    // had nothing.
    return a.Header.Tempo == b.Header.Tempo && savedBytes(a.Header.Titel) == b.Header.Titel &&
           savedBytes(a.Header.Autor) == b.Header.Autor &&
           a.Header.Pan == b.Header.Pan && a.Header.Lautstaerke == b.Header.Lautstaerke && a.Drums == b.Drums &&
           // A store text under 7 characters reads back as the defaults.
           (a.Store->wholeText().size() < 7 || a.Store->wholeText() == b.Store->wholeText());
}

// Files may appear only inside the two extraction folders; they are removed after each run.
void onlyInExtraction() {
    namespace fs = std::filesystem;
    // fuzzRoot is where "c:" points, so every file a read writes lands under it.
    const fs::path rootFolder = fuzz::fuzzRoot();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(rootFolder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = fs::relative(it->path(), rootFolder, ec).string();
        bool permitted = rel.rfind("MIXWAVES/", 0) == 0 || rel.rfind("old/MIXWAVES/", 0) == 0;
        check(permitted, "file written outside the extraction folder");
    }
    fs::remove_all(rootFolder / "MIXWAVES", ec);
    fs::remove_all(rootFolder / "old", ec);
}

// Picks the edition whose context reads the file from the id in its first two bytes; unknown ids
// go to Rilo3, or to Rilo4 on the second pass.
EditionKind editionFor(uint16_t id, bool second) {
    switch (id) {
        case mix_format::VimsaYaxo2:
        case mix_format::VimsaYaxo: return EditionKind::Vimsa;
        case mix_format::KolboYaxo2:
        case mix_format::KolboYaxo: return EditionKind::Kolbo;
        case mix_format::SpecialYaxo2: return EditionKind::Special;
        case mix_format::RiloYaxo4: return EditionKind::Rilo4;
        default: return second ? EditionKind::Rilo4 : EditionKind::Rilo3;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    StoreSource q(data, size);
    // The info readers and the first-generation title are called only to exercise them; their
    // results are not checked.
    MixTitelLesen(q);
    MixAutorLesen(q);
    MixFormatName(q);
    firstGenerationTitle(q);
    for (bool form : {false, true}) {
        MixReader r(q);
        nex(r, form);
        MixTextLesen(r);
    }
    // Little-endian id from bytes 0 and 1, e.g. 0x34 0x12 gives 0x1234; shorter inputs get 0 and
    // fall to the default case.
    uint16_t id = size >= 2 ? static_cast<uint16_t>(data[0] | data[1] << 8) : 0;
    for (bool second : {false, true}) {
        // Only the two older Rilo ids get a second pass, read by the Rilo4 context.
        if (second && id != mix_format::RiloYaxo3 && id != mix_format::RiloYaxo2) break;
        EditionKind art = editionFor(id, second);
        SongContext& a = fuzz::reused(art, 0);
        ReadResult r = MixDateiLesen(a, q, "c:\\old\\");
        invariants(a);
        // Only a read that was complete and reached the end has to survive a save and a re-read.
        if (r.reachedEnd && r.status == ReadStatus::Complete) {
            StoreSink s;
            check(writeMixTo(a, s, 0), "a complete read does not save");
            SongContext& b = fuzz::reused(art, 1);
            StoreSource q2(s.dataBytes);
            ReadResult r2 = MixDateiLesen(b, q2, "c:\\old\\");
            check(r2.reachedEnd, "a re-saved song does not read back");
            invariants(b);
            check(equal(a, b), "a re-saved song reads back different");
            // Each context is emptied with its own read's result, so the next input meets both as
            // fuzzContext made them.
            fuzz::clearAfterRead(b, r2);
        }
        fuzz::clearAfterRead(a, r);
        // Checked after each pass; the extraction folders are then removed before the next.
        onlyInExtraction();
    }
    return 0;
}
