// The engine's picture slots and wave overview.
//
// ALoad reads a BMP picture (plain or SZDD-compressed) into a DIB section selected into a
// memory device context and keeps it in one of 200 slots until AClose (by device context)
// or ACloseAll. The host draws from the device context and may read the pixels and the
// colour table directly; those addresses stay valid until the slot is freed.
#pragma once

#include <cstdint>

#include "engine/engine_api.h"

extern "C" {

// The caller's record, passed by address.
struct PictureSlotRecord {
    int32_t hdc;        // out: memory device context, 0 when loading failed
    int32_t width;      // out: width in pixels
    int32_t height;     // out: height as stored in the file (negative for top-down rows)
    int32_t reserved;   // keeps the addresses naturally aligned
    intptr_t bits;      // out: address of the pixel bits
    intptr_t colors;    // out: address of the colour table (the 40-byte info header lies before it)
    char fileName[220]; // in: Windows path, padded with NULs or spaces
};

inline constexpr int32_t kPictureSlots = 200;

// Always 0; a failure shows as hdc = 0.
YX_ENGINE_API int32_t ALoad(PictureSlotRecord* picture);
// Frees the slot whose device context is hdc; an unknown hdc changes nothing. Always 1.
YX_ENGINE_API int32_t AClose(int32_t hdc);
// Frees every used slot. Always 1.
YX_ENGINE_API int32_t ACloseAll();
// Min and max of the 16-bit samples of n equal parts of a file after its first 90 bytes,
// written as min, max pairs into out[0 .. 2n-1]. 0, or 1 when the file does not open
// (or n < 1, or out is null). A part without samples reports (32760, -32760).
YX_ENGINE_API int32_t AWelle(const char* fileName, int32_t n, int16_t* out);
// Kept for callers of the old interface: does nothing.
YX_ENGINE_API int32_t AWellePos(int32_t ignored);

}  // extern "C"
