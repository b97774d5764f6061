// A tile of the sample list dragged with the mouse in the running program, as a user drags
// it, one step per main-loop pass: the tile pressed and the pointer moved a little (the drag
// picture shows), the pointer moved to the target, and the button released there once the
// test lets it go (the main loop's timer step has seen the picture over its target by then).
// TileDrop drops a tile on an element and waits until the program has taken it.
// showGroupPage puts the first sound group's tiles into the list, as its button does.
#pragma once

#include <cstdint>
#include <functional>

#include "app/main/sample_list_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/step_wait.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"

namespace yx::app::testing {

// What the page engine hands the list, then the first sound-group page's tiles: the textures
// and the bar width; the list area and tile height are the page description's (elements 2
// and 3), which the binding takes itself.
inline void showGroupPage(ui::StartContext& k, SampleListBinding& binding, const song::ui::SpurenAnsicht& a) {
    song::ui::SampleList& list = binding.list();
    const auto& t = k.audio.textureSetHandles;
    list.setTextureSets({t[0], t[1], t[2]});
    list.setBarWidth(a.TaktBreite);
    list.currentPage = 0;
    binding.rebuildGroupPage();
}

// Where a tile is taken: this far right of its left edge, half way down.
inline constexpr gui::Point kTileGrab{10, kSampleTileHeight / 2};
// How far the pointer moves after the press, so the drag picture shows.
inline constexpr int32_t kDragStartMove = 40;

class TileDrag {
  public:
    // Presses list tile `tile` at `grab` (relative to the tile) and moves the pointer a little;
    // the drag goes on towards window point `to`. False when the list has no such tile.
    bool start(ui::StartContext& k, const song::ui::SampleList& list, int32_t tile, gui::Point to,
               gui::Point grab = kTileGrab) {
        if (tile < 0 || tile >= list.KachelAnzahl) return false;
        const auto t = static_cast<size_t>(tile);
        press_ = {k.config.layout.LayoutX + list.KachelX[t] + grab.x, k.config.layout.LayoutY + list.KachelY[t] + grab.y};
        to_ = to;
        gui::headless::mouseButton(1, true, press_.x, press_.y);
        gui::headless::mouseMove(press_.x + kDragStartMove, press_.y);
        phase_ = Phase::Started;
        return true;
    }

    // The next step of the drag; true once the button is released. The release waits while
    // `holdOn` (when given) says the target is not reached yet.
    bool step(const std::function<bool()>& holdOn = {}) {
        switch (phase_) {
            case Phase::Idle:
            case Phase::Released: return phase_ == Phase::Released;
            case Phase::Started:
                gui::headless::mouseMove(to_.x, to_.y);
                phase_ = Phase::OverTarget;
                return false;
            case Phase::OverTarget:
                if (holdOn && holdOn()) return false;
                gui::headless::mouseButton(1, false, to_.x, to_.y);
                phase_ = Phase::Released;
                return true;
        }
        return false;
    }

    // The window point that puts the drag picture's top-left corner at `corner` for a tile
    // taken at `grab`.
    static gui::Point pointerFor(gui::Point corner, gui::Point grab = kTileGrab) {
        return {corner.x + grab.x, corner.y + grab.y};
    }

    gui::Point pressPoint() const { return press_; }
    bool released() const { return phase_ == Phase::Released; }

  private:
    enum class Phase { Idle, Started, OverTarget, Released };
    Phase phase_ = Phase::Idle;
    gui::Point press_{}, to_{};
};

// A tile dropped on an element of the page: dragged to the element's centre, released there,
// and then waited for until the program has taken it (a later pass serves the drop).
class TileDrop {
  public:
    // A released drop the program has not served within kStepPatience counts as lost.
    enum class State { Moving, Waiting, Taken, Lost };

    bool start(ui::StartContext& k, const song::ui::SampleList& list, int32_t tile, int32_t onr) {
        return drag_.start(k, list, tile, elementCentre(k, onr));
    }
    // The next step, one per main-loop pass; `taken` says whether the program has served the
    // drop.
    State step(const std::function<bool()>& taken) {
        if (!drag_.released()) {
            if (drag_.step()) served_.restart();
            return State::Moving;
        }
        if (taken()) return State::Taken;
        return served_.outlasted() ? State::Lost : State::Waiting;
    }

  private:
    TileDrag drag_;
    StepWait served_;
};

}  // namespace yx::app::testing
