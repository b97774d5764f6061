// The stream player: plays a caller's ring of 16-bit PCM through one looping sound buffer.
// The owner renders into the ring on its worker thread and opens, starts, polls and closes
// the player there; the player's refill thread keeps a fixed amount queued ahead of the play
// cursor, copying only what the owner has published as rendered.
//
// The sound is kept whole when the owner falls behind: while nothing rendered is left to
// copy and the queue runs low, the player queues declared silence (a gap) instead of letting
// the buffer play what it held before, and goes on with the owner's next sound after it. The
// buffer holds four of the owner's rings, and beyond the queued sound it always holds
// silence, so even a refill thread that is itself late by up to about three rings' worth of
// sound lets the device hear silence there (declared as a gap once seen), never old sound.
// The owner counts in ring bytes only: `position()` is the ring bytes the device has played,
// so it stands still during a gap.
//
// Each player has its own state, its own unnamed wake-up event and its own refill thread,
// so two players in one process never stop each other.
//
// Threads: open/start/position/close on the owner's worker thread, the setters on the
// user-interface thread, refill passes on the refill thread. The output and the position
// bookkeeping are guarded by one short lock; counters other threads read are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/device.h"
#include "platform/sys/sync.h"

namespace yx::snd {

// What the player needs of the sound device: one looping buffer. Implemented on the
// sound device layer (deviceOutput) and by scripted fakes in tests.
class StreamOutput {
  public:
    virtual ~StreamOutput() = default;
    // Opens the device. False: "device could not be created".
    virtual bool openDevice() = 0;
    // Creates the buffer; false when the device refuses it.
    virtual bool createBuffer(uint32_t bytes, const snd::WaveFormat& format) = 0;
    virtual bool lock(uint32_t offset, uint32_t bytes, snd::LockRegions& out) = 0;
    virtual void unlock(const snd::LockRegions& written) = 0;
    virtual bool playLooping() = 0;
    virtual void stop() = 0;
    virtual void rewind() = 0;
    virtual bool cursors(uint32_t& play, uint32_t& write) = 0;
    virtual void setFrequency(uint32_t hz) = 0;
    virtual void setVolume(int32_t hundredthsDb) = 0;
    virtual void setPan(int32_t pan) = 0;
};

using StreamOutputFactory = std::function<std::unique_ptr<StreamOutput>()>;
// The sound device layer's selected backend (virtual or SDL2).
StreamOutputFactory deviceOutput();

enum class Channels { Mono = 1, Stereo = 2 };

class StreamPlayer {
  public:
    static constexpr int64_t kLapFallback = 26000;  // a cursor falling back further is a lap
    static constexpr int64_t kBufferRings = 4;      // the sound buffer's size in owner's rings
    static constexpr int64_t kMinRefill = 2000;     // refill passes copy more than this
    static constexpr int64_t kRefillPeriodMs = 20;

    struct Options {
        Channels channels = Channels::Stereo;
        bool refillThread = true;  // false: the caller runs refillPass() itself
    };

    StreamPlayer(Options options, StreamOutputFactory factory);
    ~StreamPlayer();
    StreamPlayer(const StreamPlayer&) = delete;
    StreamPlayer& operator=(const StreamPlayer&) = delete;

    // Opens on ring (ringBytes, a multiple of 4, 4-byte aligned) with the given look-ahead.
    // rendered, when given, is the owner's count of bytes rendered into the ring since this
    // open; the player never copies beyond it. 1 = ok, 0 = no device.
    int32_t open(uint8_t* ring, int32_t ringBytes, int32_t lookAhead, const std::atomic<int64_t>* rendered = nullptr);
    // One top-up of up to prefill bytes, rewinds and plays looping. 1.
    int32_t start(int32_t prefill);
    // Ring bytes the device has played since open (gaps left out): never decreasing, a
    // multiple of 4.
    int64_t position();
    // Buffer bytes the device has played since open, gaps included (the play cursor's
    // count of laps around the buffer and its offset).
    int64_t devicePosition();
    // Stops and releases what open made; the refill thread is always joined. 0.
    int32_t close();

