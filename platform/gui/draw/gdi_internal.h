// Objects behind the drawing handles; shared by the drawing sources only.
#pragma once

#include <atomic>
#include <memory>

#include "platform/gui/draw/gdi.h"

namespace yx::gdi::detail {

enum class Kind { Bitmap, Brush, Pen, Font };

struct FontRequest {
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
    FontRequest font;
};

// Locks one or two surfaces (in a deadlock-free order) for the length of a drawing call.
class SurfaceLock {
public:
    explicit SurfaceLock(const Surface& a, const Surface* b = nullptr) : a_(&a), b_(b && b != &a ? b : nullptr) {
        if (b_) std::lock(a_->guard, b_->guard);
        else a_->guard.lock();
    }
    ~SurfaceLock() {
        a_->guard.unlock();
        if (b_) b_->guard.unlock();
    }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    const Surface* a_;
    const Surface* b_;
};

std::mutex& targetLock();

struct DC {
    // The surface drawn on; read through target() since a window resize may swap it while
    // another thread draws.
    SurfacePtr target() const {
        std::lock_guard<std::mutex> g(targetLock());
        return target_;
    }
    void setTarget(SurfacePtr s) {
        std::lock_guard<std::mutex> g(targetLock());
        target_ = std::move(s);
    }
    SurfacePtr target_;
    // A window's DC tells its window each rectangle a drawing call touched, so the window
    // shows it; a memory or picture DC draws for nobody and has no such notice.
    bool window = false;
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
// The drawable area of a DC on surface t: its bounds intersected with the clip rectangle.
Rect drawBounds(const DC& d, const Surface& t);
void notify(const DC& d, const Rect& r);

}  // namespace yx::gdi::detail
