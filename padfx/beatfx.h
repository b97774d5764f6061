// Exports of the pad effect library beatfx: one effect chain (equaliser, overdrive, echo,
// chorus, sweep filter, reverb) over 16-bit mono samples at 44100 Hz, processed in place.
// Arguments the host passes as 16-bit integers arrive as int32_t; only their low 16 bits
// are read, as a signed value. Setters return nothing.
#pragma once

#include <cstdint>

#define BEATFX_API __attribute__((visibility("default")))

extern "C" {
BEATFX_API int32_t DPFX_init(const char* constantsPath);
BEATFX_API void DPFX_releaseMem();
BEATFX_API int32_t DPFX_render(int16_t* samples, int32_t count);
BEATFX_API int32_t DPFX_Reset();

BEATFX_API void DPFX_EQ_SetBand(int32_t band, int32_t value);

BEATFX_API void DPFX_Overdrive_SetFilter(int32_t value);
BEATFX_API void DPFX_Overdrive_SetDrive(int32_t value);

BEATFX_API void DPFX_Echo_SetPattern(int32_t pattern);
BEATFX_API void DPFX_Echo_SetDelayTime(float bpm, int32_t numerator, int32_t denominator);
BEATFX_API void DPFX_Echo_SetDelayTimeFader(int32_t value);
BEATFX_API void DPFX_Echo_SetFeedback(int32_t value);
BEATFX_API void DPFX_Echo_SetFXVolume(int32_t value);

BEATFX_API void DPFX_Reverb_SetColour(int32_t preset);
BEATFX_API void DPFX_Reverb_SetTime(int32_t value);
BEATFX_API void DPFX_Reverb_SetPreDelay(int32_t samples);
BEATFX_API void DPFX_Reverb_SetFXVolume(int32_t value);

BEATFX_API void DPFX_UseEqualizer(int32_t on);
BEATFX_API void DPFX_UseOverdrive(int32_t on);
BEATFX_API void DPFX_UseEcho(int32_t on);
BEATFX_API void DPFX_UseReverb(int32_t on);
BEATFX_API void DPFX_UseChorus(int32_t on);
BEATFX_API void DPFX_UseSweep(int32_t on);

BEATFX_API void DPFX_Chorus_SetVolume(int32_t value);
BEATFX_API void DPFX_Chorus_SetSpeed(int32_t value);
BEATFX_API void DPFX_Chorus_SetVoices(int32_t count);

BEATFX_API void DPFX_Sweep_SetResonance(int32_t value);
BEATFX_API void DPFX_Sweep_SetDepth(int32_t value);
BEATFX_API void DPFX_Sweep_SetSpeed(int32_t value);

// Diagnostic: shows the pointed-to value and the pointer in a message box; returns 42.
BEATFX_API int32_t DPFX_ZeigMirDiesenWert(const int16_t* value);
}
