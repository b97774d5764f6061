// The AVI export: frames rendered without display and the matching slices of the sound ring
// written through the AVI writer, on the caller's thread or, for a WAV-driven export, on the
// export thread while a WAV feeder stands in for the host's sound.
//
// Threads. A WAV export runs on its own thread; the host may poll the status and result and
// request a cancel from any thread (atomics). The feeder and the WAV play time are plain
// callbacks without context, so the one running WAV export is found through a process-wide
// pointer: only one runs at a time in the process.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/shared_frames.h"
#include "platform/sys/sync.h"
#include "visualiser/avi/avi_writer.h"
#include "visualiser/core/avi_export.h"
#include "visualiser/core/codec_choice.h"
#include "visualiser/core/engine.h"
#include "visualiser/core/export_wav.h"

namespace yx::vis {

int64_t soundFramesOfVideoFrame(int64_t n, int32_t fps) {
    const auto ceilDiv = [fps](int64_t a) { return (a + fps - 1) / fps; };
    return ceilDiv((n + 1) * 44100) - ceilDiv(n * 44100);
}

struct AnimatorEngine::ExportState {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{true};
    std::atomic<int32_t> result{0};
    std::atomic<int64_t> consumed{0};  // WAV bytes read into the ring
    std::atomic<int64_t> played{0};    // bytes the ring's position has moved: the song's position
    std::atomic<int64_t> dataSize{1};
    FreeSpaceQuery freeSpace;  // set while no export runs
    sys::Thread thread;

