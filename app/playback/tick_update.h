// TimerUpdate, the main window's housekeeping step of every main-loop pass: the blinking
// group button, the Hyper player's hand-over, the groove matrix's step LEDs, and (at most
// every 20 ms) the delayed and requested restarts, the meters, the pad rendering, the
// metronome preparation, a dropped sample's error, the arranger's edge scroll while
// dragging and the tooltip. Also the one routine that files a tool's take. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "app/playback/ports.h"
#include "app/song/song_model.h"

namespace yx::playback {

class DrumMachinePort;
class SongPlayer;
struct PlaybackState;

// A tool take becomes a library sample only when its file exists and holds at least 200
// bytes; anything else is logged and nothing is filed. True when `save` ran.
bool fileToolTake(std::string_view mode, const std::string& file,
                  const std::function<void(std::string_view mode)>& save,
                  const std::function<void(std::string_view line)>& log);

struct TickNeighbours {
    song::SongContext& song;
    EnginePort& engine;
    SurfacePort& ui;
    DeskPort& desk;
    EffectRackPort& effectRack;
};

// Neighbours whose subsystems are elsewhere; TickUpdate refuses an empty member by name.
struct TickHooks {
    std::function<int64_t()> groupActivatedAt;     // the blink's reference time
    std::function<int32_t()> draggedGroupButton;  // the group button under a dragged sample, 0: none
    std::function<void()> activateGroup;          // AktiviereGruppe with an empty text
    std::function<void(int32_t sample)> selectSample;
    std::function<void()> SampleVorhoeren;
    std::function<void(int32_t volume)> PlaybackVolume;  // the effect studio's
    std::function<void()> StarteHyperPlayer;
    std::function<void(std::string_view word)> WerkzeugBefehl;
    std::function<void(std::string_view mode)> TimeEffektSave;
    std::function<std::string()> hyperTakeFile;  // the tool work file's new copy
    std::function<void()> playPreviousEffect;         // EffektPlay("alt")
    // The sample list's and the arranger's scroll targets (set by their sliders) applied:
    // true when the list or the view moved on this pass.
    std::function<bool()> listScrollStep;
    std::function<bool()> arrangerScrollStep;
    std::function<bool()> scrollRepeatArmed;
    std::function<void()> scrollRepeatPass;      // the scroll buttons' auto-repeat countdown
    std::function<void()> VolBars;
    std::function<void()> KonvertAbfrage;
    std::function<bool()> dragging;              // a sample or a band selection is dragged
    // While dragging, every full pass: the arranger's drag picture and frame, or its band
    // frame, follow the mouse (window coordinates).
    std::function<void(WindowPoint)> followMouse;
    std::function<void()> TaktZurueck, TaktVor;
    std::function<void(WindowPoint)> HilfeTextZeigen;
    std::function<void()> HilfeTextVerstecken;
    // The sample edit view's delay (the arranger's SEVerzoegerung, 0: none pending) and the
    // view's opening for the selected placement (SEEditInit).
    std::function<int16_t*()> editViewDelay;
    std::function<void()> openEditView;
    std::function<void(int32_t restore)> ASetCur;  // the engine's pointer
};

// Throws core::UnboundHook naming the first empty member.
void requireAll(const TickHooks& hooks);

class TickUpdate {
  public:
    TickUpdate(DrumMachinePort& drums, SongPlayer& player, PlaybackState& state, TickNeighbours n, TickHooks hooks);

    void TimerUpdate();
    // Milliseconds until the blinking group button changes its look; -1 when none blinks.
    int64_t blinkDueInMs() const;

    // The song's stop notes its time; a later full pass restores the engine's pointer.
    void noteStop() { stopPointerAt_ = n_.desk.nowMs(); }
    // The arranger's edge scroll starts its wait again (a key moved the view).
    void resetEdgeScroll() { edgeZone_ = 0; }

    // The step's counters and hand-over words.
    int32_t PassZaehler = 0;
    int32_t HyperZustand = 0;
    bool HyperAufnahme = false;
    int16_t SampleAblageFehler = 0;

  private:
    void blink(int64_t now);
    void hyperHandOver();
    void stepLeds();
    void restart(int64_t now);
    void arrangerDuties(int64_t now);
    void log(std::string_view line) { n_.ui.log(line); }

    DrumMachinePort& drums_;
    SongPlayer& player_;
    PlaybackState& state_;
    TickNeighbours n_;
    TickHooks hooks_;
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::min() / 2;
    int64_t lastFullPass_ = kNever, lastNudge_ = kNever;
    int32_t blinkLit_ = 0;
    int blinkPhase_ = -1;  // -1 unknown, 0 off, 1 on
    int32_t blinkCandidate_ = 0;
    bool blinking_ = false;  // the last pass found a button that blinks by the clock
    int edgeZone_ = 0;
    int64_t nextEdgeScroll_ = 0;
    WindowPoint restPoint_{-1, -1};
    int64_t restSince_ = 0;
    bool tooltipShown_ = false;
    int64_t stopPointerAt_ = 0;  // 0: nothing to restore
};

}  // namespace yx::playback
