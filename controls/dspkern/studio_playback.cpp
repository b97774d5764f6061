#include "controls/dspkern/studio_playback.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "outside/dspkern/dspkern.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/wav/wav_header.h"

namespace yx::effectstudio {

bool completeTake(sys::FileHandle file, const std::string& part, const std::string& name, int64_t dataBytes) {
    const auto h = wav::canonicalHeader(wav::pcmFormat(44100, 1, 16), static_cast<uint32_t>(dataBytes));
    const bool written = sys::fileWriteAt(file, 0, h.data(), h.size()) == static_cast<int64_t>(h.size());
    const bool closed = sys::fileClose(file);
    if (written && closed && sys::commitPartFile(part, name)) return true;
    sys::debugLog("effect studio: the recording could not be completed; the take " + name + " is not kept (" +
                  std::to_string(dataBytes) + " bytes recorded)");
    if (!sys::deleteFile(part)) sys::debugLog("effect studio: the unfinished take " + part + " could not be deleted");
    return false;
}

struct StudioPlayback::Core {
    Core(std::shared_ptr<EffectStudio> s, const snd::StreamOutputFactory& output)
        : studio(std::move(s)), player(snd::StreamPlayer::Options{snd::Channels::Mono, true}, output),
          ring(kRingBytes / 2), scratch(kRingBytes / 2) {}

    void work();
    void pass(bool& started);
    // Renders up to n bytes into the ring at byte offset `at` (going on at the ring's start
    // past its end); returns the bytes rendered, fewer when a block end holds the next block
    // for its answer.
    int32_t piece(int64_t at, int32_t n);
    // Of the room a, the bytes this pass renders.
    int64_t pieceBytes(int64_t a) const;
    // True when the next block is held for the answer to this block end.
    bool blockEnd();
    // True while the next block still waits for the answer to the last block end.
    bool holding(int64_t played);
    void openRecording();
    void closeRecording();
    void appendRecording(const int16_t* s, int32_t bytes);

    std::shared_ptr<EffectStudio> studio;
    snd::StreamPlayer player;
    std::vector<int16_t> ring;
    std::vector<int16_t> scratch;

    std::atomic<bool> run{false};
    std::atomic<bool> prepareRestart{false};
    std::atomic<bool> prepareStop{false};
    std::atomic<bool> blockMode{false};
    std::atomic<int32_t> blockSize{4096};
    std::atomic<int16_t> peak{0};
    std::atomic<int32_t> position{0};
    std::atomic<int64_t> written{0};
    std::atomic<bool> playerStarted{false};
    sys::Event wake{false};

    // Block-end hand-over.
    std::mutex postMutex;
    std::function<bool(int32_t)> post;
    kit::Observers<> deviceError;  // told on the worker thread
    std::atomic<int32_t> pending{-1};
    std::atomic<int32_t> answeredBlock{-1};

