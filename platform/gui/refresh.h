// The display's refresh period, for those who pace a moving picture by it.
#pragma once

#include <cstdint>

namespace yx::gui {

// Milliseconds between two refreshes of the display; 0 where the display has no refresh
// (headless without one set): there every change can be shown at once.
int64_t refreshPeriodMs();

}  // namespace yx::gui
