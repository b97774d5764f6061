#include "engine/recorder/recorder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/codec/sample_file.h"
#include "engine/engine.h"
#include "engine/player/player.h"
#include "engine/render/render.h"
#include "engine/voices/voices.h"

namespace yx::engine {

namespace {

using snd::Result;

snd::WaveFormat recordFormat() { return snd::pcmFormat(44100, 1, 16); }

}  // namespace

int32_t tempoResampleStep(int32_t frequency) {
    // The take plays back at the output frequency F: it must advance 44100 / F recorded samples
    // per sample to sound at the input's pitch and length. (A straight line through the steps
    // of 120, 140 and 160 BPM meets that curve only at 140: at 128 BPM a take came back 13
    // cents flat and 0.7 % long, at 120 and 160 by more.)
    if (frequency <= 0) return 65536;
    const int64_t f = std::clamp(frequency, kMinTakeFrequency, kMaxTakeFrequency);
    return static_cast<int32_t>((int64_t{65536} * 44100 + f / 2) / f);
}

std::vector<int16_t> tempoResample(std::span<const int16_t> source, int32_t step) {
    if (step == 65536) return {source.begin(), source.end()};
    std::vector<int16_t> out;
    if (source.size() < 8) return out;
    out.reserve(size_t(int64_t(source.size()) * 65536 / std::max(step, 1) + 2));
    const size_t end = source.size() - 2;  // the end minus 4 bytes
    size_t at = 0;
    uint32_t phase = 0;
    while (at < end) {
        phase &= 65535;
        const int64_t s0 = source[at], s1 = source[at + 1];
        out.push_back(int16_t((s1 * int64_t(phase) + s0 * int64_t(65535 - phase)) >> 16));
        phase += uint32_t(step);
        at += phase >> 16;
    }
    return out;
}

Recorder::Recorder(Engine& engine) : e_(engine) {
    writeFinal = [](sys::FileHandle h, const void* data, size_t n) { return sys::fileWrite(h, data, n); };
    measuredOffset = [this] { return e_.renderer().duplexOffset(); };
}

Recorder::~Recorder() {
    std::lock_guard<std::mutex> g(m_);
    if (!take_) return;
    if (take_->input) {
        take_->input->reset();
        for (auto& h : take_->headers) take_->input->unprepare(h);
        take_->input.reset();
    }
    if (take_->file != 0) sys::fileClose(take_->file);
    take_.reset();
}

void Recorder::startArmed() {
    init();
    start();
    e_.player().setRecMode(kDuplexRecording);
}

bool Recorder::duplexRunning() const { return recording() && !released(); }

bool Recorder::measuresDuplex() const {
    const int32_t mode = e_.player().recMode();
    const bool armed = mode == kDuplexArmed || mode == kDuplexStarted;
    return armed && testResult() == kTestDuplex && !releaseFlag();
}

void Recorder::resetForInit() {
    peak_.store(0, std::memory_order_release);
    released_.store(false, std::memory_order_release);
}

int32_t Recorder::position() const {
    std::lock_guard<std::mutex> g(m_);
    if (!started_.load(std::memory_order_acquire) || !take_ || !take_->input) return -1;
    uint32_t bytes = 0;
    if (take_->input->position(bytes) != Result::Ok) return -1;
    return int32_t(std::min<uint32_t>(bytes, INT32_MAX));
}

bool Recorder::recording() const { return started_.load(std::memory_order_acquire); }

std::unique_ptr<snd::WaveIn> Recorder::openInput() {
    std::unique_ptr<snd::WaveIn> input;
    if (snd::openWaveIn(0, recordFormat(), input) != Result::Ok) input.reset();
    return input;
}

// The direct voices give up the sound device while the wave input needs it.
void Recorder::release() { e_.voices().closeAll(); }

// ---------------------------------------------------------------- ARecTest

int32_t Recorder::test(const char* fileName) {
    {
        std::lock_guard<std::mutex> g(m_);
        finalName_ = fileName ? fileName : "";
    }
    stopTake(kWhenOpen);
    peak_.store(0, std::memory_order_release);
    const std::string& temp = e_.tempFiles().name(EngineTempFiles::kRecord);
    if (!temp.empty()) sys::deleteFile(temp);
    e_.chooseTempFolder();

    int32_t result = 0;
    std::unique_ptr<snd::WaveIn> input = openInput();
    const bool first = input != nullptr;
    if (first) {
        result = releaseFlag() ? 1 : kTestDuplex;
    } else {
        // The device may be held by the output: release it and try once more.
        release();
        input = openInput();
        if (input) result = 1;
    }
    if (input) {
        input->reset();
        input.reset();
    }
    if (first && releaseFlag()) release();
    if (result > 0) stopTake(kAlways);
    e_.renderer().resetDuplexMeasurement();
    testResult_.store(result, std::memory_order_release);
    return result;
}

int32_t Recorder::duplex() {
    releaseFlag_.store(true, std::memory_order_release);
    return e_.status();
}

// ---------------------------------------------------------------- ARecInit / ARecStart

int32_t Recorder::init() {
    if (!e_.initialised()) return e_.status();
    // The render worker arms only after ARecTest closed any take, so on the engine thread
    // this finds nothing to finish.
    stopTake(kWhenOpen);
    std::lock_guard<std::mutex> g(m_);
    peak_.store(0, std::memory_order_release);
    e_.clearStatusBits(kStatusDiskFull);
    e_.setStatusBits(kStatusRecording);

    take_ = std::make_unique<Take>();
    Take& t = *take_;
    t.input = openInput();
    if (!t.input) {
        t.input = openInput();
        if (!t.input) return e_.status();  // bit 2 stays set
        released_.store(true, std::memory_order_release);
        e_.voices().setRecordOnly(true);
        t.input->reset();
    }
    if (releaseFlag()) {
        release();
        released_.store(true, std::memory_order_release);
        e_.voices().setRecordOnly(true);
    }
    inputOpen_.store(true, std::memory_order_release);
    t.input->reset();
    t.memory.assign(size_t(kRecordBuffers) * kRecordBufferBytes, 0);
    for (int i = 0; i < kRecordBuffers; ++i) {
        snd::WaveHeader& h = t.headers[size_t(i)];
        h.data = t.memory.data() + size_t(i) * kRecordBufferBytes;
        h.bufferLength = kRecordBufferBytes;
        h.bytesRecorded.store(0, std::memory_order_relaxed);
        h.flags.store(0, std::memory_order_release);
        if (t.input->prepare(h) != Result::Ok || t.input->add(h) != Result::Ok) return e_.status();
    }
    t.next = 0;
    e_.clearStatusBits(kStatusRecording);
    return e_.status();
}

int32_t Recorder::start() {
    if (!e_.initialised()) return e_.status();
    {
        std::lock_guard<std::mutex> g(m_);
        if (!take_) take_ = std::make_unique<Take>();
        take_->next = 0;
        if (!take_->input || take_->input->start() != Result::Ok) e_.platform().debugLog("Fehl beim Rec-Start");
    }
    e_.platform().sleepMs(1);
    // The temp file is made with the state mutex let go.
    const sys::FileHandle file = sys::fileOpen(e_.tempFiles().name(EngineTempFiles::kRecord), sys::kWrite,
                                               sys::kShareRead, sys::Disposition::CreateAlways);
    if (file != 0) {
        const WavHeader44 h = makeWavHeader44(uint32_t(kRecordHeaderSize), kOutputMono);
        sys::fileWrite(file, h.data(), h.size());
    }
    sys::FileHandle replaced = 0;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!take_) take_ = std::make_unique<Take>();  // a stop came in between
        replaced = take_->file;
        take_->file = file;
        outputSize_.store(0, std::memory_order_release);
        started_.store(take_->input != nullptr, std::memory_order_release);
    }
    if (replaced != 0) sys::fileClose(replaced);
    return e_.status();
}

