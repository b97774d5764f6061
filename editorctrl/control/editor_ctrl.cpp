/*
 * Implements the wave editor control: describe() publishes its methods and events, and each method
 * checks the control's own state before forwarding to the one document that every instance shares.
 * After an edit or zoom, a method renders the document into the control's own bitmap and presents
 * it through the site. It then raises the scroll and zoom events from the control's copies of the
 * zoom and view range. onSize must create the bitmap before anything is drawn, and loadMix must
 * succeed before the edit, zoom and save methods act. Mouse input follows the order press
 * (capture), move (drag), up (release).
 */
#include "editorctrl/control/editor_ctrl.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "editorctrl/control/editor_dispatch.h"
#include "platform/com/component.h"
#include "platform/gui/gui.h"  // message numbers only

namespace yx::ctl {

namespace {
// A function-local static: shared() creates the document on first use and resetShared() destroys
// it, so a later shared() builds a fresh one.
std::unique_ptr<EditorDocument>& sharedSlot() {
    static std::unique_ptr<EditorDocument> doc;
    return doc;
}
// The layout key of the control's passes; engine commands force theirs with other keys.
constexpr double kLayoutKey = 120.0;
// The one window timer id; timerId_ holds it while a timer is set and 0 when setTimer failed or
// none was started.
constexpr uintptr_t kTimerId = 1;
// The Ctrl bit of the shift state: tested as a bit at mouse press, compared for equality in
// onKeyDown so that Ctrl+Shift+A selects nothing.
constexpr int kCtrl = 2;
constexpr int16_t kKeyA = 65;

// Narrows the 64-bit view fields for GetScrollPosX, for example 3000000000 becomes INT32_MAX
// instead of wrapping.
int32_t toLong(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

EditorDocument& EditorDocument::shared() {
    auto& d = sharedSlot();
    if (!d) d = std::make_unique<EditorDocument>();
    return *d;
}

void EditorDocument::resetShared() { sharedSlot().reset(); }

// Binds each method to its dispatch id, giving parameter names in the order hosts pass them
// positionally. Both custom events carry a single R4 value, and the stock KeyUp/KeyDown events let
// containers see or cancel keys.
void EditorCtrl::describe(com::ClassBuilder<EditorCtrl>& c) {
    using T = EditorCtrl;
    namespace D = ctl::editorctrl;
    c.names("_DYx_editorctrl", "_DYx_editorctrlEvents", "{71D0DCD9-6ECB-4D89-92A3-0195C8947AC5}",
            "{004AE192-44C5-44C9-8763-18AE6B73AC30}");
    c.method<&T::loadMix>(D::LoadMix, "LoadMix", {"fileName"});
    c.method<&T::zoom>(D::Zoom, "Zoom");
    c.method<&T::zoomIn>(D::ZoomIn, "ZoomIn");
    c.method<&T::zoomOut>(D::ZoomOut, "ZoomOut");
    c.method<&T::cut>(D::Cut, "Cut");
    c.method<&T::copy>(D::Copy, "Copy");
    c.method<&T::paste>(D::Paste, "Paste");
    c.method<&T::normalize>(D::Normalize, "Normalize");
    c.method<&T::insertSilence>(D::InsertSilence, "InsertSilence");
    c.method<&T::undo>(D::Undo, "Undo");
    c.method<&T::selectAll>(D::SelectAll, "SelectAll");
    c.method<&T::saveMix>(D::SaveMix, "SaveMix", {"fileName"});
    c.method<&T::savePart>(D::SavePart, "SavePart", {"fileName"});
    c.method<&T::playSound>(D::PlaySound, "PlaySound", {"looped"});
    c.method<&T::stopSound>(D::StopSound, "StopSound");
    c.method<&T::fadeIn>(D::FadeIn, "FadeIn", {"fadeTyp"});
    c.method<&T::fadeOut>(D::FadeOut, "FadeOut", {"fadeTyp"});
    c.method<&T::setSilencePerFX>(D::SetSilencePerFX, "SetSilencePerFX");
    c.method<&T::setTimerElapse>(D::SetTimerElapse, "SetTimerElapse", {"msec"});
    c.method<&T::enableMouseWheel>(D::EnableMouseWheel, "EnableMouseWheel", {"flag"});
    c.method<&T::setColorWelle>(D::SetColorWelle, "SetColorWelle", {"oben", "mitte", "unten"});
    c.method<&T::setColorBack>(D::SetColorBack, "SetColorBack", {"waveDunkel", "waveHell", "fxDunkel", "fxHell", "fxKoSystem"});
    c.method<&T::setColorMisc>(D::SetColorMisc, "SetColorMisc", {"abspielfaden", "volumenlinie", "panlinie"});
    c.method<&T::setScrollPosX>(D::SetScrollPosX, "SetScrollPosX", {"xstart", "xend"});
    c.method<&T::getScrollPosX>(D::GetScrollPosX, "GetScrollPosX", {"xstart", "xend", "xtotal"});
    c.method<&T::setScrollSpeed>(D::SetScrollSpeed, "SetScrollSpeed", {"speed"});
    c.method<&T::setZoom>(D::SetZoom, "SetZoom", {"Zoom"});
    c.method<&T::getZoom>(D::GetZoom, "GetZoom");
    c.method<&T::enableMouseActions>(D::EnableMouseActions, "EnableMouseActions", {"flag"});
    c.method<&T::isChanged>(D::IsChanged, "IsChanged");
    c.method<&T::trim>(D::Trim, "Trim");
    c.event(D::OnScrollPosChanged, "OnScrollPosChanged", {{"fNewScrollPos", com::VarType::R4}});
    c.event(D::OnZoomChanged, "OnZoomChanged", {{"fNewZoom", com::VarType::R4}});
    c.stockEvent(com::kDispIdKeyUp);
    c.stockEvent(com::kDispIdKeyDown);
}

EditorCtrl::~EditorCtrl() {
    // The shared view must not keep drawing into a bitmap that goes with this control.
    if (bitmap_ && doc().view.buffer().bits == bitmap_->bits) doc().view.release();
}

// Kills the timer only when one was recorded; the site and window may already be gone.
void EditorCtrl::onDetach() {
    if (site() && window() && timerId_ != 0) site()->killTimer(window(), timerId_);
}

// --- drawing ---

void EditorCtrl::render() {
    // No bitmap before the first non-empty size (or after an empty one), so there is nothing to
    // draw into.
    if (!bitmap_) return;
    const editor::PixelBuffer pixels{bitmap_->bits, bitmap_->width, bitmap_->height, bitmap_->stride};
    // The control's zoom_ and fields_ go into every pass; setScrollPosX relies on this pass to
    // derive the view end from the zoom.
    doc().view.render(pixels, {0, 0, width_, height_}, zoom_, rowZoom_, kLayoutKey, fields_);
}

// Shows the bitmap in the control's window (the site copies it into the window's image).
void EditorCtrl::blit() {
    if (bitmap_ && site() && window()) site()->present(window(), *bitmap_, 0, 0);
}

void EditorCtrl::onSize(int32_t width, int32_t height) {
    // The view must let go of the old bitmap's bits before the reset frees them.
    if (bitmap_ && doc().view.buffer().bits == bitmap_->bits) doc().view.release();
    bitmap_.reset();
    width_ = width;
    height_ = height;
    if (width <= 0 || height <= 0) return;  // no bitmap, nothing to draw
    bitmap_ = gdi::makeSurface(width, height, 24, false);
    repaint();  // a document loaded before the first size shows now
}

// --- events ---

void EditorCtrl::scrollEvent() {
    // The share of the scrollable frames (those outside the view) that lie before it.
    const double s = double(fields_.viewStart), e = double(fields_.viewEnd), t = double(fields_.total);
    // d counts the frames outside the view. For example, start 100, end 300, total 1000 gives d =
    // 800 and a share of 100/800 = 0.125. With the whole document in view, d <= 0 and the event
    // carries 0.
    const double d = s + t - e;
    raise(ctl::editorctrl::OnScrollPosChanged, d <= 0 ? 0.0f : float(s / d));
}

// zoom_ is four times the public scale: internal 401 is reported as 100.25, and setZoom multiplies
// by 4 on the way in.
void EditorCtrl::zoomEvent() { raise(ctl::editorctrl::OnZoomChanged, zoom_ * 0.25f); }

void EditorCtrl::startTimer() {
    // Records the id only if setTimer succeeded, so a failed start leaves 0 and the next loadMix
    // tries again.
    timerId_ = site() && window() && site()->setTimer(window(), kTimerId, uint32_t(timerInterval_)) ? kTimerId : 0;
}

// --- dispatch methods ---

// A load before the control was first sized loads the document all the same (the host loads
// its work file right after creating and placing the control, before any paint); the first
// size then draws it.
com::Bool32 EditorCtrl::loadMix(const std::string& fileName) {
    // A file that cannot be read changes nothing: the previous document stays.
    if (!doc().engine.load(fileName)) return false;
    loaded_ = true;
    // A recorded id means a timer was started; after stopSound the id stays, so this does not
    // restart it.
    if (timerId_ == 0) startTimer();
    repaint();
    scrollEvent();
    return true;
}

void EditorCtrl::zoom() {
    if (!loaded_) return;
    // The fit's zoom and range are copied into the control, because render draws from the
    // control's copies and not from the view's.
    const editor::EditorView::Fit f = doc().view.zoomToFit();
    zoom_ = f.zoom;
    fields_.viewStart = f.start;
    fields_.viewEnd = f.end;
    fields_.total = f.total;
    repaint();
    scrollEvent();
    zoomEvent();
}

void EditorCtrl::zoomIn() {
    if (!loaded_) return;
    zoom_ = editor::zoomIn(zoom_);
    repaint();
    scrollEvent();
    zoomEvent();
}

void EditorCtrl::zoomOut() {
    if (!loaded_) return;
    zoom_ = editor::zoomOut(zoom_);
    repaint();
    scrollEvent();
    zoomEvent();
}

// A refused edit (it would leave fewer than 20 frames) skips the repaint and the events.
void EditorCtrl::cut() {
    if (!loaded_ || doc().engine.cut() != editor::Refusal::None) return;
    repaint();
    scrollEvent();
}

void EditorCtrl::copy() {
    if (!loaded_) return;
    doc().engine.copy();
    repaint();
}

void EditorCtrl::paste() {
    if (!loaded_ || doc().engine.paste() != editor::Refusal::None) return;
    repaint();
    scrollEvent();
}

void EditorCtrl::normalize() {
    if (!loaded_) return;
    doc().engine.normalize();
    repaint();
}

void EditorCtrl::insertSilence() {
    if (!loaded_) return;
    doc().engine.insertSilence();
    repaint();
    scrollEvent();
}

com::Bool32 EditorCtrl::undo() {
    if (!loaded_) return false;
    // Taken before undo(), since the result reports whether anything was there to restore; the
    // repaint and scroll event happen either way.
    const bool restores = doc().engine.undoAvailable();
    doc().engine.undo();
    repaint();
    scrollEvent();
    return restores;
}

void EditorCtrl::selectAll() {
    if (!loaded_) return;
    doc().mouse.selectAll();
    repaint();
}

// Short-circuits, so nothing reaches the engine before a load; savePart differs only in the flag
// passed to save.
com::Bool32 EditorCtrl::saveMix(const std::string& fileName) { return loaded_ && doc().engine.save(fileName, true); }

com::Bool32 EditorCtrl::savePart(const std::string& fileName) { return loaded_ && doc().engine.save(fileName, false); }

void EditorCtrl::playSound(com::Bool32) {
    if (loaded_) playing_ = true;  // nothing is played: the timer repaints while this is set
}

void EditorCtrl::stopSound() {
    playing_ = false;
    // The id is kept, so a later LoadMix starts no timer; SetTimerElapse does.
    if (timerId_ != 0 && site() && window()) site()->killTimer(window(), timerId_);
}

// The engine has redrawn the bitmap; the window shows it at the next repaint.
void EditorCtrl::fadeIn(int32_t fadeTyp) {
    if (loaded_) doc().engine.fadeIn(fadeTyp);
}
void EditorCtrl::fadeOut(int32_t fadeTyp) {
    if (loaded_) doc().engine.fadeOut(fadeTyp);
}
void EditorCtrl::setSilencePerFX() {
    if (loaded_) doc().engine.setSilencePerFX();
}

void EditorCtrl::setTimerElapse(int32_t msec) {
    // A zero or negative interval keeps the previous one (50 ms initially), but the timer is still
    // restarted.
    if (msec > 0) timerInterval_ = msec;
    if (timerId_ != 0 && site() && window()) site()->killTimer(window(), timerId_);
    // The only path that starts a timer again after stopSound.
    if (window() != 0) startTimer();
}

void EditorCtrl::setColorWelle(int32_t oben, int32_t mitte, int32_t unten) {
    editor::ViewColors& c = doc().view.colors();
    c.waveTop = oben;
    c.waveMiddle = mitte;
    c.waveBottom = unten;
}

void EditorCtrl::setColorBack(int32_t waveDunkel, int32_t waveHell, int32_t fxDunkel, int32_t fxHell, int32_t fxKoSystem) {
    editor::ViewColors& c = doc().view.colors();
    c.backDark = waveDunkel;
    c.backLight = waveHell;
    c.fxDark = fxDunkel;
    c.fxLight = fxHell;
    c.fxGrid = fxKoSystem;
}

void EditorCtrl::setColorMisc(int32_t abspielfaden, int32_t volumenlinie, int32_t panlinie) {
    editor::ViewColors& c = doc().view.colors();
    c.cursor = abspielfaden;
    c.volumeLine = volumenlinie;
    c.panLine = panlinie;
}

void EditorCtrl::setScrollPosX(int32_t xstart, int32_t xend) {
    if (!loaded_) return;
    // The start is clamped to 0 and a reversed pair is swapped: (500, 100) becomes start 100, end
    // 500. The pass then replaces the end from the zoom.
    int64_t s = std::max(xstart, 0), e = xend;
    if (e < s) std::swap(s, e);
    fields_.viewStart = s;
    fields_.viewEnd = e;
    repaint();  // the pass derives the end from the zoom
}

void EditorCtrl::getScrollPosX(int32_t& xstart, int32_t& xend, int32_t& xtotal) {
    xstart = toLong(fields_.viewStart);
    xend = toLong(fields_.viewEnd);
    xtotal = toLong(fields_.total);
}

void EditorCtrl::setZoom(float zoom) {
    // NaN fails both comparisons and is ignored. Accepted values 0 to 100 become internal 0 to
    // 400. Only the scroll event is raised, never the zoom event.
    if (!loaded_ || !(zoom >= 0 && zoom <= 100)) return;
    zoom_ = zoom * 4;
    repaint();
    scrollEvent();
}

// Reports and clears the flag that only the wheel and button 4 set, so dispatch zooms never count.
com::Bool32 EditorCtrl::isChanged() { return std::exchange(viewChanged_, false); }

void EditorCtrl::trim() {
    if (!loaded_ || doc().engine.trim() != editor::Refusal::None) return;
    // After a trim the control takes the view's new range and zoom; selectAll then repaints. No
    // scroll or zoom event is raised.
    const editor::ViewRange r = doc().view.range();
    fields_.viewStart = r.start;
    fields_.viewEnd = r.end;
    fields_.total = r.total;
    zoom_ = r.zoom;
    selectAll();
}

// --- window messages ---

void EditorCtrl::onMouseDown(int button, int shift, int32_t x, int32_t y) {
    // zoom() already raises the scroll and zoom events, so this click raises each pair twice. When
    // nothing is loaded, zoom() returns early and the events still fire.
    if (button == 4) {
        if (!mouseEnabled_) return;
        zoom();
        viewChanged_ = true;
        scrollEvent();
        zoomEvent();
        return;
    }
    if (button != 1 || !loaded_) return;
    pressX_ = x;
    pressY_ = y;
    if (site() && window()) site()->setCapture(window());
    // With Ctrl held, the drag extends from the selection's existing anchor instead of from the
    // press point.
    ctrlAtPress_ = (shift & kCtrl) != 0;
    doc().mouse.setCtrl(ctrlAtPress_);
    doc().mouse.press(x, y);
    if (ctrlAtPress_) {
        const auto a = doc().mouse.anchor();
        pressX_ = a.x;
        pressY_ = a.y;
    }
    capturing_ = true;
    render();
    render();
    blit();
}

void EditorCtrl::onMouseUp(int button, int shift, int32_t x, int32_t y) {
    if (button != 1 || !capturing_) return;
    if (site()) site()->releaseCapture();
    capturing_ = false;
}

void EditorCtrl::onMouseMove(int buttons, int shift, int32_t x, int32_t y) {
    if (!loaded_ || !capturing_ || width_ <= 0 || height_ <= 0) return;
    // Drags outside the window are clamped to the bitmap: x = 900 on a 400-wide control becomes
    // 399.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Passes the rectangle normalized to top-left/bottom-right, plus the current point.
    doc().mouse.drag(std::min(pressX_, x), std::min(pressY_, y), std::max(pressX_, x), std::max(pressY_, y), x, y);
    render();
    blit();
}

void EditorCtrl::onKeyDown(int16_t keyCode, int shift) {
    if (shift == kCtrl && keyCode == kKeyA) selectAll();
}

void EditorCtrl::onTimer(uintptr_t id) {
    // Ticks arrive for the whole life of the timer, but they repaint only between PlaySound and
    // StopSound.
    if (playing_) repaint();
}

bool EditorCtrl::onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) {
    if (msg != gui::WM_MOUSEWHEEL) return false;
    if (wheelEnabled_ && mouseEnabled_) {
        // The signed high word of wp is the wheel delta. A positive delta zooms in, and zero or
        // negative zooms out. The zoom call already raised both events once, so they fire twice
        // here, as they do for button 4.
        const int16_t delta = int16_t((wp >> 16) & 0xFFFF);
        delta <= 0 ? zoomOut() : zoomIn();
        viewChanged_ = true;
        scrollEvent();
        zoomEvent();
    }
    // The wheel message is consumed even with the wheel or mouse actions off.
    result = 0;
    return true;
}

}  // namespace yx::ctl

// Registers the control class under the prog id that the dispatch header shares with hosts.
YX_COM_CLASS(yx::ctl::EditorCtrl, {.progId = yx::ctl::editorctrl::kProgId,
                                   .classId = "{6735BCBB-01E8-4DE4-BCC1-90CB71AF6209}",
                                   .name = "Yx_editorctrl",
                                   .description = "Yx_editor Control",
                                   .typeLibName = "YX_EDITORCTRLLib",
                                   .typeLibId = "{BEDA7768-E595-46CD-BEFC-D755D0C4FA83}",
                                   .typeLibVersion = "1.0",
                                   .miscStatus = 0x20191});
