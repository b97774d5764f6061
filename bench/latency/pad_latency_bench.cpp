// A pad played the way the running program plays it when a pad key goes down: the
// engine's DPlayFile on the pad's direct voice (pad 1 = voice 10), refilled by the host's
// DPlayUpdate, mixed by the sound device in callbacks of the configured size
// (YX_AUDIO_FRAMES, default 256 frames).
//
// BM_PadKeyToFirstSample: on the virtual device, the frames from the pad trigger call to
// the first non-zero frame the device mixes, for the key arriving at every phase of a
// callback. The real output adds the wait for its next callback (up to one callback), and
// nothing sounds before the trigger call returns: key_to_sound_bound_frames adds both.
//
// BM_PadUnderrunsTenMinutes: 10 minutes of audio with the pad struck every half second.
// A device thread mixes callback after callback at a fixed multiple of real time (the
// argument); the host thread runs the program's main-loop duty (DPlayUpdate and the pad
// keys) with a 1 ms pause between passes. An underrun is a pass that finds the device has
// played beyond what the refills had written to the pad's voice. SDL's "dummy" driver
// paces in real time (10 minutes would take 10 minutes), so the chosen rates run on the
// virtual device; BM_PadUnderrunsTenMinutesSdlDisk runs the real output on SDL's "disk"
// driver, which is unpaced.
//
// Ratios (decision: same-run references): latency frames / callback frames, underruns /
// callbacks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_lock.h"
#include "engine/tests/engine_test_support.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"

namespace {

using namespace yx::engine;
using Clock = std::chrono::steady_clock;

constexpr int kPad = 1;
constexpr int kPadVoice = kPad + 9;  // as PadKeys::TastenAbfrage: DPlayFile(file, 0, pad + 9)
constexpr uint32_t kRate = 44100;

// A pad's play file: 16-bit mono, a decaying 180 Hz tone with noise, 0.4 s; the first
// sample is loud, so the first non-zero mixed frame marks the sound's start.
std::vector<uint8_t> padSound() {
    const size_t frames = kRate * 4 / 10;
    std::vector<uint8_t> b(frames * 2);
    uint32_t seed = 12345;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double env = std::exp(-double(i) / 4000.0);
        const double tone = std::cos(2 * M_PI * 180.0 * double(i) / kRate);
        const double noise = double(int32_t(seed >> 16) - 32768) / 32768.0;
        const auto s = static_cast<int16_t>(std::lround(24000 * env * (0.8 * tone + 0.2 * noise)));
        b[2 * i] = uint8_t(uint16_t(s) & 0xFF);
        b[2 * i + 1] = uint8_t(uint16_t(s) >> 8);
    }
    return b;
}

uint32_t callbackFrames() {
    return yx::snd::callbackFramesSetting(std::getenv("YX_AUDIO_FRAMES"));
}

struct Rig {
    testing::FakePlatform platform;
    std::vector<uint8_t> pad = padSound();
    std::unique_ptr<Engine> engine;

    // record: the virtual device keeps what it mixes; real: SDL's output instead.
    explicit Rig(bool record, bool real = false) {
        yx::snd::VirtualConfig cfg = testing::quietSound();
        cfg.recordOutput = record;
        ok = testing::useVirtualSound(cfg);
        if (real) yx::snd::selectBackend(yx::snd::BackendKind::Real);
        engine = std::make_unique<Engine>(platform);
        // A copy of the pad's bytes per trigger (35 KB, a few microseconds), as a mapping.
        engine->voices().seams().mapFile = [this](std::string_view) {
            return std::make_unique<testing::HeapMappedFile>(pad);
        };
        ok = ok && (engine->init(1, false) & kStatusNoBuffers) == 0;
    }
    ~Rig() {
        engine->end();
        engine.reset();
        yx::snd::selectBackend(yx::snd::BackendKind::Virtual);
    }
    Voices& voices() { return engine->voices(); }
    bool ok = false;
};

int64_t firstNonZeroFrame(const std::vector<int16_t>& stereo) {
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        if (stereo[i] != 0 || stereo[i + 1] != 0) return int64_t(i / 2);
    }
    return -1;
}

