/*
 * Implements the public sound API: choosing a backend, plus the Device and Buffer objects built on
 * a backend's Output and its mixer. createDevice asks the active backend for an Output;
 * Device::createBuffer allocates a BufferCore, attaches it to that output's mixer and wraps it in
 * a Buffer, which detaches it on destruction. Audio enters through write() or lock()/unlock():
 * samples are packed four to a 64-bit atomic word for the mixer, while a byte staging copy backs
 * lock() and is refreshed lazily after write(). Playback state is a Segment under the core's spin
 * lock, which play, stop, position and frequency changes re-anchor, bumping gen.
 */
#include "platform/sound/device.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/sound/backend.h"

namespace yx::snd {

namespace {

// -1 means no explicit choice. Any other value is a BackendKind stored by selectBackend.
std::atomic<int> gBackend{-1};

// Only the exact value "1" selects the virtual backend. An unset variable or any other value gives
// Real.
BackendKind defaultBackend() {
    const char* headless = std::getenv("YX_HEADLESS");
    return headless && std::strcmp(headless, "1") == 0 ? BackendKind::Virtual : BackendKind::Real;
}

}  // namespace

void selectBackend(BackendKind kind) { gBackend.store(static_cast<int>(kind), std::memory_order_release); }

BackendKind selectedBackend() {
    const int k = gBackend.load(std::memory_order_acquire);
    // Until selectBackend is called, the environment is read again on every call.
    return k < 0 ? defaultBackend() : static_cast<BackendKind>(k);
}

// Null, empty, non-numeric, trailing-character, negative or overflowing text gives the default.
// Otherwise the value is clamped to 64..4096 and rounded up to a power of two: "100" gives 128,
// "10" gives 64, "5000" gives 4096, "1024" stays 1024.
uint32_t callbackFramesSetting(const char* text) {
    if (!text || !*text) return kDefaultCallbackFrames;
    const char* end = text + std::strlen(text);
    uint32_t v = 0;
    const auto r = std::from_chars(text, end, v);
    if (r.ec != std::errc() || r.ptr != end) return kDefaultCallbackFrames;
    v = std::clamp<uint32_t>(v, 64, 4096);
    uint32_t frames = 64;
    while (frames < v) frames *= 2;
    return frames;
}

namespace detail {
// The choice is made on every call, so switching backends affects later opens only; existing
// devices keep their output.
Backend& activeBackend() {
    return selectedBackend() == BackendKind::Virtual ? virtualBackendInstance() : realBackendInstance();
}
}  // namespace detail

// Converts hundredths of a dB to linear gain with 10^(h/2000): -600 gives about 0.501. Values at
// or below kVolumeMin are silent, and non-negative values are capped at 1, so there is no boost.
float gainOfHundredthsDb(int32_t h) {
    if (h <= kVolumeMin) return 0.0f;
    if (h >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, h / 2000.0));
}

using detail::BufferCore;
using detail::kSamplesPerWord;
using detail::positionAt;
using detail::SpinLock;

// ---- Buffer ----

Buffer::Buffer(std::shared_ptr<detail::Output> out, std::unique_ptr<BufferCore> core)
    : out_(std::move(out)), core_(std::move(core)) {}

// The destructor body runs before members are destroyed, so the core is detached from the mixer
// before core_ frees it.
Buffer::~Buffer() { out_->mixer().detach(core_.get()); }

uint32_t Buffer::size() const { return core_->desc.bytes; }
const WaveFormat& Buffer::format() const { return core_->desc.format; }
uint64_t Buffer::consumedBytes() const {
    // The relaxed load may return a value that lags the mixer slightly.
    return core_->consumedFrames.load(std::memory_order_relaxed) * core_->desc.format.blockAlign;
}

