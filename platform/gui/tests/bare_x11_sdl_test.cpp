// The real window layer on a bare X display (xvfb_bare.sh), as in a session whose window
// manager starts after the program: where the X input focus goes when a window that never
// takes it (a tooltip) shows, is given the focus all the same, and hides (with no window
// manager SDL gives every window it maps the focus); and what a borderless window tells the
// window manager that comes later. With a window manager's mark on the display at the start
// (SDL then leaves the focus alone), a tooltip shown and hidden again and again does not ask
// the X server for the focus each time. Frames drawn in small steps (a fade) reach the
// display pixel for pixel, as the server itself shows them. On SDL's dummy driver the tests
// skip.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/x11_native.h"
#include "platform/gui/x11_presenter.h"
#include "platform/sys/tests/eventually.h"

namespace yx::gui {
namespace {

using yx::testing::eventually;

constexpr Rect kMainRect{100, 100, 500, 400};
constexpr Rect kTipRect{150, 150, 250, 170};

class BareX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!std::getenv("DISPLAY") || !driver || std::string(driver) != "x11") GTEST_SKIP() << "needs an X display (xvfb_bare.sh)";
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
        if (windowManagerMark()) markWindowManager();
        ASSERT_TRUE(initialize(BackendKind::Sdl));
        if (isHeadless()) GTEST_SKIP() << "SDL video could not start";

        CreateParams m;
        m.rect = kMainRect;
        m.style = WS_POPUP | WS_VISIBLE;
        m.caption = "main";
        main_ = createWindow(m);
        ASSERT_NE(main_, 0);
        CreateParams t;
        t.rect = kTipRect;
        t.owner = main_;
        t.style = WS_POPUP;
        t.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        t.caption = "tip";
        tip_ = createWindow(t);
        ASSERT_NE(tip_, 0);
        // The main window shown and holding the focus (with no window manager SDL gives it;
        // under a window manager's mark, given here as a window manager would).
        ASSERT_TRUE(eventually([&] {
            pumpOnce();
            if ((mainX_ = nativeAt(kMainRect)) != 0 && windowManagerMark()) {
                XSetInputFocus(x_, mainX_, RevertToParent, CurrentTime);
                XSync(x_, False);
            }
            return mainX_ != 0 && focus() == mainX_;
        })) << "the main window never got the focus";
    }
    void TearDown() override {
        shutdown();
        if (x_ && markWindow_) {
            XDeleteProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False));
            XDestroyWindow(x_, markWindow_);
        }
        if (x_) XCloseDisplay(x_);
    }
    // True for a display that carries a window manager's mark when SDL starts.
    virtual bool windowManagerMark() const { return false; }
    // The mark a window manager that follows the desktop conventions leaves: a window of its
    // own named on the root window and on itself. SDL reads it at its start.
    void markWindowManager() {
        markWindow_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
        const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
        for (::Window on : {DefaultRootWindow(x_), markWindow_})
            XChangeProperty(x_, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&markWindow_), 1);
        XSync(x_, False);
    }
    // The mapped top-level X window with exactly this place and size.
    ::Window nativeAt(const Rect& r) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        ::Window found = 0;
        if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n)) return 0;
        for (unsigned int i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable && a.x == r.left && a.y == r.top &&
                a.width == r.width() && a.height == r.height())
                found = children[i];
        }
        if (children) XFree(children);
        return found;
    }
    ::Window focus() {
        ::Window f = 0;
        int revert = 0;
        XGetInputFocus(x_, &f, &revert);
        return f;
    }
    void showTip() {
        showWindow(tip_, SW_SHOW);
        ASSERT_TRUE(eventually([&] {
            pumpOnce();
            return (tipX_ = nativeAt(kTipRect)) != 0;
        })) << "the tooltip is not mapped";
    }
    ::Display* x_ = nullptr;
    HWND main_ = 0, tip_ = 0;
    ::Window mainX_ = 0, tipX_ = 0, markWindow_ = 0;
};

TEST_F(BareX11, AShownTooltipLeavesTheFocusWithTheMainWindow) {
    showTip();
    EXPECT_EQ(focus(), mainX_) << "the tooltip took the focus as it showed";
    // And a hide and a second show leave it there too.
    showWindow(tip_, SW_HIDE);
    showTip();
    EXPECT_EQ(focus(), mainX_) << "the tooltip took the focus as it showed again";
}

