/*
 * Carries out control-site requests on the windows layer. The constructor records the current
 * thread as the user-interface thread and creates a hidden window; its procedure runs a
 * std::function whose address arrives as the message's first parameter. Each child window passes
 * its messages to the control's WindowHandler first and then to the default procedure. sendToUi
 * runs the function directly on the user-interface thread and otherwise sends it to the hidden
 * window and waits. Because that send blocks until the call finishes, the caller's function stays
 * alive for as long as the window uses it.
 */
#include "platform/com/host/gui_site.h"

namespace yx::com {
namespace {
// The private message that carries a send-and-wait call to the user-interface thread.
constexpr uint32_t kRunOnUi = gui::WM_USER + 0x7C01;
}  // namespace

GuiControlSite::GuiControlSite() : uiThread_(std::this_thread::get_id()) {
    gui::CreateParams p;
    p.style = 0;  // hidden
    p.caption = "control site";
    p.proc = [](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        // Returning 1 tells sendToUi that the function ran; any other answer counts as failure.
        if (msg == kRunOnUi) {
            (*reinterpret_cast<const std::function<void()>*>(wp))();
            return 1;
        }
        return gui::defaultProc(w, msg, wp, lp);
    };
    messageWindow_ = gui::createWindow(p);
}

GuiControlSite::~GuiControlSite() {
    if (messageWindow_) gui::destroyWindow(messageWindow_);
}

WindowId GuiControlSite::createChildWindow(WindowId parent, const Bounds& b, WindowHandler* handler) {
    gui::CreateParams p;
    p.parent = parent;
    // Bounds hold a size, while the layer wants corners: {20, 30, 120, 60} becomes the rectangle
    // 20,30 to 140,90.
    p.rect = gui::Rect{b.x, b.y, b.x + b.width, b.y + b.height};
    p.style = gui::WS_CHILD | gui::WS_VISIBLE;
    p.className = "YxControl";
    // The handler is captured as a raw pointer and must stay alive while the window can deliver
    // messages. destroyWindow removes the procedure first for this reason.
    p.proc = [handler](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        intptr_t result = 0;
        // A message the handler reports as handled returns the handler's result; anything else
        // goes to the default procedure.
        if (handler->onWindowMessage(msg, wp, lp, result)) return result;
        return gui::defaultProc(w, msg, wp, lp);
    };
    return gui::createWindow(p);
}

void GuiControlSite::destroyWindow(WindowId w) {
    // The control is going away: its window must not call back into it while it closes.
    gui::setProc(w, {});
    gui::destroyWindow(w);
}

bool GuiControlSite::moveWindow(WindowId w, const Bounds& b) { return gui::moveWindow(w, b.x, b.y, b.width, b.height); }
bool GuiControlSite::showWindow(WindowId w, bool show) { return gui::showWindow(w, show ? gui::SW_SHOW : gui::SW_HIDE); }
bool GuiControlSite::invalidate(WindowId w) { return gui::invalidateRect(w); }
bool GuiControlSite::present(WindowId w, const gdi::Surface& picture, int32_t x, int32_t y) {
    gdi::SurfacePtr backing = gdi::dcSurface(gui::backingDC(w));
    // Fails without drawing when the window has no backing surface or the picture has no pixels.
    if (!backing || !picture.bits) return false;
    gdi::copySurface(*backing, x, y, picture, gdi::Rect{0, 0, picture.width, picture.height});
    // Only the area just drawn is repainted: a 100x50 picture at (10, 20) invalidates 10,20 to
    // 110,70.
    gdi::Rect r{x, y, x + picture.width, y + picture.height};
    return gui::invalidateRect(w, &r);
}

bool GuiControlSite::setCapture(WindowId w) {
    gui::setCapture(w);
    // The result comes from reading the capture back, because the layer's setCapture call reports
    // nothing here.
    return gui::getCapture() == w;
}
bool GuiControlSite::releaseCapture() { return gui::releaseCapture(); }
bool GuiControlSite::setTimer(WindowId w, uintptr_t id, uint32_t ms) { return gui::setTimer(w, id, ms); }
bool GuiControlSite::killTimer(WindowId w, uintptr_t id) { return gui::killTimer(w, id); }
int GuiControlSite::shiftState() { return gui::shiftMask(); }
void GuiControlSite::messageBox(std::string_view text, std::string_view caption) {
    // Owner 0 shows the box without an owner window.
    gui::messageBox(0, text, caption, gui::MB_OK);
}

bool GuiControlSite::sendToUi(const std::function<void()>& fn) {
    // On the user-interface thread the function runs at once, with no message round trip.
    if (std::this_thread::get_id() == uiThread_) {
        fn();
        return true;
    }
    // sendMessage answers 0 when the window is gone.
    return gui::sendMessage(messageWindow_, kRunOnUi, reinterpret_cast<intptr_t>(&fn), 0) == 1;
}

bool GuiControlSite::postMessage(WindowId w, uint32_t msg, intptr_t wp, intptr_t lp) {
    // Window 0 is refused before anything reaches the layer.
    return w != 0 && gui::postMessage(w, msg, wp, lp);
}

}  // namespace yx::com
