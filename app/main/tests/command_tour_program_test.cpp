// The command tour: the running program on a fresh copy of the stage, per edition, with the
// debug log on and the sound on the virtual device. It presses every element that the pages
// and overlays show (the program's own page tables give the elements and their rectangles),
// opens the disk, web and sample-list menus and chooses every item, and presses every key of
// the README's key table, each through the headless screen's input, and lets each command
// run for real: the program's questions are answered by script (quit: No), the file dialogs
// are given names inside the copy. Before and after each action the tour compares what a user
// could notice (pages, element states, the song, files, sound, settings, boxes and dialogs,
// positions, tools; tour_observer.h); the table below says what each command must change.
//
// It fails on a command that changes less than its row says and on a crash or sanitizer
// report (which ends the process); a part the program's composition left unplugged stops the
// start itself. An element shown on several views is pressed on the first of
// them in the tour's order. Each edition's tour runs in groups, one program per group and one
// group per process (CTest runs the shards side by side), so a first use that the log notes
// once per process is seen by every group that reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/animator_dispatch.h"
#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/text_slots.h"
#include "app/main/arranger_binding.h"
#include "app/main/input_binding.h"
#include "app/main/media_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tour_observer.h"
#include "app/playback/drum_ports.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_view.h"
#include "app/ui/start/start_context.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/eventually.h"

