#include "outside/zul_kom/zul_kom.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace {

using namespace yx;

struct Job {
    mpg123_handle* decoder = nullptr;
    sys::FileHandle out = 0;
    int channels = 0;
    uint64_t dataBytes = 0;
    uint64_t sourceBytes = 0;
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

bool libraryReady() {
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

bool writeHeader(sys::FileHandle out, int channels, uint64_t dataBytes) {
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, wav::kMaxCanonicalData));
    const wav::CanonicalHeader h =
        wav::canonicalHeader(wav::pcmFormat(zulkom::kFrameRate, static_cast<uint16_t>(channels), 16), size);
    return sys::fileWriteAt(out, 0, h.data(), h.size()) == static_cast<int64_t>(h.size());
}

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

// An MP3 decoder on the native file, its output forced to 16-bit 44100 Hz; nullptr when
// the file is no MP3 stream with a known format.
mpg123_handle* openSource(const std::string& native, int& channels) {
    if (!libraryReady()) return nullptr;
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(h, MPG123_FORCE_RATE, zulkom::kFrameRate, 0);
    mpg123_format_none(h);
    mpg123_format(h, zulkom::kFrameRate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int enc = 0;
    if (mpg123_open(h, native.c_str()) != MPG123_OK || mpg123_getformat(h, &rate, &channels, &enc) != MPG123_OK ||
        rate != zulkom::kFrameRate || enc != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2) {
        mpg123_delete(h);
        return nullptr;
    }
    // The format stays as found: a stream that changes it later counts as a decode error.
    mpg123_format_none(h);
    mpg123_format(h, zulkom::kFrameRate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return h;
}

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
    closeJob(j);
    lastError() = zulkom::kNone;
    const std::optional<std::string> native = source ? sys::toNative(source) : std::nullopt;
    const std::optional<uint64_t> bytes = source ? sys::fileSizeOf(source) : std::nullopt;
    int channels = 0;
    mpg123_handle* h = native && bytes ? openSource(*native, channels) : nullptr;
    if (!h) {
        lastError() = zulkom::kUnreadableSource;
        return 0;
    }
    const sys::FileHandle out =
        dest ? sys::fileOpen(dest, sys::kReadWrite, sys::kShareRead, sys::Disposition::CreateAlways) : 0;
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
    if (!j.decoder || j.ended) return 1000;
    const size_t want = static_cast<size_t>(zulkom::kStepFrames) * static_cast<size_t>(j.channels) * 2;
    std::vector<unsigned char> buffer(want);
    size_t have = 0;
    while (have < want) {
        size_t done = 0;
        const int r = mpg123_read(j.decoder, buffer.data() + have, want - have, &done);
        have += done;
        if (r == MPG123_OK) continue;
        if (r == MPG123_DONE) {
            j.ended = true;
        } else {
            lastError() = zulkom::kDecodeFailed;
            j.ended = true;
        }
        break;
    }
    if (have > 0) {
        if (sys::fileWrite(j.out, buffer.data(), have) != static_cast<int64_t>(have)) {
            lastError() = zulkom::kWriteFailed;
            j.ended = true;
        } else {
            j.dataBytes += have;
        }
    }
    return j.ended ? 1000 : progressOf(j);
}

ZULKOM_API int32_t SoundGetError() {
    const std::lock_guard<std::mutex> lock(jobLock());
    return lastError();
}

}  // extern "C"
