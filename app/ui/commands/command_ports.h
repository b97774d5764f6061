// The neighbours the object commands and the mouse routing call. Each is a seam: until its
// subsystem fills it, every call does nothing and is recorded (tests read the order from
// one call log), and answers the neutral value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>


namespace yx::ui::commands {

// The page engine: page mask, element looks, page switching, groups and the tooltip.
class LooksPort {
  public:
    virtual ~LooksPort() = default;


    // SeitenMaske: the bits of the pages shown.
    virtual int32_t SeitenMaske() = 0;
    virtual void Plotaktiv(int32_t onr) = 0;
    virtual void Plotaktiv2(int32_t onr) = 0;
    virtual void Plotaktiv2Schnell(int32_t onr) = 0;
    virtual void PlotaktivSchnell(int32_t onr) = 0;
    virtual void Plotpassiv(int32_t onr) = 0;
    virtual void PlotpassivSchnell(int32_t onr) = 0;
    virtual void WiederherstelleFeld(int32_t onr) = 0;
    virtual void BlendFertig() = 0;
    // modus 0 opens (or closes an overlay by its button's state), 2 closes.
    virtual void SzeneAktivieren(std::string_view name, int32_t modus) = 0;
    virtual void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) = 0;
    virtual void SMinus(int32_t bit) = 0;
    virtual void InfoBildZeigen() = 0;
    virtual void HilfeTextVerstecken() = 0;
    // The tooltip picture is shown (its left edge is greater than -3000).
    virtual bool tooltipShown() = 0;
    // ZeichenTiefe + 1 / - 1.
    virtual void drawDepth(int32_t delta) = 0;
    // SchriftX of a font in the current column.
    virtual int32_t SchriftX(int32_t font) = 0;
    // RecModus of the page engine.
    virtual bool recModus() = 0;
    // recordRow: the commands' record row (AufnahmeZeile; 16 the drum track) the take goes to.
    virtual void setRecModus(bool on, int32_t recordRow) = 0;
    // A display field's text (index: the field's row, e.g. the pad).
    virtual void Textanzeige(std::string_view field, const std::string& text, int32_t index = 0) = 0;
    // NamenRot: the next name fields are drawn red.
    virtual void showNamesInRed(bool on) = 0;
    // Lights onr and darkens the rest of first..last.
    virtual void RadioGruppeSetzen(int32_t onr, int32_t first, int32_t last) = 0;
    // Positions a slider element at a value by the page engine's slider rule.
    virtual void positionSlider(int32_t onr, int32_t value) = 0;
    // The window is updated at once.
    virtual void refresh() = 0;
    // The arranger's background picture is set again from the settings.
    virtual void SetzeHintergrund() = 0;
    // A highlighted matrix name field is drawn normally again and forgotten.
    virtual void matrixNameNormal() = 0;
};

// The main window and the program's windows, menus and boxes.
class WindowPort {
  public:
    virtual ~WindowPort() = default;


    virtual void normalPointer() = 0;
    virtual void hourglass() = 0;
    virtual void eraserPointer() = 0;
    virtual void minimise() = 0;
    virtual void ZeigeWindow() = 0;
    virtual void EndeMeldung(int32_t button) = 0;
    virtual void showHelp() = 0;
    virtual void DiskMenueZeigen(int32_t menu, int32_t x, int32_t y) = 0;
    virtual void WebSeiteOeffnen(const std::string& address) = 0;
    // The program's message box: the answer (6 Yes, 7 No, 1 OK).
    virtual int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) = 0;
    // The language text of a key ("S_WWWYAXO").
    virtual std::string text(std::string_view key) = 0;
    virtual void DLG_CloseExternal() = 0;
    virtual void pauseMs(int32_t ms) = 0;
    virtual int64_t nowMs() = 0;
    // Whether a file exists (through the path service).
    virtual bool fileExists(const std::string& path) = 0;
    virtual void deleteFile(const std::string& path) = 0;
};

// The arranger, the song's bar position, the sample list and the sample drag.
class SongViewPort {
  public:
    virtual ~SongViewPort() = default;


    virtual int32_t CursorTakt() = 0;
    virtual void setCursorBar(int32_t bar) = 0;
    virtual int32_t ErsterTakt() = 0;
    virtual void setFirstBar(int32_t bar) = 0;
    virtual int32_t SichtbareTakte() = 0;
    virtual int32_t MaxTakte() = 0;
    virtual int32_t ErsteSpur() = 0;
    virtual int32_t TaktBreite() = 0;
    virtual int32_t arrangerLeft() = 0;

    virtual void TaktVor() = 0;
    virtual void TaktZurueck() = 0;
    // Ends the auto-repeat of the bar-step and list-scroll buttons.
    virtual void stopAutoRepeat() = 0;
    // The end bar of the song.
    virtual int32_t MixEndeBerechnen() = 0;
    virtual void HPositionBegrenzen() = 0;
    virtual void TaktNummerZeichnen(int32_t cell, int32_t mode) = 0;
    virtual void TaktNeu() = 0;
    virtual void AlleSpurenNeu() = 0;
    virtual void ZSpuren() = 0;
    virtual void UndoSpeichern() = 0;
    virtual void mixloesch(int32_t ask) = 0;
    virtual void AuswahlLoeschen() = 0;

