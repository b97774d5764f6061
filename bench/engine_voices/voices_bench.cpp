// One second of audio refilled on all 28 direct voices (16 pads, the ring, player and
// drum voices with cheap feeders, announcement, click, metronome and six more file
// voices), in eight steps of the device clock. Only DPlayUpdate is timed; the virtual
// device's mixing in between is not. Reported: x real time, and the ratio to a plain
// memcpy of the same bytes in the same chunks, and to the same chunks written straight
// into the voices' buffers (the sound layer's own floor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/tests/engine_test_support.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"

namespace {

using namespace yx::engine;

constexpr int kSteps = 8;
constexpr uint32_t kStepFrames = 44100 / kSteps;

class BytesFile final : public MappedFile {
public:
    explicit BytesFile(const std::vector<uint8_t>& b) : b_(b) {}
    const uint8_t* data() const override { return b_.data(); }
    size_t size() const override { return b_.size(); }

private:
    const std::vector<uint8_t>& b_;
};

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Rig {
    testing::FakePlatform platform;
    std::vector<uint8_t> sound = std::vector<uint8_t>(600000, 0x21);
    std::vector<uint8_t> ring = std::vector<uint8_t>(907200 + 512, 0x11);
    std::unique_ptr<Engine> engine;

    Rig() {
        (void)testing::useVirtualSound();
        engine = std::make_unique<Engine>(platform);
        Voices& v = engine->voices();
        v.seams().mapFile = [this](std::string_view) { return std::make_unique<BytesFile>(sound); };
        v.seams().playerFeed = [](int32_t, int32_t) {};
        v.seams().renderDrum = [](int32_t, int32_t) {};
        engine->init(1, false);
        testing::startEveryVoice(*engine, ring.data(), [](int) { return "looping sound"; });
        for (int i = 0; i < 2 * kSteps; ++i) step();  // settled: every voice refills a full step
    }
    ~Rig() {
        engine->end();
        engine.reset();
    }
    double step() {
        yx::snd::virtualBackend().advanceFrames(kStepFrames);
        const auto t0 = std::chrono::steady_clock::now();
        engine->voices().update();
        return seconds(t0);
    }
};

void BM_DPlayUpdate28Voices1s(benchmark::State& state) {
    Rig rig;
    // The reference: the same bytes per voice and step, copied with memcpy from the same
    // sources into destinations of the voices' buffer sizes at the same rolling offsets.
    std::vector<size_t> chunk, size;
    std::vector<const uint8_t*> src;
    Voices& v = rig.engine->voices();
    for (int k = 1; k <= kLastVoice; ++k) {
        chunk.push_back(size_t(kStepFrames) * (k <= 3 ? 4 : 2));
        size.push_back(size_t(v.voice(k).bufferSize));
        src.push_back(k == kRingVoice ? rig.ring.data() : k == kDrumVoice ? v.seams().drumBuffer().data()
                      : k == kPlayerVoice ? v.seams().playerRing().data() : rig.sound.data());
    }
    size_t total = 0;
    for (size_t c : chunk) total += c * kSteps;
    std::vector<std::vector<uint8_t>> dst;
    for (size_t n : size) dst.emplace_back(n, 0);
    std::vector<size_t> at(chunk.size(), 0);
    double ref = 1e30;
    for (int rep = 0; rep < 20; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) {
            for (size_t i = 0; i < chunk.size(); ++i) {
                const size_t off = at[i] % size[i];
                const size_t first = std::min(chunk[i], size[i] - off);
                std::memcpy(dst[i].data() + off, src[i] + off % 60000, first);
                std::memcpy(dst[i].data(), src[i] + first, chunk[i] - first);
                at[i] += chunk[i];
            }
            benchmark::ClobberMemory();
        }
        ref = std::min(ref, seconds(t0));
    }
    // The device floor: the same chunks written straight into the voices' own buffers
    // (the sound layer stores them, four samples to an atomic word, for its mixer).
    double floor = 1e30;
    for (int rep = 0; rep < 20; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s) {
            for (size_t i = 0; i < chunk.size(); ++i) {
                yx::snd::Buffer& b = *v.voice(int(i) + 1).buffer;
                (void)b.write(uint32_t(at[i] % size[i]), src[i], uint32_t(chunk[i]));
                at[i] += chunk[i];
            }
        }
        floor = std::min(floor, seconds(t0));
    }
    double best = 1e30;
    for (auto _ : state) {
        double t = 0;
        for (int s = 0; s < kSteps; ++s) t += rig.step();
        best = std::min(best, t);
    }
    state.counters["x_realtime"] = 1.0 / best;
    state.counters["ratio_vs_memcpy"] = best / ref;
    state.counters["ratio_vs_device_writes"] = best / floor;
    state.counters["bytes_per_second_of_audio"] = double(total);
}
BENCHMARK(BM_DPlayUpdate28Voices1s)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