namespace {

// The mixer-side value of sample k of src: 16-bit as it stands, 8-bit unsigned widened.
inline uint64_t sourceSample(const uint8_t* src, bool eightBit, size_t k) {
    // Unsigned 8-bit is re-centred at 128 and scaled to 16-bit: 0 gives -32768, 128 gives 0, 255
    // gives 32512. The value is returned as its 16-bit pattern. memcpy avoids an unaligned 16-bit
    // read.
    if (eightBit) return static_cast<uint16_t>((static_cast<int>(src[k]) - 128) * 256);
    uint16_t v;
    std::memcpy(&v, src + 2 * k, 2);
    return v;
}

// Stores samples [first, last) of the buffer, read from src (which holds sample first at
// its start), into the mixer's words: a word the range covers whole is stored at once, a
// word it covers in part is merged with a compare-exchange so samples outside the range
// keep their values.
void publish(BufferCore& c, const uint8_t* src, size_t first, size_t last) {
    // Example: first=5, last=14 merges samples 5-7 into word 1, stores samples 8-11 as word 2
    // whole, then merges samples 12-13 into word 3.
    std::atomic<uint64_t>* const words = c.words.get();
    const bool eightBit = c.desc.format.bitsPerSample == 8;
    size_t i = first;
    auto merge = [&](size_t end) {
        const size_t w = i / kSamplesPerWord;
        uint64_t mask = 0, bits = 0;
        for (; i < end; ++i) {
            const unsigned shift = 16 * (i % kSamplesPerWord);
            mask |= uint64_t{0xFFFF} << shift;
            bits |= sourceSample(src, eightBit, i - first) << shift;
        }
        uint64_t old = words[w].load(std::memory_order_relaxed);
        // On failure, compare_exchange_weak reloads old and the new value is rebuilt from it, so a
        // concurrent partial write to the same word is not lost.
        while (!words[w].compare_exchange_weak(old, (old & ~mask) | bits, std::memory_order_relaxed)) {
        }
    };
    if (i % kSamplesPerWord != 0) merge(std::min(last, (i / kSamplesPerWord + 1) * kSamplesPerWord));
    // Whole words share no sample outside the range, so a plain store is enough.
    if (eightBit) {
        for (; i + kSamplesPerWord <= last; i += kSamplesPerWord) {
            const size_t k = i - first;
            const uint64_t v = sourceSample(src, true, k) | sourceSample(src, true, k + 1) << 16 |
                               sourceSample(src, true, k + 2) << 32 | sourceSample(src, true, k + 3) << 48;
            words[i / kSamplesPerWord].store(v, std::memory_order_relaxed);
        }
    } else {
        for (; i + kSamplesPerWord <= last; i += kSamplesPerWord) {
            uint64_t v;
            std::memcpy(&v, src + 2 * (i - first), 8);  // little-endian: the first sample in the low bits
            words[i / kSamplesPerWord].store(v, std::memory_order_relaxed);
        }
    }
    if (i < last) merge(last);
}

// Publishes staged bytes [from, from + n), whole samples (a half-written 16-bit sample
// takes its other byte from the staging copy).
void publishStaged(BufferCore& c, uint32_t from, uint32_t n) {
    const bool eightBit = c.desc.format.bitsPerSample == 8;
    // Widens a byte range to whole samples. Example for 16-bit: from=3, n=4 covers bytes 3-6,
    // giving samples 1 to 3 (last=4). The cut samples 1 and 3 take their other byte from the
    // staging copy.
    const size_t first = eightBit ? from : from / 2;
    const size_t last = eightBit ? size_t(from) + n : (size_t(from) + n + 1) / 2;
    publish(c, c.staging.get() + (eightBit ? first : 2 * first), first, last);
}

// Brings the staging copy back in line with the mixer's words after write() calls.
void refreshStaging(BufferCore& c) {
    uint8_t* const staged = c.staging.get();
    const std::atomic<uint64_t>* const words = c.words.get();
    // Reverses sourceSample's widening: the high byte of each 16-bit value plus 128.
    if (c.desc.format.bitsPerSample == 8) {
        for (uint32_t i = 0; i < c.desc.bytes; ++i)
            staged[i] = static_cast<uint8_t>((static_cast<int16_t>(detail::sampleAt(words, i)) >> 8) + 128);
        return;
    }
    const size_t samples = c.desc.bytes / 2;
    size_t i = 0;
    // Whole words are copied at once; any tail shorter than a word is copied sample by sample.
    for (; i + kSamplesPerWord <= samples; i += kSamplesPerWord) {
        const uint64_t v = words[i / kSamplesPerWord].load(std::memory_order_relaxed);
        std::memcpy(staged + 2 * i, &v, 8);
    }
    for (; i < samples; ++i) {
        const int16_t v = detail::sampleAt(words, i);
        std::memcpy(staged + 2 * i, &v, 2);
    }
}

}  // namespace

