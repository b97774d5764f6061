// Answers the program's own skinned message box (the "Yx_Box" window) in program tests.
// The headless screen's scripted answers reach only the system message box; the program
// asks its questions in the skinned box, which runs its own modal loop. A timer of a hidden
// window (timers run in every modal loop) waits until a box is shown and laid out, then
// presses the next answer's key (Return: Yes or OK, Escape: No or Cancel).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app::testing {

class BoxAnswers {
  public:
    BoxAnswers() = default;
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;
    ~BoxAnswers() {
        if (helper_ && gui::isWindow(helper_)) gui::destroyWindow(helper_);
    }

    // The key for the next box shown (call on the user-interface thread, before the question;
    // queue one answer per question).
    void answerNext(int vk) {
        if (!helper_) start();
        keys_.push_back(vk);
        gui::setTimer(helper_, 1, 10);
    }
    // The captions of the boxes answered, in order.
    const std::vector<std::string>& answered() const { return answered_; }
    bool pending() const { return !keys_.empty(); }

  private:
    void start() {
        gui::CreateParams p;
        p.rect = {0, 0, 4, 4};
        p.style = gui::WS_POPUP;
        p.proc = [this](gui::HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
            if (m == gui::WM_TIMER) look();
            return gui::defaultProc(h, m, wp, lp);
        };
        helper_ = gui::createWindow(p);
    }
    void look() {
        if (keys_.empty()) return;
        const gui::HWND focus = gui::getFocus();
        const gui::HWND box = focus ? gui::topLevelOf(focus) : 0;
        if (!box || gui::className(box) != "Yx_Box" || !gui::isVisible(box)) return;
        if (!gui::headless::presentedFrame(box)) return;  // shown once it is laid out
        answered_.push_back(gui::getCaption(box));
        const int vk = keys_.front();
        keys_.pop_front();
        if (keys_.empty()) gui::killTimer(helper_, 1);
        gui::headless::pressKey(vk);
    }

    gui::HWND helper_ = 0;
    std::deque<int> keys_;
    std::vector<std::string> answered_;
};

}  // namespace yx::app::testing
