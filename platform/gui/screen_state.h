// What the window layer tells of its own thread beyond drawing: whether the user-interface
// thread still serves its messages (read from any thread).
#pragma once

#include <cstdint>

namespace yx::gui {

// Grows with every pump on the user-interface thread, in any loop (the main loop's, a modal
// one, a long export's): another thread reads from it that the user-interface thread still
// serves its messages.
uint64_t uiPumpCount();

}  // namespace yx::gui
