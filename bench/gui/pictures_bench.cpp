// ALoad of a 1024x768 24-bit picture, plain and SZDD, and the SZDD expansion alone, each
// against one read() of the whole file into a buffer of its size (the plain reference). The
// old reference (the file service's whole-file read) is kept beside it for continuity.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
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

// The plain reference: open, one read() of the file's size, close.
std::vector<uint8_t> oneRead(const std::string& file) {
    std::vector<uint8_t> out;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        out.resize(size_t(st.st_size));
        const ssize_t k = ::read(fd, out.data(), out.size());
        out.resize(k > 0 ? size_t(k) : 0);
    }
    ::close(fd);
    return out;
}

double bestOf(int n, const std::function<void()>& f) {
    double best = 1e30;
    for (int i = 0; i < n; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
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
    const std::string native = yx::sys::toNative(path).value_or(std::string());
    yx::bench::runWithReference(
        state,
        [&] {
            ALoad(&r);
            AClose(r.hdc);
        },
        [&] { benchmark::DoNotOptimize(oneRead(native)); });
    // Continuity: the old reference, the file service's whole-file read.
    const double oldRef = bestOf(5, [&] { benchmark::DoNotOptimize(yx::sys::readWholeFile(path)); });
    const double oneReadBest = bestOf(5, [&] { benchmark::DoNotOptimize(oneRead(native)); });
    state.counters["old_ref_whole_file_read_over_one_read"] = oldRef / oneReadBest;
    state.SetLabel("reference: one read() of the file");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

void BM_ALoadPlain(benchmark::State& state) { load(state, false); }
void BM_ALoadSzdd(benchmark::State& state) { load(state, true); }
// The SZDD expansion alone (literal groups, what the picture writer makes, and a stream of
// back references) against one read() of the compressed file.
void BM_SzddExpand(benchmark::State& state) {
    auto root = std::filesystem::temp_directory_path() / ("yx_szdd_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    const auto plain = bigBmp();
    std::vector<uint8_t> bytes;
    if (state.range(0) != 1) {
        bytes = yx::gdi::szddCompressLiteral(plain.data(), plain.size());
    } else {
        // Every group: two literals and six references of 3 to 18 bytes.
        bytes = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 0, 0, 0, 0};
        std::mt19937 rng(3);
        uint32_t expanded = 0;
        while (expanded < plain.size()) {
            bytes.push_back(0x03);
            bytes.push_back(uint8_t(rng()));
            bytes.push_back(uint8_t(rng()));
            expanded += 2;
            for (int i = 0; i < 6; ++i) {
                const uint8_t lengthCode = uint8_t(rng() % 16);
                bytes.push_back(uint8_t(rng()));
                bytes.push_back(uint8_t((rng() & 0xF0) | lengthCode));
                expanded += lengthCode + 3u;
            }
        }
        for (int i = 0; i < 4; ++i) bytes[10 + size_t(i)] = uint8_t(expanded >> (8 * i));
    }
    const std::string file = (root / "packed.bin").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    yx::bench::runWithReference(
        state,
        [&] {
            const auto packed = oneRead(file);
            if (state.range(0) != 2) {
                benchmark::DoNotOptimize(yx::gdi::szddExpand(packed.data(), packed.size()));
                return;
            }
            // The byte-at-a-time loop into a buffer of the stated size: the expansion as it
            // was, for the before/after comparison in one run.
            size_t at = 0;
            yx::gdi::SzddReader r([&](uint8_t* buf, size_t want) {
                const size_t k = std::min(want, packed.size() - at);
                std::memcpy(buf, packed.data() + at, k);
                at += k;
                return k;
            });
            if (!r.open()) return;
            std::vector<uint8_t> out(r.expandedLength());
            benchmark::DoNotOptimize(r.readBytewise(out.data(), out.size()));
        },
        [&] { benchmark::DoNotOptimize(oneRead(file)); });
    const char* labels[] = {"literal groups; reference: one read() of the compressed file",
                            "back references; reference: one read() of the compressed file",
                            "literal groups, byte loop; reference: one read() of the compressed file"};
    state.SetLabel(labels[state.range(0)]);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_SzddExpand)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ALoadPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ALoadSzdd)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
