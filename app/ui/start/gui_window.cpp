#include "app/ui/start/gui_window.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/gui.h"
#include "platform/gui/screen_state.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"
#include "platform/sound/system_sound.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::ui {
namespace {
constexpr uintptr_t kCloseTimer = 0x5901;
}

GuiWindow::GuiWindow(std::function<void()> closeOn, std::function<void()> closeAsked)
    : WindowServices(), closeOn_(std::move(closeOn)), closeAsked_(std::move(closeAsked)) {
    kit::requireHook(closeOn_, "GuiWindow", "closeOn");
}

GuiWindow::~GuiWindow() {
    if (tooltip_ && gui::isWindow(tooltip_)) gui::destroyWindow(tooltip_);
    if (hwnd_ && gui::isWindow(hwnd_)) gui::destroyWindow(hwnd_);
}

bool GuiWindow::laden() {
    if (hwnd_ && gui::isWindow(hwnd_)) return true;
    if (!gui::initialized()) return false;
    const gdi::Size s = gui::screenSize();
    gui::CreateParams p;
    p.rect = {0, 0, s.cx, s.cy};
    p.style = gui::WS_POPUP;  // shown by the start-up once it has something to show
    p.caption = title_;
    p.className = "xYaxo";
    p.background = gdi::rgb(0, 0, 0);  // made black: its screen-sized pictures are not written
    p.proc = [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == gui::WM_CLOSE) {
            if (closeAsked_) {
                closeAsked_();
            } else {
                closeOn_();
            }
            return 0;
        }
        if (msg == gui::WM_TIMER && static_cast<uintptr_t>(wp) == kCloseTimer) {
            gui::killTimer(w, kCloseTimer);
            closeOn_();
            return 0;
        }
        if (routeMessage(msg, wp, lp)) return 0;
        return gui::defaultProc(w, msg, wp, lp);
    };
    hwnd_ = gui::createWindow(p);
    if (!hwnd_) return false;
    if (drops_.connected()) gui::setDropTarget(hwnd_, true);
    // Boxes, dialogs and tool windows opened from now on belong to the main window.
    gui::setApplicationWindow(hwnd_);
    gui::setKeyPreview(hwnd_, true);
    // The tooltip picture box: a small top-most window kept off screen until needed. It is
    // the main window's tooltip: a box or tool window that opens over the page hides it.
    gui::CreateParams t;
    t.rect = {-3300, 0, -3300 + 200, 20};
    t.style = gui::WS_POPUP;
    t.owner = hwnd_;
    t.exStyle = gui::WS_EX_TOPMOST | gui::WS_EX_TOOLWINDOW | gui::WS_EX_NOACTIVATE | gui::WS_EX_YX_TOOLTIP;
    t.className = "xYaxoTip";
    tooltip_ = gui::createWindow(t);
    return true;
}

