/*
 * Cross-fades two areas of one picture into a private 32-bit buffer for the fades' steps.
 * GFX_AnimationSwapInit makes the buffer, a memory device context with a top-down 32-bit section
 * selected into it. GFX_AnimationPhase calls it on demand and writes each mixed step at the
 * buffer's top-left. The buffer's context is shared through bufferDC, and release undoes the setup
 * in reverse order. Pixels are read straight from 8-, 16-, 24- and 32-bit pictures when both areas
 * lie inside, and one pixel at a time through getColor otherwise.
 */
#include <algorithm>
#include <array>
#include <mutex>

#include "app/ui/draw/blend_port.h"
#include "platform/gui/draw/gdi.h"

namespace yx::ui::draw {
namespace {

class LayerBlend : public BlendPort {
  public:
    ~LayerBlend() override { release(); }

    // Any earlier buffer is released first, so its contents are lost. The result is the new
    // context, or 0 when a size is not positive or creation fails, leaving nothing allocated.
    int32_t GFX_AnimationSwapInit(int32_t width, int32_t height) override {
        release();
        if (width <= 0 || height <= 0) return 0;
        dc_ = gdi::createCompatibleDC();
        gdi::DibInfo info;
        info.width = width;
        info.height = -height;  // top-down
        info.bitCount = 32;
        bitmap_ = gdi::createDibSection(info);
        if (!dc_ || !bitmap_) {
            release();
            return 0;
        }
        old_ = gdi::selectObject(dc_, bitmap_);
        surface_ = gdi::dcSurface(dc_);
        return dc_;
    }

