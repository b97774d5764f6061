// The headless screen: windows live in memory, presented frames are kept for reading,
// input comes from the script functions below.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gui/headless.h"
#include "platform/gui/layer.h"

namespace yx::gui {
namespace detail {

namespace {
// Shared by the backend, which the layer drives, and by the script query functions, which may run
// on any thread, so every read and write of these fields happens under m.
struct Records {
    std::mutex m;
    std::map<HWND, headless::NativeWindow> natives;
    std::map<HWND, std::pair<gdi::SurfacePtr, int>> frames;
    std::map<HWND, gdi::Size> icons;
    gdi::SurfacePtr fullScreen;
    // Empty until the layer sets clipboard text; while empty, clipboard() returns nullopt and
    // clipboardText falls back to the layer's own copy.
    std::optional<std::string> clipboard;
    gdi::Size screen{1024, 768};
    std::vector<int> refusedDepths;
    int refreshMs = 0;  // no pacing until a test sets a refresh rate
};
Records& records() {
    // A function-local static, built on first use, so the records exist before any backend is made
    // and outlive each backend.
    static Records r;
    return r;
}

// What a window manager would be told of a top-level window (the caller holds the lock).
void take(HWND w, const NativeState& s) {
    // operator[] creates the entry when missing, so an update for a window never created still
    // records it, with zero activations.
    headless::NativeWindow& n = records().natives[w];
    n.exists = true;
    // A minimized window counts as not mapped, the same as a hidden one.
    n.shown = s.visible && !s.minimized;
    n.noActivate = s.noActivate;
    n.owner = s.owner;
}

class HeadlessBackend final : public Backend {
public:
    const char* name() const override { return "headless"; }
    bool headless() const override { return true; }
    void createNative(HWND w, const NativeState& s) override {
        std::lock_guard<std::mutex> g(records().m);
        // Starts from a fresh record so the activation count begins at zero even when a handle
        // value is reused.
        records().natives[w] = headless::NativeWindow{};
        take(w, s);
    }
    void updateNative(HWND w, const NativeState& s) override {
        std::lock_guard<std::mutex> g(records().m);
        take(w, s);
    }
    void destroyNative(HWND w) override {
        std::lock_guard<std::mutex> g(records().m);
        // After destruction presentedFrame returns null, presentCount 0, windowIconSize 0 x 0 and
        // nativeWindow reports exists false.
        records().frames.erase(w);
        records().icons.erase(w);
        records().natives.erase(w);
    }
    void activate(HWND w) override {
        std::lock_guard<std::mutex> g(records().m);
        auto it = records().natives.find(w);
        // An activation counts only while the window is shown; activating a hidden or unknown
        // window changes nothing.
        if (it != records().natives.end() && it->second.shown) ++it->second.activations;
    }
    // No window manager: a shown window is on the screen at once.
    bool onScreen(HWND w) override {
        std::lock_guard<std::mutex> g(records().m);
        auto it = records().natives.find(w);
        return it != records().natives.end() && it->second.shown;
    }
    // No display: the queue's own wake ends an idle wait.
    bool waitForDisplay(int64_t, int) override { return false; }
    void setIcon(HWND w, int32_t width, int32_t height, const std::vector<uint32_t>&) override {
        std::lock_guard<std::mutex> g(records().m);
        // Only the size is kept, for windowIconSize; the pixels are not stored.
        records().icons[w] = gdi::Size{width, height};
    }
    void present(HWND w, const gdi::SurfacePtr& frame, const std::vector<Rect>&, bool) override {
        // Kept for reading: the layer composes the next frame into another surface while
        // this one is held.
        std::lock_guard<std::mutex> g(records().m);
        // The slot starts as a null frame with count 0; each present replaces the frame and adds
        // one, whatever the damage rectangles say.
        auto& slot = records().frames[w];
        slot.first = frame;
        ++slot.second;
    }
    int refreshPeriodMs() override {
        std::lock_guard<std::mutex> g(records().m);
        return records().refreshMs;
    }
    void pollEvents() override {}
    gdi::SurfacePtr screenshot(HWND w) override {
        std::lock_guard<std::mutex> g(records().m);
        auto it = records().frames.find(w);
        // The same surface that presentedFrame returns, or null before the first present.
        return it == records().frames.end() ? nullptr : it->second.first;
    }
    gdi::Size screenSize() override {
        std::lock_guard<std::mutex> g(records().m);
        return records().screen;
    }
    void warpMouse(int32_t, int32_t) override {}
    void setRelativeMouse(bool) override {}
    void showPointer(bool, HCURSOR) override {}
    void setClipboard(const std::string& t) override {
        std::lock_guard<std::mutex> g(records().m);
        records().clipboard = t;
    }
    std::optional<std::string> clipboard() override {
        std::lock_guard<std::mutex> g(records().m);
        return records().clipboard;
    }
    // The size is ignored: opening succeeds unless the depth is in the refused list, e.g. with
    // {16} refused a 32-bit request succeeds.
    bool openFullScreen(int32_t, int32_t, int bitCount) override {
        std::lock_guard<std::mutex> g(records().m);
        const auto& refused = records().refusedDepths;
        return std::find(refused.begin(), refused.end(), bitCount) == refused.end();
    }
    void presentFullScreen(const gdi::Surface& s) override {
        // A copy, taken before the records lock: the caller keeps writing into its own surface
        // after this returns, and the kept frame must not change with it.
        auto copy = s.clone();
        std::lock_guard<std::mutex> g(records().m);
        records().fullScreen = copy;
    }
    void closeFullScreen() override {}
    int pollSliceMs() const override { return -1; }
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() {
    {
        std::lock_guard<std::mutex> g(records().m);
        // Each new backend starts without frames, windows, full-screen frame, clipboard, refused
        // depths or pacing; the screen size set by a test is kept.
        records().frames.clear();
        records().natives.clear();
        records().fullScreen.reset();
        records().clipboard.reset();
        records().refusedDepths.clear();
        records().refreshMs = 0;
    }
    return std::make_unique<HeadlessBackend>();
}

}  // namespace detail

namespace headless {

using namespace detail;

void keyDown(int vk) { inputKey(vk, true); }
void keyUp(int vk) { inputKey(vk, false); }
void pressKey(int vk) {
    // Two separate events, so handlers see the down and the up as distinct keys in the queue.
    inputKey(vk, true);
    inputKey(vk, false);
}
void typeText(std::string_view text) {
    // Each byte becomes one character event; iterating as unsigned char keeps bytes above 127
    // positive.
    for (unsigned char c : text) inputChar(c);
}
void mouseMove(int32_t x, int32_t y) { inputMouseMove(x, y); }
void mouseButton(int button, bool down, int32_t x, int32_t y, int clicks) { inputMouseButton(button, down, x, y, clicks); }
void click(int32_t x, int32_t y) {
    // The move goes first so the pointer position and hover routing precede the press; then a left
    // down and up with a click count of 1.
    inputMouseMove(x, y);
    inputMouseButton(1, true, x, y, 1);
    inputMouseButton(1, false, x, y, 1);
}
void wheel(int32_t x, int32_t y, int delta) { inputWheel(x, y, delta); }
void relativeMotion(int32_t dx, int32_t dy) { inputRelativeMotion(dx, dy); }
void drop(int32_t x, int32_t y, const std::vector<std::string>& files, const std::string& text) { inputDrop(x, y, files, text); }
void dragOver(int32_t x, int32_t y, const std::vector<std::string>& files, const std::string& text) {
    // The same path as a drop with the drag flag set, which routes as WM_YX_DRAGOVER instead of
    // WM_DROPFILES.
    inputDrop(x, y, files, text, true);
}
void closeWindow(HWND topLevel) { inputClose(topLevel); }

void setScreenSize(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> g(records().m);
    // Clamped to at least 1 x 1, so a zero or negative size becomes 1.
    records().screen = {std::max(width, 1), std::max(height, 1)};
}

void setRefreshPeriod(int ms) {
    std::lock_guard<std::mutex> g(records().m);
    // A negative period becomes 0, meaning no pacing.
    records().refreshMs = std::max(ms, 0);
}

void refuseFullScreenDepths(std::vector<int> bitCounts) {
    std::lock_guard<std::mutex> g(records().m);
    // Replaces the whole list; it does not add to it.
    records().refusedDepths = std::move(bitCounts);
}

gdi::SurfacePtr presentedFrame(HWND top) {
    std::lock_guard<std::mutex> g(records().m);
    auto it = records().frames.find(top);
    return it == records().frames.end() ? nullptr : it->second.first;
}

gdi::Size windowIconSize(HWND top) {
    std::lock_guard<std::mutex> g(records().m);
    auto it = records().icons.find(top);
    // 0 x 0 when no icon was set or the window was destroyed.
    return it == records().icons.end() ? gdi::Size{0, 0} : it->second;
}

int presentCount(HWND top) {
    std::lock_guard<std::mutex> g(records().m);
    auto it = records().frames.find(top);
    return it == records().frames.end() ? 0 : it->second.second;
}

gdi::SurfacePtr presentedFullScreen() {
    std::lock_guard<std::mutex> g(records().m);
    return records().fullScreen;
}

NativeWindow nativeWindow(HWND topLevel) {
    std::lock_guard<std::mutex> g(records().m);
    auto it = records().natives.find(topLevel);
    // An unknown window reads as a default record with exists false.
    return it == records().natives.end() ? NativeWindow{} : it->second;
}

}  // namespace headless
}  // namespace yx::gui