    // Worker only.
    int32_t blockPosition = 0;
    int32_t blockCounter = 0;
    int32_t heldBlock = -1;       // the block end the next block waits for (-1: none)
    int32_t startHoldPasses = 0;  // passes held before the player started
    std::string recordName;  // set while no worker runs
    std::string recordPart;  // the take's file until it is complete
    sys::FileHandle record{};
    bool recordOpen = false;
    bool recording = false;
    int64_t recordedBytes = 0;
};

void StudioPlayback::Core::openRecording() {
    recordOpen = recording = false;
    recordedBytes = 0;
    if (recordName.empty()) return;
    // The take takes its name only once complete: an earlier file of that name stays whole
    // until then, and a take that fails leaves no file that passes for one.
    const std::optional<std::string> part = sys::createPartFile(recordName);
    record = part ? sys::fileOpen(*part, sys::kReadWrite, sys::kShareRead, sys::Disposition::OpenExisting) : 0;
    const auto h = wav::canonicalHeader(wav::pcmFormat(44100, 1, 16), 0);
    if (!record || sys::fileWrite(record, h.data(), h.size()) != static_cast<int64_t>(h.size())) {
        if (record) sys::fileClose(record);
        if (part) sys::deleteFile(*part);
        sys::debugLog("effect studio: the recording into " + recordName + " could not be started");
        return;
    }
    recordPart = *part;
    recordOpen = recording = true;
}

void StudioPlayback::Core::appendRecording(const int16_t* s, int32_t bytes) {
    if (!recordOpen || bytes <= 0) return;
    if (recordedBytes + bytes > wav::kMaxCanonicalData ||
        sys::fileWrite(record, s, static_cast<size_t>(bytes)) != bytes) {
        // A failed write ends the recording; what was written keeps a complete header.
        sys::debugLog("effect studio: recording ended, the file could not be written");
        closeRecording();
        return;
    }
    recordedBytes += bytes;
}

void StudioPlayback::Core::closeRecording() {
    if (!recordOpen) return;
    recordOpen = recording = false;
    // A take not kept leaves no file under its name; the host, which asked for it, tells the user.
    completeTake(record, recordPart, recordName, recordedBytes);
}

bool StudioPlayback::Core::blockEnd() {
    if (prepareRestart.load(std::memory_order_acquire)) {
        studio->stretcher().Rewind();
        prepareRestart.store(false, std::memory_order_release);
    }
    if (prepareStop.load(std::memory_order_acquire)) recording = false;
    blockPosition = 0;
    if (!run.load(std::memory_order_acquire)) return false;
    const int32_t n = blockCounter++;
    pending.store(n, std::memory_order_release);
    bool posted = false;
    {
        std::lock_guard<std::mutex> lock(postMutex);
        posted = post && post(n);
    }
    if (!posted) {
        pending.store(-1, std::memory_order_release);
        return false;
    }
    heldBlock = n;
    return true;
}

bool StudioPlayback::Core::holding(int64_t played) {
    if (heldBlock < 0) return false;
    if (answeredBlock.load(std::memory_order_acquire) == heldBlock) {
        pending.store(-1, std::memory_order_release);
        heldBlock = -1;
        return false;
    }
    // The worker never waits for the answer: it renders on without it once the device is
    // down to its margin (or, before the sound starts, once the start was held up long
    // enough). The answer that comes later still raises BlockEnd and applies from a later
    // block; the sound never stops for a busy user-interface thread.
    const bool goOn = playerStarted.load(std::memory_order_acquire)
                          ? written.load(std::memory_order_acquire) - played <= kAnswerMarginBytes
                          : ++startHoldPasses > kStartHoldPasses;
    if (goOn) heldBlock = -1;
    return !goOn;
}

int32_t StudioPlayback::Core::piece(int64_t at, int32_t n) {
    int16_t* const start = scratch.data();
    int32_t m = n / 2;
    int16_t* b = start;
    int32_t recorded = 0;
    bool failed = false;
    bool held = false;
    while (m > 0 && !held) {
        int32_t chunk = m;
        const bool blocks = blockMode.load(std::memory_order_acquire);
        const int32_t size = blockSize.load(std::memory_order_acquire);
        if (blocks && blockPosition + m > size) chunk = size - blockPosition;
        if (studio->stretcher().Generate(b, chunk) < 0 || FX_RenderInto(b, chunk, b, chunk) != chunk) {
            // The piece ends here; what was not rendered plays as silence, not as old sound.
            std::fill(b, start + n / 2, int16_t{0});
            failed = true;
            break;
        }
        m -= chunk;
        blockPosition += chunk;
        if (recording) recorded += 2 * chunk;
        if (blocks && prepareRestart.load(std::memory_order_acquire) && blockPosition > size - kBlockFade) {
            // The block ends in a linear fade: sample x (size - q) \ 128 for q in the last 128.
            for (int32_t i = 0; i < chunk; ++i) {
                const int32_t q = blockPosition - chunk + i;
                if (q >= size - kBlockFade) b[i] = static_cast<int16_t>(b[i] * (size - q) / kBlockFade);
            }
        }
        b += chunk;
        if (blocks && blockPosition >= size) held = blockEnd();
    }
    if (held) n = static_cast<int32_t>(b - start) * 2;
    const int64_t first = std::min<int64_t>(n, kRingBytes - at);
    std::memcpy(ring.data() + at / 2, start, static_cast<size_t>(first));
    std::memcpy(ring.data(), start + first / 2, static_cast<size_t>(n - first));
    if (failed) return n;
    peak.store(peakOf(start, static_cast<size_t>(n / 2)), std::memory_order_release);
    appendRecording(start, recorded);
    // A recording ended by a prepared stop is complete now: it takes its name while the
    // playback goes on.
    if (recordOpen && !recording) closeRecording();
    return n;
}

int64_t StudioPlayback::Core::pieceBytes(int64_t a) const {
    if (!blockMode.load(std::memory_order_acquire)) return a;
    // Blocks are rendered whole, each in one go: the stretcher steps through a block the
    // same way whenever the device asks for sound, so a block sounds the same whether it was
    // rendered before the sound started or while the device played. Only a block longer than
    // the ring can ever take at once is rendered in parts.
    const int64_t size = 2 * int64_t{blockSize.load(std::memory_order_acquire)};
    const int64_t left = size - 2 * int64_t{blockPosition};
    if (left > kRingBytes - kLookAhead) return a;
    return a < left ? 0 : left + (a - left) / size * size;
}

void StudioPlayback::Core::pass(bool& started) {
    const int64_t p = player.position();
    position.store(static_cast<int32_t>(p / 2), std::memory_order_release);
    const int64_t w = written.load(std::memory_order_acquire);
    const int64_t a = std::min<int64_t>((kRingBytes - (w - p) - kLookAhead) & ~int64_t{3}, kRingBytes);
    if (a > kMinPiece && !holding(p)) {
        if (const int64_t n = pieceBytes(a); n > 0)
            written.store(w + piece(w % kRingBytes, static_cast<int32_t>(n)), std::memory_order_release);
    }
    if (!started && written.load(std::memory_order_acquire) > kLookAhead) {
        player.start(kLookAhead);
        started = true;
        playerStarted.store(true, std::memory_order_release);
    }
}

void StudioPlayback::Core::work() {
    studio->stretcher().Rewind();
    prepareStop.store(false, std::memory_order_release);
    position.store(0, std::memory_order_release);
    FX_Clear();
    blockPosition = 0;
    blockCounter = 0;
    heldBlock = -1;
    startHoldPasses = 0;
    std::fill(ring.begin(), ring.end(), int16_t{0});
    written.store(0, std::memory_order_release);
    const int32_t errorsBefore = player.deviceErrors();
    player.open(reinterpret_cast<uint8_t*>(ring.data()), kRingBytes, kLookAhead, &written);
    if (player.deviceErrors() != errorsBefore) deviceError.notify();
    openRecording();
    bool started = false;
    while (run.load(std::memory_order_acquire)) {
        pass(started);
        if (!run.load(std::memory_order_acquire)) break;
        wake.wait(kPassMs);
    }
    pending.store(-1, std::memory_order_release);  // a block end left unanswered fires nothing now
    closeRecording();
    player.close();
    playerStarted.store(false, std::memory_order_release);
}

StudioPlayback::StudioPlayback(std::shared_ptr<EffectStudio> studio, snd::StreamOutputFactory output)
    : core_(std::make_shared<Core>(std::move(studio), output)), output_(std::move(output)) {}

StudioPlayback::~StudioPlayback() {
    setBlockEndPoster(nullptr);
    stop();
}

void StudioPlayback::setBlockEndPoster(std::function<bool(int32_t)> post) {
    std::lock_guard<std::mutex> lock(core_->postMutex);
    core_->post = std::move(post);
}

kit::Subscription StudioPlayback::onDeviceError(std::function<void()> handler) {
    return core_->deviceError.watch(std::move(handler));
}

bool StudioPlayback::takeBlockEnd(int32_t block) {
    return block >= 0 && core_->pending.load(std::memory_order_acquire) == block &&
           core_->answeredBlock.load(std::memory_order_acquire) != block;
}

void StudioPlayback::answerBlockEnd(int32_t block) {
    core_->answeredBlock.store(block, std::memory_order_release);
    core_->wake.set();  // the held block renders at once
}

int32_t StudioPlayback::start() {
    stop();
    auto core = core_;
    core->run.store(true, std::memory_order_release);
    if (!worker_.start([core] { core->work(); }, sys::ThreadPriority::AboveNormal, "effect studio")) {
        core->run.store(false, std::memory_order_release);
        return 0;
    }
    return 1;
}

void StudioPlayback::stop() {
    core_->run.store(false, std::memory_order_release);
    core_->wake.set();
    if (worker_.running() && !worker_.join(kStopWaitMs)) {
        sys::debugLog("effect studio: the worker did not end within 2000 ms and was left to finish");
        worker_.abandon();
        // The old worker keeps its core; the next start gets a new one with the same settings.
        auto fresh = std::make_shared<Core>(core_->studio, output_);
        fresh->recordName = core_->recordName;
        fresh->deviceError = core_->deviceError;  // the same listeners, on the same list
        fresh->blockMode.store(core_->blockMode.load(std::memory_order_acquire));
        fresh->blockSize.store(core_->blockSize.load(std::memory_order_acquire));
        {
            std::lock_guard<std::mutex> lock(core_->postMutex);
            fresh->post = core_->post;
            core_->post = nullptr;
        }
        core_ = std::move(fresh);
    }
    core_->wake.reset();
    core_->peak.store(0, std::memory_order_release);
}

void StudioPlayback::setBlockMode(bool on, int32_t blockSize) {
    stop();
    core_->blockMode.store(on, std::memory_order_release);
    if (blockSize > 0) core_->blockSize.store(blockSize, std::memory_order_release);
}

void StudioPlayback::setRecordFile(std::string windowsPath) {
    stop();
    core_->recordName = std::move(windowsPath);
}

void StudioPlayback::prepareRestart(bool on) { core_->prepareRestart.store(on, std::memory_order_release); }
void StudioPlayback::prepareStop() { core_->prepareStop.store(true, std::memory_order_release); }
int16_t StudioPlayback::peak() const { return core_->peak.load(std::memory_order_acquire); }
int32_t StudioPlayback::position() const { return core_->position.load(std::memory_order_acquire); }
void StudioPlayback::setVolume(int32_t hundredthsDb) { core_->player.setVolume(hundredthsDb); }
void StudioPlayback::setFrequency(uint32_t hz) { core_->player.setFrequency(hz); }
void StudioPlayback::setPan(int32_t pan) { core_->player.setPan(pan); }
int64_t StudioPlayback::rendered() const { return core_->written.load(std::memory_order_acquire); }
int64_t StudioPlayback::copied() const { return core_->player.ringRead(); }
bool StudioPlayback::playerStarted() const { return core_->playerStarted.load(std::memory_order_acquire); }

}  // namespace yx::effectstudio
