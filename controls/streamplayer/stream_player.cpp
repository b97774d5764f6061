/*
 * Feeds a looping sound output buffer from a caller-owned ring of PCM bytes, keeping the device's
 * copy a look-ahead ahead of its play cursor. open stores the ring and opens a device through the
 * factory, start copies a prefill and plays, and refillPass (run by a background loop when the
 * options ask for one) tops the buffer up as play advances. close joins that loop and releases the
 * device. Device calls and the ring fields sit under mutex_, and the byte counters are atomics;
 * the offset into both ring and device buffer is the written count modulo the ring size.
 */
#include "controls/streamplayer/stream_player.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/sys/shared_frames.h"

namespace yx::ctl {

namespace {

// Each attempt may fail either to produce a device or to open it.
constexpr int kDeviceAttempts = 3;

// Ring bytes are shared with the owner's worker, which stores them as 32-bit frames.
void copyFromRing(uint8_t* dst, const uint8_t* ring, int64_t offset, uint32_t bytes) {
    // Copies whole 4-byte frames only; a trailing partial frame is dropped.
    sys::loadSharedFrames(dst, ring + offset, bytes & ~3u);
}

}  // namespace

StreamPlayer::StreamPlayer(Options options, StreamOutputFactory factory)
    : options_(options), factory_(std::move(factory)) {}

StreamPlayer::~StreamPlayer() { close(); }

int32_t StreamPlayer::open(uint8_t* ring, int32_t ringBytes, int32_t lookAhead, const std::atomic<int64_t>* rendered) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ring_ = ring;
        // Rounded down to whole 4-byte frames, so 1002 becomes 1000; a null ring gives 0, which
        // blocks buffer creation and every top-up.
        ringBytes_ = ring ? std::max<int64_t>(0, ringBytes) & ~int64_t{3} : 0;
        // The look-ahead can never exceed the ring.
        lookAhead_ = std::clamp<int64_t>(lookAhead, 0, ringBytes_);
        rendered_ = rendered;
        // A new playback never inherits the last one's started flag: nothing is copied
        // before this owner starts the player.
        started_.store(false, std::memory_order_release);
        // Counters and settings reset only when no device is open; an open device keeps them with
        // its buffer.
        if (!out_) {
            bytesWritten_.store(0, std::memory_order_release);
            position_.store(0, std::memory_order_release);
            lastPlay_ = 0;
            laps_ = 0;
            frequency_.store(44100, std::memory_order_release);
            volume_.store(0, std::memory_order_release);
            pan_.store(0, std::memory_order_release);
        }
    }
    // The refill thread starts once and lives through later opens until close; refillRunning_ is
    // cleared again if the start fails.
    if (options_.refillThread && !threadStarted_) {
        quit_.store(false, std::memory_order_release);
        wake_.reset();
        refillRunning_.store(true, std::memory_order_release);
        threadStarted_ = refill_.start([this] { refillLoop(); }, sys::ThreadPriority::AboveNormal, "stream refill");
        if (!threadStarted_) refillRunning_.store(false, std::memory_order_release);
    }

    std::lock_guard<std::mutex> lock(mutex_);
    if (!out_) {
        for (int attempt = 0; attempt < kDeviceAttempts && !out_; ++attempt) {
            std::unique_ptr<StreamOutput> out = factory_ ? factory_() : nullptr;
            if (out && out->openDevice()) out_ = std::move(out);
        }
        // Returns 0 with the ring already stored; top-ups stay inert because out_ is null.
        if (!out_) return 0;
        bufferCreated_ = false;
    }
    // One buffer per device, sized to the whole ring, so a ring offset is also a device offset.
    if (!bufferCreated_ && ringBytes_ > 0) {
        const uint16_t channels = options_.channels == Channels::Stereo ? 2 : 1;
        bufferCreated_ = out_->createBuffer(static_cast<uint32_t>(ringBytes_), snd::pcmFormat(44100, channels, 16));
        // The failure is counted, and open still returns 1 with a device but no buffer.
        if (!bufferCreated_) deviceErrors_.fetch_add(1, std::memory_order_acq_rel);
    }
    return 1;
}

int32_t StreamPlayer::start(int32_t prefill) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The prefill is copied before play begins and is still capped by the rendered count.
    topUpLocked(prefill);
    if (out_ && bufferCreated_) {
        out_->rewind();
        out_->playLooping();
    }
    // Set last, under the lock, so the refill loop never tops up ahead of the prefill.
    started_.store(true, std::memory_order_release);
    return 1;
}

int64_t StreamPlayer::position() {
    std::lock_guard<std::mutex> lock(mutex_);
    return positionLocked();
}

// Turns the device's play cursor, which wraps inside the ring, into a byte count since open.
int64_t StreamPlayer::positionLocked() {
    if (!out_) return 0;
    if (!bufferCreated_) {
        position_.store(0, std::memory_order_release);
        return 0;
    }
    uint32_t play = 0, write = 0;
    // A failed cursor read, or a zero cursor, returns the last position unchanged.
    if (!out_->cursors(play, write) || play == 0 || write == 0) return position_.load(std::memory_order_acquire);
    // A drop larger than kLapFallback counts as a wrap: with a 1000-byte ring, play going from 900
    // to 100 adds a lap, and the position becomes 1100.
    if (static_cast<int64_t>(play) < lastPlay_ - kLapFallback) ++laps_;
    lastPlay_ = play;
    const int64_t p = laps_ * ringBytes_ + play;
    // max stops the position from moving back; the mask keeps whole frames.
    const int64_t result = std::max(p, position_.load(std::memory_order_acquire)) & ~int64_t{3};
    position_.store(result, std::memory_order_release);
    return result;
}

