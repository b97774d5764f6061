#include "controls/endstufe/output_stage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "outside/dspkern/dspkern.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/shared_frames.h"
#include "platform/wav/wav_header.h"

namespace yx::ctl {

namespace {

constexpr int32_t kMaxHalfFrames = 1 << 24;  // 64 MB halves; anything larger is a bad argument

uint32_t loadFrame(const uint32_t& f) {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(f)).load(std::memory_order_relaxed);
}
void storeFrame(uint32_t& f, uint32_t v) { std::atomic_ref<uint32_t>(f).store(v, std::memory_order_relaxed); }

}  // namespace

struct OutputStage::Core {
    // The worker runs the player's refill after each of its passes: one thread wakes for both.
    explicit Core(snd::StreamOutputFactory output) : player({snd::Channels::Stereo, false}, std::move(output)) {}

    // Rings: zeroed, so nothing uninitialised reaches the player, the visualiser or the meters.
    std::vector<uint32_t> ring = std::vector<uint32_t>(kRingBytes / 4, 0);
    std::vector<uint32_t> animator = std::vector<uint32_t>((8 + kRingBytes) / 4, 0);

    std::mutex doubleMutex;  // the double buffer's bytes and size
    std::vector<uint8_t> doubleBuffer;
    std::atomic<int32_t> half{0};
    std::atomic<uint8_t> toggle{0};
    std::array<std::atomic<bool>, 2> stale{};  // announced and not refilled since

    std::atomic<bool> run{false};
    std::atomic<int32_t> position{0};
    std::atomic<uint32_t> frequency{44100};
    std::atomic<int64_t> written{0};   // bytes rendered into the ring since the worker started
    std::atomic<int64_t> consumed{0};  // bytes taken from the double buffer since then
    std::atomic<int32_t> underruns{0};
    std::atomic<std::thread::id> workerId{};
    sys::Event wake{false};

    kit::Observers<> finished, deviceError;
    // Cleared when the stage goes while its worker still runs: the worker raises no more.
    std::atomic<bool> raising{true};

    snd::StreamPlayer player;
    int64_t readPos = 0;  // worker only
    std::vector<int16_t> scratch = std::vector<int16_t>(kRingBytes / 2);

    void raise(const kit::Observers<>& event) {
        if (raising.load(std::memory_order_acquire)) event.notify();
    }
    void announce(int consumedHalf) {
        stale[consumedHalf].store(true, std::memory_order_release);
        raise(finished);
    }
    // Feeds up to n bytes from the double buffer at ring offset `offset`: the bytes fed
    // (fewer while the host has not filled the next half), -1 on failure.
    int32_t feed(int64_t offset, int32_t n);
    void pass(bool& started);
    void work();
    bool waiting = false;        // worker only: the feed waits for a half
    bool askedThisPass = false;  // worker only
};

