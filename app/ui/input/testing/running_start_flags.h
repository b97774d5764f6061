// Start-up flags for tests and benchmarks of the routing: the given flags, and a program that
// is running (no shut-down begun, a press during one does nothing).
#pragma once

#include "app/ui/input/mouse_routing.h"

namespace yx::ui::input {

inline StartFlags runningStartFlags(bool& splash, bool& firstActivation, bool& startFertig) {
    return StartFlags{&splash, &firstActivation, &startFertig, [] {}, [] { return false; }, [] { return false; }};
}

}  // namespace yx::ui::input
