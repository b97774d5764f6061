// The sample drag in the running program: the list's drag picture over the arranger's
// picture boxes, drops on the arranger through its editing commands, pads and group buttons
// found by the timer step, and files dropped from outside imported through the sample
// import. Drops reach it through the drag window's drop event (it takes the drag window's drop
// handler while it lives); web addresses are fetched through the player's download form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/connection.h"
#include "app/main/arranger_wiring.h"
#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/ui/start/start_context.h"

namespace yx::song::ui {
class SampleDrag;
class DragWindowPort;
}  // namespace yx::song::ui

namespace yx::app {

class MixCommandsBinding;
class PlaybackBinding;
class WindowsBinding;

class SampleDragBinding {
  public:
    // The drop onto the rows goes through the arranger editing of mixes; the drag reads the
    // data and place of the drag window of windows.
    SampleDragBinding(ui::StartContext& k, SampleListBinding& list, PageBinding& pages, ArrangerWiring& arranger,
                      PlaybackBinding& player, MixCommandsBinding& mixes, WindowsBinding& windows);
    ~SampleDragBinding();
    SampleDragBinding(const SampleDragBinding&) = delete;
    SampleDragBinding& operator=(const SampleDragBinding&) = delete;

    // The drag over the sample list, made with the binding.
    song::ui::SampleDrag& drag();

    // SampiStarten of the pressed tile; the main window keeps the mouse until the release,
    // so the release over the drag picture still reaches it.
    void SampiStarten(int32_t tile);
    // The release after a list drag: SampleDrop, and the mouse is let go.
    void SampleDrop(int32_t button, int32_t shift, int32_t x, int32_t y);
    // A list press at page point (x, y): where a drag that follows starts from.
    void pressedAt(int32_t x, int32_t y);
    // A press on the picture box Sampi (the info picture or the drag picture): an open
    // outside dialog is closed, a pending tempo question answered and the picture hidden.
    void Sampi_MouseDown(int32_t button, int32_t shift, int32_t x, int32_t y);
    // The drag window's drop event: its data imported and placed at its place.
    void DropEreignis();
    // The timer's step while dragging: the group button's object under the picture, 0 none;
    // the pad under it holds the dragged sample in the pending pad record.
    int32_t timerStep();

    // Closes an open dialog of the dialog library (the input routing, made after the drag,
    // plugs in here).
    core::Slot<void()> closeExternalDialog{"sample drag: external dialog"};

  private:
    struct Inside;
    std::unique_ptr<Inside> in_;
};

}  // namespace yx::app
