// The output stage: plays the ring parts a host hands over through a double buffer, runs
// them through the stereo effects, keeps a copy for the visualiser in the animator ring,
// measures peaks and writes WAV exports.
//
// Threads. The members run on the host's user-interface thread, except that the host's
// PlaybackBufferFinished handler runs on the worker thread and answers there with one
// addPlaybackBuffer (or addPlaybackNull). Everything the worker touches lives in one shared
// core that the worker co-owns, so a stop that gives up waiting frees nothing under it.
// The stage ring is handed to the stream player by positions (the worker writes only where
// the player has copied, the player copies only what `written` has published; the worker
// runs the player's refill after each pass, so one thread wakes for both); the animator
// ring, which the visualiser and the peaks read at any time, is written in 32-bit frames
// through relaxed atomic references; the double buffer is guarded by a lock that is never
// held while the handler runs. The handlers' own list is locked while they run, so a
// subscription that ends waits for the call in progress and its holder is never called after.
//
// A half the host has not filled since its announcement is waited for, never played: the
// worker asks again once a pass, the stream player keeps the device in declared silence
// (gaps), and the sound goes on from where it stopped once the half is there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/observers.h"
#include "platform/sound/stream/stream_player.h"
#include "platform/sys/sync.h"

namespace yx::ctl {

class OutputStage {
  public:
    static constexpr int32_t kRingBytes = 141120;
    static constexpr int32_t kLookAhead = 60000;
    static constexpr int32_t kMinPiece = 8000;
    static constexpr int32_t kAnimatorLag = 1800;
    static constexpr int64_t kStopWaitMs = 2000;
    static constexpr int64_t kPassMs = 20;

    explicit OutputStage(snd::StreamOutputFactory output = snd::deviceOutput());
    ~OutputStage();
    OutputStage(const OutputStage&) = delete;
    OutputStage& operator=(const OutputStage&) = delete;

    // The PlaybackBufferFinished event, raised on the worker thread to whoever holds a
    // subscription (a stage nobody listens to plays what it was given and asks nobody).
    kit::Subscription onBufferFinished(std::function<void()> handler);
    // Raised on the worker thread when the sound device refused the stream buffer.
    kit::Subscription onDeviceError(std::function<void()> handler);

    // Double buffer.
    int32_t setPlaybackBufferlen(int32_t frames);  // 1 ok, 0 refused or out of memory
    int32_t addPlaybackBuffer(std::intptr_t address);
    void addPlaybackNull();
    // Worker.
    int32_t playbackStart();  // 1 started, 0 not
    void playbackStop();
    int32_t playTime() const;
    // Pitch and peaks.
    void setPlaybackPitch(int16_t pitch);
    static uint32_t frequencyOfPitch(int32_t pitch);
    // The playback rate in Hz as such (a song tempo's exact rate); kept within the player's
    // range. The pitch setting stays as it was.
    void setPlaybackRate(int32_t hz);
    void aktualizePeeks();
    int16_t peekLeft() const { return peakLeft_; }
    int16_t peekRight() const { return peakRight_; }
    static int16_t peakOfSample(int32_t absolute);
    // Rings.
    std::intptr_t animatorBuffer() const;
    int32_t animatorHeaderPosition() const;
    const uint8_t* stageRing() const;
    // Export.
    int32_t exportFileStart(const std::string& windowsPath, bool header);
    int32_t exportFileNext(std::intptr_t buffer, int32_t values);
    int32_t exportError() const { return exportError_ ? 1 : 0; }

    // State a host or test can observe.
    int16_t pitch() const { return pitch_; }
    uint32_t frequency() const;
    int32_t halfBytes() const;
    int toggle() const;
    bool workerRunning() const;
    bool onWorkerThread() const;
    bool playerStarted() const;
    int64_t queuedBytes() const;  // copied to the sound device and not yet played
    // The declared silences of the stream since the worker's start (stream bytes), and their
    // total.
    std::vector<snd::StreamPlayer::Gap> gaps() const;
    int64_t gapBytes() const;
    int64_t bytesRendered() const;
    int64_t doubleBufferConsumed() const;
    int32_t underruns() const;  // times the feed had to wait for a half

    // One feed step exactly as the worker runs it (double buffer -> effects -> both rings),
    // for measurements while no worker runs. False when refused.
    bool feedPiece(int32_t offset, int32_t bytes);

    struct Core;

  private:
    bool fillHalf(const void* source);
    void applyFrequency(uint32_t hz);

    std::shared_ptr<Core> core_;
    sys::Thread worker_;
    std::string exportName_;
    bool exportHeader_ = false;
    bool exportError_ = false;
    int16_t pitch_ = 500;
    int16_t peakLeft_ = 0, peakRight_ = 0;
    int32_t lastPeakPosition_ = -1;
};

}  // namespace yx::ctl
