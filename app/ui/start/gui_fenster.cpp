/*
 * Owns one screen-sized popup main window and a small top-most tooltip window kept off screen,
 * both built on the platform gui layer. laden creates them once, and most later calls do nothing
 * while the main window is missing. A close request, whether from the system or from the close
 * timer, goes to the callback given at construction instead of the default handling.
 * schliessenNach arms that timer, which stops itself and then posts a close. SystemTon only
 * forwards to the platform's system sound.
 */
#include "app/ui/start/gui_fenster.h"

#include <cmath>

#include "platform/gui/gui.h"
#include "platform/sound/system_sound.h"
#include "platform/sys/log.h"

namespace yx::ui {
namespace {
// The window procedure handles only this timer id itself; any other timer goes to the default
// procedure.
constexpr uintptr_t kSchliessTimer = 0x5901;
}

// The close callback may be empty; the window procedure then swallows WM_CLOSE without doing
// anything.
GuiFenster::GuiFenster(std::function<void()> beimSchliessen) : FensterDienste(), beimSchliessen_(std::move(beimSchliessen)) {}

// The tooltip is destroyed before the main window, and each only while it is still a live window.
GuiFenster::~GuiFenster() {
    if (tooltip_ && gui::isWindow(tooltip_)) gui::destroyWindow(tooltip_);
    if (hwnd_ && gui::isWindow(hwnd_)) gui::destroyWindow(hwnd_);
}

// Repeated calls return true while the window exists; it returns false when the gui layer is not
// initialised or the main window cannot be created.
bool GuiFenster::laden() {
    if (hwnd_ && gui::isWindow(hwnd_)) return true;
    if (!gui::initialized()) return false;
    const gdi::Size s = gui::screenSize();
    gui::CreateParams p;
    p.rect = {0, 0, s.cx, s.cy};
    p.style = gui::WS_POPUP;  // shown by the start-up once it has something to show
    p.caption = titel_;
    p.className = "xYaxo";
    // The procedure captures this, so the object must outlive the window, which its destructor
    // ensures. Returning 0 on WM_CLOSE keeps the default procedure from closing the window.
    p.proc = [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == gui::WM_CLOSE) {
            if (beimSchliessen_) beimSchliessen_();
            return 0;
        }
        if (msg == gui::WM_TIMER && static_cast<uintptr_t>(wp) == kSchliessTimer) {
            // Killing the timer before posting makes the close fire only once.
            gui::killTimer(w, kSchliessTimer);
            gui::postMessage(w, gui::WM_CLOSE, 0, 0);
            return 0;
        }
        return gui::defaultProc(w, msg, wp, lp);
    };
    hwnd_ = gui::createWindow(p);
    if (!hwnd_) return false;
    gui::setBackColor(hwnd_, 0);
    // The tooltip picture box: a small top-most window kept off screen until needed.
    gui::CreateParams t;
    t.rect = {-3300, 0, -3300 + 200, 20};
    t.style = gui::WS_POPUP;
    t.exStyle = gui::WS_EX_TOPMOST | gui::WS_EX_TOOLWINDOW;
    t.className = "xYaxoTip";
    tooltip_ = gui::createWindow(t);
    return true;
}

void GuiFenster::entladen() {
    // Hidden now, destroyed with this object: the close path may run inside the window's
    // own message handler.
    if (hwnd_ && gui::isWindow(hwnd_)) gui::showWindow(hwnd_, gui::SW_HIDE);
    if (tooltip_ && gui::isWindow(tooltip_)) gui::showWindow(tooltip_, gui::SW_HIDE);
}

void GuiFenster::nachrichten() {
    gui::pumpOnce();
}

void GuiFenster::tooltipNachOben() {
    if (tooltip_)
        gui::setWindowPos(tooltip_, gui::HWND_TOPMOST, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOACTIVATE);
}

int16_t GuiFenster::tasteAsync(int vk) {
    return gui::getAsyncKeyState(vk);
}

// versteckt_ keeps cursor hiding and showing paired: repeated Invisible calls hide it only once,
// and any other pointer shows it again first. Hourglass maps to the wait cursor and every other
// value to the arrow.
void GuiFenster::zeiger(Zeiger z) {
    if (z == Zeiger::Unsichtbar) {
        if (!versteckt_) gui::showCursor(false);
        versteckt_ = true;
        return;
    }
    if (versteckt_) gui::showCursor(true);
    versteckt_ = false;
    gui::setCursor(gui::loadCursor(z == Zeiger::Sanduhr ? gui::IDC_WAIT : gui::IDC_ARROW));
}

int GuiFenster::systemMeldung(const std::string& text, const std::string& titel, uint32_t typ) {
    return gui::messageBox(hwnd_, text, titel, typ);
}

BildschirmDaten GuiFenster::bildschirm() {
    BildschirmDaten d;
    const gdi::Size s = gui::screenSize();
    d.BildschirmBreite = s.cx;
    d.BildschirmHoehe = s.cy;
    d.TwipsProPixelX = gui::kTwipsPerPixel;
    // The colour class comes from the number of colours, 2 to the power of the depth, so a depth
    // of 16 passes 65536.
    d.FarbKlasse = FarbKlasseAus(std::pow(2.0, gui::colorDepth()));
    return d;
}

void GuiFenster::persistent(bool an) {
    if (hwnd_) gui::setPersistent(hwnd_, an);
}

void GuiFenster::schwarzSichtbar() {
    if (!hwnd_) return;
    gui::setBackColor(hwnd_, 0);
    gui::showWindow(hwnd_, gui::SW_SHOW);
}

void GuiFenster::maximiert() {
    if (!hwnd_) return;
    const gdi::Size s = gui::screenSize();
    gui::moveWindow(hwnd_, 0, 0, s.cx, s.cy);
    gui::setBackColor(hwnd_, 0);
}

void GuiFenster::zeigen() {
    if (!hwnd_) return;
    gui::showWindow(hwnd_, gui::SW_SHOW);
    gui::setForegroundWindow(hwnd_);
    gui::setWindowPos(hwnd_, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
    gui::updateWindow(hwnd_);
}

// The caption is kept so a window created later by laden starts with it.
void GuiFenster::titel(const std::string& text) {
    titel_ = text;
    if (hwnd_) gui::setCaption(hwnd_, text);
}

void GuiFenster::splashZeichnen(const std::string&, const std::string&) {
    // The desktop cannot be darkened on this platform: the window shows the darkened
    // background instead; the pictures come with the page engine.
    if (!hwnd_) return;
    gui::setBackColor(hwnd_, 0);
    gui::refresh(hwnd_);
}

void GuiFenster::tooltipAusserhalb() {
    if (tooltip_) gui::showWindow(tooltip_, gui::SW_SHOW);
}

void GuiFenster::nachVorne() {
    // The request is counted even when no window exists yet.
    ++nachVorne_;
    sys::debugLog("raise request from a second start");
    if (!hwnd_) return;
    gui::showWindow(hwnd_, gui::SW_SHOW);
    gui::setForegroundWindow(hwnd_);
}

// Zero or negative delays arm nothing; the delay is narrowed to 32 bits.
void GuiFenster::schliessenNach(int64_t ms) {
    if (hwnd_ && ms > 0) gui::setTimer(hwnd_, kSchliessTimer, static_cast<uint32_t>(ms));
}

void SystemTon::startPlay(const std::string& fileText) {
    // A missing file or device is absorbed: the splash stays silent.
    snd::playSystemSoundFile(fileText);
}

void SystemTon::stoppen() {
    snd::stopSystemSound();
}

}  // namespace yx::ui
