// Time stretching: the Stretcher job end to end, the table build and the synthesis alone,
// each against a reference measured in the same run (SoundTouch for the whole job, the plain
// scalar period search for the table build, a memcpy of the same output for the synthesis).
// The job is measured on music (bench/stretch/music.h: three minutes arranged from the demo
// library's loops, judged against the same loops rendered at the stretched tempo), and as
// extra rows on test signals: 60 s of 44.1 kHz mono, 20 s of speech-like pulse trains, 20 s of
// a harmonic tone with a 441-sample period, 20 s of a drum loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "bench/stretch/music.h"
#include "engine/stretch/stretch_core.h"
#include "engine/stretch/stretcher.h"
#include "engine/stretch/tests/bench_material.h"
#include "engine/stretch/tests/signals.h"
#include "engine/stretch/tests/spectrum.h"
#include "engine/stretch/tests/wav_files.h"
#include "platform/sys/paths.h"

#ifdef YX_HAVE_SOUNDTOUCH
#include <SoundTouch.h>
#endif

namespace {

using yx::stretch::test::Samples;
namespace st = yx::stretch;
namespace fs = std::filesystem;

constexpr int32_t kRate = 44100;
constexpr int32_t kPart = 20 * kRate;
constexpr int32_t kTotal = 3 * kPart;
constexpr int32_t kDrumStep = 11025;
constexpr double kSeconds = static_cast<double>(kTotal) / kRate;

struct Material : st::test::SixtySeconds {
    Material() : SixtySeconds("yx-stretch-bench", "bench.wav", kDrumStep) {}
};

Material& material() {
    static Material m;
    return m;
}

// The song at its own tempo, written next to the test signals as "c:\\music.wav".
struct Music {
    std::vector<yx::demo::Entry> parts = st::bench::songParts();
    st::bench::Song song = st::bench::songAt(parts, st::bench::kSongBpm);
    std::vector<size_t> hits = st::bench::songHits(song);
    // The song itself by the onset detector (f = 1): the floor of the second count.
    int songOnsetsMissed = st::bench::onsetsKept(song.mix, hits, 1.0).missed;
    Music() { st::test::writeFile(material().root + "/music.wav", st::test::wavBytes(song.mix)); }
};
Music& music() {
    static Music m;
    return m;
}

// ---- quality measures -------------------------------------------------------------------

std::vector<double> longTermSpectrum(const Samples& x) {
    constexpr size_t kN = 2048;
    std::vector<double> power(kN / 2, 0.0);
    std::vector<std::complex<double>> frame(kN);
    for (size_t at = 0; at + kN <= x.size(); at += kN) {
        for (size_t i = 0; i < kN; ++i) frame[i] = x[at + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / kN));
        st::test::fft(frame);
        for (size_t k = 0; k < kN / 2; ++k) power[k] += std::norm(frame[k]);
    }
    double total = 0.0;
    for (double p : power) total += p;
    for (double& p : power) p /= total > 0 ? total : 1.0;
    return power;
}

double logSpectralDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t k = 1; k < a.size(); ++k) {
        const double d = 10.0 * std::log10((a[k] + 1e-12) / (b[k] + 1e-12));
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(a.size() - 1));
}

std::vector<int64_t> hitsIn(const Samples& x, int64_t from, int64_t to) {
    std::vector<int64_t> hits;
    int64_t last = -100000;
    for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, x.size()); ++i) {
        if (std::abs(x[i]) < 8000) continue;
        if (i - last > 3000) hits.push_back(i);
        last = i;
    }
    return hits;
}

struct Quality {
    double lengthErrorPct, pitchErrorPct, onsetErrorMs, lsdDb;
};

