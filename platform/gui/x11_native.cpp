// Kept out of unity batches: Xlib's macros (None, Bool, Status, True ...) would leak into
// the sources compiled beside it.
#include "platform/gui/x11_native.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

namespace yx::gui::detail {

namespace {

std::atomic<uint64_t> focusQueries{0};

#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
bool x11Info(SDL_Window* w, SDL_SysWMinfo& info) {
    if (!w) return false;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(w, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display;
}
#endif

}  // namespace

uint64_t x11WindowOf(SDL_Window* w) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
    SDL_SysWMinfo info;
    if (x11Info(w, info)) return info.info.x11.window;
#else
    (void)w;
#endif
    return 0;
}

uint64_t x11FocusWindow(SDL_Window* any) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
    SDL_SysWMinfo info;
    if (!x11Info(any, info)) return 0;
    ::Window focus = 0;
    int revert = 0;
    focusQueries.fetch_add(1, std::memory_order_relaxed);
    XGetInputFocus(info.info.x11.display, &focus, &revert);
    // None and PointerRoot name no window.
    return focus == None || focus == PointerRoot ? 0 : focus;
#else
    (void)any;
    return 0;
#endif
}

uint64_t x11FocusQueries() { return focusQueries.load(std::memory_order_relaxed); }

void x11GiveFocus(SDL_Window* any, uint64_t window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
    SDL_SysWMinfo info;
    if (!window || !x11Info(any, info)) return;
    XSetInputFocus(info.info.x11.display, static_cast<::Window>(window), RevertToParent, CurrentTime);
    XFlush(info.info.x11.display);
#else
    (void)any;
    (void)window;
#endif
}

void x11PrepareWindowHints() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return;
    // A connection of our own for the one request: atoms live as long as the server.
    ::Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XCloseDisplay(d);
#endif
}

X11Connection x11ConnectionOf(SDL_Window* w) {
    X11Connection c;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
    SDL_SysWMinfo info;
    if (!x11Info(w, info)) return c;
    c.display = info.info.x11.display;
    c.fd = ConnectionNumber(info.info.x11.display);
#else
    (void)w;
#endif
    return c;
}

uint64_t x11NextRequest(const X11Connection& c) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
    // Read without taking the display's lock: the connection is used from this thread only.
    if (c.display) return NextRequest(static_cast<::Display*>(c.display));
#else
    (void)c;
#endif
    return 0;
}

int x11QueuedEvents(const X11Connection& c) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
    if (c.display) return QLength(static_cast<::Display*>(c.display));
#else
    (void)c;
#endif
    return 0;
}

}  // namespace yx::gui::detail
