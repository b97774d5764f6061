// What the SDL backend asks of the X server itself. The input focus: SDL learns of a focus
// change only when the server's FocusIn reaches its queue, so what SDL believes can lag
// behind: these ask the server (one round trip on SDL's own connection, after every request
// SDL made). On another video driver every answer is "unknown" and nothing is done.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace yx::gui::detail {

// The native window that holds the X input focus; 0 when none of SDL's windows does or the
// driver is not X11.
uint64_t x11FocusWindow(SDL_Window* any);
// How many times the program asked the X server where the focus is (one round trip each).
uint64_t x11FocusQueries();
// The native X window of an SDL window (0 when not on X11).
uint64_t x11WindowOf(SDL_Window* w);
// Gives the X input focus to a native window at once (reverting to its parent when it goes).
void x11GiveFocus(SDL_Window* any, uint64_t window);
// Makes sure the display knows the atom that carries a window's decorations
// (_MOTIF_WM_HINTS). SDL marks a borderless window with it only when the atom exists, which
// it does once a window manager ran on the display; a window manager that starts after the
// program would otherwise frame the full-screen main window with a title bar and shift the
// whole page down. Call before the first window is made; nothing on another driver.
void x11PrepareWindowHints();

// What tells, without a request and without reading, whether SDL's X connection may hold
// input: the connection's file descriptor, the number of the next request (it moves whenever
// anything sends a request on the connection, and a reply may bring events along that Xlib
// or XCB then keep) and the events Xlib has read but not handed out. The two counts are read
// without the display's lock: call them on the thread that uses SDL's video.
struct X11Connection {
    void* display = nullptr;  // Xlib's Display; null when the driver is not X11
    int fd = -1;
};
X11Connection x11ConnectionOf(SDL_Window* w);
uint64_t x11NextRequest(const X11Connection& c);
int x11QueuedEvents(const X11Connection& c);

}  // namespace yx::gui::detail
