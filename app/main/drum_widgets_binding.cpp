/*
 * Forwards the drum pages' widget requests to the page binding's widget object, element table and
 * display fields. Slider elements map to widget handles by their 1-based slider number. The knobs
 * are reached through a reference to the controls' owning pointer, so they become usable once that
 * pointer is filled.
 */
#include "app/main/drum_widgets_binding.h"

#include <string>

#include "app/main/controls_binding.h"
#include "app/main/page_binding.h"
#include "app/ui/widgets_api/grafik_fx.h"

namespace yx::app {

// The widget writes into the cached columns, so whatever it leaves untouched reads back as last
// set.
std::array<int16_t, 16> PageDrumWidgets::MatrixGetLeds() {
    pages_.widgetObject().MatrixGetLeds(leds_);
    return leds_;
}

void PageDrumWidgets::MatrixSetLeds(const std::array<int16_t, 16>& columns) {
    leds_ = columns;
    pages_.widgetObject().MatrixSetLeds(columns);
}

void PageDrumWidgets::MatrixDrawRotToGruen(int32_t column) {
    pages_.widgetObject().MatrixDrawRotToGrün(column);
}

// ReglerNr 0 means no slider; ReglerNr 3 moves widget handle 2.
void PageDrumWidgets::moveSlider(int32_t onr, int32_t position) {
    const ui::pages::ElementEintrag* e = pages_.pages().element(onr);
    if (e != nullptr && e->ReglerNr > 0) setSliderValue(pages_.widgetObject(), e->ReglerNr - 1, position);
}

void PageDrumWidgets::setSlider(int32_t onr, int32_t value) {
    pages_.setValue(onr, value);
    moveSlider(onr, value);
}

// The table takes the state while the widget takes a separate position.
void PageDrumWidgets::setKnob(int32_t onr, int32_t state, int32_t position) {
    pages_.setValue(onr, state);
    moveSlider(onr, position);
}

void PageDrumWidgets::setPanKnob(int32_t index, double value) {
    // The knobs are built with the player's controls; a knob group not yet built has no knob.
    if (!controls_) return;
    playback::PanKnobPort& knobs = controls_->controls().knobs();
    if (knobs.exists(index)) knobs.setValue(index, value);
}

void PageDrumWidgets::showText(std::string_view field, int32_t slot, std::string_view text) {
    pages_.Textanzeige(std::string(field), std::string(text), slot);
}

// The box is half-open: with x 10 and width 5, x 14 hits and x 15 misses.
bool PageDrumWidgets::elementHolds(int32_t onr, int32_t x, int32_t y) {
    const ui::PageServices::ElementBox b = pages_.elementBox(onr);
    return b.found && x >= b.x && x < b.x + b.breite && y >= b.y && y < b.y + b.hoehe;
}

}  // namespace yx::app
