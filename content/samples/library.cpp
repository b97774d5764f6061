// Library building and the shipped index.
#include "content/samples/library.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "app/song/library_state.h"
#include "content/samples/recipes.h"
#include "content/samples/speech.h"
#include "engine/codec/zul_codec.h"

namespace yx::demo {

Library buildLibrary(const LibraryOptions& opt) {
    Library lib;
    lib.frame = frameForTempo(opt.bpm);
    lib.dataWord = opt.dataWord;
    CatalogueOptions co;
    co.bpm = opt.bpm;
    co.rilo4HyperKeys = opt.rilo4HyperKeys;
    const std::vector<Entry> cat = buildCatalogue(co);

    std::string why;
    if (!speechReady(&why)) {
        lib.error = why;
        return lib;
    }

    std::vector<std::vector<uint8_t>> images(cat.size());
    std::vector<double> seconds(cat.size(), 0.0);
    auto make = [&](size_t i) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<int16_t> pcm = renderEntry(cat[i], lib.frame);
        // The info text is the key, never a path of the machine that built it.
        images[i] = encodeAtDecodedLevel(pcm, cat[i].key);
        seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // The speech library keeps state from one call to the next, so the spoken entries are
    // made first, one after the other in number order: the same bytes in every run.
    for (size_t i = 0; i < cat.size(); ++i) {
        if (!usesSpeech(cat[i])) continue;
        make(i);
        if (activeRmsDb(engine::zulDecodeFile(images[i])) < -60.0) {
            lib.error = "espeak-ng produced no sound for \"" + std::string(cat[i].phrase) + "\" (" + cat[i].key + ")";
            return lib;
        }
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < cat.size();
             i = next.fetch_add(1, std::memory_order_relaxed))
            if (hasAudio(cat[i]) && !usesSpeech(cat[i])) make(i);
    };
    std::vector<std::thread> pool;
    for (int j = 1; j < std::max(1, opt.jobs); ++j) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (opt.timing) {
        std::map<std::string, double> perRecipe;
        for (size_t i = 0; i < cat.size(); ++i) perRecipe[cat[i].key.substr(0, 2)] += seconds[i];
        for (const auto& [k, v] : perRecipe) std::fprintf(stderr, "  %s %.2f s\n", k.c_str(), v);
    }

    for (size_t i = 0; i < cat.size(); ++i) {
        LibraryRow r;
        r.entry = cat[i];
        if (hasAudio(cat[i])) {
            std::vector<uint8_t>& archive = inKitArchive1(cat[i]) ? lib.kitArchive1 : lib.mainArchive;
            r.offset = uint32_t(archive.size());
            r.size = uint32_t(images[i].size());
            archive.insert(archive.end(), images[i].begin(), images[i].end());
        }
        lib.rows.push_back(std::move(r));
    }
    return lib;
}

std::string kitArchivePath(const std::string& dataWord) { return "C:\\Yaxo\\zul\\" + dataWord + "sk1"; }

void libraryIntoSong(const Library& lib, song::SongContext& ctx) {
    for (const LibraryRow& r : lib.rows) {
        const Entry& e = r.entry;
        if (!ctx.Bib.valid(e.nr)) continue;
        const size_t n = size_t(e.nr);
        ctx.Bib.Datei[n] = e.key;
        ctx.Bib.Name[n] = e.name;
        ctx.Bib.Name2[n] = e.name2;
        ctx.Bib.Takte[n] = e.takte;
        ctx.Bib.Gruppe[n] = e.gruppe;
        ctx.Bib.Offset[n] = int32_t(r.offset);
        ctx.Bib.Groesse[n] = int32_t(r.size);
        ctx.Bib.Breite[n] = e.takte * ctx.TaktBreite;
        ctx.Bib.setZustand(e.nr, e.zustand);
        if (e.nr >= song::kDrumFrom && e.nr <= song::kDrumTo) ctx.GrooveZellen[size_t(e.nr - song::kDrumFrom)] = e.cells;
    }
}

bool indexIntoSong(const Library& lib, song::SongContext& ctx) {
    for (const LibraryRow& r : lib.rows)
        if (!ctx.Bib.valid(r.entry.nr) || r.entry.nr == 0) return false;
    libraryIntoSong(lib, ctx);
    ctx.LibHeader.SchnellHilfe = false;
    ctx.LibHeader.KitArchivPfad1 = kitArchivePath(lib.dataWord);
    return true;
}

std::string indexText(const Library& lib, const song::Edition& ed) {
    song::SongContext ctx(ed);
    return indexIntoSong(lib, ctx) ? song::LibraryText(ctx) : std::string();
}

std::vector<uint8_t> metronomeZul(const Frame& f) { return encodeAtDecodedLevel(renderMetronome(f), "metro"); }

}  // namespace yx::demo
