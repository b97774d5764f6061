// In-process runs of the whole program for integration tests: a fresh copy of the stage
// (the demo content, the registry and the component libraries, which are hard-linked
// rather than copied) and r_yaxo3d's own runProgram on it, headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/main/program.h"
#include "platform/gui/gui.h"

namespace yx::app::testing {

// The height of the sample list's tiles on the demo pages.
inline constexpr int32_t kSampleTileHeight = 30;

// What the copy's first start finds: the components of the system folder already copied and
// registered by an earlier start (as on every start after a user's first), or the stage as
// built, so the start copies and registers them itself.
enum class StartKind { Installed, First };
// Whether the copy keeps the start jingle: the splash stays as long as it sounds, so a copy
// made for anything but the splash leaves it out and starts at once.
enum class Jingle { Left, Kept };

class StageCopy {
  public:
    // Copies the build's stage into a new temporary folder. An installed copy takes the system
    // folder and the class registry from one first start on a copy of its own, made the first
    // time it is asked for and shared by the test programs that run at the same time.
    explicit StageCopy(StartKind start = StartKind::Installed, Jingle jingle = Jingle::Left);
    ~StageCopy();
    StageCopy(const StageCopy&) = delete;
    StageCopy& operator=(const StageCopy&) = delete;

    // The build has a stage (the program and its content are laid out).
    bool staged() const { return staged_; }
    // The copy is complete.
    bool copied() const { return copied_; }
    // The native root folder of the copy (the program lies in <root>/Yaxo/Yaxo).
    const std::string& root() const { return root_; }
    // The program run headless on this copy, with the extra options after the root's.
    int run(const ProgramHooks& hooks, const std::vector<std::string>& extraOptions = {}) const;
    // The same put together with parts of the test's choosing.
    int run(const ProgramParts& parts, const ProgramHooks& hooks, const std::vector<std::string>& extraOptions = {}) const;

  private:
    std::string root_;
    bool staged_ = false, copied_ = false;
};

// The program's own parts with the mix commands opening the given dialogs (a test's scripted
// save, import and open-mix dialogs) in place of the program's.
ProgramParts partsWithMixDialogs(song::DialogLibrary& library, song::DialogControl& control);

// Whether a run of the demo stage with sound can go ahead: skip without a stage or without
// the generated demo library, fail when the copy is incomplete or the virtual sound device
// cannot be reset. When ready, the virtual device is selected with an empty capture and the
// copy has no start jingle, so the device plays only what the run starts.
struct SoundStageCheck {
    bool skip = false;
    bool ready = true;
    std::string why;
};
SoundStageCheck prepareDemoSoundRun(const StageCopy& stage);

// The start is done and its hourglass has gone: the main window's buttons take clicks.
bool startSettled(ui::StartContext& k);

// The window point at the centre of element `onr` as the running program's page engine
// placed it; (-1, -1) when its table has no such element or the element has no size.
gui::Point elementCentre(ui::StartContext& k, int32_t onr);

// The lines of the copy's debug log (written while the "yxlog" marker lies in the program
// folder), line ends removed; empty when there is no log.
std::vector<std::string> debugLogLines(const StageCopy& stage);

}  // namespace yx::app::testing
