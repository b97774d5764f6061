// The device side of the window layer. The layer keeps the window tree, the queues and
// the pictures; a backend shows top-level windows, presents their composed frames and
// feeds input back through the input_* functions of the layer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace yx::gui::detail {

struct NativeState {
    Rect rect;  // screen
    bool visible = false;
    bool bordered = true;
    bool toolWindow = false;
    bool minimized = false, maximized = false;
    bool noActivate = false;  // never focused, not managed: menus, tooltips, drag pictures
    HWND owner = 0;           // the shown top-level window it belongs to (0: none)
    std::string caption;      // Windows-1252
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual bool headless() const = 0;
    virtual void createNative(HWND w, const NativeState& s) = 0;
    virtual void updateNative(HWND w, const NativeState& s) = 0;
    virtual void destroyNative(HWND w) = 0;
    // Shows a composed frame. `changed` lists where it differs from the frame presented
    // before (top-level client coordinates); with `all` it may differ anywhere.
    virtual void present(HWND w, const gdi::SurfacePtr& frame, const std::vector<Rect>& changed, bool all) = 0;
    // The display's refresh period: frames of one window are presented at most this often
    // (0: every pass that has a change presents it).
    virtual int refreshPeriodMs() = 0;
    virtual void pollEvents() = 0;
    virtual gdi::SurfacePtr screenshot(HWND w) = 0;
    virtual gdi::Size screenSize() = 0;
    virtual void warpMouse(int32_t x, int32_t y) = 0;
    virtual void setRelativeMouse(bool on) = 0;
    virtual void showPointer(bool show, HCURSOR shape) = 0;
    virtual void setClipboard(const std::string& cp1252) = 0;
    virtual std::optional<std::string> clipboard() = 0;
    virtual bool openFullScreen(int32_t w, int32_t h, int bitCount) = 0;
    virtual void presentFullScreen(const gdi::Surface& s) = 0;
    virtual void closeFullScreen() = 0;
    // Longest wait between polls while idle (-1: events wake the queue themselves).
    virtual int pollSliceMs() const = 0;
    // Waits up to timeoutMs until the display may have input or wakeFd becomes readable;
    // false when the backend has no connection to watch (the caller then waits on the
    // queue's own wake).
    virtual bool waitForDisplay(int64_t timeoutMs, int wakeFd) = 0;
    // The window's icon: top-down 0xAARRGGBB pixels.
    virtual void setIcon(HWND w, int32_t width, int32_t height, const std::vector<uint32_t>& argb) = 0;
    // Brings a shown top-level window to the top and gives it the input focus.
    virtual void activate(HWND w) = 0;
    // The display has put the shown top-level window on the screen (on X11 the window
    // manager mapped it and asked for its first paint): frames presented from then on are
    // seen; one presented before may have been lost.
    virtual bool onScreen(HWND w) = 0;
};

std::unique_ptr<Backend> makeHeadlessBackend();
// The display shown `scale` times larger than the program's screen (1: the display itself);
// a display already scaled is unwrapped first.
std::unique_ptr<Backend> scaledScreen(std::unique_ptr<Backend> display, double scale);
double screenScale();
// A display coordinate in the program's screen coordinates.
int32_t fromDisplay(int32_t v);
// The display backend of the display library beside the window layer (loaded at the call), or
// of the one at displayLibraryPath; null when it cannot be loaded or SDL cannot start.
std::unique_ptr<Backend> makeSdlBackend();
std::unique_ptr<Backend> makeSdlBackend(const std::string& displayLibraryPath);
Backend* backend();

// Input entry points used by backends and the headless script, in display coordinates.
void inputKey(int vk, bool down);
void inputChar(int ch);  // a character (Windows-1252 byte)
void inputMouseMove(int32_t x, int32_t y);
void inputMouseButton(int button, bool down, int32_t x, int32_t y, int clicks);
void inputWheel(int32_t x, int32_t y, int delta);
void inputRelativeMotion(int32_t dx, int32_t dy);
// A drop, or (dragOver) a drag over the window that has not been dropped yet.
void inputDrop(int32_t x, int32_t y, const std::vector<std::string>& nativeFiles, const std::string& text,
               bool dragOver = false);
void inputClose(HWND topLevel);
void inputNativeMoved(HWND topLevel, int32_t x, int32_t y, int32_t w, int32_t h);
// Wakes the user-interface queue (input arrived from another thread).
void wakeUi();

// Cursor images loaded from files, for backends that can show them.
const gdi::Surface* cursorImage(HCURSOR c, int32_t* hotX, int32_t* hotY);
int32_t cursorStockId(HCURSOR c);  // IDC_* for stock cursors, else 0

}  // namespace yx::gui::detail
