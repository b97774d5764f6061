// make_demo_library: synthesises the demo sample library and writes it into a stage tree:
//   <stage>/Yaxo/zul/<word>, <word>.inf, <word>sk1, <stage>/Yaxo/Yaxo/metro.zul,
//   <stage>/mix/Start.mix (and, for the default edition, NightDrive.mix, SundayGroove.mix, and
//   VimsaStart.mix, the start mix in the Vimsa edition's format).
// Options: --stage DIR (required), --work DIR (private scratch folder, required),
// --edition rilo3|kolbo, --rilo4 (also Hyper keys for the Rilo4 edition), --jobs N,
// --preview DIR (WAV renders of the mixes, for listening), --entry KEY (with --preview: also
// that entry as a WAV; may be given more than once).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

}  // namespace

int main(int argc, char** argv) {
    std::string stage, work, preview, editionName = "rilo3";
    bool rilo4 = false, timing = false;
    int jobs = 2;
    std::vector<std::string> entryKeys;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--stage") stage = value();
        else if (a == "--work") work = value();
        else if (a == "--preview") preview = value();
        else if (a == "--edition") editionName = value();
        else if (a == "--rilo4") rilo4 = true;
        else if (a == "--timing") timing = true;
        else if (a == "--entry") entryKeys.push_back(value());
        else if (a == "--jobs") jobs = std::max(1, std::atoi(value().c_str()));
        else return fail("unknown argument " + a);
    }
    if (stage.empty() || work.empty()) return fail("usage: make_demo_library --stage DIR --work DIR [--edition rilo3|kolbo] [--rilo4] [--jobs N] [--preview DIR]");
    const bool kolbo = editionName == "kolbo";
    if (!kolbo && editionName != "rilo3") return fail("unknown edition " + editionName);
    const song::Edition ed = demo::editionFor(kolbo ? song::EditionArt::Kolbo : song::EditionArt::Rilo3);

    const auto t0 = std::chrono::steady_clock::now();
    demo::LibraryOptions opt;
    opt.bpm = ed.BasisTempo;
    opt.dataWord = kolbo ? "kolbo30" : "rilo30";
    opt.rilo4HyperKeys = rilo4 && !kolbo;
    opt.jobs = jobs;
    opt.timing = timing;
    const demo::Library lib = demo::buildLibrary(opt);
    if (!lib.error.empty()) return fail(lib.error);
    song::SongContext index(ed);
    if (!demo::indexIntoSong(lib, index)) return fail("a catalogue number lies outside the library table");

    // Everything goes below the stage folder given, nowhere else.
    const fs::path root = fs::absolute(stage);
    std::error_code ec;
    for (const char* d : {"Yaxo/zul", "Yaxo/Yaxo", "mix"}) fs::create_directories(root / d, ec);
    fs::create_directories(work, ec);
    const fs::path zul = root / "Yaxo/zul";
    if (!writeFile(zul / opt.dataWord, lib.mainArchive) || !writeFile(zul / (opt.dataWord + "sk1"), lib.kitArchive1) ||
        !writeFile(root / "Yaxo/Yaxo/metro.zul", demo::metronomeZul(lib.frame)) ||
        !writeFile(root / "Yaxo/Yaxo/logo.wav", samplegen::makeWav(demo::renderLogo(), samplegen::WavFormat{})))
        return fail("cannot write into " + root.string());

    // The index and the mixes go through the program's writers on the stage as drive C:;
    // the user sample that one of them embeds lies in the private work folder as drive D:.
    if (!sys::configureRoot(root.string())) return fail("cannot use " + root.string() + " as drive C:");
    if (!song::BibliothekSpeichern(index, "c:\\Yaxo\\zul\\" + opt.dataWord + ".inf").isOk())
        return fail("cannot write the index into " + root.string());
    sys::mapDrive('d', fs::absolute(work).string());
    const demo::Frame userFrame = lib.frame;
    const std::vector<uint8_t> userWav =
        samplegen::makeWav(demo::renderUserSample(userFrame), samplegen::WavFormat{});
    if (!writeFile(fs::absolute(work) / "SundayKeys.wav", userWav)) return fail("cannot write the user sample");
    std::string mixError;
    const auto mixes = demo::buildDemoMixes(lib, ed, "d:\\SundayKeys.wav", mixError);
    if (mixes.empty()) return fail(mixError.empty() ? "no demo mix was built" : mixError);
    for (const auto& m : mixes)
        if (song::MixDateiSchreiben(*m.song, "c:\\mix\\" + m.file, m.mitSamples) != -1)
            return fail("cannot write the mix " + m.file);
    // The Vimsa edition reads only mixes of its own format: its start mix, the same song,
    // written by that edition.
    if (!kolbo) {
        const auto vimsa = demo::buildDemoMixes(lib, demo::editionFor(song::EditionArt::Vimsa), "d:\\SundayKeys.wav", mixError);
        if (vimsa.empty() || vimsa.front().file != "Start.mix") return fail("no Vimsa start mix was built: " + mixError);
        if (song::MixDateiSchreiben(*vimsa.front().song, "c:\\mix\\VimsaStart.mix", vimsa.front().mitSamples) != -1)
            return fail("cannot write the Vimsa start mix");
    }

    if (!preview.empty()) {
        fs::create_directories(preview, ec);
        std::vector<std::vector<int16_t>> decoded(size_t(song::kUserFrom) + 6000);
        for (const auto& r : lib.rows) {
            if (!demo::hasAudio(r.entry) || size_t(r.entry.nr) >= decoded.size()) continue;
            const auto& ar = demo::inKitArchive1(r.entry) ? lib.kitArchive1 : lib.mainArchive;
            decoded[size_t(r.entry.nr)] =
                engine::zulDecodeFile(std::span<const uint8_t>(ar.data() + r.offset, r.size));
        }
        for (const auto& r : lib.rows)
            for (const std::string& k : entryKeys)
                if (r.entry.key == k && !decoded[size_t(r.entry.nr)].empty() &&
                    !writeFile(fs::path(preview) / (k + ".wav"),
                               samplegen::makeWav(decoded[size_t(r.entry.nr)], samplegen::WavFormat{})))
                    return fail("cannot write the preview of " + k);
        decoded[song::kUserFrom] = demo::renderUserSample(userFrame);
        for (const auto& m : mixes) {
            const auto rr = demo::renderOffline(*m.song, lib.frame, [&](int32_t nr) -> const std::vector<int16_t>* {
                return nr > 0 && size_t(nr) < decoded.size() && !decoded[size_t(nr)].empty() ? &decoded[size_t(nr)]
                                                                                               : nullptr;
            });
            const fs::path out = fs::path(preview) / (m.file.substr(0, m.file.size() - 4) + ".wav");
            if (!writeFile(out, samplegen::makeWav(rr.mono, samplegen::WavFormat{})))
                return fail("cannot write the preview " + out.string());
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("demo library %s: %zu rows, %zu + %zu archive bytes, %zu mixes, %.1f s\n", opt.dataWord.c_str(),
                lib.rows.size(), lib.mainArchive.size(), lib.kitArchive1.size(), mixes.size(), secs);
    return 0;
}
