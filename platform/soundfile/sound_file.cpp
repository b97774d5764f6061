/*
 * Reads outside sound files through libsndfile and converts rates through libsoxr. Both libraries
 * are loaded at run time into tables of call pointers. SoundFile opens a path or a byte span
 * through libsndfile's virtual I/O and sorts a failed open into a fault. RateConverter wraps a
 * soxr state. Decoder reads blocks from a SoundFile, mixes the channels down with per-channel
 * weights, converts the rate and hands frames out of a ready buffer. A caller opens the SoundFile,
 * makes one Decoder on it and calls read() until it returns 0.
 */
#include "platform/soundfile/sound_file.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::soundfile {

// Filled from the loaded library's exports, which come in the order of ReaderExport.
struct SoundLibraries::ReaderCalls {
    decltype(&::sf_open_virtual) open;
    decltype(&::sf_close) close;
    decltype(&::sf_error) error;
    decltype(&::sf_command) command;
    decltype(&::sf_readf_float) readFloats;
};

struct SoundLibraries::ConverterCalls {
    decltype(&::soxr_io_spec) ioSpec;
    decltype(&::soxr_quality_spec) qualitySpec;
    decltype(&::soxr_runtime_spec) runtimeSpec;
    decltype(&::soxr_create) create;
    decltype(&::soxr_process) process;
    decltype(&::soxr_delete) remove;
};

namespace {
// The exports in the order of the call tables' members.
enum ReaderExport : size_t { kOpen, kClose, kError, kCommand, kReadFloats };
// These indexes must follow the order of the export names given to the constructor.
enum ConverterExport : size_t { kIoSpec, kQualitySpec, kRuntimeSpec, kCreate, kProcess, kDelete };
}  // namespace

SoundLibraries::SoundLibraries(std::string readerFile, std::string converterFile)
    : readerLibrary_(std::move(readerFile), {"sf_open_virtual", "sf_close", "sf_error", "sf_command", "sf_readf_float"}),
      converterLibrary_(std::move(converterFile), {"soxr_io_spec", "soxr_quality_spec", "soxr_runtime_spec",
                                                   "soxr_create", "soxr_process", "soxr_delete"}) {}

SoundLibraries::~SoundLibraries() = default;

SoundLibraries& SoundLibraries::system() {
    // A single set of libraries for the process, built on first use.
    static SoundLibraries libraries("libsndfile.so.1", "libsoxr.so.0");
    return libraries;
}

const SoundLibraries::ReaderCalls* SoundLibraries::reader() {
    // The table is built only once. If loading fails, the failure is logged once and every call,
    // this one and all later ones, returns null without trying again.
    std::call_once(readerOnce_, [this] {
        void* const* f = readerLibrary_.functions();
        if (!f) {
            sys::debugLog("sound files: no file can be read: " + readerLibrary_.error());
            return;
        }
        reader_ = std::make_unique<ReaderCalls>(ReaderCalls{
            reinterpret_cast<decltype(ReaderCalls::open)>(f[kOpen]),
            reinterpret_cast<decltype(ReaderCalls::close)>(f[kClose]),
            reinterpret_cast<decltype(ReaderCalls::error)>(f[kError]),
            reinterpret_cast<decltype(ReaderCalls::command)>(f[kCommand]),
            reinterpret_cast<decltype(ReaderCalls::readFloats)>(f[kReadFloats])});
    });
    return reader_.get();
}

