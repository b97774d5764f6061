// What page switching asks of its neighbours: the playback side (feed, stops, tool words,
// drums), the engine's word commands, the arranger and the sample list, and the facts it
// reads from them. The composition root implements every one; the
// tests' recording twin lives in testing/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>


namespace yx::ui::scene {

// The arguments of SpurenAnsichtInit: where the arranger's rows lie in the window and in the
// page picture.
struct SpurenAnsicht {
    int32_t sampi = 0, shape = 0, linkerTick = 0;
    int32_t firstRowX = 0, firstRowY = 0;
    int32_t sampleDC = 0, windowDC = 0, backgroundDC = 0;
    int32_t pictureX = 0, pictureY = 0, zeilenAbstand = 0, zeilenHoehe = 0, taktBreite = 0;
    int32_t drumX = 0, drumY = 0, drumPassiveX = 0, drumPassiveY = 0;
};

class SceneServices {
  public:
    virtual ~SceneServices() = default;


    // ---- playback, drums, effects and tools ----
    virtual void SofortAus(std::string_view mode) = 0;
    virtual void AllStop(std::string_view modus) = 0;
    virtual void Effektstop(std::string_view modus) = 0;
    virtual void PlayUpdate(int phase) = 0;
    virtual void WerkzeugBefehl(std::string_view befehl) = 0;
    virtual void PanReglerAufbauen(std::string_view was) = 0;
    virtual void SpurNummernZeigen() = 0;
    virtual void ZeigeDrums() = 0;
    virtual void DrumEffekteAnzeigen() = 0;
    virtual void EffektStudioInit() = 0;
    virtual void SetDrumRegler() = 0;
    // Renders every pad whose sound must be rendered again.
    virtual void CalcDrum() = 0;
    virtual void DrumPlay(std::string_view modus) = 0;
    virtual void DrumStop() = 0;

    // ---- engine word commands ----
    virtual intptr_t REffekt(std::string_view word, intptr_t value) = 0;
    virtual int32_t RDrum(std::string_view word, intptr_t value, int32_t index) = 0;
    virtual int32_t RWaveParam(int32_t id, int32_t value) = 0;

    // ---- arranger, sample list ----
    virtual void SpurenAnsichtInit(const SpurenAnsicht&) = 0;
    virtual void AlleSpurenNeu() = 0;
    virtual void ZSpuren() = 0;
    virtual void HPositionBegrenzen() = 0;
    virtual void TaktNeu() = 0;
    virtual void SButt(int32_t gruppe) = 0;
    virtual void SampleAuswahlLeeren() = 0;
    virtual void pointer(bool hourglass) = 0;

    // ---- facts kept by other parts of the program ----
    // Milliseconds of the program clock.
    virtual int64_t now() = 0;
    virtual bool Spielt() = 0;
    virtual bool RecModus() = 0;
    virtual bool StartFertig() = 0;
    virtual bool LoopSpielen() = 0;
    virtual bool ExplorerGruppe() = 0;
    // The time-stretch preview runs; cleared through endStretchPreview.
    virtual bool stretchPreview() = 0;
    virtual void endStretchPreview() = 0;
    virtual std::string EffektSampleName() = 0;
    virtual int32_t StilNummer() = 0;
    // The sound group the list shows (0..17).
    virtual int32_t currentGroup() = 0;
    virtual int32_t songTempo() = 0;
    virtual std::string MixName() = 0;
    virtual std::string padName(int32_t pad) = 0;
    virtual int32_t drumPan() = 0;
    // The bar that plays and the arranger's first and cursor bars.
    virtual int32_t playBar() = 0;
    virtual void setFirstBar(int32_t takt) = 0;
    virtual void setCursorBar(int32_t takt) = 0;
    virtual int32_t cursorBar() = 0;
    // The bar last shown by the groove matrix's bar LEDs.
    virtual void setMatrixBarShown(int32_t takt) = 0;
    virtual std::string GetEinstellung(const std::string& key) = 0;
    virtual std::string textSlot(int slot) = 0;
};

}  // namespace yx::ui::scene
