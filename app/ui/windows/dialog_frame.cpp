/*
 * Runs the DialogFrame window: create makes a centred captioned popup and routes its messages to
 * proc, which offers each one first to onMessage, then turns WM_COMMAND into onCommand, key-down
 * previews into onKey and the close box into close. destroy is the single path that ends a window:
 * it runs onUnload (except from the destructor), detaches proc and destroys the window, guarded
 * against re-entry. runModal serves messages until the window is gone, and fonts made through font
 * are deleted only when the frame itself is destroyed.
 */
#include "app/ui/windows/dialog_frame.h"

#include <utility>

#include "platform/gui/widgets.h"
#include "platform/kit/required.h"

namespace yx::ui::windows {

DialogFrame::Command DialogFrame::okCancel(int okId, int cancelId, std::function<void()> ok,
                                          std::function<void()> cancel) {
    kit::requireHook(ok, "DialogFrame::okCancel", "ok");
    kit::requireHook(cancel, "DialogFrame::okCancel", "cancel");
    // Ids and callbacks are captured by value, so the returned command does not depend on the
    // caller's arguments; IDCANCEL also runs cancel.
    return [okId, cancelId, ok = std::move(ok), cancel = std::move(cancel)](int id, int notification) {
        if (notification != gui::widgets::BN_CLICKED) return;
        if (id == okId) ok();
        else if (id == cancelId || id == gui::IDCANCEL) cancel();
    };
}

DialogFrame::DialogFrame(Handling handling) : handling_(std::move(handling)) {
    kit::requireAll("DialogFrame", {{"onCommand", handling_.onCommand},
                                    {"onUnload", handling_.onUnload},
                                    {"onKey", handling_.onKey},
                                    {"onMessage", handling_.onMessage}});
}

DialogFrame::~DialogFrame() {
    // The owner is going away: its unload step must not reach into it.
    destroy(false);
    for (gdi::HFONT f : fonts_) gdi::deleteObject(f);
}

gui::HWND DialogFrame::create(std::string_view className, int32_t width, int32_t height) {
    // Creating again first destroys an open window, running its unload step.
    destroy(true);
    const gdi::Size screen = gui::screenSize();
    gui::CreateParams p;
    p.className = std::string(className);
    // Centred on the screen: a 360 x 200 window on 1920 x 1080 gets left 780, top 440, right 1140,
    // bottom 640.
    p.rect = {(screen.cx - width) / 2, (screen.cy - height) / 2, (screen.cx + width) / 2,
              (screen.cy + height) / 2};
    p.style = gui::WS_POPUP | gui::WS_CAPTION;
    p.exStyle = gui::WS_EX_TOOLWINDOW;
    w_ = gui::createWindow(p);
    if (!w_) return 0;
    gui::setBackColor(w_, gui::widgets::look().face);
    gui::setKeyPreview(w_, true);
    gui::setProc(w_, [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) { return proc(w, msg, wp, lp); });
    return w_;
}

bool DialogFrame::open() const { return w_ && gui::isWindow(w_); }

void DialogFrame::show(gui::HWND focus) {
    if (!open()) return;
    gui::showWindow(w_, gui::SW_SHOW);
    gui::setForegroundWindow(w_);
    gui::setFocus(focus && gui::isWindow(focus) ? focus : w_);
}

void DialogFrame::runModal() {
    if (!open()) return;
    const gui::HWND previous = gui::getFocus();
    gui::runModalWindow(w_, [this] { return !open(); });
    // If the loop returns while the window still exists, closing it here makes sure the unload
    // step runs.
    if (open()) close();  // the program is quitting
    // Focus goes back to the control that had it before, if that still exists.
    if (previous && gui::isWindow(previous)) gui::setFocus(previous);
}

void DialogFrame::close() { destroy(true); }

void DialogFrame::destroy(bool runUnload) {
    // unloading_ stops a nested close, for instance one reached from inside onUnload, from running
    // the unload or destroying the window twice.
    if (!open() || unloading_) return;
    unloading_ = true;
    if (runUnload) handling_.onUnload();
    const gui::HWND w = w_;
    // w_ is cleared and proc detached before destroyWindow, so open() is already false and no
    // message reaches proc while the window is being torn down.
    w_ = 0;
    gui::setProc(w, nullptr);
    gui::destroyWindow(w);
    unloading_ = false;
}

gdi::HFONT DialogFrame::font(std::string_view face, bool bold, double points) {
    const gdi::HFONT f = gdi::createPointFont(points, bold ? 700 : 400, false, face);
    if (f) fonts_.push_back(f);
    return f;
}

intptr_t DialogFrame::proc(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) {
    if (handling_.onMessage(msg, wp, lp)) return 0;
    switch (msg) {
        case gui::WM_COMMAND:
            // Low word is the control id, high word the notification: wp 0x00010005 gives id 5,
            // notification 1.
            handling_.onCommand(static_cast<int>(wp & 0xFFFF), static_cast<int>((wp >> 16) & 0xFFFF));
            return 0;
        case gui::WM_YX_PREVIEW_KEYDOWN:
            // wp points to the key code; zeroing it swallows the key so the control never sees it.
            if (wp && handling_.onKey(*reinterpret_cast<int32_t*>(wp))) *reinterpret_cast<int32_t*>(wp) = 0;
            return 0;
        case gui::WM_CLOSE: close(); return 0;
        default: return gui::defaultProc(w, msg, wp, lp);
    }
}

}  // namespace yx::ui::windows
