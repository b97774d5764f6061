// How long a program test waits for one thing it wants to see. A test waits for the condition
// itself (a page shown, a value changed, a file written), never for a count of main-loop
// passes: passes come faster or slower with the machine's load, so a count either gives up
// early on a loaded machine or waits for nothing on an idle one. Every such wait has the one
// wall-time bound kStepPatience, counted from the moment the wait began; a wait that outlasts
// it ends the run with a failure naming what it waited for. The bound only ends a stuck run:
// a loaded machine meets every condition with room to spare.
#pragma once

#include <chrono>
#include <string>

namespace yx::app::testing {

inline constexpr std::chrono::seconds kStepPatience{120};

// One wait after another, each bounded by kStepPatience from the moment it began.
class StepWait {
  public:
    StepWait() : since_(std::chrono::steady_clock::now()) {}
    // A new wait begins (the condition waited for before has held).
    void restart() { since_ = std::chrono::steady_clock::now(); }
    // The wait begun last has outlasted kStepPatience.
    bool outlasted() const { return std::chrono::steady_clock::now() - since_ > kStepPatience; }
    // For a run of numbered steps, asked on every pass: a new wait begins whenever the run is
    // in another step than on the pass before; true once the wait in `step` has outlasted
    // the bound.
    bool outlastedIn(int step) {
        if (step == step_) return outlasted();
        step_ = step;
        restart();
        return false;
    }
    // The failure of a wait that outlasted the bound: `what` did not happen, said as the
    // user would ("the drop placed nothing").
    static std::string gaveUp(const std::string& what) {
        return what + " within " + std::to_string(kStepPatience.count()) + " s";
    }

  private:
    std::chrono::steady_clock::time_point since_;
    int step_ = 0;
};

}  // namespace yx::app::testing