// The returned pointers point into the staging copy, so nothing reaches the mixer until unlock
// publishes it. kLockFromWriteCursor replaces offset with the current write cursor. A range past
// the end wraps: size 1000, offset 900 and bytes 300 give 100 bytes at 900 and 200 at 0.
Result Buffer::lock(uint32_t offset, uint32_t bytes, LockRegions& out, uint32_t flags) {
    out = LockRegions{};
    const uint32_t size = core_->desc.bytes;
    if (flags & kLockFromWriteCursor) {
        uint32_t play = 0;
        getCurrentPosition(&play, &offset);
    }
    if (flags & kLockEntireBuffer) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return Result::InvalidParam;
    // The exchange clears the flag, so one refresh serves every later lock until write() marks the
    // copy stale again.
    if (core_->stagingStale.exchange(false, std::memory_order_acq_rel)) refreshStaging(*core_);
    uint8_t* base = core_->staging.get();
    out.ptr1 = base + offset;
    out.bytes1 = std::min(bytes, size - offset);
    if (out.bytes1 < bytes) {
        out.ptr2 = base;
        out.bytes2 = bytes - out.bytes1;
    }
    return Result::Ok;
}

Result Buffer::write(uint32_t offset, const void* source, uint32_t bytes) {
    BufferCore& c = *core_;
    const uint32_t size = c.desc.bytes;
    const uint32_t sampleBytes = c.desc.format.bitsPerSample / 8;
    if (offset >= size || bytes > size || (bytes && !source)) return Result::InvalidParam;
    if (bytes == 0) return Result::Ok;
    // Cut samples need their missing bytes, which lock supplies from a refreshed staging copy
    // before unlock publishes whole samples.
    if (offset % sampleBytes != 0 || bytes % sampleBytes != 0) {
        // Not whole samples: through the staging copy, which completes the cut samples.
        LockRegions r;
        const Result locked = lock(offset, bytes, r);
        if (locked != Result::Ok) return locked;
        std::memcpy(r.ptr1, source, r.bytes1);
        if (r.ptr2) std::memcpy(r.ptr2, static_cast<const uint8_t*>(source) + r.bytes1, r.bytes2);
        return unlock(r);
    }
    const auto* src = static_cast<const uint8_t*>(source);
    // Splits a wrapping write. Example, 16-bit, size 1000, offset 900, bytes 300: samples 450-499,
    // then samples 0-99.
    const uint32_t first = std::min(bytes, size - offset);
    publish(c, src, offset / sampleBytes, (offset + first) / sampleBytes);
    if (first < bytes) publish(c, src + first, 0, (bytes - first) / sampleBytes);
    // The release store pairs with lock's acq_rel exchange, so a later lock sees that a refresh is
    // needed.
    c.stagingStale.store(true, std::memory_order_release);
    return Result::Ok;
}

