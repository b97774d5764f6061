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
    // SpielStart: the play buttons are running PlayInit; the stop inside it keeps the
    // visualiser's recording flag.
    bool SpielStart = false;
    // Start values of the scratch tool written by the start-up.
    int32_t ScratchLevel1 = 0, ScratchLevel2 = 0, ScratchPosition = 0;
    // The time-stretch page's tempos (the start sets both to the base tempo).
    core::StretchTempos stretch;
};

class PlaybackServices {
  public:
    virtual ~PlaybackServices() = default;

    virtual void ReadDrumSpur() = 0;
    virtual void TastenAbfrage() = 0;
    virtual void PlayBufferUpdate() = 0;
    virtual void TimerUpdate() = 0;
    // A WAV export through the output stage runs: the main loop then passes without a pause.
    virtual bool exporting() const = 0;
    // Previews a library sample chosen in the sample list (a groove through the drum machine).
    virtual void SampleVorhoeren(int32_t sample) = 0;
    // The drum recording: 0 clears it, 1..16 records a pad hit, 17 merges it.
    virtual void DrumRec(int32_t info) = 0;
    // The recording bar of a track drawn up to an x offset.
    virtual void RecZeichne(int32_t position, int32_t track) = 0;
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
    // RingTeilZaehler: the ring parts fed to the output since the song started.
    virtual int32_t ringPartsFed() = 0;
    // The sliders, the mixer, the pan knobs and the meters: a slider's value applied (false
    // only for a negative handle), the mixer loaded from the song, a knob group shown or
    // hidden, the track numbers rewritten, one meter update.
    virtual bool SetRegler(int32_t handle) = 0;
    virtual void MixerReglerSetzen() = 0;
    virtual void PanReglerAufbauen(std::string_view was) = 0;
    virtual void SpurNummernZeigen() = 0;
    virtual void VolBars() = 0;

    // The effect rack, the booster and the wave editor host (onr: an element number; the
    // booster's "EQ" is a change of the equaliser control, the rack's -1 likewise).
    virtual void EffektEinstellen(int32_t onr) = 0;
    virtual void BoostEinstellen(std::string_view onr) = 0;
    virtual void BoostEQSetzen() = 0;
    virtual void EditorBefehl(int32_t onr) = 0;
    virtual void EffektPlay(std::string_view mode) = 0;
    virtual void Effektstop(std::string_view mode) = 0;
    virtual void LadeEffekt(int32_t sample) = 0;
    virtual void EffektStudioInit() = 0;
    virtual void DrumEffekteAnzeigen() = 0;
    // The effect page's sample (0 none), chosen anew (the fresh-open flag), or its converted
    // wave forgotten so that the next preview converts it again.
    virtual void setEffectSample(int32_t sample) = 0;
    virtual void markNewEffectSample() = 0;
    virtual void clearEffectWave() = 0;
    virtual int32_t effectSample() = 0;
};

}  // namespace yx::playback
