// Key state, input routing (focus, capture, key preview), pointer, cursors, clipboard,
// drops and the full-screen surface.
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gui/draw/image_io.h"
#include "platform/gui/input_state.h"
#include "platform/gui/layer.h"
#include "platform/sys/files.h"
#include "platform/sys/handles.h"
#include "platform/sys/paths.h"

namespace yx::gui {
namespace detail {

namespace {
// Per virtual key: 0x80 held, 0x01 pressed since the previous query.
std::array<std::atomic<uint8_t>, 256> g_keys{};
// Per virtual key: how many times it went down.
std::array<std::atomic<uint32_t>, 256> g_presses{};
// The last pointer position in layer coordinates, stored by the input calls and by setCursorPos,
// read by cursorPos.
std::atomic<int32_t> g_mouseX{0}, g_mouseY{0};
// Relative motion summed until takeRelativeMotion reads and zeroes it; setRelativeMouse also
// zeroes it.
std::atomic<int32_t> g_relX{0}, g_relY{0};
// forgetWindow clears each of these that still holds a destroyed window, so a stale handle is not
// kept as focus, capture or foreground.
std::atomic<HWND> g_focus{0}, g_capture{0}, g_foreground{0};
// The top-level window that took the press of the gesture running now (while a button is held):
// when it goes, the rest of the gesture (moves with the button held, the release) goes nowhere,
// so a double click that closes a dialog does not reach the window below it.
std::atomic<HWND> g_pressWindow{0};
// The mouse event being routed (user-interface thread only).
uint32_t g_routedButtons = 0;
// The screen point of the mouse event being routed.
Point g_routedPoint;
// Points at the event under routing only while routeInput runs; the Routing guard restores the
// outer event afterwards.
const InputEvent* g_routedEvent = nullptr;
// The menu that handed back the press being routed (0: none), and the menus shown so far.
uint32_t g_routingHandedBackFrom = 0;
// Counts menus shown; countMenuShown returns the new total and lastMenuShown reads it.
std::atomic<uint32_t> g_menusShown{0};
std::atomic<bool> g_relative{false};

// A second press counts as a double click only when the first was a click in place and the
// second lands on the same window within a click's wobble of it. The backend counts clicks by
// time and by points relative to whichever window took each press, so a click on a box that
// just opened over the place of the previous click, or a press right after a drag and drop,
// would pass as the second half of a double click. User-interface thread only.
constexpr int32_t kClickWobble = 4;
// Per button: where its last press landed, the window that took it, and whether the pointer left
// the wobble square with that button held since then.
struct ButtonGesture {
    Point pressedAt;
    HWND window = 0;
    bool dragged = false;
};
// Index 0 is the left button, 1 the right, 2 the middle, matching kButtonKeys.
std::array<ButtonGesture, 3> g_gestures;
constexpr std::array<uint32_t, 3> kButtonKeys = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

bool beyondWobble(Point from, int32_t x, int32_t y) {
    // A square, not a circle: from (10, 10) the point (14, 6) is inside and (15, 10) is beyond.
    return std::abs(x - from.x) > kClickWobble || std::abs(y - from.y) > kClickWobble;
}

void notePointer(int32_t x, int32_t y, uint32_t heldKeys) {
    for (size_t b = 0; b < g_gestures.size(); ++b) {
        ButtonGesture& g = g_gestures[b];
        // Only buttons held in heldKeys are checked; once set, dragged stays set until the next
        // press of that button starts a new gesture.
        if ((heldKeys & kButtonKeys[b]) && beyondWobble(g.pressedAt, x, y)) g.dragged = true;
    }
}

// The click count of a press of button b (0-based) at x, y on window w as the routing delivers it.
int pressClicks(size_t b, int clicks, int32_t x, int32_t y, HWND w) {
    ButtonGesture& g = g_gestures[b];
    // Judged against the previous press before this press overwrites the gesture.
    const bool secondInPlace = !g.dragged && g.window == w && !beyondWobble(g.pressedAt, x, y);
    g = ButtonGesture{{x, y}, w, false};
    // The backend's count passes only for a press in place: first press at (100, 100) on w, second
    // at (103, 98) on w with clicks 2 gives 2; at (106, 100), or on another window, it gives 1.
    return secondInPlace ? clicks : 1;
}

struct CursorShape {
    // Nonzero for cursors from loadCursor; those have no image, while cursors made from pixels
    // keep stockId 0.
    int32_t stockId = 0;
    gdi::SurfacePtr image;
    int32_t hotX = 0, hotY = 0;
};
sys::HandleTable<CursorShape>& cursors() {
    static sys::HandleTable<CursorShape> t;
    return t;
}
std::mutex g_cursorLock;
HCURSOR g_cursor = 0;
// Like a show counter: the pointer is shown while the count is 0 or more, starting at 0.
int g_showCount = 0;

std::mutex g_clipLock;
std::string g_clipboard;

std::mutex g_fsLock;
gdi::SurfacePtr g_fullScreen;

int mods() {
    // Bit 1 is shift, 2 control, 4 alt (VK_MENU), read from the held bit of the generic codes.
    int m = 0;
    if (g_keys[VK_SHIFT].load(std::memory_order_relaxed) & 0x80) m |= 1;
    if (g_keys[VK_CONTROL].load(std::memory_order_relaxed) & 0x80) m |= 2;
    if (g_keys[VK_MENU].load(std::memory_order_relaxed) & 0x80) m |= 4;
    return m;
}

uint32_t mouseKeys() {
    // Button flags from held buttons plus shift and control; alt has no flag here.
    uint32_t k = 0;
    if (g_keys[VK_LBUTTON].load(std::memory_order_relaxed) & 0x80) k |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON].load(std::memory_order_relaxed) & 0x80) k |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON].load(std::memory_order_relaxed) & 0x80) k |= MK_MBUTTON;
    if (mods() & 1) k |= MK_SHIFT;
    if (mods() & 2) k |= MK_CONTROL;
    return k;
}

