// Writes the seed corpus of the mix fuzz target with the product writer: one song per
// edition, a song with embedded samples, grooves and trims, and the older formats.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/song/fuzz/mix_fuzz_support.h"
#include "app/song/mix_file.h"
#include "app/song/tests/mix_bytes.h"
#include "platform/sys/files.h"

using namespace yx::song;

namespace {

// Writes the bytes as one file in the corpus folder, replacing any file of that name.
void store(const std::filesystem::path& ordner, const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream out(ordner / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Builds a song on a fresh fuzz context and returns the bytes writeMixTo produced; rich adds a
// trimmed placement, an imported sample and a drum row with groove cells.
std::vector<uint8_t> song(EditionKind art, bool rich) {
    auto ctx = fuzz::fuzzContext(art);
    ctx->Header.Titel = "Seed";
    ctx->Header.Autor = "Fuzz";
    ctx->Store->SetMixParameter("BOOU", "1");
    ctx->PlatzierungEinfuegen(0, 0, 5);
    ctx->PlatzierungEinfuegen(0, 256, 2005);
    // Row 13000 is the first of the every-seventh range fuzzContext fills, so it is present.
    ctx->PlatzierungEinfuegen(1, 128, 13000);
    if (rich) {
        // Slots[1] of track 0 is the placement at 256.
        ctx->Spuren[0].Slots[1].Rechts = 16;
        ctx->Spuren[0].Slots[1].Volume = 7;
        std::vector<uint8_t> wav(1200, 0x11);
        // "c:" maps to the fuzz root, so the wave lands in the temporary folder.
        yx::sys::writeFileAtomic("c:\\seed.wav", wav.data(), wav.size());
        int16_t u = SampleImportieren(*ctx, "c:\\seed.wav", "seed", "wav", 0, 12);
        ctx->PlatzierungEinfuegen(2, 0, u);
        Bibliothek& b = ctx->library;
        b.Name[7200] = "Beat";
        b.Takte[7200] = 1;
        b.setLibraryState(7200, 10);
        ctx->GrooveZellen[0] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
        ctx->PlatzierungEinfuegen(ctx->ed().DrumSpur, 64, 7200);
    }
    StoreSink s;
    writeMixTo(*ctx, s, rich ? -1 : 0);
    return s.dataBytes;
}

}  // namespace

// Exits with 2 unless exactly one folder is given.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: song_seedgen <corpus folder>\n");
        return 2;
    }
    std::filesystem::path ordner(argv[1]);
    std::filesystem::create_directories(ordner);
    store(ordner, "rilo3.mix", song(EditionKind::Rilo3, false));
    store(ordner, "rilo3_rich.mix", song(EditionKind::Rilo3, true));
    store(ordner, "rilo4.mix", song(EditionKind::Rilo4, false));
    store(ordner, "kolbo.mix", song(EditionKind::Kolbo, false));
    store(ordner, "vimsa.mix", song(EditionKind::Vimsa, false));
    store(ordner, "special.mix", song(EditionKind::Special, false));
    // Older formats come from the test builder, one file per id, named after it.
    for (uint32_t id : {2185u, 2585u, 4585u}) {
        testing::OldOptions o;
        o.id = id;
        store(ordner, "old" + std::to_string(id) + ".mix", testing::buildOldMix(o));
    }
    store(ordner, "first2568.mix", testing::buildFirstGeneration(2568, 2568, "Title"));
    store(ordner, "first2567.mix", testing::buildFirstGeneration(2567, 2567, "Plain"));
    std::error_code ec;
    // Removes the temporary root, seed wave included; the error_code keeps a failure from
    // throwing.
    std::filesystem::remove_all(fuzz::fuzzRoot(), ec);
    return 0;
}