bool GuiWindow::routeMessage(uint32_t msg, intptr_t wp, intptr_t lp) {
    switch (msg) {
        case gui::WM_MOUSEMOVE:
        case gui::WM_LBUTTONDBLCLK:
        case gui::WM_LBUTTONDOWN:
        case gui::WM_LBUTTONUP:
        case gui::WM_RBUTTONDOWN:
        case gui::WM_RBUTTONUP:
        case gui::WM_MBUTTONDOWN:
        case gui::WM_MBUTTONUP: {
            if (!mouse_.connected()) return false;
            const gui::Point at = gui::pointFromParam(lp);
            core::MouseEvent e;
            e.x = at.x;
            e.y = at.y;
            e.down = msg == gui::WM_LBUTTONDOWN || msg == gui::WM_RBUTTONDOWN || msg == gui::WM_MBUTTONDOWN ||
                     msg == gui::WM_LBUTTONDBLCLK;
            e.doubleClick = msg == gui::WM_LBUTTONDBLCLK;
            e.button = msg == gui::WM_MOUSEMOVE                                               ? 0
                       : (msg == gui::WM_LBUTTONDOWN || msg == gui::WM_LBUTTONUP || e.doubleClick) ? 1
                       : (msg == gui::WM_RBUTTONDOWN || msg == gui::WM_RBUTTONUP)                  ? 2
                                                                                                   : 4;
            const uint32_t keys = static_cast<uint32_t>(wp);
            e.held = ((keys & gui::MK_LBUTTON) ? 1 : 0) | ((keys & gui::MK_RBUTTON) ? 2 : 0) |
                     ((keys & gui::MK_MBUTTON) ? 4 : 0);
            e.shift = gui::shiftMask();
            // The window keeps the mouse from a press until every button is up, so a release
            // over one of its children (the arranger's drag picture lies under the mouse)
            // still ends the gesture here.
            if (e.down) gui::setCapture(hwnd_);
            // A press on the page takes the keys back from a text box (a tool window's field),
            // so the shortcuts act again.
            if (e.down && gui::textFieldHasKeys()) gui::setFocus(hwnd_);
            else if (e.button != 0 && e.held == 0 && gui::getCapture() == hwnd_) gui::releaseCapture();
            return mouse_(e);
        }
        case gui::WM_YX_PREVIEW_KEYDOWN:
        case gui::WM_YX_PREVIEW_CHAR: {
            if (!preview_.connected() || wp == 0) return false;
            preview_(*reinterpret_cast<int32_t*>(wp), static_cast<int32_t>(lp), msg == gui::WM_YX_PREVIEW_CHAR);
            return true;
        }
        case gui::WM_DROPFILES:
        case gui::WM_YX_DRAGOVER: {
            if (!drops_.connected() || lp == 0) return false;
            auto* data = reinterpret_cast<gui::DropData*>(lp);
            const bool accepted = drops_(*data, msg == gui::WM_YX_DRAGOVER);
            data->effect = accepted ? 1 : 0;
            return true;
        }
        default:
            return false;
    }
}

core::Connection GuiWindow::routeDrops(DropRoute drops) {
    core::Connection c = drops_.connect(std::move(drops));
    if (hwnd_ && gui::isWindow(hwnd_)) gui::setDropTarget(hwnd_, true);
    return c;
}

void GuiWindow::unloaded() {
    // Hidden now, destroyed with this object: the close path may run inside the window's
    // own message handler.
    if (hwnd_ && gui::isWindow(hwnd_)) gui::showWindow(hwnd_, gui::SW_HIDE);
    if (tooltip_ && gui::isWindow(tooltip_)) gui::showWindow(tooltip_, gui::SW_HIDE);
}

void GuiWindow::messageQueue() {
    gui::pumpOnce();
}

bool GuiWindow::untilShown(int64_t boundMs) {
    if (!hwnd_) return false;
    const int64_t giveUp = sys::nowMs() + boundMs;
    for (;;) {
        gui::pumpOnce();
        if (gui::shownOnScreen(hwnd_)) return true;
        const int64_t left = giveUp - sys::nowMs();
        if (left <= 0) return false;
        // Until the frame's turn when one waits to be presented, else until the display asks
        // for the window's paint.
        const int64_t wait = gui::framePending(hwnd_) ? std::max<int64_t>(gui::frameDueInMs(hwnd_), 1) : left;
        gui::waitForInput(std::min(left, wait));
    }
}

void GuiWindow::raiseTooltip() {
    if (tooltip_)
        gui::setWindowPos(tooltip_, gui::HWND_TOPMOST, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOACTIVATE);
}

int16_t GuiWindow::keyAsync(int vk) {
    return gui::getAsyncKeyState(vk);
}

void GuiWindow::ptr(Pointer z) {
    shown_ = z;
    if (z == Pointer::Invisible) {
        if (invisible_) gui::setCursor(invisible_);
        if (!hidden_) gui::showCursor(false);
        hidden_ = true;
        return;
    }
    if (hidden_) gui::showCursor(true);
    hidden_ = false;
    if (z == Pointer::Eraser && eraser_) {
        gui::setCursor(eraser_);
        return;
    }
    gui::setCursor(gui::loadCursor(z == Pointer::Hourglass ? gui::IDC_WAIT : gui::IDC_ARROW));
}

void GuiWindow::pointerPictures(const std::string& eraser, const std::string& invisible) {
    eraser_ = gui::loadCursorFromFile(eraser);
    invisible_ = gui::loadCursorFromFile(invisible);
}

