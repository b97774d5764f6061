// Sample list speed: building and sorting a 24600-row library against std::sort of the same
// keys with the same comparison; drawing a full five-row page against the same number of
// plain tile-sized bitBlts; the picture cross-fade against memcpy of the same bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/testing/recording_list_ports.h"
#include "app/song/ui/tile_library.h"
#include "content/gfxtextures/textures.h"
#include "engine/sorter.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/draw/gdi.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;

// The number of library rows filled, and also the edition's table maximum, so rows 1 to kRows all
// fit.
constexpr int32_t kRows = 24600;

// Builds a Rilo3 song context and fills rows 1 to kRows with pseudo-random data; the fixed seed
// gives every run and every argument the same library.
std::unique_ptr<song::SongContext> bigLibrary() {
    core::Edition ed = core::BuildEdition(core::EditionKind::Rilo3);
    ed.SampleTabelleMax = kRows;
    auto ctx = std::make_unique<song::SongContext>(ed);
    std::mt19937 rng(24600);
    auto& b = ctx->library;
    for (int32_t i = 1; i <= kRows; ++i) {
        std::string name, name2;
        // The index is rng() % 10 into a ten-character literal, so the terminating zero is never
        // picked and names mix upper case, lower case and '*'.
        for (int c = 0; c < 10; ++c) name += static_cast<char>("aBcDe*fGhi"[rng() % 10]);
        for (int c = 0; c < 8; ++c) name2 += static_cast<char>('a' + rng() % 26);
        b.Name[static_cast<size_t>(i)] = name;
        b.Name2[static_cast<size_t>(i)] = name2;
        b.Gruppe[static_cast<size_t>(i)] = static_cast<int16_t>(1 + rng() % 12);
        b.Takte[static_cast<size_t>(i)] = static_cast<int32_t>(1 + rng() % 16);
        // The width follows the bar count at 48 pixels a bar, e.g. 5 bars give 240.
        b.Breite[static_cast<size_t>(i)] = b.Takte[static_cast<size_t>(i)] * 48;
        // Only every third row inside the user range gets origin 5; all other rows keep the
        // default.
        if (i >= song::kUserFrom && i <= song::kUserTo && i % 3 == 0) b.Herkunft[static_cast<size_t>(i)] = 5;
        b.setLibraryState(i, 1);
    }
    return ctx;
}

void BM_BuildAndSort(benchmark::State& state) {
    // The argument selects the sort kind, with 1, 2, 4 and 8 as registered below.
    const auto art = static_cast<int16_t>(state.range(0));
    auto ctx = bigLibrary();
    song::ui::testing::RecordingPorts quiet;  // the list is only built and sorted here: nothing is drawn or asked
    song::ui::SampleList list(*ctx, {quiet, quiet, quiet, quiet, quiet, quiet});
    std::vector<std::string> keys;
    for (int32_t i = 1; i <= kRows; ++i)
        keys.push_back(ctx->library.Name[static_cast<size_t>(i)] + ctx->library.Name2[static_cast<size_t>(i)]);
    std::vector<std::string> work;
    bench::runWithReference(
        state,
        [&] {
            // Each pass builds the list and then sorts it, so build and sort are measured
            // together.
            list.SampleListeAufbauen(0);
            list.AlleListenSortieren(art);
            benchmark::DoNotOptimize(list.SampleListe.data());
        },
        [&] {
            // The keys are copied afresh each pass so that std::sort never receives the previous
            // pass's sorted output.
            work = keys;
            std::sort(work.begin(), work.end(),
                      [](const std::string& a, const std::string& b) { return engine::compareFolded(a, b) < 0; });
            benchmark::DoNotOptimize(work.data());
        });
}
BENCHMARK(BM_BuildAndSort)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window: tiles copied from the drawing library's context into a page surface.
struct PageWindow : song::ui::ListWindow {
    // Both contexts stay 0 until BM_FullPage assigns them.
    gdi::HDC tileDc = 0, pageDc = 0;
    bool soundGroupPageShown() const override { return true; }
    bool mainPageShown() const override { return false; }
    void copyListBackground() override {}
    void copyTile(int32_t x, int32_t y, int32_t w, int32_t h) override {
        // Every tile copies from the tile context's origin, so only the size and the page position
        // differ from tile to tile.
        gdi::bitBlt(pageDc, x, y, w, h, tileDc, 0, 0, gdi::SRCCOPY);
    }
    void invalidateListArea() override {}
    void hourglass(bool) override {}
    void erasePointer() override {}
};

