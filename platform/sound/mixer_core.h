// Inside the layer: a buffer's shared state, the position segment and the mixer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/sound/device.h"

namespace yx::snd::detail {

// A spin lock held only for a handful of instructions by either side (never across a
// call that can block), so the mixer cannot be held up by a caller for long.
class SpinLock {
public:
    void lock() {
        for (int spins = 0; flag_.exchange(true, std::memory_order_acquire); ++spins) {
            if (spins > 64) std::this_thread::yield();
        }
    }
    void unlock() { flag_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> flag_{false};
};

// The play position as a linear function of the device frame. pos is 32.32 fixed-point
// frames at frame base; while playing, rate applies from base on and prevRate before it
// (so a reader a little behind a change still gets the position that was played).
struct Segment {
    int64_t base = 0;
    uint64_t pos = 0;
    uint32_t rate = 0;
    uint32_t prevRate = 0;
    bool playing = false;
    bool looping = false;
};

inline uint64_t stepOf(uint32_t rate, uint32_t deviceRate) {
    return deviceRate ? (static_cast<uint64_t>(rate) << 32) / deviceRate : 0;
}

// Position at device frame n: wrapped into [0, end) when looping; a one-shot stays at
// end once it got there (its cursor then reads 0).
uint64_t positionAt(const Segment& s, int64_t n, uint32_t deviceRate, uint64_t end);

inline constexpr size_t kSamplesPerWord = 4;

inline int16_t sampleAt(const std::atomic<uint64_t>* words, size_t i) {
    return static_cast<int16_t>(words[i / kSamplesPerWord].load(std::memory_order_relaxed) >> (16 * (i % kSamplesPerWord)));
}

struct BufferCore {
    BufferCore(const BufferDesc& d);

    const BufferDesc desc;
    const uint32_t frames;       // buffer length in frames
    const uint64_t end;          // frames << 32
    std::unique_ptr<uint8_t[]> staging;  // the caller's side, in its format
    // The mixer's side: 16-bit samples, four to a word (sample i in bits 16 * (i % 4) of
    // word i / 4), so a publish stores a word where it would store a sample.
    std::unique_ptr<std::atomic<uint64_t>[]> words;
    // Set by write(), which stores to the words only: the next lock() first copies the
    // words back into the staging copy.
    std::atomic<bool> stagingStale{false};

    SpinLock spin;
    // Guarded by spin.
    Segment seg;
    uint64_t gen = 0;       // bumped by every caller change of seg
    int64_t claimed = 0;    // end of the last block the mixer took this buffer into
    float gainL = 1.0f, gainR = 1.0f;
    int32_t volume = 0, pan = 0;
    uint32_t rate;

    std::atomic<uint64_t> consumedFrames{0};
    uint32_t consumedFraction = 0;  // the mixer's own: what is left below one frame
};

class MixerCore {
public:
    static constexpr uint32_t kBlock = 1024;
    static constexpr int kSlots = 256;

    explicit MixerCore(uint32_t rate);
    MixerCore(const MixerCore&) = delete;
    MixerCore& operator=(const MixerCore&) = delete;

    bool attach(BufferCore* b);
    // Returns once no mixing block can still use b.
    void detach(BufferCore* b);
    int attached() const;

    // Mixes frames into interleaved stereo (out may be null) and advances the clock.
    // One caller at a time (the output's callback or the virtual clock's owner).
    void mix(int16_t* out, uint32_t frames);
    int64_t mixedEnd() const { return mixedEnd_.load(std::memory_order_acquire); }
    void resetClock() { mixedEnd_.store(0, std::memory_order_release); }
    // Frames mixed since the last block in which a buffer played (a wake counts as one).
    int64_t silentFrames() const {
        return mixedEnd_.load(std::memory_order_acquire) - lastPlayingEnd_.load(std::memory_order_relaxed);
    }
    void markPlaying() { lastPlayingEnd_.store(mixedEnd_.load(std::memory_order_acquire), std::memory_order_relaxed); }

    uint32_t rate() const { return rate_.load(std::memory_order_relaxed); }
    void setRate(uint32_t r) { rate_.store(r, std::memory_order_relaxed); }
    void setMasterGain(float l, float r) {
        masterL_.store(l, std::memory_order_relaxed);
        masterR_.store(r, std::memory_order_relaxed);
    }

private:
    // False when the buffer does not play.
    bool mixBuffer(BufferCore& b, int64_t first, uint32_t n, uint32_t deviceRate);

    std::atomic<BufferCore*> slots_[kSlots] = {};
    std::atomic<uint64_t> mixSeq_{0};  // odd while a mix runs
    std::atomic<int64_t> mixedEnd_{0};
    std::atomic<int64_t> lastPlayingEnd_{0};
    std::atomic<uint32_t> rate_;
    std::atomic<float> masterL_{1.0f}, masterR_{1.0f};
    float acc_[2 * kBlock];
};

// One opened output of a backend: its mixer and its idea of "now".
class Output {
public:
    explicit Output(uint32_t rate) : mixer_(rate) {}
    virtual ~Output() = default;
    MixerCore& mixer() { return mixer_; }
    // The device frame heard now; never beyond the mixed frames.
    virtual int64_t nowFrame() const = 0;
    virtual WaveFormat format() const = 0;
    virtual Result setFormat(const WaveFormat& f) = 0;

    // A buffer starts playing: an output resting in silence takes up its work again.
    virtual void playStarted() = 0;

    void deviceOpened() { devices_.fetch_add(1, std::memory_order_relaxed); }
    void deviceClosed() { devices_.fetch_sub(1, std::memory_order_relaxed); }
    int devices() const { return devices_.load(std::memory_order_relaxed); }

protected:
    MixerCore mixer_;
    std::atomic<int> devices_{0};
};

}  // namespace yx::snd::detail
