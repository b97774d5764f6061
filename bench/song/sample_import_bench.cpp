// SampleImportieren of a new file into a user range with 2790 rows in use, against the file
// work an import cannot avoid done plainly in the same run (ratio_to_reference, target <= 2):
// an existence and size query, an 80-byte read of the header and a case-insensitive scan of
// the 2800 paths of the range. The sample length comes from the header through the WAV
// header reader, as the engine's length query reads it. After each import its row is
// deleted again (counted with the import), so every pass imports into the same range.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/testing/complete_services.h"
#include "bench/gui/bench_ratio.h"
#include "bench/gui/bench_root.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace {

using namespace yx::song;


// The data size from the first 80 bytes of an open file, as the engine's length query reads it.
int32_t headerLength(int32_t handle, int64_t) {
    uint8_t b[80];
    const int64_t n = yx::sys::fileReadAt(handle, 0, b, sizeof b);
    if (n <= 0) return 0;
    const yx::wav::HeaderInfo h = yx::wav::readHeader(std::span<const uint8_t>(b, static_cast<size_t>(n)));
    return h.status == yx::wav::HeaderStatus::Ok ? static_cast<int32_t>(h.dataSize) : 0;
}

void BM_SampleImportRatio(benchmark::State& state) {
    yx::bench::useTempRoot("yx-importbench", {"c:\\in\\"});
    auto ctx = std::make_unique<SongContext>(BuildEdition(EditionKind::Rilo3));
    ctx->svc = yx::song::testing::completeServices();
    ctx->svc.openWaveLength = headerLength;
    Bibliothek& b = ctx->library;
    // 2790 rows of the user range in use, each with its own path and names.
    constexpr int32_t kInUse = 2790;
    for (int32_t n = kUserFrom; n < kUserFrom + kInUse; ++n) {
        b.Pfad[n] = "c:\\samples\\user\\take " + std::to_string(n) + ".wav";
        b.Name[n] = "Take " + std::to_string(n);
        b.Name2[n] = "";
        b.Takte[n] = 1;
        b.setLibraryState(n, 99);
    }
    // One second of 16-bit stereo sound (its samples are never read).
    const std::string path = "c:\\in\\New Take.wav";
    {
        const auto h = yx::wav::canonicalHeader(yx::wav::pcmFormat(44100, 2, 16), 176400);
        std::vector<uint8_t> file(h.begin(), h.end());
        file.resize(file.size() + 176400);
        if (!yx::sys::writeFileAtomic(path, file.data(), file.size())) {
            state.SkipWithError("cannot write the sample");
            return;
        }
    }
    const std::string native = *yx::sys::toNative(path);
    int32_t row = 0, found = 0;
    yx::bench::runWithReference(
        state,
        [&] {
            row = SampleImportieren(*ctx, path, "New Take", "", 0, 12);
            b.deleteRow(row);
        },
        [&] {
            struct stat st{};
            if (::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
                uint8_t h[80];
                benchmark::DoNotOptimize(::read(fd, h, sizeof h));
                ::close(fd);
            }
            found = 0;
            for (int32_t n = kUserFrom; n <= kUserTo; ++n)
                if (!b.Pfad[n].empty() && ::strcasecmp(b.Pfad[n].c_str(), path.c_str()) == 0) found = n;
            benchmark::DoNotOptimize(found);
        });
    state.counters["row"] = row;
}
BENCHMARK(BM_SampleImportRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