void BM_FullPage(benchmark::State& state) {
    // The textures in a private root.
    std::string pattern = (std::filesystem::temp_directory_path() / "yx_bench_tilesXXXXXX").string();
    // mkdtemp rewrites the XXXXXX in pattern's own buffer and returns null on failure; in that
    // case the benchmark is skipped.
    char* folder = mkdtemp(pattern.data());
    if (!folder || !sys::configureRoot(folder)) {
        state.SkipWithError("no root folder");
        return;
    }
    sys::createFolderTree("C:\\prog");
    // The texture files are written under C:\prog inside the configured root, so the fixed paths
    // passed to the texture loader below resolve.
    for (const auto& f : content::tileTextureFiles()) sys::writeFileAtomic("C:\\prog\\" + f.name, f.bytes.data(), f.bytes.size());
    constexpr int32_t kHeight = 30;
    const gdi::HDC tileDc = GFX_SampleInit(kHeight, 2560, 3, 2, 0, "Arial", 8);
    GFX_SampleAddTexturePair("C:\\prog\\texture.bmp", "C:\\prog\\texture2.bmp", "C:\\prog\\rilo3.pal", 12, 25, 112);
    GFX_SampleAddTexturePair("C:\\prog\\texturea.bmp", "", "C:\\prog\\rilo3a.pal", 6, 15, 112);
    GFX_SampleAddTexturePair("C:\\prog\\textureb.bmp", "C:\\prog\\texturb2.bmp", "C:\\prog\\rilo3b.pal", 1, 15, 112);
    auto page = gdi::makeSurface(1280, 960, 24);
    PageWindow window;
    window.tileDc = tileDc;
    window.pageDc = gdi::createSurfaceDC(page);
    auto ctx = bigLibrary();
    ctx->TaktBreite = 48;
    // Arg 1: the kept tile pictures; arg 0: every tile drawn afresh through the library.
    song::ui::LibraryTileDrawing tiles;
    if (state.range(0) != 0) tiles.useContext(tileDc);
    song::ui::testing::RecordingPorts quiet;  // no slider, box, menu or session is reached while drawing
    song::ui::SampleList list(*ctx, {window, tiles, quiet, quiet, quiet, quiet});
    list.setGeometry({20, 500, 1100, 4, kHeight, 0, 0});
    list.SampleListeAufbauen(0);
    list.AlleListenSortieren(1);
    // One unmeasured draw fills KachelAnzahl, KachelX, KachelY and tileWidth, which the reference
    // reads, so both sides cover the same tiles.
    list.SampleListeZeichnen(0);
    const int32_t tilesDrawn = list.KachelAnzahl;
    bench::runWithReference(
        state, [&] { list.SampleListeZeichnen(0); },
        [&] {
            // Each tile is blitted at its drawn position and width from the tile context's origin,
            // the same copy that copyTile makes.
            for (int32_t k = 0; k < tilesDrawn; ++k)
                gdi::bitBlt(window.pageDc, list.KachelX[static_cast<size_t>(k)], list.KachelY[static_cast<size_t>(k)],
                            list.tileWidth[static_cast<size_t>(k)], kHeight, tileDc, 0, 0, gdi::SRCCOPY);
        });
    // The counter reports how many tiles one page draw copies.
    state.counters["tiles"] = tilesDrawn;
    gdi::deleteDC(window.pageDc);
    GFX_SampleClose();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the benchmark.
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_FullPage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AnimationPhase(benchmark::State& state) {
    constexpr int32_t kSide = 400;
    const gdi::HDC swap = GFX_AnimationSwapInit(kSide, kSide);
    // A picture holding both looks side by side, as a picture slot holds it.
    const int32_t w = 2 * kSide, h = kSide;
    // info is a 40-byte bitmap info header in the standard layout: the size at 0, the width at 4,
    // the height at 8, the planes at 12 and the bit count at 14.
    std::vector<uint8_t> info(40, 0);
    const auto put32 = [&](size_t at, int32_t v) { std::memcpy(&info[at], &v, 4); };
    put32(0, 40), put32(4, w), put32(8, h);
    info[12] = 1, info[14] = 24;
    // dibStride pads each row to a multiple of 4 bytes; here 800 pixels at 24 bits give 2400 bytes
    // a row, so 960000 bytes for 400 rows.
    std::vector<uint8_t> bits(gdi::dibStride(w, 24) * static_cast<size_t>(h));
    // i * 7 truncated to a byte gives a varying byte pattern rather than a constant fill.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 7);
    // The reference copies exactly as many bytes as the swap context's surface holds.
    const size_t bytes = gdi::dcSurface(swap)->byteSize();
    std::vector<uint8_t> from(bytes, 5), to(bytes);
    bench::runWithReference(
        state, [&] { GFX_AnimationPhase(bits.data(), w, h, info.data(), 0, 0, kSide, 0, kSide, kSide, 50); },
        [&] {
            std::memcpy(to.data(), from.data(), bytes);
            // ClobberMemory keeps the compiler from dropping the copy as unused.
            benchmark::ClobberMemory();
        });
    GFX_SampleClose();
}
BENCHMARK(BM_AnimationPhase)->UseManualTime();

}  // namespace
