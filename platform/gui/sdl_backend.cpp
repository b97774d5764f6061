// The real screen through SDL2: one SDL window per top-level window, frames copied into
// the window surface, device events fed back through the layer's input functions. Runs on
// a display, under Xvfb, or with SDL's dummy video driver.
#include <SDL.h>
#include <poll.h>

#include <algorithm>

#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "platform/gui/layer.h"
#include "platform/gui/x11_native.h"
#include "platform/gui/x11_presenter.h"

namespace yx::gui {
namespace detail {

constexpr int kVkClear = 0x0C;

int vkFromSdl(const SDL_Keysym& k) {
    SDL_Keycode c = k.sym;
    if (c >= SDLK_a && c <= SDLK_z) return 'A' + (c - SDLK_a);
    if (c >= SDLK_0 && c <= SDLK_9) return '0' + (c - SDLK_0);
    if (c >= SDLK_F1 && c <= SDLK_F12) return VK_F1 + (c - SDLK_F1);
    if (c == SDLK_CLEAR) return kVkClear;
    // Without Num Lock the keypad is the navigation block, and its 5 is Clear.
    if (!(k.mod & KMOD_NUM)) {
        switch (k.scancode) {
            case SDL_SCANCODE_KP_0: return VK_INSERT;
            case SDL_SCANCODE_KP_1: return VK_END;
            case SDL_SCANCODE_KP_2: return VK_DOWN;
            case SDL_SCANCODE_KP_3: return VK_NEXT;
            case SDL_SCANCODE_KP_4: return VK_LEFT;
            case SDL_SCANCODE_KP_5: return kVkClear;
            case SDL_SCANCODE_KP_6: return VK_RIGHT;
            case SDL_SCANCODE_KP_7: return VK_HOME;
            case SDL_SCANCODE_KP_8: return VK_UP;
            case SDL_SCANCODE_KP_9: return VK_PRIOR;
            case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
            default: break;
        }
    }
    switch (k.scancode) {
        case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
        case SDL_SCANCODE_KP_1: return VK_NUMPAD0 + 1;
        case SDL_SCANCODE_KP_2: return VK_NUMPAD0 + 2;
        case SDL_SCANCODE_KP_3: return VK_NUMPAD0 + 3;
        case SDL_SCANCODE_KP_4: return VK_NUMPAD0 + 4;
        case SDL_SCANCODE_KP_5: return VK_NUMPAD0 + 5;
        case SDL_SCANCODE_KP_6: return VK_NUMPAD0 + 6;
        case SDL_SCANCODE_KP_7: return VK_NUMPAD0 + 7;
        case SDL_SCANCODE_KP_8: return VK_NUMPAD0 + 8;
        case SDL_SCANCODE_KP_9: return VK_NUMPAD0 + 9;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        default: break;
    }
    switch (c) {
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_LSHIFT: return VK_LSHIFT;
        case SDLK_RSHIFT: return VK_RSHIFT;
        case SDLK_LCTRL: return VK_LCONTROL;
        case SDLK_RCTRL: return VK_RCONTROL;
        case SDLK_LALT: return 0xA4;
        case SDLK_RALT: return 0xA5;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

namespace {

class SdlBackend final : public Backend {
public:
    ~SdlBackend() override {
        closeFullScreen();
        presenter_.reset();  // its frames drawn while the windows still exist
        for (auto& [h, w] : windows_) SDL_DestroyWindow(w);
        for (auto& [h, c] : cursors_) SDL_FreeCursor(c);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool start() {
        // Closing the last window is the window's own close (its WM_CLOSE), never a quit.
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
        // Frames are composed in memory: the window surface is the display's own framebuffer,
        // not a texture of a GL renderer (a software GL costs seconds per frame under a
        // sanitizer and makes shut-down and redraws slow on a virtual display).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A click that gives a window the focus acts too (X11 drops it otherwise, so the
        // first click on a box or a menu would only highlight).
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // A driver without a display (dummy, offscreen) never asks for a paint.
        const char* driver = SDL_GetCurrentVideoDriver();
        paintsAsked_ = driver && (std::string_view(driver) == "x11" || std::string_view(driver) == "wayland");
        x11PrepareWindowHints();
        SDL_StartTextInput();
        return true;
    }
    const char* name() const override { return "sdl"; }
    bool headless() const override { return false; }

    void createNative(HWND h, const NativeState& s) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (!s.bordered) flags |= SDL_WINDOW_BORDERLESS;
        // A window that never takes the focus is left alone by the window manager (X11
        // override-redirect): shown where it is put, above the others, never decorated.
        if (s.noActivate) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU;
        else if (s.toolWindow) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
        SDL_Window* w = SDL_CreateWindow(gdi::cp1252ToUtf8(s.caption).c_str(), s.rect.left, s.rect.top, std::max(s.rect.width(), 1),
                                         std::max(s.rect.height(), 1), flags);
        if (!w) return;
        if (!connection_.display) {
            connection_ = x11ConnectionOf(w);
            presenter_ = X11Presenter::open(connection_);
        }
        if (presenter_)
            if (const uint64_t native = x11WindowOf(w); native && presenter_->attach(native)) direct_[h] = native;
        windows_[h] = w;
        state_[h] = NativeState{};
        state_[h].rect = s.rect;
        state_[h].bordered = s.bordered;
        state_[h].caption = s.caption;
        updateNative(h, s);
    }
    void updateNative(HWND h, const NativeState& s) override {
        auto it = windows_.find(h);
        if (it == windows_.end()) return;
        SDL_Window* w = it->second;
        NativeState& old = state_[h];
        if (s.caption != old.caption) SDL_SetWindowTitle(w, gdi::cp1252ToUtf8(s.caption).c_str());
        if (s.bordered != old.bordered && !s.noActivate) SDL_SetWindowBordered(w, s.bordered ? SDL_TRUE : SDL_FALSE);
        if (s.rect.left != old.rect.left || s.rect.top != old.rect.top) SDL_SetWindowPosition(w, s.rect.left, s.rect.top);
        if (s.rect.width() != old.rect.width() || s.rect.height() != old.rect.height())
            SDL_SetWindowSize(w, std::max(s.rect.width(), 1), std::max(s.rect.height(), 1));
        // Transient for its owner (X11: WM_TRANSIENT_FOR), set before it is mapped: the window
        // manager keeps it above the owner and hands the focus back to the owner when it goes.
        if (s.owner != old.owner && s.owner && !s.noActivate)
            if (auto o = windows_.find(s.owner); o != windows_.end()) SDL_SetWindowModalFor(w, o->second);
        // A window parked wholly off the screen (the tooltip between two tips) is not mapped:
        // a window manager would pull it back onto the screen.
        const bool shown = s.visible && onScreen(s.rect);
        const bool wasMapped = mapped_[h];
        mapped_[h] = shown;
        if (shown != wasMapped) {
            painted_.erase(h);
            if (!shown) handFocusOnBeforeHiding(h, w, s.noActivate);
            if (shown && s.noActivate) showWithoutFocus(w);
            else shown ? SDL_ShowWindow(w) : SDL_HideWindow(w);
            if (!shown) focusReported_.erase(h);
        }
        if (s.minimized && !old.minimized) SDL_MinimizeWindow(w);
        if (!s.minimized && old.minimized) SDL_RestoreWindow(w);
        old = s;
    }
    void activate(HWND h) override {
        auto it = windows_.find(h);
        if (it == windows_.end() || !mapped_[h]) return;
        SDL_RaiseWindow(it->second);
    }
    bool onScreen(HWND h) override {
        const auto m = mapped_.find(h);
        return m != mapped_.end() && m->second && (!paintsAsked_ || painted_.count(h) != 0);
    }
    void setIcon(HWND h, int32_t width, int32_t height, const std::vector<uint32_t>& argb) override {
        auto it = windows_.find(h);
        if (it == windows_.end() || width <= 0 || height <= 0 ||
            argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            return;
        // SDL copies the pixels; the surface only borrows them for the call.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb.data()), width, height, 32,
                                                               width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_SetWindowIcon(it->second, icon);
        SDL_FreeSurface(icon);
    }
    void destroyNative(HWND h) override {
        auto it = windows_.find(h);
        if (it == windows_.end()) return;
        if (auto d = direct_.find(h); d != direct_.end()) {
            presenter_->detach(d->second);
            direct_.erase(d);
        }
        SDL_DestroyWindow(it->second);
        windows_.erase(it);
        state_.erase(h);
        shown_.erase(h);
        mapped_.erase(h);
        painted_.erase(h);
        focusReported_.erase(h);
        if (lastFocused_ == h) lastFocused_ = 0;
    }
    void present(HWND h, const gdi::SurfacePtr& frame, const std::vector<Rect>& changed, bool all) override {
        auto it = windows_.find(h);
        if (it == windows_.end() || !frame || frame->bitCount != 32) return;
        if (auto d = direct_.find(h); d != direct_.end()) {
            presentDirect(h, d->second, *frame, changed, all);
            return;
        }
        SDL_Surface* dst = SDL_GetWindowSurface(it->second);
        if (!dst) return;
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(frame->bits, frame->width, frame->height, 32,
                                                              static_cast<int>(frame->stride), SDL_PIXELFORMAT_RGB888);
        if (!src) return;
        // A new window surface (first frame, new size) holds nothing yet: it gets the whole frame.
        Shown& shown = shown_[h];
        const bool whole = all || shown.surface != dst || shown.width != dst->w || shown.height != dst->h;
        if (whole) {
            SDL_BlitSurface(src, nullptr, dst, nullptr);
            SDL_UpdateWindowSurface(it->second);
        } else {
            rects_.clear();
            for (const Rect& r : changed) {
                SDL_Rect a{r.left, r.top, r.width(), r.height()};
                SDL_Rect b = a;
                SDL_BlitSurface(src, &a, dst, &b);
                rects_.push_back(a);
            }
            if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(it->second, rects_.data(), static_cast<int>(rects_.size()));
        }
        shown = Shown{dst, dst->w, dst->h};
        SDL_FreeSurface(src);
    }
    int refreshPeriodMs() override {
        if (refreshMs_ == 0) {
            SDL_DisplayMode m;
            const int hz = SDL_GetCurrentDisplayMode(0, &m) == 0 && m.refresh_rate > 0 ? m.refresh_rate : kAssumedRefreshHz;
            refreshMs_ = (1000 + hz - 1) / hz;  // rounded up: never more frames than refreshes
        }
        return refreshMs_;
    }
    gdi::SurfacePtr screenshot(HWND h) override {
        auto it = windows_.find(h);
        if (it == windows_.end()) return nullptr;
        if (auto d = direct_.find(h); d != direct_.end()) return captureDirect(it->second, d->second);
        SDL_Surface* s = SDL_GetWindowSurface(it->second);
        if (!s) return nullptr;
        auto out = gdi::makeSurface(s->w, s->h, 32, true);
        if (!out) return nullptr;
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
        if (!conv) return nullptr;
        SDL_LockSurface(conv);
        for (int y = 0; y < conv->h; ++y)
            std::memcpy(out->row(y), static_cast<uint8_t*>(conv->pixels) + static_cast<size_t>(y) * static_cast<size_t>(conv->pitch),
                        static_cast<size_t>(conv->w) * 4);
        SDL_UnlockSurface(conv);
        SDL_FreeSurface(conv);
        return out;
    }
    void pollEvents() override {
        if (displayMayHaveInput()) {
            SDL_PumpEvents();
            lastPumpMs_ = SDL_GetTicks64();
            requestAfterPump_ = x11NextRequest(connection_);
        }
        // What the pump collected and what SDL queued itself (window events of our own calls,
        // events of other threads): taken without reading the display again.
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(e);
    }
    gdi::Size screenSize() override {
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) return {1024, 768};
        return {m.w, m.h};
    }
    void warpMouse(int32_t x, int32_t y) override {
        pointer_ = {x, y};
        SDL_WarpMouseGlobal(x, y);
    }
    void setRelativeMouse(bool on) override { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }
    void showPointer(bool show, HCURSOR c) override {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        if (SDL_Cursor* cur = cursorFor(c)) SDL_SetCursor(cur);
    }
    void setClipboard(const std::string& t) override { SDL_SetClipboardText(gdi::cp1252ToUtf8(t).c_str()); }
    std::optional<std::string> clipboard() override {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* t = SDL_GetClipboardText();
        if (!t) return std::nullopt;
        std::string r = gdi::utf8ToCp1252(t);
        SDL_free(t);
        return r;
    }
    bool openFullScreen(int32_t w, int32_t h, int) override {
        closeFullScreen();
        fs_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (!fs_) return false;
        fsRenderer_ = SDL_CreateRenderer(fs_, -1, SDL_RENDERER_SOFTWARE);
        if (!fsRenderer_) fsRenderer_ = SDL_CreateRenderer(fs_, -1, 0);
        if (fsRenderer_) {
            SDL_RenderSetLogicalSize(fsRenderer_, w, h);
            fsTexture_ = SDL_CreateTexture(fsRenderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        }
        if (!fsTexture_) {
            closeFullScreen();
            return false;
        }
        return true;
    }
    void presentFullScreen(const gdi::Surface& s) override {
        if (!fsTexture_) return;
        if (s.bitCount == 32) {
            SDL_UpdateTexture(fsTexture_, nullptr, s.bits, static_cast<int>(s.stride));
        } else {
            auto c = s.convertTo(32, true);
            if (!c) return;
            SDL_UpdateTexture(fsTexture_, nullptr, c->bits, static_cast<int>(c->stride));
        }
        SDL_RenderClear(fsRenderer_);
        SDL_RenderCopy(fsRenderer_, fsTexture_, nullptr, nullptr);
        SDL_RenderPresent(fsRenderer_);
    }
    void closeFullScreen() override {
        if (fsTexture_) SDL_DestroyTexture(fsTexture_);
        if (fsRenderer_) SDL_DestroyRenderer(fsRenderer_);
        if (fs_) SDL_DestroyWindow(fs_);
        fsTexture_ = nullptr;
        fsRenderer_ = nullptr;
        fs_ = nullptr;
    }
    int pollSliceMs() const override { return 10; }
    bool waitForDisplay(int64_t timeoutMs, int wakeFd) override {
        const int timeout = static_cast<int>(std::min<int64_t>(timeoutMs, 60'000));
        if (!connection_.display) {
            // Off X11 SDL's input has no descriptor to watch: the wait is cut into slices.
            pollfd p{wakeFd, POLLIN, 0};
            (void)::poll(&p, 1, std::min(timeout, pollSliceMs()));
            return true;
        }
        // A request since the last pump (whose reply may have brought events) or events Xlib
        // holds: the next pass pumps at once. Otherwise the pump's XPending has flushed every
        // request, and the connection turns readable when the server sends something.
        if (x11NextRequest(connection_) != requestAfterPump_ || x11QueuedEvents(connection_) > 0) return true;
        pollfd p[2] = {{connection_.fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        (void)::poll(p, 2, timeout);
        return true;
    }

private:
    // SDL's pump reads the display connection several times even when nothing came; a pass
    // looks at it once. The pump runs when the connection has something to read, when a
    // request went out since the last pump (a reply may have brought events along that Xlib
    // or XCB now keep), when Xlib holds events, and at least every kLongestQuietMs for what
    // SDL does on its own time: a focus change it holds back, a signal that becomes the
    // quit, the screen saver's reset. Off X11 every pass pumps.
    bool displayMayHaveInput() {
        if (!connection_.display) return true;
        if (SDL_GetTicks64() - lastPumpMs_ >= kLongestQuietMs) return true;
        if (x11NextRequest(connection_) != requestAfterPump_ || x11QueuedEvents(connection_) > 0) return true;
        pollfd p{connection_.fd, POLLIN, 0};
        return ::poll(&p, 1, 0) != 0;  // readable, closed or failed: the pump finds out which
    }
    // True when the display's input focus is on this window. The X server is asked itself:
    // SDL hears of a focus change only when its event arrives, and a window unmapped in
    // between would take the focus away with it.
    bool holdsFocus(SDL_Window* w) {
        const uint64_t native = x11WindowOf(w);
        if (native) return x11FocusWindow(w) == native;
        return SDL_GetKeyboardFocus() == w;
    }
    // The shown window that should hold the focus instead of h: its owner, else the window
    // that held it last, else any other shown window of the program that takes the focus.
    HWND focusHeirOf(HWND h) {
        auto takesFocus = [&](HWND other) {
            const auto m = mapped_.find(other);
            const auto st = state_.find(other);
            return other != h && windows_.count(other) && m != mapped_.end() && m->second && st != state_.end() &&
                   !st->second.noActivate;
        };
        if (takesFocus(state_[h].owner)) return state_[h].owner;
        if (takesFocus(lastFocused_)) return lastFocused_;
        for (auto& [other, w] : windows_)
            if (takesFocus(other)) return other;
        return 0;
    }
    // A window that holds the input focus when it is unmapped leaves the display without a
    // focus until the window manager picks one: a key typed meanwhile (the Z of a Ctrl+Z whose
    // Ctrl hid the tooltip) goes nowhere. The focus goes first to a shown window that takes it.
    // A window that never takes the focus can hold it only when mapping gives it the focus or
    // something gave it the focus since it showed (SDL reported it); else the server is not
    // asked (a round trip per hide of a tooltip or drag picture).
    void handFocusOnBeforeHiding(HWND h, SDL_Window* w, bool noActivate) {
        if (noActivate && mapFocus_ == MapFocus::Left && !focusReported_.count(h)) return;
        if (!holdsFocus(w)) return;
        if (HWND next = focusHeirOf(h)) SDL_SetWindowInputFocus(windows_[next]);
    }
    // A window that never takes the focus (menu, tooltip, drag picture) is mapped without
    // taking it. SDL gives every window it maps the X focus when it found no window manager at
    // its start (one that starts after the program, as in a fresh desktop session), and that
    // holds for the rest of its run: the tooltip would take the keys from the main window each
    // time it shows, and lose them when it hides. The first such map tells which way it is (two
    // round trips); where mapping leaves the focus alone nothing is asked again, where it takes
    // it the focus is given straight back to the window that had it (one round trip a map).
    void showWithoutFocus(SDL_Window* w) {
        const uint64_t native = x11WindowOf(w);
        if (!native || mapFocus_ == MapFocus::Left) {
            SDL_ShowWindow(w);
            return;
        }
        const uint64_t before = x11FocusWindow(w);
        SDL_ShowWindow(w);
        if (mapFocus_ == MapFocus::Unknown) mapFocus_ = x11FocusWindow(w) == native ? MapFocus::Taken : MapFocus::Left;
        if (mapFocus_ == MapFocus::Taken && before && before != native) x11GiveFocus(w, before);
    }
    // True when the rectangle meets one of the displays.
    static bool onScreen(const Rect& r) {
        const int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect d;
            if (SDL_GetDisplayBounds(i, &d) != 0) continue;
            const int32_t right = std::max(r.right, r.left + 1), bottom = std::max(r.bottom, r.top + 1);
            if (r.left < d.x + d.w && right > d.x && r.top < d.y + d.h && bottom > d.y) return true;
        }
        return n <= 0;
    }
    HWND hwndOf(Uint32 windowId) {
        for (auto& [h, w] : windows_)
            if (SDL_GetWindowID(w) == windowId) return h;
        return 0;
    }
    Point toScreen(Uint32 windowId, int x, int y) {
        HWND h = hwndOf(windowId);
        if (!h) return {x, y};
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(windows_[h], &wx, &wy);
        return {wx + x, wy + y};
    }
    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (int vk = vkFromSdl(e.key.keysym)) inputKey(vk, e.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT:
                for (char c : gdi::utf8ToCp1252(e.text.text)) inputChar(static_cast<unsigned char>(c));
                break;
            case SDL_MOUSEMOTION: {
                if (SDL_GetRelativeMouseMode()) inputRelativeMotion(e.motion.xrel, e.motion.yrel);
                Point p = toScreen(e.motion.windowID, e.motion.x, e.motion.y);
                pointer_ = p;
                inputMouseMove(p.x, p.y);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 3;
                Point p = toScreen(e.button.windowID, e.button.x, e.button.y);
                pointer_ = p;
                inputMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y, e.button.clicks);
                break;
            }
            case SDL_MOUSEWHEEL: {
                const Point p = pointer_;
                inputWheel(p.x, p.y, e.wheel.y * 120);
                break;
            }
            case SDL_DROPFILE:
            case SDL_DROPTEXT: {
                const Point p = pointer_;
                if (e.drop.file) {
                    if (e.type == SDL_DROPFILE) inputDrop(p.x, p.y, {e.drop.file}, {});
                    else inputDrop(p.x, p.y, {}, gdi::utf8ToCp1252(e.drop.file));
                    SDL_free(e.drop.file);
                }
                break;
            }
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                // The system asks the program to end (SDL makes SDL_QUIT from SIGINT and
                // SIGTERM when nobody else handles them).
                postQuitMessage(0);
                break;
            case SDL_WINDOWEVENT: {
                HWND h = hwndOf(e.window.windowID);
                if (!h) break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) inputClose(h);
                if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int x, y, w, hh;
                    SDL_GetWindowPosition(windows_[h], &x, &y);
                    SDL_GetWindowSize(windows_[h], &w, &hh);
                    NativeState& st = state_[h];
                    if (st.rect != Rect{x, y, x + w, y + hh}) {
                        st.rect = {x, y, x + w, y + hh};
                        inputNativeMoved(h, x, y, w, hh);
                    }
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    if (mapped_[h]) painted_.insert(h);
                    markDirty(h);
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    // Given the focus all the same (by a window manager or a click): passed on.
                    if (state_[h].noActivate) {
                        focusReported_.insert(h);
                        if (HWND next = focusHeirOf(h); next && holdsFocus(windows_[h])) SDL_SetWindowInputFocus(windows_[next]);
                    } else {
                        lastFocused_ = h;
                    }
                }
                break;
            }
            default: break;
        }
    }
    // A window the presenter draws: only the changed areas go to the display, and the call
    // returns without waiting for the server. A new frame size gets the whole frame.
    void presentDirect(HWND h, uint64_t native, const gdi::Surface& frame, const std::vector<Rect>& changed, bool all) {
        Shown& shown = shown_[h];
        const bool whole = all || shown.width != frame.width || shown.height != frame.height;
        areas_.clear();
        if (whole) {
            areas_.push_back({0, 0, frame.width, frame.height});
        } else {
            for (const Rect& r : changed) areas_.push_back({r.left, r.top, r.width(), r.height()});
        }
        presenter_->put(native, frame.bits, frame.width, frame.height, frame.stride, areas_);
        shown = Shown{nullptr, frame.width, frame.height};
    }
    gdi::SurfacePtr captureDirect(SDL_Window* w, uint64_t native) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        const std::vector<uint32_t> pixels = presenter_->capture(native, width, height);
        if (pixels.empty()) return nullptr;
        auto out = gdi::makeSurface(width, height, 32, true);
        if (!out) return nullptr;
        for (int y = 0; y < height; ++y)
            std::memcpy(out->row(y), pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                        static_cast<size_t>(width) * 4);
        return out;
    }
    SDL_Cursor* cursorFor(HCURSOR c) {
        if (!c) return nullptr;
        auto it = cursors_.find(c);
        if (it != cursors_.end()) return it->second;
        int32_t hx = 0, hy = 0;
        SDL_Cursor* cur = nullptr;
        if (const gdi::Surface* img = cursorImage(c, &hx, &hy)) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img->bits, img->width, img->height, 32, static_cast<int>(img->stride),
                                                                SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                cur = SDL_CreateColorCursor(s, hx, hy);
                SDL_FreeSurface(s);
            }
        } else {
            switch (cursorStockId(c)) {
                case IDC_WAIT: cur = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT); break;
                case IDC_APPSTARTING: cur = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAITARROW); break;
                case IDC_IBEAM: cur = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM); break;
                case IDC_HAND: cur = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND); break;
                default: cur = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW); break;
            }
        }
        if (cur) cursors_[c] = cur;
        return cur;
    }

    // The window surface the last frame went to: a surface SDL made anew gets a whole frame.
    struct Shown {
        SDL_Surface* surface = nullptr;
        int width = 0, height = 0;
    };
    // A display that does not tell its refresh rate is taken to refresh this often.
    static constexpr int kAssumedRefreshHz = 60;
    // The longest stretch of passes without SDL's pump while the display is quiet. SDL's
    // pump reads the connection several times over (a dozen system calls); a blink's frames
    // come 17 ms apart and need none of it. SDL's own timed work (a focus change it holds
    // back for 200 ms, a signal's quit) is late by at most this much.
    static constexpr Uint64 kLongestQuietMs = 100;

    std::map<HWND, SDL_Window*> windows_;
    std::map<HWND, NativeState> state_;
    Point pointer_;  // the pointer's last place on the display
    std::map<HWND, Shown> shown_;
    std::vector<SDL_Rect> rects_;
    std::unique_ptr<X11Presenter> presenter_;  // null off X11
    std::map<HWND, uint64_t> direct_;           // windows the presenter draws, by native window
    std::vector<X11Presenter::Area> areas_;
    int refreshMs_ = 0;
    std::map<HWND, bool> mapped_;  // mapped on the display
    std::set<HWND> painted_;       // mapped windows the display has asked to paint since
    bool paintsAsked_ = true;      // the display asks a mapped window for its first paint
    HWND lastFocused_ = 0;          // the last window that takes the focus to get it
    // Whether mapping a window gives it the X focus (SDL's choice at its start), learnt at the
    // first map of a window that never takes the focus.
    enum class MapFocus { Unknown, Taken, Left };
    MapFocus mapFocus_ = MapFocus::Unknown;
    std::set<HWND> focusReported_;  // windows that never take the focus, reported focused while shown
    std::map<HCURSOR, SDL_Cursor*> cursors_;
    X11Connection connection_;      // SDL's display connection, once a window exists
    Uint64 lastPumpMs_ = 0;
    uint64_t requestAfterPump_ = 0;  // the connection's next request number after the last pump
    SDL_Window* fs_ = nullptr;
    SDL_Renderer* fsRenderer_ = nullptr;
    SDL_Texture* fsTexture_ = nullptr;
};

}  // namespace

}  // namespace detail
}  // namespace yx::gui

// The display library's one entry: the SDL backend started, or null when SDL cannot start.
// The window layer takes ownership (display_library.cpp).
extern "C" __attribute__((visibility("default"))) yx::gui::detail::Backend* yx_gui_start_display() {
    auto b = std::make_unique<yx::gui::detail::SdlBackend>();
    if (!b->start()) return nullptr;
    return b.release();
}