namespace {

// A region passes only if it lies wholly inside the staging copy, and its byte offset is returned.
// An empty region passes without any check, so an unused ptr2 with bytes2 0 is accepted.
bool regionOf(const BufferCore& c, const void* p, uint32_t n, uint32_t& offset) {
    if (n == 0) return true;
    const auto* b = c.staging.get();
    const auto* q = static_cast<const uint8_t*>(p);
    if (!q || q < b || q >= b + c.desc.bytes || n > c.desc.bytes - static_cast<uint32_t>(q - b)) return false;
    offset = static_cast<uint32_t>(q - b);
    return true;
}

}  // namespace

// Only the given ranges are published. Bytes changed elsewhere in the staging copy stay unheard
// until a later unlock covers them.
Result Buffer::unlock(const LockRegions& written) {
    uint32_t o1 = 0, o2 = 0;
    if (!regionOf(*core_, written.ptr1, written.bytes1, o1) || !regionOf(*core_, written.ptr2, written.bytes2, o2))
        return Result::InvalidParam;
    if (written.bytes1) publishStaged(*core_, o1, written.bytes1);
    if (written.bytes2) publishStaged(*core_, o2, written.bytes2);
    return Result::Ok;
}

// The new segment starts at the later of mixedEnd and claimed, so it never rewrites frames already
// mixed.
Result Buffer::play(bool looping) {
    const int64_t next = out_->mixer().mixedEnd();
    const uint32_t rate = out_->mixer().rate();
    BufferCore& c = *core_;
    {
        std::lock_guard<SpinLock> g(c.spin);
        detail::Segment& s = c.seg;
        const int64_t at = std::max(next, c.claimed);
        if (s.playing) {
            // Positions are fixed point with the frame in the high 32 bits, as setCurrentPosition
            // shifts it. A restart while playing keeps the current position, wrapping to 0 at the
            // end. prevRate keeps the old rate for the time before the new base.
            s.pos = positionAt(s, at, rate, c.end);
            if (s.pos >= c.end) s.pos = 0;
            s.prevRate = s.rate;
        } else {
            if (s.pos >= c.end) s.pos = 0;  // a finished one-shot starts again from the top
            s.prevRate = 0;                 // nothing moved before the start
        }
        s.base = at;
        s.rate = c.rate;
        s.playing = true;
        s.looping = looping;
        // gen changes with every re-anchoring: play, stop, setCurrentPosition, and a frequency
        // change during play.
        ++c.gen;
    }
    out_->playStarted();
    return Result::Ok;
}

Result Buffer::stop() {
    const int64_t next = out_->mixer().mixedEnd();
    const uint32_t rate = out_->mixer().rate();
    BufferCore& c = *core_;
    std::lock_guard<SpinLock> g(c.spin);
    detail::Segment& s = c.seg;
    if (!s.playing) return Result::Ok;
    // Frames already mixed will be heard: the cursor stops after them.
    const int64_t at = std::max(next, c.claimed);
    s.pos = positionAt(s, at, rate, c.end);
    s.base = at;
    s.prevRate = s.rate;
    s.playing = false;
    ++c.gen;
    return Result::Ok;
}

Result Buffer::getCurrentPosition(uint32_t* play, uint32_t* write) const {
    const int64_t now = out_->nowFrame();
    const int64_t next = out_->mixer().mixedEnd();
    const uint32_t rate = out_->mixer().rate();
    BufferCore& c = *core_;
    detail::Segment s;
    int64_t claimed;
    {
        // The segment is copied under the spin lock and positions are computed after it is
        // released, so the lock is held only briefly.
        std::lock_guard<SpinLock> g(c.spin);
        s = c.seg;
        claimed = c.claimed;
    }
    const uint32_t block = c.desc.format.blockAlign;
    const auto frameOf = [&](int64_t at) {
        // The frame modulo frames folds a looping position back into the buffer. Example: with
        // blockAlign 4, frame 100 is reported as byte 400.
        return static_cast<uint32_t>((positionAt(s, at, rate, c.end) >> 32) % c.frames);
    };
    const uint32_t p = frameOf(now);
    if (play) *play = p * block;
    // While playing, the write cursor is the first unmixed frame. When stopped, it equals the play
    // cursor.
    if (write) *write = (s.playing ? frameOf(std::max(next, claimed)) : p) * block;
    return Result::Ok;
}

