// What the program tests that drive a modal window share: a watcher that acts on the first
// shown top-level window of a class from a timer (timers run inside modal loops too), and
// the child control of a dialog by its id.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/gui/gui.h"
#include "platform/gui/widgets.h"

namespace yx::app::testing {

// Acts on the shown top-level window of a class that has the focus, from a timer of a hidden
// window. The act either returns nothing (the watch ends) or a bool: false when the window is
// not ready yet (say, not laid out) or more of its kind are awaited, so the watch goes on.
struct WindowWatcher {
    gui::HWND helper = 0;
    std::string className;
    std::function<bool(gui::HWND)> act;
    bool done = false;
    // How often the timer looks; a watch that times what the user waits for looks each
    // millisecond.
    uint32_t periodMs = 10;

    WindowWatcher() = default;
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;
    ~WindowWatcher() {
        if (helper && gui::isWindow(helper)) gui::destroyWindow(helper);
    }

    template <class Act>
    void start(std::string cls, Act fn) {
        className = std::move(cls);
        if constexpr (std::is_void_v<std::invoke_result_t<Act&, gui::HWND>>)
            act = [f = std::move(fn)](gui::HWND w) mutable {
                f(w);
                return true;
            };
        else
            act = std::move(fn);
        done = false;
        if (!helper) {
            gui::CreateParams p;
            p.rect = {0, 0, 4, 4};
            p.style = gui::WS_POPUP;
            p.proc = [this](gui::HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
                if (m == gui::WM_TIMER) look();
                return gui::defaultProc(h, m, wp, lp);
            };
            helper = gui::createWindow(p);
        }
        gui::setTimer(helper, 1, periodMs);
    }
    void look() {
        const gui::HWND focus = gui::getFocus();
        const gui::HWND w = focus ? gui::topLevelOf(focus) : 0;
        if (done || !w || gui::className(w) != className || !gui::isVisible(w)) return;
        // Ended before the act, which may run a modal loop of its own that serves this timer.
        done = true;
        gui::killTimer(helper, 1);
        if (act(w)) return;
        done = false;
        gui::setTimer(helper, 1, periodMs);
    }
};

inline gui::HWND childWithId(gui::HWND w, int id) {
    for (gui::HWND c : gui::children(w))
        if (gui::widgets::controlId(c) == id) return c;
    return 0;
}

}  // namespace yx::app::testing
