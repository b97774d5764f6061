/*
 * Decodes one MP3 at a time into a 16-bit WAV through libmpg123, with a single global Job and
 * last-error value guarded by one mutex that all three exports take. SoundPlay closes any earlier
 * job, opens the decoder and the destination, and writes a header with zero data length. Each
 * SoundSchritt(0) reads about one second of float frames, converts the rate to 44100 when the
 * stream differs, and appends the frames as PCM. SoundSchritt(1000), or the next SoundPlay, closes
 * the job and rewrites the header with the final byte count. The error is cleared only when a new
 * job starts.
 */
#include "outside/zul_kom/zul_kom.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/soundfile/sound_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace {

using namespace yx;

struct Job {
    mpg123_handle* decoder = nullptr;
    sys::FileHandle out = 0;
    int channels = 0;
    // The stream's own rate as the decoder reported it; it sizes each step and decides whether the
    // converter runs.
    long rate = 0;
    // A stream at another rate than the output's is converted with libsoxr.
    soundfile::RateConverter converter;
    std::vector<float> decoded, converted;
    std::vector<int16_t> pcm;
    // PCM bytes appended after the header; closeJob writes this into the header.
    uint64_t dataBytes = 0;
    // The source file's size, the denominator of the progress; 0 keeps progress at 0.
    uint64_t sourceBytes = 0;
    // Set at end of stream and on any decode, conversion or write failure; every later step then
    // returns 1000 without reading.
    bool ended = false;
};

std::mutex& jobLock() {
    static std::mutex m;
    return m;
}
Job& job() {
    static Job j;
    return j;
}
int32_t& lastError() {
    static int32_t e = zulkom::kNone;
    return e;
}

// mpg123_init runs once and its result is cached; if it failed, every later open fails too.
bool libraryReady() {
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

bool writeHeader(sys::FileHandle out, int channels, uint64_t dataBytes) {
    // The data size is clamped to the largest the canonical header can hold, so an oversized
    // output still gets a valid header.
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, wav::kMaxCanonicalData));
    const wav::CanonicalHeader h =
        wav::canonicalHeader(wav::pcmFormat(zulkom::kFrameRate, static_cast<uint16_t>(channels), 16), size);
    // The header is written at offset 0 so it can be rewritten over the same bytes after the data
    // has been appended.
    return sys::fileWriteAt(out, 0, h.data(), h.size()) == static_cast<int64_t>(h.size());
}

// On an empty Job only the reset happens. With an open file, the header is first rewritten with
// the final byte count, then the file is closed and every field, including the converter, returns
// to its default.
void closeJob(Job& j) {
    if (j.decoder) {
        mpg123_close(j.decoder);
        mpg123_delete(j.decoder);
    }
    if (j.out) {
        writeHeader(j.out, j.channels, j.dataBytes);
        sys::fileClose(j.out);
    }
    j = Job{};
}

// An MP3 decoder on the native file, its output 32-bit float at the stream's own rate (the
// job converts the rate); nullptr when the file is no MP3 stream with a known format.
mpg123_handle* openSource(const std::string& native, int& channels, long& rate) {
    if (!libraryReady()) return nullptr;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clearing all formats and then enabling 32-bit float at every rate the library lists makes
    // the decoder deliver floats at the stream's native rate.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    int enc = 0;
    // Streams with more than two channels, or whose format cannot be read, are rejected here and
    // the handle is deleted.
    if (mpg123_open(h, native.c_str()) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &enc) != MPG123_OK ||
        rate <= 0 || enc != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2) {
        mpg123_delete(h);
        return nullptr;
    }
    // The format stays as found: a stream that changes it later counts as a decode error.
    mpg123_format_none(h);
    mpg123_format(h, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return h;
}

// Writes the frames of `in` as 16-bit PCM to the job's file.
bool writeFrames(Job& j, const std::vector<float>& in) {
    if (in.empty()) return true;
    // pcm is reused across steps; its size follows the input, one int16 per float.
    j.pcm.resize(in.size());
    std::transform(in.begin(), in.end(), j.pcm.begin(), soundfile::toPcm16);
    const size_t bytes = j.pcm.size() * 2;
    if (sys::fileWrite(j.out, j.pcm.data(), bytes) != static_cast<int64_t>(bytes)) return false;
    j.dataBytes += bytes;
    return true;
}

