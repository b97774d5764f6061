// samplegen <folder>: writes a small set of demo samples (WAV and .zul) into a folder.
// samplegen --fuzz-corpus <folder>: writes the sample readers' seed corpus (WAV files in
// their odd forms, .zul files and hand-built code streams).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "content/samplegen/zul_writer.h"
#include <string>
#include <vector>

namespace {

// Success is read from the stream state after the write; an empty byte vector still leaves an
// empty file.
bool writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// Every seed is derived from one 3000-frame musicLike signal with seed 5, so the corpus comes out
// the same on each run.
int writeCorpus(const std::filesystem::path& dir) {
    using namespace yx::samplegen;
    std::error_code ec;
    // A folder that cannot be created shows up as a failed writeFile below, which returns 1.
    std::filesystem::create_directories(dir, ec);
    const Samples s = musicLike(3000, 5);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    seeds.emplace_back("canonical.wav", makeWav(s, {1, 16, 44100}));
    // interleave(s, s) doubles the value count to 6000, two per frame.
    seeds.emplace_back("stereo8_11025.wav", makeWav(interleave(s, s), {2, 8, 11025}));
    WavOddities chunks;
    // Each WavOddities value is built separately, so each seed file differs from canonical.wav
    // only in the fields set on it.
    chunks.fmtLength18 = chunks.listBeforeData = chunks.factBeforeData = true;
    seeds.emplace_back("chunks.wav", makeWav(s, {2, 16, 22050}, chunks));
    WavOddities noData;
    noData.noDataChunk = true;
    seeds.emplace_back("nodata.wav", makeWav(s, {1, 16, 44100}, noData));
    WavOddities sizes;
    sizes.riffSizeFactor = 1.11;
    sizes.dataSizeExtra = 70000;
    seeds.emplace_back("sizes.wav", makeWav(s, {1, 16, 44100}, sizes));
    WavOddities notPcm;
    notPcm.formatTag = 3;
    seeds.emplace_back("float.wav", makeWav(s, {1, 16, 44100}, notPcm));
    WavOddities cut;
    cut.truncateTo = 200;
    seeds.emplace_back("cut.wav", makeWav(s, {1, 16, 44100}, cut));
    seeds.emplace_back("music.zul", makeZul(s, "music.zul"));
    // A hand-built stream that chains the builder's define, play, single and raw steps, so one
    // file holds several step kinds, including a definition at 255 that is played right after.
    seeds.emplace_back("stream.zul", ZulStreamBuilder("s", 400, 10)
                                         .define(5, {129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139})
                                         .play(6).play(7).single(1).define(255, {200, 201, 202, 203, 204})
                                         .play(255).raw({250, 3})
                                         .build());
    // Passes 0xFFFFFFF0, close to the 32-bit maximum, as the builder's second argument, followed
    // by one play step.
    seeds.emplace_back("huge_count.zul", ZulStreamBuilder("h", 0xFFFFFFF0u, 0).play(0).build());
    // Stops at the first file that cannot be written and returns 1; files written before it stay.
    for (const auto& [name, bytes] : seeds) {
        if (!writeFile(dir / name, bytes)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace yx::samplegen;
    // Corpus mode needs exactly three arguments; otherwise any count other than two prints usage
    // and returns 2.
    if (argc == 3 && std::string(argv[1]) == "--fuzz-corpus") return writeCorpus(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplegen <folder> | samplegen --fuzz-corpus <folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // 44100 frames of a 440 Hz sine at amplitude 16000.
    const Samples tone = sine(44100, 440.0, 16000.0);
    // 4 × 44100 frames of the music-like signal with seed 7.
    const Samples groove = musicLike(44100 * 4, 7);
    bool ok = writeFile(dir / "tone440.wav", makeWav(tone, {1, 16, 44100}));
    // ok && short-circuits, so no later file is attempted after the first failed write.
    ok = ok && writeFile(dir / "tone440_stereo.wav", makeWav(interleave(tone, tone), {2, 16, 44100}));
    ok = ok && writeFile(dir / "groove.wav", makeWav(groove, {1, 16, 44100}));
    ok = ok && writeFile(dir / "groove.zul", makeZul(groove, "groove.zul"));
    if (!ok) {
        std::fprintf(stderr, "samplegen: could not write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
