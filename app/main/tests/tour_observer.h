// What the command tour sees of the running program before and after each user action: the
// page shown, the elements' states, the song, the files of the stage copy, the sound, the
// two parameter stores, the dialogs, boxes and menus shown, the documents handed to the
// desktop, the arranger's and the sample list's positions and the tools that are on; and a
// watcher that answers the modal windows the actions open, from a timer that runs inside
// their modal loops.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main/page_binding.h"
#include "app/playback/drum_matrix.h"
#include "app/main/tests/window_watcher.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app::testing {

// The kinds of change an action can make, one bit each.
enum Change : uint32_t {
    kPageChange = 1u << 0,      // the pages shown
    kElementChange = 1u << 1,   // the state of an element other than the one pressed
    kSongChange = 1u << 2,      // tracks, mix header, pads, grooves, the library rows
    kFileChange = 1u << 3,      // a file of the stage copy written, made or removed
    kSoundChange = 1u << 4,     // something started or stopped sounding
    kSettingChange = 1u << 5,   // the program settings or the song's settings store
    kShownChange = 1u << 6,     // a message box, dialog, file dialog or menu was shown
    kOpenedChange = 1u << 7,    // a document or address handed to the desktop
    kPositionChange = 1u << 8,  // the arranger's cursor, first bar or first track
    kListChange = 1u << 9,      // the sample list's group, scroll, order or selection
    kToolChange = 1u << 10,     // a tool module or a window switched on or off
    kOwnChange = 1u << 11,      // the pressed element's own state beyond what the press sets
};

std::string changeNames(uint32_t changes);

// The state the tour compares.
struct Snapshot {
    int32_t mask = 0;
    std::vector<int32_t> values;  // Wert of every element number
    std::string song, settings, position, list, tools;
    std::map<std::string, std::pair<uintmax_t, int64_t>> files;  // relative path: size, write time
    size_t shown = 0, opened = 0;
    bool playing = false;
};

// Where the tour finds the program's parts.
struct TourParts {
    ui::StartContext* k = nullptr;
    PageBinding* pages = nullptr;
    ui::commands::ObjectCommands* commands = nullptr;
    song::SongContext* song = nullptr;
    song::ui::SampleList* list = nullptr;
    const playback::DrumMatrix* grooves = nullptr;  // the drum machine's steps per bar
};

// Counts what was shown through every path: the headless layer's boxes and menus, the
// scripted file dialogs and the windows the watcher answered.
struct ShownCounter {
    std::function<size_t()> fileDialogs, answeredWindows;
    size_t total() const;
};

Snapshot takeSnapshot(const TourParts& p, const std::string& root, const ShownCounter& shown);
// The kinds in which two snapshots differ; `pressed` is the element whose own state the
// press routing sets (0: none): it counts as kOwnChange, apart from the other elements.
uint32_t differences(const Snapshot& before, const Snapshot& after, int32_t pressed);
// What differs in the elements' states, for a report: "22: 0->1, 24: 1->0".
std::string elementDifferences(const Snapshot& before, const Snapshot& after, int32_t pressed);

// The visible windows by class and caption (tools, host windows and dialogs), without the
// children of the main window's own controls.
std::string visibleWindows();

// The debug log of a copy read on from where the last read stopped.
class LogFollower {
  public:
    explicit LogFollower(std::filesystem::path file) : file_(std::move(file)) {}
    std::vector<std::string> newLines();

  private:
    std::filesystem::path file_;
    std::streamoff offset_ = 0;
    std::string partial_;
};

// Answers the modal windows that actions open: the program's own message box, the help and
// rename windows, the tempo dialog and the layer's drawn system box. Each answer is the key
// (or keys) the policy gives for the window's class; every window answered is noted.
class ModalAnswerer {
  public:
    struct Answered {
        std::string className, caption;
    };
    // What the user does in a window of a class: types a text (may be empty), then presses
    // a key (Return: Yes, OK; Escape: No, Cancel, close).
    struct Reply {
        std::string typed;
        int key = gui::VK_ESCAPE;
    };
    using Policy = std::function<Reply(const std::string& className)>;
    void start(Policy policy);
    void setPolicy(Policy policy) { policy_ = std::move(policy); }
    const std::vector<Answered>& answered() const { return answered_; }

  private:
    void look();
    Policy policy_;
    std::vector<Answered> answered_;
    gui::HWND helper_ = 0;
    gui::HWND last_ = 0;
    std::chrono::steady_clock::time_point lastAt_{};

  public:
    ModalAnswerer() = default;
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;
    ~ModalAnswerer();
};

}  // namespace yx::app::testing
