// Objects behind the drawing handles; shared by the drawing sources only.
#pragma once

#include <atomic>
#include <memory>

#include "platform/gui/draw/gdi.h"

namespace yx::gdi::detail {

enum class Kind { Bitmap, Brush, Pen, Font };

struct FontSpec {
    int32_t height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    std::string face;
};

struct Object {
    Kind kind = Kind::Bitmap;
    bool stock = false;
    std::atomic<int> selections{0};  // how many DCs hold it
    SurfacePtr surface;              // bitmap pixels, or the 8x8 brush pattern
    ColorRef color = 0;              // solid brush / pen colour
    bool hollow = false;             // null brush, null pen
    int penWidth = 1;
    FontSpec font;
};

struct DC {
    SurfacePtr target;
    std::function<void(const Rect&)> onDraw;
    HBITMAP bitmap = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    ColorRef textColor = 0;
    ColorRef bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    std::optional<Rect> clip;
    int32_t posX = 0, posY = 0;
};

std::shared_ptr<Object> object(HGDIOBJ h);
std::shared_ptr<DC> dc(HDC h);
// The drawable area of a DC: its surface bounds intersected with the clip rectangle.
Rect drawBounds(const DC& d);
void notify(const DC& d, const Rect& r);

}  // namespace yx::gdi::detail