void setKey(int vk, bool down) {
    // Codes outside 1 to 255 are ignored, including 0.
    if (vk <= 0 || vk > 255) return;
    const auto at = static_cast<size_t>(vk);
    // A press is counted only when the key goes from up to down, so a repeated down while held
    // counts once.
    if (down && !(g_keys[at].load(std::memory_order_acquire) & 0x80)) g_presses[at].fetch_add(1, std::memory_order_acq_rel);
    // Down sets held and pressed (0x81); up clears only held, so the pressed bit stays until
    // getAsyncKeyState reads it.
    if (down) g_keys[static_cast<size_t>(vk)].store(0x81, std::memory_order_release);
    else g_keys[static_cast<size_t>(vk)].fetch_and(static_cast<uint8_t>(~0x80), std::memory_order_acq_rel);
}

// Keys go to the focused window, else the foreground window, else the modal window, else the
// application window: the first of them that is shown.
HWND keyTarget() {
    // Only existence and visibility are checked here; callers then check takesInput and drop the
    // key when the target is disabled.
    for (HWND c : {g_focus.load(std::memory_order_acquire), g_foreground.load(std::memory_order_acquire), modalWindow(),
                   applicationWindow()})
        if (c && isWindow(c) && isVisible(c)) return c;
    return 0;
}

// Gives a shown top-level window the native focus when the layer's foreground moves to it.
void activateNative(HWND top) {
    Backend* b = backend();
    // Windows with WS_EX_NOACTIVATE, such as menus and tooltips, never take the native focus.
    if (b && top && isVisible(top) && !(getExStyle(top) & WS_EX_NOACTIVATE)) b->activate(top);
}

bool pressMessage(uint32_t msg) {
    // A middle double click is routed as WM_MBUTTONDOWN, so it is covered as a press too.
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
           msg == WM_RBUTTONDBLCLK;
}

// Offers a key to the target's form first when it previews keys; false when swallowed.
bool preview(HWND target, uint32_t msg, int32_t& code, int m) {
    HWND top = topLevelOf(target);
    auto w = window(top);
    // Without a window record or without keyPreview the key passes untouched.
    if (!w || !w->keyPreview) return true;
    // The form gets a pointer to the code; it may rewrite the code, which is then delivered
    // instead, or set it to 0 to swallow the key.
    callProc(top, msg, reinterpret_cast<intptr_t>(&code), m);
    return code != 0;
}

