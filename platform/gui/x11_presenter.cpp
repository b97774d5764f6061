// Kept out of unity batches: Xlib's macros (None, Bool, Status, True ...) would leak into
// the sources compiled beside it.
#include "platform/gui/x11_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/gui/x11_native.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(YX_GUI_X11)
#define YX_PRESENTER_X11 1
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace yx::gui::detail {

namespace {

std::atomic<uint64_t> absorbed{0};

}  // namespace

uint64_t X11Presenter::absorbedErrors() { return absorbed.load(std::memory_order_relaxed); }

#ifdef YX_PRESENTER_X11

namespace {

// The connections of presenters: their errors are counted and dropped, any other display's
// go on to the handler that was there before (SDL's, then Xlib's, which ends the process).
// Both live as long as the process: a display server that goes away while the program ends
// calls the handler from exit(), after the static objects have been destroyed.
std::mutex& ownLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::set<Display*>& ownDisplays() {
    static auto* s = new std::set<Display*>;
    return *s;
}
XErrorHandler previousHandler = nullptr;

int onError(Display* d, XErrorEvent* e) {
    bool own;
    {
        std::lock_guard<std::mutex> g(ownLock());
        own = ownDisplays().count(d) != 0;
    }
    if (own) {
        absorbed.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    return previousHandler ? previousHandler(d, e) : 0;
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(onError); });
}

}  // namespace

struct X11Presenter::State {
    Display* display = nullptr;
    Display* sdlDisplay = nullptr;
    struct Target {
        GC gc = nullptr;
        int depth = 0;
    };
    std::map<uint64_t, Target> targets;
};

std::unique_ptr<X11Presenter> X11Presenter::open(const X11Connection& sdl) {
    if (!sdl.display) return nullptr;
    Display* sdlDisplay = static_cast<Display*>(sdl.display);
    Display* d = XOpenDisplay(DisplayString(sdlDisplay));
    if (!d) return nullptr;
    // The frame's words go as they are: the server must take 32-bit pixels, low byte first.
    bool fits = ImageByteOrder(d) == LSBFirst;
    int n = 0;
    if (XPixmapFormatValues* f = XListPixmapFormats(d, &n)) {
        bool found = false;
        for (int i = 0; i < n; ++i)
            if (f[i].depth == 24) found = f[i].bits_per_pixel == 32;
        fits = fits && found;
        XFree(f);
    } else {
        fits = false;
    }
    if (!fits) {
        XCloseDisplay(d);
        return nullptr;
    }
    installHandler();
    {
        std::lock_guard<std::mutex> g(ownLock());
        ownDisplays().insert(d);
    }
    auto s = std::make_unique<State>();
    s->display = d;
    s->sdlDisplay = sdlDisplay;
    return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(s)));
}

X11Presenter::X11Presenter(std::unique_ptr<State> s) : s_(std::move(s)) {}

X11Presenter::~X11Presenter() {
    for (auto& [w, t] : s_->targets) XFreeGC(s_->display, t.gc);
    // Every error still on its way arrives while the handler knows the connection.
    XSync(s_->display, False);
    {
        std::lock_guard<std::mutex> g(ownLock());
        ownDisplays().erase(s_->display);
    }
    XCloseDisplay(s_->display);
}

bool X11Presenter::attach(uint64_t window) {
    if (!window) return false;
    detach(window);
    // The window was made on SDL's connection: the server must have it before this one names it.
    XSync(s_->sdlDisplay, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(s_->display, static_cast<::Window>(window), &a) || !a.visual) return false;
    const Visual* v = a.visual;
    if (a.depth != 24 || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) return false;
    GC gc = XCreateGC(s_->display, static_cast<::Window>(window), 0, nullptr);
    if (!gc) return false;
    s_->targets[window] = State::Target{gc, a.depth};
    return true;
}

void X11Presenter::detach(uint64_t window) {
    auto it = s_->targets.find(window);
    if (it == s_->targets.end()) return;
    XFreeGC(s_->display, it->second.gc);
    s_->targets.erase(it);
    // The frames sent are drawn before SDL destroys the window: no request of this connection
    // names a window that is gone.
    XSync(s_->display, False);
}

void X11Presenter::put(uint64_t window, const void* bits, int32_t width, int32_t height, size_t stride,
                       const std::vector<Area>& areas) {
    auto it = s_->targets.find(window);
    if (it == s_->targets.end() || !bits || width <= 0 || height <= 0) return;
    XImage img{};
    img.width = width;
    img.height = height;
    img.xoffset = 0;
    img.format = ZPixmap;
    img.data = static_cast<char*>(const_cast<void*>(bits));
    img.byte_order = LSBFirst;
    img.bitmap_unit = 32;
    img.bitmap_bit_order = LSBFirst;
    img.bitmap_pad = 32;
    img.depth = it->second.depth;
    img.bytes_per_line = static_cast<int>(stride);
    img.bits_per_pixel = 32;
    img.red_mask = 0xFF0000;
    img.green_mask = 0xFF00;
    img.blue_mask = 0xFF;
    if (!XInitImage(&img)) return;
    const ::Window w = static_cast<::Window>(window);
    for (const Area& a : areas) {
        const int32_t x0 = std::max(a.x, 0), y0 = std::max(a.y, 0);
        const int32_t x1 = std::min(a.x + a.width, width), y1 = std::min(a.y + a.height, height);
        if (x1 <= x0 || y1 <= y0) continue;
        XPutImage(s_->display, w, it->second.gc, &img, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                  static_cast<unsigned>(y1 - y0));
    }
    XFlush(s_->display);
}

std::vector<uint32_t> X11Presenter::capture(uint64_t window, int32_t width, int32_t height) {
    std::vector<uint32_t> out;
    if (!s_->targets.count(window) || width <= 0 || height <= 0) return out;
    XImage* img = XGetImage(s_->display, static_cast<::Window>(window), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) return out;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFFu;
    XDestroyImage(img);
    return out;
}

#else

struct X11Presenter::State {};

std::unique_ptr<X11Presenter> X11Presenter::open(const X11Connection&) { return nullptr; }
X11Presenter::X11Presenter(std::unique_ptr<State> s) : s_(std::move(s)) {}
X11Presenter::~X11Presenter() = default;
bool X11Presenter::attach(uint64_t) { return false; }
void X11Presenter::detach(uint64_t) {}
void X11Presenter::put(uint64_t, const void*, int32_t, int32_t, size_t, const std::vector<Area>&) {}
std::vector<uint32_t> X11Presenter::capture(uint64_t, int32_t, int32_t) { return {}; }

#endif

}  // namespace yx::gui::detail
