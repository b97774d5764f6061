#include "app/playback/tools/host_form.h"

#include <vector>

#include "outside/WebBrowser/web_view_dispatch.h"
#include "platform/sys/log.h"

namespace yx::playback {

namespace web_view = ::yx::ctl::web_view;

HostForm::~HostForm() {
    unload();
}

void HostForm::describe(com::ClassBuilder<HostForm>& c) {
    c.names("_HostForm");
    c.method<&HostForm::EventFunction>(host_form::EventFunction, "EventFunction",
                                       {"befehl", "value1", "value2"});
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

// ---- Yx_Archiv ----

namespace {

void callBrowser(com::Object& browser, web_view::Dispatch member, com::Value arg) {
    com::Value args[1] = {std::move(arg)};
    (void)browser.invoke(member, com::Method, args, nullptr);
}

}  // namespace

void ArchiveForm::setBrowser(com::Ref<com::Object> browser) {
    browser_ = std::move(browser);
    browserLeft_ = kBrowserStartLeft;
    placeBrowser();
}

void ArchiveForm::SetHeigth(int32_t height) {
    if (!form_) return;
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
    SetHeigth(form_->heightPixels());
    SetWidth(form_->widthPixels());
}

void ArchiveForm::placeBrowser() {
    if (!browser_) return;
    com::Value h;
    kit::Long w = 0;
    if (browser_->invoke(com::kDispIdHwnd, com::PropertyGet, {}, &h).isFailed() ||
        h.variant().toLong(w).isFailed() || w == 0)
        return;
    const auto window = static_cast<gui::HWND>(w);
    if (!gui::isWindow(window)) return;
    const gui::Rect r = gui::windowRect(window);
    gui::moveWindow(window, browserLeft_ / kTwipsPerPixel, 0, r.right - r.left, r.bottom - r.top);
}

bool BoostForm::setStage(EndstufePort* stage) {
    if (stage != nullptr && stage_ != nullptr && stage != stage_) {
        sys::debugLog("Yx_Boost: a second output stage was refused");
        return false;
    }
    stage_ = stage;
    return true;
}

}  // namespace yx::playback
