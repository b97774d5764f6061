// The cross-fade buffer of the running program: the drawing library zul32cl1's swap context,
// into which GFX_AnimationPhase mixes two areas of a picture the engine loaded.
#pragma once

#include <memory>

#include "app/ui/draw/blend_port.h"

namespace yx::app {

std::unique_ptr<ui::draw::BlendPort> libraryBlend();

}  // namespace yx::app
