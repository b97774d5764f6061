// The recorder: 16-bit mono 44100 Hz from wave input device 0 into the record temp file,
// collected by polling from the host's tick, and on stop the final WAV file, resampled to
// the base tempo and, for a recording made while playing, shifted by the measured offset
// between recording and playback.
//
// Threads: the host's thread calls the exports; the render worker arms the recording
// (init and start) on whichever thread runs it, and AGetTime reads the recording position.
// The state mutex, which the engine thread also takes, is never held across disk work or a
// wait for the engine: a stop detaches the take under it and finishes the take (the last
// buffers, the final file) and stops the engine after letting it go. The host-side I/O
// mutex orders the take's writes; the engine thread does not take it. Lock order: I/O,
// then state, then any engine lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/wave_io.h"
#include "platform/sys/files.h"

namespace yx::engine {

class Engine;

inline constexpr int kRecordBuffers = 40;
inline constexpr uint32_t kRecordBufferBytes = 6144;
inline constexpr int32_t kRecordHeaderSize = 2200000;  // the data size of the temp file's header
inline constexpr int32_t kDuplexOffsetLimit = 160000;
inline constexpr size_t kResampleFlushBytes = 32768;
inline constexpr int kStopCollectPasses = 60;
// ARecTest: the input records while the output plays.
inline constexpr int32_t kTestDuplex = 2;

// The output frequencies a take is made for: the song tempos of half to twice the base.
inline constexpr int32_t kMinTakeFrequency = 22050, kMaxTakeFrequency = 88200;
// The step (16.16) of the tempo resampler for an output frequency F: 44100 / F, so 65536 at
// F = 44100.
int32_t tempoResampleStep(int32_t frequency);
// Resamples 16-bit mono data with the step; at 65536 the data is copied exactly. The
// source ends 4 bytes before its end (the interpolation reads one sample ahead).
std::vector<int16_t> tempoResample(std::span<const int16_t> source, int32_t step);

class Recorder {
public:
    explicit Recorder(Engine& engine);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The render worker's start of an armed recording: ARecInit, ARecStart, "RecMode" 3.
    void startArmed();
    // A recording runs while the output plays on: the offset between them is measured.
    bool duplexRunning() const;
    // A recording is armed ("RecMode" 1 or 2) and the input records while the output
    // plays (ARecTest answered 2, ARecDuplex not called since).
    bool measuresDuplex() const;
    // AInit: flags cleared.
    void resetForInit();

    // ---- exports ----
    int32_t test(const char* fileName);  // ARecTest: 2, 1 or 0
    int32_t duplex();                    // ARecDuplex
    int32_t init();                      // ARecInit
    int32_t start();                     // ARecStart
    int32_t timer();                     // ARecTimer
    int32_t stop();                      // ARecStop
    int32_t peak(int32_t which);         // ARecPegel

    // The final file's writes go through this (tests shorten them to fake a full disk).
    std::function<int64_t(sys::FileHandle, const void*, size_t)> writeFinal;
    // The measured record/playback offset (default: the one AGetTime measured).
    std::function<int32_t()> measuredOffset;

    // ---- state ----
    bool inputOpen() const { return inputOpen_.load(std::memory_order_acquire); }
    bool released() const { return released_.load(std::memory_order_acquire); }
    bool releaseFlag() const { return releaseFlag_.load(std::memory_order_acquire); }
    int32_t testResult() const { return testResult_.load(std::memory_order_acquire); }
    int64_t outputSize() const { return outputSize_.load(std::memory_order_acquire); }
    // Bytes recorded since the start, -1 while no recording runs.
    int32_t position() const;
    bool recording() const;

private:
    // The device, its buffers and the temp file of one recording; it lives on the heap so
    // that a stop can take it out from under the state mutex whole (the device keeps
    // pointers into the buffers).
    struct Take {
        std::unique_ptr<snd::WaveIn> input;
        std::vector<uint8_t> memory;
        std::array<snd::WaveHeader, kRecordBuffers> headers{};
        int next = 0;
        sys::FileHandle file = 0;
        std::string finalName;
    };

    // Takes the filled buffers back into the device's queue and returns their bytes (the
    // part the record limit leaves room for); memory work only.
    std::string collectBuffers(Take& take, int64_t alreadyPending);
    void writeCollected(sys::FileHandle file, const std::string& bytes);
    // Under the state mutex: the open take, if any, taken out, the flags cleared.
    std::unique_ptr<Take> detachLocked();
    // Outside the state mutex, under the I/O mutex: the last buffers, the device closed, the
    // final file written.
    void finishTake(std::unique_ptr<Take> take);
    // The whole stop: detach, finish, then stop the engine with no recorder lock held;
    // kWhenOpen does nothing when no take is open.
    enum StopWhen { kAlways, kWhenOpen };
    bool takeOpen() const;
    void stopTake(StopWhen when);
    std::unique_ptr<snd::WaveIn> openInput();
    void release();
    void writeFinalFile(const std::string& tempName, const std::string& finalName);
    void takeNotSaved(const std::string& finalName, const std::string& why);

    Engine& e_;
    mutable std::mutex io_;
    mutable std::mutex m_;
    std::string finalName_;
    std::unique_ptr<Take> take_;
    std::atomic<bool> inputOpen_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> releaseFlag_{false};
    std::atomic<bool> released_{false};
    std::atomic<int32_t> testResult_{0};
    std::atomic<int32_t> peak_{0};
    std::atomic<int64_t> outputSize_{0};
};

}  // namespace yx::engine