const SoundLibraries::ConverterCalls* SoundLibraries::converter() {
    std::call_once(converterOnce_, [this] {
        void* const* f = converterLibrary_.functions();
        if (!f) {
            sys::debugLog("sound files: no rate can be converted: " + converterLibrary_.error());
            return;
        }
        converter_ = std::make_unique<ConverterCalls>(ConverterCalls{
            reinterpret_cast<decltype(ConverterCalls::ioSpec)>(f[kIoSpec]),
            reinterpret_cast<decltype(ConverterCalls::qualitySpec)>(f[kQualitySpec]),
            reinterpret_cast<decltype(ConverterCalls::runtimeSpec)>(f[kRuntimeSpec]),
            reinterpret_cast<decltype(ConverterCalls::create)>(f[kCreate]),
            reinterpret_cast<decltype(ConverterCalls::process)>(f[kProcess]),
            reinterpret_cast<decltype(ConverterCalls::remove)>(f[kDelete])});
    });
    return converter_.get();
}

// The bytes a SoundFile reads and libsndfile's handle on them; libsndfile keeps the
// address, so the source lives on the heap.
struct SoundFile::Source {
    // bytes is read only when handle is 0; otherwise reads go to the file.
    std::span<const uint8_t> bytes;
    sys::FileHandle handle = 0;
    int64_t size = 0;
    // position is shared by readAt, seekIn and tellIn, the callbacks libsndfile drives.
    int64_t position = 0;
    const SoundLibraries::ReaderCalls* calls = nullptr;
    SNDFILE* sound = nullptr;

    ~Source() {
        // The libsndfile handle is closed before the file handle it reads through.
        if (sound) calls->close(sound);
        if (handle) sys::fileClose(handle);
    }

    int64_t readAt(void* out, int64_t n) {
        // The read is limited to what remains. For example, size 100, position 90 and n 20 read 10
        // bytes, and a position past the end, which seekIn allows, reads 0.
        n = std::clamp<int64_t>(n, 0, std::max<int64_t>(size - position, 0));
        if (n == 0) return 0;
        if (handle == 0) {
            std::memcpy(out, bytes.data() + position, static_cast<size_t>(n));
            position += n;
            return n;
        }
        int64_t done = 0;
        // Short reads are retried until n bytes are read, an error occurs or the file ends.
        // position moves by what was actually read.
        while (done < n) {
            const int64_t got = sys::fileReadAt(handle, static_cast<uint64_t>(position + done),
                                                static_cast<uint8_t*>(out) + done, static_cast<size_t>(n - done));
            if (got <= 0) break;
            done += got;
        }
        position += done;
        return done;
    }
};

