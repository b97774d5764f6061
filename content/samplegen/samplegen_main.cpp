// samplegen <folder>: writes a small set of demo samples (WAV and .zul) into a folder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "content/samplegen/zul_writer.h"

namespace {

bool writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace yx::samplegen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplegen <folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const Samples tone = sine(44100, 440.0, 16000.0);
    const Samples groove = musicLike(44100 * 4, 7);
    bool ok = writeFile(dir / "tone440.wav", makeWav(tone, {1, 16, 44100}));
    ok = ok && writeFile(dir / "tone440_stereo.wav", makeWav(interleave(tone, tone), {2, 16, 44100}));
    ok = ok && writeFile(dir / "groove.wav", makeWav(groove, {1, 16, 44100}));
    ok = ok && writeFile(dir / "groove.zul", makeZul(groove, "groove.zul"));
    if (!ok) {
        std::fprintf(stderr, "samplegen: could not write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