Quality measure(const Samples& in, const Samples& out, double f) {
    Quality q{};
    q.lengthErrorPct = 100.0 * (static_cast<double>(out.size()) - f * in.size()) / (f * in.size());
    const int64_t at = static_cast<int64_t>(f * (kPart + kPart / 2));
    q.pitchErrorPct =
        at + 3000 < static_cast<int64_t>(out.size())
            ? 100.0 * (st::test::measuredPeriod(out.data() + at, 1500, 300, 600) - 441.0) / 441.0
            : 100.0;
    const auto hits =
        hitsIn(out, static_cast<int64_t>(f * 2 * kPart) - 2000, static_cast<int64_t>(out.size()));
    double err = 0.0;
    int count = 0;
    for (int64_t p = 2 * kPart; p < kTotal; p += kDrumStep, ++count) {
        double best = 1e9;
        for (int64_t h : hits) best = std::min(best, std::abs(h - f * p));
        err += best;
    }
    q.onsetErrorMs = 1000.0 * err / count / kRate;
    q.lsdDb = logSpectralDistance(longTermSpectrum(in), longTermSpectrum(out));
    return q;
}

void report(benchmark::State& state, const std::string& who, const Quality& q) {
    state.counters[who + "_len_err_pct"] = q.lengthErrorPct;
    state.counters[who + "_pitch_err_pct"] = q.pitchErrorPct;
    state.counters[who + "_onset_err_ms"] = q.onsetErrorMs;
    state.counters[who + "_lsd_db"] = q.lsdDb;
}

// ---- the stretchers -----------------------------------------------------------------------

Samples runOurs(const std::string& name, double f, double* seconds) {
    const std::string from = "c:\\" + name;
    const double t0 = yx::bench::threadSeconds();
    const int result = Stretcher(from.c_str(), "c:\\out.wav", static_cast<float>(f), "");
    *seconds = yx::bench::threadSeconds() - t0;
    if (result != 0) return {};
    const auto bytes = st::test::readFile(material().root + "/out.wav");
    return bytes.size() >= 44 ? st::test::samplesOf(bytes, 44) : Samples{};
}

