// Library building and the shipped index.
#include "content/samples/library.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "content/samples/recipes.h"
#include "content/samples/speech.h"
#include "engine/codec/zul_codec.h"
#include "platform/kit/text_output.h"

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

std::string indexText(const Library& lib) {
    kit::TextOutput out;
    bool ok = true;
    auto item = [&](const kit::Variant& v) {
        ok = out.write(v).isOk() && ok;
        out.endRecord();
    };
    // Header: only the quick-help flag, the kit archive path and the section word are set;
    // empty items leave the program's start-up values in place.
    item(std::string());
    item(std::string());
    item(kit::Variant::boolean(false));
    for (int i = 4; i <= 7; ++i) item(std::string());
    item(kitArchivePath(lib.dataWord));
    for (int i = 9; i <= 13; ++i) item(std::string());
    item(std::string("[SAMPLES]"));
    for (const LibraryRow& r : lib.rows) {
        const Entry& e = r.entry;
        item(kit::Long(e.nr));
        item(kit::Long(e.zustand));
        item(e.key);
        item(kit::Long(int32_t(r.offset)));
        item(kit::Long(int32_t(r.size)));
        item(e.name);
        item(e.name2);
        item(kit::Long(e.takte));
        item(kit::Long(e.gruppe));
        if (e.nr >= kGrooveFirst && e.nr <= 10199) {
            for (int c = 0; c < 16; ++c)
                ok = out.write(kit::Long(e.cells[size_t(c)])).isOk() && ok;
            out.endRecord();
        } else {
            item(std::string());  // Pfad: archive rows have none
        }
        item(kit::Long(0));       // Herkunft
        item(std::string());      // closing empty item
    }
    return ok ? out.take() : std::string();
}

std::vector<uint8_t> metronomeZul(const Frame& f) { return encodeAtDecodedLevel(renderMetronome(f), "metro"); }

}  // namespace yx::demo
