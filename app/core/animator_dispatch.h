// The program's name for the dispatch ids the control publishes in its own header.
#pragma once

#include "controls/animocx/animocx_dispatch.h"

namespace yx::core {
namespace animator = ::yx::ctl::animator;
}  // namespace yx::core
