// The drawing model: bitmaps, brushes, pens and fonts behind small integer handles,
// device contexts that draw into a surface, raster-operation blits and text.
//
// Handles come from two process-wide tables (objects and device contexts), so they fit
// the 32-bit slots where callers store them. 0 is never a valid handle; every function
// accepts 0 or a stale handle and then does nothing and reports failure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/draw/surface.h"

namespace yx::gdi {

using HDC = int32_t;
using HGDIOBJ = int32_t;
using HBITMAP = int32_t;
using HBRUSH = int32_t;
using HPEN = int32_t;
using HFONT = int32_t;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};
// The rectangle of w x h pixels whose top-left corner is (x, y).
inline Rect rectAt(int32_t x, int32_t y, int32_t w, int32_t h) { return Rect{x, y, x + w, y + h}; }
Rect intersect(const Rect& a, const Rect& b);
Rect unite(const Rect& a, const Rect& b);  // empty rectangles are ignored
struct Size {
    int32_t cx = 0, cy = 0;
    bool operator==(const Size&) const = default;
};

// Raster operations (ternary: pattern, source, destination).
enum : uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
    PATANDDEST = 0x00A000C9,     // pattern AND destination (darkening with a mesh brush)
    DESTANDNOTPAT = 0x000A0329,  // destination AND NOT pattern
};

// Background modes and DrawText flags.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : uint32_t {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};
enum : int { PS_SOLID = 0, PS_NULL = 5 };
enum : int { FW_NORMAL = 400, FW_BOLD = 700 };

// The colour table of a DIB as it lies in a file: BITMAPINFOHEADER fields we honour.
struct DibInfo {
    int32_t width = 0;
    int32_t height = 0;  // negative = top-down rows
    int bitCount = 24;
    bool mask565 = false;
    std::vector<uint32_t> colors;  // quads; missing entries are black
};

// ---- objects ----
// A DIB section; *bits (when given) receives the address of the pixel memory, which stays
// valid until the bitmap is deleted. 0 when the description is invalid.
HBITMAP createDibSection(const DibInfo& info, uint8_t** bits = nullptr);
// A monochrome bitmap (rows of 16-bit words, as CreateBitmap takes them; may be null).
HBITMAP createMonoBitmap(int32_t w, int32_t h, const uint8_t* wordAlignedRows);
// A bitmap compatible with a device context (same depth as its surface).
HBITMAP createCompatibleBitmap(HDC hdc, int32_t w, int32_t h);
// Wraps an existing surface (shared, not copied) as a bitmap.
HBITMAP bitmapFromSurface(SurfacePtr s);
SurfacePtr surfaceOf(HBITMAP bmp);
HBRUSH createSolidBrush(ColorRef c);
HBRUSH createPatternBrush(HBITMAP bmp);  // the first 8x8 pixels, copied
HBRUSH nullBrush();                      // stock hollow brush
HPEN createPen(int style, int width, ColorRef c);
bool deleteObject(HGDIOBJ obj);  // fails while the object is selected into a DC (stock objects too)
size_t liveObjectCount();

// ---- device contexts ----
// A memory DC with a 1x1 monochrome stock bitmap selected.
HDC createCompatibleDC(HDC reference = 0);
// A DC drawing straight into a surface (window backing images, pictures, full-screen frames).
HDC createSurfaceDC(SurfacePtr target);
// A DC drawing into a window's surface: onDraw hears the rectangle each drawing call touched,
// so the window shows it. 0 without a target or without onDraw.
HDC createWindowDC(SurfacePtr target, std::function<void(const Rect&)> onDraw);
// Retargets a surface DC (window resized, direct mode switched).
bool setDCSurface(HDC hdc, SurfacePtr target);
bool deleteDC(HDC hdc);
size_t liveDCCount();
// Selects a bitmap, brush, pen or font; returns the previous object of that kind (0 on error).
HGDIOBJ selectObject(HDC hdc, HGDIOBJ obj);
SurfacePtr dcSurface(HDC hdc);
ColorRef setTextColor(HDC hdc, ColorRef c);  // return the previous value
ColorRef setBkColor(HDC hdc, ColorRef c);
int setBkMode(HDC hdc, int mode);
// Clipping in device coordinates; nullopt removes the clip rectangle.
bool setClipRect(HDC hdc, std::optional<Rect> clip);
std::optional<Rect> clipRect(HDC hdc);

// ---- pixels and shapes ----
ColorRef getPixel(HDC hdc, int32_t x, int32_t y);  // 0xFFFFFFFF outside
ColorRef setPixel(HDC hdc, int32_t x, int32_t y, ColorRef c);
bool fillRect(HDC hdc, const Rect& r, HBRUSH brush);
bool fillSolid(HDC hdc, const Rect& r, ColorRef c);
bool rectangle(HDC hdc, int32_t l, int32_t t, int32_t r, int32_t b);  // pen outline, brush inside
bool frameRect(HDC hdc, const Rect& r, ColorRef c);
bool moveTo(HDC hdc, int32_t x, int32_t y);
bool lineTo(HDC hdc, int32_t x, int32_t y);  // the end point is not drawn
bool patBlt(HDC hdc, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop);
bool bitBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop);
// Nearest-pixel scaling; negative sizes mirror.
bool stretchBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, uint32_t rop);
// Surface-level blit used by the window layer's compositor (clipped, SRCCOPY).
void copySurface(Surface& dst, int32_t x, int32_t y, const Surface& src, const Rect& srcRect, const Rect* clip = nullptr);

// ---- fonts and text ----
// height < 0: character (em) height in pixels; > 0: cell height; 0: default 16 pixels.
HFONT createFont(int32_t height, int weight, bool italic, bool underline, std::string_view faceName);
// A font by point size at 96 pixels per inch (15 twips per pixel).
HFONT createPointFont(double points, int weight, bool italic, std::string_view faceName);
struct FontInfo {
    std::string requestedFace;
    std::string file;         // font file used (empty: no font file found)
    double pixelEm = 0;       // em size in pixels the font really got
    double points = 0;        // the same in points
    int32_t ascent = 0, descent = 0, height = 0;  // cell metrics in pixels
    int32_t aveCharWidth = 0;
};
std::optional<FontInfo> fontInfo(HFONT font);
// The font file a face name maps to (Liberation for the common Windows faces, DejaVu else).
std::string fontFileFor(std::string_view faceName, bool bold, bool italic);
// Windows-1252 text to UTF-8 (the renderer's input).
std::string cp1252ToUtf8(std::string_view text);
char32_t cp1252ToUnicode(uint8_t c);
// UTF-8 to Windows-1252; characters without a Windows-1252 form become "?".
std::string utf8ToCp1252(std::string_view utf8);

Size textExtent(HDC hdc, std::string_view text);  // one line, no prefix handling
bool textOut(HDC hdc, int32_t x, int32_t y, std::string_view text);
// DrawText: returns the text height; DT_CALCRECT updates r instead of drawing.
int32_t drawText(HDC hdc, std::string_view text, Rect& r, uint32_t flags);

}  // namespace yx::gdi
