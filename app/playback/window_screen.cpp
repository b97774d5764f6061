/*
 * Draws the playback cursor as a one-pixel white column on the main window and erases it by
 * copying the same column back from the window's backing picture. Element rectangles come from the
 * slider port, and meters are drawn by the injected MeterDraw. Each drawing call asks window_
 * afresh and does nothing while it yields 0.
 */
#include "app/playback/window_screen.h"

namespace yx::playback {

WindowScreen::WindowScreen(std::function<gui::HWND()> window, SliderWidgetPort& rects, MeterDraw meter)
    : window_(std::move(window)), rects_(rects), meter_(std::move(meter)) {}

// A zero or negative height draws nothing; for x=10, top=5, height=3 the fill covers columns
// 10..11 and rows 5..8.
void WindowScreen::drawColumn(int32_t x, int32_t top, int32_t height) {
    if (const gui::HWND w = window_(); w != 0 && height > 0)
        gdi::fillSolid(gui::screenDC(w), {x, top, x + 1, top + height}, gdi::rgb(255, 255, 255));
}

void WindowScreen::restoreColumn(int32_t x, int32_t top, int32_t height) {
    if (const gui::HWND w = window_(); w != 0 && height > 0)
        gdi::bitBlt(gui::screenDC(w), x, top, 1, height, gui::backingDC(w), x, top, gdi::SRCCOPY);
}

// An element counts as present only when its rectangle has positive width and height.
bool WindowScreen::elementExists(int32_t onr) {
    const auto r = rects_.elementRect(onr);
    return r.width > 0 && r.height > 0;
}

void WindowScreen::invalidateElement(int32_t onr) {
    const auto r = rects_.elementRect(onr);
    // The port's width/height rectangle becomes right/bottom edges for the invalidation.
    const gui::Rect rect{r.left, r.top, r.left + r.width, r.top + r.height};
    if (const gui::HWND w = window_(); w != 0) gui::invalidateRect(w, &rect);
}

void WindowScreen::volBarDraw(int32_t onr, int32_t level) {
    const gui::HWND w = window_();
    // Skipped when there is no window or MeterDraw is empty.
    if (w != 0 && meter_) meter_(onr, rects_.elementRect(onr), level, gui::getDC(w));
}

}  // namespace yx::playback
