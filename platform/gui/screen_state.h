// What the window layer tells of the screen and of its own thread beyond drawing: whether
// the screen shows a window as it is drawn, and whether the user-interface thread still
// serves its messages (read from any thread).
#pragma once

#include <cstdint>

#include "platform/gui/gui.h"

namespace yx::gui {

// Whether the screen shows the top-level window as it is drawn now: the window is shown, the
// display has put it on the screen (on a desktop the window manager does so a while after it
// is shown), and its latest change has been presented since.
bool shownOnScreen(HWND topLevel);

// Grows with every pump on the user-interface thread, in any loop (the main loop's, a modal
// one, a long export's): another thread reads from it that the user-interface thread still
// serves its messages.
uint64_t uiPumpCount();

}  // namespace yx::gui