void BM_PadKeyToFirstSample(benchmark::State& state) {
    Rig rig(true);
    if (!rig.ok) {
        state.SkipWithError("no virtual device");
        return;
    }
    auto& device = yx::snd::virtualBackend();
    const uint32_t callback = callbackFrames();
    constexpr int kPhases = 16;
    int64_t worst = 0, sum = 0, trials = 0, missed = 0;
    double triggerSeconds = 0;
    int phase = 0;
    for (auto _ : state) {
        rig.voices().closeFile(kPadVoice);
        // Silence until the key arrives at this phase of a callback.
        device.advanceFrames(callback + uint32_t(phase) * callback / kPhases);
        rig.voices().update();
        (void)device.takeRecorded();
        const auto t0 = Clock::now();
        rig.voices().playFile("pad", 0, kPadVoice);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        triggerSeconds += s;
        state.SetIterationTime(s);
        // The device mixes callback after callback; the host refills between them.
        int64_t latency = -1;
        for (int64_t mixed = 0; mixed < 4 * int64_t(kRate) / 10 && latency < 0; mixed += callback) {
            device.advanceFrames(callback);
            rig.voices().update();
            const int64_t first = firstNonZeroFrame(device.takeRecorded());
            if (first >= 0) latency = mixed + first;
        }
        if (latency < 0) {
            ++missed;
        } else {
            worst = std::max(worst, latency);
            sum += latency;
            ++trials;
        }
        phase = (phase + 1) % kPhases;
    }
    rig.voices().closeFile(kPadVoice);
    state.counters["callback_frames"] = double(callback);
    state.counters["latency_frames_max"] = double(worst);
    state.counters["latency_frames_mean"] = trials ? double(sum) / double(trials) : -1.0;
    state.counters["latency_to_callback"] = double(worst) / double(callback);
    // The real output waits up to one callback for its next mix.
    state.counters["latency_with_next_callback_frames"] = double(worst + callback);
    state.counters["target_frames"] = 441;
    state.counters["silent_trials"] = double(missed);
    // The trigger call's own wall time in frames: nothing of the pad can be mixed before it
    // returns (it creates the voice's buffer and writes its first part).
    const double triggerFrames = triggerSeconds / double(state.iterations()) * kRate;
    state.counters["trigger_call_us"] = triggerSeconds / double(state.iterations()) * 1e6;
    state.counters["trigger_call_frames"] = triggerFrames;
    state.counters["key_to_sound_bound_frames"] = triggerFrames + double(worst + callback);
}
BENCHMARK(BM_PadKeyToFirstSample)->UseManualTime()->Iterations(256);