    // The WAV feeder's state: the export thread only.
    AnimationSoundPointerCallback ringPointer = nullptr;
    AnimationSoundSizeCallback ringSize = nullptr;
    sys::FileHandle wav = 0;
    ExportWavData wavData;
    uint64_t wavRead = 0;  // bytes of the data chunk read so far
    bool fed = false;
    int64_t writePosition = 0, endPosition = -1;
    int64_t boundingBytes = -1;  // the WAV's sound bytes, which bound the frames; none when negative
    std::vector<uint8_t> buffer;
};

namespace {

using ExportState = AnimatorEngine::ExportState;

// The running WAV export of the process.
std::atomic<ExportState*> activeWavExport{nullptr};

// The ring's 32-bit play position before its first data byte.
std::atomic_ref<int32_t> ringPosition(uint8_t* ring) { return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(ring - 4)); }

bool usableRing(uint8_t* ring, int64_t bytes) {
    return ring && reinterpret_cast<uintptr_t>(ring) % 4 == 0 && bytes > 0 && bytes % 4 == 0;
}


// Reads up to `bytes` of the WAV's data into the ring at `at`; the bytes read.
int64_t readWav(ExportState& ex, uint8_t* ring, int64_t at, int64_t bytes) {
    const int64_t wanted = std::min<int64_t>(bytes, int64_t(ex.wavData.bytes - ex.wavRead));
    if (wanted <= 0 || !ex.wav) return 0;
    ex.buffer.resize(size_t(wanted));
    int64_t got = sys::fileReadAt(ex.wav, ex.wavData.offset + ex.wavRead, ex.buffer.data(), size_t(wanted));
    if (got <= 0) return 0;
    got &= ~int64_t(3);
    sys::storeSharedFrames(ring + at, ex.buffer.data(), size_t(got));  // the host's output stage reads the ring
    ex.wavRead += uint64_t(got);
    ex.consumed.fetch_add(got, std::memory_order_relaxed);
    return got;
}

// The next-sound-data callback of a WAV export: refills the part of the ring that has been
// played since the last call, from the WAV while it lasts, then with silence until the play
// position has passed the WAV's last byte. (That end is counted in bytes played, not found
// as a place in the ring: the play position moves a frame's bytes at a time and may step
// over any one place in the ring on every round.)
int32_t wavFeeder() {
    ExportState* ex = activeWavExport.load(std::memory_order_acquire);
    if (!ex || !ex->ringPointer || !ex->ringSize) return 0;
    auto* ring = reinterpret_cast<uint8_t*>(ex->ringPointer());
    const int64_t n = ex->ringSize();
    if (!usableRing(ring, n)) return 0;
    const int64_t p = ringPosition(ring).load(std::memory_order_acquire);
    if (p < 0 || p >= n) return 0;
    if (!ex->fed) {
        ex->fed = true;
        const int64_t got = readWav(*ex, ring, 0, n);
        if (got == 0) return 0;
        if (got < n) {
            sys::clearSharedFrames(ring + got, size_t(n - got));
            ex->writePosition = ex->endPosition = got;
        }
        return 1;
    }
    const int64_t c = ex->writePosition;
    // The span c..p, or c..n then 0..p.
    const int64_t spans[2][2] = {{c, p > c ? p : n}, {0, p > c ? 0 : p}};
    if (ex->endPosition < 0) {
        for (const auto& span : spans) {
            if (span[1] <= span[0]) continue;
            const int64_t got = readWav(*ex, ring, span[0], span[1] - span[0]);
            ex->writePosition = (ex->writePosition + got) % n;
            if (got < span[1] - span[0]) {
                ex->endPosition = ex->writePosition;
                break;
            }
        }
        return 1;
    }
    if (ex->wav) {
        sys::fileClose(ex->wav);
        ex->wav = 0;
    }
    for (const auto& span : spans) {
        if (span[1] <= span[0]) continue;
        sys::clearSharedFrames(ring + span[0], size_t(span[1] - span[0]));
        ex->writePosition = span[1] % n;
    }
    return ex->played.load(std::memory_order_relaxed) < int64_t(ex->wavData.bytes) ? 1 : 0;
}

// The most frames a WAV export of `soundBytes` can take at `fps`: its sound, a ring of
// silence and a frame to spare. A writer past it is stuck and stops rather than fill the disk.
int64_t wavExportFrameBound(int64_t soundBytes, int64_t ringBytes, int32_t fps) {
    return (soundBytes + ringBytes) / 4 * fps / 44100 + 2;
}

// The play time of a WAV export: the song's position at the ring's play position, as
// milliseconds. (The WAV's bytes read so far run a ring's length, 800 ms, ahead of it: a
// record replayed by them would change the picture before the sound it belongs to.)
int32_t wavPlayTime() {
    const ExportState* ex = activeWavExport.load(std::memory_order_acquire);
    if (!ex) return -1;
    return int32_t(ex->played.load(std::memory_order_relaxed) / 2 * 5 / 441);
}

bool validExportSize(int32_t width, int32_t height, int32_t fps) {
    return width >= avi::kMinSide && width <= avi::kMaxSide && height >= avi::kMinSide && height <= avi::kMaxSide &&
           fps >= avi::kMinFps && fps <= avi::kMaxFps;
}

int codecChoiceOf(gui::HWND owner) {
    const std::optional<avi::VideoCodec> codec = askVideoCodec(owner);
    if (!codec) return -1;
    return *codec == avi::VideoCodec::MotionJpeg ? 1 : 0;
}

}  // namespace

std::shared_ptr<AnimatorEngine::ExportState> AnimatorEngine::newExportState() { return std::make_shared<ExportState>(); }

void AnimatorEngine::renewExportState() {
    export_->thread.join(kStopWaitMs);
    auto fresh = newExportState();
    fresh->freeSpace = std::move(export_->freeSpace);
    export_ = std::move(fresh);
}

