// The playback side's flags and services that the main loop, the start-up and the
// shut-down use. The sequencer, output feed, drum machine and tool hosts fill the seam as
// they land; until then every call is a logged no-op.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/playback/naht.h"

namespace yx::playback {

enum class Werkzeug { Hyper, Robot, Scratch, Vocoder };
const char* werkzeugName(Werkzeug w);

// Flags of the playback side read by the tick and the shut-down; Integer flags with
// -1 = true, as the rest of the program tests them.
struct WiedergabeZustand {
    int16_t Spielt = 0;            // -1 while a song plays
    int16_t Aufnahme = 0;          // sound-card recording armed
    int16_t AnimatorAn = 0;
    int16_t HyperAktiv = 0, RobotAktiv = 0, ScratchAktiv = 0, VocoderAktiv = 0;
    int16_t HyperObjekt = 0, RobotObjekt = 0, ScratchObjekt = 0, VocoderObjekt = 0;  // automation object exists
    int32_t NachrichtenPause = 0;  // passes left without message processing
    int16_t NeustartMarke = 0;
    int16_t RecMeldung = 0;        // 14 once the recording-end message was shown
    // Start values of the scratch tool written by the start-up.
    int32_t ScratchPegel1 = 0, ScratchPegel2 = 0, ScratchPosition = 0;

    int16_t& aktiv(Werkzeug w);
    int16_t& objekt(Werkzeug w);
};

class WiedergabeDienste : public Naht {
  public:
    WiedergabeDienste() : Naht("playback") {}

    virtual void ReadDrumSpur() { aufruf("ReadDrumSpur"); }
    virtual void TastenAbfrage() { aufruf("TastenAbfrage"); }
    virtual void PlayBufferUpdate() { aufruf("PlayBufferUpdate"); }
    virtual void TimerUpdate() { aufruf("TimerUpdate"); }
    virtual void PlayUpdate(int startphase) { aufruf("PlayUpdate", std::to_string(startphase)); }
    virtual void AllStop(std::string_view modus) { aufruf("AllStop", modus); }
    virtual void WerkzeugBefehl(std::string_view befehl) { aufruf("WerkzeugBefehl", befehl); }
    virtual void MainLoop(Werkzeug w) { aufruf(std::string(werkzeugName(w)) + "MainLoop"); }
    // Ends a created tool module: the scratch server's "HyperEnd", the modules' YaxoEnd.
    virtual void WerkzeugBeenden(Werkzeug w) { aufruf("WerkzeugBeenden", werkzeugName(w)); }
    // Drops the module object and unloads its host window.
    virtual void WerkzeugFreigeben(Werkzeug w) { aufruf("WerkzeugFreigeben", werkzeugName(w)); }
    virtual void DeAktiviereHyper() { aufruf("DeAktiviereHyper"); }
    // The output stage on its host window: dispatch id 15.
    virtual void PlaybackStop() { aufruf("PlaybackStop"); }
};

}  // namespace yx::playback