    void setFrequency(uint32_t hz);
    void setVolume(int32_t hundredthsDb);  // kept at 0 (full level) by stereo owners
    void setPan(int32_t pan);

    // One refill pass (what the refill thread runs every 20 ms). True when it copied.
    bool refillPass();

    // Buffer bytes written since open: the owner's sound and the gaps' silence.
    int64_t bytesWritten() const { return bytesWritten_.load(std::memory_order_acquire); }
    // Ring bytes copied since open.
    int64_t ringRead() const { return ringRead_.load(std::memory_order_acquire); }
    // Bytes of declared silence since open.
    int64_t gapBytes() const { return gapBytes_.load(std::memory_order_acquire); }
    // A stretch of declared silence in the device's stream, in buffer bytes since open.
    struct Gap {
        int64_t start = 0, end = 0;
        bool operator==(const Gap&) const = default;
    };
    // The gaps since open, oldest first (at most kGapHistory; adjoining ones merged).
    std::vector<Gap> gaps();
    static constexpr size_t kGapHistory = 4096;
    // The queue below which a refill with nothing rendered to copy adds silence (50 ms), and
    // the least queue sound is written behind (1024 frames, more than a device mixes at
    // once); each at most a half and a quarter of the look-ahead, in bytes after `open`.
    static constexpr int64_t kLowWaterFrames = 2205;
    static constexpr int64_t kResyncFrames = 1024;
    int64_t lowWater() const { return lowWater_; }
    int64_t resync() const { return resync_; }
    bool started() const { return started_.load(std::memory_order_acquire); }
    bool refillRunning() const { return refillRunning_.load(std::memory_order_acquire); }
    // Count of buffer creations the device refused (what used to be a message box); the
    // owner shows its notice when this grows.
    int32_t deviceErrors() const { return deviceErrors_.load(std::memory_order_acquire); }
    uint32_t frequency() const { return frequency_.load(std::memory_order_acquire); }

  private:
    void topUpLocked(int64_t n);
    int64_t positionLocked();
    int64_t devicePositionLocked();
    // Writes `bytes` of silence into the buffer at buffer byte `at`.
    void silenceLocked(int64_t at, int64_t bytes);
    // Queues `bytes` of declared silence after what is written.
    void gapLocked(int64_t bytes);
    // Keeps the buffer beyond the written sound silent.
    void guardLocked();
    void refillLoop();

    const Options options_;
    StreamOutputFactory factory_;

    std::mutex mutex_;  // the output, the ring parameters and the position bookkeeping
    std::unique_ptr<StreamOutput> out_;
    bool bufferCreated_ = false;
    uint8_t* ring_ = nullptr;
    int64_t ringBytes_ = 0;
    int64_t bufferBytes_ = 0;  // kBufferRings x ringBytes_
    int64_t lookAhead_ = 0;
    int64_t lowWater_ = 0, resync_ = 0;
    const std::atomic<int64_t>* rendered_ = nullptr;
    int64_t lastPlay_ = 0;
    int64_t laps_ = 0;
    int64_t silencedTo_ = 0;  // buffer bytes up to which silence follows the written sound
    std::deque<Gap> pending_;  // gaps the device has not played to their end
    int64_t gapsPlayed_ = 0;   // bytes of the gaps it has
    std::deque<Gap> history_;

    std::atomic<int64_t> position_{0};  // buffer bytes played
    std::atomic<int64_t> soundPosition_{0};  // ring bytes played
    std::atomic<int64_t> bytesWritten_{0};
    std::atomic<int64_t> ringRead_{0};
    std::atomic<int64_t> gapBytes_{0};
    std::atomic<bool> started_{false};
    std::atomic<bool> quit_{false};
    std::atomic<bool> refillRunning_{false};
    std::atomic<int32_t> deviceErrors_{0};
    std::atomic<uint32_t> frequency_{44100};
    std::atomic<int32_t> volume_{0};
    std::atomic<int32_t> pan_{0};

    sys::Event wake_{true};
    sys::Thread refill_;
    bool threadStarted_ = false;
};

}  // namespace yx::snd
