// ALoad of a 1024x768 24-bit picture, plain and SZDD, against reading the file's bytes.
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "engine/pictures/pictures.h"
#include "platform/gui/draw/lz.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

std::vector<uint8_t> bigBmp() {
    const int32_t w = 1024, h = 768;
    const size_t stride = static_cast<size_t>(w) * 3, size = 54 + stride * h;
    std::vector<uint8_t> f(size, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    f[26] = 1;
    f[28] = 24;
    std::mt19937 rng(5);
    for (size_t i = 54; i < size; ++i) f[i] = static_cast<uint8_t>(rng() >> 24);
    return f;
}

void load(benchmark::State& state, bool szdd) {
    auto root = std::filesystem::temp_directory_path() / ("yx_pictures_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    yx::sys::configureRoot(root.string());
    auto plain = bigBmp();
    auto bytes = szdd ? yx::gdi::szddCompressLiteral(plain.data(), plain.size()) : plain;
    std::string path = "c:\\big.bmp";
    yx::sys::writeFileAtomic(path, bytes.data(), bytes.size());
    PictureSlotRecord r{};
    std::memset(r.fileName, 0, sizeof r.fileName);
    std::memcpy(r.fileName, path.data(), path.size());
    yx::bench::runWithReference(
        state,
        [&] {
            ALoad(&r);
            AClose(r.hdc);
        },
        [&] { benchmark::DoNotOptimize(yx::sys::readWholeFile(path)); });
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void BM_ALoadPlain(benchmark::State& state) { load(state, false); }
void BM_ALoadSzdd(benchmark::State& state) { load(state, true); }
BENCHMARK(BM_ALoadPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ALoadSzdd)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
