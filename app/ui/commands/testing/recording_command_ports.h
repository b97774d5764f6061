// Recording twins of the ports in command_ports.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/ui/commands/command_ports.h"
#include "app/core/testing/recording_seam.h"

namespace yx::ui::commands {

// Answers every looks query with a fixed value and records each looks command through invocation;
// no command changes what a later query returns.
class RecordingLooksPort : public LooksPort, public core::testing::RecordingSeam {
  public:
    RecordingLooksPort() : RecordingSeam("looks") {}
    // Returns 0, so no page bit is set and any test of the mask for a page fails; FakeLooks keeps
    // an adjustable mask for that reason.
    int32_t SeitenMaske() override { return 0; }
    void Plotaktiv(int32_t onr) override { invocation("Plotaktiv", std::to_string(onr)); }
    void Plotaktiv2(int32_t onr) override { invocation("Plotaktiv2", std::to_string(onr)); }
    void Plotaktiv2Schnell(int32_t onr) override { invocation("Plotaktiv2Schnell", std::to_string(onr)); }
    void PlotaktivSchnell(int32_t onr) override { invocation("PlotaktivSchnell", std::to_string(onr)); }
    void Plotpassiv(int32_t onr) override { invocation("Plotpassiv", std::to_string(onr)); }
    void PlotpassivSchnell(int32_t onr) override { invocation("PlotpassivSchnell", std::to_string(onr)); }
    void WiederherstelleFeld(int32_t onr) override { invocation("WiederherstelleFeld", std::to_string(onr)); }
    void BlendFertig() override { invocation("BlendFertig"); }
    void SzeneAktivieren(std::string_view name, int32_t modus) override {
        invocation("SzeneAktivieren", std::string(name) + "," + std::to_string(modus));
    }
    void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) override {
        invocation("AktiviereGruppe", std::to_string(onr) + "," + std::to_string(wie) + "," + std::string(modus));
    }
    void SMinus(int32_t bit) override { invocation("SMinus", std::to_string(bit)); }
    void InfoBildZeigen() override { invocation("InfoBildZeigen"); }
    void HilfeTextVerstecken() override { invocation("HilfeTextVerstecken"); }
    // Reports that no tooltip is shown, whatever was called before.
    bool tooltipShown() override { return false; }
    // Recorded under the entry name ZeichenTiefe rather than drawDepth, so a test looking for this
    // call must search for that name.
    void drawDepth(int32_t delta) override { invocation("ZeichenTiefe", std::to_string(delta)); }
    // Returns 0 for every font; the font argument is ignored.
    int32_t SchriftX(int32_t font) override { return 0; }
    bool recModus() override { return false; }
    // Records only the on flag as "1" or "0" and drops the record row; tests that need the row use
    // FakeLooks, which keeps it in recRow.
    void setRecModus(bool on, int32_t /*recordRow*/) override { invocation("RecModus", on ? "1" : "0"); }
    // The field, text and index are joined with commas: field "Name", text "Mix" and index 2 give
    // "Name,Mix,2".
    void Textanzeige(std::string_view field, const std::string& text, int32_t index) override {
        invocation("Textanzeige", std::string(field) + "," + text + "," + std::to_string(index));
    }
    // Recorded as NamenRot with "1" or "0".
    void showNamesInRed(bool on) override { invocation("NamenRot", on ? "1" : "0"); }
    void RadioGruppeSetzen(int32_t onr, int32_t first, int32_t last) override {
        invocation("RadioGruppeSetzen", std::to_string(onr) + "," + std::to_string(first) + "," + std::to_string(last));
    }
    // Recorded as ReglerSetzen with "onr,value": element 12 set to 50 gives "12,50".
    void positionSlider(int32_t onr, int32_t value) override {
        invocation("ReglerSetzen", std::to_string(onr) + "," + std::to_string(value));
    }
    void refresh() override { invocation("Refresh"); }
    void SetzeHintergrund() override { invocation("SetzeHintergrund"); }
    void matrixNameNormal() override { invocation("MatrixNameNormal"); }
};

// Window commands are recorded, while the clock, the texts, the file check and the message box
// answer fixed values.
class RecordingWindowPort : public WindowPort, public core::testing::RecordingSeam {
  public:
    RecordingWindowPort() : RecordingSeam("window") {}
    // The pointer calls are recorded under the entry names MausNormal, MausSanduhr and
    // MausRadierer.
    void normalPointer() override { invocation("MausNormal"); }
    void hourglass() override { invocation("MausSanduhr"); }
    void eraserPointer() override { invocation("MausRadierer"); }
    void minimise() override { invocation("Minimieren"); }
    void ZeigeWindow() override { invocation("ZeigeWindow"); }
    void EndeMeldung(int32_t button) override { invocation("EndeMeldung", std::to_string(button)); }
    void showHelp() override { invocation("Hilfe"); }
    void DiskMenueZeigen(int32_t menu, int32_t x, int32_t y) override {
        invocation("DiskMenueZeigen", std::to_string(menu) + "," + std::to_string(x) + "," + std::to_string(y));
    }
    void WebSeiteOeffnen(const std::string& address) override { invocation("WebSeiteOeffnen", address); }
    // Records the slot, buttons and title slot, then always answers 1, whatever buttons were
    // offered; FakeWindow makes the answer settable.
    int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) override {
        invocation("MeldungsBox", std::to_string(slot) + "," + std::to_string(buttons) + "," + std::to_string(titleSlot));
        return 1;
    }
    // Returns an empty string for every key.
    std::string text(std::string_view key) override { return {}; }
    void DLG_CloseExternal() override { invocation("DLG_CloseExternal"); }
    void pauseMs(int32_t ms) override { invocation("Pause", std::to_string(ms)); }
    // The clock stays at 0 across calls, so any elapsed time measured through it is 0.
    int64_t nowMs() override { return 0; }
    // No file ever exists here; deleteFile below only records the path and does not change this
    // answer.
    bool fileExists(const std::string& path) override { return false; }
    void deleteFile(const std::string& path) override { invocation("DateiLoeschen", path); }
};

