// The program's name for the dispatch ids the control publishes in its own header.
#pragma once

#include "outside/Yx_panctrl/pan_knob_dispatch.h"

namespace yx::core {
namespace panctrl = ::yx::ctl::panctrl;
}  // namespace yx::core
