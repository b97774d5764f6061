// ScratchDLL: the live scratch voice. Sinit loads a wave and starts a voice at a position;
// each Supdate(x) hands it the accumulated mouse X, which the voice reaches by a ramp over
// the time since the previous update, so a moving mouse sweeps the pitch and a resting one
// holds the position and falls silent. Plain C functions; the path is a Windows path.
//
//   Sinit(wavePath, start, speed, attenuation)
//     start        byte offset at 88.2 bytes per ms (mono 16-bit 44.1 kHz)
//     speed        the mouse speed: X moves the position by X x speed / 1000 ms
//     attenuation  0 (full level) .. 32767 (silent)
//     1 when the voice plays, 0 when the wave cannot be used or no device opens
//   Supdate(x)     the accumulated mouse X; 1 while a voice plays, else 0
//   Sclose()       ends the voice; harmless when none plays; 1
#pragma once

#include <cstdint>

#if defined(SCRATCHDLL_BUILD)
#define SCRATCHDLL_API extern "C" __attribute__((visibility("default")))
#else
#define SCRATCHDLL_API extern "C"
#endif

SCRATCHDLL_API int32_t Sinit(const char* wavePath, int32_t start, int32_t speed, int32_t attenuation);
SCRATCHDLL_API int32_t Supdate(int32_t x);
SCRATCHDLL_API int32_t Sclose();
