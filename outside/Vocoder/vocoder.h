// Vocoder: the sound of a carrier sample shaped by the spectrum of a modulator sample.
// Plain C functions; paths are Windows paths in the program's single-byte text. Every
// function returns 1 when it did what it says and 0 when it did nothing; callers may ignore
// the result, and any order of calls is harmless.
//
// Parameters, as the vocoder tool's scrollers send them (the skin sets each scroller's
// minimum and maximum to these ranges; values outside are clamped):
//   VOCO_SetTimeFactor  analysis frame of 2^(t + 1) samples, hop a quarter frame; 6..13
//                       (the tool always sends 9: 1024 samples)
//   VOCO_SetHiBoost     high-shelf lift above 2 kHz in dB, 0..18 (the tone)
//   VOCO_SetSmearing    release of the band envelopes in ms, 5..200 (the contour)
//   VOCO_SetVolume      output gain, 0..2
//
// Threads: the functions may be called from any thread; playback renders and plays on a
// worker of the library's own.
#pragma once

#include <cstdint>

#if defined(VOCODER_BUILD)
#define VOCODER_API extern "C" __attribute__((visibility("default")))
#else
#define VOCODER_API extern "C"
#endif

VOCODER_API int32_t VOCO_Initialise();
// Stops playback and releases the files; the library refuses playback and writing until
// VOCO_ReInitialise (or VOCO_Initialise).
VOCODER_API int32_t VOCO_End();
VOCODER_API int32_t VOCO_ReInitialise();
// A PCM wave of 8 or 16 bits, mono or stereo, at any common rate; it is read at the call
// (mixed to mono, resampled to 44100 Hz). A file that cannot be used leaves the one before.
VOCODER_API int32_t VOCO_SetCarrierFile(const char* path);
VOCODER_API int32_t VOCO_SetModulatorFile(const char* path);
VOCODER_API int32_t VOCO_SetTimeFactor(int32_t factor);
VOCODER_API int32_t VOCO_SetHiBoost(float decibels);
VOCODER_API int32_t VOCO_SetSmearing(int32_t milliseconds);
VOCODER_API int32_t VOCO_SetVolume(float gain);
// Renders and plays on the library's worker, once (0) or looped (1); returns at once.
VOCODER_API int32_t VOCO_StartPlayback(int32_t loop);
// Returns once the sound device no longer reads the sound; harmless when nothing plays.
VOCODER_API int32_t VOCO_StopPlayback();
// Writes the vocoded sound as a 44100 Hz 16-bit stereo wave, complete when the call returns.
VOCODER_API int32_t VOCO_WriteToFile(const char* path);
