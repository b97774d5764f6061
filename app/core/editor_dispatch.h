// The program's name for the dispatch ids the control publishes in its own header.
#pragma once

#include "editorctrl/control/editor_dispatch.h"

namespace yx::core {
namespace editor = ::yx::ctl::editorctrl;
}  // namespace yx::core
