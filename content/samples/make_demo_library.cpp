// make_demo_library: synthesises the demo sample libraries of every edition and writes them
// into a stage tree, side by side:
//   <stage>/Yaxo/zul/rilo30, rilo30sk1, rilo30.inf        the 140 BPM library (Rilo3)
//   <stage>/Yaxo/zul/vimsa30, rilo40 (+ "sk1")             links to it, each with its own index
//   <stage>/Yaxo/zul/kolbo30, kolbo30sk1, kolbo30.inf      the 90 BPM library (Kolbo)
//   <stage>/Yaxo/zul/syaxo20, syaxo20sk1, syaxo20.inf      the special edition's styles
//   <stage>/Yaxo/Yaxo/metro.zul, logo.wav
//   <stage>/mix/<each edition's demo mixes>
// Options: --stage DIR (required), --work DIR (private scratch folder, required), --jobs N,
// --editions LIST (comma-separated rilo3, vimsa, rilo4, kolbo, special; all by default),
// --cache DIR (sounds kept from earlier runs with the same inputs are read instead of made;
// a run of every edition then drops the ones it did not use),
// --timing (time per key prefix), --preview DIR (WAV renders of the mixes, for listening;
// their levels on stdout), --entry KEY (with --preview: also that entry of the 140 BPM library
// as a WAV; may be given more than once).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "app/song/library_state.h"
#include "app/song/mix_file.h"
#include "content/samples/library.h"
#include "content/samples/mixes.h"
#include "content/samples/recipes.h"
#include "content/samplegen/wav_writer.h"
#include "engine/codec/zul_codec.h"
#include "platform/sys/paths.h"

namespace fs = std::filesystem;
using namespace yx;

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "make_demo_library: %s\n", why.c_str());
    return 1;
}

// Writes through a sibling and a rename, so an interrupted build never leaves half a file.
bool writeFile(const fs::path& path, const void* data, size_t n) {
    const fs::path tmp = path.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), std::streamsize(n));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}
bool writeFile(const fs::path& path, const std::vector<uint8_t>& b) { return writeFile(path, b.data(), b.size()); }

// A relative link beside its target, replacing whatever had the name.
bool linkTo(const fs::path& link, const std::string& target) {
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(target, link, ec);
    return !ec;
}

struct EditionLibrary {
    song::EditionKind art;
    const char* option;
    demo::Library lib;
};

// The decoded samples of a library's rows, read from whichever built library's archive holds
// each (for the previews).
class Decoder {
  public:
    explicit Decoder(const std::map<std::string, const demo::Library*>& byWord) : byWord_(byWord) {}
    const std::vector<int16_t>* operator()(const demo::Library& lib, int32_t nr) {
        const auto key = std::pair{lib.dataWord, nr};
        if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
        for (const demo::LibraryRow& r : lib.rows) {
            if (r.entry.nr != nr || r.size == 0) continue;
            const std::vector<uint8_t>* archive = bytesOf(lib, r.entry.state);
            if (!archive || size_t(r.offset) + r.size > archive->size()) return nullptr;
            return &(cache_[key] = engine::zulDecodeFile(std::span<const uint8_t>(archive->data() + r.offset, r.size)));
        }
        return nullptr;
    }

