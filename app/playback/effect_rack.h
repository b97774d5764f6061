// The effect rack of the effect page and of the pad page (EffektEinstellen), the effect
// sample's preparation and preview (LadeEffekt, EffektPlay, Effektstop), and the two
// procedures that bring the effect studio and the rack's elements into line with the
// stored settings (EffektStudioInit, DrumEffekteAnzeigen).
//
// The effect page's settings live in the program settings (store A), the pad page's in the
// mix settings (store B) under "Drum" + key. Slider values run 0..32767, are stored
// unscaled and sent as p(v) = nearest(v x 1000 / 32767), halves to even.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/playback/parameter_store.h"
#include "app/playback/ports.h"

namespace yx::playback {

// Where the library keeps one sample, as LadeEffekt reads it.
struct LibrarySample {
    int32_t Zustand = 0;  // 0 empty, 1 previous edition, 2 main, 3..5 kits, 6 second, 9 extra, 99 own file
    std::string Pfad;     // the own file's path
    int32_t Offset = 0, Groesse = 0;
};

// What the rack, the booster and the editor host ask of the rest of the program.
class RackNeighbours {
  public:
    virtual ~RackNeighbours() = default;


    virtual core::EditionKind edition() = 0;
    virtual int32_t baseTempo() = 0;
    virtual bool pageShown(int32_t) = 0;
    // Element states (0 passive, 1 on, 2 second active look); setElement draws at once.
    virtual int16_t elementState(int32_t) = 0;
    virtual void setElement(int32_t onr, int16_t state) = 0;
    // Puts value on slider element onr: its state, and its knob where its page is shown.
    virtual void setSlider(int32_t onr, int32_t value) = 0;
    virtual void Textanzeige(std::string_view field, std::string_view text) = 0;
    virtual std::string languageText(std::string_view) = 0;
    // The equaliser control's bands, 0..1.
    virtual double eqBand(int32_t) = 0;
    virtual void setEqBand(int32_t band, double gain) = 0;
    virtual void DrumNeuberechnung2() = 0;
    virtual void sleepMs(int32_t ms) = 0;
    virtual void pointerBusy(bool busy) = 0;
    virtual void AllStop(std::string_view mode) = 0;
    virtual void WerkzeugBefehl(std::string_view word) = 0;
    // The effect page's sample is ready in the work file, for a view of it to load.
    virtual void effectSampleReady() = 0;

    // The engine's single-sample player and its word commands.
    virtual int32_t RWaveLaden(const std::string& file, int32_t mode, int32_t handle, int32_t offset, int32_t length) = 0;
    virtual void RWaveStop() = 0;
    virtual void REffekt(std::string_view word, intptr_t value) = 0;

    // The library: a sample's place, and the open archive handle of a state (0 when closed).
    virtual LibrarySample librarySample(int32_t) = 0;
    virtual int32_t archiveHandle(int32_t) = 0;

    // Flags kept elsewhere: the effect studio's open file (cleared so it reopens), the
    // effect preview flag of the song player, the time-stretch preview.
    virtual void clearOpenedFile() = 0;
    virtual void setEffectPreview(bool on) = 0;
    virtual bool stretchPreviewPlays() = 0;
    virtual void clearStretchPreview() = 0;

    // The three work files (the engine's player file, its new copy and its backup).
    virtual std::string workFile() = 0;
    virtual std::string workFileNew() = 0;
    virtual std::string workFileBackup() = 0;
    // The file service (Windows paths): tests inject failures here.
    virtual bool fileExists(const std::string& path);
    virtual bool deleteFile(const std::string& path);
    virtual bool renameFile(const std::string& from, const std::string& to);  // replaces the target
};

// The effect sample's state, shared with the tool, Hyper and editor hosts.
struct EffectSampleState {
    int32_t EffektSampleNr = 0;   // the sample chosen for the effect page
    int32_t GeladenesSample = 0;  // the sample now converted into the work file, 0 none
    bool WorkFileBearbeitet = false;  // the work file holds an edit of the wave editor
    bool freshOpen = false;       // the effect page opened on a new sample
    bool EditorUndoIntern = false;  // the next undo uses the editor control's own undo
};

// nearest(v x 1000 / 32767), halves to even.
int32_t permille(int32_t v);
// nearest(x), halves to even; 0 when it does not fit.
int32_t nearest(double x);
// The number at the start of a text (0 when none) and whether the whole text is one.
bool readNumber(std::string_view text, double& out);

class EffectRack {
  public:
    EffectRack(RackNeighbours& n, EffectStudioPort& studio, ParameterStores& stores, EffectSampleState& sample)
        : n_(n), studio_(studio), stores_(stores), sample_(sample) {}

    void EffektEinstellen(int32_t onr);
    void SetEffektParameter(bool isDrum, std::string_view key, std::string_view value);
    void LadeEffekt(int32_t sampleNo);
    void EffektPlay(std::string_view mode);
    void Effektstop(std::string_view mode);

    void EffektStudioInit();
    void DrumEffekteAnzeigen();
    // A stored number put on slider onr (store A, store B); returns the number.
    int32_t ReglerAusEinstellung(std::string_view key, int32_t onr);
    int32_t ReglerAusMixParameter(std::string_view key, int32_t onr);

    // Whether the pad page's own element numbers are in use (pad page shown, Rilo4 or Kolbo).
    bool padNumbers();

  private:
    struct Column;
    const Column& column(bool pad) const;
    std::string get(bool drum, std::string_view key) const;
    void set(bool drum, std::string_view key, std::string_view value);
    // The slider element's current value.
    int32_t slider(int32_t onr) { return n_.elementState(onr); }
    // Puts the stored value on the slider and returns it.
    int32_t sliderFromStore(bool drum, std::string_view key, int32_t onr);
    // Switches an effect on through its switch element when it is off.
    void switchOn(int32_t switchOnr, bool drum);
    void sendEchoTime(int32_t v);
    void typeButtons(int32_t first, int32_t k);
    void setSwitchElement(int32_t onr, bool on);

    RackNeighbours& n_;
    EffectStudioPort& studio_;
    ParameterStores& stores_;
    EffectSampleState& sample_;
};

}  // namespace yx::playback