namespace yx::app::command_tour {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using core::Element;
using core::elementNumber;
using E = core::Element;

// ---- the editions the stage ships ----

enum EditionBit : uint32_t { kRilo3 = 1, kRilo4 = 2, kVimsa = 4, kKolbo = 8, kSpecial = 16 };
constexpr uint32_t kEveryEdition = kRilo3 | kRilo4 | kVimsa | kKolbo | kSpecial;

struct EditionCase {
    const char* name;
    const char* title;    // the application title that chooses it
    const char* archive;  // its main sample archive in Yaxo\zul\ (the library must be staged)
    EditionBit bit;
};

const EditionCase kEditions[] = {
    {"Rilo3", "Rilo Yaxo3", "rilo30", kRilo3},
    {"Rilo4", "Rilo Yaxo4", "rilo40", kRilo4},
    {"Vimsa", "Vimsa Yaxo", "vimsa30", kVimsa},
    {"Kolbo", "Kolbo Yaxo", "kolbo30", kKolbo},
    {"Special", "Yaxo Special Edition2", "syaxo20", kSpecial},
};

// ---- what each command must change ----

// The state a command needs before it can show what it does.
enum class Setup {
    None,
    SongPlaying,      // the song plays (Play pressed)
    SongPlayingFed,   // the song plays and four ring parts have gone out (Space stops only then)
    PlayingViewAway,  // the song plays and the arranger shows bars far from the play position
    CursorForward,    // the cursor and the first shown bar are well past bar 0
    PlacementMarked,  // a placement of the first shown tracks is selected
    ListScrollable,   // the sound group with the most rows is shown, one row down
    OwnSampleShown,   // the list shows an own (imported) sample; the action is aimed at its tile
    SoundTileAimed,   // the action is aimed at a sound sample's tile of the list
    StretchSample,    // a list sample was dropped on the time-stretch button
    EffectSample,     // a list sample was dropped on the effect button
    EffectSampleEdited,  // and the wave editor's fade-out ran on it
    UndoableChange,   // an undo copy was taken, then a placement removed
    GrooveStep,       // a step of the groove matrix is lit at the cursor bar
    GrooveAtCursor,   // the cursor stands on the first bar of the drum track that holds a groove
    NeighbourFirst,   // the next element's command ran first (a choice already made changes nothing)
    NeighbourShown,   // the same, and the visualiser's render thread took the choice's key (its
                      // echo into the buttons then comes with the host's next state poll)
};

// How the questions and dialogs a command opens are answered.
enum class Reply {
    No,            // boxes: No or Cancel; every other window closed
    Yes,           // boxes: Yes or OK
    OpenMix,       // the open dialog is given the start mix (the song marked before, so it changes)
    SaveMix,       // the save dialog is given a new name in the mix folder
    ImportSample,  // the import dialog is given a WAV file of the copy
    ExportWave,    // the export dialog is given a new WAV name in the mix-waves folder
    ExportAvi,     // the visualiser's export dialog is given a new AVI name
    Picture,       // a picture dialog is given a picture of the program folder that no setting names
    Tempo,         // the tempo dialog is given a tempo (each time another one)
    Rename,        // the rename window is given new names
};

// One row of the table: a command (an element, or a range of every `step`th element), what
// it must change, what it needs first and how its questions are answered. The first row that
// fits the element, the edition and the pages shown counts; an element without a row is
// still pressed (a crash fails the tour) but has nothing to show.
struct Row {
    Element first, last;
    int32_t step;
    uint32_t changes;
    const char* does;  // what the command does, in a few words
    Setup setup = Setup::None;
    Reply reply = Reply::No;
    uint32_t editions = kEveryEdition;
    int32_t pages = 0;         // the row applies when one of these page bits is shown (0: always)
    bool songRestored = false;  // the start mix is loaded again afterwards
};

// The sample list's frame: a right click in it opens the list's menu.
constexpr int32_t kSampleListFrame = 1;

// clang-format off
const Row kElementRows[] = {
    // ---- system and page buttons ----
    {E::InfoButton, E::InfoButton, 1, kToolChange, "shows the info picture"},
    {E::MinimiseButton, E::MinimiseButton, 1, kToolChange, "minimises the window"},
    {E::QuitButton, E::QuitButton, 1, kShownChange, "asks whether to quit (answered No)"},
    {E::QuitButton2, E::QuitButton2, 1, kShownChange, "asks whether to quit (answered No)"},
    {E::HelpButton, E::HelpButton, 1, kShownChange, "shows the help window"},
    {E::WebButton, E::WebButton, 1, kOpenedChange, "opens the maker's web page", Setup::None, Reply::No, kSpecial},
    {E::WebButton, E::WebButton, 1, kShownChange, "shows the web menu"},
    {E::DiskButton, E::DiskButton, 1, kShownChange, "shows the disk menu"},
    {E::NewMixButton, E::NewMixButton, 1, kShownChange | kSongChange, "asks (the song has changes), then empties it",
     Setup::UndoableChange, Reply::Yes, kEveryEdition, 0, true},
    {E::MixerButton, E::MixerButton, 1, kPageChange, "opens or closes the mixer"},
    {E::EffectButton, E::EffectButton, 1, kPageChange, "opens the effect studio"},
    {E::OutputStageButton, E::OutputStageButton, 1, kPageChange, "opens or closes the output stage"},
    {E::PadsButton, E::PadsButton, 1, kPageChange, "opens the drum pads"},
    {E::MatrixButton, E::MatrixButton, 1, kToolChange, "starts the Hyper tool", Setup::None, Reply::No, kVimsa},
    {E::MatrixButton, E::MatrixButton, 1, kPageChange, "opens the groove matrix"},
    {E::MatrixButtonRilo4, E::MatrixButtonRilo4, 1, kToolChange, "starts the Hyper tool", Setup::None, Reply::No, kRilo4},
    {E::MatrixButtonRilo4, E::MatrixButtonRilo4, 1, kPageChange, "opens the groove matrix"},
    {E::TimeStretchButton, E::TimeStretchButton, 1, kPageChange, "opens or closes the time-stretch"},
    {E::VisualiserButton, E::VisualiserButton, 1, kPageChange, "opens the visualiser"},
    {E::EraseButton, E::EraseButton, 1, kFileChange, "erase mode on, the undo copy taken", Setup::None, Reply::No,
     kEveryEdition, core::pageBitNumber(core::PageBit::Main)},
    {E::DeleteButton, E::DeleteButton, 1, kShownChange | kSongChange, "asks, then deletes the selected placements",
     Setup::PlacementMarked, Reply::Yes, kEveryEdition, core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::Matrix), true},
    {E::ScratchButton, E::ScratchButton, 1, kToolChange, "switches the scratch tool on"},
    {E::WebArchiveButton, E::WebArchiveButton, 1, kToolChange, "shows the web sound archive"},
    {E::VocoderButton, E::VocoderButton, 1, kToolChange, "switches the vocoder on"},
    {E::RobotButton, E::RobotButton, 1, kToolChange, "switches the robot voice on"},
    {E::StyleFirst, E::StyleFirst, 1, 0, "the current style only lights again", Setup::None, Reply::No, kSpecial},
    {E::StyleFirst, E::StyleLast, 1, kSettingChange, "chooses a style", Setup::None, Reply::Yes, kSpecial, 0, true},
    {E::PadsBack, E::PadsBack, 1, kPageChange, "back to the main page"},
    {E::MatrixBack, E::MatrixBack, 1, kPageChange, "back to the main page"},
    {E::EffectBack, E::EffectBack, 1, kPageChange, "back to the main page"},
    {E::VisualiserBack, E::VisualiserBack, 1, kPageChange, "back to the main page"},
    {E::MixerClose, E::MixerClose, 1, kPageChange, "closes the mixer"},
    {E::StretchClose, E::StretchClose, 1, kPageChange, "closes the time-stretch"},
    {E::OutputStageClose, E::OutputStageClose, 1, kPageChange, "closes the output stage"},
    // ---- transport ----
    {E::BarRuler, E::BarRuler, 1, kPositionChange, "moves the cursor to the clicked bar"},
    {E::LoopButton, E::LoopButton, 1, kSoundChange, "plays the song in a loop"},
    {E::RewindButton, E::RewindButton, 1, kPositionChange, "back to bar 0", Setup::CursorForward},
    {E::BarBackButton, E::BarBackButton, 1, kPositionChange, "one bar back", Setup::CursorForward},
    {E::StopButton, E::StopButton, 1, kSoundChange, "stops the song", Setup::SongPlaying},
    {E::PlayButton, E::PlayButton, 1, kSoundChange, "plays the song"},
    {E::BarForwardButton, E::BarForwardButton, 1, kPositionChange, "one bar forward"},
    {E::EndButton, E::EndButton, 1, kPositionChange, "to the end of the song"},
    {E::RecordButton, E::RecordButton, 1, kSoundChange, "records on the armed track"},
    {E::BarForwardButton2, E::BarForwardButton2, 1, kPositionChange, "one bar forward"},
    {E::BarBackButton2, E::BarBackButton2, 1, kPositionChange, "one bar back", Setup::CursorForward},
    {E::ListUpButton, E::ListUpButton, 1, kListChange, "scrolls the sample list up", Setup::ListScrollable},
    {E::ListDownButton, E::ListDownButton, 1, kListChange, "scrolls the sample list down", Setup::ListScrollable},
    // ---- sound groups ----
    {E::SoundGroupFirst, E::SoundGroupLast, 1, kListChange, "shows the group's samples", Setup::NeighbourFirst},
    {E::DrumGroupFirst, E::DrumGroupLast, 1, kListChange, "shows the kit's samples", Setup::NeighbourFirst},
    // ---- track rows and mixer strips ----
    {E::ArmFirst, E::ArmLast, 2, kElementChange, "arms the row for recording"},
    {E::ArmDrums, E::ArmDrums, 1, kElementChange, "arms the drum row for recording"},
    {E::SoloFirst, E::SoloLast, 2, kSongChange, "solo of the row's track"},
    {E::SoloLastTrack, E::SoloLastTrack, 1, kSongChange, "solo of the last track"},
    {E::MuteFirst, E::MuteLast, 2, kSongChange, "mute of the row's track"},
    {E::MixerSoloFirst, E::MixerSoloLast, 1, kSongChange, "solo of the strip's track"},
    {E::MixerMuteFirst, E::MixerMuteLast, 1, kSongChange, "mute of the strip's track"},
    {E::LeftSpeakerFirst, E::RightSpeakerLast, 1, kSongChange, "the row's output side (its pan)"},
    {E::MixerLeftFirst, E::MixerRightLast, 1, kSongChange, "the strip's output side (its pan)"},
    {E::MixerVolumeFirst, E::MixerDrumVolume, 1, kOwnChange | kSongChange, "the strip's volume"},
    {E::MasterVolume, E::MasterVolume, 1, kOwnChange, "the master volume"},
    {E::TempoSlider, E::TempoSlider, 1, kOwnChange | kSongChange, "the song tempo"},
    // ---- output stage ----
    {E::OutputEqSwitch, E::OutputStereoSwitch, 2, kSettingChange, "an output stage switch"},
    {E::OutputEqPresetFirst, E::OutputOwnPresetLast, 1, kSettingChange, "an output stage preset", Setup::NeighbourFirst},
    {E::OutputCompressorGain, E::OutputStereoWidth, 2, kOwnChange | kSettingChange, "an output stage level"},
    // ---- effect studio ----
    {E::EffectPresetFirst, E::EffectPresetLast, 1, kSettingChange, "an effect preset", Setup::NeighbourFirst},
    {E::EqSwitch, E::EqSwitch, 1, kSettingChange, "the equaliser switch"},
    {E::DriveSwitch, E::DriveSwitch, 1, kSettingChange, "the drive switch"},
    {E::EchoSwitch, E::EchoSwitch, 1, kSettingChange, "the echo switch"},
    {E::ReverbSwitch, E::ReverbSwitch, 1, kSettingChange, "the reverb switch"},
    {E::ChorusSwitch, E::ChorusSwitch, 1, kSettingChange, "the chorus switch"},
    {E::SweepSwitch, E::SweepSwitch, 1, kSettingChange, "the sweep switch"},
    {E::EchoTypeFirst, E::EchoTypeLast, 1, kSettingChange, "an echo type", Setup::NeighbourFirst},
    {E::ReverbTypeFirst, E::ReverbTypeLast, 1, kSettingChange, "a reverb type", Setup::NeighbourFirst},
    // Each transpose step is a pair of elements: the second of a pair follows its neighbour's.
    {E::TransposeFirst, E::TransposeLast, 2, kSettingChange | kElementChange, "transposes the effect sample"},
    {E::TransposeLabelFirst, E::TransposeLast, 2, kSettingChange | kElementChange, "transposes the effect sample",
     Setup::NeighbourFirst},
    // The wave editor: cut, copy, paste, silence, trim, normalise, fades, undo; copy changes
    // nothing the user sees, undo follows the fade before it.
    {E::EditorCopy, E::EditorCopy, 1, 0, "copies the selected wave", Setup::EffectSample},
    {E::EditorUndo, E::EditorUndo, 1, kFileChange, "undoes the wave edit before", Setup::EffectSampleEdited},
    {E::EditorCut, E::EditorUndo, 2, kFileChange, "edits the effect sample's wave", Setup::EffectSample},
    {E::EffectPlay, E::EffectPlay, 1, kSoundChange, "plays the effect sample", Setup::EffectSample},
    {E::EffectLoop, E::EffectLoop, 1, kSoundChange, "plays the effect sample in a loop", Setup::EffectSample},
    {E::EffectKeep, E::EffectKeep, 1, kFileChange | kSongChange, "keeps the effect result as a sample",
     Setup::EffectSample},
    // ---- the pads' own rack (the Rilo4 and Kolbo editions) ----
    {E::RackPresetFirst, E::RackPresetLast, 2, kSettingChange, "a pad rack preset", Setup::NeighbourFirst, Reply::No,
     kRilo4 | kKolbo},
    {E::RackEqSwitch, E::RackEqSwitch, 1, kSettingChange, "the pad rack's equaliser", Setup::None, Reply::No,
     kRilo4 | kKolbo},
    {E::RackDriveSwitch, E::RackDriveSwitch, 1, kSettingChange, "the pad rack's drive", Setup::None, Reply::No,
     kRilo4 | kKolbo},
    {E::RackReverbSwitch, E::RackReverbSwitch, 1, kSettingChange, "the pad rack's reverb", Setup::None, Reply::No,
     kRilo4 | kKolbo},
    {E::RackChorusSwitch, E::RackChorusSwitch, 1, kSettingChange, "the pad rack's chorus", Setup::None, Reply::No,
     kRilo4 | kKolbo},
    {E::RackSweepSwitch, E::RackSweepSwitch, 1, kSettingChange, "the pad rack's sweep", Setup::None, Reply::No,
     kRilo4 | kKolbo},
    {E::RackEchoSwitch, E::RackEchoSwitch, 1, kSettingChange, "the pad rack's echo", Setup::None, Reply::No,
     kRilo4 | kKolbo},
    {E::RackEchoTypeFirst, E::RackEchoTypeLast, 1, kSettingChange, "a pad rack echo type", Setup::NeighbourFirst,
     Reply::No, kRilo4 | kKolbo},
    {E::RackReverbTypeFirst, E::RackReverbTypeLast, 1, kSettingChange, "a pad rack reverb type", Setup::NeighbourFirst,
     Reply::No, kRilo4 | kKolbo},
    // ---- drum pads and groove matrix ----
    {E::PadFirst, E::PadLast, 1, kSoundChange, "plays the pad"},
    {E::PadFxFirst, E::PadFxLast, 1, kSettingChange, "the pad's effect switch (its FX_ setting)"},
    {E::PadReverseFirst, E::PadReverseLast, 1, kSongChange, "plays the pad backwards"},
    {E::DrumFilter, E::DrumDistortion, 1, kSongChange, "a drum effect switch"},
    {E::Swing, E::Swing, 1, kSongChange, "the drums' swing"},
    {E::MatrixLoopPlay, E::MatrixLoopPlay, 1, kSoundChange, "plays the groove bar in a loop", Setup::GrooveAtCursor},
    {E::MatrixArea, E::MatrixArea, 1, kSongChange, "lights a step of the groove bar"},
    {E::ClearBar, E::ClearBar, 1, kSongChange, "clears the groove bar", Setup::GrooveStep},
    // ---- time-stretch ----
    {E::StretchSourceTempo, E::StretchTargetTempo, 2, kShownChange | kElementChange, "asks for the two tempos",
     Setup::None, Reply::Tempo},
    {E::StretchLoop, E::StretchLoop, 1, kSoundChange, "plays the stretched sample in a loop", Setup::StretchSample},
    {E::StretchMetronome, E::StretchMetronome, 1, kSoundChange, "the stretch metronome", Setup::StretchSample},
    {E::StretchKeep, E::StretchKeep, 1, kFileChange | kSongChange | kPageChange, "keeps the stretched sample",
     Setup::StretchSample},
    // ---- visualiser ----
    {E::WaveStyleFirst, E::WaveStyleLast, 1, kElementChange, "a wave style", Setup::NeighbourShown},
    {E::ColourSetFirst, E::ColourSetLast, 1, kElementChange, "a colour set", Setup::NeighbourShown},
    {E::PictureEffectFirst, E::PictureEffectLast, 1, kElementChange, "a picture effect", Setup::NeighbourShown},
    {E::VisualiserFullScreen, E::VisualiserFullScreen, 1, kToolChange, "the visualiser fills the screen"},
    {E::PictureOpenFirst, E::PictureOpenLast, 1, kShownChange | kSettingChange, "chooses a picture file",
     Setup::None, Reply::Picture},
};
// clang-format on

