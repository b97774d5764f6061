// Everything that enters the library while the program runs: imported WAV and MP3 files,
// recordings and the takes the effect studio, the time-stretch page and the tool modules
// render; the tempo measurement of a sample; the batch tempo conversion of a selection.
//
// The library row itself is written by song::SampleImportieren; this adds the MP3 step, the
// step into the library's wave form (song::takeIntoLibrary), the messages and the dialogs
// around it. Decoded MP3s, copies and takes never overwrite a file: each is written under a
// name reserved by an exclusive create.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/core/stretch_tempos.h"
#include "app/core/text_slots.h"
#include "app/song/song_model.h"

namespace yx::song::ui {

// The renderer's answer.
enum class RenderResult { Done, Failed, Cancelled };

// How an MP3 decoding ended: decoded; cancelled by the user; the file is no MP3 the decoder
// reads; the stream broke off in an error; the WAV could not be written.
enum class Mp3Decoding { Done, Cancelled, NotMp3, Broken, NotWritten };

// What imports and takes ask of their surroundings; recorded no-ops until bound.
class TakePort {
  public:
    virtual ~TakePort() = default;


    virtual std::string text(int slot) = 0;
    virtual core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) = 0;
    virtual void hourglass(bool on) = 0;
    virtual void log(const std::string& line) = 0;

    // The MP3 decoding window: decodes mp3 into wav.
    virtual Mp3Decoding MP3Decode(const std::string& mp3, const std::string& wav) = 0;
    // BWaveDauer of an archive row.
    virtual int32_t BWaveDauer(sys::FileHandle handle, int32_t offset) = 0;

    // ---- the import dialog ----
    virtual void setCurrentFolder(const std::string& folder) = 0;
    virtual std::string currentFolder() = 0;
    // The import dialog with several files selectable (DialogModus 4); DLG_GetResult cut at
    // its first NUL.
    virtual std::string importDialog() = 0;
    // AStop, ADSoff and the output stage's PlaybackStop.
    virtual void stopPlayback() = 0;
    virtual void ZeigeWindow() = 0;
    // Reads the left button, Return, Space and Escape once, dropping presses made in a dialog.
    virtual void readKeysOnce() = 0;

    // ---- the sample list and the pages ----
    // SampleListeAufbauen, sorting(order); toTop: ListeNachOben and ErsteZeile = 0.
    virtual void rebuildList(int32_t order, bool toTop) = 0;
    virtual void highlightCurrent() = 0;
    virtual void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) = 0;
    virtual void SzeneAktivieren(std::string_view name, int32_t modus) = 0;
    virtual bool pageActive(int32_t bit) = 0;
    virtual int32_t elementValue(int32_t onr) = 0;
    virtual void setElementValue(int32_t onr, int32_t value) = 0;
    virtual void setSlider(int32_t onr, int32_t value) = 0;
    virtual void Textanzeige(std::string_view field, const std::string& text) = 0;
    virtual void repaint() = 0;
    // Tiles of the sample list drawn now.
    virtual int32_t tilesDrawn() = 0;

    // ---- the effect studio, engine and tools ----
    virtual int32_t EffektSampleNr() = 0;
    virtual std::string effectSampleName() = 0;
    virtual RenderResult RenderFile(const std::string& source, const std::string& file, bool header, int32_t emptyBars) = 0;
    virtual intptr_t REffekt(std::string_view word, intptr_t value) = 0;
    virtual void StretchPlay(std::string_view mode) = 0;
    virtual void Effektstop(std::string_view mode) = 0;
    virtual std::string SpielerTemp() = 0;
    virtual std::string WerkdateiNeu() = 0;
    virtual std::string WerkzeugErgebnis() = 0;
    // The program's install root ("c:\Yaxo\"), holding the work folders.
    virtual std::string InstallWurzel() = 0;
};

// The MP3 rule: the WAV name an MP3 file is decoded to, or pfad itself.
std::string Mp3WavName(std::string_view pfad);
// True for an existing file of at least 100 bytes with an MPEG frame header FF FB 92 64 in
// one of its first 20 four-byte groups.
bool IstMp3Datei(std::string_view pfad);
// A take's file name number: three digits up to 999, four beyond.
std::string takeNumber(int32_t n);
// The second name of a sample stretched to `tempo`: its last number word (the tempo it was
// made at) becomes the new tempo, else the tempo is added; an earlier take's "-n[kind]"
// ending is dropped.
std::string stretchedName2(std::string_view source, int32_t tempo);
// The time-stretch slider value of tempo b: 0 half the base tempo, 32767 twice it.
int32_t tempoSliderValue(int32_t b, int32_t basisTempo);

class SampleTakes {
  public:
    // stretch: the time-stretch page's tempos (the measurement sets SourceBPM).
    SampleTakes(SongContext& ctx, TakePort& port, core::StretchTempos& stretch);

    // The sample number of the new or reused row; 0 nothing imported; -1 cancelled (a batch
    // stops on -1). A file that gives no sound is named with what is wrong with it; OK goes
    // on (0), Cancel ends the batch (-1).
    int16_t SampleImportieren(const std::string& pfad, const std::string& name, const std::string& name2,
                              int16_t herkunft, int16_t gruppe);
    void WaveImport();
    void TimeEffektSave(std::string_view modus);
    int16_t Wav2Bpm(int16_t sample);
    // Fills the batch from the selected tiles' samples (0 for the others) and starts it.
    void startConversion(std::vector<int16_t> samples);
    void KonvertAbfrage();
    void KonvertFrage();

    std::string ImportOrdner;
    int16_t ZeitQuelle = 0;
    core::StretchTempos& stretch;
    bool KonvertAktiv = false;
    std::vector<int16_t> KonvertListe;
    int32_t KonvertIndex = 0;
    int32_t KonvertSeite = 0;
    std::string AufnahmeZiel, AufnahmeName, AufnahmeName2;
    int32_t VorhoerSample = 0;

  private:
    // Decodes an MP3 into wavName (or the first free or identical "-n" sibling): the name
    // used, or why not.
    struct Decoded {
        Mp3Decoding end = Mp3Decoding::Done;
        std::string wav;
    };
    Decoded decodeMp3(const std::string& mp3, const std::string& wavName);
    // Names what is wrong with a file in the import's box: 0 after OK, -1 after Cancel.
    int16_t refuse(const std::string& file, int reasonSlot);
    std::string freeName2(const std::string& name, const std::string& stem, const std::string& prefix,
                          int16_t slot) const;

    SongContext& ctx_;
    TakePort& port_;
};

}  // namespace yx::song::ui
