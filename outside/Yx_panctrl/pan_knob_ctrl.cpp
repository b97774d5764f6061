/*
 * Hosts a KnobFace as a dispatchable control whose dispatch methods hand their arguments to the
 * face and ask for a redraw. onPaint builds a fresh 32-bit picture filled with the back colour,
 * lets the face draw into it and presents it through the site. Mouse drags and wheel notches go
 * through turnTo, the one place ValueChanged is raised, and then only when the clamped value
 * actually changes; setValue by dispatch redraws without the event.
 */
#include "outside/Yx_panctrl/pan_knob_ctrl.h"

#include "outside/Yx_panctrl/pan_knob_dispatch.h"
#include "platform/com/component.h"
#include "platform/gui/gui.h"

namespace yx::ctl {

void PanKnobCtrl::describe(com::ClassBuilder<PanKnobCtrl>& c) {
    using T = PanKnobCtrl;
    namespace D = ctl::panctrl;
    c.names("_DYx_panctrl", "_DYx_panctrlEvents");
    c.method<&T::setValue>(D::SetValue, "SetValue", {"newValue"});
    c.method<&T::setFormat>(D::SetFormat, "SetFormat", {"isTopDown", "bytePerPixel", "bRedraw"});
    c.method<&T::setStrip>(D::SetStrip, "SetStrip", {"sizeX", "sizeY", "count", "buffer"});
    c.event(D::kValueChanged, "ValueChanged", {{"newValue", com::VarType::R4}})
        .raisedOn(com::EventThread::UserInterface);
    com::addStockProperties(c);
}

void PanKnobCtrl::setValue(float v) {
    face_.setValue(v);
    redraw();
}

void PanKnobCtrl::setFormat(int16_t rowsBottomUp, int16_t bytesPerPixel, com::VBool) {
    face_.setFormat(rowsBottomUp, bytesPerPixel);
    redraw();
}

void PanKnobCtrl::setStrip(int16_t width, int16_t height, int16_t count, std::intptr_t pixels) {
    face_.setStrip(width, height, count, pixels);
    redraw();
}

void PanKnobCtrl::redraw() {
    // Without a site or a window there is nothing to invalidate, so calls made before the control
    // is shown just change the face.
    if (!site() || window() == 0) return;
    site()->invalidate(window());
}

void PanKnobCtrl::onPaint() {
    if (!site() || window() == 0) return;
    const int32_t w = bounds().width, h = bounds().height;
    if (w <= 0 || h <= 0) return;
    gdi::SurfacePtr picture = gdi::makeSurface(w, h, 32);
    if (!picture) return;
    // Only the low 24 bits of backColor_ are kept, so the picture's top byte is zero wherever the
    // face does not draw.
    std::fill_n(reinterpret_cast<uint32_t*>(picture->bits), picture->byteSize() / 4,
                static_cast<uint32_t>(backColor_) & 0xFFFFFFu);
    face_.draw(*picture);
    site()->present(window(), *picture, 0, 0);
}

void PanKnobCtrl::turnTo(float v) {
    const float before = face_.value();
    face_.setValue(v);
    // The comparison is made after clamping, so dragging on past an end, where the value stays at
    // 0 or 1, raises no further events.
    if (face_.value() == before) return;
    redraw();
    raise(ctl::panctrl::kValueChanged, face_.value());
}

void PanKnobCtrl::onMouseDown(int button, int, int32_t, int32_t y) {
    if (button != 1) return;
    dragging_ = true;
    // The drag start and the value at that moment are kept so each move computes the value from
    // the start rather than adding up small steps.
    dragY_ = y;
    dragValue_ = face_.value();
    if (site() && window() != 0) site()->setCapture(window());
}

void PanKnobCtrl::onMouseUp(int button, int, int32_t, int32_t) {
    if (button != 1 || !dragging_) return;
    dragging_ = false;
    if (site()) site()->releaseCapture();
}

void PanKnobCtrl::onMouseMove(int buttons, int, int32_t, int32_t y) {
    if (!dragging_ || (buttons & 1) == 0) return;
    // Moving 50 pixels up from a start at 0.5 gives 0.5 + 50 / 200 = 0.75; moving 100 pixels below
    // the start clamps to 0.
    turnTo(dragValue_ + static_cast<float>(dragY_ - y) / kDragRange);
}

bool PanKnobCtrl::onMessage(uint32_t msg, intptr_t wp, intptr_t, intptr_t& result) {
    if (msg != gui::WM_MOUSEWHEEL) return false;
    // One notch turns one frame (a twentieth of the range without a strip).
    const int32_t notches = static_cast<int16_t>((wp >> 16) & 0xFFFF) / 120;
    const int32_t count = face_.strip().count;
    // With 61 frames one notch is 1/60, exactly one frame; with no strip or a single frame it is
    // 0.05.
    const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.05f;
    turnTo(face_.value() + static_cast<float>(notches) * step);
    result = 0;
    return true;
}

}  // namespace yx::ctl

YX_COM_CLASS(yx::ctl::PanKnobCtrl, {.progId = yx::ctl::panctrl::kProgId,
                                    .name = "Yx_panctrl",
                                    .description = "Yx_panctrl Control",
                                    .typeLibName = "YX_PANCTRLLib"});
