// The neighbours the object commands and the mouse routing call. Each is a seam: until its
// subsystem fills it, every call does nothing and is recorded (tests read the order from
// one call log), and answers the neutral value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/seam.h"

namespace yx::ui::commands {

// The page engine: page mask, element looks, page switching, groups and the tooltip.
class LooksPort : public core::Seam {
  public:
    LooksPort() : Seam("looks") {}

    // SeitenMaske: the bits of the pages shown.
    virtual int32_t SeitenMaske() { return 0; }
    virtual void Plotaktiv(int32_t onr) { invocation("Plotaktiv", std::to_string(onr)); }
    virtual void Plotaktiv2(int32_t onr) { invocation("Plotaktiv2", std::to_string(onr)); }
    virtual void Plotaktiv2Schnell(int32_t onr) { invocation("Plotaktiv2Schnell", std::to_string(onr)); }
    virtual void PlotaktivSchnell(int32_t onr) { invocation("PlotaktivSchnell", std::to_string(onr)); }
    virtual void Plotpassiv(int32_t onr) { invocation("Plotpassiv", std::to_string(onr)); }
    virtual void PlotpassivSchnell(int32_t onr) { invocation("PlotpassivSchnell", std::to_string(onr)); }
    virtual void WiederherstelleFeld(int32_t onr) { invocation("WiederherstelleFeld", std::to_string(onr)); }
    virtual void BlendFertig() { invocation("BlendFertig"); }
    // modus 0 opens (or closes an overlay by its button's state), 2 closes.
    virtual void SzeneAktivieren(std::string_view name, int32_t modus) {
        invocation("SzeneAktivieren", std::string(name) + "," + std::to_string(modus));
    }
    virtual void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) {
        invocation("AktiviereGruppe", std::to_string(onr) + "," + std::to_string(wie) + "," + std::string(modus));
    }
    virtual void SMinus(int32_t bit) { invocation("SMinus", std::to_string(bit)); }
    virtual void InfoBildZeigen() { invocation("InfoBildZeigen"); }
    virtual void HilfeTextVerstecken() { invocation("HilfeTextVerstecken"); }
    // The tooltip picture is shown (its left edge is greater than -3000).
    virtual bool tooltipShown() { return false; }
    // ZeichenTiefe + 1 / - 1.
    virtual void drawDepth(int32_t delta) { invocation("ZeichenTiefe", std::to_string(delta)); }
    // SchriftX of a font in the current column.
    virtual int32_t SchriftX(int32_t font) { return 0; }
    // RecModus of the page engine.
    virtual bool recModus() { return false; }
    virtual void setRecModus(bool on) { invocation("RecModus", on ? "1" : "0"); }
    // A display field's text (index: the field's row, e.g. the pad).
    virtual void Textanzeige(std::string_view field, const std::string& text, int32_t index = 0) {
        invocation("Textanzeige", std::string(field) + "," + text + "," + std::to_string(index));
    }
    // NamenRot: the next name fields are drawn red.
    virtual void setNamenRot(bool on) { invocation("NamenRot", on ? "1" : "0"); }
    // Lights onr and darkens the rest of first..last.
    virtual void RadioGruppeSetzen(int32_t onr, int32_t first, int32_t last) {
        invocation("RadioGruppeSetzen", std::to_string(onr) + "," + std::to_string(first) + "," + std::to_string(last));
    }
    // Positions a slider element at a value by the page engine's slider rule.
    virtual void positionSlider(int32_t onr, int32_t value) {
        invocation("ReglerSetzen", std::to_string(onr) + "," + std::to_string(value));
    }
    // The window is updated at once.
    virtual void refresh() { invocation("Refresh"); }
    // The arranger's background picture is set again from the settings.
    virtual void SetzeHintergrund() { invocation("SetzeHintergrund"); }
    // A highlighted matrix name field is drawn normally again and forgotten.
    virtual void matrixNameNormal() { invocation("MatrixNameNormal"); }
};

// The main window and the program's windows, menus and boxes.
class WindowPort : public core::Seam {
  public:
    WindowPort() : Seam("window") {}

    virtual void normalPointer() { invocation("MausNormal"); }
    virtual void hourglass() { invocation("MausSanduhr"); }
    virtual void eraserPointer() { invocation("MausRadierer"); }
    virtual void minimise() { invocation("Minimieren"); }
    virtual void ZeigeWindow() { invocation("ZeigeWindow"); }
    virtual void EndeMeldung(int32_t button) { invocation("EndeMeldung", std::to_string(button)); }
    virtual void showHelp() { invocation("Hilfe"); }
    virtual void DiskMenueZeigen(int32_t menu, int32_t x, int32_t y) {
        invocation("DiskMenueZeigen", std::to_string(menu) + "," + std::to_string(x) + "," + std::to_string(y));
    }
    virtual void WebSeiteOeffnen(const std::string& address) { invocation("WebSeiteOeffnen", address); }
    // The program's message box: the answer (6 Yes, 7 No, 1 OK).
    virtual int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) {
        invocation("MeldungsBox", std::to_string(slot) + "," + std::to_string(buttons) + "," + std::to_string(titleSlot));
        return 1;
    }
    // The language text of a key ("S_WWWYAXO").
    virtual std::string text(std::string_view key) { return {}; }
    virtual void DLG_CloseExternal() { invocation("DLG_CloseExternal"); }
    virtual void pauseMs(int32_t ms) { invocation("Pause", std::to_string(ms)); }
    virtual int64_t nowMs() { return 0; }
    // Whether a file exists (through the path service).
    virtual bool fileExists(const std::string& path) { return false; }
    virtual void deleteFile(const std::string& path) { invocation("DateiLoeschen", path); }
};

