// The drag window Yx_Drag: a small borderless window showing the picture of what is dragged
// in from another program. It follows the mouse (every 80 ms and at start), holds the
// capture so the next press anywhere ends the drag, accepts the drop on its picture and
// raises DropEreignis, which the main window handles. StarteSampleDrag draws the dragged
// name with the sample list's drawing through the library's scratch row 7198.
//
// User-interface thread only; the 80 ms timer runs in that thread's message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace yx::ui::windows {

inline constexpr int32_t kScratchEntry = 7198;
inline constexpr int16_t kScratchGroup = 12;
inline constexpr int32_t kDragPictureWidth = 100;
inline constexpr uint32_t kDragTimerMs = 80;
// Texts longer than this are cut for the drag picture only.
inline constexpr size_t kDragPictureTextMax = 32 * 1024;

// The sample list's drawing as the drag picture uses it.
class DragPicturePort {
  public:
    virtual ~DragPicturePort() = default;


    // Library row 7198: group, width (pixels) and both names; 0, 0, "", "" empties it.
    virtual void setScratchEntry(int16_t group, int32_t width, const std::string& name, const std::string& name2) = 0;
    // Draws a library row into the sample picture context.
    virtual void SampleToHdc(int32_t sample, int32_t sel) = 0;
    // The sample list's row height in pixels.
    virtual int32_t rowHeight() = 0;
    // The sample picture context (0: none).
    virtual gdi::HDC samplePicture() = 0;
    // The main window's picture box Sampi takes the size and the top-left pixels of the
    // sample picture context.
    virtual void setSampi(int32_t width, int32_t height) = 0;
};

class Yx_Drag {
  public:
    // YxDragEreignis: the main window's drop event, which receives DropEreignis; an empty one
    // is refused (kit::UnboundHook).
    Yx_Drag(DragPicturePort& picture, std::function<void()> YxDragEreignis);
    ~Yx_Drag();
    Yx_Drag(const Yx_Drag&) = delete;
    Yx_Drag& operator=(const Yx_Drag&) = delete;

    // left and top: the grab point inside the window, in twips.
    void StartDrag(int32_t left, int32_t top);
    void UpdateDrag();
    void StopDrag();
    // The window's left and top in twips.
    void GetDragPos(double& x, double& y) const;
    int16_t IsDragging() const { return IsDragging_ ? -1 : 0; }
    // What the last drop delivered: file names in order, or one text; none before the first
    // drop and after ClearData.
    const std::optional<std::vector<std::string>>& Data() const { return Data_; }
    void ClearData() { Data_.reset(); }

    // Starts the drag of a name (a file path or a text): draws its picture and follows the
    // mouse. With follow false (a drop that came without a drag-over) only the picture is made.
    void StarteSampleDrag(const std::string& dragName, bool follow = true);
    // A drop that came without a drag-over: takes its items as Data at once and raises
    // DropEreignis at the drop point, without following and without capture.
    void dropOnly(const gui::DropData& d);

    // The window (made at first use).
    gui::HWND hwnd();

  private:
    intptr_t proc(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
    void takeDrop(const gui::DropData& d);
    void raise();

    DragPicturePort& picture_;
    std::function<void()> YxDragEreignis_;
    gui::HWND w_ = 0;
    bool IsDragging_ = false;
    int32_t left_ = 0, top_ = 0;
    std::optional<std::vector<std::string>> Data_;
};

}  // namespace yx::ui::windows
