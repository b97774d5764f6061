// dspkern: the effect library of the output stage (stereo half) and the effect studio
// (mono half). Plain C functions on 16-bit PCM at 44100 Hz; lengths are counts of 16-bit
// values; enables take a pointer to a Boolean (nonzero = on) read at the call.
//
// Threads: setters may be called from any thread between and during renders; they store
// into atomics that the next render takes. Renders of one half are serialised. The length
// set by FX_SetBufferLen / FX_SetStereoBufferLen belongs to the calling thread, so two
// threads preparing renders never mix their lengths.
#pragma once

#include <cstdint>

#if defined(DSPKERN_BUILD)
#define DSPKERN_API extern "C" __attribute__((visibility("default")))
#else
#define DSPKERN_API extern "C"
#endif

// Buffers. A length below 1 is refused (0) and the value is left as it was.
DSPKERN_API int32_t FX_SetBufferLen(const int32_t* length);
DSPKERN_API int32_t FX_SetStereoBufferLen(const int32_t* length);  // also refuses odd lengths
// Processes the set length from source into destination and returns the count of values
// written (0 when refused). An in-place call whose output would be longer than its input
// is refused. The destination must hold FX_GetNew*BufferLen() values.
DSPKERN_API int32_t FX_Render(const int16_t* source, int16_t* destination);
DSPKERN_API int32_t FX_RenderStereo(const int16_t* source, int16_t* destination);
// The same with explicit counts; refused (0) when the output would not fit.
DSPKERN_API int32_t FX_RenderInto(const int16_t* source, int32_t count, int16_t* destination, int32_t capacity);
DSPKERN_API int32_t FX_RenderStereoInto(const int16_t* source, int32_t count, int16_t* destination, int32_t capacity);
// The exact count of values the next render of the calling thread writes.
DSPKERN_API int32_t FX_GetNewBufferLen();
DSPKERN_API int32_t FX_GetNewStereoBufferLen();
DSPKERN_API void FX_Clear();
DSPKERN_API void FX_ClearStereo();
// Reads the reverb constants file (a Windows path). 1 = loaded, 0 = missing or unusable.
DSPKERN_API int32_t FX_LoadPattern(const char* fileName);

// Mono effects.
DSPKERN_API void Equalizer_Enable(const int32_t* enable);
DSPKERN_API void Equalizer_SetGain(int32_t band, float gain);  // 0..1, 0.5 = flat
DSPKERN_API void Exciter_Enable(const int32_t* enable);
DSPKERN_API void Exciter_SetFilter(int32_t perMille);
DSPKERN_API void Exciter_SetDrive(int32_t perMille);
DSPKERN_API void MultiTap_Enable(const int32_t* enable);
DSPKERN_API void MultiTap_SetPattern(int32_t type);       // 1..5
DSPKERN_API void MultiTap_SetDelayTime(int32_t samples);  // 1..88200
DSPKERN_API void MultiTap_SetFeedback(int32_t perMille);
DSPKERN_API void MultiTap_SetFXVolume(int32_t perMille);
DSPKERN_API void MasterVerb_Enable(const int32_t* enable);
DSPKERN_API void MasterVerb_SetPredelay(int32_t samples);  // 0..32767
DSPKERN_API int32_t MasterVerb_SetColor(int32_t type);     // 1..5, once a file is loaded
DSPKERN_API void MasterVerb_SetTime(int32_t perMille);
DSPKERN_API void MasterVerb_SetFXVolume(int32_t perMille);
DSPKERN_API void Sweep_Enable(const int32_t* enable);
DSPKERN_API void Sweep_SetSpeed(int32_t perMille);
DSPKERN_API void Sweep_SetDepth(int32_t perMille);
DSPKERN_API void Sweep_SetResonance(int32_t perMille);
DSPKERN_API void Sweep_Sync();
DSPKERN_API void Chorus_Enable(const int32_t* enable);
DSPKERN_API void Chorus_SetSpeed(int32_t perMille);
DSPKERN_API void Chorus_SetVolume(int32_t perMille);
DSPKERN_API void Chorus_SetVoices(int32_t count);  // 1..8
DSPKERN_API void Master_SetVolume(int32_t perMille);  // 500 = unity

// Stereo effects.
DSPKERN_API void StereoEqualizer_Enable(const int32_t* enable);
DSPKERN_API void StereoEqualizer_SetGain(int32_t band, float gain);
DSPKERN_API void StereoCompressor_Enable(const int32_t* enable);
DSPKERN_API void StereoCompressor_SetDrive(int32_t perMille);
DSPKERN_API void StereoCompressor_SetSpeed(int32_t perMille);
DSPKERN_API void StereoCompressor_SetGain(int32_t perMille);
DSPKERN_API void StereoWide_Enable(const int32_t* enable);
DSPKERN_API void StereoWide_SetSpread(int32_t perMille);
DSPKERN_API void StereoMaster_SetVolume(int32_t perMille);
DSPKERN_API void StereoPitch_Enable(const int32_t* enable);
DSPKERN_API void StereoPitch_SetPitch(int32_t pitch);  // 500 = unchanged
// The same stage at a playback rate: 44100 Hz sound as heard at hz (22050..88200).
DSPKERN_API void StereoPitch_SetRate(int32_t hz);
