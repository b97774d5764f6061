// The audio engine: one object per process behind the flat exports of zul32d5, built from
// one part per area (frame, tracks, renderer, voices, player, drums, recorder, services,
// codec). It takes a platform bundle, so tests run it on fakes, and runPass() drives the
// engine thread's pass by hand.
//
// Threads: the host's thread calls every export; the engine thread runs passes of stream
// work, the self-render when parameter 50 is 1, voice refills and the transport requests.
// Words shared between them without a lock are atomics:
//   - initMarker_, status_: acquire/release (the marker publishes the buffers);
//   - stop and start requests: sequence numbers (release on request, acquire on take;
//     the engine thread publishes what it has done with release);
//   - renderLimit_, quit_, wake_, params: relaxed or acq/rel as noted at each use.
// The seven locks and their order are in engine_lock.h.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/codec/zul_codec.h"
#include "engine/engine_lock.h"
#include "engine/engine_sizes.h"
#include "engine/platform_bundle.h"
#include "engine/sorter.h"
#include "engine/temp_files.h"

namespace yx::engine {

class Voices;
class Renderer;
class Player;
class Devices;
class Recorder;
class DrumMachine;
struct VoiceSeams;
struct RenderSeams;

inline constexpr int32_t kInitMarker = 714132256;
inline constexpr int kParamCount = 299;
inline constexpr int kResultCount = 60;
inline constexpr int kParamSelfRender = 50;
inline constexpr int kStopPolls = 21;
inline constexpr int kStartPolls = 51;
inline constexpr int64_t kPollMs = 8;
// A start or stop the living engine thread has not taken within its polls is late, not lost:
// the caller waits on for it up to this long, since going on would race the thread's pass.
inline constexpr int64_t kOverdueWaitMs = 10000;
inline constexpr int64_t kEndWaitMs = 2000;

// EngineStatus bits.
enum StatusBit : int16_t {
    kStatusNoBuffers = 1,    // bit 0: buffers not allocated
    kStatusNoSound = 2,      // bit 1: sound device not created
    kStatusRecording = 4,    // bit 2: recorder state
    kStatusLate = 8,         // bit 3: too many late events since the fresh start
    kStatusDiskFull = 16,    // bit 4: recorder state
    kStatusNoDirect44 = 32,  // bit 5: no output offered 44100 Hz 16-bit stereo
};

// Tells a test which transport and refill steps the engine thread's pass took, in order.
// Only tests give one; the engine calls it on the thread that runs the step (the engine
// thread, or the caller of runPass and end), and it must not call back into the engine.
class PassObserver {
public:
    virtual ~PassObserver() = default;
    virtual void transportStopped() = 0;
    virtual void transportStarted(int32_t renderLimit) = 0;
    virtual void streamRefilled() = 0;
    virtual void renderWorkerRan() = 0;
};

// One track's record (the fields the frame sets; the stream and mix areas use the rest).
struct TrackRecord {
    ZulDecodeState* zul = nullptr;  // the track's .zul dictionary and running value
    int32_t readOffset = 0;
    int32_t windowStart = 0;
    int32_t windowEnd = 0;
    uint16_t headerLength = 0;
    int32_t consumed = 0;
    int32_t fill = 0;
    int32_t total = 0;
    uint32_t format = 0;
    int32_t dataEnd = 0, count = 0, produced = 0;
    int32_t position = 0;
    int32_t endPosition = kEndOfSample;
    int32_t skipPending = 0;
    int32_t volume = 0;
    int16_t zulStart = 0;
    int16_t pan = 0;  // set by the host while the mixer mixes: through std::atomic_ref
    int32_t file = 0;
    int32_t ownFile = 0;
    int32_t containerOffset = 0;
    int16_t streamState = 0;
    int32_t gain = 65536;
    int16_t ringRead = 0, ringWrite = 0;
    uint16_t cachedId = 0;
};

// Work buffers, all zero-filled, alive while the init marker is set.
struct EngineBuffers {
    std::unique_ptr<uint8_t[]> ringBlock;
    size_t ringBlockBytes = 0;
    std::unique_ptr<uint8_t[]> streamBuffer;
    size_t streamBytes = 0;
    std::unique_ptr<uint8_t[]> exportResample;
    std::unique_ptr<uint8_t[]> effects;
    std::unique_ptr<uint8_t[]> playerGrain;
    std::unique_ptr<uint8_t[]> playerOut;
    std::unique_ptr<uint8_t[]> drumWork;
    std::array<int16_t, 1000> deltaTable{};  // the mixer's doubled delta table (2000 bytes)
    std::vector<std::unique_ptr<ZulDecodeState>> trackDictionaries;
    std::unique_ptr<ZulDecodeState> convertDictionary;
    uint8_t* ring() const { return ringBlock ? ringBlock.get() + kRingOffsetInBlock : nullptr; }
};

class Engine {
public:
    // observer: a test's watch on the pass; the program's engines have none.
    explicit Engine(EnginePlatform& platform, PassObserver* observer = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EnginePlatform& platform() { return platform_; }

    // --- frame ---
    int32_t typ(int32_t code);
    int32_t init(int32_t windowHandle, bool startThread = true);
    int32_t setWindow(int32_t windowHandle);
    int32_t setWorkFolder(std::string_view folder);
    int32_t setPan(int32_t track, int32_t pan);
    int32_t start(int32_t renderLimit);
    int32_t stop();
    int32_t setRenderLimit(int32_t limit);
    int32_t exitThread();
    int32_t end();
    // One engine-thread pass; tests drive the engine with it instead of the thread.
    void runPass();

    bool initialised() const { return initMarker_.load(std::memory_order_acquire) == kInitMarker; }
    int32_t initMarker() const { return initMarker_.load(std::memory_order_acquire); }
    int16_t status() const { return status_.load(std::memory_order_acquire); }
    void setStatusBits(int16_t bits) { status_.fetch_or(bits, std::memory_order_acq_rel); }
    void clearStatusBits(int16_t bits) { status_.fetch_and(int16_t(~bits), std::memory_order_acq_rel); }
    void setStatusWord(int16_t v) { status_.store(v, std::memory_order_release); }
    bool threadRunning() const { return thread_ != nullptr; }
    bool locksExist() const { return locksExist_.load(std::memory_order_acquire); }
    EngineLock& lock(LockId id) { return *locks_[size_t(id)]; }

    const EngineSizes& sizes() const { return sizes_; }
    int trackCount() const { return trackCount_; }
    TrackRecord& track(int i) { return tracks_[size_t(i)]; }
    const EngineBuffers& buffers() const { return buffers_; }
    int32_t renderLimit() const { return renderLimit_.load(std::memory_order_acquire); }
    bool streamingActive() const { return streaming_.load(std::memory_order_acquire); }
    int64_t recordBudget() const { return recordBudget_.load(std::memory_order_acquire); }
    int64_t recordLimit() const { return recordLimit_; }
    bool stopPending() const;
    bool startPending() const;
    // The engine thread's idle wait of up to ms, ended by a wake; none while a start or stop
    // waits to be taken.
    void idleWait(int64_t ms);
    // The refill's wait while streams play and no track needs data: short while a voice plays
    // or the engine renders by itself, long otherwise (the mix's wake ends it).
    int64_t refillWaitMs();
    int32_t windowHandle() const { return window_; }

    // --- parameters (the parameter area fills in the rest) ---
    int32_t param(int id) const;
    void setParam(int id, int32_t v);
    int32_t result(int id) const;
    void setResult(int id, int32_t v);
    const std::array<int32_t, 25>& pitchTable() const { return pitchTable_; }

    // --- services ---
    StringSorter& sorter() { return sorter_; }
    int32_t waveLength(std::string_view fileName);
    int32_t waveLengthInContainer(int32_t handle, int32_t offset, int32_t length);
    int32_t freeMegabytes(int32_t drive);
    int32_t createDitherBrush();
    int32_t deleteDitherBrush();
    int32_t registerUninstall(std::string_view command, std::string_view displayName);
    int32_t deleteUninstall();

    // --- codec ---
    int32_t wavToZulFile(std::string_view wavName, std::string_view zulName);
    bool zulToWavFile(std::string_view zulName, std::string_view wavName);
    ZulVoiceStreamEncoder& voiceStream() { return voiceStream_; }

    // --- direct voices ---
    Voices& voices() { return *voices_; }

    // --- play events and renderer ---
    Renderer& renderer() { return *renderer_; }

    // --- sample player, effect pad and parameters ---
    Player& player() { return *player_; }

    // --- devices and volume, recorder, drum machine ---
    Devices& devices() { return *devices_; }
    Recorder& recorder() { return *recorder_; }
    DrumMachine& drums() { return *drums_; }

    // --- temp files ---
    EngineTempFiles& tempFiles() { return temp_; }
    std::string tempName(int32_t which) { return temp_.handOut(which); }
    int64_t chooseTempFolder();

private:
    friend class Renderer;
    struct Requests;

    // The calls the voices and the renderer make into the other areas, all given here when
    // the engine composes its areas (engine_seams.cpp).
    VoiceSeams voiceSeams();
    RenderSeams renderSeams();

    void initEngineSizes();
    bool allocBuffers();
    void freeBuffers();
    void startEngine(bool startThread);
    void endEngine();
    void resetTracks();
    void refillPass();
    void streamRefill();
    void takeRequests();
    void startTransport(int32_t limit);
    void stopTransport();
    bool waitFor(const std::function<bool()>& done, int polls, const char* what);
    void threadBody();
    // A voice plays or the engine renders by itself: both are served by the pass.
    bool needsShortPasses();

    EnginePlatform& platform_;
    EngineSizes sizes_;
    int trackCount_ = 32;

    // frame
    std::atomic<int32_t> initMarker_{0};
    std::atomic<int16_t> status_{0};
    std::array<std::unique_ptr<EngineLock>, size_t(LockId::Count)> locks_;
    std::atomic<bool> locksExist_{false};
    PassObserver* const observer_;  // outlives the engine
    std::unique_ptr<PlatformThread> thread_;
    std::atomic<std::thread::id> threadId_{};  // the engine thread's, once its body runs
    std::atomic<bool> quit_{false};
    std::atomic<bool> wake_{false};  // the wake-up "event": private to this object
    std::unique_ptr<Requests> requests_;
    std::atomic<int32_t> renderLimit_{0};
    std::atomic<bool> streaming_{false};
    std::atomic<bool> playing_{false};
    std::atomic<bool> exportMode_{false};
    int32_t window_ = 0;
    EngineBuffers buffers_;
    std::array<TrackRecord, kMaxTracks> tracks_{};

    // renderer positions the frame resets (the mix area owns their meaning)
    std::atomic<int32_t> playPosition_{0};
    std::atomic<int32_t> stereoComplete_{0};
    std::atomic<int32_t> clearedTo_{0};
    std::atomic<int32_t> mixComplete_{0};
    std::atomic<int32_t> latenessCount_{0};
    int32_t drumPosition_ = 0;
    // Under MixLock: how far centred tracks have mixed into the left channel alone since the
    // positions last started from 0 (the stereo copy need not pass it).
    int32_t centredMixedTo_ = 0;

    // parameters, player and recorder state cleared by init
    std::array<std::atomic<int32_t>, kParamCount> params_{};
    std::array<std::atomic<int32_t>, kResultCount> results_{};
    std::array<int32_t, 25> pitchTable_{};
    double e1_ = 0, e3_ = 0;
    bool playerLoaded_ = false;
    int32_t playerLoopFlag_ = 1;
    int32_t playerPitch_ = 16384;
    int32_t duplexOffset_ = 0;
    int32_t recordBufferCount_ = 0;
    int32_t recordBufferSize_ = 0;
    uint64_t physicalMemory_ = 0;
    std::string voiceRecordingName_;
    std::atomic<int64_t> recordBudget_{0};
    std::atomic<int> workDrive_{-1};  // drive of the work folder, read by the engine thread
    int64_t recordLimit_ = 0;

    // services and codec
    StringSorter sorter_;
    bool brushExists_ = false;
    int32_t brush_ = 0;
    int32_t brushBitmap_ = 0;
    ZulVoiceStreamEncoder voiceStream_;
    EngineTempFiles temp_;

    // play events and renderer
    std::unique_ptr<Renderer> renderer_;

    // sample player
    std::unique_ptr<Player> player_;

    // devices, recorder and drum machine
    std::unique_ptr<Devices> devices_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<DrumMachine> drums_;

    // direct voices (last: they go first, while the locks still exist)
    std::unique_ptr<Voices> voices_;
};

// The process-wide engine behind the exports (created on first use, never destroyed so
// the unload hook can still end it).
Engine& processEngine();

}  // namespace yx::engine
