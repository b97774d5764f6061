// The sliders: fixed sliders drawn in place, quick sliders shown in the pop-up box while
// pressed; values 0..32767, internal values counted from the right end on horizontal ones.
#include <algorithm>
#include <string>

#include "app/ui/widgets/rounding.h"
#include "app/ui/widgets/widget_object.h"
#include "platform/sys/log.h"

namespace yx::ui::widgets {

// Keeps references to the services and layout for later calls; pictureWindow_ is built from the
// same services, layout and edition.
WidgetObject::WidgetObject(WidgetServices& services, const core::Layout& layout, const core::Edition& edition)
    : services_(services), layout_(layout), pictureWindow_(services, layout, edition) {}

// True only for a handle inside the table whose slot has RExists set, so a closed slot reads as
// unused.
bool WidgetObject::inUse(int32_t handle) const {
    return handle >= 0 && handle < kSliders && sliders_[static_cast<size_t>(handle)].RExists != 0;
}

// Unlike inUse, this gives the slot for any handle in range, including a closed one; only an
// out-of-range handle gives nullptr.
const ReglerStruct* WidgetObject::slider(int32_t handle) const {
    return handle >= 0 && handle < kSliders ? &sliders_[static_cast<size_t>(handle)] : nullptr;
}

// Everything is copied except RStartWert, which keeps the target slot's own value; fixed sliders
// set it again in ReglerInit, and quick ones set it at the next press.
void WidgetObject::copy(ReglerStruct& ziel, const ReglerStruct& quelle) {
    const int32_t startValue = ziel.RStartWert;
    ziel = quelle;
    ziel.RStartWert = startValue;
}

void WidgetObject::Validate(int32_t hwnd, int16_t x, int16_t y, int16_t b, int16_t h) {
    const gdi::Rect r = boxRect(x, y, b, h);
    gui::validateRect(hwnd, &r);
}

void WidgetObject::Invalidate(int32_t hwnd, int16_t x, int16_t y, int16_t b, int16_t h) {
    const gdi::Rect r = boxRect(x, y, b, h);
    gui::invalidateRect(hwnd, &r);
}

// The first slot without RExists is taken, so handles are reused lowest first; -1 when all
// kSliders slots are in use.
int16_t WidgetObject::ReglerInit(const ReglerStruct& neu) {
    int32_t h = 0;
    while (h < kSliders && sliders_[static_cast<size_t>(h)].RExists != 0) ++h;
    if (h == kSliders) return -1;
    // A square track counts as vertical.
    const bool vertikal = neu.ReglerDY >= neu.ReglerDX;
    // Travel is the track length minus the knob length, taken in 64 bits so that extreme sizes
    // cannot overflow.
    const int64_t travel = vertikal ? int64_t{neu.ReglerDY} - neu.RKopfHoehe : int64_t{neu.ReglerDX} - neu.RKopfBreite;
    // A knob as long as its track leaves no travel: every position would divide by zero.
    if (travel <= 0) {
        sys::debugLog("ReglerInit: slider refused, no travel (" + std::to_string(travel) + " pixels)");
        return -1;
    }
    ReglerStruct& r = sliders_[static_cast<size_t>(h)];
    copy(r, neu);
    r.Vertikal = vertikal ? kit::kTrue : kit::kFalse;
    // Example: a 140-pixel track with a 12-pixel knob has 128 pixels of travel, so 32767 / 128
    // gives about 256 values per pixel.
    r.WertProPixel = 32767.0 / static_cast<double>(travel);
    r.RExists = kit::kTrue;
    if (r.FixFlag != 0) {
        // The value is flipped so that internal 0 puts the knob at the right end, where
        // knobPosition measures from; an external 0 then sits at the left.
        if (!vertikal) r.RAktWert = 32767 - r.RAktWert;
        r.RStartWert = r.RAktWert;
        r.RActive = kit::kFalse;
        ReglerZeichnen(h);
    }
    // The slot index is the handle that the other calls take.
    return static_cast<int16_t>(h);
}

// The external value is the internal one, or 32767 minus it on horizontal sliders; -1 for an
// unused handle or a value that kit::toInteger refuses.
int16_t WidgetObject::ReglerGetWert(int32_t handle) {
    if (!inUse(handle)) return -1;
    const ReglerStruct& r = sliders_[static_cast<size_t>(handle)];
    const int64_t external = r.Vertikal != 0 ? int64_t{r.RAktWert} : 32767 - int64_t{r.RAktWert};
    kit::Integer out = -1;
    if (external < INT32_MIN || external > INT32_MAX || !kit::toInteger(static_cast<kit::Long>(external), out).isOk())
        return -1;
    return out;
}

// The value is stored as given, with no flip and no clamp, so callers pass the internal value.
bool WidgetObject::ReglerSetWert(int32_t handle, int32_t internalValue) {
    // The handle is an unsigned 16-bit number: a negative one lies outside.
    if (!inUse(handle)) return false;
    ReglerStruct& r = sliders_[static_cast<size_t>(handle)];
    r.RAktWert = internalValue;
    if (r.FixFlag != 0) {
        // A fixed slider redraws in place; a quick slider redraws only while it is pressed and its
        // pop-up is visible.
        ReglerZeichnen(handle);
    } else if (r.RActive != 0 && sampi_ != 0 && gui::isVisible(sampi_)) {
        // The open pop-up keeps its place; only the knob moves to the new value.
        ReglerMausZeichnen(handle);
    }
    return true;
}

// Sets the step that a press beside a fixed slider's knob applies; an out-of-range handle is
// ignored, and the result is always 0.
int32_t WidgetObject::ReglerSetAdder(int32_t handle, int32_t wert) {
    if (handle >= 0 && handle < kSliders) sliders_[static_cast<size_t>(handle)].RAddWert = wert;
    return 0;
}

// Only frees the slot for the next ReglerInit; nothing is erased or redrawn.
int32_t WidgetObject::ReglerClose(int32_t handle) {
    if (handle < 0 || handle >= kSliders) return -1;
    sliders_[static_cast<size_t>(handle)].RExists = kit::kFalse;
    return handle;
}

// The knob sits at the far end (bottom or right) for value 0 and moves back by value /
// WertProPixel pixels; e.g. top 50, height 140, knob 12 and value 16384 at about 256 per pixel
// give y = 50 + 140 - 12 - 64 = 114.
WidgetObject::KnobPos WidgetObject::knobPosition(const ReglerStruct& r) const {
    const double offset = static_cast<double>(r.RAktWert) / r.WertProPixel;
    if (r.Vertikal != 0)
        return {r.ZielXPos, roundPixels(static_cast<double>(r.ZielYPos) + r.RHintergrundHoehe - r.RKopfHoehe - offset)};
    return {roundPixels(static_cast<double>(r.ZielXPos) + r.RHintergrundBreite - r.RKopfBreite - offset), r.ZielYPos};
}

// The background goes down first, then the knob over it, then the label while dragging; the target
// is ZielHDC when set, else AusgabeHDC, and the slider's rectangle on MainHWND is invalidated
// last.
void WidgetObject::ReglerZeichnen(int32_t handle) {
    const ReglerStruct& r = sliders_[static_cast<size_t>(handle)];
    const KnobPos k = knobPosition(r);
    const gdi::HDC target = r.ZielHDC != 0 ? r.ZielHDC : r.AusgabeHDC;
    gdi::bitBlt(target, r.ZielXPos, r.ZielYPos, r.RHintergrundBreite, r.RHintergrundHoehe, r.RHintergrundHDC,
                r.RHintergrundXPos, r.RHintergrundYPos, gdi::SRCCOPY);
    gdi::bitBlt(target, k.x, k.y, r.RKopfBreite, r.RKopfHoehe, r.RKopfHDC, r.RKopfXPos, r.RKopfYPos, gdi::SRCCOPY);
    if (r.RActive != 0) drawValueLabel(target, r, k);
    if (r.ZielHDC != 0 && r.ZielHDC != r.AusgabeHDC)
        gdi::bitBlt(r.AusgabeHDC, 0, 0, r.RHintergrundBreite, r.RHintergrundHoehe, r.ZielHDC, 0, 0, gdi::SRCCOPY);
    const gdi::Rect dirty = boxRect(r.ZielXPos, r.ZielYPos, r.RHintergrundBreite, r.RHintergrundHoehe);
    gui::invalidateRect(r.MainHWND, &dirty);
}

// The label stands on the track on the side of the knob with more room, in the window's
// dark well colour with light figures, and never leaves the slider's own rectangle (the next
// drawing of the slider takes it away).
void WidgetObject::drawValueLabel(gdi::HDC target, const ReglerStruct& r, KnobPos knob) const {
    // Only fixed sliders get a label.
    if (target == 0 || r.FixFlag == 0) return;
    const int32_t external = r.Vertikal != 0 ? r.RAktWert : 32767 - r.RAktWert;
    // Percent rounded to nearest by adding half the divisor: 16384 gives 50, 32767 gives 100.
    const std::string text = std::to_string((std::clamp(external, 0, 32767) * 100 + 16383) / 32767);
    // A layout without a factor is treated as factor 40.
    const int32_t factor = layout_.Umrechnungsfaktor > 0 ? layout_.Umrechnungsfaktor : 40;
    const int32_t w = r.RHintergrundBreite, h = r.RHintergrundHoehe;
    // 12 pixels at factor 40, never below 9, but capped at the slider's cross size minus 2; e.g.
    // factor 50 gives 15.
    const int32_t textHeight = std::min(std::max(9, roundPixels(12.0 * factor / 40)), (r.Vertikal != 0 ? w : h) - 2);
    // A slider too thin for a 7-pixel font gets no label.
    if (textHeight < 7) return;
    const gdi::HFONT font = gdi::createFont(textHeight, gdi::FW_BOLD, false, false, "Arial");
    const gdi::HGDIOBJ old = gdi::selectObject(target, font);
    const gdi::Size extent = gdi::textExtent(target, text);
    const int32_t boxW = extent.cx + 6, boxH = std::min(extent.cy + 2, r.Vertikal != 0 ? h : h - 2);
    gdi::Rect box{};
    bool fits = false;
    if (r.Vertikal != 0) {
        // The label goes on the side with more room, and a tie goes above; it fits only when that
        // gap is at least one pixel more than the box.
        const int32_t above = knob.y - r.ZielYPos, below = r.ZielYPos + h - (knob.y + r.RKopfHoehe);
        const int32_t top = above >= below ? knob.y - boxH - 1 : knob.y + r.RKopfHoehe + 1;
        const int32_t left = r.ZielXPos + (w - boxW) / 2;
        box = {left, top, left + boxW, top + boxH};
        fits = boxW <= w && std::max(above, below) >= boxH + 1;
    } else {
        // As for vertical sliders, with ties going to the left; the height needs no check because
        // boxH is already capped.
        const int32_t before = knob.x - r.ZielXPos, after = r.ZielXPos + w - (knob.x + r.RKopfBreite);
        const int32_t left = before >= after ? knob.x - boxW - 1 : knob.x + r.RKopfBreite + 1;
        const int32_t top = r.ZielYPos + (h - boxH) / 2;
        box = {left, top, left + boxW, top + boxH};
        fits = std::max(before, after) >= boxW + 1;
    }
    // When neither side fits, nothing is drawn, but the font is still released below.
    if (fits) {
        gdi::fillSolid(target, box, gdi::rgb(0x12, 0x15, 0x1A));
        gdi::setTextColor(target, gdi::rgb(0xE6, 0xEA, 0xF0));
        gdi::setBkMode(target, gdi::TRANSPARENT);
        gdi::drawText(target, text, box, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
    }
    // The old font is selected back before the new one is deleted, because a font still selected
    // into a device context must not be deleted.
    gdi::selectObject(target, old);
    gdi::deleteObject(font);
}

// The right button (2) is ignored. The first existing slider that is not already active and whose
// inclusive click rectangle holds the point is taken.
int16_t WidgetObject::MouseDown(int32_t button, int32_t, int32_t x, int32_t y) {
    if (button == 2) return -1;
    int32_t h = 0;
    for (; h < kSliders; ++h) {
        const ReglerStruct& r = sliders_[static_cast<size_t>(h)];
        if (r.RExists == 0 || r.RActive != 0) continue;
        if (x >= r.XClickPos && y >= r.YClickPos && int64_t{x} <= int64_t{r.XClickPos} + r.ClickPosBreite &&
            int64_t{y} <= int64_t{r.YClickPos} + r.ClickPosHoehe)
            break;
    }
    if (h == kSliders) return -1;
    ReglerStruct& r = sliders_[static_cast<size_t>(h)];
    // The drag in MouseMove is measured from this value and this press point.
    r.RStartWert = r.RAktWert;
    r.MouseDownX = x;
    r.MouseDownY = y;
    // A quick slider starts its drag at once and shows the pop-up box at the press.
    if (r.FixFlag == 0) {
        r.RActive = kit::kTrue;
        ReglerKopfZeichnen(h, x, y);
        return static_cast<int16_t>(h);
    }
    // A press on the knob (edges inclusive) starts a drag; the redraw shows the value label.
    const KnobPos k = knobPosition(r);
    if (x >= k.x && y >= k.y && int64_t{x} <= int64_t{k.x} + r.RKopfBreite && int64_t{y} <= int64_t{k.y} + r.RKopfHoehe) {
        r.RActive = kit::kTrue;
        ReglerZeichnen(h);
        return static_cast<int16_t>(h);
    }
    // One step beside the knob: up or left raises the internal value.
    int64_t wert = r.RAktWert;
    // A press level with the knob along the track (e.g. beside it across a vertical track) moves
    // it neither way and only redraws. A step never starts a drag; e.g. a step of 1000 from 32000
    // stops at 32767.
    const bool up = r.Vertikal != 0 ? y < k.y : x < k.x;
    const bool down = r.Vertikal != 0 ? y > k.y : x > k.x;
    if (up) wert = std::min<int64_t>(wert + r.RAddWert, 32767);
    if (down) wert = std::max<int64_t>(wert - r.RAddWert, 0);
    r.RAktWert = static_cast<int32_t>(wert);
    ReglerZeichnen(h);
    return static_cast<int16_t>(h);
}

// Each active slider follows the pointer. With no button held, the first active handle is returned
// and nothing changes.
int16_t WidgetObject::MouseMove(int32_t button, int32_t, int32_t x, int32_t y) {
    int16_t result = -1;
    for (int32_t h = 0; h < kSliders; ++h) {
        ReglerStruct& r = sliders_[static_cast<size_t>(h)];
        if (r.RActive == 0) continue;
        if (button == 0) return static_cast<int16_t>(h);
        const double dy = static_cast<double>(r.MouseDownY) - y, dx = static_cast<double>(r.MouseDownX) - x;
        // Quick sliders always use the vertical movement; moving up or left is positive and raises
        // the internal value, e.g. 10 pixels up at 256 per pixel from 1000 gives 3560 before
        // clampValue.
        const double moved = r.FixFlag == 0 || r.Vertikal != 0 ? dy : dx;
        r.RAktWert = clampValue(r.RStartWert + moved * r.WertProPixel);
        if (r.FixFlag == 0)
            ReglerMausZeichnen(h);
        else
            ReglerZeichnen(h);
        result = static_cast<int16_t>(h);
    }
    return result;
}

// Releases every active slider and returns the last one, or -1 when none was active.
int16_t WidgetObject::MouseUp(int32_t, int32_t, int32_t, int32_t) {
    int16_t result = -1;
    for (int32_t h = 0; h < kSliders; ++h) {
        ReglerStruct& r = sliders_[static_cast<size_t>(h)];
        if (r.RActive == 0) continue;
        r.RActive = kit::kFalse;
        if (r.FixFlag == 0 && sampi_ != 0) gui::showWindow(sampi_, gui::SW_HIDE);
        if (r.FixFlag != 0) ReglerZeichnen(h);  // without the drag's value label
        result = static_cast<int16_t>(h);
    }
    return result;
}

// The pop-up box is placed so that the knob sits under the pointer. The knob is centred on (x, y),
// kept left of 60 % of the target width, and kept from dropping its centre below the target's
// bottom.
void WidgetObject::ReglerKopfZeichnen(int32_t handle, int32_t x, int32_t y) {
    const ReglerStruct& r = sliders_[static_cast<size_t>(handle)];
    int32_t kx = roundPixels(x - r.RKopfBreite / 2.0);
    const double rightLimit = r.ZielXPos + r.ZielBreite * 0.6 - r.RKopfBreite * 1.5;
    if (r.RKopfBreite < r.ZielBreite - 2 && kx > rightLimit) kx = roundPixels(rightLimit);
    int32_t ky = roundPixels(y - r.RKopfHoehe / 2.0);
    if (ky + r.RKopfHoehe / 2.0 > static_cast<double>(r.ZielYPos) + r.ZielHoehe) ky = r.ZielYPos + r.ZielHoehe - r.RKopfHoehe;
    const int32_t left = roundPixels(kx - (r.RHintergrundBreite / 2.0 - r.RKopfBreite / 2.0));
    // The box's top is set so that the knob's distance from the box bottom matches RStartWert, the
    // value the drag starts from.
    const int32_t top = roundPixels(static_cast<double>(ky) + r.RKopfHoehe - r.RHintergrundHoehe + r.RStartWert / r.WertProPixel);
    // Without an output context or a pop-up window nothing is shown.
    if (r.AusgabeHDC == 0 || sampi_ == 0) return;
    // The qAbstand_ gap is added, and the box's top is kept at 0 or below the top edge.
    const int32_t boxTop = std::max(0, top + qAbstand_);
    gui::moveWindow(sampi_, left, boxTop, r.RHintergrundBreite, r.RHintergrundHoehe, false);
    gui::showWindow(sampi_, gui::SW_SHOW);
    gui::setWindowPos(sampi_, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
    drawPopUp(r, kx - left, ky - top - qAbstand_ - 1);
}

// Background, then knob, drawn into the pop-up's backing image and then shown with refresh.
void WidgetObject::drawPopUp(const ReglerStruct& r, int32_t knobX, int32_t knobY) {
    const gdi::HDC box = gui::backingDC(sampi_);
    gdi::bitBlt(box, 0, 0, r.RHintergrundBreite, r.RHintergrundHoehe, r.RHintergrundHDC, r.RHintergrundXPos,
                r.RHintergrundYPos, gdi::SRCCOPY);
    gdi::bitBlt(box, knobX, knobY, r.RKopfBreite, r.RKopfHoehe, r.RKopfHDC, r.RKopfXPos, r.RKopfYPos, gdi::SRCCOPY);
    gui::refresh(sampi_);
}

// Repeats ReglerKopfZeichnen's geometry in whole pixels and moves the knob by the value change.
void WidgetObject::ReglerMausZeichnen(int32_t handle) {
    const ReglerStruct& r = sliders_[static_cast<size_t>(handle)];
    int32_t kx = r.MouseDownX - r.RKopfBreite / 2;
    if (r.ZielXPos + r.ZielBreite < kx + r.RKopfBreite / 2)
        kx = roundPixels(r.ZielXPos + r.ZielBreite - r.RKopfBreite * 1.5);
    int32_t ky = r.MouseDownY - r.RKopfHoehe / 2;
    if (r.ZielYPos + r.ZielHoehe < ky + r.RKopfHoehe / 2) ky = r.ZielYPos + r.ZielHoehe - r.RKopfHoehe;
    // At least one value per pixel: a track longer than 65534 pixels would divide by zero.
    const int32_t w = std::max(1, roundPixels(r.WertProPixel));
    const int32_t left = kx + r.RKopfBreite / 2 - r.RHintergrundBreite / 2;
    const int32_t top = ky + r.RKopfHoehe + truncDiv(r.RStartWert, w) - r.RHintergrundHoehe;
    // e.g. w = 256 and a value 2560 above the start puts the knob 10 pixels higher.
    const int32_t knobY = ky - truncDiv(r.RAktWert - r.RStartWert, w);
    // With ZielHDC set the knob is drawn in the pop-up box; otherwise background and knob go
    // straight to AusgabeHDC and that area is invalidated.
    if (r.ZielHDC != 0) {
        if (sampi_ == 0) return;
        gui::showWindow(sampi_, gui::SW_SHOW);
        drawPopUp(r, kx - left, knobY - top - qAbstand_ - 1);
        return;
    }
    gdi::bitBlt(r.AusgabeHDC, left, top, r.RHintergrundBreite, r.RHintergrundHoehe, r.RHintergrundHDC,
                r.RHintergrundXPos, r.RHintergrundYPos, gdi::SRCCOPY);
    gdi::bitBlt(r.AusgabeHDC, kx, knobY, r.RKopfBreite, r.RKopfHoehe, r.RKopfHDC, r.RKopfXPos, r.RKopfYPos,
                gdi::SRCCOPY);
    const gdi::Rect dirty = boxRect(left, top, r.RHintergrundBreite, r.RHintergrundHoehe);
    gui::invalidateRect(r.MainHWND, &dirty);
}

}  // namespace yx::ui::widgets
