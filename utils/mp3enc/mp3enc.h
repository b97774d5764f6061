// Exports of the MP3 encoding front zulmp3enc: one encoding job at a time on a worker
// thread, from a 16-bit PCM WAV file (file job) or from a growing file or the caller's
// reader routine (stream job). Results are the codes of front.h; the caller polls
// mp3encGetProgress and, after the wait, checks mp3encGetResult.
#pragma once

#include <cstdint>

#define MP3ENC_API __attribute__((visibility("default")))

extern "C" {
// The caller's PCM reader for stream jobs: fills up to size bytes, returns the bytes delivered.
typedef int32_t (*Mp3encReader)(void* buffer, int32_t size);

MP3ENC_API int32_t mp3encGetEncoder(int32_t unused1, int32_t unused2);
MP3ENC_API int32_t mp3encGetProgress();
MP3ENC_API int32_t mp3encLoadEncoder();
// Input bytes the running job has consumed; written by the worker, read by anyone.
MP3ENC_API extern int32_t mp3encProcessedBytes;
MP3ENC_API int32_t mp3encSetOutputFormat(int32_t outputFrequency, int32_t encodeMode);
MP3ENC_API int32_t mp3encSetQuality(int32_t quality);
MP3ENC_API int32_t mp3encSetReaderCallback(Mp3encReader reader);
MP3ENC_API int32_t mp3encStartFile(const char* wavName, const char* mp3Name, int32_t bitrate);
MP3ENC_API int32_t mp3encStartStream(const char* inputName, const char* mp3Name, int32_t bitrate);
MP3ENC_API int32_t mp3encStop();
MP3ENC_API int32_t mp3encStopStream();
MP3ENC_API int32_t mp3encUnloadEncoder();
// The last job's result: 0, or -3..-11 (progress alone cannot tell a failed job from a finished one).
MP3ENC_API int32_t mp3encGetResult();
}
