// What the tool and view switch asks of the rest of the program: the screen and page
// engine, the transport, the neighbouring procedures (effect page, output-stage settings,
// the Hyper's effects and dialogs, take filing), the controls the program already holds and
// the component model for the tool modules. Every operation is a logged no-op until the
// composition root binds it (a core::Seam), so the switch runs whatever has landed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/edition.h"
#include "app/core/seam.h"
#include "app/playback/playback_services.h"
#include "app/playback/ports.h"
#include "app/playback/tools/host_form.h"
#include "platform/com/object.h"

namespace yx::playback {

// The tool modules' hand-over property, in the program's code page.
inline constexpr std::string_view kInstanzUebergabe =
    "Instanz\xDC"
    "bergabe";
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

class ToolNeighbours : public core::Seam {
  public:
    ToolNeighbours() : Seam("tools") {}

    // ---- the program and its screen ----
    virtual core::EditionArt edition() { return core::EditionArt::Rilo3; }
    // P and S: the program folder and the system folder, Windows paths with a trailing "\".
    virtual std::string programFolder() { return "c:\\Yaxo\\Yaxo\\"; }
    virtual std::string systemFolder() { return "c:\\WINDOWS\\SYSTEM\\"; }
    virtual gui::HWND mainWindow() { return 0; }
    // Seitenversatz, LayoutGroesse (pixels) and the layout's size code ("50" .. "100").
    virtual gui::Point pageOffset() { return {}; }
    virtual gui::Point layoutSize() { return {800, 600}; }
    virtual std::string sizeCode() { return "62"; }

    // ---- the page engine ----
    virtual PixelRect elementRect(int32_t) { return {}; }
    virtual int16_t elementState(int32_t) { return 0; }
    virtual void setElementState(int32_t onr, int16_t state) {
        invocation("elementSetzen", std::to_string(onr) + "," + std::to_string(state));
    }
    virtual void drawPassive(int32_t onr) { invocation("drawPassive", std::to_string(onr)); }
    virtual bool pageShown(int32_t) { return false; }
    virtual void SPlus(int32_t bit) { invocation("SPlus", std::to_string(bit)); }
    virtual void SMinus(int32_t bit) { invocation("SMinus", std::to_string(bit)); }
    virtual void SzeneAktivieren(std::string_view name, int32_t mode) {
        invocation("SzeneAktivieren", std::string(name) + "," + std::to_string(mode));
    }
    virtual void ClearTasten() { invocation("ClearTasten"); }
    virtual void pointerBusy(bool busy) { invocation(busy ? "pointerBusy" : "pointerNormal"); }
    virtual void sleepMs(int32_t ms) { invocation("sleep", std::to_string(ms)); }

    // ---- texts, settings and files ----
    virtual std::string languageText(std::string_view) { return {}; }
    // A key of one of the program's key tables ("r2inf").
    virtual std::string keyTableValue(std::string_view, std::string_view) { return {}; }
    virtual std::string GetEinstellung(std::string_view) { return {}; }
    virtual std::string mixFileName() { return {}; }
    virtual std::string workFile() { return {}; }  // EditorWorkFile
    virtual bool fileExists(const std::string&) { return false; }
    virtual int32_t EffektSampleNr() { return 0; }
    virtual std::string AnimatorDatei() { return {}; }
    // GetAnimatorBuffer and GetAnimatorBufferLen of the output stage.
    virtual std::pair<intptr_t, int32_t> animatorBuffer() { return {0, 0}; }
    // The web sound archive's address (a build setting); empty when none is configured.
    virtual std::string archiveAddress() { return {}; }

    // ---- transport and engine ----
    virtual void AllStop(std::string_view mode) { invocation("AllStop", mode); }
    virtual void ADSoff() { invocation("ADSoff"); }
    virtual void RWaveStop() { invocation("RWaveStop"); }
    virtual void REffekt(std::string_view word, intptr_t value) {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
    }
    virtual void restoreMainVolume() { invocation("ALautSet(Hauptlautstaerke)"); }

    // ---- neighbouring procedures ----
    virtual void LadeEffekt(int32_t sample) { invocation("LadeEffekt", std::to_string(sample)); }
    virtual void EffektStudioInit() { invocation("EffektStudioInit"); }
    virtual void BoostEQSetzen() { invocation("BoostEQSetzen"); }
    virtual void HypEffekte(const std::string& a, const std::string& b, const std::string& c) {
        invocation("HypEffekte", a + "," + b + "," + c);
    }
    virtual void presetDialog(bool save) { invocation(save ? "savePresetDialog" : "loadPresetDialog"); }
    // Chooses (SetzeName) or previews (ListDblclick) a Hyper sound.
    virtual void hyperSound(const std::string& name, bool preview) {
        invocation(preview ? "previewHyperSound" : "chooseHyperSound", name);
    }
    virtual void PlayWaveSample(const std::string& file) { invocation("PlayWaveSample", file); }
    // Files a tool's take as a user sample, and opens it on the effect page when asked.
    virtual void saveTake(const std::string& file, bool openOnEffectPage) {
        invocation(openOnEffectPage ? "saveTakeToEffectPage" : "saveTake", file);
    }
    virtual void songLevelFromFader() { invocation("songLevelFromFader"); }
    // The scratch server's activation (the scratch host).
    virtual void AktiviereScratch() { invocation("AktiviereScratch"); }