    // Mixes the area at (x1,y1) with the one at (x2,y2), both cw by ch, at percent weight of the
    // second.
    void GFX_AnimationPhase(const PictureSet& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cw,
                            int32_t ch, int32_t percent) override {
        if (cw <= 0 || ch <= 0 || picture.hdc == 0) return;
        // Example: a 100×50 buffer asked for 80×60 becomes 100×60.
        if (!surface_ || cw > surface_->width || ch > surface_->height) {
            // The swap buffer is made at the first phase (runtime state) and only grows.
            const int32_t w = std::max(cw, surface_ ? surface_->width : 0);
            const int32_t h = std::max(ch, surface_ ? surface_->height : 0);
            if (!GFX_AnimationSwapInit(w, h)) return;
        }
        percent = std::clamp(percent, 0, 100);
        // The end points need no mixing: 0 copies the first area as it is, and 100 copies the
        // second.
        if (percent == 0 || percent == 100) {
            const bool first = percent == 0;
            gdi::bitBlt(dc_, 0, 0, cw, ch, picture.hdc, first ? x1 : x2, first ? y1 : y2, gdi::SRCCOPY);
            return;
        }
        const gdi::SurfacePtr src = gdi::dcSurface(picture.hdc);
        // The source may not be the buffer itself, so scoped_lock never takes the same guard
        // twice.
        if (!src || src.get() == surface_.get()) return;
        std::scoped_lock lock(src->guard, surface_->guard);
        const uint32_t a = static_cast<uint32_t>(100 - percent), b = static_cast<uint32_t>(percent);
        // Rounds to the nearest value. At 25 percent, 200 and 100 give (200·75 + 100·25 + 50) /
        // 100 = 175.
        const auto mix = [a, b](uint32_t c1, uint32_t c2) { return (c1 * a + c2 * b + 50) / 100; };
        // Straight from the rows when both areas lie inside a 24- or 32-bit picture.
        const bool inside = x1 >= 0 && y1 >= 0 && x2 >= 0 && y2 >= 0 && x1 + cw <= src->width &&
                            x2 + cw <= src->width && y1 + ch <= src->height && y2 + ch <= src->height;
        // Source bytes run blue, green, red. The output packs red<<16 | green<<8 | blue and leaves
        // the top byte zero.
        if (inside && (src->bitCount == 24 || src->bitCount == 32)) {
            const size_t px = static_cast<size_t>(src->bitCount / 8);
            for (int32_t y = 0; y < ch; ++y) {
                const uint8_t* p1 = src->row(y1 + y) + static_cast<size_t>(x1) * px;
                const uint8_t* p2 = src->row(y2 + y) + static_cast<size_t>(x2) * px;
                auto* out = reinterpret_cast<uint32_t*>(surface_->row(y));
                for (int32_t x = 0; x < cw; ++x, p1 += px, p2 += px)
                    out[x] = (mix(p1[2], p2[2]) << 16) | (mix(p1[1], p2[1]) << 8) | mix(p1[0], p2[0]);
            }
            return;
        }
        // The same for a picture with a colour table, through the table's colours.
        if (inside && src->bitCount == 8) {
            // The table is converted once per call rather than once per pixel.
            std::array<gdi::ColorRef, 256> colours{};
            for (uint32_t i = 0; i < 256; ++i) colours[i] = src->rawToColor(i);
            for (int32_t y = 0; y < ch; ++y) {
                const uint8_t* p1 = src->row(y1 + y) + x1;
                const uint8_t* p2 = src->row(y2 + y) + x2;
                auto* out = reinterpret_cast<uint32_t*>(surface_->row(y));
                for (int32_t x = 0; x < cw; ++x) {
                    const gdi::ColorRef c1 = colours[p1[x]], c2 = colours[p2[x]];
                    out[x] = (mix(gdi::redOf(c1), gdi::redOf(c2)) << 16) |
                             (mix(gdi::greenOf(c1), gdi::greenOf(c2)) << 8) | mix(gdi::blueOf(c1), gdi::blueOf(c2));
                }
            }
            return;
        }
        // And for 16-bit pixels (5-5-5 or 5-6-5), widened as the picture's own colours.
        if (inside && src->bitCount == 16) {
            // In 5-6-5 pixels, green has six bits and red starts at bit 11. In 5-5-5 pixels, every
            // channel has five bits.
            const bool six = src->mask565;
            const auto colour = [six](uint32_t v) {
                const uint32_t r = six ? v >> 11 & 31 : v >> 10 & 31, b = v & 31;
                // Widening repeats the top bits, so the maximum maps to 255. For example, 31
                // becomes 248|7 and 63 becomes 252|3.
                const uint32_t g = six ? (v >> 5 & 63) << 2 | (v >> 5 & 63) >> 4 : (v >> 5 & 31) << 3 | (v >> 5 & 31) >> 2;
                return gdi::rgb(uint8_t(r << 3 | r >> 2), uint8_t(g), uint8_t(b << 3 | b >> 2));
            };
            for (int32_t y = 0; y < ch; ++y) {
                const auto* p1 = reinterpret_cast<const uint16_t*>(src->row(y1 + y)) + x1;
                const auto* p2 = reinterpret_cast<const uint16_t*>(src->row(y2 + y)) + x2;
                auto* out = reinterpret_cast<uint32_t*>(surface_->row(y));
                for (int32_t x = 0; x < cw; ++x) {
                    const gdi::ColorRef c1 = colour(p1[x]), c2 = colour(p2[x]);
                    out[x] = (mix(gdi::redOf(c1), gdi::redOf(c2)) << 16) |
                             (mix(gdi::greenOf(c1), gdi::greenOf(c2)) << 8) | mix(gdi::blueOf(c1), gdi::blueOf(c2));
                }
            }
            return;
        }
        // In the fallback, pixels outside the picture count as black.
        for (int32_t y = 0; y < ch; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(surface_->row(y));
            for (int32_t x = 0; x < cw; ++x) {
                const gdi::ColorRef c1 = src->contains(x1 + x, y1 + y) ? src->getColor(x1 + x, y1 + y) : 0;
                const gdi::ColorRef c2 = src->contains(x2 + x, y2 + y) ? src->getColor(x2 + x, y2 + y) : 0;
                out[x] = (mix(gdi::redOf(c1), gdi::redOf(c2)) << 16) | (mix(gdi::greenOf(c1), gdi::greenOf(c2)) << 8) |
                         mix(gdi::blueOf(c1), gdi::blueOf(c2));
            }
        }
    }

    int32_t bufferDC() const override { return dc_; }

  private:
    // The original object is selected back before the context is deleted, because a bitmap still
    // selected into a context cannot be freed. Afterwards all handles are zero, so a second call
    // does nothing.
    void release() {
        surface_.reset();
        if (dc_) {
            if (old_) gdi::selectObject(dc_, old_);
            gdi::deleteDC(dc_);
        }
        if (bitmap_) gdi::deleteObject(bitmap_);
        dc_ = bitmap_ = old_ = 0;
    }

    gdi::HDC dc_ = 0;
    gdi::HBITMAP bitmap_ = 0;
    gdi::HGDIOBJ old_ = 0;
    gdi::SurfacePtr surface_;
};

}  // namespace

// The caller owns the returned port. Its buffer stays empty until the first phase or an explicit
// GFX_AnimationSwapInit.
std::unique_ptr<BlendPort> layerBlend() {
    return std::make_unique<LayerBlend>();
}

}  // namespace yx::ui::draw
