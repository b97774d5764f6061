// The MP3 front's job machine, behind the exports of mp3enc.h. One Front = one process-wide
// front in the shared library; tests build their own with fake backends.
//
// Threads: the caller's thread calls every member; the job runs on the worker thread. The
// words both read (state, result, running flag, stop request, byte counts) are atomics in
// one shared core that the worker co-owns, so a stop that gives up waiting, or the front's
// end after it, frees nothing the worker still touches; everything else a job needs is
// copied into the job when it starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/gogo/gogo.h"
#include "outside/lame_enc/lame_enc.h"
#include "platform/sys/files.h"
#include "platform/sys/sync.h"

namespace yx::mp3enc {

enum Code : int32_t {
    kSuccess = 0,
    kNoEncoder = -1,
    kBusy = -2,          // a job runs, a stopped job has not ended yet, or the encoder cannot stream
    kNoInput = -3,
    kNoOutput = -4,
    kNotWave = -5,       // not a RIFF/WAVE file of 16-bit PCM with 1 or 2 channels
    kReadError = -6,
    kWriteError = -7,
    kStopped = -8,
    kNoThread = -9,      // no worker, or it did not begin within the start bound
    kNotRunning = -10,   // progress only
    kEncoderError = -11,
};

enum JobState : int32_t { kIdle = 0, kStarting = 1, kStopRequested = 2, kFailed = 3, kEncoding = 4, kDone = 5 };
enum EncoderKind : int32_t { kKindNone = -1, kKindBlade = 0, kKindGogo = 1 };

inline constexpr int64_t kStartBoundMs = 10000;
inline constexpr int64_t kStopBoundMs = 4000;
inline constexpr const char* kIncompleteGogoLine = "fail to read gogo.dll normally.";

using ReaderRoutine = int32_t (*)(void* buffer, int32_t size);

// The linked encoders, in the order they are tried. An entry that is absent is skipped; an
// incomplete one (a backend missing one of its calls) is refused.
struct GogoEntry {
    bool present = true;
    bool complete = true;
    std::function<std::shared_ptr<gogo::Coder>()> open;
};
struct BladeEntry {
    std::string name;
    bool present = true;
    bool complete = true;
    std::function<std::shared_ptr<lame_enc::Encoder>()> open;
};
struct BackendTable {
    GogoEntry gogo;
    std::vector<BladeEntry> blade;
};
// Our two backends over libmp3lame.
BackendTable linkedBackends();

// What the front reads from its surroundings; tests replace parts of it.
struct Environment {
    BackendTable backends = linkedBackends();
    // Whether a switch file ("log", "encoqual") can be read in the program folder.
    std::function<bool(std::string_view name)> switchFile;
    // Lines for the standard error stream.
    std::function<void(std::string_view line)> errorLine;
};

class Front {
public:
    // processedWord: the exported counter; null uses a word of this front.
    explicit Front(Environment env = {}, int32_t* processedWord = nullptr);
    ~Front();
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    int32_t loadEncoder();
    int32_t unloadEncoder();
    int32_t setQuality(int32_t quality);
    int32_t setOutputFormat(int32_t frequency, int32_t mode);
    int32_t setReader(ReaderRoutine reader);
    int32_t startFile(const char* source, const char* destination, int32_t bitrate);
    int32_t startStream(const char* source, const char* destination, int32_t bitrate);
    int32_t stopStream();
    int32_t stop();
    int32_t progress() const;
    int32_t result() const;

    // Inspection for tests.
    int32_t kind() const { return kind_; }
    bool loaded() const { return loaded_; }
    int32_t quality() const { return quality_; }
    bool forcedQuality() const { return forcedQuality_; }
    int32_t state() const;
    bool stopPending() const;
    int32_t processedWord() const;

    struct Job;   // one job's copied parameters and open files
    struct Core;  // what the worker touches, co-owned by the worker

private:
    int32_t start(int jobKind, const char* source, const char* destination, int32_t bitrate);
    bool reapStalledWorker();
    bool switchFile(std::string_view name) const;

    Environment env_;
    std::shared_ptr<Core> core_;

    // Caller-thread state.
    bool loaded_ = false;
    int32_t kind_ = kKindNone;
    int32_t quality_ = 0;
    bool forcedQuality_ = false;
    int32_t encodeMode_ = 1;
    int32_t outputFrequency_ = 44100;
    std::shared_ptr<gogo::Coder> gogo_;
    std::shared_ptr<lame_enc::Encoder> blade_;
    sys::Thread thread_;
    bool threadStarted_ = false;
    bool stalled_ = false;  // a stop timed out: the worker still runs
};

}  // namespace yx::mp3enc