    // ---- controls and modules ----
    // The control a view form hosts (the effect studio, web view, explorer, visualiser,
    // wave editor, equaliser); the program's one instance, empty when it has none.
    virtual com::Ref<com::Object> control(ToolForm) { return {}; }
    // The form's control is dropped with its form (the archive's, when it unloads).
    virtual void releaseControl(ToolForm) {}
    // Creating a module object by ProgID.
    virtual kit::Status createObject(std::string_view progId, com::Ref<com::Object>&) {
        invocation("createObject", progId);
        return kit::Status::failed(com::kClassNotRegistered);
    }
    // AGetVersion: a library file's version number, 0 when it has no version record.
    virtual int32_t fileVersion(const std::string&) { return 0; }
    // One run of the registration tool (/s [/u] library), waited for at most timeoutMs.
    virtual kit::Status runRegistration(const std::string& library, bool unregister, int32_t) {
        invocation(unregister ? "unregister" : "register", library);
        return kit::Status::ok();
    }
    // A library's own DllUnregisterServer, called by name.
    virtual kit::Status callUnregisterEntry(const std::string& library) {
        invocation("DllUnregisterServer", library);
        return kit::Status::ok();
    }

    // ---- the main loop's tool features ----
    virtual void toolShown(Tool, bool) {}
    virtual void toolCreated(Tool) {}

    // ---- the tool hosts (Hyper player, scratch, robot and vocoder) ----
    // Files a tool's take by its tool (the scratch, robot and vocoder rules).
    virtual void saveToolTake(Tool, const std::string& file, bool openOnEffectPage) {
        saveTake(file, openOnEffectPage);
    }
    // The program's effect studio; nullptr without one.
    virtual EffectStudioPort* effectStudio() { return nullptr; }
    // The transport's flags of the effect studio's players (AllStop clears them).
    virtual bool hyperPlayerRunning() { return hyperRunning_; }
    virtual bool effectPlayerRunning() { return effectRunning_; }
    virtual bool effectPreviewRunning() { return false; }  // EffektVorhoeren
    virtual void setPlayersRunning(bool on) { hyperRunning_ = effectRunning_ = on; }
    // The tool work file's new copy (what the Hyper records into); empty when none.
    virtual std::string workFileCopy() { return {}; }
    virtual void deleteFile(const std::string& file) { invocation("deleteFile", file); }
    // The sample library: its highest number, an entry's key and names.
    virtual int32_t libraryMax() { return -1; }
    virtual std::string sampleKey(int32_t) { return {}; }
    virtual std::string sampleName(int32_t) { return {}; }
    virtual std::string sampleName2(int32_t) { return {}; }
    virtual void clearPreviewSample() { invocation("clearPreviewSample"); }
    // The Hyper preset folder (the data root's "HYPER" folder).
    virtual std::string hyperPresetFolder() { return "c:\\Yaxo\\HYPER\\"; }
    // The preset dialogs; the chosen file, empty when cancelled.
    virtual std::string openFileDialog(const std::string& title, const std::string& filter,
                                       const std::string& folder) {
        invocation("openFileDialog", title + "," + filter + "," + folder);
        return {};
    }
    virtual std::string saveFileDialog(const std::string& title, const std::string& filter,
                                       const std::string& proposed) {
        invocation("saveFileDialog", title + "," + filter + "," + proposed);
        return {};
    }
    // TimeEffektSave: files the last saved take (or the recorded copy) as a user sample.
    virtual void TimeEffektSave(std::string_view mode) { invocation("TimeEffektSave", mode); }
    virtual void OUpKlick(int32_t onr) { invocation("OUpKlick", std::to_string(onr)); }
    virtual void repaintMain() { invocation("repaintMain"); }
    // The song: its tempo, the edition's base tempo, whether it plays, its level (SongPegel).
    virtual int32_t songTempo() { return 140; }
    virtual int32_t baseTempo() { return 140; }
    virtual bool songPlaying() { return false; }
    virtual void setSongLevel(int32_t level) { invocation("SongPegel", std::to_string(level)); }

  private:
    bool hyperRunning_ = false, effectRunning_ = false;
};

}  // namespace yx::playback
