// The playback side's flags and services that the main loop, the start-up and the
// shut-down use. The sequencer, output feed, drum machine and tool hosts fill the seam as
// they land; until then every call is a logged no-op.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/seam.h"

namespace yx::playback {

using core::CallLog;
using core::reportFirstUse;
using core::Seam;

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
};

class PlaybackServices : public Seam {
  public:
    PlaybackServices() : Seam("playback") {}

    virtual void ReadDrumSpur() { invocation("ReadDrumSpur"); }
    virtual void TastenAbfrage() { invocation("TastenAbfrage"); }
    virtual void PlayBufferUpdate() { invocation("PlayBufferUpdate"); }
    virtual void TimerUpdate() { invocation("TimerUpdate"); }
    // Previews a library sample chosen in the sample list (a groove through the drum machine).
    virtual void SampleVorhoeren(int32_t sample) { invocation("SampleVorhoeren", std::to_string(sample)); }
    // The drum recording: 0 clears it, 1..16 records a pad hit, 17 merges it.
    virtual void DrumRec(int32_t info) { invocation("DrumRec", std::to_string(info)); }
    // The recording bar of a track drawn up to an x offset.
    virtual void RecZeichne(int32_t position, int32_t track) {
        invocation("RecZeichne", std::to_string(position) + "," + std::to_string(track));
    }
    virtual void PlayUpdate(int startphase) { invocation("PlayUpdate", std::to_string(startphase)); }
    virtual void AllStop(std::string_view modus) { invocation("AllStop", modus); }
    virtual void PlayInit(std::string_view modus) { invocation("PlayInit", modus); }
    virtual void SofortAus(std::string_view modus) { invocation("SofortAus", modus); }
    virtual void RotPlayRestart() { invocation("RotPlayRestart"); }
    virtual void TaktAufNull() { invocation("TaktAufNull"); }
    virtual void WerkzeugBefehl(std::string_view befehl) { invocation("WerkzeugBefehl", befehl); }
    virtual void MainLoop(Tool w) { invocation(std::string(toolName(w)) + "MainLoop"); }
    // Ends a created tool module: the scratch server's "HyperEnd", the modules' YaxoEnd.
    virtual void QuitTool(Tool w) { invocation("WerkzeugBeenden", toolName(w)); }
    // Drops the module object and unloads its host window.
    virtual void ReleaseTool(Tool w) { invocation("WerkzeugFreigeben", toolName(w)); }
    virtual void DeAktiviereHyper() { invocation("DeAktiviereHyper"); }
    // The output stage on its host window: dispatch id 15.
    virtual void PlaybackStop() { invocation("PlaybackStop"); }
    // RingTeilZaehler: the ring parts fed to the output since the song started.
    virtual int32_t ringPartsFed() { return 0; }
    // The sliders, the mixer, the pan knobs and the meters: a slider's value applied (false
    // only for a negative handle), the mixer loaded from the song, a knob group shown or
    // hidden, the track numbers rewritten, one meter update.
    virtual bool SetRegler(int32_t handle) {
        if (handle < 0) return false;
        invocation("SetRegler", std::to_string(handle));
        return true;
    }
    virtual void MixerReglerSetzen() { invocation("MixerReglerSetzen"); }
    virtual void PanReglerAufbauen(std::string_view was) { invocation("PanReglerAufbauen", was); }
    virtual void SpurNummernZeigen() { invocation("SpurNummernZeigen"); }
    virtual void VolBars() { invocation("VolBars"); }

    // The effect rack, the booster and the wave editor host (onr: an element number; the
    // booster's "EQ" is a change of the equaliser control, the rack's -1 likewise).
    virtual void EffektEinstellen(int32_t onr) { invocation("EffektEinstellen", std::to_string(onr)); }
    virtual void BoostEinstellen(std::string_view onr) { invocation("BoostEinstellen", onr); }
    virtual void BoostEQSetzen() { invocation("BoostEQSetzen"); }
    virtual void EditorBefehl(int32_t onr) { invocation("EditorBefehl", std::to_string(onr)); }
    virtual void EffektPlay(std::string_view mode) { invocation("EffektPlay", mode); }
    virtual void Effektstop(std::string_view mode) { invocation("Effektstop", mode); }
    virtual void LadeEffekt(int32_t sample) { invocation("LadeEffekt", std::to_string(sample)); }
    virtual void EffektStudioInit() { invocation("EffektStudioInit"); }
    virtual void DrumEffekteAnzeigen() { invocation("DrumEffekteAnzeigen"); }
    // The effect page's sample (0 none), chosen anew (the fresh-open flag), or its converted
    // wave forgotten so that the next preview converts it again.
    virtual void setEffectSample(int32_t sample) { invocation("EffektSample", std::to_string(sample)); }
    virtual void markNewEffectSample() { invocation("NeuesSample"); }
    virtual void clearEffectWave() { invocation("EffektWaveLeeren"); }
    virtual int32_t effectSample() { return 0; }
};

}  // namespace yx::playback
