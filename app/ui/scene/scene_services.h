// What page switching asks of its neighbours: the playback side (feed, stops, tool words,
// drums), the engine's word commands, the arranger and the sample list, the visualiser
// front and the facts it reads from them. The composition root binds what has landed;
// every call not bound is a logged no-op, recorded in order when a CallLog is set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/seam.h"

namespace yx::ui::scene {

// The arguments of SpurenAnsichtInit: where the arranger's rows lie in the window and in the
// page picture.
struct SpurenAnsicht {
    int32_t sampi = 0, shape = 0, linkerTick = 0;
    int32_t ersteZeileX = 0, ersteZeileY = 0;
    int32_t sampleDC = 0, windowDC = 0, backgroundDC = 0;
    int32_t bildX = 0, bildY = 0, zeilenAbstand = 0, zeilenHoehe = 0, taktBreite = 0;
    int32_t drumX = 0, drumY = 0, drumPassivX = 0, drumPassivY = 0;
};

class SceneServices : public core::Seam {
  public:
    SceneServices() : Seam("scene") {}

    // ---- playback, drums, effects and tools ----
    virtual void SofortAus(std::string_view mode) { invocation("SofortAus", mode); }
    virtual void AllStop(std::string_view modus) { invocation("AllStop", modus); }
    virtual void Effektstop(std::string_view modus) { invocation("Effektstop", modus); }
    virtual void PlayUpdate(int phase) { invocation("PlayUpdate", std::to_string(phase)); }
    virtual void WerkzeugBefehl(std::string_view befehl) { invocation("WerkzeugBefehl", befehl); }
    virtual void PanReglerAufbauen(std::string_view was) { invocation("PanReglerAufbauen", was); }
    virtual void SpurNummernZeigen() { invocation("SpurNummernZeigen"); }
    virtual void ZeigeDrums() { invocation("ZeigeDrums"); }
    virtual void DrumEffekteAnzeigen() { invocation("DrumEffekteAnzeigen"); }
    virtual void EffektStudioInit() { invocation("EffektStudioInit"); }
    virtual void SetDrumRegler() { invocation("SetDrumRegler"); }
    // Renders every pad whose sound must be rendered again.
    virtual void CalcDrum() { invocation("CalcDrum"); }
    virtual void DrumPlay(std::string_view modus) { invocation("DrumPlay", modus); }
    virtual void DrumStop() { invocation("DrumStop"); }

    // ---- engine word commands ----
    virtual intptr_t REffekt(std::string_view word, intptr_t value) {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
        return 0;
    }
    virtual int32_t RDrum(std::string_view word, intptr_t value, int32_t index) {
        invocation("RDrum", std::string(word) + "," + std::to_string(value) + "," + std::to_string(index));
        return 0;
    }
    virtual int32_t RWaveParam(int32_t id, int32_t value) {
        invocation("RWaveParam", std::to_string(id) + "," + std::to_string(value));
        return 0;
    }

    // ---- arranger, sample list, visualiser front ----
    virtual void SpurenAnsichtInit(const SpurenAnsicht&) { invocation("SpurenAnsichtInit"); }
    virtual void AlleSpurenNeu() { invocation("AlleSpurenNeu"); }
    virtual void ZSpuren() { invocation("ZSpuren"); }
    virtual void HPositionBegrenzen() { invocation("HPositionBegrenzen"); }
    virtual void TaktNeu() { invocation("TaktNeu"); }
    virtual void SButt(int32_t gruppe) { invocation("SButt", std::to_string(gruppe)); }
    virtual void SampleAuswahlLeeren() { invocation("SampleAuswahlLeeren"); }
    // The visualiser front: 1 when the song's visualiser record holds song information.
    virtual int32_t CheckForSongInfo(const std::string& datei) {
        invocation("CheckForSongInfo", datei);
        return 0;
    }
    virtual void pointer(bool hourglass) { invocation(hourglass ? "MausSanduhr" : "MausNormal"); }

    // ---- facts kept by other parts of the program ----
    // Milliseconds of the program clock.
    virtual int64_t now() { return 0; }
    virtual bool Spielt() { return false; }
    virtual bool RecModus() { return false; }
    virtual bool StartFertig() { return false; }
    virtual bool LoopSpielen() { return false; }
    virtual bool ExplorerGruppe() { return false; }
    // The time-stretch preview runs; cleared through endStretchPreview.
    virtual bool stretchPreview() { return false; }
    virtual void endStretchPreview() {}
    virtual std::string EffektSampleName() { return {}; }
    virtual int32_t StilNummer() { return 1; }
    // The sound group the list shows (0..17).
    virtual int32_t currentGroup() { return 0; }
    virtual int32_t songTempo() { return 140; }
    virtual std::string MixName() {
        invocation("MixName");
        return {};
    }
    virtual std::string padName(int32_t pad) { return {}; }
    virtual int32_t drumPan() { return 0; }
    // The bar that plays and the arranger's first and cursor bars.
    virtual int32_t playBar() { return 0; }
    virtual void setFirstBar(int32_t takt) {}
    virtual void setCursorBar(int32_t takt) {}
    virtual int32_t cursorBar() { return 0; }
    // The bar last shown by the groove matrix's bar LEDs.
    virtual void setMatrixBarShown(int32_t takt) {}
    // The song's visualiser record file (AnimatorDatei).
    virtual std::string AnimatorDatei() { return {}; }
    virtual std::string GetEinstellung(const std::string& key) { return {}; }
    virtual std::string textSlot(int slot) { return {}; }
};

}  // namespace yx::ui::scene
