/*
 * Runs one MP3 encoding job at a time on a worker thread, either through a gogo-style coder
 * (reading a WAV file itself, or streamed input supplied through a reader callback) or through a
 * BladeEnc-style encoder that the front feeds in chunks from a WAV file. Front keeps the settings
 * and the loaded encoder, Core holds the atomics shared with the worker, and each start copies the
 * current settings into a Job that the thread co-owns with the core. loadEncoder must succeed
 * before start; start then waits, with a bound, until the worker reaches encoding or ends. stop
 * asks the worker to end and joins with a bound, marking it stalled if it does not finish.
 * progress and the exported counter are derived from the bytes the worker reports as consumed.
 */
#include "utils/mp3enc/front.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "outside/gogo/wav_header.h"
#include "platform/sys/clock.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::mp3enc {

namespace {

// Written only while the "log" switch file exists, and emptied at the start of each gogo job.
constexpr const char* kUnitLog = "cpu.log";
// Pause between header parses while a stream's WAV header is still incomplete.
constexpr int64_t kHeaderPollMs = 100;
// Pauses between partial reads in fillFrame: 1 ms when polling the growing input file, 4 ms when
// polling the caller's reader.
constexpr int64_t kFileReaderPollMs = 1;
constexpr int64_t kCallerReaderPollMs = 4;
// Default read position of a stream job, replaced by the parsed data offset once the header is
// complete.
constexpr uint64_t kWavHeaderBytes = 44;

// A switch is on when a file of that name opens in the program folder; the handle is closed at
// once and only the open's success counts.
bool switchFileInProgramFolder(std::string_view name) {
    const sys::FileHandle h = sys::fileOpen(sys::programFolder() + std::string(name), sys::kRead,
                                            sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (!h) return false;
    sys::fileClose(h);
    return true;
}

// Default error sink; the flush makes each line visible immediately.
void writeStandardError(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Maps the coder's detectConfigure status to the front's result codes; any status not listed
// becomes kEncoderError.
int32_t codeFromDetect(int status) {
    switch (status) {
        case gogo::kOk: return kSuccess;
        case gogo::kNoInput: return kNoInput;
        case gogo::kOutputFailed: return kNoOutput;
        case gogo::kFormatRejected: return kNotWave;
        default: return kEncoderError;
    }
}

struct UnitName {
    uint32_t bit;
    const char* text;
};
// Bit-to-name table used only to write the detected unit flags to the log.
constexpr UnitName kUnitNames[] = {
    {1u << 0, "x86 FPU"},        {1u << 1, "IA-MMX"},          {1u << 2, "3DNow!"},
    {1u << 3, "SSE(KNI)"},       {1u << 4, "cMOV"},            {1u << 5, "Athlon Enhanced 3DNow!/AMD MMX"},
    {1u << 6, "EnhancedMMX"},    {1u << 7, "undefined bit 7"}, {1u << 8, "INTEL CPU"},
    {1u << 9, "AMD CPU"},        {1u << 10, "Cylix CPU"},      {1u << 11, "IDT CPU"},
    {1u << 15, "Unkwon Vendor"},
};

}  // namespace

// The worker's side. Everything here outlives the front while a stalled job still runs.
struct Front::Core {
    // A null exported word falls back to ownWord, so the worker always has a counter to store
    // into.
    Core(std::function<bool(std::string_view)> switchFileQuery, int32_t* exportedWord)
        : switchFile(std::move(switchFileQuery)), processedWord(exportedWord ? exportedWord : &ownWord) {}

    const std::function<bool(std::string_view)> switchFile;
    int32_t ownWord = 0;
    int32_t* const processedWord;  // the exported counter, or ownWord

    // Job state word: start sets kStarting, beginEncoding kEncoding, runJob kDone or kFailed, and
    // stop kStopRequested then kIdle.
    std::atomic<int32_t> state{kIdle};
    std::atomic<int32_t> result{kSuccess};
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> streamEnd{false};
    // Atomic because setReader stores it on the caller's thread while callerReader loads it on the
    // worker.
    std::atomic<ReaderRoutine> reader{nullptr};
    std::atomic<uint64_t> processed{0};
    std::atomic<uint64_t> inputSize{0};
    // Read by progress to give stream jobs a fixed value.
    std::atomic<int32_t> jobKind{1};
    // Reset by start before the thread runs and set by beginEncoding or at the job's end; start
    // waits on it.
    sys::Event began{true};

    void runJob(Job& job);
    int32_t runBlade(Job& job);
    int32_t runGogo(Job& job);
    int32_t openStreamInput(Job& job, gogo::InputDescription& desc);
    void selectUnits(gogo::Coder& coder);
    void beginEncoding();
    void addProcessed(uint64_t bytes);
    using Pull = std::function<std::optional<uint32_t>(uint8_t* out, uint32_t room, bool& ended)>;
    int fillFrame(Job& job, void* buffer, uint32_t size, int64_t pollMs, const Pull& pull);
    static int fileReader(void* context, void* buffer, uint32_t size);
    static int callerReader(void* context, void* buffer, uint32_t size);
};

struct Front::Job {
    Core* core = nullptr;  // co-owned by the job's thread for the whole job
    int kind = 1;  // 1 file job, 2 stream job
    int32_t encoderKind = kKindGogo;
    std::string source, destination;
    int32_t bitrate = 128;
    bool highQuality = false;
    int32_t frequency = 44100;
    int32_t mode = 1;
    std::shared_ptr<gogo::Coder> gogo;
    std::shared_ptr<lame_enc::Encoder> blade;
    // Stream input.
    sys::FileHandle streamFile = 0;
    // Overwritten with the parsed data offset in openStreamInput before the first read.
    uint64_t readPos = kWavHeaderBytes;
    // Set once, when the reader first sees a stream-end request; reads are then limited to it.
    std::optional<uint64_t> finalSize;
    // Set by fillFrame when the input ends, so the next call answers "done" with a zeroed buffer.
    bool endReached = false;

    // Runs when the last owner of the job, the thread's lambda, lets go of it.
    ~Job() {
        if (streamFile) sys::fileClose(streamFile);
    }
};

// Offers the gogo coder opener and one BladeEnc-style entry that are built into this library.
BackendTable linkedBackends() {
    BackendTable t;
    t.gogo.open = [] { return std::shared_ptr<gogo::Coder>(gogo::makeLameCoder()); };
    t.blade.push_back({"lame_enc", true, true, [] { return std::shared_ptr<lame_enc::Encoder>(lame_enc::makeLameEncoder()); }});
    return t;
}

// Installing the defaults here lets later code call switchFile and errorLine without null checks.
Front::Front(Environment env, int32_t* processedWord) : env_(std::move(env)) {
    if (!env_.switchFile) env_.switchFile = switchFileInProgramFolder;
    if (!env_.errorLine) env_.errorLine = writeStandardError;
    core_ = std::make_shared<Core>(env_.switchFile, processedWord);
}

Front::~Front() {
    stop();
    // A worker that outlived the stop's bound keeps the core and its job alive itself and
    // ends at its next stop check; nothing of ours that it touches dies with us.
    if (stalled_) thread_.abandon();
}

int32_t Front::result() const { return core_->result.load(std::memory_order_acquire); }
int32_t Front::state() const { return core_->state.load(std::memory_order_acquire); }
bool Front::stopPending() const { return core_->stopRequested.load(std::memory_order_acquire); }

// atomic_ref gives the plain exported integer atomic access, matching the worker's stores.
int32_t Front::processedWord() const {
    return std::atomic_ref<int32_t>(*core_->processedWord).load(std::memory_order_acquire);
}

bool Front::switchFile(std::string_view name) const { return env_.switchFile(name); }

// ---- loading ----

int32_t Front::loadEncoder() {
    // A running job keeps the encoder it started with untouched.
    if (core_->running.load(std::memory_order_acquire)) return loaded_ ? 1 : 0;
    // Stays -1 when no gogo coder exists, so the gogo branch below is skipped.
    int gogoStatus = -1;
    if (!gogo_ && env_.backends.gogo.present && env_.backends.gogo.open) {
        if (env_.backends.gogo.complete) {
            gogo_ = env_.backends.gogo.open();
        } else {
            // A gogo backend marked incomplete is reported and never opened.
            env_.errorLine(kIncompleteGogoLine);
        }
    }
    // initializeWork runs on every load while a gogo coder exists; only a 0 status selects it and
    // resets quality, mode, frequency and the reader.
    if (gogo_) gogoStatus = gogo_->initializeWork();
    if (gogoStatus == 0) {
        kind_ = kKindGogo;
        loaded_ = true;
        quality_ = 0;
        encodeMode_ = 1;
        outputFrequency_ = 44100;
        core_->reader.store(nullptr, std::memory_order_release);
        // The "encoqual" switch file forces high quality; forcedQuality_ also overrides a later
        // setQuality(0) at start.
        if (switchFile("encoqual")) {
            quality_ = 1;
            forcedQuality_ = true;
        }
        return 1;
    }
    // The BladeEnc-style fallback is tried only while nothing is loaded; the first entry that is
    // present, complete, has an opener and returns an encoder wins.
    if (!loaded_) {
        for (const BladeEntry& e : env_.backends.blade) {
            if (!e.present || !e.complete || !e.open) continue;
            if (auto enc = e.open()) {
                blade_ = std::move(enc);
                kind_ = kKindBlade;
                loaded_ = true;
                break;
            }
        }
    }
    return loaded_ ? 1 : 0;
}

// Stops a running job first; gogo_ and blade_ are kept, so a later load reuses the existing gogo
// coder without opening it again.
int32_t Front::unloadEncoder() {
    if (loaded_) stop();
    kind_ = kKindNone;
    loaded_ = false;
    return 0;
}

// Values other than 0 and 1 are ignored; the result is 0 in every case.
int32_t Front::setQuality(int32_t quality) {
    if (quality == 0 || quality == 1) quality_ = quality;
    return 0;
}

// Not checked here; the values reach the coder only when a gogo job starts.
int32_t Front::setOutputFormat(int32_t frequency, int32_t mode) {
    outputFrequency_ = frequency;
    encodeMode_ = mode;
    return 0;
}

int32_t Front::setReader(ReaderRoutine reader) {
    core_->reader.store(reader, std::memory_order_release);
    return 0;
}

// ---- jobs ----

int32_t Front::startFile(const char* source, const char* destination, int32_t bitrate) {
    // Job kind 1 is a file job, 2 a stream job; the kind decides the reader setup and how progress
    // is reported.
    return start(1, source, destination, bitrate);
}

int32_t Front::startStream(const char* source, const char* destination, int32_t bitrate) {
    return start(2, source, destination, bitrate);
}

// join(0) only polls: while a stalled worker still runs this returns false and start answers
// kBusy.
bool Front::reapStalledWorker() {
    if (!stalled_) return true;
    if (!thread_.join(0)) return false;
    stalled_ = false;
    threadStarted_ = false;
    return true;
}

// Refuses without an encoder, while a worker runs or is stalled, and for stream jobs on a
// BladeEnc-style encoder, which has no reader path.
int32_t Front::start(int jobKind, const char* source, const char* destination, int32_t bitrate) {
    if (!loaded_) return kNoEncoder;
    if (!reapStalledWorker() || core_->running.load(std::memory_order_acquire)) return kBusy;
    if (jobKind == 2 && kind_ != kKindGogo) return kBusy;
    // The last job's body has cleared the running flag; only its last steps are left.
    if (threadStarted_) thread_.join();

    // The job snapshots every setting, so later setter calls do not affect a running job.
    auto job = std::make_shared<Job>();
    job->core = core_.get();
    job->kind = jobKind;
    job->encoderKind = kind_;
    job->source = source ? source : "";
    job->destination = destination ? destination : "";
    job->bitrate = bitrate;
    job->highQuality = quality_ == 1 || forcedQuality_;
    job->frequency = outputFrequency_;
    job->mode = encodeMode_;
    // The job holds its own references to the encoder objects for the whole run.
    job->gogo = gogo_;
    job->blade = blade_;

    // All shared flags are reset before the thread exists, so the worker never sees the previous
    // job's stop, stream-end or counters.
    core_->running.store(true, std::memory_order_release);
    core_->jobKind.store(jobKind, std::memory_order_release);
    core_->result.store(kNoThread, std::memory_order_release);
    core_->streamEnd.store(false, std::memory_order_release);
    core_->stopRequested.store(false, std::memory_order_release);
    // A file job drops the caller's reader; a stream job keeps the one stored by setReader.
    if (jobKind == 1) core_->reader.store(nullptr, std::memory_order_release);
    core_->processed.store(0, std::memory_order_release);
    core_->inputSize.store(0, std::memory_order_release);
    // Reset before the thread starts, so the wait below cannot be satisfied by the previous job's
    // signal.
    core_->began.reset();
    core_->state.store(kStarting, std::memory_order_release);

    // The lambda captures the core's shared pointer and the job, so both outlive the front if the
    // worker stalls.
    if (!thread_.start([core = core_, job] { core->runJob(*job); }, sys::ThreadPriority::Normal, "mp3enc")) {
        core_->running.store(false, std::memory_order_release);
        core_->state.store(kIdle, std::memory_order_release);
        return kNoThread;
    }
    threadStarted_ = true;
    if (jobKind == 2) thread_.setPriority(sys::ThreadPriority::AboveNormal);
    // After the bounded wait: kEncoding means success; any other state but kStarting means the
    // worker already ended and its result is returned; still kStarting means the bound passed and
    // kNoThread is returned while the worker keeps running.
    core_->began.wait(kStartBoundMs);
    const int32_t st = core_->state.load(std::memory_order_acquire);
    if (st == kEncoding) {
        thread_.setPriority(sys::ThreadPriority::AboveNormal);
        return kSuccess;
    }
    if (st != kStarting) return core_->result.load(std::memory_order_acquire);
    return kNoThread;
}

// Only raises the flag; the reader adapters see it on their next poll. Returns 0 in every case.
int32_t Front::stopStream() {
    core_->streamEnd.store(true, std::memory_order_release);
    return 0;
}

// Without a started thread there is nothing to stop and 0 is returned. Setting stopRequested
// before the state lets every worker check see the request.
int32_t Front::stop() {
    if (!threadStarted_) return 0;
    core_->stopRequested.store(true, std::memory_order_release);
    core_->state.store(kStopRequested, std::memory_order_release);
    if (!thread_.join(kStopBoundMs)) {
        // Nothing kills the worker: it ends at its next stop check. Until then starts get -2.
        stalled_ = true;
        core_->result.store(kStopped, std::memory_order_release);
        core_->state.store(kIdle, std::memory_order_release);
        return kStopped;
    }
    // After a successful join the worker has finished, so the front itself clears running and
    // returns the state to kIdle.
    stalled_ = false;
    threadStarted_ = false;
    core_->state.store(kIdle, std::memory_order_release);
    core_->running.store(false, std::memory_order_release);
    return 0;
}

// Reports per mille: a file job with 250 of 1000 input bytes processed gives 250. The value is
// capped at 999 while encoding, so only kDone reports 1000; stream jobs report a fixed 500 because
// their size is unknown.
int32_t Front::progress() const {
    if (!loaded_) return kNoEncoder;
    switch (core_->state.load(std::memory_order_acquire)) {
        case kStarting: return 0;
        case kDone: return 1000;
        case kEncoding: {
            if (core_->jobKind.load(std::memory_order_acquire) == 2) return 500;
            const uint64_t size = core_->inputSize.load(std::memory_order_acquire);
            if (size == 0) return 0;
            const double p = static_cast<double>(core_->processed.load(std::memory_order_acquire)) * 1000.0 / static_cast<double>(size);
            return p >= 1000.0 ? 999 : static_cast<int32_t>(p);
        }
        default: return kNotRunning;
    }
}

// Called once the encoder is set up: clears the counters, moves to kEncoding and releases start's
// wait.
void Front::Core::beginEncoding() {
    result.store(kSuccess, std::memory_order_release);
    processed.store(0, std::memory_order_release);
    std::atomic_ref<int32_t>(*processedWord).store(0, std::memory_order_release);
    state.store(kEncoding, std::memory_order_release);
    began.set();
}

// The exported word holds the low 32 bits of the total, read as signed: a total of 2^32 + 5 shows
// as 5, and totals from 2^31 up show as negative.
void Front::Core::addProcessed(uint64_t bytes) {
    const uint64_t total = processed.fetch_add(bytes, std::memory_order_acq_rel) + bytes;
    std::atomic_ref<int32_t>(*processedWord).store(static_cast<int32_t>(static_cast<uint32_t>(total)), std::memory_order_release);
}

// A missing source file gives an input size of 0, which makes a gogo file job fail with kNoInput
// and leaves file progress at 0.
void Front::Core::runJob(Job& job) {
    inputSize.store(sys::fileSizeOf(job.source).value_or(0), std::memory_order_release);
    int32_t code = job.encoderKind == kKindGogo ? runGogo(job) : runBlade(job);
    // Any failure after a stop request is reported as kStopped, whatever its own cause.
    if (code != kSuccess && stopRequested.load(std::memory_order_acquire)) code = kStopped;
    if (job.kind == 2) reader.store(nullptr, std::memory_order_release);
    result.store(code, std::memory_order_release);
    // A stop request owns the state word from here; the worker only reports its end.
    int32_t expected = state.load(std::memory_order_acquire);
    if (expected == kStarting || expected == kEncoding)
        state.compare_exchange_strong(expected, code == kSuccess ? kDone : kFailed, std::memory_order_acq_rel);
    // Cleared after the result is stored, so a caller who sees running false can read the final
    // result.
    running.store(false, std::memory_order_release);
    // Also set here so start's wait ends when the job fails before beginEncoding.
    began.set();
}

// BladeEnc-style file job: the front reads the WAV and feeds chunks.
int32_t Front::Core::runBlade(Job& job) {
    lame_enc::Encoder* enc = job.blade.get();
    if (!enc) return kNoEncoder;
    // Closes both files on every return path of runBlade.
    struct Files {
        sys::FileHandle in = 0, out = 0;
        ~Files() {
            if (in) sys::fileClose(in);
            if (out) sys::fileClose(out);
        }
    } f;
    f.in = sys::fileOpen(job.source, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    if (!f.in) return kNoInput;
    const sys::FileHandle in = f.in;
    const gogo::WavInfo wav =
        gogo::parseWavHeader([in](uint64_t off, void* buf, size_t n) { return sys::fileReadAt(in, off, buf, n); });
    if (wav.status != gogo::WavStatus::Ok) return kNotWave;
    const uint64_t fileSize = sys::fileSize(f.in).value_or(0);
    const uint64_t available = fileSize > wav.dataOffset ? fileSize - wav.dataOffset : 0;
    // A data size of 0 or one larger than the file means "use what is on disk": a 1044-byte file
    // with data at offset 44 gives 1000 bytes.
    uint64_t remaining = (wav.dataSize == 0 || wav.dataSize > available) ? available : wav.dataSize;

    f.out = sys::fileOpen(job.destination, sys::kWrite, sys::kShareRead, sys::Disposition::CreateAlways);
    if (!f.out) return kNoOutput;

    lame_enc::Version version;
    enc->beVersion(&version);
    uint8_t config[lame_enc::kConfigBytes];
    // The bitrate is narrowed to 16 bits for the config block.
    lame_enc::writeConfig({0, wav.sampleRate, wav.channels == 2 ? lame_enc::kModeStereo : lame_enc::kModeMono,
                           static_cast<uint16_t>(job.bitrate)},
                          config);
    uint32_t samples = 0, bufferSize = 0;
    lame_enc::StreamHandle stream = 0;
    // Any failure to set up the stream, or zero sizes, is reported as kNotWave.
    if (enc->beInitStream(config, &samples, &bufferSize, &stream) != lame_enc::kOk || samples == 0 || bufferSize == 0)
        return kNotWave;
    std::vector<uint8_t> output(bufferSize);
    std::vector<int16_t> input(samples);

    beginEncoding();
    int32_t code = kSuccess;
    uint64_t position = wav.dataOffset;
    for (;;) {
        if (stopRequested.load(std::memory_order_acquire)) {
            code = kStopped;
            break;
        }
        // Reads at most one chunk of samples × 2 bytes (16-bit samples), less at the end of the
        // data.
        const size_t want = remaining < samples * 2ull ? static_cast<size_t>(remaining) : samples * 2ull;
        const int64_t got = want ? sys::fileReadAt(f.in, position, input.data(), want) : 0;
        if (got < 0) {
            code = kReadError;
            break;
        }
        // A read of 0 bytes, including when nothing remains, ends the loop normally.
        if (got == 0) break;
        position += static_cast<uint64_t>(got);
        remaining -= static_cast<uint64_t>(got);
        uint32_t written = 0;
        // The sample count is bytes / 2, so an odd trailing byte is read but not encoded.
        if (enc->beEncodeChunk(stream, static_cast<uint32_t>(got / 2), input.data(), output.data(), &written) != lame_enc::kOk) {
            code = kEncoderError;
            break;
        }
        // Counted only after the chunk encoded successfully.
        addProcessed(static_cast<uint64_t>(got));
        if (written > 0 && sys::fileWrite(f.out, output.data(), written) != written) {
            code = kWriteError;
            break;
        }
    }
    // The final frames are flushed only on success; the stream is closed in every case.
    if (code == kSuccess) {
        uint32_t written = 0;
        if (enc->beDeinitStream(stream, output.data(), &written) != lame_enc::kOk) code = kEncoderError;
        else if (written > 0 && sys::fileWrite(f.out, output.data(), written) != written) code = kWriteError;
    }
    enc->beCloseStream(stream);
    return code;
}

// ---- gogo-style jobs ----

void Front::Core::selectUnits(gogo::Coder& coder) {
    // The "log" switch file turns on the unit log, emptied at the start of each job.
    const bool logging = switchFile("log");
    if (logging) sys::truncateFixedLog(kUnitLog);
    auto log = [logging](std::string_view line) {
        if (logging) sys::appendFixedLog(kUnitLog, line);
    };
    for (int item : {13, 12, 11, 12}) coder.setConfigure(item, 0, nullptr);
    uint32_t flags = 0;
    // When unit detection fails, configure items 10 and 11 are set to 0 and no unit is enabled.
    if (coder.getUnitStates(&flags) != 0) {
        log("CPU selection error");
        coder.setConfigure(10, 0, nullptr);
        coder.setConfigure(11, 0, nullptr);
        return;
    }
    if (logging) {
        char hex[16];
        // The raw flags are logged in hex before the names of the set bits.
        std::snprintf(hex, sizeof hex, "%" PRIx32, flags);
        log(hex);
        uint32_t code = 0;
        std::string text;
        coder.getVersion(&code, &text);
        log("CPU Flags ( " + text + " )");
        for (const UnitName& u : kUnitNames)
            if (flags & u.bit) log(u.text);
    }
    // Configure item 10 is set when the MMX bit is present and item 11 when the 3DNow bit is
    // present; both stay as set above otherwise.
    if (flags & gogo::kUnitMmx) {
        coder.setConfigure(10, 1, nullptr);
        log("->enable MMX");
    }
    if (flags & gogo::kUnit3dNow) {
        coder.setConfigure(11, 1, nullptr);
        log("->enable 3DNOW");
    }
}

// Opens the stream job's input file and waits until its header is complete.
int32_t Front::Core::openStreamInput(Job& job, gogo::InputDescription& desc) {
    // Opened with read-write sharing so another process can keep writing the file while it is
    // read.
    job.streamFile = sys::fileOpen(job.source, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (!job.streamFile) return kNoInput;
    const sys::FileHandle in = job.streamFile;
    // Re-parses the header every 100 ms while it is incomplete, checking for stop each time; any
    // status other than Ok or NeedMore ends with kNotWave.
    for (;;) {
        if (stopRequested.load(std::memory_order_acquire)) return kStopped;
        const gogo::WavInfo wav =
            gogo::parseWavHeader([in](uint64_t off, void* buf, size_t n) { return sys::fileReadAt(in, off, buf, n); });
        if (wav.status == gogo::WavStatus::Ok) {
            job.readPos = wav.dataOffset;
            desc.channels = wav.channels;
            desc.sampleRate = static_cast<int32_t>(wav.sampleRate);
            return kSuccess;
        }
        if (wav.status != gogo::WavStatus::NeedMore) return kNotWave;
        sys::sleepMs(kHeaderPollMs);
    }
}

int32_t Front::Core::runGogo(Job& job) {
    gogo::Coder* coder = job.gogo.get();
    if (!coder) return kNoEncoder;
    gogo::InputDescription desc;
    desc.context = &job;
    // The caller's reader is used when one is set at this point; otherwise the input file is
    // polled as it grows.
    if (job.kind == 2) {
        if (reader.load(std::memory_order_acquire)) {
            desc.reader = &Core::callerReader;
        } else {
            desc.reader = &Core::fileReader;
            if (const int32_t code = openStreamInput(job, desc); code != kSuccess) return code;
        }
        // The description carries the job as context; the job outlives the coder's use because the
        // thread owns it until runJob returns.
        coder->setConfigure(gogo::kItemInput, gogo::kInputReader, &desc);
    } else {
        // A file job needs a source with a nonzero size.
        if (inputSize.load(std::memory_order_acquire) == 0) return kNoInput;
        coder->setConfigure(gogo::kItemInput, gogo::kInputFile, job.source.c_str());
    }
    coder->setConfigure(gogo::kItemOutput, 0, job.destination.c_str());
    coder->setConfigure(gogo::kItemBitrate, job.bitrate, nullptr);
    selectUnits(*coder);
    coder->setConfigure(gogo::kItemEncodeMode, 1, nullptr);
    coder->setConfigure(gogo::kItemPsycho, job.highQuality ? 1 : 0, nullptr);
    coder->setConfigure(gogo::kItemFilter, 0, nullptr);
    coder->setConfigure(gogo::kItemOutputRate, job.frequency, nullptr);
    coder->setConfigure(gogo::kItemEncodeMode, job.mode, nullptr);
    // Setup failures found by detectConfigure end the job before encoding begins, so began is set
    // only by runJob.
    if (const int32_t code = codeFromDetect(coder->detectConfigure()); code != kSuccess) return code;
    int64_t info = 0, frameSamples = 0;
    coder->getConfigure(gogo::kItemChannels, &info);
    coder->getConfigure(gogo::kItemFrameSamples, &frameSamples);

    beginEncoding();
    int32_t code = kSuccess;
    for (;;) {
        if (stopRequested.load(std::memory_order_acquire)) {
            code = kStopped;
            break;
        }
        uint32_t consumed = 0;
        const int st = coder->processFrame(&consumed);
        // Consumed bytes are counted even for a frame that ends in an error.
        addProcessed(consumed);
        if (st == gogo::kOk) continue;
        if (st == gogo::kDone) break;
        code = st == gogo::kWriteError ? kWriteError : kEncoderError;
        break;
    }
    // The coder is closed on every exit from the loop, including stop and errors.
    coder->closeCoder();
    return code;
}

// The reader adapters answer the gogo reader protocol for the stream job. Both share one
// wait loop: `pull` moves what it has into the rest of the buffer and says whether the input
// has ended; the buffer is answered once full or at the end (zero-padded), and the next call
// after the end answers "done".
int Front::Core::fillFrame(Job& job, void* buffer, uint32_t size, int64_t pollMs, const Pull& pull) {
    if (!buffer) return gogo::kNoBuffer;
    auto* out = static_cast<uint8_t*>(buffer);
    // After the input has ended, every further call answers "done" with a zeroed buffer.
    if (job.endReached) {
        std::memset(out, 0, size);
        return gogo::kDone;
    }
    uint32_t filled = 0;
    while (size > 0) {
        if (stopRequested.load(std::memory_order_acquire)) return gogo::kAborted;
        bool ended = false;
        const std::optional<uint32_t> n = pull(out + filled, size - filled, ended);
        // No value from pull means the source is gone, which also answers "done".
        if (!n) return gogo::kDone;
        filled += *n;
        if (ended) {
            job.endReached = true;
            // The unfilled rest is zeroed: with 4608 bytes asked and 1000 pulled before the end,
            // 3608 zero bytes follow and this call still answers Ok.
            std::memset(out + filled, 0, size - filled);
            return gogo::kOk;
        }
        if (filled == size) return gogo::kOk;
        // Partial data is kept and the loop waits for more until the buffer is full, the input
        // ends or a stop arrives.
        sys::sleepMs(pollMs);
    }
    // Reached only for a zero size, which is answered Ok without pulling.
    return gogo::kOk;
}

int Front::Core::fileReader(void* context, void* buffer, uint32_t size) {
    Job& job = *static_cast<Job*>(context);
    Core& f = *job.core;
    if (!job.streamFile) return gogo::kNoInput;
    return f.fillFrame(job, buffer, size, kFileReaderPollMs, [&](uint8_t* out, uint32_t room, bool& ended) {
        // On the first sight of a stream-end request, the file's current size becomes the final
        // size, or the read position if the size is unavailable.
        if (f.streamEnd.load(std::memory_order_acquire) && !job.finalSize)
            job.finalSize = sys::fileSize(job.streamFile).value_or(job.readPos);
        uint64_t want = room;
        // Reads never pass the final size once known; before stopStream the file is read as far as
        // it has grown.
        if (job.finalSize) want = std::min<uint64_t>(want, *job.finalSize > job.readPos ? *job.finalSize - job.readPos : 0);
        const int64_t n = want ? sys::fileReadAt(job.streamFile, job.readPos, out, static_cast<size_t>(want)) : 0;
        // A failed read counts as 0 bytes, so the loop simply polls again.
        const uint32_t got = n > 0 ? static_cast<uint32_t>(n) : 0;
        job.readPos += got;
        // The input ends only once a final size exists and has been reached.
        ended = job.finalSize && job.readPos >= *job.finalSize;
        return std::optional<uint32_t>(got);
    });
}

int Front::Core::callerReader(void* context, void* buffer, uint32_t size) {
    Job& job = *static_cast<Job*>(context);
    Core& f = *job.core;
    return f.fillFrame(job, buffer, size, kCallerReaderPollMs, [&f](uint8_t* out, uint32_t room, bool& ended) {
        // The flag is read before calling the reader, so the end is declared only when a call that
        // began after stopStream returned nothing.
        const bool final = f.streamEnd.load(std::memory_order_acquire);
        const ReaderRoutine reader = f.reader.load(std::memory_order_acquire);
        // A reader cleared by the caller ends the input at once as "done".
        if (!reader) return std::optional<uint32_t>();
        // The room is capped at INT32_MAX to fit the reader's signed size argument.
        const int32_t limit = static_cast<int32_t>(std::min<uint32_t>(room, INT32_MAX));
        // The reader's answer is clamped to 0..limit, so a negative or oversized return cannot
        // move the fill past the buffer.
        const int32_t n = std::clamp(reader(out, limit), 0, limit);
        ended = final && n == 0;
        return std::optional<uint32_t>(static_cast<uint32_t>(n));
    });
}

}  // namespace yx::mp3enc
