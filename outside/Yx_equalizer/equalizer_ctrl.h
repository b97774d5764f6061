// Yx_equalizer: a windowed control of ten vertical band sliders. A band holds 0.0 .. 1.0,
// 0.5 is flat. The host sets and reads bands by dispatch id and may give it four colours;
// the user drags a band's knob with the mouse or moves the focused band with the arrow keys,
// and every such change raises SliderChanged at once on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>

#include "outside/Yx_equalizer/equalizer_ids.h"
#include "platform/com/control.h"

namespace yx::equalizer {

class EqualiserControl : public com::Dispatchable<EqualiserControl, com::Control> {
  public:
    static void describe(com::ClassBuilder<EqualiserControl>& c);
    EqualiserControl();

    void setBand(int16_t band, float value);
    float band(int16_t band);
    void setColors(int32_t& back, int32_t& fore, int32_t& line1, int32_t& line2);
    void prepareColors();
    std::string aboutText() const override { return "Yx_equalizer"; }

    // The look: panel, knobs, track lines, the flat line (Windows colours 0x00BBGGRR).
    struct Look {
        int32_t back = 0x302820, fore = 0xE0E0E0, line1 = 0x807060, line2 = 0x30A0FF;
    };
    const Look& look() const { return look_; }
    int focusedBand() const { return focusedBand_; }
    // The pixel row of a band value's knob centre, and the value of a row.
    int32_t rowOf(float value) const;
    float valueAt(int32_t y) const;

  protected:
    void onMouseDown(int button, int shift, int32_t x, int32_t y) override;
    void onMouseUp(int button, int shift, int32_t x, int32_t y) override;
    void onMouseMove(int buttons, int shift, int32_t x, int32_t y) override;
    void onKeyDown(int16_t keyCode, int shift) override;
    void onSize(int32_t width, int32_t height) override { draw(); }
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;

  private:
    void userSets(int band, float value);
    void focusGained();
    void draw();

    std::array<float, kBands> bands_{};
    Look look_;
    int focusedBand_ = 0;
    bool dragging_ = false, focused_ = false;
};

}  // namespace yx::equalizer