  private:
    const std::vector<uint8_t>* bytesOf(const demo::Library& lib, int16_t state) const {
        const std::string& word = state == demo::kSharedArchive140 ? lib.sharedWord140
                                  : state == demo::kSharedArchive90 ? lib.sharedWord90
                                  : state == demo::kKitArchive1 && !lib.sharedWord140.empty() ? lib.sharedWord140
                                                                                               : lib.dataWord;
        const auto it = byWord_.find(word);
        if (it == byWord_.end()) return nullptr;
        return state == demo::kKitArchive1 ? &it->second->kitArchive1 : &it->second->mainArchive;
    }
    const std::map<std::string, const demo::Library*>& byWord_;
    std::map<std::pair<std::string, int32_t>, std::vector<int16_t>> cache_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string stage, work, preview, cacheFolder, editionList = "rilo3,vimsa,rilo4,kolbo,special";
    bool timing = false;
    int jobs = 2;
    std::vector<std::string> entryKeys;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--stage") stage = value();
        else if (a == "--work") work = value();
        else if (a == "--preview") preview = value();
        else if (a == "--editions") editionList = value();
        else if (a == "--cache") cacheFolder = value();
        else if (a == "--timing") timing = true;
        else if (a == "--entry") entryKeys.push_back(value());
        else if (a == "--jobs") jobs = std::max(1, std::atoi(value().c_str()));
        else return fail("unknown argument " + a);
    }
    if (stage.empty() || work.empty())
        return fail("usage: make_demo_library --stage DIR --work DIR [--editions rilo3,vimsa,rilo4,kolbo,special] "
                    "[--jobs N] [--timing] [--cache DIR] [--preview DIR [--entry KEY]]");
    std::set<std::string> wanted;
    for (size_t a = 0; a <= editionList.size();) {
        const size_t b = std::min(editionList.find(',', a), editionList.size());
        if (b > a) wanted.insert(editionList.substr(a, b - a));
        a = b + 1;
    }
    for (const std::string& w : wanted)
        if (w != "rilo3" && w != "vimsa" && w != "rilo4" && w != "kolbo" && w != "special")
            return fail("unknown edition " + w);
    const bool need140 = wanted.count("rilo3") || wanted.count("vimsa") || wanted.count("rilo4") || wanted.count("special");
    const bool need90 = wanted.count("kolbo") || wanted.count("special");

    // Each tempo's library is made once; the editions at 140 BPM read it under their own
    // data words, the special edition shares its sounds.
    const auto t0 = std::chrono::steady_clock::now();
    demo::ImageCache cache(cacheFolder);
    demo::Library at140, at90;
    if (need140) {
        at140 = demo::buildLibrary({140, "rilo30", jobs, timing, &cache});
        if (!at140.error.empty()) return fail(at140.error);
    }
    if (need90) {
        at90 = demo::buildLibrary({90, "kolbo30", jobs, timing, &cache});
        if (!at90.error.empty()) return fail(at90.error);
    }
    std::vector<EditionLibrary> editions;
    if (wanted.count("rilo3")) editions.push_back({song::EditionKind::Rilo3, "rilo3", demo::editionView(at140, "rilo30", false)});
    if (wanted.count("vimsa")) editions.push_back({song::EditionKind::Vimsa, "vimsa", demo::editionView(at140, "vimsa30", false)});
    if (wanted.count("rilo4")) editions.push_back({song::EditionKind::Rilo4, "rilo4", demo::editionView(at140, "rilo40", true)});
    if (wanted.count("kolbo")) editions.push_back({song::EditionKind::Kolbo, "kolbo", demo::editionView(at90, "kolbo30", false)});
    demo::Library special;
    if (wanted.count("special")) {
        special = demo::buildSpecialLibrary(at140, at90, jobs, timing, &cache);
        if (!special.error.empty()) return fail(special.error);
        editions.push_back({song::EditionKind::Special, "special", demo::editionView(special, "syaxo20", false)});
    }

    // Everything goes below the stage folder given, nowhere else.
    const fs::path root = fs::absolute(stage);
    std::error_code ec;
    for (const char* d : {"Yaxo/zul", "Yaxo/Yaxo", "mix"}) fs::create_directories(root / d, ec);
    fs::create_directories(work, ec);
    const fs::path zul = root / "Yaxo/zul";
    for (const demo::Library* lib : {&at140, &at90})
        if (!lib->dataWord.empty() && (!writeFile(zul / lib->dataWord, lib->mainArchive) ||
                                       !writeFile(zul / (lib->dataWord + "sk1"), lib->kitArchive1)))
            return fail("cannot write the archives into " + root.string());
    for (const EditionLibrary& e : editions) {
        const std::string& word = e.lib.dataWord;
        if (word == at140.dataWord || word == at90.dataWord) continue;
        // The special edition's own sounds in its own archive, its kit archive the 140 BPM
        // library's; the other editions at 140 BPM read that library's archives.
        const bool own = e.art == song::EditionKind::Special;
        if (own ? !writeFile(zul / word, special.mainArchive) : !linkTo(zul / word, at140.dataWord))
            return fail("cannot write the archive " + word);
        if (!linkTo(zul / (word + "sk1"), at140.dataWord + "sk1")) return fail("cannot link the kit archive of " + word);
    }
    const demo::Frame clickFrame = demo::frameForTempo(140);
    if (!writeFile(root / "Yaxo/Yaxo/metro.zul", demo::metronomeZul(clickFrame)) ||
        !writeFile(root / "Yaxo/Yaxo/logo.wav", samplegen::makeWav(demo::renderLogo(), samplegen::WavFormat{})))
        return fail("cannot write into " + root.string());

    // The indexes and the mixes go through the program's writers on the stage as drive C:;
    // the user sample that one of them embeds lies in the private work folder as drive D:.
    if (!sys::configureRoot(root.string())) return fail("cannot use " + root.string() + " as drive C:");
    sys::mapDrive('d', fs::absolute(work).string());
    const std::vector<uint8_t> userWav =
        samplegen::makeWav(demo::renderUserSample(clickFrame), samplegen::WavFormat{});
    if (!writeFile(fs::absolute(work) / "SundayKeys.wav", userWav)) return fail("cannot write the user sample");
    std::map<std::string, std::vector<demo::DemoMix>> mixesOf;
    size_t mixCount = 0;
    for (const EditionLibrary& e : editions) {
        const song::Edition ed = demo::editionFor(e.art);
        song::SongContext index(ed);
        if (!demo::indexIntoSong(e.lib, index)) return fail("a catalogue number lies outside the library table of " + ed.Name);
        // A link of an earlier layout (the index of another word) must not be written through.
        fs::remove(zul / (e.lib.dataWord + ".inf"), ec);
        if (!song::BibliothekSpeichern(index, "c:\\Yaxo\\zul\\" + e.lib.dataWord + ".inf").isOk())
            return fail("cannot write the index of " + e.lib.dataWord);
        std::string mixError;
        auto mixes = demo::buildDemoMixes(e.lib, ed, "d:\\SundayKeys.wav", mixError);
        if (mixes.empty()) return fail("no demo mix for the edition " + std::string(e.option) + ": " + mixError);
        for (const auto& m : mixes)
            if (!song::MixDateiSchreiben(*m.song, "c:\\mix\\" + m.file, m.mitSamples))
                return fail("cannot write the mix " + m.file);
        mixCount += mixes.size();
        mixesOf[e.option] = std::move(mixes);
    }

    if (!preview.empty()) {
        fs::create_directories(preview, ec);
        std::map<std::string, const demo::Library*> byWord;
        for (const demo::Library* lib : {&at140, &at90, &special})
            if (!lib->dataWord.empty()) byWord[lib->dataWord] = lib;
        for (const EditionLibrary& e : editions)
            byWord.emplace(e.lib.dataWord, e.art == song::EditionKind::Kolbo ? &at90 : &at140);
        Decoder decode(byWord);
        for (const std::string& k : entryKeys)
            for (const auto& r : at140.rows)
                if (r.entry.key == k) {
                    const auto* pcm = decode(at140, r.entry.nr);
                    if (pcm && !writeFile(fs::path(preview) / (k + ".wav"), samplegen::makeWav(*pcm, samplegen::WavFormat{})))
                        return fail("cannot write the preview of " + k);
                }
        const std::vector<int16_t> user = demo::renderUserSample(clickFrame);
        for (const EditionLibrary& e : editions)
            for (const auto& m : mixesOf[e.option]) {
                const auto rr = demo::renderOffline(*m.song, demo::frameForTempo(m.song->ed().BasisTempo),
                                                   [&](int32_t nr) -> const std::vector<int16_t>* {
                                                       if (nr == song::kUserFrom && m.mitSamples) return &user;
                                                       return decode(e.lib, nr);
                                                   });
                const fs::path out = fs::path(preview) / (m.file.substr(0, m.file.size() - 4) + ".wav");
                if (!writeFile(out, samplegen::makeWav(rr.mono, samplegen::WavFormat{})))
                    return fail("cannot write the preview " + out.string());
                int peak = 0;
                for (int16_t v : rr.mono) peak = std::max(peak, std::abs(int(v)));
                std::printf("  %-18s RMS %.1f dBFS, peak %.1f dBFS, %zu saturated\n", m.file.c_str(),
                            demo::activeRmsDb(rr.mono), 20 * std::log10(std::max(1, peak) / 32768.0), rr.saturated);
            }
    }
    if (wanted.size() == 5) cache.dropUnused();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("demo libraries: %zu editions (rilo30 %zu, kolbo30 %zu, syaxo20 %zu rows; %zu + %zu + %zu archive bytes), "
                "%zu mixes, %zu sounds from the cache, %.1f s\n",
                editions.size(), at140.rows.size(), at90.rows.size(), special.rows.size(), at140.mainArchive.size(),
                at90.mainArchive.size(), special.mainArchive.size(), mixCount, cache.found(), secs);
    return 0;
}