// The bar getters answer fixed values and their setters only record, so after setCursorBar(5)
// CursorTakt still answers 0; FakeView stores them instead.
class RecordingSongViewPort : public SongViewPort, public core::testing::RecordingSeam {
  public:
    RecordingSongViewPort() : RecordingSeam("songview") {}
    int32_t CursorTakt() override { return 0; }
    void setCursorBar(int32_t bar) override { invocation("CursorTakt", std::to_string(bar)); }
    int32_t ErsterTakt() override { return 0; }
    void setFirstBar(int32_t bar) override { invocation("ErsterTakt", std::to_string(bar)); }
    // Visible bars 16, bar limit 999 and bar width 40 are the only nonzero numeric defaults of
    // this view; FakeView starts from the same numbers.
    int32_t SichtbareTakte() override { return 16; }
    int32_t MaxTakte() override { return 999; }
    int32_t ErsteSpur() override { return 0; }
    int32_t TaktBreite() override { return 40; }
    int32_t arrangerLeft() override { return 0; }
    void TaktVor() override { invocation("TaktVor"); }
    void TaktZurueck() override { invocation("TaktZurueck"); }
    void stopAutoRepeat() override { invocation("stopAutoRepeat"); }
    // Records the call and answers end bar 0.
    int32_t MixEndeBerechnen() override { invocation("MixEndeBerechnen"); return 0; }
    void HPositionBegrenzen() override { invocation("HPositionBegrenzen"); }
    void TaktNummerZeichnen(int32_t cell, int32_t mode) override {
        invocation("TaktNummerZeichnen", std::to_string(cell) + "," + std::to_string(mode));
    }
    void TaktNeu() override { invocation("TaktNeu"); }
    void AlleSpurenNeu() override { invocation("AlleSpurenNeu"); }
    void ZSpuren() override { invocation("ZSpuren"); }
    void UndoSpeichern() override { invocation("UndoSpeichern"); }
    void mixloesch(int32_t ask) override { invocation("mixloesch", std::to_string(ask)); }
    void AuswahlLoeschen() override { invocation("AuswahlLoeschen"); }
    // Recorded without any of its arguments; answers 0.
    int32_t TaktKlick(int32_t, int32_t, int32_t x, int32_t y) override { invocation("TaktKlick"); return 0; }
    void SpurenMausDown(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) override {
        // Records "x,y" and appends ",drum" for a drum-track-only press: x 30 and y 8 with
        // nurDrumSpur give "30,8,drum".
        invocation("SpurenMausDown", std::to_string(x) + "," + std::to_string(y) + (nurDrumSpur ? ",drum" : ""));
    }
    void RadiererMausDown(int32_t, int32_t, int32_t x, int32_t y) override {
        invocation("RadiererMausDown", std::to_string(x) + "," + std::to_string(y));
    }
    void SpurenMausMove(int32_t, int32_t, int32_t x, int32_t y) override { invocation("SpurenMausMove"); }
    void LoescheUnterMaus(int32_t, int32_t, int32_t x, int32_t y) override { invocation("LoescheUnterMaus"); }
    void SpurenMausUp(int32_t, int32_t, int32_t x, int32_t y, bool nurDrumSpur) override {
        // Records "drum" or an empty argument; the position is not recorded.
        invocation("SpurenMausUp", nurDrumSpur ? "drum" : "");
    }
    void SpurModusZuruecksetzen() override { invocation("SpurModusZuruecksetzen"); }
    // Recorded as PlatzierungNeu with "links,rechts,volume"; markEditedPlacement records the same
    // triple as PlatzierungMarker, so a test can tell a committed placement from a marked one.
    void commitEditedPlacement(int32_t links, int32_t rechts, int32_t volume) override {
        invocation("PlatzierungNeu", std::to_string(links) + "," + std::to_string(rechts) + "," + std::to_string(volume));
    }
    void markEditedPlacement(int32_t links, int32_t rechts, int32_t volume) override {
        invocation("PlatzierungMarker", std::to_string(links) + "," + std::to_string(rechts) + "," + std::to_string(volume));
    }
    // Recorded as RahmenAus.
    void hideFrameShape() override { invocation("RahmenAus"); }
    bool samplesSelected() override { return false; }
    void SampleAuswahlLeeren() override { invocation("SampleAuswahlLeeren"); }
    void SButtCurrent() override { invocation("SButt"); }
    bool takeListRefreshRequest() override { return false; }
    void imloe() override { invocation("imloe"); }
    void ListeHoch() override { invocation("ListeHoch"); }
    void ListeRunter() override { invocation("ListeRunter"); }
    // Recorded without arguments; answers 0.
    int32_t SampleKlick(int32_t, int32_t, int32_t x, int32_t y) override { invocation("SampleKlick"); return 0; }
    bool sampiVisible() override { return false; }
    void SampiAus() override { invocation("SampiAus"); }
    void SampleDrop(int32_t, int32_t, int32_t x, int32_t y) override { invocation("SampleDrop"); }
    void SampiBewegen(int32_t, int32_t, int32_t x, int32_t y) override { invocation("SampiBewegen"); }
    bool IsDragging() override { return false; }
    void StarteSampleDrag(const std::string& name) override { invocation("StarteSampleDrag", name); }
    void DropEreignis(int32_t x, int32_t y) override { invocation("DropEreignis"); }
    int32_t GeklickteTaktZelle() override { return 0; }
    // These two calls record nothing, so their absence from the log says nothing about whether
    // they ran.
    void clearClickedBarCell() override {}
    void clearPressTrims() override {}
};