int32_t AnimatorEngine::runExport(const char* fileName, int32_t width, int32_t height, int32_t fps, int32_t withSound,
                                  int codecChoice) {
    ExportState& ex = *export_;
    ex.result.store(kExportRunning);
    const Rectangle remembered = rectangle();
    const std::string target = fileName ? fileName : "";
    avi::AviWriter writer;
    const auto finish = [&](int32_t code, const char* error) {
        setDimension(remembered.x, remembered.y, remembered.width, remembered.height);
        if (writer.close().isFailed() && !error) {
            error = kErrorCantSaveFrame;
            code = -1;
        }
        if (error) setLastError(error);
        ex.result.store(error ? -1 : 0);
        return code;
    };
    const std::shared_ptr<Scene> scene = beginOffscreen(width, height);
    if (!scene) return finish(-1, kErrorInsufficientMemory);
    const Callbacks cb = callbacks();
    if (!cb.nextSoundData || !cb.soundSize || !cb.soundPointer) return finish(-1, kErrorCallbacksNotSet);

    // Open: the codec was chosen before anything was touched; only now is the target replaced.
    if (codecChoice < 0) return finish(-1, kErrorExportCancelled);
    avi::VideoFormat format{width, height, fps, codecChoice == 1 ? avi::VideoCodec::MotionJpeg : avi::VideoCodec::Uncompressed};
    if (writer.create(target, format).isFailed()) return finish(-1, kErrorCantOpenFile);

    auto* ring = reinterpret_cast<uint8_t*>(cb.soundPointer());
    const int64_t ringBytes = cb.soundSize();
    if (!usableRing(ring, ringBytes)) return finish(-1, kErrorBufferNotSet);
    ringPosition(ring).store(0, std::memory_order_release);
    ex.played.store(0, std::memory_order_relaxed);
    if (cb.nextSoundData() == 0) return finish(0, nullptr);

    const int64_t frameBound = ex.boundingBytes < 0 ? -1 : wavExportFrameBound(ex.boundingBytes, ringBytes, fps);
    const std::string folder = sys::folderOf(sys::absoluteWindowsPath(target).value_or(target));
    std::vector<uint8_t> sound;
    for (int64_t frame = 0;; ++frame) {
        if (ex.cancel.load(std::memory_order_acquire)) return finish(0, kErrorExportCancelled);
        if (frameBound >= 0 && frame >= frameBound) {
            sys::debugLog("animation2: the export passed the " + std::to_string(frameBound) +
                          " frames its sound needs and stops");
            return finish(-1, kErrorCantSaveFrame);
        }
        sys::sleepMs(kExportFramePauseMs);
        renderOffscreenFrame(*scene);
        if (writer.writeFrame(scene->displayed().pixels, size_t(scene->bufferWidth)).isFailed())
            return finish(-1, kErrorCantSaveFrame);
        const int64_t bytes = 4 * soundFramesOfVideoFrame(frame, fps);
        int64_t p = ringPosition(ring).load(std::memory_order_acquire);
        p = ((p % ringBytes) + ringBytes) % ringBytes & ~int64_t(3);
        if (withSound) {
            sound.resize(size_t(bytes));
            for (int64_t done = 0; done < bytes;) {
                const int64_t at = (p + done) % ringBytes;
                const int64_t piece = std::min(bytes - done, ringBytes - at);
                sys::loadSharedFrames(sound.data() + done, ring + at, size_t(piece));
                done += piece;
            }
            if (writer.writeAudio(sound.data(), sound.size()).isFailed()) return finish(-1, kErrorCantSaveFrame);
        }
        ringPosition(ring).store(int32_t((p + bytes) % ringBytes), std::memory_order_release);
        ex.played.fetch_add(bytes, std::memory_order_relaxed);
        const FreeSpaceQuery& query = ex.freeSpace;
        const std::optional<uint64_t> free = query ? query(folder) : sys::driveFreeBytes(std::string_view(folder));
        if (!free || (*free >> 20) < kMinFreeMiB) return finish(-1, kErrorDiskFull);
        if (cb.nextSoundData() == 0) return finish(0, nullptr);
    }
}

int32_t AnimatorEngine::startExport(const char* fileName, int32_t width, int32_t height, int32_t fps,
                                    int32_t withSound) {
    if (!validExportSize(width, height, fps) || exportThreadRunning()) {
        setLastError(kErrorInternal);
        return -1;
    }
    const int choice = codecChoiceOf(rectangle().window);
    export_->cancel.store(false);
    export_->boundingBytes = -1;  // the host's sound decides when it ends
    return runExport(fileName, width, height, fps, withSound, choice);
}

