// The program's name for the dispatch ids the control publishes in its own header.
#pragma once

#include "controls/panbitmaps/pan_bitmaps_dispatch.h"

namespace yx::core {
namespace panbitmaps = ::yx::ctl::panbitmaps;
}  // namespace yx::core
