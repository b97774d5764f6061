// The engine frame: start-up, the engine thread and its pass, the transport handshake and
// the orderly end.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/devices/devices.h"
#include "engine/drums/drums.h"
#include "engine/effects/effect_kernels.h"
#include "engine/player/player.h"
#include "engine/recorder/recorder.h"
#include "engine/render/render.h"
#include "engine/voices/voices.h"
#include "engine/zul32d5.h"

namespace yx::engine {

// Transport requests. A stop and a start are separate requests with sequence numbers,
// so neither overwrites the other: a stop is never lost, it cancels the starts requested
// before it, and it runs before any start requested after it; a newer start replaces an
// older pending one (its limit travels in the same 64-bit word as its number).
struct Engine::Requests {
    std::atomic<uint32_t> stopRequested{0};
    std::atomic<uint32_t> stopDone{0};
    std::atomic<uint64_t> start{0};  // number << 32 | limit
    std::atomic<uint32_t> startDone{0};
    std::atomic<uint32_t> startCancelledUpTo{0};
};

namespace {

constexpr std::array<int32_t, 25> kPitchSteps = {32768, 31097, 29188, 27553, 26020, 24540, 23162, 21862, 20640,
                                                 19479, 18393, 17357, 16384, 15548, 14594, 13777, 13010, 12270,
                                                 11581, 10931, 10320, 9739,  9196,  8678,  8192};
constexpr int32_t kLookAheads[] = {150000, 350000, 550000, 800000};
// Windows a refill pass fills at most, the hungriest first.
constexpr int kRefillsPerPass = 8;
// The engine thread's wait between passes while nothing streams: short while a voice plays or
// the engine renders itself, long at rest. At rest a pass has nothing to do: a request, a
// starting voice and switching the engine's own rendering on end the wait at once, so the
// wait's end is only a bound (each wake-up costs the thread about as much as a pass).
constexpr int64_t kIdleWaitMs = 6;
constexpr int64_t kRestingWaitMs = 1000;
// The refill's wait while streams play and no track needs data. The mix wakes the thread when
// it finds a window drained or a track's next sample due, so with nothing else to serve the
// wait is long. The engine's own rendering needs the pass every 8 ms. A playing voice holds
// two to four bars ahead of its cursor and takes at most a sixteenth (the drum voice's block)
// or what has room at each refill, so its refills need a pass far less often: 24 ms is about
// 4 KB of sound, the ring voice's smallest step.
constexpr int64_t kStreamingBusyWaitMs = 8;
constexpr int64_t kVoiceRefillWaitMs = 24;
constexpr int64_t kStreamingRestWaitMs = 50;

bool reached(uint32_t done, uint32_t wanted) { return int32_t(done - wanted) >= 0; }

}  // namespace

std::unique_ptr<uint8_t[]> EnginePlatform::allocate(size_t bytes) {
    // Zeroed here, so that the audio thread never meets a page's first touch.
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[bytes]);
    if (p) std::memset(p.get(), 0, bytes);
    return p;
}


bool EnginePlatform::waitForEngine(const std::function<bool()>& done, int64_t ms, int64_t stepMs) {
    for (int64_t waited = 0; waited < ms; waited += stepMs) {
        sleepMs(stepMs);
        if (done()) return true;
    }
    return false;
}

Engine::Engine(EnginePlatform& platform, PassObserver* observer)
    : platform_(platform), observer_(observer), requests_(std::make_unique<Requests>()) {
    for (size_t i = 0; i < locks_.size(); ++i) locks_[i] = std::make_unique<EngineLock>(LockId(i));
    voices_ = std::make_unique<Voices>(*this, voiceSeams());
    renderer_ = std::make_unique<Renderer>(*this, renderSeams());
    player_ = std::make_unique<Player>(*this);
    player_->install();
    devices_ = std::make_unique<Devices>(*this);
    recorder_ = std::make_unique<Recorder>(*this);
    drums_ = std::make_unique<DrumMachine>(*this);
    drums_->install();
}

