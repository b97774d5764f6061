#include "app/main/library_blend.h"

#include <algorithm>

#include "outside/zul32cl1/zul32cl1.h"

namespace yx::app {
namespace {

// The engine's picture slot keeps the 40-byte bitmap info header right before the colour
// table; the library takes the header followed by the table.
constexpr intptr_t kInfoHeaderBytes = 40;

class LibraryBlend : public ui::draw::BlendPort {
  public:
    int32_t GFX_AnimationSwapInit(int32_t width, int32_t height) override {
        const int32_t dc = ::GFX_AnimationSwapInit(width, height);
        if (dc != 0) {
            dc_ = dc;
            width_ = std::max(width_, width);
            height_ = std::max(height_, height);
        }
        return dc;
    }

    void GFX_AnimationPhase(const ui::draw::PictureSet& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t cw, int32_t ch, int32_t percent) override {
        if (cw <= 0 || ch <= 0 || picture.hdc == 0 || picture.bits == 0 || picture.colors == 0) return;
        // The buffer grows when asked for more than it holds.
        if ((dc_ == 0 || cw > width_ || ch > height_) &&
            GFX_AnimationSwapInit(std::max(cw, width_), std::max(ch, height_)) == 0)
            return;
        ::GFX_AnimationPhase(reinterpret_cast<const void*>(picture.bits), picture.width, picture.height,
                             reinterpret_cast<const void*>(picture.colors - kInfoHeaderBytes), x1, y1, x2, y2, cw,
                             ch, percent);
    }

    int32_t bufferDC() const override { return dc_; }

  private:
    int32_t dc_ = 0, width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<ui::draw::BlendPort> libraryBlend() { return std::make_unique<LibraryBlend>(); }

}  // namespace yx::app
