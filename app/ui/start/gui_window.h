// The real seams of the composition root: the main window on the windows layer (SDL2 or
// the headless screen) and the splash sound on the sound layer.
#pragma once

#include <functional>

#include "app/core/connection.h"
#include "app/core/feature.h"
#include "app/ui/start/seams.h"
#include "platform/gui/gui.h"

namespace yx::ui {

class GuiWindow : public WindowServices {
  public:
    // closeOn runs when the window is closed without a question (the unload handler: the
    // smoke runs' timed close); closeAsked runs for the window manager's close button (the
    // quit question). Without closeAsked the close button takes closeOn too; an empty closeOn
    // is refused (kit::UnboundHook).
    explicit GuiWindow(std::function<void()> closeOn, std::function<void()> closeAsked = {});
    ~GuiWindow() override;

    bool laden() override;
    int32_t handle() override { return hwnd_; }
    void unloaded() override;
    void messageQueue() override;
    bool untilShown(int64_t boundMs) override;
    void raiseTooltip() override;
    int32_t tooltipHandle() override { return tooltip_; }
    int16_t keyAsync(int vk) override;
    void ptr(Pointer z) override;
    Pointer shownPointer() override { return shown_; }
    void pointerPictures(const std::string& eraser, const std::string& invisible) override;
    int systemMessage(const std::string& text, const std::string& titel, uint32_t typ) override;
    ScreenData screenData() override;
    ScreenData scaleScreen(double scale) override;
    void persistent(bool an) override;
    void blackVisible() override;
    void maximised() override;
    void setIcon(const std::string& iconFile) override;
    // "max": the popup main window maximised over the screen.
    void FensterStil(const std::string& stil) override;
    void reveal() override;
    void titel(const std::string& text) override;
    void drawSplash(const std::string& mask, const std::string& bild) override;
    void tooltipOutside() override;
    void bringToFront() override;
    void closeAfter(int64_t ms) override;
    // The windows layer's quit: a session end or the system's quit request.
    bool sessionEnds() override;

    int bringToFrontCount() const { return bringToFront_; }

    // Mouse buttons on the main window go to this first (the features' routing); what it does
    // not take goes on to the window's default handling. Keys take the key preview below.
    // Each route stays until the connection it returns goes.
    using MouseRoute = std::function<bool(const core::MouseEvent&)>;
    [[nodiscard]] core::Connection routeMouse(MouseRoute mouse) { return mouse_.connect(std::move(mouse)); }
    // Files or text dropped on the window (dragOver false) or dragged over it (true, the
    // headless screen's scripted drag); the answer is the drop effect (false: none). Setting
    // it makes the window a drop target.
    using DropRoute = std::function<bool(const gui::DropData&, bool dragOver)>;
    [[nodiscard]] core::Connection routeDrops(DropRoute drops);
    // Key preview (on once the window is loaded): every key (character false) and every
    // character (true; Ctrl+letter as 1..26) reaches this before any child; setting code to
    // 0 swallows it. shift: 1 Shift, 2 Ctrl, 4 Alt.
    using KeyPreviewRoute = std::function<void(int32_t& code, int32_t shift, bool character)>;
    [[nodiscard]] core::Connection routeKeyPreview(KeyPreviewRoute preview) {
        return preview_.connect(std::move(preview));
    }

  private:
    bool routeMessage(uint32_t msg, intptr_t wp, intptr_t lp);

    std::function<void()> closeOn_, closeAsked_;
    core::Slot<bool(const core::MouseEvent&)> mouse_{"main window: mouse"};
    core::Slot<bool(const gui::DropData&, bool)> drops_{"main window: drops"};
    core::Slot<void(int32_t&, int32_t, bool)> preview_{"main window: key preview"};
    int32_t hwnd_ = 0;
    int32_t tooltip_ = 0;
    bool hidden_ = false;
    Pointer shown_ = Pointer::Normal;
    // The erase and invisible pointers' cursors (0: not loaded).
    gui::HCURSOR eraser_ = 0, invisible_ = 0;
    int bringToFront_ = 0;
    std::string title_;
};

class SystemSound : public SoundServices {
  public:
    void startPlay(const std::string& fileText) override;
    void stopAll() override;
    int64_t lengthMs(const std::string& fileText) override;
};

}  // namespace yx::ui