int GuiWindow::systemMessage(const std::string& text, const std::string& titel, uint32_t typ) {
    return gui::messageBox(hwnd_, text, titel, typ);
}

ScreenData GuiWindow::screenData() {
    ScreenData d;
    const gdi::Size s = gui::screenSize();
    d.BildschirmBreite = s.cx;
    d.BildschirmHoehe = s.cy;
    d.TwipsPerPixelX = gui::kTwipsPerPixel;
    d.FarbKlasse = colourClassFromDepth(std::pow(2.0, gui::colorDepth()));
    return d;
}

ScreenData GuiWindow::scaleScreen(double scale) {
    gui::setScreenScale(scale);
    return screenData();
}

void GuiWindow::persistent(bool an) {
    if (hwnd_) gui::setPersistent(hwnd_, an);
}

void GuiWindow::blackVisible() {
    if (!hwnd_) return;
    gui::setBackColor(hwnd_, 0);
    gui::showWindow(hwnd_, gui::SW_SHOW);
}

void GuiWindow::maximised() {
    if (!hwnd_) return;
    const gdi::Size s = gui::screenSize();
    gui::moveWindow(hwnd_, 0, 0, s.cx, s.cy);
    gui::setBackColor(hwnd_, 0);
}

void GuiWindow::setIcon(const std::string& iconFile) {
    if (hwnd_ && !gui::setWindowIcon(hwnd_, iconFile)) sys::debugLog("window: the icon " + iconFile + " is unreadable");
}

void GuiWindow::FensterStil(const std::string& stil) {
    // The maximised popup's style: the window covers the screen and keeps what it shows (the
    // start page is drawn by then; the splash's black background would wipe it).
    if (!hwnd_ || !kit::equalText(stil, "max")) return;
    const gdi::Size s = gui::screenSize();
    gui::moveWindow(hwnd_, 0, 0, s.cx, s.cy);
}

void GuiWindow::reveal() {
    if (!hwnd_) return;
    gui::showWindow(hwnd_, gui::SW_SHOW);
    gui::setForegroundWindow(hwnd_);
    gui::setWindowPos(hwnd_, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
    gui::updateWindow(hwnd_);
}

void GuiWindow::titel(const std::string& text) {
    title_ = text;
    if (hwnd_) gui::setCaption(hwnd_, text);
}

void GuiWindow::drawSplash(const std::string&, const std::string&) {
    // The desktop cannot be darkened on this platform: the window shows the darkened
    // background instead; the pictures come with the page engine.
    if (!hwnd_) return;
    gui::setBackColor(hwnd_, 0);
    gui::refresh(hwnd_);
}

void GuiWindow::tooltipOutside() {
    if (tooltip_) gui::showWindow(tooltip_, gui::SW_SHOW);
}

void GuiWindow::bringToFront() {
    ++bringToFront_;
    sys::debugLog("raise request from a second start");
    if (!hwnd_) return;
    gui::showWindow(hwnd_, gui::SW_SHOW);
    gui::setForegroundWindow(hwnd_);
}

void GuiWindow::closeAfter(int64_t ms) {
    if (hwnd_ && ms > 0) gui::setTimer(hwnd_, kCloseTimer, static_cast<uint32_t>(ms));
}

bool GuiWindow::sessionEnds() {
    return gui::quitRequested();
}

void SystemSound::startPlay(const std::string& fileText) {
    // A missing file or device is absorbed: the splash stays silent.
    snd::playSystemSoundFile(fileText);
}

void SystemSound::stopAll() {
    snd::stopSystemSound();
}

int64_t SystemSound::lengthMs(const std::string& fileText) {
    const auto bytes = sys::readWholeFile(fileText);
    if (!bytes) return 0;
    snd::WaveFormat format;
    std::span<const uint8_t> data;
    if (snd::parseWav(*bytes, format, data) != snd::Result::Ok) return 0;
    const int64_t perSecond = int64_t{format.samplesPerSec} * format.blockAlign;
    return perSecond > 0 ? static_cast<int64_t>(data.size()) * 1000 / perSecond : 0;
}

}  // namespace yx::ui