#ifdef YX_HAVE_SOUNDTOUCH
// Same input file, same kind of output file.
Samples runSoundTouch(const std::string& name, double f) {
    const auto bytes = st::test::readFile(material().root + "/" + name);
    const Samples in = st::test::samplesOf(bytes, 44);
    soundtouch::SoundTouch touch;
    touch.setSampleRate(kRate);
    touch.setChannels(1);
    touch.setTempo(1.0 / f);
    std::vector<float> buf(8192);
    std::vector<float> outF;
    outF.reserve(static_cast<size_t>(in.size() * f) + 65536);
    auto drain = [&] {
        for (;;) {
            const unsigned got = touch.receiveSamples(buf.data(), static_cast<unsigned>(buf.size()));
            if (got == 0) break;
            outF.insert(outF.end(), buf.begin(), buf.begin() + got);
        }
    };
    for (size_t at = 0; at < in.size(); at += buf.size()) {
        const size_t n = std::min(buf.size(), in.size() - at);
        for (size_t i = 0; i < n; ++i) buf[i] = in[at + i] / 32768.0f;
        touch.putSamples(buf.data(), static_cast<unsigned>(n));
        drain();
    }
    touch.flush();
    drain();
    Samples out(outF.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = st::test::clip16(outF[i] * 32768.0);
    st::test::writeFile(material().root + "/touch.wav", st::test::wavBytes(out));
    return out;
}
#endif

double secondsOf(const std::chrono::steady_clock::time_point& a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// Stretcher end to end (analysis, marking, synthesis, files in the page cache) and SoundTouch
// on the same file in the same iteration, each in this thread's processor time (both run on
// it; on a shared machine that leaves out the time spent waiting for a core). Manual time is
// ours. Returns the last outputs.
struct Outputs {
    Samples ours, theirs;
    bool haveTheirs = false;
};
Outputs timeBoth(benchmark::State& state, const std::string& name, double f, double seconds) {
    double ours = 0.0, theirs = 0.0;
    Outputs last;
    for (auto _ : state) {
        double o = 0.0;
        last.ours = runOurs(name, f, &o);
        ours += o;
        state.SetIterationTime(o);
#ifdef YX_HAVE_SOUNDTOUCH
        const double t0 = yx::bench::threadSeconds();
        last.theirs = runSoundTouch(name, f);
        theirs += yx::bench::threadSeconds() - t0;
        last.haveTheirs = true;
#endif
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_x_realtime"] = seconds * n / ours;
    if (last.haveTheirs) {
        state.counters["soundtouch_x_realtime"] = seconds * n / theirs;
        state.counters["time_vs_soundtouch"] = ours / theirs;
    } else {
        state.SetLabel("SoundTouch not installed (libsoundtouch-dev): comparison skipped");
    }
    return last;
}

// YX_STRETCH_MISSED=<folder> lists where the missed hits lie (the outputs and the ideal are
// written there to look at).
void listMissed(benchmark::State& state, const std::string& what, const std::vector<double>& at) {
    if (!std::getenv("YX_STRETCH_MISSED")) return;
    std::fprintf(stderr, "%s missed at f %.2f:", what.c_str(), double(state.range(0)) / 100.0);
    for (double s : at) std::fprintf(stderr, " %.3f", s);
    std::fprintf(stderr, "\n");
}

void reportMusic(benchmark::State& state, const std::string& who, const st::bench::MusicQuality& q) {
    state.counters[who + "_spectral_distance_db"] = q.spectralDistanceDb;
    state.counters[who + "_hits_missed"] = q.missed;
    state.counters[who + "_len_err_pct"] = q.lengthErrorPct;
    state.counters[who + "_offset_ms"] = q.offsetMs;
    listMissed(state, who, q.missedAt);
}

// The second count, by the onset detector alone (no ideal needed).
void reportOnsets(benchmark::State& state, const std::string& who, const Samples& x, const std::vector<size_t>& hits,
                  double f) {
    const st::bench::OnsetCount c = st::bench::onsetsKept(x, hits, f);
    state.counters[who + "_onsets_missed"] = c.missed;
    listMissed(state, who + " (onset detector)", c.missedAt);
}

// f = 0.75, 1.25 and 2.0, three runs of each side.
void atThreeFactors(benchmark::internal::Benchmark* b) {
    b->Arg(75)->Arg(125)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

// The song stretched by f, each output judged against the song rendered at 120 / f BPM.
void BM_StretcherMusic(benchmark::State& state) {
    const double f = state.range(0) / 100.0;
    Music& m = music();
    if (m.parts.size() != st::bench::kPartCount) {
        state.SkipWithError("the demo catalogue lacks a part of the song");
        return;
    }
    const double seconds = static_cast<double>(m.song.mix.size()) / kRate;
    const Outputs last = timeBoth(state, "music.wav", f, seconds);
    const int idealBpm = static_cast<int>(std::lround(st::bench::kSongBpm / f));
    const st::bench::Song ideal = st::bench::songAt(m.parts, idealBpm);
    const auto ours = st::bench::judge(last.ours, ideal, m.song, f);
    reportMusic(state, "ours", ours);
    reportOnsets(state, "ours", last.ours, m.hits, f);
    reportOnsets(state, "ideal", ideal.mix, m.hits, f);
    state.counters["song_onsets_missed"] = m.songOnsetsMissed;
    if (const char* keep = std::getenv("YX_STRETCH_MISSED")) {
        const std::string tag = std::to_string(state.range(0));
        st::test::writeFile(std::string(keep) + "/ours" + tag + ".wav", st::test::wavBytes(last.ours));
        st::test::writeFile(std::string(keep) + "/theirs" + tag + ".wav", st::test::wavBytes(last.theirs));
        st::test::writeFile(std::string(keep) + "/ideal" + tag + ".wav", st::test::wavBytes(ideal.mix));
        st::test::writeFile(std::string(keep) + "/song.wav", st::test::wavBytes(m.song.mix));
        st::test::writeFile(std::string(keep) + "/beat.wav", st::test::wavBytes(m.song.beat));
    }
    state.counters["hits"] = ours.hits;
    state.counters["song_seconds"] = seconds;
    if (last.haveTheirs) {
        reportMusic(state, "soundtouch", st::bench::judge(last.theirs, ideal, m.song, f));
        reportOnsets(state, "soundtouch", last.theirs, m.hits, f);
    }
    state.SetLabel(m.song.parts + (last.haveTheirs ? "" : "; SoundTouch not installed: comparison skipped"));
}
BENCHMARK(BM_StretcherMusic)->Apply(atThreeFactors);

// Extra rows: the test signals (pulse trains, a tone, a drum loop).
void BM_StretcherTestSignals(benchmark::State& state) {
    const double f = state.range(0) / 100.0;
    const Samples& in = material().samples;  // made before the first run reads its file
    const Outputs last = timeBoth(state, "bench.wav", f, kSeconds);
    report(state, "ours", measure(in, last.ours, f));
    if (last.haveTheirs) report(state, "soundtouch", measure(in, last.theirs, f));
}
BENCHMARK(BM_StretcherTestSignals)->Apply(atThreeFactors);

// The period table alone, against the plain scalar search over the same floats.
void BM_TableBuild(benchmark::State& state) {
    const Samples& in = material().samples;
    const auto floats = st::test::floats(in);
    double fast = 0.0, plain = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<int16_t> table;
        st::buildPeriodTable(floats.view(), kTotal, table);
        const double a = secondsOf(t0);
        fast += a;
        state.SetIterationTime(a);
        benchmark::DoNotOptimize(table.data());
        t0 = std::chrono::steady_clock::now();
        std::vector<int16_t> ref;
        int32_t prev = 400;
        for (int64_t s = 0; s < kTotal;) {
            int32_t v = st::PeriodSearchReference(prev, static_cast<int32_t>(s), floats.view());
            if (std::abs(v) >= kTotal - s)
                v = v < 0 ? static_cast<int32_t>(s - kTotal) : static_cast<int32_t>(kTotal - s);
            ref.push_back(static_cast<int16_t>(v));
            s += std::abs(v);
            if (v > 0) prev = v;
        }
        plain += secondsOf(t0);
        benchmark::DoNotOptimize(ref.data());
    }
    state.counters["x_realtime"] = kSeconds * state.iterations() / fast;
    state.counters["speedup_vs_scalar"] = plain / fast;
}
BENCHMARK(BM_TableBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The synthesis alone at f = 1.25, against a memcpy of the same number of output samples.
void BM_Synthesis(benchmark::State& state) {
    const Samples& in = material().samples;
    std::vector<int16_t> table;
    st::buildPeriodTable(st::test::floats(in).view(), kTotal, table);
    const float f = 1.25f;
    const int64_t wanted = static_cast<int64_t>(kTotal * f);
    const int64_t capacity = wanted + 65536;
    std::vector<int16_t> out(static_cast<size_t>(capacity)), copy(static_cast<size_t>(capacity));
    std::vector<int16_t> source(static_cast<size_t>(capacity));
    double ours = 0.0, plain = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        st::StretchCore core;
        core.setFactor(f);
        core.setSource(in.data(), kTotal);
        core.setTable(table.data(), static_cast<int32_t>(table.size()));
        int64_t made = core.synthesisStart(out.data(), capacity);
        while (made < wanted) {
            const int32_t r = core.synthesisRun(out.data(), static_cast<int32_t>(wanted - made), capacity);
            if (r == 0) break;
            made += r;
        }
        const double a = secondsOf(t0);
        ours += a;
        state.SetIterationTime(a);
        benchmark::DoNotOptimize(out.data());
        t0 = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), source.data(), static_cast<size_t>(wanted) * 2);
        benchmark::DoNotOptimize(copy.data());
        plain += secondsOf(t0);
    }
    state.counters["x_realtime"] = kSeconds * state.iterations() / ours;
    state.counters["time_vs_memcpy"] = ours / plain;
}
BENCHMARK(BM_Synthesis)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