int32_t OutputStage::Core::feed(int64_t offset, int32_t n) {
    const int64_t h = half.load(std::memory_order_acquire);
    if (h <= 0 || n <= 0 || n % 4 || offset + n > kRingBytes) return -1;
    auto* bytes = reinterpret_cast<uint8_t*>(scratch.data());
    int32_t copied = 0;
    while (copied < n) {
        if (readPos % h == 0) {
            // A half the host has not filled since it was announced is neither played again
            // nor played as silence: the feed waits for it, asking the host once a pass, and
            // the stream player keeps the device in declared silence meanwhile.
            const int which = static_cast<int>(readPos / h);
            if (stale[which].load(std::memory_order_acquire) && !askedThisPass) {
                askedThisPass = true;
                raise(finished);
            }
            if (stale[which].load(std::memory_order_acquire)) {
                if (!waiting) {
                    waiting = true;
                    const int32_t count = underruns.fetch_add(1, std::memory_order_acq_rel) + 1;
                    // The line is built only when someone reads it.
                    if (sys::debugLogEnabled())
                        sys::debugLog("Yx_Endstufe: buffer underrun " + std::to_string(count) + ", waiting for the host");
                }
                break;
            }
            waiting = false;
        }
        const int64_t seg = std::min<int64_t>(n - copied, h - readPos % h);
        {
            std::lock_guard<std::mutex> lock(doubleMutex);
            std::memcpy(bytes + copied, doubleBuffer.data() + readPos, static_cast<size_t>(seg));
        }
        copied += static_cast<int32_t>(seg);
        readPos += seg;
        consumed.fetch_add(seg, std::memory_order_acq_rel);
        // The handler runs here, on this thread, with no lock held.
        if (readPos == 2 * h) {
            readPos = 0;
            announce(1);
        } else if (readPos == h) {
            announce(0);
        }
    }
    if (copied == 0) return 0;
    if (FX_RenderStereoInto(scratch.data(), copied / 2, scratch.data(), copied / 2) != copied / 2) return -1;
    // The stream player copies only what `written` has published, and this pass writes only
    // where it has copied already (the pacing below), so the stage ring is plain memory.
    std::memcpy(reinterpret_cast<uint8_t*>(ring.data()) + offset, bytes, static_cast<size_t>(copied));
    // The animator ring has readers without such a protocol (the visualiser, the peaks):
    // whole frames, each old or new.
    uint32_t* copy = animator.data() + 2 + offset / 4;
    for (int32_t i = 0; i < copied / 4; ++i) {
        uint32_t v;
        std::memcpy(&v, bytes + 4 * i, 4);
        storeFrame(copy[i], v);
    }
    return copied;
}

void OutputStage::Core::pass(bool& started) {
    askedThisPass = false;
    const int64_t p = player.position();
    const int64_t header = ((p - kAnimatorLag) % kRingBytes + kRingBytes) % kRingBytes;
    std::atomic_ref<uint32_t>(animator[1]).store(static_cast<uint32_t>(header), std::memory_order_release);
    position.store(static_cast<int32_t>(p), std::memory_order_release);

    const int64_t w = written.load(std::memory_order_acquire);
    const int64_t a = std::min<int64_t>((kRingBytes - (w - p) - kLookAhead) & ~int64_t{3}, kRingBytes);
    // Up to the ring's end, then from its start; a feed that waits for the host stops there.
    if (a > kMinPiece || (waiting && a > 0)) {
        int64_t done = 0;
        while (done < a) {
            const int64_t o = (w + done) % kRingBytes;
            const int32_t piece = static_cast<int32_t>(std::min(a - done, kRingBytes - o));
            const int32_t fed = feed(o, piece);
            if (fed < 0) {
                run.store(false, std::memory_order_release);
                return;
            }
            done += fed;
            written.store(w + done, std::memory_order_release);
            if (fed < piece) break;
        }
    }
    if (!started && written.load(std::memory_order_acquire) > kLookAhead) {
        player.start(kLookAhead);
        started = true;
    }
}

void OutputStage::Core::work() {
    workerId.store(std::this_thread::get_id(), std::memory_order_release);
    position.store(0, std::memory_order_release);
    written.store(0, std::memory_order_release);
    consumed.store(0, std::memory_order_release);
    const int32_t errorsBefore = player.deviceErrors();
    player.open(reinterpret_cast<uint8_t*>(ring.data()), kRingBytes, kLookAhead, &written);
    if (player.deviceErrors() != errorsBefore) raise(deviceError);
    player.setFrequency(frequency.load(std::memory_order_acquire));

    waiting = false;
    readPos = static_cast<int64_t>(toggle.load(std::memory_order_acquire)) * half.load(std::memory_order_acquire);
    stale[0].store(true, std::memory_order_release);
    stale[1].store(true, std::memory_order_release);
    raise(finished);
    raise(finished);
    FX_ClearStereo();

    bool started = false;
    while (run.load(std::memory_order_acquire)) {
        pass(started);
        if (!run.load(std::memory_order_acquire)) break;
        player.refillPass();
        wake.wait(kPassMs);
    }
    player.close();
    position.store(0, std::memory_order_release);
    workerId.store(std::thread::id{}, std::memory_order_release);
}