void routeChar(int ch, int m) {
    HWND t = keyTarget();
    // A disabled target, or one with a disabled ancestor, loses the character.
    if (!t || !takesInput(t)) return;
    int32_t code = ch;
    if (!preview(t, WM_YX_PREVIEW_CHAR, code, m)) return;
    callProc(t, WM_CHAR, code, m);
}

void routeMouse(uint32_t msg, int32_t x, int32_t y, uint32_t keys) {
    const HWND capture = g_capture.load(std::memory_order_acquire);
    // A capture whose window no longer exists is ignored, and hit testing takes over.
    HWND t = isWindow(capture) ? capture : 0;
    if (!t) {
        // The rest of a gesture whose window went away is dropped.
        const HWND pressed = g_pressWindow.load(std::memory_order_acquire);
        // Dropped when this is not a press, a gesture's window is recorded, the message is a
        // release or a move with a button held, and that window is gone or hidden; plain hover
        // moves still reach the window under the pointer.
        if (!pressMessage(msg) && pressed && (msg != WM_MOUSEMOVE || (keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) &&
            !(isWindow(pressed) && isVisible(pressed)))
            return;
        t = windowFromPoint({x, y});
    }
    if (!t) return;
    // A captured window gets input even when disabled; any other disabled target loses it, and a
    // press on it brings the modal window forward.
    if (t != capture && !takesInput(t)) {
        if (pressMessage(msg)) bringModalForward();
        return;
    }
    // Records the top-level window that took the press, for the check above on the rest of the
    // gesture.
    if (pressMessage(msg)) g_pressWindow.store(topLevelOf(t), std::memory_order_release);
    Point c = screenToClient(t, {x, y});
    // Button and move messages carry client coordinates, with the key flags as the first
    // parameter.
    callProc(t, msg, keys, makePointParam(c.x, c.y));
}
}  // namespace

uint32_t routedMouseButtons() { return g_routedButtons; }
Point routedMousePoint() { return g_routedPoint; }
const InputEvent* routedMouseEvent() { return g_routedEvent; }

uint32_t countMenuShown() { return g_menusShown.fetch_add(1, std::memory_order_relaxed) + 1; }

