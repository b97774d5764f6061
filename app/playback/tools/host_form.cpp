#include "app/playback/tools/host_form.h"

namespace yx::playback {

HostForm::~HostForm() {
    unload();
}

void HostForm::describe(com::ClassBuilder<HostForm>& c) {
    c.names("_HostForm");
    c.method<&HostForm::EventFunction>(1, "EventFunction", {"befehl", "value1", "value2"});
}

void HostForm::EventFunction(std::string& befehl, std::string& value1, std::string& value2) {
    // A copy: the handler may replace itself (a form unloaded and loaded again) while it runs.
    if (EventHandler h = handler_) h(befehl, value1, value2);
}

gui::HWND HostForm::hWnd() {
    if (hwnd_ == 0 && gui::initialized()) {
        gui::CreateParams p;
        p.style = 0;  // hidden until shown
        p.caption = name_;
        p.className = "HostForm";
        p.rect = {left_ / kTwipsPerPixel, top_ / kTwipsPerPixel, (left_ + width_) / kTwipsPerPixel,
                  (top_ + height_) / kTwipsPerPixel};
        hwnd_ = gui::createWindow(p);
        if (hwnd_ != 0 && visible_) gui::showWindow(hwnd_, gui::SW_SHOW);
    }
    return hwnd_;
}

void HostForm::unload() {
    if (hwnd_ != 0 && gui::isWindow(hwnd_)) gui::destroyWindow(hwnd_);
    hwnd_ = 0;
    left_ = top_ = width_ = height_ = 0;
    visible_ = false;
}

void HostForm::move(int32_t left, int32_t top) {
    left_ = left;
    top_ = top;
    applyGeometry();
}

void HostForm::resize(int32_t width, int32_t height) {
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    applyGeometry();
}

void HostForm::applyGeometry() {
    if (gui::HWND w = hWnd())
        gui::moveWindow(w, left_ / kTwipsPerPixel, top_ / kTwipsPerPixel, width_ / kTwipsPerPixel,
                        height_ / kTwipsPerPixel, true);
}

void HostForm::setVisible(bool on) {
    visible_ = on;
    if (gui::HWND w = hWnd()) gui::showWindow(w, on ? gui::SW_SHOW : gui::SW_HIDE);
}

void HostForm::placeOver(const PixelRect& e, gui::Point off) {
    left_ = (e.left + off.x) * kTwipsPerPixel;
    top_ = (e.top + off.y) * kTwipsPerPixel;
    width_ = e.width * kTwipsPerPixel;
    height_ = e.height * kTwipsPerPixel;
    applyGeometry();
}

void HostForm::placeAtOffset(gui::Point off) {
    move(off.x * kTwipsPerPixel, off.y * kTwipsPerPixel);
}

void HostForm::attach(gui::HWND mainWindow) {
    gui::HWND w = hWnd();
    if (w == 0 || mainWindow == 0 || !gui::isWindow(mainWindow)) return;
    gui::setParent(w, mainWindow);
    applyGeometry();  // now in the main window's client coordinates
    gui::refresh(mainWindow);
}

void HostForm::detach() {
    if (hwnd_ != 0 && gui::isWindow(hwnd_)) gui::setParent(hwnd_, 0);
}

}  // namespace yx::playback