namespace {

sf_count_t lengthOf(void* s);
sf_count_t seekIn(sf_count_t offset, int whence, void* s);
sf_count_t readFrom(void* out, sf_count_t n, void* s);
// Files are opened only for reading, so a write callback reports no bytes written.
sf_count_t noWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t tellIn(void* s);

// The signatures of sound containers: a file that begins like one but is refused is a
// damaged sound file, not some other kind of file. RIFF and IFF hold other things too
// (videos, pictures), so their form type must say sound as well.
bool looksLikeSoundFile(std::span<const uint8_t> head) {
    const auto is = [&](size_t at, std::string_view m) {
        return head.size() >= at + m.size() && std::memcmp(head.data() + at, m.data(), m.size()) == 0;
    };
    // A RIFF file that is not WAVE, such as a video, is not counted as sound.
    if (is(0, "RIFF") || is(0, "RIFX") || is(0, "RF64")) return is(8, "WAVE");
    if (is(0, "FORM")) return is(8, "AIFF") || is(8, "AIFC");
    if (is(0, "fLaC") || is(0, "OggS") || is(0, "caff") || is(0, "ID3")) return true;
    // An MPEG audio frame's sync word.
    return head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

bool logSays(std::string_view log, std::string_view what) { return log.find(what) != std::string_view::npos; }

// A data chunk whose header claims more than the file holds: libsndfile notes the size it
// found behind the one the header gives ("data : 2000 (should be 400)").
bool logSaysCutShort(std::string_view log) {
    size_t at = 0;
    while (at < log.size()) {
        // The last line may have no newline: npos is limited to the log's end, and end + 1 then
        // ends the loop.
        const size_t end = std::min(log.find('\n', at), log.size());
        const std::string_view line = log.substr(at, end - at);
        if ((line.starts_with("data") || line.starts_with("SSND")) && logSays(line, "(should be")) return true;
        at = end + 1;
    }
    return false;
}

std::string logOf(const SoundLibraries::ReaderCalls& calls, SNDFILE* sound) {
    // The log is fetched into a fixed 4096-byte buffer, so a longer log is cut. start() calls this
    // with a null handle after an open fails.
    std::string log(4096, '\0');
    calls.command(sound, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    // The string is trimmed at the first NUL the library left.
    log.resize(std::strlen(log.c_str()));
    return log;
}

}  // namespace

// The Source lives on the heap, so a moved SoundFile keeps the address libsndfile holds.
SoundFile::SoundFile() : source_(std::make_unique<Source>()) {}
SoundFile::SoundFile(SoundFile&&) noexcept = default;
SoundFile& SoundFile::operator=(SoundFile&&) noexcept = default;
SoundFile::~SoundFile() = default;

SoundFile SoundFile::open(std::string_view windowsPath, SoundLibraries& libraries) {
    SoundFile f;
    f.source_->handle =
        sys::fileOpen(windowsPath, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (f.source_->handle == 0) return f;  // Unreadable
    const std::optional<uint64_t> size = sys::fileSizeAtOpen(f.source_->handle);
    if (!size) return f;
    // A size beyond INT64_MAX is capped there.
    f.source_->size = static_cast<int64_t>(std::min<uint64_t>(*size, INT64_MAX));
    f.start(libraries);
    return f;
}

SoundFile SoundFile::openBytes(std::span<const uint8_t> bytes, SoundLibraries& libraries) {
    SoundFile f;
    f.source_->bytes = bytes;
    f.source_->size = static_cast<int64_t>(bytes.size());
    f.start(libraries);
    return f;
}

void SoundFile::start(SoundLibraries& libraries) {
    // An empty source is reported as Empty without reaching libsndfile.
    if (source_->size == 0) {
        fault_ = Fault::Empty;
        return;
    }
    // Without the reader the program knows no sound format it could decode.
    source_->calls = libraries.reader();
    if (!source_->calls) {
        fault_ = Fault::Unsupported;
        return;
    }
    const SoundLibraries::ReaderCalls& sf = *source_->calls;
    std::array<uint8_t, 12> head{};
    // Up to 12 bytes are read, enough to reach a form type at offset 8, to classify a failed open.
    // The position is then set back to 0 so libsndfile reads from the start.
    const int64_t got = source_->readAt(head.data(), head.size());
    source_->position = 0;
    // A single static callback table serves every SoundFile; each callback finds its Source
    // through the user pointer.
    static SF_VIRTUAL_IO io{lengthOf, seekIn, readFrom, noWrite, tellIn};
    SF_INFO info{};
    source_->sound = sf.open(&io, SFM_READ, &info, source_.get());
    if (!source_->sound) {
        const int code = sf.error(nullptr);
        const std::string log = logOf(sf, nullptr);
        // The checks run in order: an unsupported encoding, then a system I/O error. A file is
        // Damaged only if libsndfile did not call it unrecognised and its first bytes look like a
        // sound container; otherwise it is NotSound.
        if (code == SF_ERR_UNSUPPORTED_ENCODING || logSays(log, "Unknown format") || logSays(log, "nsupported"))
            fault_ = Fault::Unsupported;
        else if (code == SF_ERR_SYSTEM)
            fault_ = Fault::Unreadable;
        else if (code != SF_ERR_UNRECOGNISED_FORMAT && looksLikeSoundFile(std::span(head).first(size_t(got))))
            fault_ = Fault::Damaged;
        else
            fault_ = Fault::NotSound;
        return;
    }
    // The handle opened here stays in the Source and is closed when the SoundFile goes away.
    if (info.channels < 1 || info.samplerate < 1) {
        fault_ = Fault::Damaged;
        return;
    }
    fault_ = Fault::None;
    rate_ = info.samplerate;
    channels_ = info.channels;
    // A negative frame count from the library becomes 0.
    frames_ = std::max<sf_count_t>(info.frames, 0);
    cutShort_ = logSaysCutShort(logOf(sf, source_->sound));
    channelMap_.assign(size_t(channels_), 0);
    // When the file reports no channel map, channelMap_ is emptied, and mixWeights then pairs
    // channels by position.
    if (sf.command(source_->sound, SFC_GET_CHANNEL_MAP_INFO, channelMap_.data(),
                   static_cast<int>(channelMap_.size() * sizeof(int))) != SF_TRUE)
        channelMap_.clear();
}

int64_t SoundFile::read(float* out, int64_t frames) {
    // After one failed read, every later read returns 0.
    if (!isOpen() || failed_ || frames <= 0) return 0;
    const sf_count_t got = source_->calls->readFloats(source_->sound, out, frames);
    // A short read with an error set marks the file failed; a short read without one is just the
    // end of the data.
    if (got < frames && source_->calls->error(source_->sound) != SF_ERR_NO_ERROR) failed_ = true;
    if (got <= 0) return 0;
    framesRead_ += got;
    return got;
}

namespace {

SoundFile::Source& sourceOf(void* s) { return *static_cast<SoundFile::Source*>(s); }

sf_count_t lengthOf(void* s) { return sourceOf(s).size; }

sf_count_t seekIn(sf_count_t offset, int whence, void* s) {
    SoundFile::Source& src = sourceOf(s);
    int64_t base = 0;
    // SEEK_SET counts from 0. An overflowing or negative target returns -1 and leaves the position
    // where it was.
    if (whence == SEEK_CUR) base = src.position;
    else if (whence == SEEK_END) base = src.size;
    int64_t to = 0;
    if (__builtin_add_overflow(base, offset, &to) || to < 0) return -1;
    src.position = to;
    return to;
}

sf_count_t readFrom(void* out, sf_count_t n, void* s) { return sourceOf(s).readAt(out, n); }

sf_count_t tellIn(void* s) { return sourceOf(s).position; }

}  // namespace

// ---------------------------------------------------------------- rate

RateConverter::RateConverter(double fromRate, double toRate, int channels, SoundLibraries& libraries)
    : channels_(channels) {
    // On invalid arguments, or when the converter library is missing, no state is made and
    // process() and finish() return false.
    if (channels < 1 || !(fromRate > 0) || !(toRate > 0)) return;
    ratio_ = toRate / fromRate;
    const SoundLibraries::ConverterCalls* calls = libraries.converter();
    if (!calls) return;
    // The data is interleaved 32-bit float in and out, at high quality, on one thread.
    const soxr_io_spec_t io = calls->ioSpec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = calls->qualitySpec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = calls->runtimeSpec(1);
    soxr_error_t error = nullptr;
    soxr_t s = calls->create(fromRate, toRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
    if (error || !s) {
        // If soxr returns a handle along with an error, that handle is deleted.
        if (s) calls->remove(s);
        return;
    }
    calls_ = calls;
    state_ = s;
}

RateConverter::RateConverter(RateConverter&& o) noexcept
    : calls_(o.calls_), state_(std::exchange(o.state_, nullptr)), channels_(o.channels_), ratio_(o.ratio_) {}

RateConverter& RateConverter::operator=(RateConverter&& o) noexcept {
    if (this != &o) {
        // This object's own state is released before it takes the other's.
        release();
        calls_ = o.calls_;
        state_ = std::exchange(o.state_, nullptr);
        channels_ = o.channels_;
        ratio_ = o.ratio_;
    }
    return *this;
}

RateConverter::~RateConverter() { release(); }

void RateConverter::release() {
    if (state_) calls_->remove(static_cast<soxr_t>(state_));
    state_ = nullptr;
}

bool RateConverter::process(const float* in, size_t frames, std::vector<float>& out) {
    if (!state_) return false;
    soxr_t s = static_cast<soxr_t>(state_);
    // For example, 1000 frames at ratio 2 (22050 to 44100 Hz) give room for 2064 frames.
    const size_t room = static_cast<size_t>(std::ceil(double(frames) * ratio_)) + 64;
    size_t at = 0;
    // An input the output room cannot take at once is fed on until it is used up.
    do {
        const size_t had = out.size();
        out.resize(had + room * size_t(channels_));
        size_t used = 0, made = 0;
        // A null input flushes the converter: it is passed as null with length 0, and the loop
        // returns after that single call.
        const soxr_error_t e = calls_->process(s, in ? in + at * size_t(channels_) : nullptr, in ? frames - at : 0, &used,
                                            out.data() + had, room, &made);
        // out only grows by the frames soxr made, after whatever the caller already had.
        out.resize(had + made * size_t(channels_));
        if (e) return false;
        at += used;
        if (!in) return true;
        // A call that neither uses input nor makes output ends with false, so the loop cannot spin
        // forever.
        if (used == 0 && made == 0) return false;
    } while (at < frames);
    return true;
}

bool RateConverter::finish(std::vector<float>& out) {
    if (!state_) return false;
    soxr_t s = static_cast<soxr_t>(state_);
    constexpr size_t kRoom = 4096;
    for (;;) {
        const size_t had = out.size();
        out.resize(had + kRoom * size_t(channels_));
        size_t made = 0;
        // Each call flushes part of soxr's tail; the loop runs until a call makes nothing.
        const soxr_error_t e = calls_->process(s, nullptr, 0, nullptr, out.data() + had, kRoom, &made);
        out.resize(had + made * size_t(channels_));
        if (e) return false;
        if (made == 0) return true;
    }
}

// ---------------------------------------------------------------- decoding

namespace {

constexpr int64_t kBlockFrames = 16384;

enum class Side { Left, Right, Both };

// Centre, LFE, mono and unknown positions feed both sides.
Side sideOf(int position) {
    switch (position) {
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
        case SF_CHANNEL_MAP_REAR_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        case SF_CHANNEL_MAP_SIDE_LEFT:
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        case SF_CHANNEL_MAP_TOP_REAR_LEFT:
            return Side::Left;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_REAR_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        case SF_CHANNEL_MAP_SIDE_RIGHT:
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
            return Side::Right;
        default:
            return Side::Both;
    }
}

// The mixing weights: out channel o takes the mean of the file channels that feed it.
std::vector<float> mixWeights(const SoundFile& file, int outChannels) {
    const int in = file.channels();
    std::vector<float> w(size_t(outChannels) * size_t(in), 0.0f);
    // When either side is mono, every output channel is the mean of all inputs. For example, 2 to
    // 1 weights each input 0.5, and 1 to 2 weights it 1 in both outputs.
    if (outChannels == 1 || in == 1) {
        for (int o = 0; o < outChannels; ++o)
            for (int c = 0; c < in; ++c) w[size_t(o * in + c)] = 1.0f / float(in);
        return w;
    }
    const std::vector<int>& map = file.channelMap();
    for (int c = 0; c < in; ++c) {
        // Without a map that covers every channel, even channels count as left and odd ones as
        // right.
        const Side side = map.size() == size_t(in) ? sideOf(map[size_t(c)]) : (c % 2 == 0 ? Side::Left : Side::Right);
        if (side != Side::Right) w[size_t(c)] = 1.0f;
        if (side != Side::Left) w[size_t(in + c)] = 1.0f;
    }
    for (int o = 0; o < 2; ++o) {
        float sum = 0;
        for (int c = 0; c < in; ++c) sum += w[size_t(o * in + c)];
        // Each row is scaled to sum to 1. For example, 5.1 mapped FL FR C LFE SL SR feeds left
        // from FL, C, LFE and SL, at 0.25 each.
        for (int c = 0; c < in; ++c) w[size_t(o * in + c)] = sum > 0 ? w[size_t(o * in + c)] / sum : 0.0f;
    }
    return w;
}

}  // namespace

Decoder::Decoder(SoundFile& file, int channels, int rate)
    : file_(file),
      outChannels_(channels == 1 || channels == 2 ? channels : (file.channels() == 1 ? 1 : 2)),
      outRate_(rate > 0 ? rate : file.rate()) {
    if (!file.isOpen()) {
        failed_ = true;
        return;
    }
    // Weights are built only when the channel count changes; empty weights mean the frames pass
    // through as they are.
    if (file.channels() != outChannels_) weights_ = mixWeights(file, outChannels_);
    convert_ = outRate_ != file.rate();
    if (convert_) {
        converter_ = RateConverter(file.rate(), outRate_, outChannels_);
        failed_ = !converter_.ok();
    }
}

bool Decoder::refill() {
    // The loop goes on until something is ready or decoding is finished, since a converter may
    // make nothing for its first blocks.
    ready_.clear();
    readyAt_ = 0;
    while (ready_.empty() && !finished_) {
        if (fileEnded_) {
            finished_ = true;
            // At the end of the file, the converter's remaining output is flushed into ready_.
            if (convert_ && !converter_.finish(ready_)) failed_ = true;
            break;
        }
        const int in = file_.channels();
        // A file of many channels reads fewer frames at a time, so a block stays small.
        const int64_t blockFrames = std::max<int64_t>(256, kBlockFrames * 2 / std::max(in, 2));
        raw_.resize(size_t(blockFrames) * size_t(in));
        const int64_t got = file_.read(raw_.data(), blockFrames);
        if (got <= 0) {
            fileEnded_ = true;
            // The loop's next pass takes the end-of-file branch.
            continue;
        }
        const float* block = raw_.data();
        if (!weights_.empty()) {
            mixed_.resize(size_t(got) * size_t(outChannels_));
            for (int64_t f = 0; f < got; ++f)
                for (int o = 0; o < outChannels_; ++o) {
                    float sum = 0;
                    for (int c = 0; c < in; ++c) sum += weights_[size_t(o * in + c)] * raw_[size_t(f * in + c)];
                    mixed_[size_t(f * outChannels_ + o)] = sum;
                }
            block = mixed_.data();
        }
        if (!convert_) {
            ready_.assign(block, block + got * outChannels_);
        } else if (!converter_.process(block, size_t(got), ready_)) {
            failed_ = true;
            finished_ = true;
        }
    }
    return !ready_.empty();
}

int64_t Decoder::read(float* out, int64_t frames) {
    if (failed_) return 0;
    int64_t done = 0;
    while (done < frames) {
        // ready_ always holds whole output frames, so take is a whole number of frames. Fewer
        // frames than asked come back only at the end or on a failure.
        if (readyAt_ >= ready_.size() && !refill()) break;
        const size_t take = std::min(ready_.size() - readyAt_, size_t(frames - done) * size_t(outChannels_));
        std::copy_n(ready_.data() + readyAt_, take, out + done * outChannels_);
        readyAt_ += take;
        done += int64_t(take) / outChannels_;
    }
    return done;
}

int16_t toPcm16(float v) {
    if (std::isnan(v)) return 0;
    // Values are scaled by 32768 and rounded, so 1.0 clamps to 32767 and -1.0 becomes -32768. A
    // NaN becomes 0.
    const float scaled = std::nearbyint(v * 32768.0f);
    if (scaled < -32768.0f) return -32768;
    if (scaled > 32767.0f) return 32767;
    return static_cast<int16_t>(scaled);
}

}  // namespace yx::soundfile
