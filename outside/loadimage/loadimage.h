// loadimage: the picture loader of the skin store. Decodes a BMP or JPEG file into 24-bit
// rows, top-down, 3 bytes a pixel in the order blue, green, red, rows padded to 4 bytes,
// so pixel (x, y) lies at pixels + y * rowBytes + 3 * x.
//
// The handle is a memory device context of the drawing layer with a DIB section over
// exactly those pixels selected: a BitBlt source as it stands. CloseRGB frees it; the pixels
// stay valid until then. A missing, truncated, undecodable or unsupported file leaves every
// output 0 and reports nothing. Calls may come from any thread.
#pragma once

#include <cstdint>

#if defined(LOADIMAGE_BUILD)
#define LOADIMAGE_API extern "C" __attribute__((visibility("default")))
#else
#define LOADIMAGE_API extern "C"
#endif

// fileName is a Windows path in the program's single-byte text. The return value is 1 when
// a picture was loaded, else 0 (callers of the original interface ignore it).
LOADIMAGE_API int32_t LoadRGBBitmap(const char* fileName, int32_t* width, int32_t* height, int32_t* rowBytes,
                                    intptr_t* pixels, int32_t* handle);
LOADIMAGE_API int32_t LoadRGBJPEG(const char* fileName, int32_t* width, int32_t* height, int32_t* rowBytes,
                                  intptr_t* pixels, int32_t* handle);
// Frees a picture; an unknown or 0 handle is ignored. Returns 1 when a picture was freed.
LOADIMAGE_API int32_t CloseRGB(int32_t handle);