Result Buffer::setCurrentPosition(uint32_t bytes) {
    BufferCore& c = *core_;
    // Rounds down to a frame: blockAlign 4 and 403 bytes give frame 100. Unlike play and stop, the
    // new segment is anchored at nowFrame.
    const uint32_t frame = bytes / c.desc.format.blockAlign;
    if (frame >= c.frames) return Result::InvalidParam;
    const int64_t now = out_->nowFrame();
    std::lock_guard<SpinLock> g(c.spin);
    detail::Segment& s = c.seg;
    s.pos = static_cast<uint64_t>(frame) << 32;
    s.base = now;
    s.prevRate = s.playing ? s.rate : 0;
    ++c.gen;
    return Result::Ok;
}

Result Buffer::setFrequency(uint32_t hz) {
    BufferCore& c = *core_;
    if (!(c.desc.flags & kCtrlFrequency)) return Result::Unsupported;
    // The rate is stored even while stopped, because play copies c.rate into the segment.
    // kFrequencyOriginal means the format's own rate.
    if (hz == kFrequencyOriginal) hz = c.desc.format.samplesPerSec;
    if (hz < kFrequencyMin || hz > kFrequencyMax) return Result::InvalidParam;
    const int64_t next = out_->mixer().mixedEnd();
    const uint32_t rate = out_->mixer().rate();
    std::lock_guard<SpinLock> g(c.spin);
    detail::Segment& s = c.seg;
    c.rate = hz;
    if (s.playing && s.rate != hz) {
        // Takes effect at the first frame not yet mixed, so the sound does not jump.
        const int64_t at = std::max(next, c.claimed);
        s.pos = positionAt(s, at, rate, c.end);
        s.base = at;
        s.prevRate = s.rate;
        ++c.gen;
    }
    s.rate = hz;
    return Result::Ok;
}

namespace {
// Pan attenuates only the opposite side: pan 500 scales left by the gain of -500 and leaves right
// at the volume gain, and pan 0 leaves both sides at the volume gain.
void updateGains(BufferCore& c) {
    const float v = gainOfHundredthsDb(c.volume);
    c.gainL = v * (c.pan > 0 ? gainOfHundredthsDb(-c.pan) : 1.0f);
    c.gainR = v * (c.pan < 0 ? gainOfHundredthsDb(c.pan) : 1.0f);
}
}  // namespace

Result Buffer::setVolume(int32_t hundredthsDb) {
    BufferCore& c = *core_;
    if (!(c.desc.flags & kCtrlVolume)) return Result::Unsupported;
    if (hundredthsDb > kVolumeMax || hundredthsDb < kVolumeMin) return Result::InvalidParam;
    std::lock_guard<SpinLock> g(c.spin);
    c.volume = hundredthsDb;
    updateGains(c);
    return Result::Ok;
}

Result Buffer::setPan(int32_t pan) {
    BufferCore& c = *core_;
    if (!(c.desc.flags & kCtrlPan)) return Result::Unsupported;
    if (pan < kPanLeft || pan > kPanRight) return Result::InvalidParam;
    std::lock_guard<SpinLock> g(c.spin);
    c.pan = pan;
    updateGains(c);
    return Result::Ok;
}

uint32_t Buffer::frequency() const {
    std::lock_guard<SpinLock> g(core_->spin);
    return core_->rate;
}
int32_t Buffer::volume() const {
    std::lock_guard<SpinLock> g(core_->spin);
    return core_->volume;
}
int32_t Buffer::pan() const {
    std::lock_guard<SpinLock> g(core_->spin);
    return core_->pan;
}
uint32_t Buffer::status() const {
    std::lock_guard<SpinLock> g(core_->spin);
    if (!core_->seg.playing) return 0;
    return kStatusPlaying | (core_->seg.looping ? kStatusLooping : 0u);
}

