// The cross-fade buffer of the sample drawing library: one memory device context into which
// a mixture of two areas of a loaded picture is composed (0 % shows the first area, 100 %
// the second). The page engine copies the composed rectangle from there into the window.
#pragma once

#include <cstdint>
#include <memory>

#include "app/ui/pages/page_ports.h"

namespace yx::ui::draw {

// A loaded picture as the engine's loader gives it (device context 0 = nothing loaded).
using PictureSet = pages::LoadedPicture;

class BlendPort {
  public:
    virtual ~BlendPort() = default;
    // GFX_AnimationSwapInit: makes the buffer; its device context (0 when it failed).
    virtual int32_t GFX_AnimationSwapInit(int32_t width, int32_t height) = 0;
    // GFX_AnimationPhase: composes cw x ch at (0, 0) of the buffer from (x1, y1) and
    // (x2, y2) of the picture; the buffer grows when asked for more than it holds.
    virtual void GFX_AnimationPhase(const PictureSet& picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    int32_t cw, int32_t ch, int32_t percent) = 0;
    // The buffer's device context (BlendPuffer).
    virtual int32_t bufferDC() const = 0;
};

// The buffer on the windows layer: a 32-bit memory picture; the phase mixes the two areas
// pixel by pixel (a straight copy at 0 and 100). The program mixes through the drawing
// library; this one serves pictures without slot pixels and the drawing's tests.
std::unique_ptr<BlendPort> layerBlend();

}  // namespace yx::ui::draw