// Sound commands are recorded; the mode, path and name queries answer false, 0 or empty.
class RecordingSoundPort : public SoundPort, public core::testing::RecordingSeam {
  public:
    RecordingSoundPort() : RecordingSeam("sound") {}
    void LadeMetro() override { invocation("LadeMetro"); }
    void DrumRec(int32_t mode) override { invocation("DrumRec", std::to_string(mode)); }
    void RecZeichne(int32_t x, int32_t row) override {
        invocation("RecZeichne", std::to_string(x) + "," + std::to_string(row));
    }
    // The mode is passed to invocation unchanged as the argument.
    void Effektstop(std::string_view mode) override { invocation("Effektstop", mode); }
    void TimeEffektSave(std::string_view mode) override { invocation("TimeEffektSave", mode); }
    std::string recordTarget() override { return {}; }
    // A negative handle is refused with false and leaves no entry; any other is recorded and
    // accepted: -1 gives false and nothing logged, 4 gives "SetRegler" with "4" and true.
    bool SetRegler(int32_t handle) override {
        if (handle < 0) return false;
        invocation("SetRegler", std::to_string(handle));
        return true;
    }
    // Only the bar is recorded; the mode is dropped.
    void GetTaktLeds(int32_t bar, int32_t mode) override { invocation("GetTaktLeds", std::to_string(bar)); }
    void PlayMatrix() override { invocation("PlayMatrix"); }
    int32_t DrumTextKlick(int32_t, int32_t, int32_t x, int32_t y) override { invocation("DrumTextKlick"); return 0; }
    void SampleVorhoeren() override { invocation("SampleVorhoeren"); }
    // Answers false without recording; FakeSound records this question and answers its pending
    // flag.
    bool KonvertFrage() override { return false; }
    bool conversionPending() override { return false; }
    // Recorded under the entry name SetVimsaSample, the same name RecordingReleasePort gives its
    // SetVimsaSample.
    void handHyperSampleAgain() override { invocation("SetVimsaSample"); }
    // Recorded as StapelAus; clearEditDelay below is recorded as SEVerzoegerungAus.
    void clearStretchBatch() override { invocation("StapelAus"); }
    std::string EffektSampleName() override { return {}; }
    void clearEditDelay() override { invocation("SEVerzoegerungAus"); }
    bool scratchOn() override { return false; }
    bool hyperOn() override { return false; }
    std::string AufnahmeTemp() override { return {}; }
    int32_t mixerScroll() override { return 0; }
};

// The press, move and release calls on the widgets answer fixed values and leave no entry.
class RecordingWidgetInput : public WidgetInput, public core::testing::RecordingSeam {
  public:
    RecordingWidgetInput() : RecordingSeam("widgets") {}
    // MouseDown, MouseMove and MouseUp answer -1 and record nothing; the SE mouse calls answer 0
    // and the matrix calls -1.
    int16_t MouseDown(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MouseMove(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MouseUp(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    // Records the handle and answers 0.
    int32_t ReglerClose(int32_t handle) override { invocation("ReglerClose", std::to_string(handle)); return 0; }
    void SEDraw(int32_t mode) override { invocation("SEDraw", std::to_string(mode)); }
    int16_t SEMouseDown(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int16_t SEMouseMove(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int16_t SEMouseUp(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t SEGetLinks() override { return 0; }
    int32_t SEGetRechts() override { return 0; }
    int32_t SEGetVolume() override { return 0; }
    int16_t MatrixMouseDown(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MatrixMouseMove(int32_t, int32_t, int32_t, int32_t) override { return -1; }
};

}  // namespace yx::ui::commands
