// The drag window as the sample drag sees it: the small borderless window that turns a drag
// from another program into a drag of the program's own and stores what was dropped.
// Kept to the members the drop handling uses, so a fake stands in for it in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yx::song::ui {

class DragWindowPort {
  public:
    virtual ~DragWindowPort() = default;
    // What the last drop delivered: file names, or one text; empty for none.
    virtual std::vector<std::string> Data() = 0;
    // The window's left and top in twips: the drop point.
    virtual void GetDragPos(double& x, double& y) = 0;
    virtual bool IsDragging() = 0;
    // Starts a drag with the grab point (left, top) in twips.
    virtual void StartDrag(int32_t left, int32_t top) = 0;
    // Ends the drag and raises the drop event.
    virtual void StopDrag() = 0;
};

}  // namespace yx::song::ui
