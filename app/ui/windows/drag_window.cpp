/*
 * Runs Yx_Drag, a borderless picture window that follows the pointer during a drag and accepts
 * dropped files or text. StarteSampleDrag draws a name's strip through the DragPicturePort into
 * the window and, when asked to follow, StartDrag shows it and starts a timer whose ticks call
 * UpdateDrag to move it under the cursor and keep the mouse capture. A drop, a mouse press or
 * dropOnly ends the drag, stores the dropped data in Data_ and calls the YxDragEreignis hook.
 * left_ and top_ hold the grab offset in twips, so positions are converted between twips and
 * pixels along the way.
 */
#include "app/ui/windows/drag_window.h"

#include "app/song/services/paths.h"
#include "platform/kit/numbers.h"
#include "platform/kit/required.h"
#include "platform/kit/saturating_cast.h"

namespace yx::ui::windows {
namespace {

constexpr uintptr_t kFollowTimer = 1;

int32_t toTwips(int32_t pixels) { return pixels * gui::kTwipsPerPixel; }
int32_t toPixels(double twips) {
    // Rounded with vbRound and clamped to the int32_t range instead of overflowing.
    return kit::saturatingCast<int32_t>(kit::vbRound(twips / gui::kTwipsPerPixel));
}

}  // namespace

Yx_Drag::Yx_Drag(DragPicturePort& picture, std::function<void()> YxDragEreignis)
    : picture_(picture), YxDragEreignis_(std::move(YxDragEreignis)) {
    kit::requireHook(YxDragEreignis_, "Yx_Drag", "YxDragEreignis");
}

Yx_Drag::~Yx_Drag() {
    // Capture is released and proc detached before destroying, so no message reaches this object
    // while it goes away.
    if (w_ && gui::isWindow(w_)) {
        if (gui::getCapture() == w_) gui::releaseCapture();
        gui::setProc(w_, nullptr);
        gui::destroyWindow(w_);
    }
}

gui::HWND Yx_Drag::hwnd() {
    // The window is made on first use and made again if it was destroyed, sized to the picture
    // width and the port's row height.
    if (w_ && gui::isWindow(w_)) return w_;
    gui::CreateParams p;
    p.className = "Yx_Drag";
    p.rect = {0, 0, kDragPictureWidth, picture_.rowHeight()};
    p.style = gui::WS_POPUP;
    // A picture following the pointer: never focused, never decorated by a window manager.
    p.exStyle = gui::WS_EX_TOOLWINDOW | gui::WS_EX_NOACTIVATE;
    w_ = gui::createWindow(p);
    if (!w_) return 0;
    gui::setPersistent(w_, true);
    gui::setDropTarget(w_, true);
    gui::setProc(w_, [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) { return proc(w, msg, wp, lp); });
    return w_;
}

intptr_t Yx_Drag::proc(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) {
    switch (msg) {
        case gui::WM_TIMER:
            if (static_cast<uintptr_t>(wp) == kFollowTimer) UpdateDrag();
            return 0;
        case gui::WM_DROPFILES:
            // A drop without data still ends the drag.
            if (lp) takeDrop(*reinterpret_cast<const gui::DropData*>(lp));
            StopDrag();
            return 0;
        case gui::WM_YX_DRAGOVER:
            return 0;
        case gui::WM_LBUTTONDOWN:
        case gui::WM_RBUTTONDOWN:
        case gui::WM_MBUTTONDOWN:
            // The window holds the capture: a press anywhere ends the drag.
            if (IsDragging_) StopDrag();
            return 0;
        default: return gui::defaultProc(w, msg, wp, lp);
    }
}

void Yx_Drag::StartDrag(int32_t left, int32_t top) {
    const gui::HWND w = hwnd();
    if (w) gui::setWindowPos(w, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOACTIVATE);
    IsDragging_ = true;
    left_ = left;
    top_ = top;
    // Positioned before it is shown, so the picture appears at the cursor rather than where it was
    // last left.
    UpdateDrag();
    if (w) {
        gui::showWindow(w, gui::SW_SHOW);
        gui::setTimer(w, kFollowTimer, kDragTimerMs);
    }
}

void Yx_Drag::UpdateDrag() {
    if (!IsDragging_ || !w_ || !gui::isWindow(w_)) return;
    const gui::Point c = gui::cursorPos();
    // The cursor is taken to twips and the grab offset subtracted, so the grabbed point of the
    // picture stays under the pointer.
    const double x = toTwips(c.x) - left_;
    const double y = toTwips(c.y) - top_;
    const gui::Rect r = gui::windowRect(w_);
    gui::moveWindow(w_, toPixels(x), toPixels(y), r.right - r.left, r.bottom - r.top, false);
    // Capture is taken again on each tick in case it was lost, so a press anywhere still reaches
    // proc.
    if (gui::getCapture() != w_) gui::setCapture(w_);
}

void Yx_Drag::StopDrag() {
    if (w_ && gui::isWindow(w_)) {
        gui::showWindow(w_, gui::SW_HIDE);
        gui::killTimer(w_, kFollowTimer);
    }
    IsDragging_ = false;
    if (w_ && gui::getCapture() == w_) gui::releaseCapture();
    // The hook runs on every stop, including a press that brought no data.
    raise();
}

void Yx_Drag::GetDragPos(double& x, double& y) const {
    if (!w_ || !gui::isWindow(w_)) {
        x = y = 0;
        return;
    }
    const gui::Rect r = gui::windowRect(w_);
    x = toTwips(r.left);
    y = toTwips(r.top);
}

void Yx_Drag::takeDrop(const gui::DropData& d) {
    // Empty drop data leaves Data_ as it was, so the hook may then see an earlier drop's data.
    if (!d.files.empty()) Data_ = d.files;
    else if (!d.text.empty()) Data_ = std::vector<std::string>{d.text};
}

void Yx_Drag::raise() {
    YxDragEreignis_();
}

void Yx_Drag::StarteSampleDrag(const std::string& dragName, bool follow) {
    std::string name = dragName.empty() ? std::string("Drag") : dragName;
    // An empty name becomes "Drag", and a name longer than kDragPictureTextMax is cut to that
    // length.
    if (name.size() > kDragPictureTextMax) name.resize(kDragPictureTextMax);
    picture_.setScratchEntry(kScratchGroup, kDragPictureWidth, song::DateiNameVon(name), name);
    picture_.SampleToHdc(kScratchEntry, 0);
    // The scratch entry is needed only for the one SampleToHdc call and is emptied right after it.
    picture_.setScratchEntry(0, 0, "", "");
    const int32_t height = picture_.rowHeight();
    picture_.setSampi(kDragPictureWidth, height);
    const gui::HWND w = hwnd();
    if (w) {
        const gui::Rect r = gui::windowRect(w);
        gui::moveWindow(w, r.left, r.top, kDragPictureWidth, height, false);
        // The strip is copied only when the port has a picture; the window is repainted either
        // way.
        if (const gdi::HDC from = picture_.samplePicture())
            gdi::bitBlt(gui::backingDC(w), 0, 0, kDragPictureWidth, height, from, 0, 0, gdi::SRCCOPY);
        gui::invalidateRect(w);
    }
    if (!follow) return;
    // The grab offset is half the picture's width and height in twips, so the pointer holds the
    // picture at its centre.
    StartDrag(static_cast<int32_t>(kit::vbRound(0.5 * kDragPictureWidth * gui::kTwipsPerPixel)),
              kit::saturatingCast<int32_t>(kit::vbRound(0.5 * height * gui::kTwipsPerPixel)));
}

void Yx_Drag::dropOnly(const gui::DropData& d) {
    takeDrop(d);
    // The drag state is ended by hand rather than through StopDrag, so the hook runs only once, at
    // the end.
    if (IsDragging_) {
        IsDragging_ = false;
        if (w_ && gui::isWindow(w_)) gui::killTimer(w_, kFollowTimer);
        if (w_ && gui::getCapture() == w_) gui::releaseCapture();
    }
    if (const gui::HWND w = hwnd()) {
        gui::showWindow(w, gui::SW_HIDE);
        const gui::Rect r = gui::windowRect(w);
        // The hidden window is moved to the drop point, so GetDragPos then reports where the drop
        // landed, in twips.
        gui::moveWindow(w, d.screen.x, d.screen.y, r.right - r.left, r.bottom - r.top, false);
    }
    raise();
}

}  // namespace yx::ui::windows
