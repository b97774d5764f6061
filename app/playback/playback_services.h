// The playback side's flags and services that the main loop, the start-up and the
// shut-down use: the sequencer, the output feed, the drum machine and the tool hosts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/stretch_tempos.h"

namespace yx::playback {

enum class Tool { Hyper, Robot, Scratch, Vocoder };
const char* toolName(Tool w);

// Spielt: whether a song plays. PlayInit sets Playing at its end, the stop core and the
// song end set Stopped; nothing else writes it. (The word the original tested was -1 or 0;
// the tick's tests "not -1" and "non-zero" are the two sides of this one state.)
enum class PlayState { Stopped, Playing };

// Flags of the playback side read by the tick and the shut-down. The tool modules' flags
// live in their features (tools.h).
struct PlaybackState {
    PlayState Spielt = PlayState::Stopped;
    bool Aufnahme = false;    // sound-card recording armed
    bool AnimatorAn = false;  // the visualiser is on
    bool playing() const { return Spielt == PlayState::Playing; }
    int32_t NachrichtenPause = 0;  // passes left without message processing
    int16_t NeustartMarke = 0;
    bool RecMeldung = false;       // the recording-end message (text slot 14) was shown
    // The track armed for recording, or kArmedDrumRow. The arm belongs to the track, not to
    // the screen row: its record button is lit wherever the track's row shows, and a take
    // lands on it however the rows are scrolled.
    static constexpr int32_t kArmedDrumRow = -1;
    int32_t armedTrack = 0;
    // SpielStart: the play buttons are running PlayInit; the stop inside it keeps the
    // visualiser's recording flag.
    bool SpielStart = false;
    // Start values of the scratch tool written by the start-up.
    int32_t ScratchLevel1 = 0, ScratchLevel2 = 0, ScratchPosition = 0;
    // The time-stretch page's tempos (the start sets both to the base tempo).
    core::StretchTempos stretch;
};

// What the main loop, the start-up, the shut-down, the object commands and the tool features
// share of the playback side: the tick's steps, the song player's transport and the tool
// switch. A feature's own operations (the effect rack, the sliders and meters, the drum
// recording, the previews) are reached through that feature's own binding.
class PlaybackServices {
  public:
    virtual ~PlaybackServices() = default;

    virtual void ReadDrumSpur() = 0;
    virtual void TastenAbfrage() = 0;
    virtual void PlayBufferUpdate() = 0;
    virtual void TimerUpdate() = 0;
    // Milliseconds until TimerUpdate next changes something by the clock alone (the blinking
    // group button); -1 when nothing waits for a time.
    virtual int64_t timerDueInMs() = 0;
    // A WAV export through the output stage runs: the main loop then passes without a pause.
    virtual bool exporting() const = 0;
    virtual void PlayUpdate(int startphase) = 0;
    virtual void AllStop(std::string_view modus) = 0;
    virtual void PlayInit(std::string_view modus) = 0;
    virtual void SofortAus(std::string_view modus) = 0;
    virtual void RotPlayRestart() = 0;
    virtual void TaktAufNull() = 0;
    virtual void WerkzeugBefehl(std::string_view befehl) = 0;
    virtual void MainLoop(Tool w) = 0;
    // Ends a created tool module: the scratch server's "HyperEnd", the modules' YaxoEnd.
    virtual void QuitTool(Tool w) = 0;
    // Drops the module object and unloads its host window.
    virtual void ReleaseTool(Tool w) = 0;
    // A key of the main window for a tool that plays by keys: its module's late-bound
    // "keyevent" (the module's key map; the scratch scene closes its tool on Esc there).
    virtual void toolKey(Tool w, int32_t keyCode) = 0;
    virtual void DeAktiviereHyper() = 0;
    // The output stage on its host window: dispatch id 15.
    virtual void PlaybackStop() = 0;
};

}  // namespace yx::playback
