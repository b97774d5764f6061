#include "platform/sound/stream/stream_player.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/sys/shared_frames.h"

namespace yx::snd {

namespace {

constexpr int kDeviceAttempts = 3;

// Ring bytes the owner has published as rendered (release) before the copy reads them.
void copyFromRing(uint8_t* dst, const uint8_t* ring, int64_t offset, uint32_t bytes) {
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
        ringBytes_ = ring ? std::max<int64_t>(0, ringBytes) & ~int64_t{3} : 0;
        bufferBytes_ = kBufferRings * ringBytes_;
        lookAhead_ = std::clamp<int64_t>(lookAhead, 0, ringBytes_);
        const int64_t frameBytes = options_.channels == Channels::Stereo ? 4 : 2;
        lowWater_ = std::min(kLowWaterFrames * frameBytes, lookAhead_ / 2) & ~int64_t{3};
        resync_ = std::min(kResyncFrames * frameBytes, lookAhead_ / 4) & ~int64_t{3};
        rendered_ = rendered;
        // A new playback never inherits the last one's started flag: nothing is copied
        // before this owner starts the player.
        started_.store(false, std::memory_order_release);
        if (!out_) {
            bytesWritten_.store(0, std::memory_order_release);
            ringRead_.store(0, std::memory_order_release);
            gapBytes_.store(0, std::memory_order_release);
            position_.store(0, std::memory_order_release);
            soundPosition_.store(0, std::memory_order_release);
            lastPlay_ = 0;
            laps_ = 0;
            silencedTo_ = 0;
            pending_.clear();
            gapsPlayed_ = 0;
            history_.clear();
            frequency_.store(44100, std::memory_order_release);
            // The volume and pan the owner set stay: a player started at a chosen volume is
            // heard at it from its first sample.
        }
    }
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
        if (!out_) return 0;
        bufferCreated_ = false;
    }
    if (!bufferCreated_ && ringBytes_ > 0) {
        const uint16_t channels = options_.channels == Channels::Stereo ? 2 : 1;
        bufferCreated_ = out_->createBuffer(static_cast<uint32_t>(bufferBytes_), snd::pcmFormat(44100, channels, 16));
        if (!bufferCreated_) deviceErrors_.fetch_add(1, std::memory_order_acq_rel);
        // A new buffer is silent throughout.
        if (bufferCreated_) silencedTo_ = bytesWritten_.load(std::memory_order_acquire) + bufferBytes_ - lookAhead_ - kMinRefill;
    }
    return 1;
}

int32_t StreamPlayer::start(int32_t prefill) {
    std::lock_guard<std::mutex> lock(mutex_);
    topUpLocked(prefill);
    if (out_ && bufferCreated_) {
        out_->rewind();
        out_->setVolume(volume_.load(std::memory_order_acquire));
        out_->setPan(pan_.load(std::memory_order_acquire));
        out_->playLooping();
    }
    started_.store(true, std::memory_order_release);
    return 1;
}

int64_t StreamPlayer::position() {
    std::lock_guard<std::mutex> lock(mutex_);
    return positionLocked();
}

int64_t StreamPlayer::devicePosition() {
    std::lock_guard<std::mutex> lock(mutex_);
    return devicePositionLocked();
}

int64_t StreamPlayer::devicePositionLocked() {
    if (!out_) return 0;
    if (!bufferCreated_) {
        position_.store(0, std::memory_order_release);
        return 0;
    }
    uint32_t play = 0, write = 0;
    if (!out_->cursors(play, write) || play == 0 || write == 0) return position_.load(std::memory_order_acquire);
    if (static_cast<int64_t>(play) < lastPlay_ - kLapFallback) ++laps_;
    lastPlay_ = play;
    const int64_t p = laps_ * bufferBytes_ + play;
    const int64_t result = std::max(p, position_.load(std::memory_order_acquire)) & ~int64_t{3};
    position_.store(result, std::memory_order_release);
    return result;
}

int64_t StreamPlayer::positionLocked() {
    // A device that ran past everything queued (the refill thread was late) played silence
    // that is declared a gap only when the thread comes back: it is no sound either, so the
    // count stops at the queue's end. Counted as sound, it let the song end before its last
    // part was heard and the engine clear a part not yet copied.
    const int64_t p = std::min(devicePositionLocked(), bytesWritten_.load(std::memory_order_acquire));
    // The gaps the device has played through are left out; inside a gap the sound stands.
    int64_t inGap = 0;
    while (!pending_.empty()) {
        const Gap& g = pending_.front();
        if (p >= g.end) {
            gapsPlayed_ += g.end - g.start;
            pending_.pop_front();
            continue;
        }
        if (p > g.start) inGap = p - g.start;
        break;
    }
    const int64_t sound = std::max(p - gapsPlayed_ - inGap, soundPosition_.load(std::memory_order_acquire));
    soundPosition_.store(sound, std::memory_order_release);
    return sound;
}

std::vector<StreamPlayer::Gap> StreamPlayer::gaps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {history_.begin(), history_.end()};
}

