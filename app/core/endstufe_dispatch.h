// The program's name for the dispatch ids the control publishes in its own header.
#pragma once

#include "controls/endstufe/endstufe_dispatch.h"

namespace yx::core {
namespace endstufe = ::yx::ctl::endstufe;
}  // namespace yx::core