bool StreamPlayer::refillPass() {
    if (!started_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!out_) return false;
    // The bytes still owed: with look-ahead 4000, position 10000 and 12000 written, 2000 more are
    // due.
    int64_t d = lookAhead_ + positionLocked() - bytesWritten_.load(std::memory_order_acquire);
    d = std::min(d, lookAhead_) & ~int64_t{3};
    // Deficits at or below kMinRefill wait for a later pass rather than locking the device for a
    // few bytes.
    if (d <= kMinRefill) return false;
    const int64_t before = bytesWritten_.load(std::memory_order_acquire);
    topUpLocked(d);
    // False when nothing was copied, whether because of the rendered cap or a failed lock.
    return bytesWritten_.load(std::memory_order_acquire) != before;
}

void StreamPlayer::topUpLocked(int64_t n) {
    if (!out_ || !bufferCreated_ || ringBytes_ <= 0) return;
    const int64_t written = bytesWritten_.load(std::memory_order_acquire);
    n = std::min(n, ringBytes_);
    // Never copy what the owner has not rendered yet.
    if (rendered_) n = std::min(n, rendered_->load(std::memory_order_acquire) - written);
    n &= ~int64_t{3};
    if (n < 1) return;
    snd::LockRegions r;
    const int64_t offset = written % ringBytes_;
    // A failed lock leaves bytesWritten_ unchanged, so the next pass retries the same range.
    if (!out_->lock(static_cast<uint32_t>(offset), static_cast<uint32_t>(n), r)) return;
    // Pan and volume are applied again on each top-up.
    out_->setPan(pan_.load(std::memory_order_acquire));
    out_->setVolume(volume_.load(std::memory_order_acquire));
    int64_t w = written;
    // The first region is clipped at the ring's end: from offset 900 of 1000 it copies at most 100
    // bytes.
    const uint32_t b1 = std::min<uint32_t>(r.bytes1, static_cast<uint32_t>(ringBytes_ - offset)) & ~3u;
    if (r.ptr1 && b1) {
        copyFromRing(static_cast<uint8_t*>(r.ptr1), ring_, offset, b1);
        w += b1;
    }
    const uint32_t b2 = std::min<uint32_t>(r.bytes2, static_cast<uint32_t>(ringBytes_)) & ~3u;
    if (r.ptr2 && b2) {
        // Continues from w, which after a wrap is ring offset 0.
        copyFromRing(static_cast<uint8_t*>(r.ptr2), ring_, w % ringBytes_, b2);
        w += b2;
    }
    // Unlocks with the byte counts actually copied, not the ones granted.
    out_->unlock(snd::LockRegions{r.ptr1, b1, r.ptr2, b2});
    // Stored after the copy, so any reader of bytesWritten_ sees only bytes already in the device
    // buffer.
    bytesWritten_.store(w, std::memory_order_release);
}

int32_t StreamPlayer::close() {
    // The join happens before mutex_ is taken, because refillPass locks mutex_ and would block the
    // loop's exit.
    if (threadStarted_) {
        // The refill loop is bounded by one wait and one top-up, so the join always ends.
        quit_.store(true, std::memory_order_release);
        wake_.set();
        refill_.join();
        threadStarted_ = false;
        // Cleared so that a later open can start the thread again.
        quit_.store(false, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    started_.store(false, std::memory_order_release);
    if (!out_) return 1;
    if (bufferCreated_) {
        // The volume drops to its minimum before the stop.
        out_->setVolume(snd::kVolumeMin);
        out_->stop();
    }
    out_.reset();
    bufferCreated_ = false;
    ring_ = nullptr;
    rendered_ = nullptr;
    return 0;
}

void StreamPlayer::setFrequency(uint32_t hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    // exchange records the value even without a buffer; the device hears of it only when it
    // changes and a buffer exists.
    if (frequency_.exchange(hz, std::memory_order_acq_rel) != hz && out_ && bufferCreated_) out_->setFrequency(hz);
}

void StreamPlayer::setVolume(int32_t hundredthsDb) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (volume_.exchange(hundredthsDb, std::memory_order_acq_rel) != hundredthsDb && out_ && bufferCreated_)
        out_->setVolume(hundredthsDb);
}

void StreamPlayer::setPan(int32_t pan) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pan_.exchange(pan, std::memory_order_acq_rel) != pan && out_ && bufferCreated_) out_->setPan(pan);
}

void StreamPlayer::refillLoop() {
    // Only a Timeout leads to a pass; setting wake_, or a set quit_, ends the loop.
    while (wake_.wait(kRefillPeriodMs) == sys::WaitResult::Timeout && !quit_.load(std::memory_order_acquire))
        refillPass();
    // Cleared on exit, so the flag shows when the loop has ended.
    refillRunning_.store(false, std::memory_order_release);
}

}  // namespace yx::ctl