// ---- what the tour does ----

// One group of the tour: the views whose elements it presses, or the menus and the keys.
struct TourGroup {
    const char* name;
    std::vector<size_t> views;  // indices into pageViews()
    bool menusAndKeys = false;
};

const TourGroup kGroups[] = {
    {"Arranger", {0}},
    {"Overlays", {5, 6, 7}},
    {"PadsAndMatrix", {1, 2}},
    {"EffectAndVisualiser", {3, 4}},
    {"MenusAndKeys", {}, true},
};

// The views in the tour's order: an element is pressed on the first of them that shows it.
std::vector<size_t> tourOrder() {
    std::vector<size_t> order;
    for (const TourGroup& g : kGroups) order.insert(order.end(), g.views.begin(), g.views.end());
    return order;
}

struct TourCase {
    EditionCase edition;
    TourGroup group;
};

std::vector<TourCase> allCases() {
    std::vector<TourCase> cases;
    for (const EditionCase& e : kEditions)
        for (const TourGroup& g : kGroups) cases.push_back({e, g});
    return cases;
}

// Only a program that never gets going, or a command that never returns, reaches these.
constexpr auto kTourPatience = std::chrono::seconds(1400);
constexpr int kMaxPassesPerStep = 400;
// The bound of every condition a step waits for: a setup's action done, a command that should
// sound heard (or the song started or stopped), a file that a command writes holding more
// than a WAV header (from the action, or from the end of the export it started), the
// visualiser's render thread taking the keys a command handed it. It only
// ends a wait that would otherwise never end; a loaded machine may take long.
constexpr auto kConditionBound = yx::testing::kEventuallyBound;
// Main-loop passes with nothing queued to draw before the state counts as settled.
constexpr int kSettledPasses = 3;
constexpr uintmax_t kWaveHeaderBytes = 44;
// The tempos the tempo dialog is given in turn (its range is 70..280 BPM).
constexpr int kTourTempos[] = {120, 95, 160};
// The arranger's track rows (the drum row apart).
constexpr int32_t kShownTracks = 16;
// A sound group's list scrolls when it has this many rows.
constexpr int16_t kScrollableRows = 5;
// A sample louder than this counts as heard.
constexpr int16_t kHeardLevel = 64;
// The line the key routing writes for every key it takes while the debug log is on.
constexpr const char* kKeyLogLine = "taste start";
// Keys the gui layer does not name.
constexpr int kVkClear = 0x0C;  // keypad 5 without Num Lock
constexpr int kVkF4 = gui::VK_F1 + 3;

// The visualiser's codec menu: its first item, uncompressed video.
constexpr int kUncompressedVideo = 0;

// A menu step's item before the menu was shown once (its place is then looked up by its
// caption), and while that look-up waits for the menu.
constexpr int kItemUnknown = -2, kItemLookingUp = -3;

// One user action of the tour.
struct Step {
    enum class Kind { Press, Key, Menu };
    Kind kind = Kind::Press;
    std::string label;  // what the user did, as the report names it
    size_t view = 0;    // the view it happens on (index into pageViews())
    int32_t onr = 0;    // the element pressed (Press), the element that opens the menu (Menu)
    int button = 1;     // mouse button
    gui::Point at{};    // where (screen pixels)
    int menuItem = -1;  // the item chosen (Menu); see kItemUnknown
    std::string itemKey;                  // Menu: the caption's language key, or
    core::TextSlot itemSlot{};            // its text slot
    int itemPlace = -1;                   // and its place in the menu
    std::vector<int> keys;  // Key: the keys held, the last one pressed and let go
    // What it must change (for presses, the element's row when one fits).
    uint32_t changes = 0;
    const char* does = "";
    Setup setup = Setup::None;
    Reply reply = Reply::No;
    bool songRestored = false;
    int32_t neighbour = 0;  // NeighbourFirst: the element of the same row pressed first
};

struct Finding {
    std::string step, what;
};

// The size of a file of the copy by its Windows path; 0 when it does not exist.
uintmax_t fileBytes(const std::string& windowsPath) {
    return sys::fileSizeOf(windowsPath).value_or(0);
}

// Whether the visualiser's render thread has key requests it has not taken yet (a style, a
// colour set, full screen): what they do shows only once it took them. False when no
// animation runs (nothing takes keys then).
bool visualiserKeysWaiting(ui::StartContext& k) {
    auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
    playback::VisualiserFrontControl* front = partsMade(player) ? &reach(player).visualiser() : nullptr;
    if (!front || !front->active()) return false;
    return callVisualiserFront(*front, core::animator::KeyRequestsTaken, {}) == 0;
}

// What the user interface shows at a point of the screen, for a report: the window there, the
// window holding the mouse and the modal window, by class and caption.
std::string windowsAt(gui::Point at) {
    const auto named = [](gui::HWND w) {
        return w ? gui::className(w) + "(" + gui::getCaption(w) + ")" : std::string("none");
    };
    return "window under the pointer " + named(gui::windowFromPoint(at)) + ", mouse capture " +
           named(gui::getCapture()) + ", modal window " + named(gui::modalWindow());
}

// ---- the keys of the README's key table, and the menus ----

struct KeyRow {
    const char* name;
    std::vector<int> keys;
    uint32_t changes;
    const char* does;
    Setup setup = Setup::None;
    Reply reply = Reply::No;
    bool songRestored = false;
    uint32_t editions = kEveryEdition;  // where `changes` is expected
};