// ---------------------------------------------------------------- ARecTimer

int32_t Recorder::timer() {
    if (!e_.initialised()) return e_.status();
    std::lock_guard<std::mutex> io(io_);
    std::string bytes;
    sys::FileHandle file = 0;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!take_ || take_->file == 0 || !inputOpen_.load(std::memory_order_acquire) || !take_->input)
            return e_.status();
        bytes = collectBuffers(*take_, 0);
        file = take_->file;
    }
    // A stop waits for this write (it takes the I/O mutex before it closes the file).
    writeCollected(file, bytes);
    return e_.status();
}

std::string Recorder::collectBuffers(Take& t, int64_t alreadyPending) {
    std::string bytes;
    const bool peaks = e_.sizes().mixMode == 3 || e_.sizes().mixMode == 4;
    for (int guard = 0; guard < kRecordBuffers; ++guard) {
        snd::WaveHeader& h = t.headers[size_t(t.next)];
        if ((h.flags.load(std::memory_order_acquire) & snd::kHeaderDone) == 0) break;
        const uint32_t n = std::min(h.bytesRecorded.load(std::memory_order_acquire), h.bufferLength);
        if (outputSize_.load(std::memory_order_acquire) + alreadyPending + int64_t(bytes.size()) >= e_.recordLimit()) {
            e_.setStatusBits(kStatusDiskFull);
            peak_.store(0, std::memory_order_release);
        } else {
            bytes.append(reinterpret_cast<const char*>(h.data), n);
            if (peaks) {
                int32_t p = 0;
                for (uint32_t i = 0; i + 1 < n; i += 16) {
                    int16_t s;
                    std::memcpy(&s, h.data + i, 2);
                    p = std::max(p, std::abs(int32_t(s)));
                }
                peak_.store(p, std::memory_order_release);
            }
        }
        t.input->unprepare(h);
        h.bytesRecorded.store(0, std::memory_order_relaxed);
        h.flags.store(0, std::memory_order_release);
        if (t.input->prepare(h) == Result::Ok) t.input->add(h);
        t.next = (t.next + 1) % kRecordBuffers;
    }
    return bytes;
}