bool StreamPlayer::refillPass() {
    if (!started_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!out_ || !bufferCreated_ || ringBytes_ <= 0) return false;
    const int64_t before = bytesWritten_.load(std::memory_order_acquire);
    const int64_t p = devicePositionLocked();
    // Sound is never written where the device may be mixing while it is written: a queue
    // shorter than one mixing step gets silence first. When the device ran past everything
    // queued (this thread was late itself), it played the silence kept beyond the sound:
    // that is part of the same gap.
    if (before - p < resync_) gapLocked(resync_ - (before - p));
    int64_t d = lookAhead_ + p - bytesWritten_.load(std::memory_order_acquire);
    d = std::min(d, lookAhead_) & ~int64_t{3};
    if (d > kMinRefill) topUpLocked(d);
    // Nothing rendered came, and the queue runs low: silence up to the low-water mark.
    const int64_t queued = bytesWritten_.load(std::memory_order_acquire) - p;
    if (queued < lowWater_) gapLocked((lowWater_ - queued) & ~int64_t{3});
    positionLocked();
    return bytesWritten_.load(std::memory_order_acquire) != before;
}

void StreamPlayer::topUpLocked(int64_t n) {
    if (!out_ || !bufferCreated_ || ringBytes_ <= 0) return;
    const int64_t written = bytesWritten_.load(std::memory_order_acquire);
    const int64_t read = ringRead_.load(std::memory_order_acquire);
    n = std::min(n, ringBytes_);
    // Never copy what the owner has not rendered yet.
    if (rendered_) n = std::min(n, rendered_->load(std::memory_order_acquire) - read);
    n &= ~int64_t{3};
    if (n < 1) return;
    snd::LockRegions r;
    const int64_t offset = written % bufferBytes_;
    if (!out_->lock(static_cast<uint32_t>(offset), static_cast<uint32_t>(n), r)) return;
    out_->setPan(pan_.load(std::memory_order_acquire));
    out_->setVolume(volume_.load(std::memory_order_acquire));
    int64_t copied = 0;
    const uint32_t b1 = std::min<uint32_t>(r.bytes1, static_cast<uint32_t>(bufferBytes_ - offset)) & ~3u;
    // The ring wraps at other places than the buffer: copied in pieces of their own.
    auto fromRing = [&](uint8_t* dst, uint32_t bytes) {
        for (uint32_t done = 0; done < bytes;) {
            const int64_t at = (read + copied) % ringBytes_;
            const uint32_t piece = static_cast<uint32_t>(std::min<int64_t>(bytes - done, ringBytes_ - at));
            copyFromRing(dst + done, ring_, at, piece);
            done += piece;
            copied += piece;
        }
    };
    if (r.ptr1 && b1) fromRing(static_cast<uint8_t*>(r.ptr1), b1);
    const uint32_t b2 = std::min<uint32_t>(r.bytes2, static_cast<uint32_t>(bufferBytes_)) & ~3u;
    if (r.ptr2 && b2) fromRing(static_cast<uint8_t*>(r.ptr2), b2);
    out_->unlock(snd::LockRegions{r.ptr1, b1, r.ptr2, b2});
    ringRead_.store(read + copied, std::memory_order_release);
    bytesWritten_.store(written + copied, std::memory_order_release);
    guardLocked();
}

void StreamPlayer::silenceLocked(int64_t at, int64_t bytes) {
    while (bytes > 0) {
        const int64_t offset = at % bufferBytes_;
        const int64_t piece = std::min(bytes, bufferBytes_ - offset);
        snd::LockRegions r;
        if (!out_->lock(static_cast<uint32_t>(offset), static_cast<uint32_t>(piece), r)) return;
        const uint32_t b1 = std::min<uint32_t>(r.bytes1, static_cast<uint32_t>(piece));
        if (r.ptr1 && b1) std::memset(r.ptr1, 0, b1);
        out_->unlock(snd::LockRegions{r.ptr1, b1, nullptr, 0});
        at += piece;
        bytes -= piece;
    }
}

void StreamPlayer::guardLocked() {
    // Beyond the sound the buffer holds silence as far as the look-ahead leaves room for:
    // up to the play cursor's lap before it, which the device has played already.
    const int64_t written = bytesWritten_.load(std::memory_order_acquire);
    const int64_t end = written + bufferBytes_ - lookAhead_ - kMinRefill;
    const int64_t from = std::max(silencedTo_, written);
    if (end > from) silenceLocked(from, end - from);
    silencedTo_ = std::max(silencedTo_, end);
}

void StreamPlayer::gapLocked(int64_t bytes) {
    bytes &= ~int64_t{3};
    if (bytes <= 0) return;
    const int64_t written = bytesWritten_.load(std::memory_order_acquire);
    // The guard keeps silence here already; written again where it may not reach.
    if (silencedTo_ < written + bytes) silenceLocked(std::max(silencedTo_, written), written + bytes - std::max(silencedTo_, written));
    const Gap g{written, written + bytes};
    if (!pending_.empty() && pending_.back().end == g.start) pending_.back().end = g.end;
    else pending_.push_back(g);
    if (!history_.empty() && history_.back().end == g.start) {
        history_.back().end = g.end;
    } else {
        history_.push_back(g);
        if (history_.size() > kGapHistory) history_.pop_front();
    }
    gapBytes_.fetch_add(bytes, std::memory_order_acq_rel);
    bytesWritten_.store(written + bytes, std::memory_order_release);
    guardLocked();
}

int32_t StreamPlayer::close() {
    if (threadStarted_) {
        // The refill loop is bounded by one wait and one top-up, so the join always ends.
        quit_.store(true, std::memory_order_release);
        wake_.set();
        refill_.join();
        threadStarted_ = false;
        quit_.store(false, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    started_.store(false, std::memory_order_release);
    if (!out_) return 1;
    if (bufferCreated_) {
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
    while (wake_.wait(kRefillPeriodMs) == sys::WaitResult::Timeout && !quit_.load(std::memory_order_acquire))
        refillPass();
    refillRunning_.store(false, std::memory_order_release);
}

}  // namespace yx::snd
