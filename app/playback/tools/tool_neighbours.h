// What the tool and view switch asks of the rest of the program: the screen and page
// engine, the transport, the neighbouring procedures (effect page, output-stage settings,
// the Hyper's effects and dialogs, take filing), the controls the program already holds and
// the component model for the tool modules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/edition.h"
#include "app/playback/playback_services.h"
#include "app/playback/ports.h"
#include "app/playback/tools/host_form.h"
#include "platform/com/object.h"

namespace yx::playback {

// A module's answer as a Long; 0 when it is none.
inline int32_t longOf(const com::Value& v) {
    kit::Long n = 0;
    return v.variant().toLong(n).isOk() ? n : 0;
}

// The ten host forms, one per tool or view.
enum class ToolForm { Vocoder, Robot, Hyper, Scratch, Fx, Archiv, Ex, Animator, Editor, Eq };
inline constexpr int kToolFormCount = 10;
// The form's name ("Yx_Vocoder", "yx_Hyp", ...).
const char* toolFormName(ToolForm f);

class ToolNeighbours {
  public:
    virtual ~ToolNeighbours() = default;


    // ---- the program and its screen ----
    virtual core::EditionKind edition() = 0;
    // P and S: the program folder and the system folder, Windows paths with a trailing "\".
    virtual std::string programFolder() = 0;
    virtual std::string systemFolder() = 0;
    virtual gui::HWND mainWindow() = 0;
    // Seitenversatz, LayoutGroesse (pixels) and the layout's size code ("50" .. "100").
    virtual gui::Point pageOffset() = 0;
    virtual gui::Point layoutSize() = 0;
    virtual std::string sizeCode() = 0;

    // ---- the page engine ----
    virtual PixelRect elementRect(int32_t) = 0;
    virtual int16_t elementState(int32_t) = 0;
    virtual void setElementState(int32_t onr, int16_t state) = 0;
    virtual void drawPassive(int32_t onr) = 0;
    virtual bool pageShown(int32_t) = 0;
    virtual void SPlus(int32_t bit) = 0;
    virtual void SMinus(int32_t bit) = 0;
    virtual void SzeneAktivieren(std::string_view name, int32_t mode) = 0;
    virtual void ClearTasten() = 0;
    virtual void pointerBusy(bool busy) = 0;
    virtual void sleepMs(int32_t ms) = 0;

    // ---- texts, settings and files ----
    virtual std::string languageText(std::string_view) = 0;
    // A key of one of the program's key tables ("r2inf").
    virtual std::string keyTableValue(std::string_view, std::string_view) = 0;
    virtual std::string GetEinstellung(std::string_view) = 0;
    virtual std::string mixFileName() = 0;
    virtual std::string workFile() = 0;  // EditorWorkFile
    virtual bool fileExists(const std::string&) = 0;
    virtual int32_t EffektSampleNr() = 0;
    virtual std::string AnimatorDatei() = 0;
    // GetAnimatorBuffer and GetAnimatorBufferLen of the output stage.
    virtual std::pair<intptr_t, int32_t> animatorBuffer() = 0;
    // The web sound archive's address (a build setting); empty when none is configured.
    virtual std::string archiveAddress() = 0;

    // ---- transport and engine ----
    virtual void AllStop(std::string_view mode) = 0;
    virtual void ADSoff() = 0;
    virtual void RWaveStop() = 0;
    virtual void REffekt(std::string_view word, intptr_t value) = 0;
    virtual void restoreMainVolume() = 0;

    // ---- neighbouring procedures ----
    virtual void LadeEffekt(int32_t sample) = 0;
    virtual void EffektStudioInit() = 0;
    virtual void BoostEQSetzen() = 0;
    virtual void HypEffekte(const std::string& a, const std::string& b, const std::string& c) = 0;
    virtual void presetDialog(bool save) = 0;
    // Chooses (SetzeName) or previews (ListDblclick) a Hyper sound.
    virtual void hyperSound(const std::string& name, bool preview) = 0;
    virtual void PlayWaveSample(const std::string& file) = 0;
    virtual void songLevelFromFader() = 0;
    // The scratch server's activation (the scratch host).
    virtual void AktiviereScratch() = 0;

    // ---- controls and modules ----
    // The control a view form hosts (the effect studio, web view, explorer, visualiser,
    // wave editor, equaliser); the program's one instance, empty when it has none.
    virtual com::Ref<com::Object> control(ToolForm) = 0;
    // The form's control is dropped with its form (the archive's, when it unloads).
    virtual void releaseControl(ToolForm) = 0;
    // Creating a module object by ProgID.
    virtual kit::Status createObject(std::string_view progId, com::Ref<com::Object>&) = 0;
    // AGetVersion: a library file's version number, 0 when it has no version record.
    virtual int32_t fileVersion(const std::string&) = 0;
    // One run of the registration tool (/s [/u] library), waited for at most timeoutMs.
    virtual kit::Status runRegistration(const std::string& library, bool unregister, int32_t) = 0;
    // A library's own DllUnregisterServer, called by name.
    virtual kit::Status callUnregisterEntry(const std::string& library) = 0;

    // ---- the main loop's tool features ----
    virtual void toolShown(Tool, bool) = 0;
    virtual void toolCreated(Tool) = 0;

    // ---- the tool hosts (Hyper player, scratch, robot and vocoder) ----
    // Files a tool's take by its tool (the scratch, robot and vocoder rules).
    virtual void saveToolTake(Tool, const std::string& file, bool openOnEffectPage) = 0;
    // The program's effect studio (made when the engine starts, before any tool runs).
    virtual EffectStudioPort& effectStudio() = 0;
    // The transport's flags of the effect studio's players (AllStop clears them).
    virtual bool hyperPlayerRunning() = 0;
    virtual bool effectPlayerRunning() = 0;
    virtual bool effectPreviewRunning() = 0;  // EffektVorhoeren
    virtual void setPlayersRunning(bool on) = 0;
    // The tool work file's new copy (what the Hyper records into); empty when none.
    virtual std::string workFileCopy() = 0;
    virtual void deleteFile(const std::string& file) = 0;
    // The sample library: its highest number, an entry's key and names.
    virtual int32_t libraryMax() = 0;
    virtual std::string sampleKey(int32_t) = 0;
    virtual std::string sampleName(int32_t) = 0;
    virtual std::string sampleName2(int32_t) = 0;
    virtual void clearPreviewSample() = 0;
    // The Hyper preset folder: the "HYPER" folder beside the mixes, where the start-up makes
    // it and the Hyper's takes are filed.
    virtual std::string hyperPresetFolder() = 0;
    // The preset dialogs; the chosen file, empty when cancelled.
    virtual std::string openFileDialog(const std::string& title, const std::string& filter, const std::string& folder) = 0;
    virtual std::string saveFileDialog(const std::string& title, const std::string& filter, const std::string& proposed) = 0;
    // TimeEffektSave: files the last saved take (or the recorded copy) as a user sample.
    virtual void TimeEffektSave(std::string_view mode) = 0;
    virtual void OUpKlick(int32_t onr) = 0;
    virtual void repaintMain() = 0;
    // The song: its tempo, the edition's base tempo, whether it plays, its level (SongPegel).
    virtual int32_t songTempo() = 0;
    virtual int32_t baseTempo() = 0;
    virtual bool songPlaying() = 0;
    virtual void setSongLevel(int32_t level) = 0;
};

}  // namespace yx::playback