// ---- Device ----

Device::Device(std::shared_ptr<detail::Output> out) : out_(std::move(out)) { out_->deviceOpened(); }
// Pairs with deviceOpened in the constructor. The virtual backend reads this count in devicesOpen
// and in openWaveIn's busy check.
Device::~Device() { out_->deviceClosed(); }

// The handle is ignored. The level is only stored, and setPrimaryFormat needs Priority or higher,
// which relies on the enum's order.
Result Device::setCooperativeLevel(intptr_t, CooperativeLevel level) {
    if (level < CooperativeLevel::Normal || level > CooperativeLevel::WritePrimary) return Result::InvalidParam;
    level_ = level;
    return Result::Ok;
}

Result Device::getPrimaryFormat(WaveFormat& out) const {
    out = out_->format();
    return Result::Ok;
}

Result Device::setPrimaryFormat(const WaveFormat& f) {
    if (level_ < CooperativeLevel::Priority) return Result::PriorityNeeded;
    if (!isValidPcm(f)) return Result::InvalidParam;
    return out_->setFormat(f);
}

Result Device::createBuffer(const BufferDesc& desc, std::shared_ptr<Buffer>& out) {
    out.reset();
    if (!isValidPcm(desc.format)) return Result::InvalidParam;
    // The size must be between 4 and 0x0FFFFFFF bytes and a whole number of frames.
    if (desc.bytes < 4 || desc.bytes > 0x0FFFFFFF || desc.bytes % desc.format.blockAlign != 0)
        return Result::InvalidParam;
    std::unique_ptr<BufferCore> core;
    try {
        core = std::make_unique<BufferCore>(desc);
    } catch (const std::bad_alloc&) {
        return Result::Failed;
    }
    // The core is attached before it is wrapped. If attach fails, the unique_ptr frees the core on
    // return.
    if (!out_->mixer().attach(core.get())) return Result::Failed;
    out.reset(new (std::nothrow) Buffer(out_, std::move(core)));
    return out ? Result::Ok : Result::Failed;
}

int64_t Device::frameClock() const { return out_->nowFrame(); }

Result createDevice(std::unique_ptr<Device>& out) {
    out.reset();
    std::shared_ptr<detail::Output> o;
    // On the virtual backend every device receives the same shared output.
    const Result r = detail::activeBackend().openOutput(o);
    if (r != Result::Ok) return r;
    out.reset(new (std::nothrow) Device(std::move(o)));
    return out ? Result::Ok : Result::Failed;
}

// ---- Probing, wave input and output, mixers: forwarded to the backend ----

int outputDeviceCount() { return detail::activeBackend().outputDeviceCount(); }
Result outputDeviceCaps(int device, OutputDeviceCaps& out) {
    return detail::activeBackend().outputDeviceCaps(device, out);
}
Result queryOutputFormat(int device, const WaveFormat& format) {
    // The format is checked here before the backend sees it. Counts and caps are forwarded as they
    // are.
    if (!isValidPcm(format)) return Result::InvalidParam;
    return detail::activeBackend().queryOutputFormat(device, format);
}
Result openWaveOut(int device, const WaveFormat& format, std::unique_ptr<WaveOut>& out) {
    out.reset();
    if (!isValidPcm(format)) return Result::InvalidParam;
    return detail::activeBackend().openWaveOut(device, format, out);
}
int inputDeviceCount() { return detail::activeBackend().inputDeviceCount(); }
int mixerCount() { return detail::activeBackend().mixerCount(); }
Result openMixer(int index, std::unique_ptr<MixerDevice>& out) {
    out.reset();
    return detail::activeBackend().openMixer(index, out);
}

}  // namespace yx::snd