void Recorder::writeCollected(sys::FileHandle file, const std::string& bytes) {
    if (bytes.empty()) return;
    const int64_t w = sys::fileWrite(file, bytes.data(), bytes.size());
    outputSize_.fetch_add(std::max<int64_t>(w, 0), std::memory_order_acq_rel);
}

// ---------------------------------------------------------------- ARecStop

int32_t Recorder::stop() {
    if (!e_.initialised()) return e_.status();
    stopTake(kAlways);
    return e_.status();
}

std::unique_ptr<Recorder::Take> Recorder::detachLocked() {
    // Only the recorder's own bit: the others describe the buffers, the device and the
    // output, and bit 4 tells the host that the recording ran out of room.
    e_.clearStatusBits(kStatusRecording);
    std::unique_ptr<Take> take;
    if (inputOpen_.load(std::memory_order_acquire) || (take_ && take_->file != 0)) take = std::move(take_);
    take_.reset();  // an input that never opened: nothing to finish
    inputOpen_.store(false, std::memory_order_release);
    started_.store(false, std::memory_order_release);
    return take;
}

void Recorder::finishTake(std::unique_ptr<Take> take) {
    Take& t = *take;
    if (t.input) {
        t.input->stop();
        if (t.file != 0) {
            for (int i = 0; i < kStopCollectPasses; ++i) writeCollected(t.file, collectBuffers(t, 0));
        }
        t.input->reset();
        for (auto& h : t.headers) {
            if (h.flags.load(std::memory_order_acquire) & snd::kHeaderPrepared) t.input->unprepare(h);
        }
        t.input.reset();
    }
    if (t.file != 0) {
        sys::fileFlush(t.file);
        sys::fileClose(t.file);
        t.file = 0;
        const std::string temp = e_.tempFiles().name(EngineTempFiles::kRecord);
        writeFinalFile(temp, t.finalName);
        sys::deleteFile(temp);
    }
}

bool Recorder::takeOpen() const {
    std::lock_guard<std::mutex> g(m_);
    return inputOpen_.load(std::memory_order_acquire) || (take_ && take_->file != 0);
}

void Recorder::stopTake(StopWhen when) {
    // Nothing open: no wait for a take another stop is still writing.
    if (when == kWhenOpen && !takeOpen()) return;
    {
        std::lock_guard<std::mutex> io(io_);
        std::unique_ptr<Take> take;
        {
            std::lock_guard<std::mutex> g(m_);
            take = detachLocked();
            if (take) take->finalName = finalName_;  // the name ARecTest gave last
        }
        if (take) finishTake(std::move(take));
    }
    released_.store(false, std::memory_order_release);
    e_.voices().setRecordOnly(false);
    // No recorder lock is held: the engine thread may be arming or reading the position.
    if (e_.initialised()) e_.stop();
}

