// The mixing callback with 28 playing buffers at mixed rates, against a plain scalar sum
// of 28 already-resampled buffers over the same block; and the jitter of the play cursor
// the real backend reports between callbacks, against a cursor that only moves per block.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "platform/sound/device.h"
#include "platform/sound/mixer_core.h"
#include "platform/sys/clock.h"

namespace {

using namespace yx::snd;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kCallback = 512;
constexpr int kVoices = 28;
constexpr double kCallbackSeconds = kCallback / 44100.0;

struct Voices {
    detail::MixerCore mixer{44100};
    std::vector<std::unique_ptr<detail::BufferCore>> cores;
    std::vector<std::vector<int16_t>> resampled;  // the reference's input: stereo, one block

    Voices() {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-12000, 12000);
        const uint32_t rates[] = {44100, 37800, 22050};
        for (int v = 0; v < kVoices; ++v) {
            BufferDesc d;
            d.format = pcmFormat(44100, v < 4 ? 2 : 1, 16);  // voices 0..3 stereo, the rest mono
            d.bytes = v < 4 ? 302400 : 151200;
            auto c = std::make_unique<detail::BufferCore>(d);
            const size_t samples = d.bytes / 2;
            for (size_t i = 0; i < samples; i += detail::kSamplesPerWord) {
                uint64_t w = 0;
                for (size_t k = 0; k < detail::kSamplesPerWord; ++k) {
                    w |= uint64_t(uint16_t(noise(rng))) << (16 * k);
                }
                c->words[i / detail::kSamplesPerWord].store(w);
            }
            c->seg.playing = true;
            c->seg.looping = true;
            c->seg.rate = c->rate = rates[v % 3];
            c->volume = -600;
            c->pan = (v % 5 - 2) * 1500;
            const float g = gainOfHundredthsDb(c->volume);
            c->gainL = g * (c->pan > 0 ? gainOfHundredthsDb(-c->pan) : 1.0f);
            c->gainR = g * (c->pan < 0 ? gainOfHundredthsDb(c->pan) : 1.0f);
            mixer.attach(c.get());
            cores.push_back(std::move(c));
            std::vector<int16_t> r(2 * kCallback);
            for (auto& s : r) s = static_cast<int16_t>(noise(rng));
            resampled.push_back(std::move(r));
        }
    }
    ~Voices() {
        for (auto& c : cores) mixer.detach(c.get());
    }
};

// The plain reference: sum 28 ready blocks in 32 bits and clip.
void scalarSum(const std::vector<std::vector<int16_t>>& in, int16_t* out) {
    for (uint32_t i = 0; i < 2 * kCallback; ++i) {
        int32_t acc = 0;
        for (const auto& v : in) acc += v[i];
        out[i] = static_cast<int16_t>(acc > 32767 ? 32767 : (acc < -32768 ? -32768 : acc));
    }
}

void BM_MixCallback28Voices(benchmark::State& state) {
    Voices voices;
    std::vector<int16_t> out(2 * kCallback), ref(2 * kCallback);
    double mixSeconds = 0, refSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        voices.mixer.mix(out.data(), kCallback);
        const auto t1 = Clock::now();
        scalarSum(voices.resampled, ref.data());
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(ref.data());
        const double m = std::chrono::duration<double>(t1 - t0).count();
        mixSeconds += m;
        refSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(m);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["callback_us"] = mixSeconds / n * 1e6;
    state.counters["scalar_sum_us"] = refSeconds / n * 1e6;
    state.counters["ratio_to_scalar_sum"] = mixSeconds / refSeconds;
    state.counters["fraction_of_realtime"] = mixSeconds / n / kCallbackSeconds;
}
BENCHMARK(BM_MixCallback28Voices)->UseManualTime();

// Samples the play cursor of a looping buffer on the real backend (SDL's dummy driver)
// about once a millisecond and measures how far it strays from a straight line through
// wall time; the reference is the same cursor cut down to whole callback blocks.
double straightLineJitter(const std::vector<double>& t, const std::vector<double>& frames) {
    const size_t n = t.size();
    double st = 0, sf = 0, stt = 0, stf = 0;
    for (size_t i = 0; i < n; ++i) {
        st += t[i];
        sf += frames[i];
        stt += t[i] * t[i];
        stf += t[i] * frames[i];
    }
    const double slope = (n * stf - st * sf) / (n * stt - st * st);
    const double icpt = (sf - slope * st) / n;
    double e2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double e = frames[i] - (icpt + slope * t[i]);
        e2 += e * e;
    }
    return std::sqrt(e2 / n);
}

void BM_PlayCursorJitter(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    selectBackend(BackendKind::Real);
    std::unique_ptr<Device> dev;
    std::shared_ptr<Buffer> buf;
    BufferDesc d;
    d.format = pcmFormat(44100, 2, 16);
    d.bytes = 4 * 441000;  // 10 s: no wrap during a sample run
    if (createDevice(dev) != Result::Ok || dev->createBuffer(d, buf) != Result::Ok) {
        state.SkipWithError("no audio device");
        return;
    }
    buf->play(true);
    yx::sys::sleepMs(50);
    double jitter = 0, blockJitter = 0;
    for (auto _ : state) {
        buf->setCurrentPosition(0);
        std::vector<double> t, frames, blocks;
        const auto start = Clock::now();
        for (int i = 0; i < 200; ++i) {
            uint32_t play = 0;
            buf->getCurrentPosition(&play, nullptr);
            t.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            frames.push_back(play / 4.0);
            blocks.push_back(static_cast<double>((play / 4) / kCallback * kCallback));
            yx::sys::sleepMs(1);
        }
        jitter += straightLineJitter(t, frames);
        blockJitter += straightLineJitter(t, blocks);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["jitter_frames"] = jitter / n;
    state.counters["per_block_jitter_frames"] = blockJitter / n;
    state.counters["ratio_to_per_block"] = jitter / blockJitter;
    buf.reset();
    dev.reset();
}
BENCHMARK(BM_PlayCursorJitter)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
