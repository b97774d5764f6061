// A screen shown larger than the program draws it: the program sees a smaller screen (the
// display's size divided by the scale), every top-level window's place and size are
// multiplied by the scale on the display, and each composed frame is scaled up (bilinear)
// before the display shows it. Input from the display is divided back in the layer's input
// entry points. Only the parts of a frame that changed are scaled again.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/gui/layer.h"

namespace yx::gui::detail {

namespace {

// The scale shared by every caller of screenScale and fromDisplay; only scaledScreen stores it,
// and relaxed ordering suffices because it is a lone value with no other data tied to it.
std::atomic<double> g_scale{1.0};

// Rounds to the nearest pixel rather than truncating: 101 at scale 1.5 gives 151.5, which lround
// makes 152.
int32_t scaled(int32_t v, double s) { return static_cast<int32_t>(std::lround(v * s)); }

Rect scaledRect(const Rect& r, double s) { return {scaled(r.left, s), scaled(r.top, s), scaled(r.right, s), scaled(r.bottom, s)}; }

// Where one destination column (or row) takes its two source pixels and the weight of the
// second, in 1/256.
struct Tap {
    int32_t first = 0, second = 0;
    uint32_t weight = 0;
};

std::vector<Tap> tapsFor(int32_t destination, int32_t source) {
    // A negative destination gives no taps, and the max in the next line keeps step finite when
    // destination is 0.
    std::vector<Tap> taps(static_cast<size_t>(std::max(destination, 0)));
    const double step = static_cast<double>(source) / std::max(destination, 1);
    for (int32_t d = 0; d < destination; ++d) {
        const double at = std::clamp((d + 0.5) * step - 0.5, 0.0, static_cast<double>(source - 1));
        const int32_t i = static_cast<int32_t>(at);
        Tap& t = taps[static_cast<size_t>(d)];
        t.first = i;
        // At the last source pixel the second tap repeats the first instead of reading past the
        // row.
        t.second = std::min(i + 1, source - 1);
        t.weight = static_cast<uint32_t>(std::lround((at - i) * 256.0));
        // A fraction that rounds up to a whole pixel means the second pixel alone; it becomes the
        // first tap with weight 0, so weights stay in 0..255 and blend's shortcut returns it.
        if (t.weight == 256) {
            t.first = t.second;
            t.weight = 0;
        }
    }
    return taps;
}

// Red and blue are weighted in one multiply: with green masked out, each 8-bit channel has 8 free
// bits above it, so a product of at most 0xFF * 256 cannot spill into the next channel. With a =
// 0, b = 0xFF and w = 64, blue comes out (0xFF * 64) >> 8 = 63.
uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    if (w == 0 || a == b) return a;
    const uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8;
    const uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w) >> 8;
    // The masks drop the bits each channel's shift pushes below it, and the top byte of the result
    // is always zero.
    return (rb & 0xFF00FF) | (g & 0x00FF00);
}

class ScaledBackend final : public Backend {
public:
    ScaledBackend(std::unique_ptr<Backend> inner, double scale) : inner_(std::move(inner)), scale_(scale) {}
    // Hands the wrapped backend back and leaves this wrapper with none, so scaledScreen can rewrap
    // it at another scale.
    std::unique_ptr<Backend> release() { return std::move(inner_); }