void Recorder::writeFinalFile(const std::string& tempName, const std::string& finalName) {
    const int32_t frequency = e_.voices().pitchFrequency();
    const bool compensate = e_.player().recMode() >= 1 && !released() && testResult() >= 1;
    // The offset is measured in recorded bytes (the play position taken back to real time): a
    // late recording is preceded by silence as long as the take plays that time at F, an early
    // one leaves out the bytes it recorded before the song was heard.
    int64_t o = 0, skip = 0;
    if (compensate) {
        int64_t measured = measuredOffset();
        if (std::llabs(measured) > kDuplexOffsetLimit) measured = 0;
        if (measured > 0) o = (frequency > 0 ? measured * frequency / 44100 : measured) & ~int64_t(7);
        if (measured < 0) skip = (-measured) & ~int64_t(7);
    }
    if (finalName.empty()) return;
    // The take is written beside its name and takes the name only once whole and on the disk:
    // a take that fails leaves the file that had the name as it was.
    const std::optional<std::string> part = sys::createPartFile(finalName);
    const sys::FileHandle out =
        part ? sys::fileOpen(*part, sys::kWrite, sys::kShareRead, sys::Disposition::OpenExisting) : 0;
    if (out == 0) {
        if (part) sys::deleteFile(*part);
        takeNotSaved(finalName, "its file could not be created");
        return;
    }
    sys::Mapping map = sys::mapReadOnly(tempName);
    const int64_t recorded = outputSize_.load(std::memory_order_acquire);
    const WavHeader44 first = makeWavHeader44(uint32_t(std::max<int64_t>(recorded + o - skip, 0)), kOutputMono);
    bool full = sys::fileWrite(out, first.data(), first.size()) != int64_t(first.size());

    int64_t written = 0;
    auto put = [&](const void* data, size_t n) {
        const int64_t w = writeFinal(out, data, n);
        written += std::max<int64_t>(w, 0);
        if (w != int64_t(n)) full = true;
        return !full;
    };
    if (o > 0) {
        const std::vector<uint8_t> silence(kResampleFlushBytes, 0);
        for (int64_t left = o; left > 0 && !full;) {
            const size_t piece = size_t(std::min<int64_t>(left, int64_t(kResampleFlushBytes)));
            put(silence.data(), piece);
            left -= int64_t(piece);
        }
    }
    if (map.id != 0 && !full) {
        // The copy stays inside the temp file, whatever the offset and the counted size.
        const int64_t fileLength = int64_t(map.size);
        const int64_t from = std::clamp<int64_t>(44 + skip, 44, std::max<int64_t>(fileLength, 44));
        const int64_t size = std::clamp<int64_t>(recorded - skip, 0, fileLength - from);
        std::vector<int16_t> source(size_t(size / 2));
        if (!source.empty()) std::memcpy(source.data(), map.data + from, source.size() * 2);
        const std::vector<int16_t> data = tempoResample(source, tempoResampleStep(frequency));
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        const size_t total = data.size() * 2;
        for (size_t at = 0; at < total && !full; at += kResampleFlushBytes) {
            put(bytes + at, std::min(kResampleFlushBytes, total - at));
        }
    }
    if (map.id != 0) sys::unmap(map);
    if (full) e_.setStatusBits(kStatusDiskFull);
    // The header tells what is on disk.
    const WavHeader44 last = makeWavHeader44(uint32_t(written), kOutputMono);
    const bool headed = sys::fileWriteAt(out, 0, last.data(), last.size()) == int64_t(last.size());
    sys::fileSetEnd(out);
    const bool closed = sys::fileClose(out);
    // A take cut short by a full disk is kept with the header telling what it holds; one
    // whose header or name could not be written is not.
    if (!headed || !closed || !sys::commitPartFile(*part, finalName)) {
        sys::deleteFile(*part);
        takeNotSaved(finalName, "it could not be completed");
    }
}

void Recorder::takeNotSaved(const std::string& finalName, const std::string& why) {
    // Bit 4 makes the host end the recording and tell the user; the host names the cause.
    e_.setStatusBits(kStatusDiskFull);
    e_.platform().debugLog("the take " + finalName + " was not saved: " + why);
}

int32_t Recorder::peak(int32_t which) {
    if (which != 0) return peak_.load(std::memory_order_acquire);
    return e_.voices().playerPeak();
}

}  // namespace yx::engine