TEST_F(BareX11, ATooltipGivenTheFocusPassesItBack) {
    showTip();
    // Given the focus from outside, as a window manager or a click might.
    XSetInputFocus(x_, tipX_, RevertToNone, CurrentTime);
    XSync(x_, False);
    EXPECT_TRUE(eventually([&] {
        pumpOnce();
        return focus() == mainX_;
    })) << "the tooltip kept the focus";
}

TEST_F(BareX11, ATooltipHiddenWhileItHoldsTheFocusHandsItToItsOwner) {
    showTip();
    XSetInputFocus(x_, tipX_, RevertToNone, CurrentTime);
    XSync(x_, False);
    // Hidden before the program heard of the focus change: the server's word counts.
    showWindow(tip_, SW_HIDE);
    EXPECT_EQ(focus(), mainX_) << "the focus went with the hidden tooltip";
}

// Under a window manager the tooltip shows and hides as often as the pointer rests without
// a round trip to the X server for the focus each time: only its first show asks (two
// questions, which tell that mapping leaves the focus alone).
class BareX11UnderAWindowManager : public BareX11 {
  protected:
    bool windowManagerMark() const override { return true; }
};

TEST_F(BareX11UnderAWindowManager, ATooltipShownAgainAndAgainAsksForTheFocusOnlyAtItsFirstShow) {
    constexpr int kShows = 6;
    const uint64_t asked = detail::x11FocusQueries();
    for (int i = 0; i < kShows; ++i) {
        showTip();
        EXPECT_EQ(focus(), mainX_) << "show " << i << ": the tooltip took the focus";
        showWindow(tip_, SW_HIDE);
        ASSERT_TRUE(eventually([&] {
            pumpOnce();
            return nativeAt(kTipRect) == 0;
        })) << "the tooltip is still mapped";
    }
    EXPECT_LE(detail::x11FocusQueries() - asked, 2u) << "the X server was asked for the focus at every show or hide";
    EXPECT_EQ(focus(), mainX_);
}

// The full-screen main window is borderless: a window manager that starts later must leave
// it without a frame, or the page moves down under a title bar and every click lands a bar
// too high. The window carries the decorations hint (flags: decorations; decorations: none).
TEST_F(BareX11, ABorderlessWindowAsksAWindowManagerThatComesLaterForNoFrame) {
    const Atom hints = XInternAtom(x_, "_MOTIF_WM_HINTS", True);
    ASSERT_NE(hints, static_cast<Atom>(None)) << "the display does not know the decorations hint";
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(x_, mainX_, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after, &data), Success);
    ASSERT_NE(data, nullptr) << "the borderless window carries no decorations hint";
    ASSERT_EQ(format, 32);
    ASSERT_GE(count, 3u);
    const auto* words = reinterpret_cast<const unsigned long*>(data);
    constexpr unsigned long kDecorationsFlag = 1ul << 1;
    EXPECT_NE(words[0] & kDecorationsFlag, 0u);
    EXPECT_EQ(words[2], 0u) << "decorations asked for";
    XFree(data);
}

// What the X server shows of a window, as 0x00RRGGBB rows, read over the test's own
// connection.
std::vector<uint32_t> displayed(::Display* x, ::Window w, int32_t width, int32_t height) {
    std::vector<uint32_t> out;
    XImage* img = XGetImage(x, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) return out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x0 = 0; x0 < width; ++x0) out.push_back(static_cast<uint32_t>(XGetPixel(img, x0, y)) & 0xFFFFFFu);
    XDestroyImage(img);
    return out;
}

