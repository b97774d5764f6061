// The drum pages' widgets in the running program: the LED matrix and the sliders of the
// main window's widget object, the element table's states and boxes, the numbered display
// fields and the knob array of the sliders and meters (made with the player).
#pragma once

#include <array>
#include <memory>

#include "app/playback/ports.h"

namespace yx::app {

class ControlsBinding;
class PageBinding;

class PageDrumWidgets : public playback::DrumWidgetPort {
  public:
    // The controls are made with the player, after the drums that take this port; the drums
    // reach the knobs only once both exist.
    PageDrumWidgets(PageBinding& pages, const std::unique_ptr<ControlsBinding>& controls)
        : pages_(pages), controls_(controls) {}

    std::array<int16_t, 16> MatrixGetLeds() override;
    void MatrixSetLeds(const std::array<int16_t, 16>& columns) override;
    void MatrixDrawRotToGruen(int32_t column) override;
    void setSlider(int32_t onr, int32_t value) override;
    void setKnob(int32_t onr, int32_t state, int32_t position) override;
    void setPanKnob(int32_t index, double value) override;
    void showText(std::string_view field, int32_t slot, std::string_view text) override;
    bool elementHolds(int32_t onr, int32_t x, int32_t y) override;

  private:
    // Moves slider element onr's widget to position (0..32767); false without a slider.
    void moveSlider(int32_t onr, int32_t position);

    PageBinding& pages_;
    const std::unique_ptr<ControlsBinding>& controls_;
    // The LED columns as last shown: without a widget object an edited bar reads back what
    // was set.
    std::array<int16_t, 16> leds_{};
};

}  // namespace yx::app
