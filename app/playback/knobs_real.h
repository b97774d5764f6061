// The knob array Yxpc of the main window: Yx_panctrl controls created at run time on the
// window, each raising ValueChanged with its array index on the user-interface thread, and
// the two hidden strip controls YxpB and YxpB2 (yx_panBitmaps) whose pixels the knobs read.
// The strips lie in the graphics folder, which may have come from elsewhere: each is opened
// beneath it, and one reached through a symbolic link is not loaded and is told to the user
// the way the pages' pictures are.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/playback/control_ports.h"

namespace yx::playback {

class PanKnobArray : public PanKnobPort {
  public:
    // ValueChanged(index, newValue) of any member: the mixer that turns with the knob.
    using ValueChanged = std::function<void(int32_t index, double value)>;
    // Knob 0 is made at once (the window's own member); the others by create(). An empty
    // valueChanged is refused: a knob the user turns must turn something. `graphicsFiles`
    // opens the strips beneath the graphics folder and keeps the refused ones for its next
    // message to the user.
    PanKnobArray(int32_t window, std::string_view knobProgId, std::string_view stripProgId, ValueChanged valueChanged,
                 GraphicsFilesPort& graphicsFiles);
    ~PanKnobArray() override;

    bool create(int32_t index) override;
    bool exists(int32_t index) override;
    void setValue(int32_t index, double value) override;
    void setFormat(int32_t index, int32_t rowsBottomUp, int32_t bytesPerPixel) override;
    void setStrip(int32_t index, int32_t width, int32_t height, int32_t count, intptr_t pixels) override;
    void place(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height) override;
    void setVisible(int32_t index, bool visible) override;
    bool visible(int32_t index) override;
    bool LoadBitmap(int which, const std::string& fileName, int32_t frames) override;
    Strip strip(int which) override;

  private:
    struct Inside;
    std::unique_ptr<Inside> i_;
};

}  // namespace yx::playback