// The arranger, the song's bar position, the sample list and the sample drag.
class SongViewPort : public core::Seam {
  public:
    SongViewPort() : Seam("songview") {}

    virtual int32_t CursorTakt() { return 0; }
    virtual void setCursorTakt(int32_t bar) { invocation("CursorTakt", std::to_string(bar)); }
    virtual int32_t ErsterTakt() { return 0; }
    virtual void setErsterTakt(int32_t bar) { invocation("ErsterTakt", std::to_string(bar)); }
    virtual int32_t SichtbareTakte() { return 16; }
    virtual int32_t MaxTakte() { return 999; }
    virtual int32_t ErsteSpur() { return 0; }
    virtual int32_t TaktBreite() { return 40; }
    virtual int32_t arrangerLeft() { return 0; }

    virtual void TaktVor() { invocation("TaktVor"); }
    virtual void TaktZurueck() { invocation("TaktZurueck"); }
    // The end bar of the song.
    virtual int32_t MixEndeBerechnen() { invocation("MixEndeBerechnen"); return 0; }
    virtual void HPositionBegrenzen() { invocation("HPositionBegrenzen"); }
    virtual void TaktNummerZeichnen(int32_t cell, int32_t mode) {
        invocation("TaktNummerZeichnen", std::to_string(cell) + "," + std::to_string(mode));
    }
    virtual void TaktNeu() { invocation("TaktNeu"); }
    virtual void AlleSpurenNeu() { invocation("AlleSpurenNeu"); }
    virtual void ZSpuren() { invocation("ZSpuren"); }
    virtual void UndoSpeichern() { invocation("UndoSpeichern"); }
    virtual void mixloesch(int32_t ask) { invocation("mixloesch", std::to_string(ask)); }
    virtual void AuswahlLoeschen() { invocation("AuswahlLoeschen"); }

    // Arranger presses, moves and releases (window coordinates).
    virtual int32_t TaktKlick(int32_t, int32_t, int32_t x, int32_t y) { invocation("TaktKlick"); return 0; }
    virtual void SpurenMausDown(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) {
        invocation("SpurenMausDown", std::to_string(x) + "," + std::to_string(y) + (nurDrumSpur ? ",drum" : ""));
    }
    virtual void RadiererMausDown(int32_t, int32_t, int32_t x, int32_t y) {
        invocation("RadiererMausDown", std::to_string(x) + "," + std::to_string(y));
    }
    virtual void SpurenMausMove(int32_t, int32_t, int32_t x, int32_t y) { invocation("SpurenMausMove"); }
    virtual void LoescheUnterMaus(int32_t, int32_t, int32_t x, int32_t y) { invocation("LoescheUnterMaus"); }
    virtual void SpurenMausUp(int32_t, int32_t, int32_t x, int32_t y, bool nurDrumSpur) {
        invocation("SpurenMausUp", nurDrumSpur ? "drum" : "");
    }
    virtual void SpurModusZuruecksetzen() { invocation("SpurModusZuruecksetzen"); }
    // Commits the sample edit view's placement (its new left, right and volume).
    virtual void commitEditedPlacement(int32_t links, int32_t rechts, int32_t volume) {
        invocation("PlatzierungNeu", std::to_string(links) + "," + std::to_string(rechts) + "," + std::to_string(volume));
    }
    virtual void markEditedPlacement(int32_t links, int32_t rechts, int32_t volume) {
        invocation("PlatzierungMarker", std::to_string(links) + "," + std::to_string(rechts) + "," + std::to_string(volume));
    }
    virtual void hideFrameShape() { invocation("RahmenAus"); }

    // The sample list.
    virtual bool samplesSelected() { return false; }
    virtual void SampleAuswahlLeeren() { invocation("SampleAuswahlLeeren"); }
    virtual void SButtCurrent() { invocation("SButt"); }
    virtual bool takeListRefreshRequest() { return false; }
    virtual void imloe() { invocation("imloe"); }
    virtual void ListeHoch() { invocation("ListeHoch"); }
    virtual void ListeRunter() { invocation("ListeRunter"); }
    virtual int32_t SampleKlick(int32_t, int32_t, int32_t x, int32_t y) { invocation("SampleKlick"); return 0; }
    virtual int32_t KontextKlick(int32_t, int32_t, int32_t x, int32_t y) { invocation("KontextKlick"); return 0; }

