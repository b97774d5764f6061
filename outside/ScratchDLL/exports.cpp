// The live voice on the sound device: a worker renders into the stream player's ring, a
// little ahead of the play position; Supdate only hands the worker a target.
#include "outside/ScratchDLL/scratch_live.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "outside/ScratchDLL/live_voice.h"
#include "platform/sound/stream/stream_player.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/sync.h"

namespace {

using yx::scratchlive::LiveVoice;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRingBytes = 16384;     // 186 ms of mono 16-bit
constexpr int64_t kLookAhead = 4096;      // 46 ms queued ahead of the play cursor
constexpr int32_t kPassMs = 5;
constexpr int32_t kDefaultRampMs = 40;    // until two updates give the tick interval

// One playing voice. The worker renders into ring, and written counts every byte rendered so far,
// so written minus the player's position is what is still unplayed.
struct Session {
    std::unique_ptr<LiveVoice> voice;
    std::mutex voiceLock;                 // the voice's target and its rendering
    std::vector<int16_t> ring = std::vector<int16_t>(kRingBytes / 2);
    std::atomic<int64_t> written{0};
    std::atomic<bool> run{true};
    yx::snd::StreamPlayer player{{yx::snd::Channels::Mono, true}, yx::snd::deviceOutput()};
    yx::sys::Thread worker;
    // lastUpdate and updated are read and written only by Supdate, under gLock.
    Clock::time_point lastUpdate{};
    bool updated = false;

    void pass(bool& started) {
        const int64_t p = player.position();
        const int64_t w = written.load(std::memory_order_acquire);
        // Free ring space less the look-ahead, rounded down to a multiple of 4 bytes. With 4096
        // bytes unplayed, room = 16384 - 4096 - 4096 = 8192. A negative result stays below 512, so
        // nothing is rendered.
        const int64_t room = std::min<int64_t>((kRingBytes - (w - p) - kLookAhead) & ~int64_t{3}, kRingBytes);
        if (room >= 512) {
            const int64_t o = w % kRingBytes;
            // Rendering runs up to the ring's end and wraps to its start for the rest.
            const int64_t first = std::min(room, kRingBytes - o);
            {
                // This lock keeps Supdate from changing the target halfway through a render.
                std::lock_guard<std::mutex> g(voiceLock);
                voice->render(ring.data() + o / 2, int32_t(first / 2));
                if (room > first) voice->render(ring.data(), int32_t((room - first) / 2));
            }
            // The count is published only after the samples are in the ring, because the player
            // reads this counter.
            written.store(w + room, std::memory_order_release);
        }
        // Playback starts once, after more than the look-ahead has been buffered.
        if (!started && written.load(std::memory_order_acquire) > kLookAhead) {
            player.start(int32_t(kLookAhead));
            started = true;
        }
    }
    void work() {
        player.open(reinterpret_cast<uint8_t*>(ring.data()), int32_t(kRingBytes), int32_t(kLookAhead), &written);
        bool started = false;
        while (run.load(std::memory_order_acquire)) {
            pass(started);
            yx::sys::sleepMs(kPassMs);
        }
        player.close();
    }
};

std::mutex gLock;  // the session slot
std::unique_ptr<Session> gSession;

// The caller holds gLock. The worker is joined before the session is destroyed, so it never
// touches a freed ring or voice.
void closeLocked() {
    if (!gSession) return;
    gSession->run.store(false, std::memory_order_release);
    gSession->worker.join();
    gSession.reset();
}

}  // namespace

SCRATCHDLL_API int32_t Sinit(const char* wavePath, int32_t start, int32_t speed, int32_t attenuation) {
    std::lock_guard<std::mutex> g(gLock);
    // Any running voice ends first, so a failed Sinit leaves no voice playing.
    closeLocked();
    if (!wavePath) return 0;
    const std::optional<std::vector<uint8_t>> bytes = yx::sys::readWholeFile(wavePath);
    std::optional<std::vector<float>> wave = bytes ? yx::snd::decodeMono(*bytes, yx::scratchlive::kRate) : std::nullopt;
    if (!wave) {
        yx::sys::debugLog(std::string("ScratchDLL: the wave cannot be used: ") + wavePath);
        return 0;
    }
    auto s = std::make_unique<Session>();
    s->voice = std::make_unique<LiveVoice>(std::move(*wave), start, speed, attenuation);
    // raw stays valid after s moves into gSession, since the Session itself does not move.
    // closeLocked joins the worker before freeing it.
    Session* raw = s.get();
    // If the worker fails to start, s is destroyed here and gSession stays empty.
    if (!s->worker.start([raw] { raw->work(); }, yx::sys::ThreadPriority::AboveNormal, "live scratch")) return 0;
    gSession = std::move(s);
    return 1;
}

SCRATCHDLL_API int32_t Supdate(int32_t x) {
    std::lock_guard<std::mutex> g(gLock);
    if (!gSession) return 0;
    Session& s = *gSession;
    const Clock::time_point now = Clock::now();
    int64_t rampMs = kDefaultRampMs;
    // The ramp spans the time since the last update, clamped to 5..200 ms. Updates 10 ms apart
    // give 10 × 44100 / 1000 = 441 samples.
    if (s.updated)
        rampMs = std::clamp<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - s.lastUpdate).count(), 5, 200);
    s.lastUpdate = now;
    s.updated = true;
    // This is taken inside gLock. The worker takes only voiceLock, so the two locks are never
    // taken in the opposite order.
    std::lock_guard<std::mutex> v(s.voiceLock);
    s.voice->setTarget(x, int32_t(rampMs * yx::scratchlive::kRate / 1000));
    return 1;
}

SCRATCHDLL_API int32_t Sclose() {
    std::lock_guard<std::mutex> g(gLock);
    closeLocked();
    return 1;
}
