#include "app/main/library_blend.h"


#include "outside/zul32cl1/zul32cl1.h"

namespace yx::app {
namespace {

// The drawing library's cross-fade buffer: GFX_AnimationPhase mixes the two looks straight
// from the loaded picture's pixels and bitmap info (the picture slot keeps its 40-byte
// info header just before the colour table). A picture without pixels or info (not loaded
// through the engine) is mixed on the windows layer's own buffer instead.
class LibraryBlend : public ui::draw::BlendPort {
  public:
    int32_t GFX_AnimationSwapInit(int32_t width, int32_t height) override {
        dc_ = ::GFX_AnimationSwapInit(width, height);
        return dc_;
    }
    void GFX_AnimationPhase(const ui::draw::PictureSet& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t cw, int32_t ch, int32_t percent) override {
        constexpr intptr_t kInfoHeaderSize = 40;
        if (picture.bits == 0 || picture.colors < kInfoHeaderSize) {
            layer_->GFX_AnimationPhase(picture, x1, y1, x2, y2, cw, ch, percent);
            dc_ = layer_->bufferDC();
            return;
        }
        if (dc_ == 0 || dc_ == layer_->bufferDC()) dc_ = ::GFX_AnimationSwapInit(cw, ch);
        const auto* bits = reinterpret_cast<const void*>(picture.bits);
        const auto* info = reinterpret_cast<const void*>(picture.colors - kInfoHeaderSize);
        // The buffer grows when asked for more than it holds.
        if (::GFX_AnimationPhase(bits, picture.width, picture.height, info, x1, y1, x2, y2, cw, ch, percent) == 0 &&
            ::GFX_AnimationSwapInit(cw, ch) != 0)
            ::GFX_AnimationPhase(bits, picture.width, picture.height, info, x1, y1, x2, y2, cw, ch, percent);
    }
    int32_t bufferDC() const override { return dc_; }

  private:
    std::unique_ptr<ui::draw::BlendPort> layer_ = ui::draw::layerBlend();
    int32_t dc_ = 0;
};

}  // namespace

std::unique_ptr<ui::draw::BlendPort> libraryBlend() { return std::make_unique<LibraryBlend>(); }

}  // namespace yx::app
