/*
 * Lazily creates each form's window and drives it from twip geometry: hWnd() makes either one
 * hidden top-level window or, for a title-bar form, a frame window with a painted bar and the
 * tool's child window inside it. move, resize, placeOver and attach store twips and then call
 * applyGeometry, which converts them to pixels on whichever window exists. The frame window's own
 * message procedure implements dragging, clamped to the drag bounds. ArchiveForm forwards sizes
 * and addresses to its browser control by dispatch calls and moves the browser's window from its
 * off-side start to 0 once a page has loaded. BoostForm holds at most one output stage pointer.
 */
#include "app/playback/tools/host_form.h"

#include <algorithm>
#include <vector>

#include "outside/WebBrowser/web_view_dispatch.h"
#include "platform/sys/log.h"

namespace yx::playback {

namespace web_view = ::yx::ctl::web_view;

// Unloading here means the form's window, and for a tool its frame too, dies with the form.
HostForm::~HostForm() {
    unload();
}

void HostForm::describe(com::ClassBuilder<HostForm>& c) {
    c.names("_HostForm");
    c.method<&HostForm::EventFunction>(host_form::EventFunction, "EventFunction",
                                       {"befehl", "value1", "value2"});
}

// An empty handler makes the call do nothing.
void HostForm::EventFunction(std::string& befehl, std::string& value1, std::string& value2) {
    // A copy: the handler may replace itself (a form unloaded and loaded again) while it runs.
    if (EventHandler h = handler_) h(befehl, value1, value2);
}

gui::HWND HostForm::hWnd() {
    // While the windows layer is not initialized, this returns 0 and hwnd_ stays 0, so a later
    // call tries the load again.
    if (hwnd_ == 0 && gui::initialized() && frame_ == Frame::TitleBar) return loadFramed();
    if (hwnd_ == 0 && gui::initialized()) {
        gui::CreateParams p;
        p.style = 0;  // hidden until shown
        p.caption = name_;
        p.className = "HostForm";
        // Integer division drops any twips short of a whole pixel; right and bottom come from the
        // sums, not from adding pixel sizes.
        p.rect = {left_ / kTwipsPerPixel, top_ / kTwipsPerPixel, (left_ + width_) / kTwipsPerPixel,
                  (top_ + height_) / kTwipsPerPixel};
        hwnd_ = gui::createWindow(p);
        // The window is created hidden and shown here only if setVisible(true) came before the
        // load.
        if (hwnd_ != 0 && visible_) gui::showWindow(hwnd_, gui::SW_SHOW);
    }
    return hwnd_;
}

// The frame is the tool's size plus the bar and edges: a 300 by 200 pixel tool gets a 304 by 222
// frame, with the child at (2, 20) inside it.
gui::HWND HostForm::loadFramed() {
    gui::CreateParams o;
    o.style = 0;  // hidden until shown
    o.caption = name_;
    o.className = "ToolFrame";
    o.rect = gdi::rectAt(left_ / kTwipsPerPixel, top_ / kTwipsPerPixel, outerWidthPixels(), outerHeightPixels());
    o.proc = [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) { return frameMessage(w, msg, wp, lp); };
    outer_ = gui::createWindow(o);
    if (outer_ == 0) return 0;
    gui::setPersistent(outer_, true);
    gui::CreateParams c;
    c.parent = outer_;
    c.style = gui::WS_CHILD | gui::WS_VISIBLE;
    c.caption = name_;
    c.className = "HostForm";
    c.rect = gdi::rectAt(kFrameWidth, kTitleBarHeight, width_ / kTwipsPerPixel, height_ / kTwipsPerPixel);
    hwnd_ = gui::createWindow(c);
    // Without a child window, the frame is destroyed again, so no empty frame remains and the next
    // hWnd() retries the whole load.
    if (hwnd_ == 0) {
        gui::destroyWindow(outer_);
        outer_ = 0;
        return 0;
    }
    paintFrame();
    if (visible_) gui::showWindow(outer_, gui::SW_SHOW);
    return hwnd_;
}

void HostForm::unload() {
    // The window is taken before the fields are cleared; destroying the frame also destroys the
    // child inside it.
    const gui::HWND w = frameWindow();
    if (outer_ != 0 && gui::getCapture() == outer_) gui::releaseCapture();
    if (w != 0 && gui::isWindow(w)) gui::destroyWindow(w);  // a tool's window goes with its frame
    hwnd_ = outer_ = 0;
    // After an unload the geometry is zero, so a reload starts at the origin unless it is set
    // again.
    left_ = top_ = width_ = height_ = 0;
    visible_ = false;
    movedByUser_ = dragging_ = false;
}

int32_t HostForm::outerWidthPixels() const {
    return width_ / kTwipsPerPixel + (frame_ == Frame::TitleBar ? 2 * kFrameWidth : 0);
}

int32_t HostForm::outerHeightPixels() const {
    return height_ / kTwipsPerPixel + (frame_ == Frame::TitleBar ? kTitleBarHeight + kFrameWidth : 0);
}

void HostForm::setTitle(std::string title) {
    title_ = std::move(title);
    if (outer_ != 0) paintFrame();
}

void HostForm::paintFrame() {
    if (outer_ == 0) return;
    const gdi::HDC dc = gui::backingDC(outer_);
    const gdi::Rect all = gdi::rectAt(0, 0, outerWidthPixels(), outerHeightPixels());
    gdi::fillSolid(dc, all, gdi::rgb(0x2B, 0x31, 0x3A));
    gdi::frameRect(dc, all, gdi::rgb(0x5A, 0x64, 0x70));
    // A grip of three short lines says the bar can be taken hold of.
    const int32_t mid = kTitleBarHeight / 2;
    // With the bar 20 pixels high (mid 10), the three 2-pixel lines start at rows 5, 9 and 13,
    // from x 8 to 20.
    for (int32_t i = -1; i <= 1; ++i)
        gdi::fillSolid(dc, gdi::rectAt(8, mid + 4 * i - 1, 12, 2), gdi::rgb(0x8A, 0x94, 0xA0));
    // The font is made and deleted on every paint; the old object is selected back before the
    // delete.
    const gdi::HFONT font = gdi::createFont(kTitleBarHeight - 6, gdi::FW_BOLD, false, false, "Arial");
    const gdi::HGDIOBJ old = gdi::selectObject(dc, font);
    gdi::setTextColor(dc, gdi::rgb(0xE6, 0xEA, 0xF0));
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    // The title starts right of the grip, and its width is clamped to 0 for a frame narrower than
    // 32 pixels.
    gdi::Rect text = gdi::rectAt(28, 0, std::max(0, outerWidthPixels() - 32), kTitleBarHeight);
    gdi::drawText(dc, title_, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
    gdi::selectObject(dc, old);
    gdi::deleteObject(font);
    gui::invalidateRect(outer_);
}

gui::Point HostForm::insideBounds(gui::Point at) const {
    const gdi::Rect& b = dragBounds_;
    // Empty or inverted bounds mean no clamping at all.
    if (b.right <= b.left || b.bottom <= b.top) return at;
    // A window larger than the bounds keeps its top-left edge inside them.
    at.x = std::max(b.left, std::min(at.x, b.right - outerWidthPixels()));
    at.y = std::max(b.top, std::min(at.y, b.bottom - outerHeightPixels()));
    return at;
}

intptr_t HostForm::frameMessage(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) {
    // Presses reach the frame only on the title bar and the frame's edges: the tool covers the rest.
    switch (msg) {
        case gui::WM_LBUTTONDOWN: {
            // A press raises the frame above its siblings and captures the mouse, so moves outside
            // it still arrive.
            gui::setWindowPos(w, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
            gui::setCapture(w);
            dragging_ = true;
            // The grab point is kept in screen coordinates and the frame's position in its
            // parent's client coordinates; each move adds the pointer's offset to the latter, so
            // the bar stays under the cursor.
            grabbedAt_ = gui::clientToScreen(w, gui::pointFromParam(lp));
            const gdi::Rect r = gui::windowRect(w);
            const gui::HWND parent = gui::getParent(w);
            frameAtGrab_ = parent ? gui::screenToClient(parent, {r.left, r.top}) : gui::Point{r.left, r.top};
            return 0;
        }
        case gui::WM_MOUSEMOVE: {
            if (!dragging_) return 0;
            const gui::Point now = gui::clientToScreen(w, gui::pointFromParam(lp));
            const gui::Point at =
                insideBounds({frameAtGrab_.x + now.x - grabbedAt_.x, frameAtGrab_.y + now.y - grabbedAt_.y});
            const gdi::Rect r = gui::windowRect(w);
            const gui::HWND parent = gui::getParent(w);
            const gui::Point was = parent ? gui::screenToClient(parent, {r.left, r.top}) : gui::Point{r.left, r.top};
            // When the clamped position equals the current one, nothing moves and movedByUser_
            // stays unchanged.
            if (at == was) return 0;
            // Left and Top now hold the frame's corner in twips, as the header says.
            left_ = at.x * kTwipsPerPixel;
            top_ = at.y * kTwipsPerPixel;
            movedByUser_ = true;
            gui::setWindowPos(w, 0, at.x, at.y, 0, 0, gui::SWP_NOSIZE | gui::SWP_NOZORDER);
            return 0;
        }
        case gui::WM_LBUTTONUP:
            // Capture is released only while this window still holds it.
            if (gui::getCapture() == w) gui::releaseCapture();
            dragging_ = false;
            return 0;
        default: return gui::defaultProc(w, msg, wp, lp);
    }
}

void HostForm::move(int32_t left, int32_t top) {
    left_ = left;
    top_ = top;
    applyGeometry();
}

void HostForm::resize(int32_t width, int32_t height) {
    // Negative sizes become 0.
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    applyGeometry();
}

void HostForm::applyGeometry() {
    // hWnd() loads the form if it is not loaded yet, so any geometry change creates the window;
    // without a windows layer the twips are just kept.
    const gui::HWND w = hWnd();
    if (w == 0) return;
    if (outer_ == 0) {
        gui::moveWindow(w, left_ / kTwipsPerPixel, top_ / kTwipsPerPixel, width_ / kTwipsPerPixel,
                        height_ / kTwipsPerPixel, true);
        return;
    }
    // The size is compared before the move, so the bar is repainted only when the frame's size
    // really changed.
    const bool resized = gui::clientRect(outer_).width() != outerWidthPixels() ||
                         gui::clientRect(outer_).height() != outerHeightPixels();
    gui::moveWindow(outer_, left_ / kTwipsPerPixel, top_ / kTwipsPerPixel, outerWidthPixels(), outerHeightPixels(), true);
    gui::moveWindow(w, kFrameWidth, kTitleBarHeight, width_ / kTwipsPerPixel, height_ / kTwipsPerPixel, true);
    if (resized) paintFrame();
}

void HostForm::setVisible(bool on) {
    visible_ = on;
    // A form loaded by this call is already shown by the load; the call below covers a form that
    // was loaded before.
    hWnd();
    if (gui::HWND w = frameWindow()) gui::showWindow(w, on ? gui::SW_SHOW : gui::SW_HIDE);
}

void HostForm::placeOver(const PixelRect& e, gui::Point off) {
    // Example: element left 40 with offset x 10 gives Left = 50 pixels, stored in twips.
    left_ = (e.left + off.x) * kTwipsPerPixel;
    top_ = (e.top + off.y) * kTwipsPerPixel;
    width_ = e.width * kTwipsPerPixel;
    height_ = e.height * kTwipsPerPixel;
    applyGeometry();
}

void HostForm::attach(gui::HWND mainWindow) {
    gui::HWND w = hWnd();
    if (w == 0 || mainWindow == 0 || !gui::isWindow(mainWindow)) return;
    // The frame, not the tool's own window, is reparented, so the bar goes along with the tool.
    gui::setParent(frameWindow(), mainWindow);
    // Applying the geometry again turns the stored twips into positions in the main window's
    // client area.
    applyGeometry();  // now in the main window's client coordinates
    gui::refresh(mainWindow);
}

void HostForm::detach() {
    const gui::HWND w = frameWindow();
    // Detach keeps the window and its geometry; only the parent and any drag end.
    if (w != 0 && gui::isWindow(w)) gui::setParent(w, 0);
    if (outer_ != 0 && gui::getCapture() == outer_) gui::releaseCapture();
    dragging_ = false;
}

// ---- Yx_Archiv ----

namespace {

// The call's result is ignored, so a failed call lets the caller go on to its next step.
void callBrowser(com::Object& browser, web_view::Dispatch member, com::Value arg) {
    com::Value args[1] = {std::move(arg)};
    (void)browser.invoke(member, com::Method, args, nullptr);
}

}  // namespace

void ArchiveForm::setBrowser(com::Ref<com::Object> browser) {
    browser_ = std::move(browser);
    // A new browser always starts off to the side, until NavigateComplete2 moves it.
    browserLeft_ = kBrowserStartLeft;
    placeBrowser();
}

void ArchiveForm::SetHeigth(int32_t height) {
    if (!form_) return;
    // The width stays; the browser gets the form's height read back, so a negative request arrives
    // as 0.
    form_->resize(form_->Width(), height * kTwipsPerPixel);
    if (browser_) callBrowser(*browser_, web_view::SetHeigth, com::Value(form_->heightPixels()));
}

void ArchiveForm::SetWidth(int32_t breite) {
    if (!form_) return;
    form_->resize(breite * kTwipsPerPixel, form_->Height());
    if (browser_) callBrowser(*browser_, web_view::SetWidth, com::Value(form_->widthPixels()));
}

void ArchiveForm::SetVisible(bool value) {
    if (!form_) return;
    form_->setVisible(value);
    // The browser is fitted again after each change of visibility.
    Resize();
}

void ArchiveForm::SetURL(const std::string& adresse) {
    // A refused address still leaves the sizes right (each step goes on after a failure).
    if (browser_) callBrowser(*browser_, web_view::SetURL, com::Value(adresse));
    Resize();
}

void ArchiveForm::NavigateComplete2() {
    browserLeft_ = 0;
    placeBrowser();
}

void ArchiveForm::Resize() {
    if (!form_) return;
    // This round-trips through pixels, so twips short of a whole pixel are dropped from the form's
    // size.
    SetHeigth(form_->heightPixels());
    SetWidth(form_->widthPixels());
}

void ArchiveForm::placeBrowser() {
    if (!browser_) return;
    com::Value h;
    kit::Long w = 0;
    // Reading the browser's window handle by dispatch may fail; a failure, a non-number or 0
    // leaves the browser where it is.
    if (browser_->invoke(com::kDispIdHwnd, com::PropertyGet, {}, &h).isFailed() ||
        h.variant().toLong(w).isFailed() || w == 0)
        return;
    const auto window = static_cast<gui::HWND>(w);
    if (!gui::isWindow(window)) return;
    const gui::Rect r = gui::windowRect(window);
    // Only the left edge changes (twips to pixels, top 0); the window keeps its current size.
    gui::moveWindow(window, browserLeft_ / kTwipsPerPixel, 0, r.right - r.left, r.bottom - r.top);
}

bool BoostForm::setStage(EndstufePort* stage) {
    // The same stage again is accepted, and nullptr always clears it; only a different stage,
    // while one is held, is refused.
    if (stage != nullptr && stage_ != nullptr && stage != stage_) {
        sys::debugLog("Yx_Boost: a second output stage was refused");
        return false;
    }
    stage_ = stage;
    return true;
}

}  // namespace yx::playback