Engine::~Engine() {
    end();
    // A thread left by AExit without AEnd is still joined before the object goes.
    if (thread_) {
        quit_.store(true, std::memory_order_release);
        thread_->join(-1);
    }
}

// ---------------------------------------------------------------- sizes and settings

int32_t Engine::typ(int32_t code) {
    if (initialised()) return 1;  // sizes are read by init; the live engine keeps its own
    sizes_.applyTypeCode(code);
    return 1;
}

int32_t Engine::setWindow(int32_t windowHandle) {
    window_ = windowHandle;
    return 1;
}

int32_t Engine::setPan(int32_t track, int32_t pan) {
    if (track < 0 || track > 48) return 0;
    int16_t stored;
    if (pan >= 117 && pan <= 139) stored = 0;
    else if (pan < 15) stored = 1;
    else if (pan > 240) stored = 2;
    else stored = int16_t(pan);
    // The mixer reads the pan while it mixes (a knob turned during playback).
    std::atomic_ref<int16_t>(tracks_[size_t(track)].pan).store(stored, std::memory_order_relaxed);
    return 1;
}

int32_t Engine::setWorkFolder(std::string_view folder) {
    if (temp_.setWorkFolder(platform_, folder)) {
        workDrive_.store(EngineTempFiles::driveOf(temp_.workFolder()), std::memory_order_release);
        chooseTempFolder();
    }
    return 0;
}

int64_t Engine::chooseTempFolder() {
    recordLimit_ = temp_.chooseFolder(platform_);
    return recordLimit_;
}

