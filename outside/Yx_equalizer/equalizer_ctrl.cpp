/*
 * Implements the ten-band equaliser. Host calls set bands and colours directly, while mouse and
 * key input go through userSets, which clamps, stores, redraws and raises SliderChanged. Every
 * change ends in draw, which paints the whole control into an off-screen surface and hands it to
 * the site. rowOf (drawing) and valueAt (hit testing) share one mapping and must stay inverses of
 * each other.
 */
#include "outside/Yx_equalizer/equalizer_ctrl.h"

#include <algorithm>
#include <cmath>

#include "platform/com/component.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/kit/saturating_cast.h"

namespace yx::equalizer {

namespace {
// Keeps knob centres this far from the edges, so a knob at 0.0 or 1.0 (half of kKnobHeight on each
// side) stays inside the control.
constexpr int32_t kMargin = 8;      // above the top and below the bottom knob centre
constexpr int32_t kKnobHeight = 8;
// One arrow-key press moves the focused band by this much; for example, 0.5 becomes 0.45.
constexpr float kKeyStep = 0.05f;
}  // namespace

void EqualiserControl::describe(com::ClassBuilder<EqualiserControl>& c) {
    using T = EqualiserControl;
    c.names("_DYx_equalizer", "_DYx_equalizerEvents");
    c.method<&T::setBand>(SetBand, "SetBand", {"band", "value"});
    c.getter<&T::band>(Band, "Band", {"band"});
    c.method<&T::setColors>(SetColors, "SetColors", {"back", "fore", "line1", "line2"});
    c.method<&T::prepareColors>(PrepareColors, "PrepareColors");
    com::addStockProperties(c);
    c.event(SliderChanged, "SliderChanged");
    c.event(GotFocus, "GotFocus");
}

// Bands start flat; the array's default of zero would put every knob at the bottom.
EqualiserControl::EqualiserControl() { bands_.fill(0.5f); }

void EqualiserControl::setBand(int16_t band, float value) {
    // Host sets ignore an unknown band or a non-finite value and clamp the rest to 0..1, so 7.0
    // becomes 1.0. Unlike userSets, they raise no SliderChanged.
    if (band < 0 || band >= kBands || !std::isfinite(value)) return;
    bands_[static_cast<std::size_t>(band)] = std::clamp(value, 0.0f, 1.0f);
    draw();
}

float EqualiserControl::band(int16_t band) {
    // An unknown band reads as 0.0 rather than failing.
    return band >= 0 && band < kBands ? bands_[static_cast<std::size_t>(band)] : 0.0f;
}

void EqualiserControl::setColors(int32_t& back, int32_t& fore, int32_t& line1, int32_t& line2) {
    // The parameters are references to fit the ByRef dispatch signature. Only the low 24 bits
    // (0x00BBGGRR) are kept.
    look_ = {back & 0xFFFFFF, fore & 0xFFFFFF, line1 & 0xFFFFFF, line2 & 0xFFFFFF};
    draw();
}

void EqualiserControl::prepareColors() {
    look_ = Look{};
    draw();
}

int32_t EqualiserControl::rowOf(float value) const {
    // Value 1.0 maps to row kMargin and 0.0 to kMargin + span. At height 96 the span is 80, so 0.5
    // lands on row 48. The max keeps a tiny control from dividing by zero in valueAt.
    const int32_t span = std::max(bounds().height - 2 * kMargin, 1);
    return kMargin + kit::saturatingCast<int32_t>(std::round((1.0f - value) * static_cast<float>(span)));
}

float EqualiserControl::valueAt(int32_t y) const {
    const int32_t span = std::max(bounds().height - 2 * kMargin, 1);
    // Clamped, so presses beyond the track give 1.0 or 0.0. At height 96, row 20 gives 1 - 12/80 =
    // 0.85.
    return std::clamp(1.0f - static_cast<float>(y - kMargin) / static_cast<float>(span), 0.0f, 1.0f);
}

void EqualiserControl::userSets(int band, float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // An unchanged value, such as a key press at a limit, neither redraws nor raises
    // SliderChanged.
    if (bands_[static_cast<std::size_t>(band)] == value) return;
    bands_[static_cast<std::size_t>(band)] = value;
    draw();
    (void)raise(SliderChanged);
}

void EqualiserControl::focusGained() {
    // Both a press and WM_SETFOCUS call this, but GotFocus fires only once until WM_KILLFOCUS
    // clears focused_.
    if (focused_) return;
    focused_ = true;
    (void)raise(GotFocus);
}

void EqualiserControl::onMouseDown(int button, int, int32_t x, int32_t y) {
    // Any button gains focus, but only the left button picks and moves a band.
    focusGained();
    if (button != 1 || bounds().width <= 0) return;
    // A press at x 70 on a 200-pixel control gives 700 / 200 = band 3. The drag keeps that band
    // however the pointer then moves sideways.
    focusedBand_ = std::clamp(x * kBands / bounds().width, 0, kBands - 1);
    dragging_ = true;
    // Capture keeps move and up messages arriving while the pointer is outside the control.
    if (site()) site()->setCapture(window());
    userSets(focusedBand_, valueAt(y));
}

void EqualiserControl::onMouseMove(int buttons, int, int32_t, int32_t y) {
    // Only the vertical position counts. Moves without the left button held are ignored.
    if (dragging_ && (buttons & 1)) userSets(focusedBand_, valueAt(y));
}

void EqualiserControl::onMouseUp(int button, int, int32_t, int32_t) {
    if (button != 1 || !dragging_) return;
    dragging_ = false;
    if (site()) site()->releaseCapture();
}

void EqualiserControl::onKeyDown(int16_t keyCode, int) {
    // Up and down clamp and raise SliderChanged through userSets; left and right only move
    // focusedBand_ within 0..9.
    const float v = bands_[static_cast<std::size_t>(focusedBand_)];
    switch (keyCode) {
        case gui::VK_UP: userSets(focusedBand_, v + kKeyStep); break;
        case gui::VK_DOWN: userSets(focusedBand_, v - kKeyStep); break;
        case gui::VK_LEFT: focusedBand_ = std::max(focusedBand_ - 1, 0); break;
        case gui::VK_RIGHT: focusedBand_ = std::min(focusedBand_ + 1, kBands - 1); break;
        default: break;
    }
}

bool EqualiserControl::onMessage(uint32_t msg, intptr_t, intptr_t, intptr_t& result) {
    if (msg == gui::WM_SETFOCUS) {
        focusGained();
        result = 0;
        return true;
    }
    if (msg == gui::WM_KILLFOCUS) {
        focused_ = false;
        result = 0;
        return true;
    }
    return false;
}

void EqualiserControl::draw() {
    const int32_t w = bounds().width, h = bounds().height;
    // Nothing is painted before the site gives a window or while the size is zero; onSize redraws
    // later.
    if (!site() || window() == 0 || w <= 0 || h <= 0) return;
    gdi::SurfacePtr picture = gdi::makeSurface(w, h, 32);
    if (!picture) return;
    gdi::HDC dc = gdi::createSurfaceDC(picture);
    if (!dc) return;
    // Drawing order is background, then the flat line, then each band's track and knob, so knobs
    // cover both lines.
    gdi::fillSolid(dc, {0, 0, w, h}, static_cast<gdi::ColorRef>(look_.back));
    // The flat line across all bands.
    const int32_t flat = rowOf(0.5f);
    gdi::fillSolid(dc, {0, flat, w, flat + 1}, static_cast<gdi::ColorRef>(look_.line2));
    for (int b = 0; b < kBands; ++b) {
        // At width 200, band 3 spans 60..80, its track covers x 69..70 and its knob x 62..78.
        const int32_t left = b * w / kBands, right = (b + 1) * w / kBands;
        const int32_t mid = (left + right) / 2;
        gdi::fillSolid(dc, {mid - 1, kMargin, mid + 1, h - kMargin}, static_cast<gdi::ColorRef>(look_.line1));
        const int32_t y = rowOf(bands_[static_cast<std::size_t>(b)]);
        gdi::fillSolid(dc, {left + 2, y - kKnobHeight / 2, right - 2, y + kKnobHeight / 2},
                       static_cast<gdi::ColorRef>(look_.fore));
    }
    gdi::deleteDC(dc);
    // The surface is presented at 0, 0 of the control's window after its DC is released.
    site()->present(window(), *picture, 0, 0);
}

}  // namespace yx::equalizer

YX_COM_CLASS(yx::equalizer::EqualiserControl, {.progId = yx::equalizer::kProgId,
                                                .name = "Yx_equalizer",
                                                .description = "Yx_equalizer Control",
                                                .typeLibName = "YX_EQUALIZERLib"});
