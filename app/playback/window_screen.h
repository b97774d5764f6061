// The cursor line and the meters on a window of the windows layer: the line is drawn
// straight on the window's screen picture, the old one copied back from its persistent
// picture, and a meter bar goes into the window's device context before its element's
// rectangle is invalidated.
#pragma once

#include <cstdint>
#include <functional>

#include "app/playback/control_ports.h"
#include "platform/gui/gui.h"

namespace yx::playback {

class WindowScreen : public CursorScreenPort {
  public:
    // Draws meter bar onr (laid over rect) at level into hdc.
    using MeterDraw = std::function<void(int32_t onr, const SliderWidgetPort::Rect& rect, int32_t level, gdi::HDC hdc)>;
    // window: the main window (0 while there is none); rects: where the elements lie.
    WindowScreen(std::function<gui::HWND()> window, SliderWidgetPort& rects, MeterDraw meter);

    void drawColumn(int32_t x, int32_t top, int32_t height) override;
    void restoreColumn(int32_t x, int32_t top, int32_t height) override;
    bool elementExists(int32_t onr) override;
    void invalidateElement(int32_t onr) override;
    void volBarDraw(int32_t onr, int32_t level) override;

  private:
    std::function<gui::HWND()> window_;
    SliderWidgetPort& rects_;
    MeterDraw meter_;
};

}  // namespace yx::playback
