/*
 * Creates two 1x1 child windows of a parent and drives them through the PictureBox interface: a
 * picture box whose backing image callers draw into through dc(), and a frame window whose window
 * region is cut down to a one-pixel outline painted in alternating dark and light dots. Each
 * object keeps the last placed rectangle and its own shown flag, so rect() and visible() answer
 * without asking the window system. On the frame, place() rebuilds the region and repaints the
 * outline every time, because both depend on the size.
 */
#include "app/song/ui/picture_windows.h"

#include <algorithm>
#include <vector>

namespace yx::song::ui {
namespace {

// The child starts at 1x1 and gets its real size from the first place(); a failed create gives 0,
// which both destructors check before destroying.
gui::HWND createChild(gui::HWND parent, const char* className) {
    gui::CreateParams p;
    p.parent = parent;
    p.rect = gdi::Rect{0, 0, 1, 1};
    p.style = gui::WS_CHILD;
    p.className = className;
    const gui::HWND w = gui::createWindow(p);
    if (w != 0) gui::setPersistent(w, true);
    return w;
}

constexpr gdi::ColorRef kDotDark = gdi::rgb(0, 0, 0);
constexpr gdi::ColorRef kDotLight = gdi::rgb(255, 255, 255);

}  // namespace

ChildPictureBox::ChildPictureBox(gui::HWND parent) : w_(createChild(parent, "PictureBox")) {}

ChildPictureBox::~ChildPictureBox() {
    if (w_ != 0) gui::destroyWindow(w_);
}

void ChildPictureBox::place(const gdi::Rect& r) {
    rect_ = r;
    // Negative sizes from an inverted rectangle are clamped to 0 for the window, while rect()
    // still returns the rectangle exactly as given.
    gui::setWindowPos(w_, gui::HWND_TOP, r.left, r.top, std::max(r.width(), 0), std::max(r.height(), 0), 0);
}

void ChildPictureBox::show(bool on) {
    shown_ = on;
    gui::showWindow(w_, on ? gui::SW_SHOW : gui::SW_HIDE);
    if (on) gui::invalidateRect(w_);
}

bool ChildPictureBox::visible() const { return shown_; }

gdi::HDC ChildPictureBox::dc() {
    gui::invalidateRect(w_);  // what the caller draws next shows at the next repaint
    return gui::backingDC(w_);
}

FrameWindow::FrameWindow(gui::HWND parent) : w_(createChild(parent, "Shape")) {}

FrameWindow::~FrameWindow() {
    if (w_ != 0) gui::destroyWindow(w_);
}

void FrameWindow::place(const gdi::Rect& r) {
    rect_ = r;
    // Width and height are at least 1, so the four region strips and the outline loops stay inside
    // the window; for a 1x1 rectangle all four strips cover the single pixel.
    const int32_t w = std::max(r.width(), 1), h = std::max(r.height(), 1);
    gui::setWindowPos(w_, gui::HWND_TOP, r.left, r.top, w, h, 0);
    // Only the outline belongs to the window: the rows inside stay visible.
    gui::setWindowRegion(w_, std::vector<gdi::Rect>{{0, 0, w, 1}, {0, h - 1, w, h}, {0, 0, 1, h}, {w - 1, 0, w, h}});
    // The outline is repainted after every place because its dots follow the new width and height.
    paintOutline();
}

void FrameWindow::paintOutline() {
    const gdi::HDC dc = gui::backingDC(w_);
    const int32_t w = std::max(rect_.width(), 1), h = std::max(rect_.height(), 1);
    // The drawing layer has only solid pens: the dots are set one by one.
    auto dot = [&](int32_t x, int32_t y) { gdi::setPixel(dc, x, y, ((x + y) & 1) ? kDotLight : kDotDark); };
    for (int32_t x = 0; x < w; ++x) {
        dot(x, 0);
        dot(x, h - 1);
    }
    for (int32_t y = 0; y < h; ++y) {
        dot(0, y);
        dot(w - 1, y);
    }
    // The dots were written into the backing DC, so the window is invalidated to show them at the
    // next repaint.
    gui::invalidateRect(w_);
}

void FrameWindow::show(bool on) {
    shown_ = on;
    gui::showWindow(w_, on ? gui::SW_SHOW : gui::SW_HIDE);
    if (on) gui::invalidateRect(w_);
}

bool FrameWindow::visible() const { return shown_; }

}  // namespace yx::song::ui