void routeInput(InputEvent& e) {
    // Only mouse events change the routed buttons and point; keys and other events leave the
    // previous values.
    const bool mouse = e.kind == InputEvent::MouseMove || e.kind == InputEvent::MouseButton;
    if (mouse) {
        g_routedButtons = e.buttons;
        g_routedPoint = {e.x, e.y};
    }
    // Handlers may pump (a menu's or a dialog's modal loop) and route further events inside.
    struct Routing {
        const InputEvent* event;
        uint32_t handedBackFrom;
        ~Routing() {
            g_routedEvent = event;
            g_routingHandedBackFrom = handedBackFrom;
        }
    } outer{g_routedEvent, g_routingHandedBackFrom};
    if (mouse) {
        g_routedEvent = &e;
        // Only a press carries the menu it was handed back from; releases and moves route with 0.
        g_routingHandedBackFrom = e.b ? e.handedBackFrom : 0;
    }
    switch (e.kind) {
        case InputEvent::Key: {
            HWND t = keyTarget();
            if (!t || !takesInput(t)) return;
            int32_t code = e.a;
            // A key release skips the preview.
            if (!e.b) {
                callProc(t, WM_KEYUP, code, e.mods);
                return;
            }
            if (!preview(t, WM_YX_PREVIEW_KEYDOWN, code, e.mods)) return;
            // Goes only when the preview kept the key, with the code it left; the character that
            // follows uses e.a, the original key, e.g. Ctrl+C gives character 3 ('C' - 'A' + 1).
            callProc(t, WM_KEYDOWN, code, e.mods);
            // Characters that come with keys rather than text: control letters and keys.
            if ((e.mods & 2) && e.a >= 'A' && e.a <= 'Z') routeChar(e.a - 'A' + 1, e.mods);
            else if (e.a == VK_RETURN || e.a == VK_ESCAPE || e.a == VK_BACK || e.a == VK_TAB) routeChar(e.a, e.mods);
            return;
        }
        case InputEvent::Char: routeChar(e.a, e.mods); return;
        case InputEvent::MouseMove:
            // The drag flags are updated before routing, so the next press sees whether this move
            // left the wobble square.
            notePointer(e.x, e.y, e.buttons);
            routeMouse(WM_MOUSEMOVE, e.x, e.y, e.buttons);
            return;
        case InputEvent::MouseButton: {
            static const uint32_t down[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
            static const uint32_t up[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            // There is no middle double-click message; the third entry makes a middle double click
            // a plain middle press.
            static const uint32_t dbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN};
            // Out-of-range buttons clamp: 0 or less becomes left, above 3 becomes middle.
            int b = std::clamp(e.a, 1, 3) - 1;
            // The release's own point counts too: moves between may have been merged.
            if (!e.b) notePointer(e.x, e.y, kButtonKeys[static_cast<size_t>(b)]);
            else e.clicks = pressClicks(static_cast<size_t>(b), e.clicks, e.x, e.y, windowFromPoint({e.x, e.y}));
            if (e.b) {
                hideTooltipsOnPress();
                HWND t = windowFromPoint({e.x, e.y});
                // The foreground moves to the pressed window's top level only when it takes input,
                // so a click on a window blocked by a modal dialog does not take the foreground.
                if (HWND top = topLevelOf(t); top && takesInput(t)) g_foreground.store(top, std::memory_order_release);
            }
            // Two or more clicks after the gesture check make a double-click message.
            routeMouse(e.b ? (e.clicks >= 2 ? dbl[b] : down[b]) : up[b], e.x, e.y, e.buttons);
            // e.buttons was stamped after the key state changed, so it no longer includes the
            // released button; the gesture window is cleared only when no button stays held.
            if (!e.b && !(e.buttons & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) g_pressWindow.store(0, std::memory_order_release);
            return;
        }
        case InputEvent::Wheel: {
            HWND t = windowFromPoint({e.x, e.y});
            if (!t || !takesInput(t)) return;
            // The delta's low 16 bits go in the high word, the key flags in the low word, e.g.
            // delta -120 gives 0xFF88 there; the point stays in screen coordinates.
            intptr_t wp = static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(e.a)) << 16) | e.buttons);
            callProc(t, WM_MOUSEWHEEL, wp, makePointParam(e.x, e.y));
            return;
        }
        case InputEvent::Drop:
        case InputEvent::DragOver: {
            HWND t = windowFromPoint({e.x, e.y});
            // Walks up from the window under the point to the nearest window that accepts drops;
            // with none the event is dropped.
            while (t) {
                auto w = window(t);
                if (w && w->dropTarget) break;
                t = getParent(t);
            }
            if (!t || !takesInput(t)) return;
            // The parameter points at the event's own drop data, which lives only during this
            // call.
            callProc(t, e.kind == InputEvent::Drop ? WM_DROPFILES : WM_YX_DRAGOVER, 0, reinterpret_cast<intptr_t>(&e.drop));
            return;
        }
        // The close goes straight to the given window, without any enabled check.
        case InputEvent::Close: callProc(e.hwnd, WM_CLOSE, 0, 0); return;
        case InputEvent::Moved: {
            auto w = window(e.hwnd);
            // Only known top-level windows are moved; child and unknown windows are ignored.
            if (!w || w->parent) return;
            setWindowPos(e.hwnd, 0, e.x, e.y, e.w, e.h, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
    }
}

void stamp(InputEvent& e) {
    // Modifiers and buttons are captured when the event is queued, not when it is routed.
    e.mods = mods();
    e.buttons = mouseKeys();
}

void inputKey(int vk, bool down) {
    // The key state changes at once on the calling thread, so isKeyDown sees the key before its
    // event is routed.
    setKey(vk, down);
    // The generic modifier codes follow their left/right keys.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) setKey(VK_SHIFT, down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) setKey(VK_CONTROL, down);
    // 0xA4 and 0xA5 also set VK_MENU, but the event below keeps these codes as given.
    if (vk == 0xA4 || vk == 0xA5) setKey(VK_MENU, down);
    InputEvent e;
    e.kind = InputEvent::Key;
    // Left and right shift and control are delivered as the generic VK_SHIFT and VK_CONTROL.
    e.a = (vk == VK_LSHIFT || vk == VK_RSHIFT) ? VK_SHIFT : (vk == VK_LCONTROL || vk == VK_RCONTROL) ? VK_CONTROL : vk;
    e.b = down;
    stamp(e);
    pushInput(std::move(e));
}

void inputChar(int ch) {
    InputEvent e;
    e.kind = InputEvent::Char;
    // Only the low byte is kept.
    e.a = ch & 0xFF;
    stamp(e);
    pushInput(std::move(e));
}

void inputMouseMove(int32_t x, int32_t y) {
    // Display pixels become layer coordinates before they are stored or queued.
    x = fromDisplay(x);
    y = fromDisplay(y);
    g_mouseX.store(x, std::memory_order_relaxed);
    g_mouseY.store(y, std::memory_order_relaxed);
    InputEvent e;
    e.kind = InputEvent::MouseMove;
    e.x = x;
    e.y = y;
    stamp(e);
    pushInput(std::move(e));
}

void inputMouseButton(int button, bool down, int32_t x, int32_t y, int clicks) {
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    // The key state uses the clamped button, while the event keeps the raw button; routeInput
    // clamps again.
    setKey(vks[std::clamp(button, 1, 3) - 1], down);
    x = fromDisplay(x);
    y = fromDisplay(y);
    g_mouseX.store(x, std::memory_order_relaxed);
    g_mouseY.store(y, std::memory_order_relaxed);
    InputEvent e;
    e.kind = InputEvent::MouseButton;
    e.a = button;
    e.b = down;
    e.x = x;
    e.y = y;
    e.clicks = clicks;
    stamp(e);
    pushInput(std::move(e));
}

void inputWheel(int32_t x, int32_t y, int delta) {
    InputEvent e;
    e.kind = InputEvent::Wheel;
    e.a = delta;
    e.x = fromDisplay(x);
    e.y = fromDisplay(y);
    stamp(e);
    pushInput(std::move(e));
}

void inputRelativeMotion(int32_t dx, int32_t dy) {
    // No event is queued: motion is only summed for takeRelativeMotion.
    g_relX.fetch_add(dx, std::memory_order_relaxed);
    g_relY.fetch_add(dy, std::memory_order_relaxed);
}

void inputDrop(int32_t x, int32_t y, const std::vector<std::string>& nativeFiles, const std::string& text,
               bool dragOver) {
    x = fromDisplay(x);
    y = fromDisplay(y);
    InputEvent e;
    e.kind = dragOver ? InputEvent::DragOver : InputEvent::Drop;
    e.x = x;
    e.y = y;
    e.drop.screen = {x, y};
    e.drop.text = text;
    for (const auto& f : nativeFiles)
        if (auto wp = sys::fromNative(f)) e.drop.files.push_back(*wp);
    stamp(e);
    pushInput(std::move(e));
}

void inputClose(HWND top) {
    InputEvent e;
    e.kind = InputEvent::Close;
    e.hwnd = top;
    stamp(e);
    pushInput(std::move(e));
}

void inputNativeMoved(HWND top, int32_t x, int32_t y, int32_t w, int32_t h) {
    InputEvent e;
    e.kind = InputEvent::Moved;
    e.hwnd = top;
    e.x = fromDisplay(x);
    e.y = fromDisplay(y);
    e.w = fromDisplay(w);
    e.h = fromDisplay(h);
    stamp(e);
    pushInput(std::move(e));
}

void forgetWindow(HWND w) {
    HWND x = w;
    // Each slot is cleared only when it still holds w; another window there stays.
    g_focus.compare_exchange_strong(x, 0);
    x = w;
    g_capture.compare_exchange_strong(x, 0);
    x = w;
    g_foreground.compare_exchange_strong(x, 0);
}

bool takesInput(HWND w) {
    // True only when w and every ancestor are enabled; 0 gives false.
    for (HWND x = w; x; x = getParent(x))
        if (!isEnabled(x)) return false;
    return w != 0;
}

void handFocusOn(HWND gone, HWND owner) {
    HWND next = 0;
    int steps = 0;
    // Looks up the owner chain, at most 32 steps, for the first visible window taking input other
    // than the one going away.
    for (HWND o = owner; o && !next && steps < 32; o = getOwner(o), ++steps)
        if (o != gone && isVisible(o) && takesInput(o)) next = o;
    // Then the modal window, then the application window, checked only for visibility.
    for (HWND c : {modalWindow(), applicationWindow()})
        if (!next && c && c != gone && isVisible(c)) next = c;
    if (!next) return;
    const HWND f = g_focus.load(std::memory_order_acquire);
    // Focus moves only when the current focus is gone, hidden or inside the departing window;
    // otherwise only the foreground changes.
    if (!isWindow(f) || topLevelOf(f) == gone || !isVisible(f)) setFocus(next);
    else setForegroundWindow(next);
}

void bringModalForward() {
    const HWND m = modalWindow();
    // Without a shown modal window nothing changes.
    if (!m || !isVisible(m)) return;
    g_foreground.store(m, std::memory_order_release);
    activateNative(m);
}

void resetInputState() {
    // Held and pressed bits are cleared; the press counts are kept.
    for (auto& k : g_keys) k.store(0, std::memory_order_relaxed);
    g_focus.store(0);
    g_capture.store(0);
    g_foreground.store(0);
    g_pressWindow.store(0);
    g_routedButtons = 0;
    g_routedPoint = {};
    g_routedEvent = nullptr;
    g_routingHandedBackFrom = 0;
    g_relX.store(0);
    g_relY.store(0);
    g_relative.store(false);
    std::lock_guard<std::mutex> g(g_cursorLock);
    g_cursor = 0;
    g_showCount = 0;
}

const gdi::Surface* cursorImage(HCURSOR c, int32_t* hotX, int32_t* hotY) {
    auto s = cursors().get(c);
    // Null for stock cursors and unknown handles; the hot spot is written only when an image is
    // returned.
    if (!s || !s->image) return nullptr;
    *hotX = s->hotX;
    *hotY = s->hotY;
    return s->image.get();
}

int32_t cursorStockId(HCURSOR c) {
    auto s = cursors().get(c);
    return s ? s->stockId : 0;
}

}  // namespace detail