// Stream position over file size in thousandths, capped at 999 so that 1000 only comes from an
// ended job; for example, 500000 bytes read of 1000000 gives 500.
int32_t progressOf(const Job& j) {
    if (j.sourceBytes == 0) return 0;
    const off_t at = mpg123_tell_stream(j.decoder);
    if (at <= 0) return 0;
    return static_cast<int32_t>(std::min<uint64_t>(999, static_cast<uint64_t>(at) * 1000 / j.sourceBytes));
}

}  // namespace

extern "C" {

ZULKOM_API int32_t SoundPlay(const char* source, int32_t /*unused*/, const char* dest) {
    const std::lock_guard<std::mutex> lock(jobLock());
    Job& j = job();
    // A job still open from before is finalised, header included, before the new one starts.
    closeJob(j);
    lastError() = zulkom::kNone;
    const std::optional<std::string> native = source ? sys::toNative(source) : std::nullopt;
    // The size is asked for by the Windows path, while the decoder opens the native path.
    const std::optional<uint64_t> bytes = source ? sys::fileSizeOf(source) : std::nullopt;
    int channels = 0;
    long rate = 0;
    mpg123_handle* h = native && bytes ? openSource(*native, channels, rate) : nullptr;
    if (!h) {
        lastError() = zulkom::kUnreadableSource;
        return 0;
    }
    const sys::FileHandle out =
        dest ? sys::fileOpen(dest, sys::kReadWrite, sys::kShareRead, sys::Disposition::CreateAlways) : 0;
    // A zero-length header is written first, and the seek then puts the following frame writes
    // after it.
    if (!out || !writeHeader(out, channels, 0)) {
        if (out) sys::fileClose(out);
        mpg123_close(h);
        mpg123_delete(h);
        lastError() = zulkom::kDestNotCreated;
        return 2000;
    }
    sys::fileSeek(out, 0, sys::SeekFrom::End);
    j.decoder = h;
    j.out = out;
    j.channels = channels;
    j.rate = rate;
    // The converter is built only for a differing rate; at 44100 it stays default and is never
    // used.
    if (rate != zulkom::kFrameRate) j.converter = soundfile::RateConverter(double(rate), zulkom::kFrameRate, channels);
    j.sourceBytes = *bytes;
    return 1;
}

ZULKOM_API int32_t SoundSchritt(int32_t command) {
    const std::lock_guard<std::mutex> lock(jobLock());
    Job& j = job();
    if (command == 1000) {
        closeJob(j);
        return 1000;
    }
    // With no job, or after the end, nothing is read and the step reports 1000.
    if (!j.decoder || j.ended) return 1000;
    // About one second of the stream per step.
    const size_t want = static_cast<size_t>(j.rate) * static_cast<size_t>(j.channels);
    j.decoded.resize(want);
    size_t have = 0;
    while (have < want) {
        size_t done = 0;
        const int r = mpg123_read(j.decoder, reinterpret_cast<unsigned char*>(j.decoded.data() + have),
                                  (want - have) * sizeof(float), &done);
        // mpg123_read reports bytes, so they are turned into a count of floats.
        have += done / sizeof(float);
        if (r == MPG123_OK) continue;
        if (r == MPG123_DONE) {
            j.ended = true;
        } else {
            lastError() = zulkom::kDecodeFailed;
            j.ended = true;
        }
        break;
    }
    // A partial frame is dropped: 5 floats with 2 channels keeps 4.
    j.decoded.resize(have - have % static_cast<size_t>(j.channels));
    bool written = true;
    if (j.rate == zulkom::kFrameRate) {
        written = writeFrames(j, j.decoded);
    } else {
        j.converted.clear();
        // finish flushes the converter's remaining tail, and only on the step that ends the
        // stream.
        const bool converted = j.converter.process(j.decoded.data(), j.decoded.size() / size_t(j.channels), j.converted) &&
                               (!j.ended || j.converter.finish(j.converted));
        if (!converted) {
            lastError() = zulkom::kDecodeFailed;
            j.ended = true;
        }
        written = writeFrames(j, j.converted);
    }
    if (!written) {
        lastError() = zulkom::kWriteFailed;
        j.ended = true;
    }
    // Progress below 1000 means more to come; an ended job reports 1000 even after a failure.
    return j.ended ? 1000 : progressOf(j);
}

ZULKOM_API int32_t SoundGetError() {
    const std::lock_guard<std::mutex> lock(jobLock());
    return lastError();
}

}  // extern "C"
