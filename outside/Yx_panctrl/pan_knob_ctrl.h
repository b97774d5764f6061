// Yx_panctrl: a pan knob. It shows one frame of a picture strip that the host hands over
// by address (the strip control owns the pixels), chosen by its value 0..1; a vertical
// drag (200 pixels for the whole range) or the wheel turns it and raises ValueChanged on
// the user-interface thread. Setting the value by dispatch redraws without the event.
#pragma once

#include <cstdint>

#include "outside/Yx_panctrl/knob_face.h"
#include "platform/com/control.h"

namespace yx::ctl {

class PanKnobCtrl : public com::Dispatchable<PanKnobCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<PanKnobCtrl>& c);
    std::string aboutText() const override { return "Yx_panctrl"; }

    void setValue(float v);
    void setFormat(int16_t rowsBottomUp, int16_t bytesPerPixel, com::VBool on);
    void setStrip(int16_t width, int16_t height, int16_t count, std::intptr_t pixels);

    const KnobFace& face() const { return face_; }
    // Pixels of drag for the whole range.
    static constexpr int32_t kDragRange = 200;

  protected:
    void onMouseDown(int button, int shift, int32_t x, int32_t y) override;
    void onMouseUp(int button, int shift, int32_t x, int32_t y) override;
    void onMouseMove(int buttons, int shift, int32_t x, int32_t y) override;
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;
    void onPaint() override;
    void onSize(int32_t, int32_t) override { redraw(); }

  private:
    void redraw();
    void turnTo(float v);

    KnobFace face_;
    bool dragging_ = false;
    int32_t dragY_ = 0;
    float dragValue_ = 0;
};

}  // namespace yx::ctl