using namespace detail;

int16_t getAsyncKeyState(int vk) {
    if (vk <= 0 || vk > 255) return 0;
    // Reading clears the pressed bit: a key pressed and released before the query gives 0x0001,
    // and the next query gives 0.
    uint8_t v = g_keys[static_cast<size_t>(vk)].fetch_and(static_cast<uint8_t>(~0x01), std::memory_order_acq_rel);
    return static_cast<int16_t>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

bool isKeyDown(int vk) { return vk > 0 && vk <= 255 && (g_keys[static_cast<size_t>(vk)].load(std::memory_order_acquire) & 0x80); }
int shiftMask() { return mods(); }

HWND setFocus(HWND w) {
    // A null window clears the focus; a non-null window that does not exist is refused with 0.
    if (w && !isWindow(w)) return 0;
    HWND old = g_focus.exchange(w, std::memory_order_acq_rel);
    // Setting the same window again sends no messages.
    if (old == w) return old;
    if (isWindow(old)) callProc(old, WM_KILLFOCUS, w, 0);
    if (w) {
        const HWND top = topLevelOf(w);
        // The foreground and native activation move only when the new focus lies in another
        // top-level window.
        if (g_foreground.exchange(top, std::memory_order_acq_rel) != top) activateNative(top);
        callProc(w, WM_SETFOCUS, old, 0);
    }
    return old;
}
HWND getFocus() { return g_focus.load(std::memory_order_acquire); }

uint32_t routingHandedBackFrom() { return g_routingHandedBackFrom; }

uint32_t lastMenuShown() { return g_menusShown.load(std::memory_order_relaxed); }

uint32_t keyPressCount(int vk) {
    // Counts are never reset here; 0 for codes outside 1 to 255.
    return vk > 0 && vk <= 255 ? g_presses[static_cast<size_t>(vk)].load(std::memory_order_acquire) : 0;
}

bool textFieldHasKeys() {
    const HWND t = keyTarget();
    // Compares the class name with "Edit" exactly.
    return t && takesInput(t) && className(t) == "Edit";
}

bool setForegroundWindow(HWND w) {
    if (!isWindow(w)) return false;
    const HWND top = topLevelOf(w);
    g_foreground.store(top, std::memory_order_release);
    activateNative(top);
    return true;
}
HWND foregroundWindow() { return g_foreground.load(std::memory_order_acquire); }

Point cursorPos() { return {g_mouseX.load(std::memory_order_relaxed), g_mouseY.load(std::memory_order_relaxed)}; }

bool setCursorPos(int32_t x, int32_t y) {
    // Stores the position as given, without fromDisplay, then moves the native pointer.
    g_mouseX.store(x, std::memory_order_relaxed);
    g_mouseY.store(y, std::memory_order_relaxed);
    if (backend()) backend()->warpMouse(x, y);
    return true;
}

HWND setCapture(HWND w) {
    if (!isWindow(w)) return 0;
    // Returns the previous capture; a window that does not exist leaves the capture unchanged.
    return g_capture.exchange(w, std::memory_order_acq_rel);
}
bool releaseCapture() {
    g_capture.store(0, std::memory_order_release);
    return true;
}
HWND getCapture() { return g_capture.load(std::memory_order_acquire); }

bool setRelativeMouse(bool on) {
    g_relative.store(on, std::memory_order_relaxed);
    g_relX.store(0);
    g_relY.store(0);
    if (backend()) backend()->setRelativeMouse(on);
    return true;
}

// Each read returns the motion since the last one and zeroes it.
Point takeRelativeMotion() { return {g_relX.exchange(0), g_relY.exchange(0)}; }

HCURSOR loadCursor(int32_t id) {
    static std::mutex m;
    static std::vector<std::pair<int32_t, HCURSOR>> stock;
    std::lock_guard<std::mutex> g(m);
    // A stock cursor is reused while its handle is still in the table; otherwise a new one is made
    // and added.
    for (auto& [sid, h] : stock)
        if (sid == id && cursors().get(h)) return h;
    auto c = std::make_shared<CursorShape>();
    c->stockId = id;
    HCURSOR h = cursors().add(c);
    stock.emplace_back(id, h);
    return h;
}

HCURSOR loadCursorFromFile(std::string_view path) {
    auto bytes = sys::readWholeFile(path);
    if (!bytes) return 0;
    gdi::CursorImage img;
    if (!gdi::readCursorFile(bytes->data(), bytes->size(), img)) return 0;
    return createCursor(img.width, img.height, img.argb, img.hotX, img.hotY);
}

HCURSOR createCursor(int32_t width, int32_t height, const std::vector<uint32_t>& argb, int32_t hotX, int32_t hotY) {
    // The pixel count must equal width times height, e.g. 32 x 32 needs 1024 values.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) return 0;
    auto c = std::make_shared<CursorShape>();
    c->image = gdi::makeSurface(width, height, 32, true);
    if (!c->image) return 0;
    std::memcpy(c->image->bits, argb.data(), argb.size() * 4);
    c->hotX = hotX;
    c->hotY = hotY;
    return cursors().add(c);
}

bool setWindowIcon(HWND w, std::string_view path) {
    auto win = window(w);
    // Only known top-level windows take an icon.
    if (!win || win->parent != 0) return false;
    auto bytes = sys::readWholeFile(path);
    if (!bytes) return false;
    gdi::CursorImage img;
    if (!gdi::readIconFile(bytes->data(), bytes->size(), img)) return false;
    // Without a backend the icon is read but goes nowhere, and the call still returns true.
    if (Backend* b = backend()) b->setIcon(w, img.width, img.height, img.argb);
    return true;
}

HCURSOR setCursor(HCURSOR c) {
    HCURSOR old;
    bool show;
    {
        std::lock_guard<std::mutex> g(g_cursorLock);
        old = std::exchange(g_cursor, c);
        // The pointer shows with the new shape only while the show count is 0 or more.
        show = g_showCount >= 0;
    }
    if (backend()) backend()->showPointer(show, c);
    return old;
}

HCURSOR currentCursor() {
    std::lock_guard<std::mutex> g(g_cursorLock);
    return g_cursor;
}

int showCursor(bool show) {
    int n;
    HCURSOR c;
    {
        std::lock_guard<std::mutex> g(g_cursorLock);
        // From 0, showCursor(false) gives -1 and hides the pointer; showCursor(true) then gives 0
        // and shows it again.
        n = g_showCount += show ? 1 : -1;
        c = g_cursor;
    }
    if (backend()) backend()->showPointer(n >= 0, c);
    return n;
}

bool setDropTarget(HWND h, bool accept) {
    auto w = window(h);
    if (!w) return false;
    w->dropTarget = accept;
    return true;
}

bool setClipboardText(std::string_view text) {
    {
        std::lock_guard<std::mutex> g(g_clipLock);
        // The layer keeps its own copy, so clipboardText still works when the backend has no text.
        g_clipboard = std::string(text);
    }
    if (backend()) backend()->setClipboard(std::string(text));
    return true;
}

std::string clipboardText() {
    // The backend's text wins when it has some; the headless backend has none until text was set.
    if (backend())
        if (auto t = backend()->clipboard()) return *t;
    std::lock_guard<std::mutex> g(g_clipLock);
    return g_clipboard;
}

bool openFullScreen(int32_t width, int32_t height, int bitCount) {
    // Opening full screen starts the layer when it was not running.
    if (!backend()) initialize();
    // Any depth but 24 becomes 32, e.g. 16 makes a 32-bit surface and asks the backend for 32.
    int bpp = bitCount == 24 ? 24 : 32;
    auto s = gdi::makeSurface(width, height, bpp, true);
    // On failure the previous surface, if any, stays in place.
    if (!s || !backend()->openFullScreen(width, height, bpp)) return false;
    std::lock_guard<std::mutex> g(g_fsLock);
    g_fullScreen = s;
    return true;
}

// The surface this thread has locked: kept alive and its pixels held (its guard) until
// unlockFullScreen, so a present never reads a half-written frame and a close never frees
// the pixels under the writer.
thread_local gdi::SurfacePtr t_lockedFullScreen;

void unlockFullScreen() {
    if (!t_lockedFullScreen) return;
    t_lockedFullScreen->guard.unlock();
    t_lockedFullScreen.reset();
}

bool lockFullScreen(FullScreenLock& out) {
    gdi::SurfacePtr s;
    {
        std::lock_guard<std::mutex> g(g_fsLock);
        s = g_fullScreen;
    }
    // When the open surface changed, the thread's old lock is released before taking the new one.
    if (t_lockedFullScreen != s) unlockFullScreen();  // a lock left from a closed surface
    if (!s) return false;
    // Locking again on the same thread returns the same surface without locking its guard twice.
    if (!t_lockedFullScreen) {
        s->guard.lock();
        t_lockedFullScreen = s;
    }
    out.bits = s->bits;
    out.pitch = static_cast<int32_t>(s->stride);
    out.width = s->width;
    out.height = s->height;
    out.bitCount = s->bitCount;
    return true;
}

bool presentFullScreen() {
    gdi::SurfacePtr s;
    {
        std::lock_guard<std::mutex> g(g_fsLock);
        s = g_fullScreen;
    }
    if (!s || !backend()) return false;
    // The guard is held during the present, so it waits for a writer that holds the lock.
    std::lock_guard<std::mutex> pixels(s->guard);
    backend()->presentFullScreen(*s);
    return true;
}

void closeFullScreen() {
    bool was;
    {
        std::lock_guard<std::mutex> g(g_fsLock);
        was = g_fullScreen != nullptr;
        // Only the layer's reference goes; a thread that still holds a lock keeps its surface
        // alive until it unlocks.
        g_fullScreen.reset();
    }
    // The backend is told only when a surface was open.
    if (was && backend()) backend()->closeFullScreen();
}

bool fullScreenOpen() {
    std::lock_guard<std::mutex> g(g_fsLock);
    return g_fullScreen != nullptr;
}

}  // namespace yx::gui
