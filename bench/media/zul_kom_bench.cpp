// zul_kom's stepping decode of a 60 s stereo MP3 into a WAV (SoundPlay, SoundSchritt(0) until
// 1000, SoundSchritt(1000)) against a plain libmpg123 decode loop of the same file into
// memory in the same run (ratio_to_reference, target <= 1.10). realtime_factor is the 60 s of
// sound over the subject's time, as context. The MP3 is made once by the program's own
// encoding front.
#include <benchmark/benchmark.h>

#include <mpg123.h>

#include <string>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "bench/gui/bench_root.h"
#include "outside/zul_kom/tests/mp3_maker.h"
#include "outside/zul_kom/zul_kom.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;

constexpr int kSeconds = 60;

// The plain decode: every frame of the file through mpg123_read into one buffer.
size_t plainDecode(const std::string& native) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return 0;
    size_t total = 0;
    if (mpg123_open(h, native.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t got = 0;
        int r = MPG123_OK;
        while (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
            r = mpg123_read(h, buffer.data(), buffer.size(), &got);
            total += got;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return total;
}

void BM_ZulKomStepDecode(benchmark::State& state) {
    bench::useTempRoot("yx-zulkombench", {"c:\\in\\"});
    const std::string wav = "c:\\in\\tone.wav", mp3 = "c:\\in\\tone.mp3", out = "c:\\in\\back.wav";
    if (!sys::fileExists(mp3)) {
        if (!zulkom::testing::writeWav(wav, zulkom::testing::tone(44100 * kSeconds, 2, 44100), 2, 44100) ||
            !zulkom::testing::encodeMp3(wav, mp3, 192)) {
            state.SkipWithError("no MP3 from the encoding front");
            return;
        }
    }
    const std::string native = *sys::toNative(mp3);
    bool failed = false;
    size_t plainBytes = 0;
    bench::runWithReference(
        state,
        [&] {
            if (SoundPlay(mp3.c_str(), 0, out.c_str()) != 1) failed = true;
            while (SoundSchritt(0) < 1000) {
            }
            SoundSchritt(1000);
            if (SoundGetError() != 0) failed = true;
        },
        [&] { plainBytes = plainDecode(native); });
    if (failed) state.SkipWithError("the decode failed");
    state.counters["wav_bytes"] = static_cast<double>(sys::fileSizeOf(out).value_or(0));
    state.counters["plain_bytes"] = static_cast<double>(plainBytes);
    const double perOp = state.counters["ms_per_op"];
    state.counters["realtime_factor"] = perOp > 0 ? kSeconds * 1000.0 / perOp : 0;
}
BENCHMARK(BM_ZulKomStepDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