std::vector<KeyRow> keyRows() {
    using namespace gui;
    std::vector<KeyRow> rows = {
        {"Space", {VK_SPACE}, kSoundChange, "plays the song"},
        {"Space while playing", {VK_SPACE}, kSoundChange, "stops the song", Setup::SongPlayingFed},
        {"Esc", {VK_ESCAPE}, kShownChange, "asks whether to quit (answered No)"},
        {"Alt+F4", {VK_MENU, kVkF4}, kShownChange, "asks whether to quit (answered No)"},
        {"F1", {VK_F1}, kShownChange, "shows the help window"},
        {"Shift+I", {VK_SHIFT, 'I'}, kShownChange | kSongChange, "imports a sample", Setup::None, Reply::ImportSample},
        {"Ctrl+I", {VK_CONTROL, 'I'}, kShownChange | kSongChange, "imports a sample", Setup::None, Reply::ImportSample},
        {"Alt+I", {VK_MENU, 'I'}, kShownChange | kSongChange, "imports a sample", Setup::None, Reply::ImportSample},
        {"Right", {VK_RIGHT}, kPositionChange, "one bar forward"},
        {"Left", {VK_LEFT}, kPositionChange, "one bar back", Setup::CursorForward},
        {"Home", {VK_HOME}, kPositionChange, "to bar 0", Setup::CursorForward},
        {"End", {VK_END}, kPositionChange, "to the end of the song"},
        {"Up", {VK_UP}, kListChange, "scrolls the sample list up", Setup::ListScrollable},
        {"Down", {VK_DOWN}, kListChange, "scrolls the sample list down", Setup::ListScrollable},
        {"Page Down", {VK_NEXT}, kPositionChange, "19 bars on"},
        {"Page Up", {VK_PRIOR}, kPositionChange, "19 bars back", Setup::CursorForward},
        {"Clear", {kVkClear}, kPositionChange, "the arranger jumps to the play position", Setup::PlayingViewAway},
        {"Delete", {VK_DELETE}, kShownChange | kSongChange, "asks, then deletes the selected placements",
         Setup::PlacementMarked, Reply::Yes, true},
        {"Backspace", {VK_BACK}, kShownChange | kSongChange, "asks, then deletes the selected placements",
         Setup::PlacementMarked, Reply::Yes, true},
        {"Ctrl+N", {VK_CONTROL, 'N'}, kShownChange | kSongChange, "asks (the song has changes), then empties it",
         Setup::UndoableChange, Reply::Yes, true},
        {"Ctrl+O", {VK_CONTROL, 'O'}, kShownChange | kSongChange, "opens a mix", Setup::PlacementMarked, Reply::OpenMix,
         true},
        {"Ctrl+S", {VK_CONTROL, 'S'}, kShownChange | kFileChange, "saves the mix under a new name", Setup::None,
         Reply::SaveMix},
        {"Ctrl+E", {VK_CONTROL, 'E'}, kShownChange | kFileChange, "exports the song as WAV", Setup::None,
         Reply::ExportWave},
        {"Ctrl+C", {VK_CONTROL, 'C'}, kFileChange, "copies the selection", Setup::PlacementMarked},
        {"Ctrl+X", {VK_CONTROL, 'X'}, kSongChange, "cuts the selection", Setup::PlacementMarked, Reply::No, true},
        {"Ctrl+V", {VK_CONTROL, 'V'}, kSongChange, "pastes at the cursor bar", Setup::CursorForward, Reply::No, true},
        {"Ctrl+Z", {VK_CONTROL, 'Z'}, kSongChange, "undo", Setup::UndoableChange, Reply::No, true},
        {"Ctrl+A", {VK_CONTROL, 'A'}, kSongChange, "selects every placement"},
        {"Ctrl+B", {VK_CONTROL, 'B'}, kSongChange, "clears the selection", Setup::PlacementMarked},
        {"Ctrl+D", {VK_CONTROL, 'D'}, kElementChange, "erase mode on"},
    };
    // The pad keys: E D C R F V are pads 1 to 6, 1 to 9 pads 7 to 15, 0 pad 16, the keypad's
    // digits as well; the pad poll does nothing in the Vimsa edition. The keypad's / * - +
    // are keys of the key mapper that the pad poll never asks, so they have nothing to show.
    const uint32_t padEditions = kEveryEdition & ~kVimsa;
    for (const char* k : {"E", "D", "C", "R", "F", "V", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"})
        rows.push_back({k, {k[0]}, kSoundChange, "plays a pad", Setup::None, Reply::No, false, padEditions});
    for (int d = 0; d <= 9; ++d)
        rows.push_back({nullptr, {VK_NUMPAD0 + d}, kSoundChange, "plays a pad", Setup::None, Reply::No, false, padEditions});
    for (int k : {VK_DIVIDE, VK_MULTIPLY, VK_SUBTRACT, VK_ADD}) rows.push_back({nullptr, {k}, 0, "no pad of the poll"});
    return rows;
}

std::string keyName(const KeyRow& r) {
    if (r.name) return r.name;
    const int k = r.keys.back();
    if (k >= gui::VK_NUMPAD0 && k <= gui::VK_NUMPAD0 + 9) return "keypad " + std::to_string(k - gui::VK_NUMPAD0);
    switch (k) {
        case gui::VK_DIVIDE: return "keypad /";
        case gui::VK_MULTIPLY: return "keypad *";
        case gui::VK_SUBTRACT: return "keypad -";
        case gui::VK_ADD: return "keypad +";
        default: return "key " + std::to_string(k);
    }
}

// The menus' items by their captions (a language key, or a numbered text slot for the sample
// list's menu), with what each must change.
struct MenuRow {
    const char* menu;  // "disk", "web", "sample list"
    const char* item;  // the item's language key, or its name in the sample list's menu
    core::TextSlot slot;  // the sample list's items: the slot of the caption
    int place;            // the item's place in the menu as the Parts show it (when captions fail)
    uint32_t changes;
    const char* does;
    Setup setup = Setup::None;
    Reply reply = Reply::No;
    bool songRestored = false;
};

constexpr core::TextSlot kNoSlot{};

const MenuRow kMenuRows[] = {
    {"disk", "DISK_LOAD", kNoSlot, 0, kShownChange | kSongChange, "opens a mix", Setup::PlacementMarked, Reply::OpenMix,
     true},
    {"disk", "DISK_SAVE", kNoSlot, 1, kShownChange | kFileChange, "saves the mix under a new name", Setup::None, Reply::SaveMix},
    {"disk", "DISK_IMPORT", kNoSlot, 2, kShownChange | kSongChange, "imports a sample", Setup::None, Reply::ImportSample},
    {"disk", "DISK_EXPORT", kNoSlot, 3, kShownChange | kFileChange, "exports the song as WAV", Setup::None, Reply::ExportWave},
    {"disk", "DISK_AVI", kNoSlot, 4, kShownChange | kFileChange, "exports the visualiser as AVI", Setup::None, Reply::ExportAvi},
    {"disk", "A_BACKGROUND_LOAD", kNoSlot, 5, kShownChange | kSettingChange, "chooses the arranger's background", Setup::None,
     Reply::Picture},
    {"disk", "A_NEWMIX", kNoSlot, 6, kShownChange | kSongChange, "empties the song, asking first when it has changes", Setup::PlacementMarked, Reply::Yes,
     true},
    {"web", "M_WWWARCHIV", kNoSlot, 0, kToolChange, "shows the web sound archive"},
    {"web", "M_WWWYAXO", kNoSlot, 1, kOpenedChange, "opens the maker's web page"},
    {"sample list", "sortimport", core::TextSlot::SortByImport, 0, kListChange,
     "sorts the list by import order", Setup::SoundTileAimed},
    {"sample list", "sortalpha", core::TextSlot::SortByName, 1, kListChange, "sorts the list by name",
     Setup::SoundTileAimed},
    {"sample list", "sortlang", core::TextSlot::SortByLength, 2, kListChange, "sorts the list by length",
     Setup::SoundTileAimed},
    {"sample list", "samplename", core::TextSlot::RenameSample, 4, kShownChange | kSongChange, "renames the chosen sample", Setup::OwnSampleShown,
     Reply::Rename},
    {"sample list", "sampleloesch", core::TextSlot::DeleteSample, 5, kSongChange | kListChange, "deletes the chosen sample", Setup::OwnSampleShown,
     Reply::Yes},
};

// ---- the tour ----

class Tour {
  public:
    Tour(const TourCase& c, const StageCopy& stage)
        : case_(c), stage_(stage), log_(fs::path(stage.root()) / "log" / "vdebug.txt") {}

    ProgramHooks hooks();
    const std::vector<Finding>& failed() const { return failed_; }
    const std::string& failure() const { return failure_; }
    size_t stepsRun() const { return stepsRun_; }
    bool finished() const { return finished_; }

  private:
    enum class Phase { Starting, Prepare, Setting, Settle, Wait };

    void pass(ui::StartContext& k);
    bool findParts(ui::StartContext& k);
    void wrapCommands();
    void planView(size_t view);
    void planMenus();
    void planKeys();
    const Row* rowFor(int32_t onr, int32_t mask) const;
    void restoreView(size_t view);
    void tidy();
    void beginSetup(const Step& s);
    bool setupFails(const std::string& why);
    void answerFor(const Step& s);
    void act(const Step& s);
    void observe(const Step& s);
    // Reads the log's new lines: counts the keys the key routing logged.
    void readLog();
    void end(ui::StartContext& k, std::string why);
    // A tile of the sample list on the current page: its centre on the screen.
    std::optional<gui::Point> listTile() const;

    TourCase case_;
    const StageCopy& stage_;
    LogFollower log_;
    TourParts parts_;
    InputBinding* input_ = nullptr;
    SampleListBinding* sampleList_ = nullptr;
    MixCommandsBinding* mixes_ = nullptr;
    std::string startMix_;
    std::shared_ptr<filedialog::ScriptedFileDialog> fileDialogs_;
    size_t fileDialogsBefore_ = 0;
    ModalAnswerer answerer_;
    ShownCounter shown_;

    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<size_t> viewsLeft_;
    bool menusPlanned_ = false, keysPlanned_ = false;
    Phase phase_ = Phase::Starting;
    int passes_ = 0, settled_ = 0;
    // The setup's actions, one or more passes each: each returns true when it is done.
    std::vector<std::function<bool()>> setup_;
    size_t setupAt_ = 0;
    bool setupFailed_ = false;
    std::optional<gui::Point> aimAt_;  // where the setup says the action presses instead
    Snapshot before_;
    std::vector<int32_t> began_, ended_;
    bool heard_ = false;
    int skippingPasses_ = 0;  // passes of the wait in which the main loop took no messages
    int passesSinceVisualiserTook_ = 0;  // passes since the visualiser had no key request waiting
    std::string whereAtAction_;  // the windows at the press's place when it was made
    size_t keysSeen_ = 0, keysBefore_ = 0, menusBefore_ = 0;
    std::chrono::steady_clock::time_point actedAt_{}, setupStarted_{};
    std::chrono::steady_clock::time_point fileWaitFrom_{};  // the action, or the end of its export
    int names_ = 0;  // for the new file names the dialogs are given
    std::string expectedFile_;  // the file the step's dialog was given to write (Windows path)
    std::string lastLabel_ = "the start-up";

    std::vector<Finding> failed_;
    std::string failure_;
    size_t stepsRun_ = 0;
    bool finished_ = false;
    std::chrono::steady_clock::time_point giveUp_ = std::chrono::steady_clock::now() + kTourPatience;
};

ProgramHooks Tour::hooks() {
    ProgramHooks h;
    h.beforeStart.subscribe([this](ui::StartContext&) {
        gui::headless::clearRecords();
        sys::clearRecordedOpenRequests();
        fileDialogs_ = std::make_shared<filedialog::ScriptedFileDialog>();
        filedialog::setBackend(fileDialogs_);
        shown_.fileDialogs = [this] { return fileDialogsBefore_ + fileDialogs_->runs().size(); };
        shown_.answeredWindows = [this] { return answerer_.answered().size(); };
        answerer_.start([](const std::string&) { return ModalAnswerer::Reply{}; });
    });
    h.input.subscribe([this](InputBinding& b) { input_ = &b; });
    h.sampleList.subscribe([this](SampleListBinding& b) { sampleList_ = &b; });
    h.mixCommands.subscribe([this](MixCommandsBinding& b) { mixes_ = &b; });
    h.everyPass.subscribe([this](ui::StartContext& k) { pass(k); });
    h.afterRun.subscribe([this](ui::StartContext&) {
        readLog();
        filedialog::setBackend(nullptr);
    });
    return h;
}

void Tour::end(ui::StartContext& k, std::string why) {
    if (finished_) return;
    failure_ = std::move(why);
    finished_ = true;
    k.playbackServices->AllStop(core::stop_word::Normal);
    ui::Schluss(k);
}

bool Tour::findParts(ui::StartContext& k) {
    parts_.k = &k;
    parts_.pages = dynamic_cast<PageBinding*>(&k.pages.get());
    parts_.commands = input_ ? &input_->commands() : nullptr;
    auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
    parts_.song = tables ? &tables->context() : nullptr;
    parts_.list = sampleList_ ? &sampleList_->list() : nullptr;
    auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
    parts_.grooves = partsMade(player) ? &reach(player).drums().matrix() : nullptr;
    return parts_.pages && parts_.commands && parts_.song && parts_.list;
}

// Every command of the dispatcher's table notes its start and its end, and still runs.
void Tour::wrapCommands() {
    ui::commands::CommandTable& table = parts_.commands->table();
    for (int32_t n : table.numbers()) {
        const ui::commands::Command* found = table.find(n);
        if (!found) continue;
        ui::commands::Command original = *found;
        table.addFirst(n, n, 1, [this, original](int32_t onr, const ui::commands::Press& p) {
            began_.push_back(onr);
            original(onr, p);
            ended_.push_back(onr);
        });
    }
}

const Row* Tour::rowFor(int32_t onr, int32_t mask) const {
    for (const Row& r : kElementRows) {
        const int32_t first = elementNumber(r.first), last = elementNumber(r.last);
        if (onr < first || onr > last || (onr - first) % r.step != 0) continue;
        if ((r.editions & case_.edition.bit) == 0) continue;
        if (r.pages != 0 && (r.pages & mask) == 0) continue;
        return &r;
    }
    return nullptr;
}

// The elements a view shows that a user can press: every element of a shown page with a size,
// except the help areas and animations, which take no clicks, and those an earlier view of the
// tour shows.
void Tour::planView(size_t view) {
    ui::StartContext& k = *parts_.k;
    PageBinding& pages = *parts_.pages;
    const int32_t mask = pages.scene().state().SeitenMaske;
    int32_t earlier = 0;
    for (size_t v : tourOrder()) {
        if (v == view) break;
        earlier |= pageViews()[v].mustShow;
    }
    for (int32_t onr = 1; onr <= ui::pages::kHighestObject; ++onr) {
        const ui::pages::ElementEintrag* e = pages.pages().elements().at(onr);
        if (!e || e->Breite() <= 0 || e->Hoehe() <= 0 || !pages.pages().onShownPage(onr, mask)) continue;
        if (pages.pages().onShownPage(onr, earlier)) continue;
        const auto type = static_cast<ui::pages::ElementType>(e->Typ);
        if (type == ui::pages::ElementType::Help || type == ui::pages::ElementType::Animation) continue;
        Step s;
        s.kind = Step::Kind::Press;
        s.view = view;
        s.onr = onr;
        s.at = {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
        // A slider is pressed on its track near one end, away from a knob in the middle.
        if (type == ui::pages::ElementType::Regler || type == ui::pages::ElementType::QRegler) {
            if (e->Breite() >= e->Hoehe())
                s.at.x = k.config.layout.LayoutX + e->ZielX() + e->Breite() / 8;
            else
                s.at.y = k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 8;
        }
        s.label = "element " + std::to_string(onr) + " " + e->Name + " on " + pageViews()[view].file;
        if (const Row* r = rowFor(onr, mask)) {
            s.neighbour = onr + r->step <= elementNumber(r->last) ? onr + r->step : onr - r->step;
            s.changes = r->changes;
            s.does = r->does;
            s.setup = r->setup;
            s.reply = r->reply;
            s.songRestored = r->songRestored;
        }
        steps_.push_back(std::move(s));
    }
}

// The disk and web menus as their buttons show them, and the sample list's context menu on
// a right click into the list; one step per item.
void Tour::planMenus() {
    ui::StartContext& k = *parts_.k;
    const auto centre = [&](int32_t onr) {
        const ui::pages::ElementEintrag* e = parts_.pages->pages().elements().at(onr);
        return gui::Point{k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2,
                          k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
    };
    struct Menu {
        const char* name;
        int32_t onr;
        int button;
        std::vector<std::string> items;
    };
    std::vector<Menu> menus;
    // The items as DiskMenueZeigen builds them, by edition.
    const core::Edition& ed = k.config.ed;
    std::vector<std::string> disk = {"DISK_LOAD", "DISK_SAVE", "DISK_IMPORT", "DISK_EXPORT"};
    if (!ed.Special()) disk.push_back("DISK_AVI");
    if (ed.Rilo4()) disk.insert(disk.end(), {"A_BACKGROUND_LOAD", "A_NEWMIX"});
    menus.push_back({"disk", elementNumber(E::DiskButton), 1, disk});
    if (!ed.Special()) menus.push_back({"web", elementNumber(E::WebButton), 1, {"M_WWWARCHIV", "M_WWWYAXO"}});
    // The sample list's menu on a right click into the list (its Hyper and harmony items are
    // hidden); the import order last, since the list starts in it.
    menus.push_back({"sample list", kSampleListFrame, 2, {"sortalpha", "sortlang", "sortimport", "samplename", "sampleloesch"}});
    // A right click into the list beside its tiles opens the same menu (the context click).
    {
        const ui::pages::ElementEintrag* list = parts_.pages->pages().elements().at(kSampleListFrame);
        Step s;
        s.kind = Step::Kind::Press;
        s.onr = kSampleListFrame;
        s.button = 2;
        s.at = {k.config.layout.LayoutX + list->ZielX() + list->Breite() / 2, k.config.layout.LayoutY + list->ZielY() + list->Hoehe() - 3};
        s.label = "right click on the sample list beside its tiles";
        s.changes = kShownChange;
        s.does = "opens the sample list's menu";
        steps_.push_back(std::move(s));
    }
    for (const Menu& m : menus)
        for (const std::string& item : m.items) {
            const MenuRow* row = nullptr;
            for (const MenuRow& r : kMenuRows)
                if (m.name == std::string(r.menu) && item == r.item) row = &r;
            Step s;
            s.kind = Step::Kind::Menu;
            s.view = 0;
            s.onr = m.onr;
            s.button = m.button;
            s.at = centre(m.onr);
            s.label = std::string(m.name) + " menu item " + item;
            // The item's place in the shown menu is looked up by its caption once the menu
            // was shown unanswered.
            s.menuItem = kItemUnknown;
            s.itemKey = item;
            if (row) {
                s.itemSlot = row->slot;
                s.itemPlace = row->place;
                s.does = row->does;
                s.changes = row->changes;
                s.setup = row->setup;
                s.reply = row->reply;
                s.songRestored = row->songRestored;
            }
            steps_.push_back(std::move(s));
        }
}

void Tour::planKeys() {
    for (const KeyRow& r : keyRows()) {
        Step s;
        s.kind = Step::Kind::Key;
        s.view = 0;
        s.keys = r.keys;
        s.label = "key " + keyName(r);
        s.changes = (r.editions & case_.edition.bit) ? r.changes : 0;
        s.does = r.does;
        s.setup = r.setup;
        s.reply = r.reply;
        s.songRestored = r.songRestored;
        steps_.push_back(std::move(s));
    }
}

// Back to a view from wherever the last action left the pages: the overlays closed, the main
// page opened, then the view's own switches.
void Tour::restoreView(size_t view) {
    PageBinding& pages = *parts_.pages;
    const View& v = pageViews()[view];
    if (pages.scene().state().SeitenMaske == v.mustShow) return;
    ui::pages::ElementTabelle& elements = pages.pages().elements();
    struct Overlay {
        int32_t bit;
        Element button;
        const char* scene;
    };
    for (const Overlay& o :
         {Overlay{core::pageBitNumber(core::PageBit::Mixer), E::MixerButton, "Mixerbild"},
          Overlay{core::pageBitNumber(core::PageBit::OutputStage), E::OutputStageButton, "Boostbild"},
          Overlay{core::pageBitNumber(core::PageBit::TimeStretch), E::TimeStretchButton,
                  "TimeStretchbild"}}) {
        elements.at(elementNumber(o.button))->Wert = 0;
        if (pages.scene().state().SeitenMaske & o.bit) pages.SzeneAktivieren(o.scene, 2);
    }
    switchPages(pages, {{0, "Hauptbild"}});
    std::vector<Switch> own;
    for (const Switch& s : v.switches)
        if (std::string(s.scene) != "Hauptbild") own.push_back(s);
    switchPages(pages, own);
}

// What an action may leave behind that would stand in the next one's way: sound, the erase
// mode, tools, the drag or info picture, the help box (which takes the clicks on whatever it
// covers), a minimised window, a full screen.
void Tour::tidy() {
    ui::StartContext& k = *parts_.k;
    k.playbackServices->AllStop(core::stop_word::Normal);
    parts_.commands->LoeschenAus();
    for (playback::Tool t : {playback::Tool::Hyper, playback::Tool::Robot, playback::Tool::Scratch, playback::Tool::Vocoder})
        if (k.tools.active(t)) k.playbackServices->WerkzeugBefehl(std::string(playback::toolName(t)) + " off");
    k.playbackServices->WerkzeugBefehl(core::tool_word::ArchiveOff);
    parts_.commands->context().view.SampiAus();
    parts_.pages->drawing().HilfeTextVerstecken();
    const gui::HWND main = k.mainWindow->handle();
    if (main && gui::isMinimized(main)) gui::showWindow(main, gui::SW_RESTORE);
    if (main) gui::setFocus(main);
    if (gui::fullScreenOpen()) gui::closeFullScreen();
    for (song::Spur& t : parts_.song->Spuren)
        for (int32_t i = 0; i < t.Anzahl; ++i) t.Slots[static_cast<size_t>(i)].Markiert = false;
}

std::optional<gui::Point> Tour::listTile() const {
    const song::ui::SampleList& l = *parts_.list;
    const ui::StartContext& k = *parts_.k;
    for (int32_t i = 0; i < l.KachelAnzahl; ++i) {
        const int32_t sample = l.KachelSample[static_cast<size_t>(i)];
        if (sample <= 0 || (sample >= song::kDrumFrom && sample <= song::kDrumTo)) continue;  // grooves fit only the matrix
        return gui::Point{k.config.layout.LayoutX + l.KachelX[static_cast<size_t>(i)] + 10,
                          k.config.layout.LayoutY + l.KachelY[static_cast<size_t>(i)] + kSampleTileHeight / 2};
    }
    return std::nullopt;
}

// The setup cannot make the state a step needs: the step still runs, its row is not checked,
// and the setup's failure is reported.
bool Tour::setupFails(const std::string& why) {
    setupFailed_ = true;
    failed_.push_back({steps_[next_].label, "its setup failed: " + why});
    return true;
}

// The setup's actions for a step; run one per pass (an action may take several passes).
void Tour::beginSetup(const Step& s) {
    setup_.clear();
    setupAt_ = 0;
    setupFailed_ = false;
    aimAt_.reset();
    ui::StartContext& k = *parts_.k;
    ui::commands::ObjectCommands& commands = *parts_.commands;
    ui::commands::SongViewPort& view = commands.context().view;
    song::SongContext& song = *parts_.song;
    const gui::Point layout{k.config.layout.LayoutX, k.config.layout.LayoutY};
    const auto play = [&k, &commands] {
        return [&k, &commands, started = false]() mutable {
            if (!started) commands.OKlick(elementNumber(E::PlayButton));
            started = true;
            return k.playbackState.playing();
        };
    };
    const auto press = [](gui::Point at) {
        gui::headless::mouseMove(at.x, at.y);
        gui::headless::mouseButton(1, true, at.x, at.y);
        gui::headless::mouseButton(1, false, at.x, at.y);
    };
    const auto passes = [](int n) {
        return [n, count = 0]() mutable { return ++count > n; };
    };
    // A drag of a sound tile of the list onto an element, released there.
    const auto dropOn = [&](Element target) {
        const gdi::Rect r = parts_.pages->elementRect(elementNumber(target));
        const gui::Point to{layout.x + (r.left + r.right) / 2, layout.y + (r.top + r.bottom) / 2};
        auto from = std::make_shared<gui::Point>();
        setup_.push_back([this] {
            restoreView(0);  // the list is shown
            return true;
        });
        setup_.push_back([this, from] {
            const std::optional<gui::Point> tile = listTile();
            if (!tile) return setupFails("no sound sample on the list's page to drag");
            *from = *tile;
            gui::headless::mouseMove(from->x, from->y);
            gui::headless::mouseButton(1, true, from->x, from->y);
            return true;
        });
        setup_.push_back([from] {
            gui::headless::mouseMove(from->x + 40, from->y);
            return true;
        });
        setup_.push_back([to] {
            gui::headless::mouseMove(to.x, to.y);
            return true;
        });
        setup_.push_back([to] {
            gui::headless::mouseButton(1, false, to.x, to.y);
            return true;
        });
        setup_.push_back(passes(10));  // the drop's command and its page switch
    };
    switch (s.setup) {
        case Setup::None: break;
        case Setup::SongPlaying: setup_.push_back(play()); break;
        case Setup::SongPlayingFed:
            setup_.push_back(play());
            setup_.push_back([&k] { return ringPartsFed(k) >= 4; });
            break;
        case Setup::PlayingViewAway:
            setup_.push_back(play());
            setup_.push_back([&view] {
                view.setFirstBar(60);
                return true;
            });
            break;
        case Setup::CursorForward:
            setup_.push_back([&view] {
                view.setFirstBar(30);
                view.setCursorBar(34);
                return true;
            });
            break;
        case Setup::PlacementMarked:
            // A placement of a shown track; when an earlier action scrolled the arranger past
            // every track that holds one, it is scrolled back to the first such track, as a
            // user scrolls before choosing.
            setup_.push_back([this, &k, &song, &view] {
                const auto holds = [&song](int32_t t) {
                    return t != song.ed().DrumSpur && song.Spuren[static_cast<size_t>(t)].Anzahl > 0;
                };
                const auto tracks = static_cast<int32_t>(song.Spuren.size());
                const int32_t first = view.ErsteSpur();
                const int32_t last = std::min<int32_t>(first + kShownTracks, tracks);
                int32_t chosen = first;
                while (chosen < last && !holds(chosen)) ++chosen;
                if (chosen == last) {
                    chosen = 0;
                    while (chosen < tracks && !holds(chosen)) ++chosen;
                    if (chosen == tracks) return setupFails("no placement in the song to select");
                    auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
                    ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
                    if (!arranger) return setupFails("no arranger to scroll");
                    arranger->view().ErsteSpur = static_cast<int16_t>(std::min(chosen, std::max(0, tracks - kShownTracks)));
                    arranger->view().AlleSpurenNeu();
                    if (view.ErsteSpur() > chosen || view.ErsteSpur() + kShownTracks <= chosen)
                        return setupFails("the arranger does not show the track that holds a placement");
                }
                song.Spuren[static_cast<size_t>(chosen)].Slots[0].Markiert = true;
                return true;
            });
            break;
        case Setup::ListScrollable:
            // The group with rows enough to scroll, one row down (so both directions can move).
            setup_.push_back([this, &commands] {
                for (int32_t g = elementNumber(E::SoundGroupFirst); g < elementNumber(E::SoundGroupLast); ++g) {
                    commands.OKlick(g);
                    if (parts_.list->ZeilenAnzahl >= kScrollableRows) {
                        commands.OKlick(elementNumber(E::ListDownButton));
                        return true;
                    }
                }
                return setupFails("no sound group has rows enough to scroll");
            });
            break;
        case Setup::SoundTileAimed:
            setup_.push_back([this] {
                aimAt_ = listTile();
                return aimAt_ ? true : setupFails("no sound sample on the list's page");
            });
            break;
        case Setup::OwnSampleShown:
            // The sound group that holds an own sample, and that sample's tile.
            setup_.push_back([this, &commands, &song, layout] {
                const song::ui::SampleList& l = *parts_.list;
                for (int32_t g = elementNumber(E::SoundGroupFirst); g <= elementNumber(E::SoundGroupLast); ++g) {
                    commands.OKlick(g);
                    for (size_t i = 0; i < static_cast<size_t>(l.KachelAnzahl); ++i) {
                        const int32_t sample = l.KachelSample[i];
                        if (sample < song::kUserFrom || sample > song::kUserTo || song.library.zustand(sample) == 0) continue;
                        aimAt_ = gui::Point{layout.x + l.KachelX[i] + 10, layout.y + l.KachelY[i] + kSampleTileHeight / 2};
                        return true;
                    }
                }
                return setupFails("no own sample in the list (the import before did not add one)");
            });
            break;
        case Setup::StretchSample: dropOn(E::TimeStretchButton); break;
        case Setup::EffectSample:
        case Setup::EffectSampleEdited:
            dropOn(E::EffectButton);
            setup_.push_back([this, view = s.view] {
                restoreView(view);
                return true;
            });
            if (s.setup == Setup::EffectSampleEdited)
                setup_.push_back([&commands] {
                    commands.OKlick(elementNumber(E::EditorFadeOut));
                    return true;
                });
            break;
        case Setup::NeighbourFirst:
        case Setup::NeighbourShown:
            setup_.push_back([&commands, next = s.neighbour] {
                commands.OKlick(next);
                return true;
            });
            // The visualiser takes its keys on its own thread, and the host's state poll then
            // presses the button of the state it reports; the settling passes after the setup
            // let that poll run.
            if (s.setup == Setup::NeighbourShown)
                setup_.push_back([&k] { return !visualiserKeysWaiting(k); });
            break;
        case Setup::UndoableChange:
            setup_.push_back([this, &view, &song] {
                view.UndoSpeichern();
                for (int32_t t = 0; t < static_cast<int32_t>(song.Spuren.size()); ++t)
                    if (song.Spuren[static_cast<size_t>(t)].Anzahl > 0) {
                        song.PlatzierungLoeschen(t, 0);
                        song.AlleSpurenNeu();
                        return true;
                    }
                return setupFails("no placement to remove");
            });
            break;
        case Setup::GrooveAtCursor:
            // The drum loop plays the groove of the cursor bar: an empty bar has nothing to hear.
            setup_.push_back([this, &song, &view] {
                const song::Spur& drums = song.Spuren[static_cast<size_t>(song.ed().DrumSpur)];
                if (drums.Anzahl == 0) return setupFails("no groove on the drum track");
                view.setCursorBar(drums.Slots[0].Pos / song::kTicksPerBar);
                return true;
            });
            setup_.push_back(passes(3));
            break;
        case Setup::GrooveStep:
            setup_.push_back([this, press, layout] {
                const gdi::Rect r = parts_.pages->elementRect(elementNumber(E::MatrixArea));
                press({layout.x + r.left + 4, layout.y + r.top + 4});
                return true;
            });
            setup_.push_back(passes(3));
            break;
    }
}

// The answers the step's questions and dialogs get: the watcher's keys for the program's own
// windows, and a fresh script for the file dialogs (a script a command did not use must not
// answer the next one's dialog).
void Tour::answerFor(const Step& s) {
    const Reply reply = s.reply;
    // A tempo of its own for each dialog, so the next one changes the tempos again.
    const std::string tempo = std::to_string(kTourTempos[static_cast<size_t>(names_) % std::size(kTourTempos)]);
    answerer_.setPolicy([reply, tempo](const std::string& cls) {
        ModalAnswerer::Reply r;
        if (cls == "Yx_Box" || cls == "#32770") r.key = reply == Reply::Yes ? gui::VK_RETURN : gui::VK_ESCAPE;
        if (cls == "TimeStretch" && reply == Reply::Tempo) r = {tempo, gui::VK_RETURN};
        if (cls == "Msg" && reply == Reply::Rename) r = {"Tour", gui::VK_RETURN};
        return r;
    });
    fileDialogsBefore_ += fileDialogs_->runs().size();
    fileDialogs_ = std::make_shared<filedialog::ScriptedFileDialog>();
    filedialog::setBackend(fileDialogs_);
    const std::string n = std::to_string(++names_);
    using filedialog::Step;
    expectedFile_.clear();
    if (reply == Reply::SaveMix) expectedFile_ = "c:\\mix\\Tour" + n + ".mix";
    if (reply == Reply::ExportWave) expectedFile_ = "c:\\MIXWAVES\\Tour" + n + ".wav";
    if (reply == Reply::ExportAvi) expectedFile_ = "c:\\ANIMATOR\\Tour" + n + ".avi";
    switch (reply) {
        case Reply::OpenMix: fileDialogs_->expect({Step::type(startMix_), Step::ok()}); break;
        case Reply::SaveMix:
        case Reply::ExportWave:
        case Reply::ExportAvi: fileDialogs_->expect({Step::type(expectedFile_), Step::ok()}); break;
        case Reply::ImportSample: fileDialogs_->expect({Step::type("c:\\Yaxo\\Yaxo\\carrier.wav"), Step::ok()}); break;
        case Reply::Picture: fileDialogs_->expect({Step::type("c:\\Yaxo\\Yaxo\\flag_en.bmp"), Step::ok()}); break;
        default: break;
    }
}

void Tour::act(const Step& s) {
    const gui::Point at = aimAt_.value_or(s.at);
    switch (s.kind) {
        case Step::Kind::Menu:
            if (s.menuItem >= 0) gui::headless::answerMenu(s.menuItem);
            // The video export asks for its codec in a dialog of its own once the song has
            // played into it: uncompressed.
            if (s.reply == Reply::ExportAvi) gui::headless::answerChoice(kUncompressedVideo);
            [[fallthrough]];
        case Step::Kind::Press:
            gui::headless::mouseMove(at.x, at.y);
            gui::headless::mouseButton(s.button, true, at.x, at.y);
            gui::headless::mouseButton(s.button, false, at.x, at.y);
            return;
        case Step::Kind::Key:
            for (size_t i = 0; i + 1 < s.keys.size(); ++i) gui::headless::keyDown(s.keys[i]);
            if (!s.keys.empty()) gui::headless::pressKey(s.keys.back());
            for (size_t i = s.keys.size(); i-- > 1;) gui::headless::keyUp(s.keys[i - 1]);
            return;
    }
}

void Tour::readLog() {
    for (const std::string& line : log_.newLines())
        if (line == kKeyLogLine) ++keysSeen_;
}

void Tour::observe(const Step& s) {
    const Snapshot after = takeSnapshot(parts_, stage_.root(), shown_);
    uint32_t changed = differences(before_, after, s.kind == Step::Kind::Press ? s.onr : 0);
    if (heard_) changed |= kSoundChange;
    readLog();
    const bool reached = s.kind != Step::Kind::Press || std::find(began_.begin(), began_.end(), s.onr) != began_.end();
    std::string line = s.label + (reached ? "" : " (no command)") + ": " + changeNames(changed);
    if (changed & kElementChange) line += " [" + elementDifferences(before_, after, s.onr) + "]";
    if (changed & kPositionChange) line += " [cursor/first bar/first track " + before_.position + " -> " + after.position + "]";
    if (s.kind == Step::Kind::Menu) line += " [item " + std::to_string(s.menuItem) + "]";
    for (const filedialog::ScriptedRun& run : fileDialogs_->runs())
        line += " {dialog \"" + run.request.title + "\": " + (run.result.ok() ? run.result.path : std::string("cancelled")) + "}";
    // A press on an element of the dispatcher's table reaches its command.
    if (s.kind == Step::Kind::Press && s.button == 1 && parts_.commands->table().find(s.onr) && !reached) {
        std::string ran;
        for (int32_t onr : began_) ran += " " + std::to_string(onr);
        failed_.push_back({s.label, "the press did not reach its command (after " + std::to_string(passes_) +
                                        " passes, " + std::to_string(skippingPasses_) +
                                        " of them without messages; commands that ran:" + (ran.empty() ? " none" : ran) +
                                        "; at the press: " + whereAtAction_ + "; now: " +
                                        windowsAt(aimAt_.value_or(s.at)) + ")"});
    }
    if (!expectedFile_.empty() && fileBytes(expectedFile_) <= kWaveHeaderBytes)
        failed_.push_back({s.label, std::string(s.does) + ": " + expectedFile_ + " was not written"});
    const uint32_t missing = setupFailed_ ? 0 : s.changes & ~changed;
    if (missing) {
        line += "  MISSING " + changeNames(missing) + " [cursor/first bar/first track " + before_.position + " -> " +
                after.position + (before_.playing ? ", was playing" : "") + (after.playing ? ", plays" : "") + "]";
        failed_.push_back({s.label, std::string(s.does) + ": " + changeNames(missing) + " did not change (changed: " +
                                        changeNames(changed) + ")"});
    }
    std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
    ++stepsRun_;
    lastLabel_ = s.label;
}

void Tour::pass(ui::StartContext& k) {
    if (finished_) return;
    if (std::chrono::steady_clock::now() > giveUp_)
        return end(k, "gave up at step " + std::to_string(next_) + (next_ < steps_.size() ? " " + steps_[next_].label : ""));
    switch (phase_) {
        case Phase::Starting:
            if (!k.startup.StartFertig || !findParts(k)) return;
            readLog();
            wrapCommands();
            startMix_ = parts_.song->currentMixFile;
            viewsLeft_ = case_.group.views;
            std::reverse(viewsLeft_.begin(), viewsLeft_.end());
            phase_ = Phase::Prepare;
            return;
        case Phase::Prepare: {
            // A view's steps are planned when the tour gets there, on the program's own tables.
            if (next_ >= steps_.size()) {
                tidy();
                if (!viewsLeft_.empty()) {
                    const size_t view = viewsLeft_.back();
                    viewsLeft_.pop_back();
                    restoreView(view);
                    planView(view);
                    return;
                }
                restoreView(0);
                if (case_.group.menusAndKeys && !menusPlanned_) {
                    menusPlanned_ = true;
                    planMenus();
                    return;
                }
                if (case_.group.menusAndKeys && !keysPlanned_) {
                    keysPlanned_ = true;
                    planKeys();
                    return;
                }
                readLog();
                return end(k, "");
            }
            tidy();
            restoreView(steps_[next_].view);
            readLog();
            beginSetup(steps_[next_]);
            setupStarted_ = std::chrono::steady_clock::now();
            phase_ = Phase::Setting;
            passes_ = 0;
            return;
        }
        case Phase::Setting:
            if (setupAt_ < setup_.size() && !setupFailed_) {
                if (std::chrono::steady_clock::now() - setupStarted_ > kConditionBound) {
                    setupFails("it did not finish");
                } else if (setup_[setupAt_]()) {
                    ++setupAt_;
                }
                return;
            }
            readLog();
            // The pointer goes to the press's place before the press, as a user's does: the
            // help box it showed above the last place moves off while the state settles.
            if (steps_[next_].kind == Step::Kind::Press) {
                const gui::Point at = aimAt_.value_or(steps_[next_].at);
                gui::headless::mouseMove(at.x, at.y);
            }
            phase_ = Phase::Settle;
            passes_ = settled_ = 0;
            return;
        case Phase::Settle: {
            ++passes_;
            settled_ = parts_.pages->drawing().queue().BlendWarteschlange().empty() ? settled_ + 1 : 0;
            if (settled_ < kSettledPasses && passes_ < kMaxPassesPerStep) return;
            Step& s = steps_[next_];
            // A menu item's place: the menu is shown once unanswered, then chosen by its caption.
            if (s.kind == Step::Kind::Menu && s.menuItem == kItemUnknown) {
                menusBefore_ = gui::headless::shownMenus().size();
                act(s);
                s.menuItem = kItemLookingUp;
                passes_ = 0;
                return;
            }
            if (s.kind == Step::Kind::Menu && s.menuItem == kItemLookingUp) {
                const auto menus = gui::headless::shownMenus();
                if (menus.size() <= menusBefore_ && passes_ < kMaxPassesPerStep) return;
                s.menuItem = -1;
                ui::TextServices& texts = parts_.k->texts.get();
                const std::string caption = s.itemSlot != core::TextSlot{} ? texts.textSlot(core::slotNumber(s.itemSlot))
                                                                           : texts.text(s.itemKey);
                if (menus.size() > menusBefore_) {
                    const std::vector<gui::MenuItem>& shown = menus.back();
                    std::string blank;
                    for (size_t i = 0; i < shown.size(); ++i) {
                        if (!caption.empty() && shown[i].caption == caption) s.menuItem = static_cast<int>(i);
                        if (shown[i].caption.empty()) blank += " " + std::to_string(i);
                    }
                    // A menu item without a caption is a blank line to the user; the tour
                    // then finds the item by its place.
                    if (!blank.empty())
                        failed_.push_back({s.label, "the menu shows items without a caption at places" + blank +
                                                        (caption.empty() ? " (this item's text is empty)" : "")});
                    if (s.menuItem < 0 && s.itemPlace >= 0 && s.itemPlace < static_cast<int>(shown.size()))
                        s.menuItem = s.itemPlace;
                }
                if (s.menuItem < 0) {
                    readLog();
                    failed_.push_back({s.label, menus.size() > menusBefore_ ? "the menu has no item \"" + caption + "\""
                                                                             : std::string("the menu did not open")});
                    ++next_;
                    phase_ = Phase::Prepare;
                    return;
                }
                tidy();
                restoreView(s.view);
                passes_ = settled_ = 0;
                return;
            }
            answerFor(s);
            readLog();
            keysBefore_ = keysSeen_;
            menusBefore_ = gui::headless::shownMenus().size();
            before_ = takeSnapshot(parts_, stage_.root(), shown_);
            snd::virtualBackend().takeRecorded();
            began_.clear();
            ended_.clear();
            heard_ = false;
            skippingPasses_ = passesSinceVisualiserTook_ = 0;
            whereAtAction_ = s.kind == Step::Kind::Press ? windowsAt(aimAt_.value_or(s.at)) : std::string();
            act(s);
            actedAt_ = fileWaitFrom_ = std::chrono::steady_clock::now();
            phase_ = Phase::Wait;
            passes_ = settled_ = 0;
            return;
        }
        case Phase::Wait: {
            ++passes_;
            const Step& s = steps_[next_];
            for (int16_t v : snd::virtualBackend().takeRecorded())
                if (v > kHeardLevel || v < -kHeardLevel) heard_ = true;
            readLog();
            // The action has been taken in: a press's command has ended, a key was logged, a
            // menu was shown; and the main loop takes messages again.
            bool done = k.playbackState.NachrichtenPause == 0;
            if (s.kind == Step::Kind::Press && parts_.commands->table().find(s.onr) != nullptr)
                done = done && std::find(ended_.begin(), ended_.end(), s.onr) != ended_.end();
            if (s.kind == Step::Kind::Key) done = done && keysSeen_ > keysBefore_;
            if (s.kind == Step::Kind::Menu) done = done && gui::headless::shownMenus().size() > menusBefore_;
            settled_ = parts_.pages->drawing().queue().BlendWarteschlange().empty() ? settled_ + 1 : 0;
            if (k.playbackState.NachrichtenPause > 0) ++skippingPasses_;
            // What a command hands the visualiser (full screen, a style) shows once its render
            // thread took it and passes after that handled what it posted (the full-screen
            // window opens on this thread).
            const bool waitingForVisualiser =
                visualiserKeysWaiting(k) && std::chrono::steady_clock::now() - actedAt_ < kConditionBound;
            passesSinceVisualiserTook_ = waitingForVisualiser ? 0 : passesSinceVisualiserTook_ + 1;
            // A command that should sound waits until it was heard or the song started or
            // stopped, however many passes that takes.
            const bool soundChanged = heard_ || k.playbackState.playing() != before_.playing;
            const bool waitingForSound = (s.changes & kSoundChange) && !soundChanged &&
                                         std::chrono::steady_clock::now() - actedAt_ < kConditionBound;
            // An export plays the whole song into its file and finishes the file at the song's
            // end: the step waits while it runs, and then until the file holds sound.
            const bool exportRuns = k.playbackServices->exporting();
            if (exportRuns) fileWaitFrom_ = std::chrono::steady_clock::now();
            const bool waitingForFile = !expectedFile_.empty() && fileBytes(expectedFile_) <= kWaveHeaderBytes &&
                                        (exportRuns || std::chrono::steady_clock::now() - fileWaitFrom_ < kConditionBound);
            if (waitingForFile || waitingForSound || passesSinceVisualiserTook_ < kSettledPasses) return;
            if ((!done || settled_ < kSettledPasses || passes_ < 6) && passes_ < kMaxPassesPerStep) return;
            observe(s);
            if (s.songRestored && mixes_ && !startMix_.empty()) mixes_->loadStartMix(startMix_);
            ++next_;
            phase_ = Phase::Prepare;
            return;
        }
    }
}

class CommandTourProgram : public ::testing::TestWithParam<TourCase> {};

TEST_P(CommandTourProgram, EveryActionDoesItsJob) {
    const TourCase& c = GetParam();
    StageCopy stage;
    const SoundStageCheck check = prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;
    const fs::path root = stage.root();
    if (!fs::exists(root / "Yaxo" / "zul" / c.edition.archive))
        GTEST_SKIP() << "the " << c.edition.name << " edition's sample library (Yaxo/zul/" << c.edition.archive
                     << ") is not on the stage yet";
    std::ofstream(root / "Yaxo" / "Yaxo" / "yxlog") << "";

    Tour tour(c, stage);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(stage.run(tour.hooks(), {"--title", c.edition.title}), 0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s %s: %zu actions in %lld s\n", c.edition.name, c.group.name, tour.stepsRun(), static_cast<long long>(seconds));
    EXPECT_TRUE(tour.finished());
    EXPECT_EQ(tour.failure(), "");
    std::string list;
    for (const Finding& f : tour.failed()) list += "\n  " + f.step + ": " + f.what;
    EXPECT_TRUE(tour.failed().empty()) << tour.failed().size() << " commands did not do their job:" << list;
}

INSTANTIATE_TEST_SUITE_P(Editions, CommandTourProgram, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<TourCase>& i) {
                             return std::string(i.param.edition.name) + "_" + i.param.group.name;
                         });

}  // namespace
}  // namespace yx::app::command_tour
