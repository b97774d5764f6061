// scratch: the scratch tool's drawing, cursor, flow and render library. Plain C functions;
// paths are Windows paths; numbers are 32-bit signed integers. The library holds one wave,
// flow, stroke, recording and absolute cursor at a time, and one picture per
// scratchCreateBitmap; scratchSelectBitmap (ours) makes a caller's picture the current one,
// which the drawing functions and scratchDeleteBitmap act on.
//
// Flow files: headerless 8-byte records, a 32-bit time stamp in ms since the start of the
// take and a 32-bit float, the record's displacement in ms of the wave at speed 1000 (the
// accumulated cursor X). They are read as floor(length / 8) records (a trailing partial one
// is ignored); a file of more than 10^7 records, or one with a value that is not a finite
// number, draws and renders nothing.
//
// Drawing: the picture shows the wave's peak envelope across its width, the flow curve
// (time downwards over 4 s, displacement sideways from the thread column) and the thread
// line, recomposed on each change so an old line never stays. Rendering plays position(t) =
// start + v(t) x speed / 1000 ms with cubic interpolation, silence outside the wave.
#pragma once

#include <cstdint>

#if defined(SCRATCH_BUILD)
#define SCRATCH_API extern "C" __attribute__((visibility("default")))
#else
#define SCRATCH_API extern "C"
#endif

SCRATCH_API int32_t scratchRGB(int32_t r, int32_t g, int32_t b);
// The memory picture's device-context handle (0 when it cannot be made).
SCRATCH_API int32_t scratchCreateBitmap(int32_t width, int32_t height);
SCRATCH_API int32_t scratchDeleteBitmap();
SCRATCH_API int32_t scratchSelectBitmap(int32_t hdc);
SCRATCH_API int32_t scratchLoadWave(const char* path);
SCRATCH_API int32_t scratchDrawWave();
SCRATCH_API int32_t scratchDeleteWave();
SCRATCH_API int32_t scratchDrawLine(int32_t x, int32_t y);
SCRATCH_API int32_t scratchGetLineUpdate(int32_t* left, int32_t* top, int32_t* width, int32_t* height);
SCRATCH_API int32_t scratchGetFlowUpdate(int32_t* left, int32_t* top, int32_t* width, int32_t* height);
SCRATCH_API int32_t scratchStartFlow(const char* path);
SCRATCH_API int32_t scratchDrawFlow(int32_t x, int32_t y, int32_t speed, int32_t waveBytes);
SCRATCH_API int32_t scratchStopFlow();
SCRATCH_API int32_t scratchStartPoint(const char* path);
SCRATCH_API int32_t scratchDrawPoint(int32_t x, int32_t y, int32_t speed);
SCRATCH_API int32_t scratchStopPoint(const char* path);
SCRATCH_API int32_t scratchStartRecord(const char* path);
SCRATCH_API int32_t scratchStopRecord();
SCRATCH_API int32_t scratchStartAbsoluteCursor(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t scale);
SCRATCH_API int32_t scratchGetAbsoluteCursorX();
SCRATCH_API int32_t scratchStopAbsoluteCursor();
// The scratched sound as a 44100 Hz 16-bit stereo wave at outPath, complete on return.
SCRATCH_API int32_t scratchSaveAudioStreamWithVolume(const char* wavePath, const char* outPath, const char* flowPath,
                                                     int32_t start, int32_t speed, int32_t volume);
