// zul32cl1: the drawing library of the main window. It draws the sample tiles into one
// memory device context, the level bars into a window's context, and the cross-fade of two
// areas of a loaded picture into a swap context. Device contexts and bitmaps are the drawing
// layer's integer handles; picture pixels and their bitmap info are real addresses.
//
// What the arguments mean here:
// - GFX_SampleInit(h, width, x, y, wert6, font, size): a 24-bit tile surface `width` x h
//   behind a memory DC; the names are written at (x, y) (second name one text line lower)
//   in font `font` of `size` points, bold when wert6 is not 0, in the DC's current text
//   colour (set it after the call to change it). The surface grows to the widest tile asked
//   for; the DC handle stays the same. A second call returns the same DC, resized to h.
// - GFX_SampleAddTexturePair(texture, selectedTexture, palette, n, a, period): n textures stacked
//   from top to bottom in a 24-bit picture file (each file height / n rows high); selectedTexture
//   holds the selected look in the same layout, and an empty or missing second file makes
//   the selected look the normal one. The palette is a text file, one line per texture:
//   three colours as six hex digits RRGGBB: the second name's colour, the frame colour and
//   the selected frame colour. `a` is the shading of the tile's top and bottom rows in
//   percent (0..100). The sixth argument (112 at every call) is accepted and not used: the
//   pattern repeats at the texture's own width, which the shipped textures keep at 64
//   pixels so that it divides eight bars of the default layout.
// - GFX_SampleZeichne/GFX_SampleZeichneSel(set, index, width, name, name2, 0, 0): the last
//   two arguments are not used; the tile is always drawn at (0, 0).
// - GFX_VolBarDraw(bar, level, hdc): level 1..32767; a horizontal bar when the bar's area
//   is wider than high, otherwise rising from the bottom.
// - GFX_AnimationPhase(bits, w, h, info, x1, y1, x2, y2, cw, ch, percent): info is the
//   40-byte bitmap info header followed by its colour table, as a picture slot holds them;
//   h may be negative for top-down rows. Both areas are clipped to the picture; pixels of
//   the swap surface outside the clipped area are left as they were.
//
// Every function returns 0 for an invalid handle or argument and changes nothing then;
// closing twice is harmless. Calls may come from any thread.
#pragma once

#include <cstdint>

#if defined(ZUL32CL1_BUILD)
#define ZUL32CL1_API extern "C" __attribute__((visibility("default")))
#else
#define ZUL32CL1_API extern "C"
#endif

ZUL32CL1_API int32_t GFX_SetActiveWindow(int32_t hwnd);
ZUL32CL1_API int32_t GFX_SampleInit(int32_t h, int32_t width, int32_t x, int32_t y, int32_t wert6, const char* font,
                                    int32_t size);
ZUL32CL1_API int32_t GFX_SampleAddTexturePair(const char* texture, const char* selectedTexture, const char* palette, int32_t n,
                                              int32_t a, int32_t period);
ZUL32CL1_API int32_t GFX_SampleZeichne(int32_t set, int32_t index, int32_t width, const char* name, const char* name2,
                                       int32_t x, int32_t y);
ZUL32CL1_API int32_t GFX_SampleZeichneSel(int32_t set, int32_t index, int32_t width, const char* name,
                                          const char* name2, int32_t x, int32_t y);
ZUL32CL1_API int32_t GFX_VolBarInit(int32_t x, int32_t y, int32_t w, int32_t h);
ZUL32CL1_API int32_t GFX_VolBarDraw(int32_t bar, int32_t level, int32_t hdc);
ZUL32CL1_API int32_t GFX_AnimationSwapInit(int32_t w, int32_t h);
ZUL32CL1_API int32_t GFX_AnimationPhase(const void* bits, int32_t w, int32_t h, const void* info, int32_t x1,
                                        int32_t y1, int32_t x2, int32_t y2, int32_t cw, int32_t ch, int32_t percent);
// Frees the tile context, the texture sets, the font and the swap context.
ZUL32CL1_API int32_t GFX_SampleClose();
// Frees every level bar.
ZUL32CL1_API int32_t GFX_VolBarClose();

