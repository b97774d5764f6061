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

namespace {

// Makes the .zul image of every entry with `make` set (each at its own tempo), the spoken
// ones first and in order, the rest on a pool of threads. Empty with the reason in error
// when the speech library cannot start or stays silent.
std::vector<std::vector<uint8_t>> renderImages(const std::vector<Entry>& cat, const std::vector<bool>& make, int jobs,
                                               bool timing, ImageCache* cache, std::string& error) {
    // One slot per catalogue entry; an entry not made keeps an empty image, which append treats as
    // a row without audio.
    std::vector<std::vector<uint8_t>> images(cat.size());
    std::string why;
    // Speech is checked before anything is made, so a missing speech library fails the build at
    // once.
    if (!speechReady(&why)) {
        error = why;
        return {};
    }
    std::vector<double> seconds(cat.size(), 0.0);
    // False when a phrase of the entry could not be spoken: nothing is kept for it then.
    auto render = [&](size_t i) {
        const auto t0 = std::chrono::steady_clock::now();
        // A cache hit skips synthesis, the speech failure check and the timing, so its seconds
        // stay 0.
        if (auto kept = cache ? cache->find(cat[i]) : std::nullopt) {
            images[i] = std::move(*kept);
            return true;
        }
        // Each entry is rendered at the frame of its own tempo, not at the library's.
        const std::vector<int16_t> pcm = renderEntry(cat[i], frameForTempo(cat[i].bpm));
        if (usesSpeech(cat[i])) {
            if (std::string failed = takeSpeechFailure(); !failed.empty()) {
                error = std::move(failed) + " (" + cat[i].key + ")";
                return false;
            }
        }
        // The info text is the key, never a path of the machine that built it.
        images[i] = encodeAtDecodedLevel(pcm, cat[i].key);
        // Stored only after the speech check has passed, so a failed phrase is never kept for
        // later runs.
        if (cache) cache->store(cat[i], images[i]);
        seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return true;
    };
    // The speech library keeps state from one call to the next, so the spoken entries are
    // made first, one after the other in number order: the same bytes in every run.
    for (size_t i = 0; i < cat.size(); ++i) {
        if (!make[i] || !usesSpeech(cat[i])) continue;
        if (!render(i)) return {};
        // Checked after cached images too: an active level below -60 dB counts as silent and stops
        // the build.
        if (activeRmsDb(engine::zulDecodeFile(images[i])) < -60.0) {
            error = "espeak-ng produced no sound for \"" + std::string(cat[i].phrase) + "\" (" + cat[i].key + ")";
            return {};
        }
    }
    // Each worker takes the next index from the shared counter; every index goes to exactly one
    // worker, which writes only its own images and seconds slots, so those need no lock, and the
    // joins below make the writes visible.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < cat.size();
             i = next.fetch_add(1, std::memory_order_relaxed))
            if (make[i] && !usesSpeech(cat[i])) render(i);
    };
    std::vector<std::thread> pool;
    // The calling thread is one of the workers: jobs 2 starts one extra thread, and jobs 0 or
    // below still runs one worker.
    for (int j = 1; j < std::max(1, jobs); ++j) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (timing) {
        std::map<std::string, double> perPrefix;
        // Grouped by the first two characters of the key.
        for (size_t i = 0; i < cat.size(); ++i) perPrefix[cat[i].key.substr(0, 2)] += seconds[i];
        for (const auto& [k, v] : perPrefix) std::fprintf(stderr, "  %s %.2f s\n", k.c_str(), v);
    }
    return images;
}

// The image goes to the end of its archive: with a 1000-byte main archive and a 300-byte image the
// row gets offset 1000, size 300, and the archive grows to 1300. Without an image, offset and size
// stay 0.
void append(Library& lib, const Entry& e, const std::vector<uint8_t>& image) {
    LibraryRow r;
    r.entry = e;
    if (!image.empty()) {
        std::vector<uint8_t>& archive = inKitArchive1(e) ? lib.kitArchive1 : lib.mainArchive;
        r.offset = uint32_t(archive.size());
        r.size = uint32_t(image.size());
        archive.insert(archive.end(), image.begin(), image.end());
    }
    lib.rows.push_back(std::move(r));
}

// Linear search returning the first row with that number, or null.
const LibraryRow* rowOf(const Library& lib, int nr) {
    for (const LibraryRow& r : lib.rows)
        if (r.entry.nr == nr) return &r;
    return nullptr;
}

}  // namespace

Library buildLibrary(const LibraryOptions& opt) {
    Library lib;
    lib.frame = frameForTempo(opt.bpm);
    lib.dataWord = opt.dataWord;
    CatalogueOptions co;
    co.bpm = opt.bpm;
    const std::vector<Entry> cat = buildCatalogue(co);
    std::vector<bool> make(cat.size());
    // Entries without audio are not made but still get a row.
    for (size_t i = 0; i < cat.size(); ++i) make[i] = hasAudio(cat[i]);
    const auto images = renderImages(cat, make, opt.jobs, opt.timing, opt.cache, lib.error);
    if (!lib.error.empty()) return lib;
    // Rows and archive bytes are appended in catalogue order after all rendering, so offsets never
    // depend on which thread finished first.
    for (size_t i = 0; i < cat.size(); ++i) append(lib, cat[i], images[i]);
    return lib;
}