    // The sample drag picture.
    virtual bool sampiVisible() { return false; }
    virtual void SampiAus() { invocation("SampiAus"); }
    virtual void SampleDrop(int32_t, int32_t, int32_t x, int32_t y) { invocation("SampleDrop"); }
    virtual void SampiBewegen(int32_t, int32_t, int32_t x, int32_t y) { invocation("SampiBewegen"); }
    // The drag window is dragging; starting a drag from outside data.
    virtual bool IsDragging() { return false; }
    virtual void StarteSampleDrag(const std::string& name) { invocation("StarteSampleDrag", name); }
    virtual void DropEreignis(int32_t x, int32_t y) { invocation("DropEreignis"); }
    // The bar cell (1-based) the last press chose on the ruler, 0 when none; cleared by each press.
    virtual int32_t GeklickteTaktZelle() { return 0; }
    virtual void clearGeklickteTaktZelle() {}
    // The placement the sample edit view shows takes new trims; the press's trims are dropped.
    virtual void clearPressTrims() {}
};

// Playback-side procedures the commands call beyond the playback seam: recording, the
// metronome, the drum machine, the effect preview and the sliders.
class SoundPort : public core::Seam {
  public:
    SoundPort() : Seam("sound") {}

    virtual void LadeMetro() { invocation("LadeMetro"); }
    virtual void DrumRec(int32_t mode) { invocation("DrumRec", std::to_string(mode)); }
    virtual void RecZeichne(int32_t x, int32_t row) {
        invocation("RecZeichne", std::to_string(x) + "," + std::to_string(row));
    }
    virtual void Effektstop(std::string_view mode) { invocation("Effektstop", mode); }
    virtual void TimeEffektSave(std::string_view mode) { invocation("TimeEffektSave", mode); }
    // The take file a track recording writes to.
    virtual std::string recordTarget() { return {}; }
    // Applies a slider's value: false when the handle is negative.
    virtual bool SetRegler(int32_t handle) {
        if (handle < 0) return false;
        invocation("SetRegler", std::to_string(handle));
        return true;
    }
    virtual void GetTaktLeds(int32_t bar, int32_t mode) { invocation("GetTaktLeds", std::to_string(bar)); }
    virtual void PlayMatrix() { invocation("PlayMatrix"); }
    virtual int32_t DrumTextKlick(int32_t, int32_t, int32_t x, int32_t y) { invocation("DrumTextKlick"); return 0; }
    virtual void SampleVorhoeren() { invocation("SampleVorhoeren"); }
    // A pending tempo-conversion question: asked now; true while it stays pending.
    virtual bool KonvertFrage() { return false; }
    virtual bool conversionPending() { return false; }
    // Clears the visualiser's recording flag.
    virtual void stopVisualiserRecording() { invocation("AnimatorAufnahmeAus"); }
    // Hands the Hyper tool the sample handed to it before, if any.
    virtual void handHyperSampleAgain() { invocation("SetVimsaSample"); }
    // The time-stretch page's batch mode is cleared.
    virtual void clearStretchBatch() { invocation("StapelAus"); }
    // The effect sample's name, trimmed.
    virtual std::string EffektSampleName() { return {}; }
    // The sample edit view's delay counter is cleared.
    virtual void clearEditDelay() { invocation("SEVerzoegerungAus"); }
    // The scratch tool is on.
    virtual bool scratchOn() { return false; }
    // The engine's temporary record file.
    virtual std::string AufnahmeTemp() { return {}; }
    // The first visible channel of the mixer page.
    virtual int32_t mixerScroll() { return 0; }
};

// The main window's widget object as the routing uses it: sliders, the sample edit view and
// the LED matrix; window coordinates; -1 or 0 when nothing was hit.
class WidgetInput : public core::Seam {
  public:
    WidgetInput() : Seam("widgets") {}

    virtual int16_t MouseDown(int32_t, int32_t, int32_t, int32_t) { return -1; }
    virtual int16_t MouseMove(int32_t, int32_t, int32_t, int32_t) { return -1; }
    virtual int16_t MouseUp(int32_t, int32_t, int32_t, int32_t) { return -1; }
    virtual int32_t ReglerClose(int32_t handle) { invocation("ReglerClose", std::to_string(handle)); return 0; }
    virtual void SEDraw(int32_t mode) { invocation("SEDraw", std::to_string(mode)); }
    virtual int16_t SEMouseDown(int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int16_t SEMouseMove(int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int16_t SEMouseUp(int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t SEGetLinks() { return 0; }
    virtual int32_t SEGetRechts() { return 0; }
    virtual int32_t SEGetVolume() { return 0; }
    virtual int16_t MatrixMouseDown(int32_t, int32_t, int32_t, int32_t) { return -1; }
    virtual int16_t MatrixMouseMove(int32_t, int32_t, int32_t, int32_t) { return -1; }
};

}  // namespace yx::ui::commands
