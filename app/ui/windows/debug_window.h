// The developer's debug window R3Form: four text lines other procedures write, a check box
// that copies the third line to the clipboard every second, and an end button. It stays in
// front of the program's windows. Opened at start-up only when the marker file "yxdebug"
// lies in the program folder.
#pragma once

#include <functional>
#include <string>

#include "app/ui/windows/dialog_frame.h"

namespace yx::ui::windows {

inline constexpr const char* kDebugMarker = "yxdebug";

class R3Form {
  public:
    enum : int { kDebu = 1, kDebu2 = 2, kDebu3 = 3, kDebu4 = 4, kCheck1 = 5, kCheck2 = 6, kCommand1 = 7, kEnde = 8 };

    struct Environment {
        std::function<void()> Schluss;
        std::function<void(int32_t button)> EndeMeldung;
        bool* DebugAktiv = nullptr;
    };

    // Refuses an environment with an empty member (kit::UnboundHook names it).
    explicit R3Form(Environment env);
    void load();
    bool open() const { return frame_.open(); }
    gui::HWND hwnd() const { return frame_.hwnd(); }
    gui::HWND control(int id) const;
    // debu .. debu4.
    void setLine(int id, const std::string& text);
    // The 1000 ms timer's step.
    void timerTick();

  private:
    Environment env_;
    DialogFrame frame_;
};

}  // namespace yx::ui::windows
