// The control site on the real windows layer: controls' child windows are windows of the
// layer, their messages reach the control, and send-and-wait goes through a hidden message
// window of the user-interface thread. Construct it on the user-interface thread after the
// windows layer is initialized.
#pragma once

#include <thread>

#include "platform/com/control.h"
#include "platform/gui/gui.h"

namespace yx::com {

class GuiControlSite final : public ControlSite {
  public:
    GuiControlSite();
    ~GuiControlSite();
    GuiControlSite(const GuiControlSite&) = delete;
    GuiControlSite& operator=(const GuiControlSite&) = delete;

    WindowId createChildWindow(WindowId parent, const Bounds& b, WindowHandler* handler) override;
    void destroyWindow(WindowId w) override;
    bool moveWindow(WindowId w, const Bounds& b) override;
    bool showWindow(WindowId w, bool show) override;
    bool invalidate(WindowId w) override;
    bool present(WindowId w, const gdi::Surface& picture, int32_t x, int32_t y) override;
    bool setCapture(WindowId w) override;
    bool releaseCapture() override;
    bool setTimer(WindowId w, uintptr_t id, uint32_t ms) override;
    bool killTimer(WindowId w, uintptr_t id) override;
    int shiftState() override;
    void messageBox(std::string_view text, std::string_view caption) override;
    bool sendToUi(const std::function<void()>& fn) override;
    bool postMessage(WindowId w, uint32_t msg, intptr_t wp, intptr_t lp) override;

  private:
    gui::HWND messageWindow_ = 0;
    std::thread::id uiThread_;
};

}  // namespace yx::com
