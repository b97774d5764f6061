// Answers the program's own skinned message box (the "Yx_Box" window) in program tests.
// The headless screen's scripted answers reach only the system message box; the program
// asks its questions in the skinned box, which runs its own modal loop. A window watcher
// (its timer runs in every modal loop) waits until a box is shown and laid out, then
// presses the next answer's key (Return: Yes or OK, Escape: No or Cancel).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/main/tests/window_watcher.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app::testing {

class BoxAnswers {
  public:
    // The key for the next box shown (call on the user-interface thread, before the question;
    // queue one answer per question).
    void answerNext(int vk) {
        keys_.push_back(vk);
        if (keys_.size() == 1) watcher_.start("Yx_Box", [this](gui::HWND box) { return answer(box); });
    }
    // The captions of the boxes answered, in order.
    const std::vector<std::string>& answered() const { return answered_; }
    bool pending() const { return !keys_.empty(); }

  private:
    // Answers a laid-out box; the watch ends with the last queued answer.
    bool answer(gui::HWND box) {
        if (keys_.empty()) return true;
        if (!gui::headless::presentedFrame(box)) return false;  // shown once it is laid out
        answered_.push_back(gui::getCaption(box));
        const int vk = keys_.front();
        keys_.pop_front();
        gui::headless::pressKey(vk);
        return keys_.empty();
    }

    WindowWatcher watcher_;
    std::deque<int> keys_;
    std::vector<std::string> answered_;
};

}  // namespace yx::app::testing