int32_t Engine::param(int id) const {
    return (id >= 0 && id < kParamCount) ? params_[size_t(id)].load(std::memory_order_relaxed) : 0;
}
void Engine::setParam(int id, int32_t v) {
    if (id >= 0 && id < kParamCount) params_[size_t(id)].store(v, std::memory_order_relaxed);
    // A resting engine thread starts rendering by itself now, not when its rest runs out.
    if (id == kParamSelfRender && v == 1) platform_.wakeSleeper();
}
int32_t Engine::result(int id) const {
    return (id >= 0 && id < kResultCount) ? results_[size_t(id)].load(std::memory_order_relaxed) : 0;
}
void Engine::setResult(int id, int32_t v) {
    if (id >= 0 && id < kResultCount) results_[size_t(id)].store(v, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- start-up

int32_t Engine::init(int32_t windowHandle, bool startThread) {
    // One engine per process: a live engine keeps its thread and locks.
    if (initialised() || thread_) return status();

    duplexOffset_ = 0;
    window_ = windowHandle;
    playerLoaded_ = false;
    playerLoopFlag_ = 1;
    playerPitch_ = pitchTable_[12] = 16384;
    voiceStream_.reset();

    if (devices_->storedClass() != 0) setStatusBits(kStatusNoDirect44);

    tracks_.fill(TrackRecord{});
    voiceRecordingName_.clear();
    for (auto& p : params_) p.store(0, std::memory_order_relaxed);
    for (auto& r : results_) r.store(0, std::memory_order_relaxed);
    params_[19].store(32767, std::memory_order_relaxed);
    e1_ = std::exp(1.0);
    e3_ = std::exp(3.0);

    physicalMemory_ = platform_.physicalMemoryBytes();
    devices_->memory();
    pitchTable_ = kPitchSteps;
    (void)GrainWindow();  // the pad effect tables (the XOR shaper needs no table)
    player_->resetForInit();
    recorder_->resetForInit();
    recordBufferCount_ = 40;
    recordBufferSize_ = 6144;

    initEngineSizes();
    drums_->resetForInit();
    if (allocBuffers()) {
        renderer_->fixRing(buffers_.ring(), sizes_.ringSize());
        startEngine(startThread);
        (void)zulDeltaTable();  // the encoder's tables are built once, here
        voices_->fillTable();
    }
    return status();
}

void Engine::initEngineSizes() {
    trackCount_ = sizes_.trackCount();
    exportMode_.store(false, std::memory_order_relaxed);
    drumPosition_ = 0;
    temp_.clear();
    workDrive_.store(-1, std::memory_order_release);
    const int32_t window = sizes_.streamWindow();
    for (int t = 0; t < kMaxTracks; ++t) {
        TrackRecord& r = tracks_[size_t(t)];
        r = TrackRecord{};
        if (t < trackCount_) {
            r.windowStart = t * window + kEventRingBytes;
            r.windowEnd = (t + 1) * window - 32;
            r.readOffset = r.windowStart;
        }
    }
    temp_.setUp(platform_);
}

bool Engine::allocBuffers() {
    if (initialised()) return true;
    requests_->stopDone.store(requests_->stopRequested.load(std::memory_order_relaxed), std::memory_order_relaxed);
    requests_->startDone.store(uint32_t(requests_->start.load(std::memory_order_relaxed) >> 32),
                               std::memory_order_relaxed);
    renderLimit_.store(0, std::memory_order_relaxed);
    recordBudget_.store(0, std::memory_order_relaxed);
    setStatusBits(kStatusNoBuffers);

    EngineBuffers b;
    const size_t bar = size_t(sizes_.barFrames());
    auto take = [&](std::unique_ptr<uint8_t[]>& slot, size_t bytes) {
        slot = platform_.allocate(bytes);
        return slot != nullptr;
    };
    b.ringBlockBytes = size_t(sizes_.ringSize()) + 512;
    b.streamBytes = size_t(trackCount_) * size_t(sizes_.streamWindow()) + 200;
    bool ok = take(b.ringBlock, b.ringBlockBytes) && take(b.streamBuffer, b.streamBytes);
    if (ok && sizes_.hasExportResampler()) ok = take(b.exportResample, 6 * size_t(sizes_.sixteenthStereoBytes()));
    ok = ok && take(b.effects, bar * 8 + 256) && take(b.playerGrain, bar + 64) && take(b.playerOut, bar + 64) &&
         take(b.drumWork, bar * 6);
    if (!ok) {
        platform_.debugLog("engine: work buffers could not be allocated");
        return false;  // everything taken so far is freed with b; bit 0 stays set
    }
    for (int t = 0; t < trackCount_; ++t) b.trackDictionaries.push_back(std::make_unique<ZulDecodeState>());
    b.convertDictionary = std::make_unique<ZulDecodeState>();
    buffers_ = std::move(b);
    resetTracks();
    clearStatusBits(kStatusNoBuffers);
    initMarker_.store(kInitMarker, std::memory_order_release);
    return true;
}

namespace {

// A fresh record in every field but the pan, which the host may store at any moment (a knob
// turned while the transport stops): its bytes are never written here, not even with the
// value they hold.
void clearAllButPan(TrackRecord& r) {
    static_assert(std::is_trivially_copyable_v<TrackRecord> && std::is_standard_layout_v<TrackRecord>);
    static const TrackRecord fresh{};
    constexpr size_t at = offsetof(TrackRecord, pan), after = at + sizeof(TrackRecord::pan);
    auto* to = reinterpret_cast<unsigned char*>(&r);
    const auto* from = reinterpret_cast<const unsigned char*>(&fresh);
    std::memcpy(to, from, at);
    std::memcpy(to + after, from + after, sizeof(TrackRecord) - after);
}

}  // namespace

void Engine::resetTracks() {
    const ZulDeltaTable& d = zulDeltaTable();
    for (size_t i = 0; i < d.size(); ++i) buffers_.deltaTable[i] = int16_t(d[i] * 2);
    const int32_t window = sizes_.streamWindow();
    for (int t = 0; t < trackCount_; ++t) {
        TrackRecord& r = tracks_[size_t(t)];
        clearAllButPan(r);
        r.windowStart = t * window + kEventRingBytes;
        r.windowEnd = (t + 1) * window - 32;
        r.readOffset = r.windowStart;
        if (size_t(t) < buffers_.trackDictionaries.size()) {
            r.zul = buffers_.trackDictionaries[size_t(t)].get();
            r.zul->dictionary.reset();
            r.zul->value = 0;
        }
    }
}

void Engine::startEngine(bool startThread) {
    locksExist_.store(true, std::memory_order_release);
    devices_->openMixer();
    wake_.store(false, std::memory_order_release);
    quit_.store(false, std::memory_order_release);
    if (startThread) {
        thread_ = platform_.startThread([this] { threadBody(); });
        if (!thread_) platform_.debugLog("engine: engine thread could not start");
    }
}

void Engine::threadBody() {
    threadId_.store(std::this_thread::get_id(), std::memory_order_release);
    while (!quit_.load(std::memory_order_acquire) && !wake_.load(std::memory_order_acquire)) runPass();
    platform_.requestsTaken();  // a caller still waiting for a request sees the thread gone
}

// ---------------------------------------------------------------- the pass

void Engine::runPass() {
    refillPass();
    if (initialised() && param(kParamSelfRender) == 1) {
        if (observer_) observer_->renderWorkerRan();
        renderer_->renderWorker();
    }
    if (initialised()) voices_->update();
    takeRequests();
}

void Engine::streamRefill() {
    if (observer_) observer_->streamRefilled();
    renderer_->streamRefill(0);  // waits refillWaitMs() when no track needs data
}

void Engine::refillPass() {
    if (!initialised()) {
        platform_.sleepMs(40);
        return;
    }
    if (!streaming_.load(std::memory_order_acquire)) {
        // A start or stop asked for ends the wait, and so does a voice that starts; with no
        // voice to refill and nothing rendering itself the thread rests longer.
        idleWait(needsShortPasses() ? kIdleWaitMs : kRestingWaitMs);
        return;
    }
    {
        EngineLockGuard g(lock(LockId::Refill));
        if (!renderer_->eventScheduler()) {
            streamRefill();
            // More windows that have run out, so that the next render step has several
            // tracks' slices to mix.
            for (int more = 1; more < kRefillsPerPass; ++more) {
                if (!renderer_->refillHungriest(0)) break;
            }
        }
    }
    const bool playing = playing_.load(std::memory_order_acquire);
    if (exportMode_.load(std::memory_order_acquire) && playing) {
        renderer_->mixDrumsExport();
        return;
    }
    if (!playing) return;
    for (int32_t ahead : kLookAheads) {
        const int64_t pos = int64_t(playPosition_.load(std::memory_order_acquire)) + ahead;
        if (pos > stereoComplete_.load(std::memory_order_acquire)) {
            EngineLockGuard g(lock(LockId::Refill));
            streamRefill();
        }
    }
}

// ---------------------------------------------------------------- transport

bool Engine::stopPending() const {
    return !reached(requests_->stopDone.load(std::memory_order_acquire),
                    requests_->stopRequested.load(std::memory_order_acquire));
}

bool Engine::startPending() const {
    const uint32_t wanted = uint32_t(requests_->start.load(std::memory_order_acquire) >> 32);
    return !reached(requests_->startDone.load(std::memory_order_acquire), wanted);
}

bool Engine::needsShortPasses() {
    return param(kParamSelfRender) == 1 || voices_->anyActive();
}

int64_t Engine::refillWaitMs() {
    if (param(kParamSelfRender) == 1) return kStreamingBusyWaitMs;
    return voices_->anyActive() ? kVoiceRefillWaitMs : kStreamingRestWaitMs;
}

void Engine::idleWait(int64_t ms) {
    // A start or stop waiting to be taken ends the wait at once, and its wake with it: the
    // request's one wake would otherwise end only the first wait of a pass that waits again
    // (each refill of the look-ahead may find nothing to read) before it takes the request.
    platform_.sleepUntilWoken(stopPending() || startPending() ? 0 : ms);
}

bool Engine::waitFor(const std::function<bool()>& done, int polls, const char* what) {
    // The idle engine thread takes the request at once; the wait ends when it has.
    platform_.wakeSleeper();
    if (platform_.waitForEngine(done, polls * kPollMs, kPollMs)) return true;
    // Late on a loaded machine: while the engine thread lives (and this is not it) it will take
    // the request, and whatever the caller does next must not overlap that pass.
    const auto threadLives = [this] {
        return thread_ && !quit_.load(std::memory_order_acquire) && !wake_.load(std::memory_order_acquire) &&
               threadId_.load(std::memory_order_acquire) != std::this_thread::get_id();
    };
    if (threadLives()) {
        platform_.debugLog(std::string("engine: ") + what + " late after " + std::to_string(polls) + " polls");
        platform_.waitForEngine([&] { return done() || !threadLives(); }, kOverdueWaitMs, kPollMs);
        if (done()) return true;
    }
    platform_.debugLog(std::string("engine: ") + what + " still pending after " + std::to_string(polls) + " polls");
    return false;
}

int32_t Engine::start(int32_t limit) {
    const uint64_t cur = requests_->start.load(std::memory_order_acquire);
    const uint32_t number = uint32_t(cur >> 32) + 1;
    requests_->start.store(uint64_t(number) << 32 | uint32_t(limit), std::memory_order_release);
    waitFor([&] { return reached(requests_->startDone.load(std::memory_order_acquire), number); }, kStartPolls,
            "start");
    return status();
}

int32_t Engine::stop() {
    // Starts asked for before this stop are cancelled by it.
    requests_->startCancelledUpTo.store(uint32_t(requests_->start.load(std::memory_order_acquire) >> 32),
                                        std::memory_order_release);
    const uint32_t number = requests_->stopRequested.fetch_add(1, std::memory_order_acq_rel) + 1;
    waitFor([&] { return reached(requests_->stopDone.load(std::memory_order_acquire), number); }, kStopPolls,
            "stop");
    return 1;
}

int32_t Engine::setRenderLimit(int32_t limit) {
    renderLimit_.store(limit, std::memory_order_release);
    return 1;
}

void Engine::takeRequests() {
    Requests& q = *requests_;
    bool taken = false;
    const uint32_t stopNumber = q.stopRequested.load(std::memory_order_acquire);
    if (stopNumber != q.stopDone.load(std::memory_order_relaxed)) {
        stopTransport();
        const uint32_t cancelled = q.startCancelledUpTo.load(std::memory_order_acquire);
        if (!reached(q.startDone.load(std::memory_order_relaxed), cancelled)) {
            q.startDone.store(cancelled, std::memory_order_release);
        }
        q.stopDone.store(stopNumber, std::memory_order_release);
        taken = true;
    }
    const uint64_t req = q.start.load(std::memory_order_acquire);
    const uint32_t number = uint32_t(req >> 32);
    if (!reached(q.startDone.load(std::memory_order_relaxed), number)) {
        startTransport(int32_t(uint32_t(req)));
        q.startDone.store(number, std::memory_order_release);
        taken = true;
    }
    if (taken) platform_.requestsTaken();
}

void Engine::startTransport(int32_t limit) {
    if (!initialised()) return;
    if (observer_) observer_->transportStarted(limit);
    if (renderLimit_.load(std::memory_order_acquire) < 1 && limit >= 1) {
        latenessCount_.store(0, std::memory_order_relaxed);
        clearStatusBits(kStatusLate);
        stereoComplete_.store(0, std::memory_order_release);
        clearedTo_.store(0, std::memory_order_release);
        {
            EngineLockGuard g(lock(LockId::Refill));
            EngineLockGuard mix(lock(LockId::Mix));
            for (int t = 0; t < trackCount_; ++t) tracks_[size_t(t)].streamState = 0;
            centredMixedTo_ = 0;
        }
        const int drive = workDrive_.load(std::memory_order_acquire);
        const int32_t freeMb = drive < 0 ? 0 : freeMegabytes(drive);
        recordBudget_.store(freeMb >= 20 ? int64_t(freeMb - 18) * 1048576 : 0, std::memory_order_release);
    }
    renderLimit_.store(limit, std::memory_order_release);
    // Open every track's first event before the start returns; bounded by the number of
    // events the tracks can hold.
    EngineLockGuard g(lock(LockId::Refill));
    for (int i = 0; i < kMaxTracks * 30 && renderer_->eventScheduler(); ++i) {
    }
    streaming_.store(true, std::memory_order_release);
}

void Engine::stopTransport() {
    if (!initialised()) return;
    if (observer_) observer_->transportStopped();
    player_->finishRecording();
    setParam(kParamSelfRender, 0);
    streaming_.store(false, std::memory_order_release);
    playing_.store(false, std::memory_order_release);
    renderLimit_.store(0, std::memory_order_release);
    mixComplete_.store(0, std::memory_order_release);
    clearedTo_.store(0, std::memory_order_release);
    stereoComplete_.store(0, std::memory_order_release);
    playPosition_.store(0, std::memory_order_release);
    {
        EngineLockGuard refill(lock(LockId::Refill));
        renderer_->closeTrackFiles();
        EngineLockGuard mix(lock(LockId::Mix));
        for (int t = 0; t < trackCount_; ++t) {
            TrackRecord& r = tracks_[size_t(t)];
            r.file = 0;
            r.ownFile = 0;
            r.ringRead = r.ringWrite = 0;
            r.streamState = 0;
        }
        // The host stops its output stage before the engine: no part is copied meanwhile.
        if (uint8_t* ring = buffers_.ring()) std::memset(ring, 0, size_t(sizes_.ringSize()));
        drumPosition_ = 0;
        centredMixedTo_ = 0;
        voices_->stopVoice(kRingVoice);
        resetTracks();
    }
}

// ---------------------------------------------------------------- the end

int32_t Engine::exitThread() {
    quit_.store(true, std::memory_order_release);
    wake_.store(true, std::memory_order_release);
    platform_.wakeSleeper();  // an idle thread ends now, not when its wait runs out
    return 1;
}

void Engine::endEngine() {
    quit_.store(true, std::memory_order_release);
    wake_.store(true, std::memory_order_release);
    platform_.wakeSleeper();
    if (thread_) {
        if (!thread_->join(kEndWaitMs)) {
            // Stops are cooperative: every wait in a pass is short, so the thread ends.
            platform_.debugLog("engine: engine thread took longer than 2000 ms to end");
            thread_->join(-1);
        }
        thread_.reset();
    }
    voices_->closeAll();  // ADSoff: the direct voices' device goes with them
    locksExist_.store(false, std::memory_order_release);
}

void Engine::freeBuffers() {
    ACloseAll();
    if (!initialised()) return;
    player_->closeFile();
    for (int t = 0; t < kMaxTracks; ++t) tracks_[size_t(t)].zul = nullptr;
    initMarker_.store(0, std::memory_order_release);
    renderer_->fixRing(nullptr, 0);
    buffers_ = EngineBuffers{};
}

int32_t Engine::end() {
    if (!initialised() && !thread_) return status();
    if (thread_ && thread_->join(0)) thread_.reset();  // ended already (AExit)
    if (thread_) {
        stop();
    } else {
        // No engine thread to hand the stop to: carry it out here.
        requests_->stopRequested.fetch_add(1, std::memory_order_acq_rel);
        requests_->startCancelledUpTo.store(uint32_t(requests_->start.load(std::memory_order_acquire) >> 32),
                                            std::memory_order_release);
        takeRequests();
    }
    endEngine();
    freeBuffers();
    // The pad effect tables stay: the grain window is built once per process and never
    // changes, so a later AInit finds it ready.
    for (auto slot : {EngineTempFiles::kRecord, EngineTempFiles::kPlayer, EngineTempFiles::kMetronome,
                      EngineTempFiles::kLast}) {
        const std::string& n = temp_.name(slot);
        if (!n.empty()) platform_.deleteFile(n);
    }
    devices_->closeMixer();
    return status();
}

}  // namespace yx::engine