int32_t AnimatorEngine::startWavExport(const char* aviName, int32_t width, int32_t height, int32_t fps,
                                       int32_t withSound, const char* wavName) {
    ExportState& ex = *export_;
    if (!validExportSize(width, height, fps) || exportThreadRunning()) {
        setLastError(kErrorInternal);
        return -1;
    }
    ExportState* none = nullptr;
    if (!activeWavExport.compare_exchange_strong(none, &ex, std::memory_order_acq_rel)) {
        setLastError(kErrorInternal);  // another engine of this process exports
        return -1;
    }
    const int choice = codecChoiceOf(rectangle().window);
    ex.cancel.store(false);

    ex.thread.join(kStopWaitMs);  // the last export's thread has ended: it set done last
    ex.consumed.store(0);
    ex.played.store(0);
    ex.dataSize.store(1);
    ex.fed = false;
    ex.writePosition = 0;
    ex.endPosition = -1;
    ex.wavRead = 0;
    const Callbacks host = callbacks();
    ex.ringPointer = host.soundPointer;
    ex.ringSize = host.soundSize;
    ex.result.store(kExportRunning);
    ex.done.store(false, std::memory_order_release);
    setNextSoundDataCallback(wavFeeder);
    setPlayTimeCallback(wavPlayTime);

    const std::string avi = aviName ? aviName : "", wavPath = wavName ? wavName : "";
    std::shared_ptr<ExportState> keep = export_;
    const bool started = ex.thread.start([this, keep, host, avi, wavPath, width, height, fps, withSound, choice] {
        ExportState& e = *keep;
        if (choice < 0) {
            setLastError(kErrorExportCancelled);
            e.result.store(-1);
        } else {
            // The WAV is checked before the target is touched: a bad one leaves no AVI.
            e.wav = sys::fileOpen(wavPath, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
            const std::optional<uint64_t> size = e.wav ? sys::fileSize(e.wav) : std::nullopt;
            const sys::FileHandle h = e.wav;
            const std::optional<ExportWavData> data =
                size ? checkExportWav([h](uint64_t at, void* to, size_t n) { return sys::fileReadAt(h, at, to, n); }, *size)
                     : std::nullopt;
            if (!data) {
                setLastError(kErrorCantOpenFile);
                e.result.store(-1);
            } else {
                e.wavData = *data;
                e.dataSize.store(int64_t(data->bytes));
                e.boundingBytes = int64_t(data->bytes);
                runExport(avi.c_str(), width, height, fps, withSound, choice);
            }
        }
        if (e.wav) sys::fileClose(e.wav);
        e.wav = 0;
        setNextSoundDataCallback(host.nextSoundData);
        setPlayTimeCallback(host.playTime);
        activeWavExport.store(nullptr, std::memory_order_release);
        e.done.store(true, std::memory_order_release);
    }, sys::ThreadPriority::Normal, "animation2 export");
    if (!started) {
        setNextSoundDataCallback(host.nextSoundData);
        setPlayTimeCallback(host.playTime);
        ex.result.store(-1);
        ex.done.store(true);
        activeWavExport.store(nullptr);
        setLastError(kErrorInternal);
        return -1;
    }
    return 0;
}

int32_t AnimatorEngine::cancelExport() {
    export_->cancel.store(true, std::memory_order_release);
    return 0;
}

int32_t AnimatorEngine::exportStatus() const {
    const ExportState& ex = *export_;
    if (ex.done.load(std::memory_order_acquire)) return kExportFinished;
    const int64_t size = std::max<int64_t>(1, ex.dataSize.load(std::memory_order_relaxed));
    return int32_t(std::min<int64_t>(999, ex.consumed.load(std::memory_order_relaxed) * 1000 / size));
}

int32_t AnimatorEngine::exportResult() const { return export_->result.load(std::memory_order_acquire); }

void AnimatorEngine::setFreeSpaceQuery(FreeSpaceQuery query) { export_->freeSpace = std::move(query); }

bool AnimatorEngine::exportThreadRunning() const { return !export_->done.load(std::memory_order_acquire); }

bool AnimatorEngine::endExports() {
    ExportState& ex = *export_;
    if (ex.done.load(std::memory_order_acquire)) {
        ex.thread.join(kStopWaitMs);
        return true;
    }
    ex.cancel.store(true, std::memory_order_release);
    if (ex.thread.join(kStopWaitMs)) return true;
    sys::debugLog("animation2: the export thread did not end within 5000 ms and is left to finish alone");
    ex.thread.abandon();
    keepLibraryLoaded();
    return false;
}

}  // namespace yx::vis
