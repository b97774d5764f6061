// The object commands' ports over the program's parts, one adapter per port. What the routing,
// the release commands and the adapters share (the preview sample, the effect sample name)
// lives in InputMemory, made before all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/main/input_binding.h"
#include "app/ui/commands/command_ports.h"
#include "app/ui/commands/input_words.h"
#include "app/ui/commands/rack_ports.h"
#include "app/ui/commands/release_commands.h"
#include "app/ui/input/key_routing.h"

namespace yx::song::ui {
class ArrangerView;
class MixCommands;
class SampleList;
class SampleTakes;
}  // namespace yx::song::ui
namespace yx::song {
class ArrangerEditor;
}
namespace yx::playback {
class DrumsPort;
class DrumRecordingPort;
class Previews;
}  // namespace yx::playback

namespace yx::app {

class MediaForms;
class PlayingParts;
class RackBinding;

// What the ports remember between commands: the sample last handed to the Hyper tool (handed
// again when the tool opens), the time-stretch page's batch mode (several list samples were
// dragged onto it) and how the web archive was opened; and the words the mouse routing, the
// keyboard routing and the release commands share with the ports.
struct InputMemory {
    ui::commands::InputWords words;
    std::string hyperSample;
    bool stretchBatch = false;
    bool archiveOpenedByButton = false;  // opened by its button, not from the web menu
    // The drop being handled, whose items the drag window takes; null between drops.
    const gui::DropData* pendingDrop = nullptr;
};

// The accessors the adapters share. The arranger view exists from the composition on; the
// song model's parts answer nullptr while they do not exist yet (the mix commands and the
// list until the song model).
class InputReach {
  public:
    InputReach(const InputParts& parts, InputMemory& memory) : p(parts), m(memory) {}
    const InputParts p;
    InputMemory& m;

    song::ui::ArrangerView& view() const;
    song::ui::SampleList& list() const;
    song::ui::MixCommands& mixes() const;
    song::ArrangerEditor& editor() const;
    // The parts made at the engine's first AInit: the input reaches the commands only once the
    // engine has started (InputBinding), so they are there.
    PlayingParts& playing() const;
    song::ui::SampleTakes& takes() const;
    playback::DrumsPort& drums() const;
    playback::Previews& previews() const;
    playback::DrumRecordingPort& recording() const;
    RackBinding& rack() const;
    MediaForms& media() const;
};

// The main window, boxes and files.
class WindowAdapter final : public ui::commands::WindowPort, private InputReach {
  public:
    WindowAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    void normalPointer() override;
    void hourglass() override;
    void eraserPointer() override;
    void minimise() override;
    void ZeigeWindow() override;
    void EndeMeldung(int32_t button) override;
    void showHelp() override;
    void DiskMenueZeigen(int32_t menu, int32_t x, int32_t y) override;
    void WebSeiteOeffnen(const std::string& address) override;
    int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) override;
    std::string text(std::string_view key) override;
    void DLG_CloseExternal() override;
    void pauseMs(int32_t ms) override;
    int64_t nowMs() override;
    bool fileExists(const std::string& path) override;
    void deleteFile(const std::string& path) override;
};

// The page engine: the page mask, the element looks, page switching, groups and fields.
class LooksAdapter final : public ui::commands::LooksPort, private InputReach {
  public:
    LooksAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    int32_t SeitenMaske() override;
    void Plotaktiv(int32_t onr) override;
    void Plotaktiv2(int32_t onr) override;
    void Plotaktiv2Schnell(int32_t onr) override;
    void PlotaktivSchnell(int32_t onr) override;
    void Plotpassiv(int32_t onr) override;
    void PlotpassivSchnell(int32_t onr) override;
    void WiederherstelleFeld(int32_t onr) override;
    void BlendFertig() override;
    void SzeneAktivieren(std::string_view name, int32_t modus) override;
    void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) override;
    void SMinus(int32_t bit) override;
    void InfoBildZeigen() override;
    void HilfeTextVerstecken() override;
    bool tooltipShown() override;
    void drawDepth(int32_t delta) override;
    int32_t SchriftX(int32_t font) override;
    bool recModus() override;
    void setRecModus(bool on, int32_t recordRow) override;
    void Textanzeige(std::string_view field, const std::string& text, int32_t index) override;
    void showNamesInRed(bool on) override;
    void RadioGruppeSetzen(int32_t onr, int32_t first, int32_t last) override;
    void positionSlider(int32_t onr, int32_t value) override;
    void refresh() override;
    void SetzeHintergrund() override;
    void matrixNameNormal() override;

  private:
    // The matrix name field last drawn red, with its text: drawn normally again on a release
    // outside every element.
    struct RedName {
        int32_t index = 0;
        std::string text;
    };
    std::optional<RedName> redMatrixName_;
};

