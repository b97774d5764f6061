// What one step of a blinking button's fade costs the window thread on a real X display:
// a 120 x 28 area drawn anew and shown (the window layer's pass: the pump, the frame's
// composition and its way to the display), against a plain Xlib program on the same display
// doing the least a step needs (the area filled in its picture, put to its own window of the
// same size and flushed, its event queue looked at), interleaved in one run.
// The processor time of this thread counts (what the program spends while it rests), not
// the wait for the display's next refresh, which both sides sleep outside the timing.
//
// Needs an X display (for example `xvfb-run -a -s "-screen 0 1280x1024x24" present_bench`);
// elsewhere it reports an error and times nothing.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/gui.h"

namespace {

using namespace yx::gui;
namespace gdi = yx::gdi;

constexpr int kWidth = 800, kHeight = 600;
constexpr Rect kButton{40, 50, 160, 78};
constexpr int kFadeSteps = 24;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool onX11() {
    const char* display = std::getenv("DISPLAY");
    const char* driver = SDL_GetCurrentVideoDriver();
    return display && *display && driver && std::string(driver) == "x11";
}

void BM_FadeStepShown(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!initialize(BackendKind::Sdl) || isHeadless() || !onX11()) {
        state.SkipWithError("SDL's X11 video could not start");
        shutdown();
        return;
    }
    CreateParams p;
    p.rect = {0, 0, kWidth, kHeight};
    p.style = WS_POPUP | WS_VISIBLE;
    p.caption = "fade";
    const HWND top = createWindow(p);
    gdi::fillSolid(screenDC(top), {0, 0, kWidth, kHeight}, gdi::rgb(20, 40, 60));
    // The plain program: its own connection, window and picture.
    Display* x = XOpenDisplay(nullptr);
    if (!top || !x) {
        state.SkipWithError("no window");
        if (x) XCloseDisplay(x);
        shutdown();
        return;
    }
    const Window plain = XCreateSimpleWindow(x, DefaultRootWindow(x), kWidth, 0, kWidth, kHeight, 0, 0, 0);
    XSelectInput(x, plain, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
    XMapWindow(x, plain);
    const GC gc = XCreateGC(x, plain, 0, nullptr);
    std::vector<uint32_t> picture(size_t(kWidth) * kHeight, 0x14283Cu);
    XImage* image = XCreateImage(x, DefaultVisual(x, DefaultScreen(x)), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(picture.data()), kWidth, kHeight, 32, kWidth * 4);
    // Both windows shown and their first frames out.
    for (int i = 0; i < 20; ++i) {
        pumpOnce();
        XPutImage(x, plain, gc, image, 0, 0, 0, 0, kWidth, kHeight);
        XSync(x, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    double ours = 0, plainCpu = 0;
    int step = 0;
    for (auto _ : state) {
        const auto level = static_cast<uint8_t>(255 * (step % (kFadeSteps + 1)) / kFadeSteps);
        ++step;
        // The layer presents at most once a refresh: the wait for it is not the step's cost.
        if (const int64_t due = frameDueInMs(top); due > 0) std::this_thread::sleep_for(std::chrono::milliseconds(due));
        const double t0 = threadCpuSeconds();
        gdi::fillSolid(screenDC(top), kButton, gdi::rgb(level, uint8_t(255 - level), 90));
        pumpOnce();
        const double t1 = threadCpuSeconds();
        const uint32_t colour = uint32_t(level) << 16 | uint32_t(255 - level) << 8 | 90;
        for (int32_t y = kButton.top; y < kButton.bottom; ++y)
            std::fill_n(picture.begin() + y * kWidth + kButton.left, kButton.width(), colour);
        XPutImage(x, plain, gc, image, kButton.left, kButton.top, kButton.left, kButton.top, kButton.width(),
                  kButton.height());
        XFlush(x);
        while (XPending(x) > 0) {  // a pass of the plain program looks at its events
            XEvent e;
            XNextEvent(x, &e);
        }
        const double t2 = threadCpuSeconds();
        ours += t1 - t0;
        plainCpu += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    const double n = double(state.iterations());
    state.counters["cpu_us_per_step"] = n > 0 ? ours / n * 1e6 : 0;
    state.counters["plain_xlib_cpu_us_per_step"] = n > 0 ? plainCpu / n * 1e6 : 0;
    state.counters["cpu_vs_plain_xlib"] = plainCpu > 0 ? ours / plainCpu : 0;
    image->data = nullptr;  // the picture is the vector's
    XDestroyImage(image);
    XFreeGC(x, gc);
    XDestroyWindow(x, plain);
    XCloseDisplay(x);
    shutdown();
}
BENCHMARK(BM_FadeStepShown)->UseManualTime()->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
