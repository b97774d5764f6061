#include "editorctrl/view/mouse_selection.h"

#include <algorithm>
#include <cmath>

namespace yx::editor {

int32_t MouseSelection::snap(int32_t x) const { return view_.barsToPixel(quantiseBars(view_.pixelToBars(x))); }

void MouseSelection::press(int32_t x, int32_t y) {
    const int32_t b = snap(x);
    Selection& sel = engine_.selection();
    extended_ = false;
    anchor_ = {b, y};
    if (ctrl_ && sel.exists()) {
        // The nearer edge follows the pointer; the drag then runs from the other edge.
        const double t = view_.pixelToBars(b);
        if (std::abs(t - sel.selStart) < std::abs(t - sel.selEnd)) {
            anchor_.x = view_.frameToPixel(barsToFrames(sel.selEnd)) - 1;
            sel.selStart = framesToBars(view_.pixelToFrame(b));
        } else {
            anchor_.x = view_.frameToPixel(barsToFrames(sel.selStart));
            sel.selEnd = framesToBars(view_.pixelToFrame(b + 1));
        }
        extended_ = true;
    } else {
        engine_.cursor().visible = true;
        sel.lastTrack = -1;
    }
    pressPoint_ = {b, y};
    if (!extended_) {
        engine_.clearSelection();
        engine_.setCursor(view_.pixelToBars(b), true);
    } else {
        engine_.setCursor(-1, false);
    }
    view_.forceRender();
    firstMove_ = true;
    // Marks left by a copy end here.
    engine_.unmarkAll();
    rangeAllowed_ = true;
    view_.forceRender();
}

void MouseSelection::drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x, int32_t y) {
    const Area& a = view_.area();
    if (x < a.x || x >= a.x + a.width || y < a.y || y >= a.y + a.height) return;
    const int32_t right = a.x + a.width - 1;
    x0 = std::clamp(snap(x0), a.x, right);
    x1 = std::clamp(snap(x1), a.x, right);
    view_.eraseCursor();
    engine_.cursor().visible = false;
    (void)y0;
    (void)y1;  // one row is on screen: every point hits the wave row of track 0

    double start = framesToBars(view_.pixelToFrame(x0));
    double end = framesToBars(view_.pixelToFrame(x1 + 1));
    engine_.cursor().position = start;
    start = std::max(start, 0.0);
    end = std::min(end, engine_.totals().bars);
    Selection& sel = engine_.selection();
    sel.rowFirst = -1;
    sel.lastTrack = -1;
    if (rangeAllowed_) sel.firstTrack = sel.lastTrack = 0;
    // An edge is taken only where it maps onto the visible columns (one column of tolerance).
    const auto visible = [&](double bars) {
        const int32_t px = view_.barsToPixel(bars);
        return px >= a.x - 1 && px <= a.x + a.width;
    };
    if (visible(start)) sel.selStart = start;
    if (visible(end)) sel.selEnd = end;

    if (extended_) {
        view_.forceRender();
        return;
    }
    // The band moves by toggling the columns between its old and its new edges.
    EditorView::Band& band = view_.band();
    if (firstMove_ || !band.drawn) {
        view_.toggleColumns(x0, x1);
    } else {
        view_.toggleColumns(std::min(band.x0, x0), std::max(band.x0, x0) - 1);
        view_.toggleColumns(std::min(band.x1, x1) + 1, std::max(band.x1, x1));
    }
    band = {true, x0, x1};
    firstMove_ = false;
}

void MouseSelection::selectAll() {
    if (!engine_.loaded()) return;
    engine_.clearSelection();
    Selection& sel = engine_.selection();
    sel.selStart = 0;
    sel.selEnd = engine_.totals().bars;
    sel.firstTrack = sel.lastTrack = 0;
    sel.rowFirst = 0;
    sel.rowCount = 1;
    engine_.setCursor(0, false);
    view_.forceRender();
}

}  // namespace yx::editor
