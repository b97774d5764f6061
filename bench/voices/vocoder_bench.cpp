// Reports ratio_to_reference (bench/gui/bench_ratio.h) and realtime_factor (seconds of sound
// rendered per second of work):
//   BM_VocoderRenderRatio  the vocoder's render of a 10 s modulator over a 3 s looping
//                          carrier at the default settings (frames of 1024, hop 256), against
//                          the same analysis and resynthesis of the same input with every
//                          band gain 1: both inputs windowed and transformed per frame, the
//                          carrier transformed back and overlap-added (target <= 2).
//   BM_SpeechRatio         a sentence spoken at 44100 Hz (synthesis, silence cut, resampling)
//                          against espeak-ng synthesising the same text into memory at its
//                          own rate through the same wrapper (target <= 1.5).
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "outside/Vocoder/vocoder_core.h"
#include "outside/speech/speech.h"
#include "platform/dsp/fft.h"

namespace {

using namespace yx;

constexpr double kTwoPi = 6.283185307179586;

std::vector<float> vocoderInput(size_t frames, double hz, uint32_t seed) {
    std::vector<float> s(frames);
    uint32_t x = seed;
    for (size_t i = 0; i < frames; ++i) {
        x = x * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(x >> 8) / 16777216.0 - 0.5) * 0.2;
        s[i] = static_cast<float>(0.5 * std::sin(kTwoPi * hz * static_cast<double>(i) / vocoder::kRate) + noise);
    }
    return s;
}

// The same frames as the vocoder's, every gain 1.
std::vector<float> plainAnalysisResynthesis(const std::vector<float>& carrier, const std::vector<float>& modulator,
                                            size_t n) {
    const size_t hop = n / 4;
    const int64_t len = static_cast<int64_t>(modulator.size()), carrierLen = static_cast<int64_t>(carrier.size());
    std::vector<float> window(n);
    for (size_t i = 0; i < n; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / n));
    dsp::Fft fft(n);
    std::vector<std::complex<float>> m(n), c(n);
    std::vector<float> out(static_cast<size_t>(len) + n, 0.0f);
    for (int64_t t = -static_cast<int64_t>(n - hop); t < len; t += static_cast<int64_t>(hop)) {
        for (size_t i = 0; i < n; ++i) {
            const int64_t j = t + static_cast<int64_t>(i);
            const float mv = j >= 0 && j < len ? modulator[static_cast<size_t>(j)] : 0.0f;
            const float cv = carrier[static_cast<size_t>(((j % carrierLen) + carrierLen) % carrierLen)];
            m[i] = {mv * window[i], 0.0f};
            c[i] = {cv * window[i], 0.0f};
        }
        fft.forward(m.data());
        fft.forward(c.data());
        fft.inverse(c.data());
        for (size_t i = 0; i < n; ++i) {
            const int64_t j = t + static_cast<int64_t>(i);
            if (j >= 0 && j < len) out[static_cast<size_t>(j)] += c[i].real() * window[i] / 1.5f;
        }
    }
    out.resize(static_cast<size_t>(len));
    return out;
}

void BM_VocoderRenderRatio(benchmark::State& state) {
    const std::vector<float> carrier = vocoderInput(3 * vocoder::kRate, 110.0, 7);
    const std::vector<float> modulator = vocoderInput(10 * vocoder::kRate, 220.0, 11);
    const vocoder::Settings settings;
    const size_t n = size_t(1) << (vocoder::clamped(settings).timeFactor + 1);
    double sum = 0;
    bench::runWithReference(
        state, [&] { sum += vocoder::vocode(carrier, modulator, settings).back(); },
        [&] { sum += plainAnalysisResynthesis(carrier, modulator, n).back(); });
    benchmark::DoNotOptimize(sum);
    const double perOp = state.counters["ms_per_op"];
    state.counters["realtime_factor"] = perOp > 0 ? 10.0 * 1000.0 / perOp : 0;
}
BENCHMARK(BM_VocoderRenderRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr const char* kSentence =
    "The robot voice reads this sentence aloud, twice as long as a short greeting, to measure the work.";

void BM_SpeechRatio(benchmark::State& state) {
    if (!speech::ready()) {
        state.SkipWithError("espeak-ng did not start");
        return;
    }
    const speech::Voice voice;
    size_t subjectFrames = 0, plainFrames = 0;
    bench::runWithReference(
        state, [&] { subjectFrames = speech::speak44100(kSentence, voice).size(); },
        [&] { plainFrames = speech::synthesize(kSentence, voice).size(); });
    state.counters["seconds_of_speech"] = static_cast<double>(subjectFrames) / 44100.0;
    state.counters["native_rate"] = speech::nativeRate();
    const double perOp = state.counters["ms_per_op"];
    state.counters["realtime_factor"] = perOp > 0 ? subjectFrames / 44.1 / perOp : 0;
    benchmark::DoNotOptimize(plainFrames);
}
BENCHMARK(BM_SpeechRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
