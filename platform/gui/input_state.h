// What the input routing knows beyond the messages a window gets: whether the press being
// routed is one a popup menu handed back, and how often a key went down.
#pragma once

#include <cstdint>

namespace yx::gui {

// A press outside an open popup menu closes the menu without a choice and then goes on to the
// window under it, as if the menu had not been there (the rest of its gesture with it). While
// that press is routed this names the menu it closed (0 for any other press): the button that
// opened that menu only closes it.
uint32_t routingHandedBackFrom();
// The number of the latest popup menu shown (counted from 1).
uint32_t lastMenuShown();

// How many times the key went down since the layer started (a key held and repeating counts
// once). A poller that keeps the count it saw last sees a press even when the key was released
// again before it looked, and takes nothing from anyone else.
uint32_t keyPressCount(int vk);

}  // namespace yx::gui