// The main window's widget object: sliders, the sample edit view and the LED matrix.
class WidgetAdapter final : public ui::commands::WidgetInput, private InputReach {
  public:
    WidgetAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    int16_t MouseDown(int32_t b, int32_t s, int32_t x, int32_t y) override;
    int16_t MouseMove(int32_t b, int32_t s, int32_t x, int32_t y) override;
    int16_t MouseUp(int32_t b, int32_t s, int32_t x, int32_t y) override;
    int32_t ReglerClose(int32_t h) override;
    void SEDraw(int32_t mode) override;
    int16_t SEMouseDown(int32_t b, int32_t s, int32_t x, int32_t y) override;
    int16_t SEMouseMove(int32_t b, int32_t s, int32_t x, int32_t y) override;
    int16_t SEMouseUp(int32_t b, int32_t s, int32_t x, int32_t y) override;
    int32_t SEGetLinks() override;
    int32_t SEGetRechts() override;
    int32_t SEGetVolume() override;
    int16_t MatrixMouseDown(int32_t b, int32_t s, int32_t x, int32_t y) override;
    int16_t MatrixMouseMove(int32_t b, int32_t s, int32_t x, int32_t y) override;
};

// The arranger view, the song's bar position, the sample list, the editing and the drag.
class SongViewAdapter final : public ui::commands::SongViewPort, private InputReach {
  public:
    SongViewAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    int32_t CursorTakt() override;
    void setCursorBar(int32_t bar) override;
    int32_t ErsterTakt() override;
    void setFirstBar(int32_t bar) override;
    int32_t SichtbareTakte() override;
    int32_t MaxTakte() override;
    int32_t ErsteSpur() override;
    int32_t TaktBreite() override;
    int32_t arrangerLeft() override;
    void TaktVor() override;
    void TaktZurueck() override;
    int32_t MixEndeBerechnen() override;
    void HPositionBegrenzen() override;
    void TaktNummerZeichnen(int32_t cell, int32_t mode) override;
    void TaktNeu() override;
    void AlleSpurenNeu() override;
    void ZSpuren() override;
    void UndoSpeichern() override;
    void mixloesch(int32_t ask) override;
    void AuswahlLoeschen() override;
    int32_t TaktKlick(int32_t b, int32_t s, int32_t x, int32_t y) override;
    void SpurenMausDown(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) override;
    void RadiererMausDown(int32_t b, int32_t s, int32_t x, int32_t y) override;
    void SpurenMausMove(int32_t b, int32_t s, int32_t x, int32_t y) override;
    void LoescheUnterMaus(int32_t b, int32_t s, int32_t x, int32_t y) override;
    void SpurenMausUp(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) override;
    void SpurModusZuruecksetzen() override;
    void stopAutoRepeat() override;
    void commitEditedPlacement(int32_t left, int32_t right, int32_t volume) override;
    void markEditedPlacement(int32_t left, int32_t right, int32_t volume) override;
    void hideFrameShape() override;
    bool samplesSelected() override;
    void SampleAuswahlLeeren() override;
    void SButtCurrent() override;
    bool takeListRefreshRequest() override;
    void imloe() override;
    void ListeHoch() override;
    void ListeRunter() override;
    int32_t SampleKlick(int32_t b, int32_t s, int32_t x, int32_t y) override;
    bool sampiVisible() override;
    void SampiAus() override;
    void SampleDrop(int32_t b, int32_t s, int32_t x, int32_t y) override;
    void SampiBewegen(int32_t b, int32_t s, int32_t x, int32_t y) override;
    bool IsDragging() override;
    void StarteSampleDrag(const std::string& name) override;
    void DropEreignis(int32_t x, int32_t y) override;
    int32_t GeklickteTaktZelle() override;
    void clearClickedBarCell() override;
    void clearPressTrims() override;

};

