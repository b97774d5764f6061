// The effect studio's playback: a worker renders the stretcher through the mono effects into
// a 141120-byte ring that a mono stream player plays, in block mode reports each block end
// to the user-interface thread and renders the next block once it answered, and can record
// what it plays into a mono WAV file.
//
// Threads. The members run on the user-interface thread; the worker runs on its own thread
// with the above-normal hint. Everything the worker touches lives in a core it co-owns, so a
// stop that gives up waiting frees nothing under it. Flags the user-interface thread sets
// (run, prepare restart, prepare stop) and values it reads (peak, position) are atomics; the
// stretcher's factor, loop and rewind are requests it applies at its next pull.
//
// Block end: the worker publishes the block number (an atomic word), calls the poster (the
// control posts a message to its own window) and goes on with its passes; it never waits for
// the answer. The block after is rendered once the user-interface thread answered
// (takeBlockEnd, then answerBlockEnd), so the answer applies from it, or, unanswered, once the
// sound queued for the device is down to kAnswerMarginBytes (before the sound starts: once
// the start was held up for kStartHoldPasses passes); a busy user-interface thread never
// stops the sound, and its late answer applies from a later block. A request that stop
// cancelled fires nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/dspkern/effect_studio.h"
#include "platform/kit/observers.h"
#include "platform/sound/stream/stream_player.h"
#include "platform/sys/files.h"
#include "platform/sys/sync.h"

namespace yx::effectstudio {

// Completes a recorded take written into the part file `part` beside `name`: its header gets
// the sizes for dataBytes, written over the provisional one, the file is closed, flushed and
// renamed to name. When that fails the take is reported in the debug log and the part is
// deleted, and whatever file had the name stays as it was (a part with its size fields still
// 0 would pass for a whole, empty take). True when the take is kept.
bool completeTake(sys::FileHandle file, const std::string& part, const std::string& name, int64_t dataBytes);

class StudioPlayback {
  public:
    static constexpr int32_t kRingBytes = 141120;
    static constexpr int32_t kLookAhead = 60000;
    static constexpr int32_t kMinPiece = 8000;
    static constexpr int64_t kPassMs = 20;
    // The sound (200 ms) still queued when the block after an unanswered block end is
    // rendered without its answer: the device never runs dry for a busy user-interface thread.
    static constexpr int64_t kAnswerMarginBytes = 17640;
    // Before the sound starts, the passes (about one second in all) that unanswered block
    // ends may hold the start up.
    static constexpr int32_t kStartHoldPasses = 50;
    static constexpr int32_t kBlockFade = 128;
    static constexpr int64_t kStopWaitMs = 2000;

    explicit StudioPlayback(std::shared_ptr<EffectStudio> studio,
                            snd::StreamOutputFactory output = snd::deviceOutput());
    ~StudioPlayback();
    StudioPlayback(const StudioPlayback&) = delete;
    StudioPlayback& operator=(const StudioPlayback&) = delete;

    // Called on the worker with the block number; true when the answer will come.
    void setBlockEndPoster(std::function<bool(int32_t)> post);
    // Told on the worker when the stream player's sound buffer was refused at a start.
    [[nodiscard]] kit::Subscription onDeviceError(std::function<void()> handler);
    // On the user-interface thread, for a posted block end: true when this block end is still
    // unanswered and not cancelled (the caller fires BlockEnd, then calls answerBlockEnd).
    bool takeBlockEnd(int32_t block);
    void answerBlockEnd(int32_t block);

    // Starts a worker (a previous one is stopped first). 1, or 0 when no thread could start.
    int32_t start();
    void stop();
    bool workerRunning() const { return worker_.running(); }

    void setBlockMode(bool on, int32_t blockSize);  // stops first
    // Stops first; empty = no recording. A take that cannot be written leaves no file under
    // the name (and any earlier file there as it was): the host tells the user.
    void setRecordFile(std::string windowsPath);
    void prepareRestart(bool on);
    void prepareStop();
    int16_t peak() const;
    int32_t position() const;
    void setVolume(int32_t hundredthsDb);
    void setFrequency(uint32_t hz);
    void setPan(int32_t pan);

    // What the ring received since the start, for tests: bytes rendered, and of those the
    // bytes the stream player has copied on for the device.
    int64_t rendered() const;
    int64_t copied() const;
    bool playerStarted() const;

  private:
    struct Core;
    std::shared_ptr<Core> core_;
    snd::StreamOutputFactory output_;
    sys::Thread worker_;
};

}  // namespace yx::effectstudio
