// The picture loader: reads the file whole and hands the bytes to the drawing layer's
// validated readers, which give 24-bit top-down surfaces; the surface becomes a DIB section
// selected into a memory device context.
#include "outside/loadimage/loadimage.h"

#include <map>
#include <mutex>

#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/sys/files.h"

namespace {

using yx::gdi::SurfacePtr;

// The bitmap behind each handle, so CloseRGB frees both.
std::mutex& tableLock() {
    static std::mutex m;
    return m;
}
std::map<int32_t, yx::gdi::HBITMAP>& bitmapsByDc() {
    static std::map<int32_t, yx::gdi::HBITMAP> table;
    return table;
}

template <class T>
void clear(T* out) {
    if (out) *out = 0;
}

int32_t load(const char* fileName, bool jpeg, int32_t* width, int32_t* height, int32_t* rowBytes, intptr_t* pixels,
             int32_t* handle) {
    clear(width), clear(height), clear(rowBytes), clear(pixels), clear(handle);
    if (!fileName || !width || !height || !rowBytes || !pixels || !handle) return 0;
    auto bytes = yx::sys::readWholeFile(fileName);
    if (!bytes || bytes->empty()) return 0;
    SurfacePtr s = jpeg ? yx::gdi::readJpeg(bytes->data(), bytes->size()) : yx::gdi::readBmp(bytes->data(), bytes->size());
    // The readers promise 24-bit top-down rows; anything else is not what callers index.
    if (!s || s->bitCount != 24 || !s->topDown || !s->bits || s->width <= 0 || s->height <= 0) return 0;
    const int32_t w = s->width, h = s->height;
    const auto stride = static_cast<int32_t>(s->stride);
    uint8_t* bits = s->bits;
    yx::gdi::HBITMAP bitmap = yx::gdi::bitmapFromSurface(std::move(s));
    if (!bitmap) return 0;
    yx::gdi::HDC dc = yx::gdi::createCompatibleDC(0);
    if (!dc) {
        yx::gdi::deleteObject(bitmap);
        return 0;
    }
    yx::gdi::selectObject(dc, bitmap);
    {
        std::lock_guard<std::mutex> g(tableLock());
        bitmapsByDc()[dc] = bitmap;
    }
    *width = w;
    *height = h;
    *rowBytes = stride;
    *pixels = reinterpret_cast<intptr_t>(bits);
    *handle = dc;
    return 1;
}

}  // namespace

LOADIMAGE_API int32_t LoadRGBBitmap(const char* fileName, int32_t* width, int32_t* height, int32_t* rowBytes,
                                    intptr_t* pixels, int32_t* handle) {
    return load(fileName, false, width, height, rowBytes, pixels, handle);
}

LOADIMAGE_API int32_t LoadRGBJPEG(const char* fileName, int32_t* width, int32_t* height, int32_t* rowBytes,
                                  intptr_t* pixels, int32_t* handle) {
    return load(fileName, true, width, height, rowBytes, pixels, handle);
}

LOADIMAGE_API int32_t CloseRGB(int32_t handle) {
    if (handle == 0) return 0;
    yx::gdi::HBITMAP bitmap = 0;
    {
        std::lock_guard<std::mutex> g(tableLock());
        auto it = bitmapsByDc().find(handle);
        if (it == bitmapsByDc().end()) return 0;
        bitmap = it->second;
        bitmapsByDc().erase(it);
    }
    // The DC goes first: a bitmap still selected into a DC cannot be deleted.
    yx::gdi::deleteDC(handle);
    yx::gdi::deleteObject(bitmap);
    return 1;
}