    const char* name() const override { return inner_->name(); }
    bool headless() const override { return inner_->headless(); }
    void createNative(HWND w, const NativeState& s) override { inner_->createNative(w, onDisplay(s)); }
    void updateNative(HWND w, const NativeState& s) override { inner_->updateNative(w, onDisplay(s)); }
    void destroyNative(HWND w) override {
        {
            std::lock_guard<std::mutex> g(lock_);
            // The stored frame is dropped under the lock, since present may be running for this
            // window on another thread.
            frames_.erase(w);
        }
        inner_->destroyNative(w);
    }
    void present(HWND w, const gdi::SurfacePtr& frame, const std::vector<Rect>& changed, bool all) override {
        if (!frame || frame->bitCount != 32) return;
        std::lock_guard<std::mutex> g(lock_);
        // A window's first present creates an empty entry, whose missing frame forces the
        // whole-frame path below.
        Shown& shown = frames_[w];
        const int32_t width = scaled(frame->width, scale_), height = scaled(frame->height, scale_);
        const bool whole = all || !shown.frame || shown.frame->width != width || shown.frame->height != height ||
                           shown.sourceWidth != frame->width || shown.sourceHeight != frame->height;
        if (whole) {
            shown.frame = gdi::makeSurface(width, height, 32, true);
            if (!shown.frame) return;
            shown.columns = tapsFor(width, frame->width);
            shown.rows = tapsFor(height, frame->height);
            shown.sourceWidth = frame->width;
            shown.sourceHeight = frame->height;
            // The whole frame is scaled, and the display gets it with all set and no areas.
            scaleArea(shown, *frame, {0, 0, width, height});
            inner_->present(w, shown.frame, {}, true);
            return;
        }
        // A frame the display still holds (a recorded one) is never changed under it.
        if (shown.frame.use_count() > 1) shown.frame = shown.frame->clone();
        if (!shown.frame) return;
        std::vector<Rect> areas;
        for (const Rect& r : changed) {
            // A bilinear pixel reads its neighbours: one pixel more on each side.
            Rect d = scaledRect(r, scale_);
            // A change at (10,10)-(20,20) at scale 2 becomes (20,20)-(40,40), then
            // (19,19)-(41,41), and is then clipped to the frame.
            d = {d.left - 1, d.top - 1, d.right + 1, d.bottom + 1};
            d = gdi::intersect(d, Rect{0, 0, width, height});
            if (d.empty()) continue;
            // Only this area of the kept frame is rewritten; the rest still holds earlier scaled
            // pixels.
            scaleArea(shown, *frame, d);
            areas.push_back(d);
        }
        inner_->present(w, shown.frame, areas, false);
    }
    int refreshPeriodMs() override { return inner_->refreshPeriodMs(); }
    void pollEvents() override { inner_->pollEvents(); }
    gdi::SurfacePtr screenshot(HWND w) override { return inner_->screenshot(w); }
    gdi::Size screenSize() override {
        const gdi::Size s = inner_->screenSize();
        // The program sees the display divided down: 1920x1080 at scale 1.5 is reported as
        // 1280x720.
        return {static_cast<int32_t>(std::lround(s.cx / scale_)), static_cast<int32_t>(std::lround(s.cy / scale_))};
    }
    // The program's coordinates are multiplied up, the inverse of fromDisplay.
    void warpMouse(int32_t x, int32_t y) override { inner_->warpMouse(scaled(x, scale_), scaled(y, scale_)); }
    void setRelativeMouse(bool on) override { inner_->setRelativeMouse(on); }
    void showPointer(bool show, HCURSOR shape) override { inner_->showPointer(show, shape); }
    void setClipboard(const std::string& cp1252) override { inner_->setClipboard(cp1252); }
    std::optional<std::string> clipboard() override { return inner_->clipboard(); }
    bool openFullScreen(int32_t w, int32_t h, int bitCount) override { return inner_->openFullScreen(w, h, bitCount); }
    void presentFullScreen(const gdi::Surface& s) override { inner_->presentFullScreen(s); }
    void closeFullScreen() override { inner_->closeFullScreen(); }
    int pollSliceMs() const override { return inner_->pollSliceMs(); }
    bool waitForDisplay(int64_t timeoutMs, int wakeFd) override { return inner_->waitForDisplay(timeoutMs, wakeFd); }
    void setIcon(HWND w, int32_t width, int32_t height, const std::vector<uint32_t>& argb) override {
        inner_->setIcon(w, width, height, argb);
    }
    void activate(HWND w) override { inner_->activate(w); }
    bool onScreen(HWND w) override { return inner_->onScreen(w); }

private:
    struct Shown {
        gdi::SurfacePtr frame;  // what the display shows, at its size
        int32_t sourceWidth = 0, sourceHeight = 0;
        std::vector<Tap> columns, rows;
    };

    NativeState onDisplay(NativeState s) const {
        // Only the rectangle is scaled; every other field of the state passes through unchanged.
        s.rect = scaledRect(s.rect, scale_);
        return s;
    }

    // This requires d to lie inside shown.frame, with rows and columns built for the current
    // source size. Each output pixel blends horizontally within two source rows, then blends those
    // two results vertically by the row's weight.
    static void scaleArea(Shown& shown, const gdi::Surface& source, const Rect& d) {
        for (int32_t y = d.top; y < d.bottom; ++y) {
            const Tap& row = shown.rows[static_cast<size_t>(y)];
            const auto* upper = reinterpret_cast<const uint32_t*>(source.row(row.first));
            const auto* lower = reinterpret_cast<const uint32_t*>(source.row(row.second));
            auto* out = reinterpret_cast<uint32_t*>(shown.frame->row(y));
            for (int32_t x = d.left; x < d.right; ++x) {
                const Tap& c = shown.columns[static_cast<size_t>(x)];
                const uint32_t top = blend(upper[c.first], upper[c.second], c.weight);
                const uint32_t bottom = blend(lower[c.first], lower[c.second], c.weight);
                out[x] = blend(top, bottom, row.weight);
            }
        }
    }

    std::unique_ptr<Backend> inner_;
    double scale_;
    std::mutex lock_;  // frames of windows of other threads' queues are presented there
    std::map<HWND, Shown> frames_;
};

}  // namespace

double screenScale() { return g_scale.load(std::memory_order_relaxed); }

int32_t fromDisplay(int32_t v) {
    const double s = screenScale();
    // Scale 1 skips the division. Otherwise a display coordinate of 301 at scale 1.5 becomes
    // 200.67, which rounds to 201.
    return s == 1.0 ? v : static_cast<int32_t>(std::lround(v / s));
}

std::unique_ptr<Backend> scaledScreen(std::unique_ptr<Backend> display, double scale) {
    // An already wrapped display is unwrapped first, so wrappers never stack and the new scale
    // replaces the old one.
    if (auto* wrapped = dynamic_cast<ScaledBackend*>(display.get())) display = wrapped->release();
    // The scale is stored before any return, so fromDisplay also sees 1.0 when the bare display is
    // returned.
    g_scale.store(scale, std::memory_order_relaxed);
    if (scale == 1.0) return display;
    return std::make_unique<ScaledBackend>(std::move(display), scale);
}

}  // namespace yx::gui::detail