// Playback-side procedures beyond the playback service: recording, metronome, drums,
// previews, sliders and the stretch batch.
class SoundAdapter final : public ui::commands::SoundPort, private InputReach {
  public:
    SoundAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    void LadeMetro() override;
    void DrumRec(int32_t mode) override;
    void RecZeichne(int32_t x, int32_t row) override;
    void Effektstop(std::string_view mode) override;
    void TimeEffektSave(std::string_view mode) override;
    std::string recordTarget() override;
    bool SetRegler(int32_t handle) override;
    void GetTaktLeds(int32_t bar, int32_t mode) override;
    void PlayMatrix() override;
    int32_t DrumTextKlick(int32_t b, int32_t s, int32_t x, int32_t y) override;
    void SampleVorhoeren() override;
    bool KonvertFrage() override;
    bool conversionPending() override;
    void handHyperSampleAgain() override;
    void clearStretchBatch() override;
    std::string EffektSampleName() override;
    void clearEditDelay() override;
    bool scratchOn() override;
    bool hyperOn() override;
    std::string AufnahmeTemp() override;
    int32_t mixerScroll() override;
};

// The keyboard's neighbours.
class KeyAdapter final : public ui::input::KeyPort, private InputReach {
  public:
    KeyAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    bool logOn() override;
    void logLine(const std::string& line) override;
    bool rubberBandVisible() override;
    int32_t RingTeilZaehler() override;
    bool previewPlays() override;
    void resetAutoScroll() override;
    void refresh() override;
    void WaveImport(int32_t mode) override;
    int32_t playBar() override;
    void setViewStart(int32_t tick) override;
    void MixSpeichernUnter() override;
    void MixOeffnen() override;
    void WaveExportStarten() override;
    void AuswahlAusschneiden() override;
    void AuswahlKopieren() override;
    void AuswahlEinfuegen(int32_t track, int32_t tick) override;
    int32_t ErsteKopierteSpur() override;
    void UndoLaden() override;
    void AllesMarkieren() override;
    void AuswahlAufheben() override;
};

// The drag, the tools' samples, the menus' actions and the time-stretch sample.
class ReleaseAdapter final : public ui::commands::ReleasePort, private InputReach {
  public:
    ReleaseAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    int32_t ZiehSample() override;
    void setDraggedSample(int32_t sample) override;
    bool SampiAktiv() override;
    Rect sampiRect() override;
    void endDrag() override;
    void setDroppedOutside() override;
    std::string MixName() override;
    std::string ProgrammPfad() override;
    std::string SpielerTemp() override;
    void setToolSample(int32_t sample) override;
    void LadeEffekt(int32_t sample) override;
    void InitScratch(const std::string& work, const std::string& a, const std::string& b, int32_t from,
                     int32_t to) override;
    void SetSample(const std::string& name) override;
    void SetVimsaSample(const std::string& name) override;
    void setStretchSample(int32_t sample, const std::string& name) override;
    void Wav2Bpm(int32_t sample) override;
    void setEffectSample(int32_t sample) override;
    void markNewEffectSample() override;
    void SampleKontextMenue(int32_t x, int32_t y) override;
    int32_t MenueArt() override;
    void MixOeffnen() override;
    void MixSpeichernUnter() override;
    void WaveImport(int32_t mode) override;
    void WaveExportStarten() override;
    bool StartLoadDialog(const std::string& title, const std::string& filter, std::string& file) override;
};

// The effect racks, drums, settings, time-stretch page, visualiser host and tools.
class RackAdapter final : public ui::commands::RackPort, private InputReach {
  public:
    RackAdapter(const InputParts& parts, InputMemory& memory) : InputReach(parts, memory) {}
    void EffektEinstellen(int32_t onr) override;
    void BoostEinstellen(const std::string& onr) override;
    void EffektPlay(std::string_view modus) override;
    void StretchPlay(std::string_view modus) override;
    void clearEffectWave() override;
    void DrumNeuberechnung2() override;
    void SetMixParameter(const std::string& key, const std::string& value) override;
    void SetEinstellung(const std::string& key, const std::string& value) override;
    std::string GetEinstellung(const std::string& key) override;
    void ClearTasten() override;
    void showStretchDialog() override;
    int32_t SourceBPM() override;
    int32_t ZielBPM() override;
    bool stretchBatch() override;
    void setStretchBatch(bool on) override;
    void queueSelectedForConversion() override;
    void startBatchConversion() override;
    bool vocoderOn() override;
    bool robotOn() override;
    bool archiveOn() override;
    bool archiveByButton() override;
    void setArchiveMode(int32_t mode) override;
    int32_t StilNummer() override;
    void setStyleNumber(int32_t style) override;
    void SetSpeed() override;
    void MixLaden(const std::string& file) override;
};

}  // namespace yx::app