Library buildSpecialLibrary(const Library& at140, const Library& at90, int jobs, bool timing, ImageCache* cache) {
    Library lib;
    // The frame follows the first style's tempo.
    lib.frame = frameForTempo(kStyles[0].bpm);
    lib.dataWord = "syaxo20";
    lib.sharedWord140 = at140.dataWord;
    lib.sharedWord90 = at90.dataWord;
    std::vector<Entry> e140, e90;
    for (const LibraryRow& r : at140.rows) e140.push_back(r.entry);
    for (const LibraryRow& r : at90.rows) e90.push_back(r.entry);
    const std::vector<SpecialEntry> special = buildSpecialCatalogue(e140, e90);
    std::vector<Entry> cat;
    std::vector<bool> make;
    for (const SpecialEntry& s : special) {
        cat.push_back(s.entry);
        // Shared entries are never made here; their bytes already lie in the other library's
        // archive.
        make.push_back(s.sharedFrom == 0 && hasAudio(s.entry));
    }
    const auto images = renderImages(cat, make, jobs, timing, cache, lib.error);
    if (!lib.error.empty()) return lib;
    for (size_t i = 0; i < special.size(); ++i) {
        const SpecialEntry& s = special[i];
        if (s.sharedFrom == 0) {
            append(lib, s.entry, images[i]);
            continue;
        }
        // State 5 reads from the 90 BPM library; any other shared state reads from the 140 BPM
        // one.
        const Library& from = s.entry.state == kSharedArchive90 ? at90 : at140;
        const LibraryRow* src = rowOf(from, s.sharedFrom);
        if (!src || src->size == 0) {
            lib.error = "the special edition shares " + s.entry.key + " with a row its library lacks";
            return lib;
        }
        LibraryRow r;
        r.entry = s.entry;
        // The offset points into the other library's main archive; nothing is added to this
        // library's archive.
        r.offset = src->offset;
        r.size = src->size;
        lib.rows.push_back(std::move(r));
    }
    return lib;
}

Library editionView(const Library& lib, const std::string& dataWord, bool rilo4HyperKeys) {
    Library v;
    v.frame = lib.frame;
    v.dataWord = dataWord;
    // Rows are copied but the archives are not, so the view carries no archive bytes.
    v.rows = lib.rows;
    v.sharedWord140 = lib.sharedWord140;
    v.sharedWord90 = lib.sharedWord90;
    v.error = lib.error;
    // Only Hyper rows whose key starts with "HYP" change: "HYP12" becomes "DAH12".
    if (rilo4HyperKeys) {
        const std::string from = kHyperPrefix;
        for (LibraryRow& r : v.rows)
            if (r.entry.recipe == Recipe::Hyper && r.entry.key.rfind(from, 0) == 0)
                r.entry.key = kHyperPrefixRilo4 + r.entry.key.substr(from.size());
    }
    return v;
}

std::string archivePath(const std::string& name) { return "C:\\Yaxo\\zul\\" + name; }
std::string kitArchivePath(const std::string& dataWord) { return archivePath(dataWord + "sk1"); }

void libraryIntoSong(const Library& lib, song::SongContext& ctx) {
    for (const LibraryRow& r : lib.rows) {
        const Entry& e = r.entry;
        // Rows the table cannot hold are skipped here; indexIntoSong refuses such a library before
        // calling this.
        if (!ctx.library.valid(e.nr)) continue;
        const size_t n = size_t(e.nr);
        ctx.library.Datei[n] = e.key;
        ctx.library.Name[n] = e.name;
        ctx.library.Name2[n] = e.name2;
        ctx.library.Takte[n] = e.bars;
        ctx.library.Gruppe[n] = e.group;
        ctx.library.Offset[n] = int32_t(r.offset);
        ctx.library.Groesse[n] = int32_t(r.size);
        // The width is the bar count times the context's bar width.
        ctx.library.Breite[n] = e.bars * ctx.TaktBreite;
        ctx.library.setLibraryState(e.nr, e.state);
        // Groove cells are copied only for numbers in the drum range, indexed from its first
        // number.
        if (e.nr >= song::kDrumFrom && e.nr <= song::kDrumTo) ctx.GrooveZellen[size_t(e.nr - song::kDrumFrom)] = e.cells;
    }
}

bool indexIntoSong(const Library& lib, song::SongContext& ctx) {
    // Every row is checked before any is written, so a false return leaves the context untouched;
    // number 0 is refused too.
    for (const LibraryRow& r : lib.rows)
        if (!ctx.library.valid(r.entry.nr) || r.entry.nr == 0) return false;
    libraryIntoSong(lib, ctx);
    ctx.LibHeader.SchnellHilfe = true;
    ctx.LibHeader.KitArchivPfad1 = kitArchivePath(lib.dataWord);
    // An empty shared word leaves that slot at the context's value.
    if (!lib.sharedWord140.empty()) ctx.LibHeader.KitArchivPfad2 = archivePath(lib.sharedWord140);
    if (!lib.sharedWord90.empty()) ctx.LibHeader.KitArchivPfad3 = archivePath(lib.sharedWord90);
    return true;
}

std::string indexText(const Library& lib, const song::Edition& ed) {
    song::SongContext ctx(ed);
    return indexIntoSong(lib, ctx) ? song::LibraryText(ctx) : std::string();
}

std::vector<uint8_t> metronomeZul(const Frame& f) { return encodeAtDecodedLevel(renderMetronome(f), "metro"); }

}  // namespace yx::demo
