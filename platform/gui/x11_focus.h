// The X input focus as the X server holds it, for the SDL backend. SDL learns of a focus
// change only when the server's FocusIn reaches its queue, so what SDL believes can lag
// behind: these ask the server itself (one round trip on SDL's own connection, after every
// request SDL made). On another video driver every answer is "unknown" and nothing is done.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace yx::gui::detail {

// The native window that holds the X input focus; 0 when none of SDL's windows does or the
// driver is not X11.
uint64_t x11FocusWindow(SDL_Window* any);
// The native X window of an SDL window (0 when not on X11).
uint64_t x11WindowOf(SDL_Window* w);
// Gives the X input focus to a native window at once (reverting to its parent when it goes).
void x11GiveFocus(SDL_Window* any, uint64_t window);

}  // namespace yx::gui::detail