void BM_PadUnderrunsTenMinutes(benchmark::State& state) {
    const int speed = int(state.range(0));  // times real time
    const uint32_t callback = callbackFrames();
    const int64_t total = int64_t(kRate) * 600;
    const int64_t strikeEvery = kRate / 2;
    for (auto _ : state) {
        Rig rig(false);
        if (!rig.ok) {
            state.SkipWithError("no virtual device");
            return;
        }
        auto& device = yx::snd::virtualBackend();
        Engine& engine = *rig.engine;
        const int64_t start = device.frameClock();
        std::atomic<bool> done{false};
        int64_t callbacks = 0;
        const auto t0 = Clock::now();
        std::thread mixer([&] {
            const double callbackSeconds = double(callback) / kRate / speed;
            for (int64_t mixed = 0; mixed < total; mixed += callback) {
                std::this_thread::sleep_until(
                    t0 + std::chrono::duration<double>(double(callbacks) * callbackSeconds));
                device.advanceFrames(callback);
                ++callbacks;
            }
            done.store(true, std::memory_order_release);
        });
        int64_t underruns = 0, passes = 0, strikes = 0, nextStrike = 0;
        int64_t lastClock = 0, ahead = -1;
        while (!done.load(std::memory_order_acquire)) {
            const int64_t clock = device.frameClock() - start;
            {
                EngineLockGuard vs(engine.lock(LockId::VoiceStream));
                VoiceRecord& r = rig.voices().voice(kPadVoice);
                if (r.active && r.file && ahead >= 0) {
                    const int64_t played = rig.voices().voicePosition(kPadVoice);
                    const int64_t consumed = (clock - lastClock) * 2 * r.frequency / kRate;
                    if (played > r.writePos || consumed > ahead + 64) ++underruns;
                }
            }
            if (clock >= nextStrike) {
                rig.voices().playFile("pad", 0, kPadVoice);
                ++strikes;
                nextStrike += strikeEvery;
            }
            rig.voices().update();
            {
                EngineLockGuard vs(engine.lock(LockId::VoiceStream));
                VoiceRecord& r = rig.voices().voice(kPadVoice);
                lastClock = device.frameClock() - start;
                ahead = (r.active && r.file) ? r.writePos - rig.voices().voicePosition(kPadVoice) : -1;
            }
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mixer.join();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(wall);
        state.counters["speed_x_realtime"] = 600.0 / wall;
        state.counters["callback_frames"] = double(callback);
        state.counters["callbacks"] = double(callbacks);
        state.counters["underruns"] = double(underruns);
        state.counters["underruns_per_callback"] = double(underruns) / double(callbacks);
        state.counters["host_passes"] = double(passes);
        state.counters["pad_strikes"] = double(strikes);
    }
}
BENCHMARK(BM_PadUnderrunsTenMinutes)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The same on SDL's "disk" driver writing to /dev/null with no delay: its callback runs as
// fast as the processor lets it, unpaced (about 32x real time here with the mixer). The
// device's frames are not visible from outside, so the pad's own played bytes count the
// time (the pad is struck again every half second of them, before its voice would close).
void BM_PadUnderrunsTenMinutesSdlDisk(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    constexpr int64_t kTotalBytes = int64_t(kRate) * 600 * 2;  // mono 16-bit at 44100 Hz
    constexpr int64_t kStrikeBytes = int64_t(kRate);           // half a second
    for (auto _ : state) {
        Rig rig(false, true);
        if (!rig.ok) {
            state.SkipWithError("no SDL disk output");
            return;
        }
        Engine& engine = *rig.engine;
        int64_t total = 0, underruns = 0, passes = 0, strikes = 0, lastPlayed = 0, ahead = -1;
        const auto t0 = Clock::now();
        while (total < kTotalBytes) {
            int64_t played = 0;
            {
                EngineLockGuard vs(engine.lock(LockId::VoiceStream));
                VoiceRecord& r = rig.voices().voice(kPadVoice);
                if (r.active && r.file) {
                    played = rig.voices().voicePosition(kPadVoice);
                    if (ahead >= 0 && (played > r.writePos || played - lastPlayed > ahead + 64)) ++underruns;
                }
            }
            if (strikes == 0 || played >= kStrikeBytes) {
                total += played;
                rig.voices().playFile("pad", 0, kPadVoice);
                ++strikes;
            }
            rig.voices().update();
            {
                EngineLockGuard vs(engine.lock(LockId::VoiceStream));
                VoiceRecord& r = rig.voices().voice(kPadVoice);
                lastPlayed = (r.active && r.file) ? rig.voices().voicePosition(kPadVoice) : 0;
                ahead = (r.active && r.file) ? r.writePos - lastPlayed : -1;
            }
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double callbacks = double(total / 2) / std::max(1u, yx::snd::outputCallbackFrames());
        state.SetIterationTime(wall);
        state.counters["speed_x_realtime"] = double(total) / 2 / kRate / wall;
        state.counters["callback_frames"] = double(yx::snd::outputCallbackFrames());
        state.counters["callbacks"] = callbacks;
        state.counters["underruns"] = double(underruns);
        state.counters["underruns_per_callback"] = double(underruns) / callbacks;
        state.counters["host_passes"] = double(passes);
        state.counters["pad_strikes"] = double(strikes);
    }
}
BENCHMARK(BM_PadUnderrunsTenMinutesSdlDisk)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