// A blinking button's fade is a run of small changes, one a frame: every step reaches the
// display as drawn, pixel for pixel over the whole window, and the areas around it stay as
// they were. Steps of two areas at once and an area past the window's edge too. A window
// destroyed just after its frame went out takes nothing down with it.
TEST_F(BareX11, EveryStepOfAFadeReachesTheDisplayPixelForPixel) {
    const int32_t width = kMainRect.width(), height = kMainRect.height();
    std::vector<uint32_t> expected(static_cast<size_t>(width) * static_cast<size_t>(height));
    auto fill = [&](const Rect& r, uint8_t red, uint8_t green, uint8_t blue) {
        gdi::fillSolid(screenDC(main_), r, gdi::rgb(red, green, blue));
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
                expected[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    };
    size_t differing = 0;
    auto shown = [&] {
        return eventually([&] {
            pumpOnce();
            const std::vector<uint32_t> d = displayed(x_, mainX_, width, height);
            if (d.size() != expected.size()) return false;
            differing = 0;
            for (size_t i = 0; i < d.size(); ++i) differing += d[i] != expected[i];
            return differing == 0;
        });
    };
    const uint64_t errorsBefore = detail::X11Presenter::absorbedErrors();
    fill({0, 0, width, height}, 20, 40, 60);
    fill({0, 0, width / 2, height / 2}, 200, 180, 160);
    ASSERT_TRUE(shown()) << "the first frame: " << differing << " pixels differ";

    struct Step {
        const char* what;
        std::vector<Rect> areas;
    };
    const Rect button{40, 50, 160, 78};
    const std::vector<Step> steps = {
        {"one button", {button}},
        {"two buttons at once", {button, {250, 200, 370, 228}}},
        {"a button past the window's edge", {{340, 280, 460, 308}}},
        {"a one-pixel step", {{0, 0, 1, 1}}},
    };
    constexpr int kFadeSteps = 24;
    for (const Step& s : steps) {
        for (int k = 0; k <= kFadeSteps; ++k) {
            SCOPED_TRACE(std::string(s.what) + ", step " + std::to_string(k));
            const auto level = static_cast<uint8_t>(255 * k / kFadeSteps);
            for (const Rect& r : s.areas) fill(r, level, static_cast<uint8_t>(255 - level), 90);
            ASSERT_TRUE(shown()) << differing << " pixels differ";
        }
    }

    // A window with a frame on its way, destroyed at once.
    showTip();
    gdi::fillSolid(screenDC(tip_), {0, 0, kTipRect.width(), kTipRect.height()}, gdi::rgb(1, 2, 3));
    pumpOnce();
    destroyWindow(tip_);
    tip_ = 0;
    fill(button, 9, 8, 7);
    EXPECT_TRUE(shown()) << "after a window went: " << differing << " pixels differ";
    EXPECT_EQ(detail::X11Presenter::absorbedErrors(), errorsBefore) << "a request named a window that was gone";
}

// SDL's own connection to the display, the one the layer's windows live on.
::Display* programConnection() {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (w && SDL_GetWindowWMInfo(w, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) return info.info.x11.display;
    }
    return nullptr;
}

bool readable(::Display* d) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// A pass looks at the display once and pumps only when something may have come: a key the
// server sent is taken by the very next pass once it reached the program's connection, also
// when a round trip on that connection read it off the socket into Xlib's queue first.
TEST_F(BareX11, AKeyThatReachedTheConnectionIsTakenByTheNextPass) {
    ::Display* program = programConnection();
    ASSERT_NE(program, nullptr);
    const int keycode = XKeysymToKeycode(x_, XK_a);
    ASSERT_NE(keycode, 0);
    for (const bool readByARoundTrip : {false, true}) {
        for (const bool down : {true, false}) {
            SCOPED_TRACE(std::string(readByARoundTrip ? "read by a round trip, " : "on the socket, ") +
                         (down ? "press" : "release"));
            ASSERT_TRUE(eventually([&] {
                pumpOnce();
                return !readable(program) && XEventsQueued(program, QueuedAlready) == 0;
            })) << "the program's connection never fell quiet";
            XEvent e{};
            e.xkey.type = down ? KeyPress : KeyRelease;
            e.xkey.display = x_;
            e.xkey.window = mainX_;
            e.xkey.root = DefaultRootWindow(x_);
            e.xkey.same_screen = True;
            e.xkey.keycode = static_cast<unsigned int>(keycode);
            ASSERT_NE(XSendEvent(x_, mainX_, True, down ? KeyPressMask : KeyReleaseMask, &e), 0);
            XSync(x_, False);
            ASSERT_TRUE(eventually([&] { return readable(program); })) << "the key never reached the program";
            if (readByARoundTrip) {
                XSync(program, False);
                ASSERT_FALSE(readable(program));
            }
            pumpOnce();
            EXPECT_EQ(isKeyDown('A'), down);
        }
    }
}

// What SDL does on its own time still happens while the display is quiet: a signal to end
// becomes the layer's quit.
TEST_F(BareX11, ASignalToEndBecomesTheQuitWhileTheDisplayIsQuiet) {
    clearQuit();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(eventually([&] {
        pumpOnce();
        return quitRequested();
    })) << "the signal never became the quit";
    clearQuit();
}

}  // namespace
}  // namespace yx::gui
