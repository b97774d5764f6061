// The MP3 front against the lame command-line encoder on the same 60 s WAV, and the time
// mp3encStop needs to end a running job.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "utils/mp3enc/front.h"

namespace {

namespace sys = yx::sys;
using Clock = std::chrono::steady_clock;

// Length of the test WAV, and the numerator of both real-time factors.
constexpr int kSeconds = 60;
constexpr const char* kLame = "/usr/bin/lame";

// A private root with a 60 s stereo WAV of two tones and a little noise.
struct Material {
    std::string root;
    // A Windows-style path, which native() resolves under the configured root.
    std::string wav = "c:\\bench.wav";
    Material() {
        // mkdtemp replaces the XXXXXX in place; if it fails, root stays empty.
        std::string tmpl = (std::filesystem::temp_directory_path() / "yx-mp3bench-XXXXXX").string();
        root = mkdtemp(tmpl.data()) ? tmpl : std::string();
        sys::configureRoot(root);
        // 44100 × 60 = 2,646,000 frames, with two interleaved 16-bit samples each.
        const uint32_t frames = 44100u * kSeconds;
        std::vector<int16_t> pcm(frames * 2);
        uint32_t seed = 1;
        for (uint32_t i = 0; i < frames; ++i) {
            // A fixed linear congruential sequence keeps the noise the same on every run; (seed >>
            // 16) / 32768 - 1 lies in [-1, 1).
            seed = seed * 1664525u + 1013904223u;
            const double t = i / 44100.0;
            // The peak is at most 0.35 + 0.25 + 0.02 = 0.62, so v × 32767 stays inside int16_t.
            const double v = 0.35 * std::sin(2 * M_PI * 440 * t) + 0.25 * std::sin(2 * M_PI * 1000 * t) +
                             0.02 * ((seed >> 16) / 32768.0 - 1);
            pcm[2 * i] = static_cast<int16_t>(v * 32767);
            pcm[2 * i + 1] = static_cast<int16_t>(v * 30000);
        }
        // The four bytes after RIFF hold the size and are patched once the whole file is built.
        std::string bytes = "RIFF0000WAVEfmt ";
        auto put = [&bytes](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 255));
        };
        // fmt chunk: length 16, PCM format 1, 2 channels, 44100 Hz, 176400 bytes per second (44100
        // × 4), block align 4, 16 bits per sample.
        put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(176400, 4), put(4, 2), put(16, 2);
        bytes += "data";
        put(frames * 4, 4);
        bytes.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
        // The RIFF size leaves out the 8 bytes of the tag and the size field.
        const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((riff >> (8 * i)) & 255);
        sys::writeFileAtomic(wav, bytes.data(), bytes.size());
    }
    ~Material() {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing in the destructor.
        std::filesystem::remove_all(root, ec);
    }
    std::string native(const std::string& windowsPath) const { return sys::toNative(windowsPath).value_or(""); }
};

// The WAV is built on first use and shared by both benchmarks.
Material& material() {
    static Material m;
    return m;
}

// Polls every 1 ms until progress reaches 1000 or goes negative, and returns the elapsed seconds
// or -1. stop runs on both paths, so the next startFile begins with no job running.
double encodeWithFront(yx::mp3enc::Front& f, const std::string& wav, int quality) {
    f.setQuality(quality);
    const auto t0 = Clock::now();
    if (f.startFile(wav.c_str(), "c:\\front.mp3", 128) != 0) return -1;
    while (f.progress() >= 0 && f.progress() < 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    const bool ok = f.progress() == 1000;
    f.stop();
    return ok ? s : -1;
}

double encodeWithLame(const Material& m, int quality) {
    // Matches the front's 128 kbps constant bit rate; high quality maps to -q 2 and low to -q 7.
    // The timing includes starting the process.
    const std::vector<std::string> args = {"--quiet", "-b", "128", "--cbr", "-q", quality ? "2" : "7", "-t", "--noreplaygain",
                                           m.native(m.wav), m.root + "/lame.mp3"};
    const auto t0 = Clock::now();
    const sys::SpawnResult r = sys::spawnProgram(kLame, args, sys::SpawnMode::Wait);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return r.started && r.exitCode == 0 ? s : -1;
}

void BM_EncodeAgainstLame(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    if (access(kLame, X_OK) != 0) {
        state.SkipWithError("the lame command-line encoder is not installed (Debian package lame): no reference");
        return;
    }
    Material& m = material();
    yx::mp3enc::Front f;
    // Only a return of 1 counts as a loaded encoder.
    if (f.loadEncoder() != 1) {
        state.SkipWithError("no encoder");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double a = encodeWithFront(f, m.wav, quality);
        // Both encoders run in every iteration, but only the front's time is reported as the
        // iteration time.
        const double b = encodeWithLame(m, quality);
        if (a < 0 || b < 0) {
            state.SkipWithError("an encode failed");
            return;
        }
        ours += a;
        theirs += b;
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio_to_lame"] = ours / theirs;  // target <= 1.10
    // 60 s divided by the mean seconds per encode; a mean of 2 s gives 30.
    state.counters["x_real_time"] = kSeconds / (ours / n);
    state.counters["lame_x_real_time"] = kSeconds / (theirs / n);
}
// Fixed at three iterations, since each one encodes a full minute twice.
BENCHMARK(BM_EncodeAgainstLame)->Arg(0)->Arg(1)->ArgName("high_quality")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// From mp3encStop to its return while a job encodes; the bound it is held to is 4000 ms.
void BM_StopLatency(benchmark::State& state) {
    Material& m = material();
    yx::mp3enc::Front f;
    if (f.loadEncoder() != 1) {
        state.SkipWithError("no encoder");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        if (f.startFile(m.wav.c_str(), "c:\\stop.mp3", 128) != 0) {
            state.SkipWithError("start failed");
            return;
        }
        while (f.progress() >= 0 && f.progress() < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t0 = Clock::now();
        const int32_t code = f.stop();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (code != 0) {
            state.SkipWithError("stop did not end the job");
            return;
        }
        total += s;
        state.SetIterationTime(s);
    }
    // Mean stop seconds over the bound in seconds: with a 4000 ms bound, a 20 ms mean gives 0.005.
    state.counters["ratio_to_bound"] = total / static_cast<double>(state.iterations()) / (yx::mp3enc::kStopBoundMs / 1000.0);  // target <= 0.01
}
BENCHMARK(BM_StopLatency)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