OutputStage::OutputStage(snd::StreamOutputFactory output) : core_(std::make_shared<Core>(std::move(output))) {}

OutputStage::~OutputStage() {
    playbackStop();
    if (worker_.running()) {
        // The worker is still inside the host's handler; it owns the core with us and
        // finishes on its own, without further events.
        core_->raising.store(false, std::memory_order_release);
        worker_.abandon();
    }
}

kit::Subscription OutputStage::onBufferFinished(std::function<void()> handler) {
    return core_->finished.watch(std::move(handler));
}

kit::Subscription OutputStage::onDeviceError(std::function<void()> handler) {
    return core_->deviceError.watch(std::move(handler));
}

int32_t OutputStage::setPlaybackBufferlen(int32_t frames) {
    playbackStop();
    if (worker_.running()) return 0;  // the old worker still reads the double buffer
    Core& c = *core_;
    std::lock_guard<std::mutex> lock(c.doubleMutex);
    c.half.store(0, std::memory_order_release);
    c.doubleBuffer.clear();
    c.doubleBuffer.shrink_to_fit();
    if (frames <= 0 || frames > kMaxHalfFrames) return 0;
    try {
        c.doubleBuffer.assign(static_cast<size_t>(frames) * 8, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    c.half.store(frames * 4, std::memory_order_release);
    c.toggle.store(0, std::memory_order_release);
    c.stale[0].store(false, std::memory_order_release);
    c.stale[1].store(false, std::memory_order_release);
    return 1;
}

// Fills the half the toggle selects (zeros for a null source) and flips the toggle.
bool OutputStage::fillHalf(const void* source) {
    Core& c = *core_;
    std::lock_guard<std::mutex> lock(c.doubleMutex);
    const int32_t h = c.half.load(std::memory_order_acquire);
    if (h <= 0) return false;
    const uint8_t t = c.toggle.load(std::memory_order_acquire);
    uint8_t* half = c.doubleBuffer.data() + static_cast<size_t>(t) * h;
    if (source)  // the engine's ring, which its renderer may be clearing ahead
        sys::loadSharedFrames(half, source, static_cast<size_t>(h));
    else
        std::memset(half, 0, static_cast<size_t>(h));
    c.stale[t].store(false, std::memory_order_release);
    c.toggle.store(t ^ 1, std::memory_order_release);
    return true;
}

int32_t OutputStage::addPlaybackBuffer(std::intptr_t address) {
    return address != 0 && fillHalf(reinterpret_cast<const void*>(address)) ? 1 : 0;
}

void OutputStage::addPlaybackNull() { fillHalf(nullptr); }

int32_t OutputStage::playbackStart() {
    playbackStop();
    if (worker_.running()) return 0;  // an old worker is still finishing
    worker_.join(0);
    Core& c = *core_;
    if (c.half.load(std::memory_order_acquire) <= 0) return 0;
    c.run.store(true, std::memory_order_release);
    c.wake.reset();
    std::shared_ptr<Core> core = core_;
    if (!worker_.start([core] { core->work(); }, sys::ThreadPriority::AboveNormal, "output stage")) {
        c.run.store(false, std::memory_order_release);
        return 0;
    }
    return 1;
}

void OutputStage::playbackStop() {
    Core& c = *core_;
    c.run.store(false, std::memory_order_release);
    c.wake.set();
    // From inside the host's handler only the flag can be cleared: the worker ends after it.
    if (onWorkerThread()) return;
    if (worker_.running() && !worker_.join(kStopWaitMs)) {
        sys::debugLog("Yx_Endstufe: the worker did not stop within 2000 ms; it ends on its own");
    } else {
        worker_.join(0);
    }
    c.position.store(0, std::memory_order_release);
}

int32_t OutputStage::playTime() const { return core_->position.load(std::memory_order_acquire); }

uint32_t OutputStage::frequencyOfPitch(int32_t pitch) {
    const double hz = 22050.0 * std::exp2(pitch / 500.0);
    return static_cast<uint32_t>(std::clamp(hz, double{snd::kFrequencyMin}, double{snd::kFrequencyMax}));
}

void OutputStage::setPlaybackPitch(int16_t pitch) {
    pitch_ = pitch;
    applyFrequency(frequencyOfPitch(pitch));
}

void OutputStage::setPlaybackRate(int32_t hz) {
    applyFrequency(static_cast<uint32_t>(std::clamp<int64_t>(hz, snd::kFrequencyMin, snd::kFrequencyMax)));
}

void OutputStage::applyFrequency(uint32_t hz) {
    core_->frequency.store(hz, std::memory_order_release);
    // Applied at once while playing; otherwise the worker applies it after opening.
    if (worker_.running()) core_->player.setFrequency(hz);
}

uint32_t OutputStage::frequency() const { return core_->frequency.load(std::memory_order_acquire); }

int16_t OutputStage::peakOfSample(int32_t absolute) {
    const double v = 1000.0 * std::log10(std::abs(absolute) * 9.0 / 32768.0 + 1.0);
    return static_cast<int16_t>(std::min(999.0, v));  // full scale stays within 0..999
}

int32_t OutputStage::animatorHeaderPosition() const {
    return static_cast<int32_t>(
        std::atomic_ref<uint32_t>(const_cast<uint32_t&>(core_->animator[1])).load(std::memory_order_acquire));
}

void OutputStage::aktualizePeeks() {
    const int32_t pos = animatorHeaderPosition();
    if (lastPeakPosition_ == -1) {
        peakLeft_ = peakRight_ = 0;
        lastPeakPosition_ = pos;
        return;
    }
    int32_t d = pos - lastPeakPosition_;
    if (d < 0) d += kRingBytes;
    const int32_t frames = d / 4;
    if (frames == 0) return;
    int32_t left = 0, right = 0;
    const uint32_t* sound = core_->animator.data() + 2;
    for (int32_t k = 0, at = pos / 4; k < frames; ++k, at = at + 1 == kRingBytes / 4 ? 0 : at + 1) {
        const uint32_t f = loadFrame(sound[at]);
        left = std::max(left, std::abs(int32_t{static_cast<int16_t>(f & 0xFFFF)}));
        right = std::max(right, std::abs(int32_t{static_cast<int16_t>(f >> 16)}));
    }
    peakLeft_ = peakOfSample(left);
    peakRight_ = peakOfSample(right);
    lastPeakPosition_ = pos;
}

std::intptr_t OutputStage::animatorBuffer() const {
    return reinterpret_cast<std::intptr_t>(core_->animator.data() + 2);
}

const uint8_t* OutputStage::stageRing() const { return reinterpret_cast<const uint8_t*>(core_->ring.data()); }

int32_t OutputStage::exportFileStart(const std::string& windowsPath, bool header) {
    playbackStop();
    if (worker_.running()) return 0;  // the old worker is still finishing
    FX_ClearStereo();
    exportName_ = windowsPath;
    exportError_ = false;
    exportHeader_ = false;
    const sys::FileHandle f = sys::fileOpen(windowsPath, sys::kReadWrite, sys::kShareRead, sys::Disposition::CreateAlways);
    if (!f) {
        exportError_ = true;
        return 0;
    }
    exportHeader_ = header;
    bool ok = true;
    if (header) {
        const auto h = wav::canonicalHeader(wav::pcmFormat(44100, 2, 16), 0);
        ok = sys::fileWrite(f, h.data(), h.size()) == static_cast<int64_t>(h.size());
    }
    ok = sys::fileClose(f) && ok;
    exportError_ = !ok;
    return ok ? 1 : 0;
}

int32_t OutputStage::exportFileNext(std::intptr_t buffer, int32_t values) {
    if (exportName_.empty()) return 0;
    if (exportError_) return 0;  // a failed export stays failed until the next start
    const sys::FileHandle f = sys::fileOpen(exportName_, sys::kReadWrite, sys::kShareRead, sys::Disposition::OpenExisting);
    if (!f) {
        exportError_ = true;
        return 0;
    }
    bool ok = buffer != 0;
    std::array<uint8_t, 44> header{};
    if (ok && exportHeader_) {
        // A header that cannot be read whole leaves the file untouched.
        ok = sys::fileReadAt(f, 0, header.data(), header.size()) == 44 && std::memcmp(header.data(), "RIFF", 4) == 0;
    }
    if (ok) ok = FX_SetStereoBufferLen(&values) != 0;
    if (ok) {
        const int32_t on = 1, off = 0;
        StereoPitch_Enable(&on);
        // The file holds what is heard: the sound at the rate it plays at.
        StereoPitch_SetRate(static_cast<int32_t>(frequency()));
        const int32_t m = FX_GetNewStereoBufferLen();
        std::vector<int16_t> out(static_cast<size_t>(std::max(m, 0)));
        const int32_t got = m > 0 ? FX_RenderStereoInto(reinterpret_cast<const int16_t*>(buffer), values, out.data(), m) : 0;
        StereoPitch_Enable(&off);
        ok = got == m;
        const std::optional<uint64_t> end = ok ? sys::fileSeek(f, 0, sys::SeekFrom::End) : std::nullopt;
        ok = end.has_value() && sys::fileWrite(f, out.data(), out.size() * 2) == static_cast<int64_t>(out.size() * 2);
        if (ok && exportHeader_) {
            uint32_t riff, data;
            std::memcpy(&riff, &header[wav::kRiffSizeOffset], 4);
            std::memcpy(&data, &header[wav::kDataSizeOffset], 4);
            riff += static_cast<uint32_t>(2 * m);
            data += static_cast<uint32_t>(2 * m);
            std::memcpy(&header[wav::kRiffSizeOffset], &riff, 4);
            std::memcpy(&header[wav::kDataSizeOffset], &data, 4);
            ok = sys::fileWriteAt(f, 0, header.data(), header.size()) == 44;
        }
    }
    ok = sys::fileClose(f) && ok;
    if (!ok) exportError_ = true;
    return ok ? 1 : 0;
}

bool OutputStage::feedPiece(int32_t offset, int32_t bytes) {
    if (worker_.running()) return false;
    return core_->feed(offset, bytes) == bytes;
}

int32_t OutputStage::halfBytes() const { return core_->half.load(std::memory_order_acquire); }
int OutputStage::toggle() const { return core_->toggle.load(std::memory_order_acquire); }
bool OutputStage::workerRunning() const { return worker_.running(); }
bool OutputStage::playerStarted() const { return core_->player.started(); }
int64_t OutputStage::queuedBytes() const { return core_->player.bytesWritten() - core_->player.devicePosition(); }
std::vector<snd::StreamPlayer::Gap> OutputStage::gaps() const { return core_->player.gaps(); }
int64_t OutputStage::gapBytes() const { return core_->player.gapBytes(); }
bool OutputStage::onWorkerThread() const {
    return core_->workerId.load(std::memory_order_acquire) == std::this_thread::get_id();
}
int64_t OutputStage::bytesRendered() const { return core_->written.load(std::memory_order_acquire); }
int64_t OutputStage::doubleBufferConsumed() const { return core_->consumed.load(std::memory_order_acquire); }
int32_t OutputStage::underruns() const { return core_->underruns.load(std::memory_order_acquire); }

}  // namespace yx::ctl
