// What the edit commands need of the view that draws the document: a forced render pass
// and the visible range (view start, view end, total frames and zoom) to read before an
// edit and to set after a trim, an undo or a load.
#pragma once

#include <cstdint>

namespace yx::editor {

struct ViewRange {
    int64_t start = 0;  // first visible frame
    int64_t end = 0;    // end of the visible range (exclusive)
    int64_t total = 0;  // document length in frames
    float zoom = 0;     // 0 shows the whole document
    friend bool operator==(const ViewRange&, const ViewRange&) = default;
};

class ViewPort {
public:
    virtual ~ViewPort() = default;
    // Redraws everything with the current range, whether or not anything changed.
    virtual void forceRender() = 0;
    virtual ViewRange range() const = 0;
    virtual void setRange(const ViewRange& range) = 0;
};

}  // namespace yx::editor
