// The program as a function: main() runs it with the process's arguments, and the
// in-process integration tests run it the same way on a copy of the stage, headless, with
// a hook that sees every pass of the main loop.
//
// A test scripts input from a second thread through gui::headless (its input calls may
// come from any thread); the hook runs on the program's own thread, once per main-loop
// pass, where it may read the context, wait for a state or advance the virtual sound
// device.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/main/mix_dialogs.h"
#include "platform/kit/observers.h"

namespace yx::ui {
struct StartContext;
}
namespace yx::snd {
class VirtualPacer;
}

namespace yx::app {

class DialogLibrary;
class HostedDialogControl;
class SampleListBinding;
class InputBinding;
class MixCommandsBinding;
class SampleDragBinding;
class WindowsBinding;

// Observers of a run, for the tests; the program's own run subscribes none.
struct ProgramHooks {
    // Called once the composition root has bound every seam, before the start procedure.
    kit::Observers<ui::StartContext&> beforeStart;
    // Called once per main-loop pass, after the tick.
    kit::Observers<ui::StartContext&> everyPass;
    // Headless, the virtual sound device is moved along with the clock by a pacer the
    // program starts before the start procedure and stops after the shut-down; a test may
    // hand in its own to watch it.
    snd::VirtualPacer* pacer = nullptr;
    // Called once the start procedure has returned, before the windows layer shuts down.
    kit::Observers<ui::StartContext&> afterRun;
    // Takes the place of the process's immediate end (exit code 128 + signal) when a second
    // signal comes during the shut-down or the shut-down overruns its grace period.
    std::function<void(int exitCode)> exitAtOnce;
    // Called with the program's sample list binding once it is made, before the start
    // procedure (a test binds there what the page engine binds).
    kit::Observers<SampleListBinding&> sampleList;
    // Called with the main window's input routing once it is bound (tests drive it).
    kit::Observers<InputBinding&> input;
    // Called with the mix commands and the arranger's editing once they are bound (tests read
    // the song's commands there).
    kit::Observers<MixCommandsBinding&> mixCommands;
    // Called with the sample drag once it is bound (tests read its drag there).
    kit::Observers<SampleDragBinding&> sampleDrag;
    // Called with the program's small windows once they are bound (tests watch the drops).
    kit::Observers<WindowsBinding&> windows;
};

// What a run of the program is put together with that its caller chooses. The program's own
// run takes ownParts(); a test composes the program with its scripted dialogs instead.
struct ProgramParts {
    // The dialogs the mix commands open, picked once the program's own dialog library and
    // dialog control are made (the windows layer is up by then). A composition without it
    // does not start, and says so.
    std::function<MixDialogs(DialogLibrary& own, HostedDialogControl& ownControl)> mixDialogs;
};

// The program's own parts: the mix commands open the program's own dialogs.
ProgramParts ownParts();

// The program's options as r_yaxo3d takes them (without the program name), put together with
// parts; returns the process exit code. The executable's own folder is used only when no
// --root is given. A part built without one of its hooks stops the start with exit code 1,
// named on the error stream.
int runProgram(const std::vector<std::string>& arguments, const ProgramParts& parts, const ProgramHooks& hooks);
// The same with the program's own parts.
int runProgram(const std::vector<std::string>& arguments, const ProgramHooks& hooks = {});

}  // namespace yx::app
