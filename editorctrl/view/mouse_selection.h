// Selecting with the mouse: a press puts the cursor and clears the selection, a drag
// selects a range of whole frames, a press with Ctrl moves the nearer edge of an existing
// selection to the pointer, and selectAll selects the whole document. The band in the
// pixel buffer follows a drag by toggling only the columns that changed.
//
// Points are pixels of the view's buffer; the control normalises the drag rectangle and
// clamps the pointer into its window before it calls drag().
#pragma once

#include <cstdint>

#include "editorctrl/engine/editor_engine.h"
#include "editorctrl/view/editor_view.h"

namespace yx::editor {

class MouseSelection {
public:
    MouseSelection(EditorEngine& engine, EditorView& view) : engine_(engine), view_(view) {}

    // Ctrl was down at the press (set by the control before press()).
    void setCtrl(bool down) { ctrl_ = down; }
    void press(int32_t x, int32_t y);
    // The rectangle (x0, y0)-(x1, y1) from the press point (or anchor) to the pointer,
    // normalised, and the pointer (x, y).
    void drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x, int32_t y);
    void selectAll();

    struct Point {
        int32_t x = 0, y = 0;
    };
    // The point the control drags from after a press with Ctrl.
    Point anchor() const { return anchor_; }
    bool extended() const { return extended_; }

private:
    // A pointer x moved onto the pixel of the nearest whole frame.
    int32_t snap(int32_t x) const;

    EditorEngine& engine_;
    EditorView& view_;
    bool ctrl_ = false;
    bool extended_ = false;
    bool firstMove_ = false;
    bool rangeAllowed_ = false;
    Point pressPoint_;
    Point anchor_;
};

}  // namespace yx::editor
