// The effect pad's sample player on direct voice 4: its file, its grain shifter and effect
// chain, the words of the effect pad, the step matrix, voice recording, render to file,
// and the plain sample-to-mono conversion behind it. In the stretch mode (the time-stretch
// page) the sound comes from the period stream instead of the grain shifter: it lasts the
// pitch factor times as long at the sample's own pitch.
//
// Threads: the host's thread calls the exports and the words; the engine thread refills
// voice 4 through PlayerFeed. Settings the words store are atomics; the chain, the shifter
// and the player file are used only under VoiceStreamLock (lock order VoiceStream ->
// Position -> Sound, see engine_lock.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/effects/effect_kernels.h"
#include "engine/stretch/period_stream.h"
#include "platform/sys/files.h"

namespace yx::engine {

class Engine;

inline constexpr int32_t kMatrixPlayerMode = 7654;
inline constexpr int32_t kReloadPrepared = 123;  // RWaveLaden: play what the player file holds
inline constexpr size_t kMaxRecordName = 219;
inline constexpr int kPitchStepCount = 25;

// What identifies an open file apart from its handle number.
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A seam around the player: the identity of a host file handle (by default from the
// handle's native file).
// Fades the last 128 samples of a rendered file linearly down to silence, so that it ends
// without a click.
void fadeOutTail(std::vector<int16_t>& samples);

struct PlayerSeams {
    std::function<std::optional<FileIdentity>(int32_t handle)> handleIdentity;
};

class Player {
public:
    explicit Player(Engine& engine);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    PlayerSeams& seams() { return seams_; }
    // Connects the player's command words.
    void install();
    // AInit: pitch unity, loop on, unloaded, settings cleared.
    void resetForInit();

    // ---- exports ----
    int32_t load(std::string_view fileName, int32_t mode, int32_t hFile, int32_t offset, int32_t length);  // RWaveLaden
    int32_t stop();                                                                                  // RWaveStop
    int32_t getTime();                                                                               // RWaveGetTime
    int32_t wavToTemp(const char* src, const char* dst, int32_t pad, int32_t hFile, int32_t offset, int32_t length,
                      int32_t fade);                                                                 // RWavToTemp
    int32_t setCursor(int32_t restore);                                                              // ASetCur
    int32_t memoryNote(std::string_view label);                                                      // Debimem

    // ---- voice 4 ----
    // PlayerFeed: `bytes` of output into the output ring at ringOffset (caller holds
    // VoiceStreamLock).
    void feed(int32_t bytes, int32_t ringOffset);
    void startVoice();
    // Phase lock of voice to the ring voice (halved for the mono player).
    void lockToRingVoice(int voice, bool halve, int64_t settleMs);
    // The effect-pad mapping into the player's coefficients.
    void runMapping();
    // "StretchMode" 1: voice 4 keeps its rate.
    bool keepsPitch() const;
    // Voice recording: appends the recorded voice's bytes to the recording file.
    void appendVoiceRecording(std::span<const uint8_t> bytes);
    // AStop / RecordAus: finishes a pending voice recording.
    void finishRecording();
    void closeFile();

    // ---- words ----
    intptr_t unknownWord(std::string_view word);
    int32_t playMatrix(int32_t step);
    int32_t matrixMode();
    // "RecMode": 1 or 2 arm a recording that the render worker starts (then 3).
    int32_t recMode() const { return recMode_.load(std::memory_order_acquire); }
    void setRecMode(int32_t v) { recMode_.store(v, std::memory_order_release); }

    // ---- state, for the words and the tests ----
    int32_t pitch() const { return pitch_.load(std::memory_order_acquire); }
    bool loaded() const { return loaded_.load(std::memory_order_acquire); }
    int32_t playerLength() const { return int32_t(fileLength_); }
    int32_t mode() const { return mode_.load(std::memory_order_acquire); }
    int32_t recordVoice() const { return recordVoice_.load(std::memory_order_acquire); }
    int64_t recordBytes() const { return recordBytes_.load(std::memory_order_acquire); }
    const std::string& recordName() const { return recordName_; }
    const EffectCoefficients& coefficients() const { return coeffs_; }
    EffectChainState& chain() { return chain_; }
    int32_t barFrames() const;

private:
    void unloadLocked();
    // Primes the shifter over the player file and runs the mapping (read position to the start).
    void prime(int32_t count);
    bool openPlayerFile(const std::string& path);
    bool validRecordName(std::string_view word) const;
    void armRecording();
    bool renderToFile();
    void clearLine(std::vector<int32_t>& line);
    std::string playerTempName();
    // The period table of the player file for the stretch mode, made off the lock when the
    // file has none yet (host thread, no lock held).
    void ensureStretchTable();
    // n samples of the time-stretched sound into out (lock held); looping, each pass lasts
    // exactly the stretched length, so a preview loop keeps its tempo.
    void stretchInto(int16_t* out, int32_t n, bool loop);
    // The player file's content changed: its stretch table is stale (lock held).
    void fileChanged() {
        ++fileGeneration_;
        stretchTable_.clear();
        stretchAnalysed_ = false;
    }
    // A print of the player file's samples: a reload of a file that another part of the
    // program rewrote in the meantime is told from one of the same sound.
    static uint64_t contentPrint(const uint8_t* data, int64_t bytes);

    Engine& e_;
    PlayerSeams seams_;

    // settings written by the words (host thread), read by the refill
    std::atomic<int32_t> pitch_{16384};
    // The sound's length in bytes: the file's, scaled by the pitch factor in the stretch mode.
    int64_t soundLength(bool stretch) const {
        return stretch ? fileLength_ * pitch_.load(std::memory_order_acquire) / 16384 : fileLength_;
    }
    std::atomic<int32_t> loop_{1};
    std::atomic<int32_t> mode_{0};
    std::atomic<int32_t> stretch_{0};
    std::atomic<int32_t> konvert_{0};
    std::atomic<int32_t> recordVoice_{0};
    std::atomic<int32_t> recMode_{0};
    std::atomic<bool> renderMark_{false};
    std::atomic<bool> loaded_{false};

    // under VoiceStreamLock
    sys::Mapping file_;
    int64_t fileLength_ = 0;
    int64_t readPos_ = 0;  // bytes of output made since the start
    EffectCoefficients coeffs_;
    EffectChainState chain_;
    GrainShifter shifter_;
    // the stretch mode's source
    uint64_t fileGeneration_ = 0;
    std::vector<int16_t> stretchTable_;
    bool stretchAnalysed_ = false;  // the table is the file's analysis (not plain blocks)
    uint64_t stretchPrint_ = 0;     // contentPrint of the file the analysis was made from
    stretch::PeriodStream stretchStream_;
    int64_t passMade_ = 0;  // samples of the current loop pass made

    // voice recording
    std::string recordName_;
    sys::FileHandle recordFile_ = 0;
    std::atomic<int64_t> recordBytes_{0};

    // container copies of RWavToTemp
    struct ContainerCopy {
        FileIdentity id;
        int32_t offset = 0, length = 0;
        std::vector<uint8_t> bytes;
    };
    std::optional<ContainerCopy> lastCopy_;

    // ASetCur
    bool cursorShown_ = false;
    intptr_t previousCursor_ = 0;
};

}  // namespace yx::engine
