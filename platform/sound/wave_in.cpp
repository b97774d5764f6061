/*
 * Keeps a ring of up to 256 caller headers, guarded by m_. Callers prepare, add and start. The
 * device side calls deliver(), which copies bytes into the front header and completes it once
 * full. stop() and reset() complete headers back to the caller, and every completion publishes
 * with a release store. WaveIn only forwards to its core. openWaveIn checks the format and has the
 * active backend make the core.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/sound/backend.h"
#include "platform/sound/wave_in_core.h"
#include "platform/sound/wave_io.h"

namespace yx::snd {

namespace detail {

Result WaveInCore::prepare(WaveHeader& h) {
    if (!h.data || h.bufferLength == 0) return Result::InvalidParam;
    std::lock_guard<std::mutex> g(m_);
    // A header that is still queued keeps its flags: preparing it again reports StillPlaying.
    if (h.flags.load(std::memory_order_relaxed) & kHeaderInQueue) return Result::StillPlaying;
    h.flags.fetch_or(kHeaderPrepared, std::memory_order_relaxed);
    return Result::Ok;
}

Result WaveInCore::unprepare(WaveHeader& h) {
    std::lock_guard<std::mutex> g(m_);
    if (h.flags.load(std::memory_order_relaxed) & kHeaderInQueue) return Result::StillPlaying;
    h.flags.fetch_and(~static_cast<uint32_t>(kHeaderPrepared), std::memory_order_relaxed);
    return Result::Ok;
}

Result WaveInCore::add(WaveHeader& h) {
    std::lock_guard<std::mutex> g(m_);
    const uint32_t f = h.flags.load(std::memory_order_relaxed);
    if (!(f & kHeaderPrepared)) return Result::NotPrepared;
    if (f & kHeaderInQueue) return Result::StillPlaying;
    // A full ring refuses the header and leaves its flags untouched.
    if (count_ == kQueue) return Result::Failed;
    h.bytesRecorded.store(0, std::memory_order_relaxed);
    // The header is cleared of Done and its recorded count is zeroed, so deliver() fills it from
    // its first byte.
    h.flags.store((f & ~static_cast<uint32_t>(kHeaderDone)) | kHeaderInQueue, std::memory_order_relaxed);
    queue_[(head_ + count_) % kQueue] = &h;
    ++count_;
    return Result::Ok;
}

Result WaveInCore::start() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (started_) return Result::Ok;
        // started_ is set before the device starts. A second start() then returns Ok without
        // starting the device twice, and a failed start puts it back.
        started_ = true;
    }
    const Result r = startDevice();
    if (r != Result::Ok) {
        std::lock_guard<std::mutex> g(m_);
        started_ = false;
    }
    return r;
}

Result WaveInCore::stop() {
    // The device is stopped before m_ is taken. Once started_ is false, deliver() drops whatever
    // still arrives.
    stopDevice();
    std::lock_guard<std::mutex> g(m_);
    started_ = false;
    // The partly filled current header comes back; empty ones stay queued.
    if (count_ > 0 && queue_[head_]->bytesRecorded.load(std::memory_order_relaxed) > 0) popFront();
    return Result::Ok;
}

Result WaveInCore::reset() {
    stopDevice();
    std::lock_guard<std::mutex> g(m_);
    started_ = false;
    while (count_ > 0) popFront();
    position_ = 0;
    return Result::Ok;
}

uint32_t WaveInCore::position() const {
    std::lock_guard<std::mutex> g(m_);
    return position_;
}

bool WaveInCore::started() const {
    std::lock_guard<std::mutex> g(m_);
    return started_;
}

void WaveInCore::complete(WaveHeader& h) {
    // The release store makes the data and bytesRecorded visible to a caller that sees kHeaderDone
    // with an acquire load.
    h.flags.store((h.flags.load(std::memory_order_relaxed) & ~static_cast<uint32_t>(kHeaderInQueue)) | kHeaderDone,
                  std::memory_order_release);
}

void WaveInCore::popFront() {
    complete(*queue_[head_]);
    queue_[head_] = nullptr;
    head_ = (head_ + 1) % kQueue;
    --count_;
}

void WaveInCore::deliver(const uint8_t* data, uint32_t bytes) {
    std::lock_guard<std::mutex> g(m_);
    // Bytes that arrive while stopped, or after the ring has emptied, are dropped.
    if (!started_) return;
    while (bytes > 0 && count_ > 0) {
        WaveHeader& h = *queue_[head_];
        const uint32_t have = h.bytesRecorded.load(std::memory_order_relaxed);
        // For example, with bufferLength 1024, 1000 bytes held and 100 delivered, 24 bytes
        // complete this header and the other 76 go to the next one.
        const uint32_t n = std::min(bytes, h.bufferLength - have);
        std::memcpy(h.data + have, data, n);
        h.bytesRecorded.store(have + n, std::memory_order_relaxed);
        position_ += n;
        data += n;
        bytes -= n;
        if (have + n == h.bufferLength) popFront();
    }
}

}  // namespace detail

WaveIn::WaveIn(std::unique_ptr<detail::WaveInCore> core) : core_(std::move(core)) {}
// The reset hands every queued header back done before the core and its device go away.
WaveIn::~WaveIn() { core_->reset(); }

Result WaveIn::prepare(WaveHeader& h) { return core_->prepare(h); }
Result WaveIn::unprepare(WaveHeader& h) { return core_->unprepare(h); }
Result WaveIn::add(WaveHeader& h) { return core_->add(h); }
Result WaveIn::start() { return core_->start(); }
Result WaveIn::stop() { return core_->stop(); }
Result WaveIn::reset() { return core_->reset(); }
Result WaveIn::position(uint32_t& bytes) const {
    bytes = core_->position();
    return Result::Ok;
}
const WaveFormat& WaveIn::format() const { return core_->format(); }

Result openWaveIn(int device, const WaveFormat& format, std::unique_ptr<WaveIn>& out) {
    // out is cleared first, so every failure leaves it empty.
    out.reset();
    if (!isValidPcm(format)) return Result::InvalidParam;
    std::unique_ptr<detail::WaveInCore> core;
    const Result r = detail::activeBackend().openWaveIn(device, format, core);
    if (r != Result::Ok) return r;
    // If allocation fails the result is Failed, and the core is destroyed with its unique_ptr.
    out.reset(new (std::nothrow) WaveIn(std::move(core)));
    return out ? Result::Ok : Result::Failed;
}

}  // namespace yx::snd
