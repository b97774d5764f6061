// zul_kom: the MP3 decoder library the sample import steps through. One job at a time:
// SoundPlay opens an MP3 and creates the WAV it decodes into, each SoundSchritt(0) decodes
// about one second of it, SoundSchritt(1000) writes the final header and closes the job.
// The output is 16-bit PCM at 44100 Hz with the source's channels (another rate converted
// with libsoxr). Paths are the program's
// Windows paths.
#pragma once

#include <cstdint>

#define ZULKOM_API __attribute__((visibility("default")))

extern "C" {
// 1 when the job started; 0 when the source cannot be read as MP3; 2000 when dest cannot be
// created. The middle argument is unused (0).
ZULKOM_API int32_t SoundPlay(const char* source, int32_t unused, const char* dest);
// 0: one decoding step, the progress in thousandths (1000 at the end and after a decode
// error). 1000: finishes the job (header sizes, close); returns 1000.
ZULKOM_API int32_t SoundSchritt(int32_t command);
// The last job's error (0 none): see zul_kom_errors.
ZULKOM_API int32_t SoundGetError();
}

namespace yx::zulkom {
// The values SoundGetError reports.
enum Error : int32_t { kNone = 0, kUnreadableSource = 1, kDestNotCreated = 2, kDecodeFailed = 3, kWriteFailed = 4 };
inline constexpr int32_t kFrameRate = 44100;
}  // namespace yx::zulkom
