// Exports of the picture cross-fade library fader: blends two 24-bit pictures into a third
// under a fade map of one byte per group of four pixels. One fade at a time per process.
#pragma once

#include <cstdint>

#define FADER_API __attribute__((visibility("default")))

extern "C" {
// Builds a new fade map for the current parameters; 0 while no source 0 is set.
FADER_API int32_t Begin();
// Writes the blend for fade position t (0..1) into the destination; always 1.
FADER_API int32_t Blend(float t);
FADER_API void End();
FADER_API void SetDestination(uint8_t* bits, int32_t stride, int32_t x, int32_t y);
FADER_API void SetDimensions(int32_t width, int32_t height);
// "Mode", "DirX", "DirY", "BendX", "BendY", "BendZ", "Update" (exact case); returns value.
FADER_API int32_t SetParam(const char* name, int32_t value);
FADER_API int32_t SetSource0(const uint8_t* bits, int32_t stride, int32_t x, int32_t y);
FADER_API void SetSource1(const uint8_t* bits, int32_t stride, int32_t x, int32_t y);
}
