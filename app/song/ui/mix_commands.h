// The commands on the whole song: new mix, open (with the dialog control's file-selected
// handler), load, save, save as, and the single-step undo. They run on the user-interface
// thread and reach the rest of the program through MixCommandPort; file choice goes through
// the dialog library and the dialog control of app/song/file_dialogs.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/song/arranger_editing.h"
#include "app/song/file_dialogs.h"
#include "app/song/song_model.h"

namespace yx::song::ui {

inline constexpr int32_t kLoadInPlaceFrom = 1500000;  // bytes: larger mixes are read in place

// What the commands ask of the program; each a recorded no-op until its owner binds it.
class MixCommandPort {
  public:
    virtual ~MixCommandPort() = default;


    // Message box (text slot, buttons, title slot) -> the button pressed.
    virtual int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) = 0;
    virtual std::string text(std::string_view key) = 0;
    virtual void AllStop(std::string_view mode) = 0;
    virtual void showField(std::string_view field, std::string_view text) = 0;
    virtual void hourglass(bool on) = 0;
    virtual bool pageShown(int32_t bit) = 0;

    // The arranger: view back to the song's start, the first track row, the redraw.
    virtual void resetView() = 0;
    virtual void setFirstTrack(int32_t t) = 0;
    virtual void HPositionBegrenzen() = 0;
    virtual void AlleSpurenNeu() = 0;
    virtual void ZSpuren() = 0;
    virtual void SetzeHintergrund() = 0;

    // Elements: their `Wert`, their slider widget, and their active or passive look.
    virtual void setWert(int32_t onr, int32_t value) = 0;
    virtual void setSlider(int32_t onr, int32_t value) = 0;
    virtual void setActive(int32_t onr, bool on) = 0;
    // The dispatcher's press of an object.
    virtual void press(int32_t onr) = 0;

    // The mixer, the engine and the output stage.
    virtual void MixerReglerSetzen() = 0;
    virtual void SpurNummernAktualisieren() = 0;
    virtual void RWaveParam(int32_t param, int32_t value) = 0;
    virtual void RDrum(std::string_view name, int32_t a, int32_t b) = 0;
    virtual void ASetPitch(int32_t p) = 0;
    virtual void SetPlaybackRate(int32_t hz) = 0;

    // The drum machine, effect rack and sample list after a load.
    virtual void ReadDrumSpur() = 0;
    virtual void SetDrumRegler() = 0;
    virtual void ZeigeDrums() = 0;
    virtual void DrumEffekteAnzeigen() = 0;
    virtual void SampleListeAufbauen() = 0;
    virtual void AnimatorAufnahmeStop() = 0;

    // Store A (the program's settings) and the style buttons' current number.
    virtual void SetEinstellung(std::string_view key, std::string_view value) = 0;
    virtual int32_t styleNumber() = 0;
    // Store B (the song's parameters): an entry, and one set only when absent.
    virtual std::string GetMixParameter(std::string_view key) = 0;
    virtual void NeuerMixParameter(std::string_view key, std::string_view value) = 0;

    // The hidden host window of the dialog control (loaded off screen, then unloaded) and
    // the owner window of the save dialog.
    virtual void loadDialogHost() = 0;
    virtual void unloadDialogHost() = 0;
    virtual intptr_t dialogOwner() = 0;
};

class MixCommands {
  public:
    // Takes the song's new-mix hook (the previous-generation reader calls it) for
    // mixloesch(0) while the commands live.
    MixCommands(SongContext& song, MixCommandPort& port, DialogLibrary& library, DialogControl& control);
    ~MixCommands();
    MixCommands(const MixCommands&) = delete;
    MixCommands& operator=(const MixCommands&) = delete;

    // New mix; modus 1 stops playback and, when the song has changes, asks first.
    void mixloesch(int32_t modus);
    void MixOeffnen();
    // The dialog control's file-selected event while the open dialog runs.
    void mixFileSelected(const std::string& file);
    // Loads LadeDatei; modus "start" or "laden". False when the file was refused or missing
    // (nothing changed then).
    bool MixLaden(std::string_view modus);
    // Loads file as a user load (drops, the style buttons).
    bool loadFile(const std::string& file);
    // The song loses its file name (a save then asks for one); the shown name follows.
    void forgetName();
    // -1 written, 0 failed.
    bool MixSchreiben(const std::string& path);
    void MixSpeichernUnter();
    void UndoSpeichern();
    // Loads the undo copy when there is one; the caller redraws the tracks.
    void UndoLaden();

    // ---- state, named as the rules name it ----
    std::string LadeDatei, MixName, LetzterMixOrdner, SpeicherOrdner;
    int16_t DialogModus = 0;
    std::string OeffnenAktiv;
    std::string AnimatorDatei, AnimatorDatei2;
    std::string chosenFile;  // the remembered selection of the open dialog

  private:
    void showMixName();
    void setVisualiserRecords();
    bool saveProbe(const std::string& file);
    void saveFailed(const std::string& file);
    // The song's tempo to the tempo slider, the engine, the output stage and the status field;
    // true when the tempo had to be brought into the slider's range.
    bool applyTempo();
    // What a loaded song sets beyond its placements: the drum machine's controls, the mixer
    // and the tempo (true when the tempo had to be brought into the edition's range), and
    // the swing switch.
    void showDrums();
    bool showMixerAndTempo();
    void showSwing();
    bool validStyle(int32_t style) const { return style >= 1 && style <= 5; }

    SongContext& s_;
    MixCommandPort& port_;
    DialogLibrary& lib_;
    DialogControl& control_;
};

// The file a load reads: in place for large ones and for ones nobody else holds, else a
// copy in the temp folder (copyPath, deleted by the caller).
std::string loadSource(const std::string& file, const std::string& copyPath, bool* copied);

}  // namespace yx::song::ui
