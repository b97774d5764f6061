// The flat exports over the process-wide front. The front stops its job when the library
// is unloaded (its destructor runs then).
#include "utils/mp3enc/front.h"
#include "utils/mp3enc/mp3enc.h"
#include "platform/sys/version.h"

YX_VERSION_RECORD(1, 2, 0, 0);

extern "C" {
// Exported counter of processed input bytes, updated through atomic_ref by the worker; the
// alignment meets atomic_ref's requirement.
alignas(int32_t) MP3ENC_API int32_t mp3encProcessedBytes = 0;
}

namespace {
// The front is built on the first export call and passes the exported counter as its processed
// word.
yx::mp3enc::Front& front() {
    static yx::mp3enc::Front f({}, &mp3encProcessedBytes);
    return f;
}
}  // namespace

extern "C" {
// Ignores both arguments and always returns 0.
MP3ENC_API int32_t mp3encGetEncoder(int32_t, int32_t) { return 0; }
MP3ENC_API int32_t mp3encGetProgress() { return front().progress(); }
MP3ENC_API int32_t mp3encLoadEncoder() { return front().loadEncoder(); }
MP3ENC_API int32_t mp3encSetOutputFormat(int32_t outputFrequency, int32_t encodeMode) {
    return front().setOutputFormat(outputFrequency, encodeMode);
}
MP3ENC_API int32_t mp3encSetQuality(int32_t quality) { return front().setQuality(quality); }
MP3ENC_API int32_t mp3encSetReaderCallback(Mp3encReader reader) { return front().setReader(reader); }
MP3ENC_API int32_t mp3encStartFile(const char* wavName, const char* mp3Name, int32_t bitrate) {
    return front().startFile(wavName, mp3Name, bitrate);
}
MP3ENC_API int32_t mp3encStartStream(const char* inputName, const char* mp3Name, int32_t bitrate) {
    return front().startStream(inputName, mp3Name, bitrate);
}
MP3ENC_API int32_t mp3encStop() { return front().stop(); }
MP3ENC_API int32_t mp3encStopStream() { return front().stopStream(); }
MP3ENC_API int32_t mp3encUnloadEncoder() { return front().unloadEncoder(); }
MP3ENC_API int32_t mp3encGetResult() { return front().result(); }
}