    // Arranger presses, moves and releases (window coordinates).
    virtual int32_t TaktKlick(int32_t, int32_t, int32_t x, int32_t y) = 0;
    virtual void SpurenMausDown(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) = 0;
    virtual void RadiererMausDown(int32_t, int32_t, int32_t x, int32_t y) = 0;
    virtual void SpurenMausMove(int32_t, int32_t, int32_t x, int32_t y) = 0;
    virtual void LoescheUnterMaus(int32_t, int32_t, int32_t x, int32_t y) = 0;
    virtual void SpurenMausUp(int32_t, int32_t, int32_t x, int32_t y, bool nurDrumSpur) = 0;
    virtual void SpurModusZuruecksetzen() = 0;
    // Commits the sample edit view's placement (its new left, right and volume).
    virtual void commitEditedPlacement(int32_t links, int32_t rechts, int32_t volume) = 0;
    virtual void markEditedPlacement(int32_t links, int32_t rechts, int32_t volume) = 0;
    virtual void hideFrameShape() = 0;

    // The sample list.
    virtual bool samplesSelected() = 0;
    virtual void SampleAuswahlLeeren() = 0;
    virtual void SButtCurrent() = 0;
    virtual bool takeListRefreshRequest() = 0;
    virtual void imloe() = 0;
    virtual void ListeHoch() = 0;
    virtual void ListeRunter() = 0;
    virtual int32_t SampleKlick(int32_t, int32_t, int32_t x, int32_t y) = 0;

    // The sample drag picture.
    virtual bool sampiVisible() = 0;
    virtual void SampiAus() = 0;
    virtual void SampleDrop(int32_t, int32_t, int32_t x, int32_t y) = 0;
    virtual void SampiBewegen(int32_t, int32_t, int32_t x, int32_t y) = 0;
    // The drag window is dragging; starting a drag from outside data.
    virtual bool IsDragging() = 0;
    virtual void StarteSampleDrag(const std::string& name) = 0;
    virtual void DropEreignis(int32_t x, int32_t y) = 0;
    // The bar cell (1-based) the last press chose on the ruler, 0 when none; cleared by each press.
    virtual int32_t GeklickteTaktZelle() = 0;
    virtual void clearClickedBarCell() = 0;
    // The placement the sample edit view shows takes new trims; the press's trims are dropped.
    virtual void clearPressTrims() = 0;
};

// Playback-side procedures the commands call beyond the playback seam: recording, the
// metronome, the drum machine, the effect preview and the sliders.
class SoundPort {
  public:
    virtual ~SoundPort() = default;


    virtual void LadeMetro() = 0;
    virtual void DrumRec(int32_t mode) = 0;
    virtual void RecZeichne(int32_t x, int32_t row) = 0;
    virtual void Effektstop(std::string_view mode) = 0;
    virtual void TimeEffektSave(std::string_view mode) = 0;
    // The take file a track recording writes to.
    virtual std::string recordTarget() = 0;
    // Applies a slider's value: false when the handle is negative.
    virtual bool SetRegler(int32_t handle) = 0;
    virtual void GetTaktLeds(int32_t bar, int32_t mode) = 0;
    virtual void PlayMatrix() = 0;
    virtual int32_t DrumTextKlick(int32_t, int32_t, int32_t x, int32_t y) = 0;
    virtual void SampleVorhoeren() = 0;
    // A pending tempo-conversion question: asked now; true while it stays pending.
    virtual bool KonvertFrage() = 0;
    virtual bool conversionPending() = 0;
    // Hands the Hyper tool the sample handed to it before, if any.
    virtual void handHyperSampleAgain() = 0;
    // The time-stretch page's batch mode is cleared.
    virtual void clearStretchBatch() = 0;
    // The effect sample's name, trimmed.
    virtual std::string EffektSampleName() = 0;
    // The sample edit view's delay counter is cleared.
    virtual void clearEditDelay() = 0;
    // The scratch tool is on.
    virtual bool scratchOn() = 0;
    // The Hyper's window is shown.
    virtual bool hyperOn() = 0;
    // The engine's temporary record file.
    virtual std::string AufnahmeTemp() = 0;
    // The first visible channel of the mixer page.
    virtual int32_t mixerScroll() = 0;
};

// The main window's widget object as the routing uses it: sliders, the sample edit view and
// the LED matrix; window coordinates; -1 or 0 when nothing was hit.
class WidgetInput {
  public:
    virtual ~WidgetInput() = default;


    virtual int16_t MouseDown(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int16_t MouseMove(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int16_t MouseUp(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int32_t ReglerClose(int32_t handle) = 0;
    virtual void SEDraw(int32_t mode) = 0;
    virtual int16_t SEMouseDown(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int16_t SEMouseMove(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int16_t SEMouseUp(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int32_t SEGetLinks() = 0;
    virtual int32_t SEGetRechts() = 0;
    virtual int32_t SEGetVolume() = 0;
    virtual int16_t MatrixMouseDown(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int16_t MatrixMouseMove(int32_t, int32_t, int32_t, int32_t) = 0;
};

}  // namespace yx::ui::commands
