// Recording twins of the ports in tool_neighbours.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/playback/testing/fakes.h"
#include "app/playback/tools/tool_neighbours.h"
#include "app/core/testing/recording_seam.h"

namespace yx::playback {

// Each invocation call adds a log line under the "tools" seam name given here. Operations that are
// not logged answer fixed values.
class RecordingToolNeighbours : public ToolNeighbours, public core::testing::RecordingSeam {
  public:
    RecordingToolNeighbours() : RecordingSeam("tools") {}
    // The Rilo3 edition makes PlayHyperSound use the "H" key prefix.
    core::EditionKind edition() override { return core::EditionKind::Rilo3; }
    std::string programFolder() override { return "c:\\Yaxo\\Yaxo\\"; }
    std::string systemFolder() override { return "c:\\WINDOWS\\SYSTEM\\"; }
    gui::HWND mainWindow() override { return 0; }
    gui::Point pageOffset() override { return {}; }
    gui::Point layoutSize() override { return {800, 600}; }
    std::string sizeCode() override { return "62"; }
    PixelRect elementRect(int32_t) override { return {}; }
    int16_t elementState(int32_t) override { return 0; }
    // Logs under "setElementNow", not under the method name, with "onr,state" as the argument.
    void setElementState(int32_t onr, int16_t state) override {
        invocation("setElementNow", std::to_string(onr) + "," + std::to_string(state));
    }
    void drawPassive(int32_t onr) override { invocation("drawPassive", std::to_string(onr)); }
    bool pageShown(int32_t) override { return false; }
    void SPlus(int32_t bit) override { invocation("SPlus", std::to_string(bit)); }
    void SMinus(int32_t bit) override { invocation("SMinus", std::to_string(bit)); }
    void SzeneAktivieren(std::string_view name, int32_t mode) override {
        invocation("SzeneAktivieren", std::string(name) + "," + std::to_string(mode));
    }
    void ClearTasten() override { invocation("ClearTasten"); }
    // One method writes one of two log names, chosen by the flag.
    void pointerBusy(bool busy) override { invocation(busy ? "pointerBusy" : "pointerNormal"); }
    // Only logs and never waits, so HypEQSetzen's 10 ms pause costs nothing here.
    void sleepMs(int32_t ms) override { invocation("sleep", std::to_string(ms)); }
    std::string languageText(std::string_view) override { return {}; }
    std::string keyTableValue(std::string_view, std::string_view) override { return {}; }
    std::string GetEinstellung(std::string_view) override { return {}; }
    std::string mixFileName() override { return {}; }
    // With an empty work file and fileExists always false, StarteHyperPlayer opens no work file.
    std::string workFile() override { return {}; }
    bool fileExists(const std::string&) override { return false; }
    int32_t EffektSampleNr() override { return 0; }
    std::string AnimatorDatei() override { return {}; }
    std::pair<intptr_t, int32_t> animatorBuffer() override { return {0, 0}; }
    std::string archiveAddress() override { return {}; }
    void AllStop(std::string_view mode) override { invocation("AllStop", mode); }
    void ADSoff() override { invocation("ADSoff"); }
    void RWaveStop() override { invocation("RWaveStop"); }
    void REffekt(std::string_view word, intptr_t value) override {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
    }
    // Logged under a name that differs from the method name.
    void restoreMainVolume() override { invocation("ALautSet(Hauptlautstaerke)"); }
    void LadeEffekt(int32_t sample) override { invocation("LadeEffekt", std::to_string(sample)); }
    void EffektStudioInit() override { invocation("EffektStudioInit"); }
    void BoostEQSetzen() override { invocation("BoostEQSetzen"); }
    void HypEffekte(const std::string& a, const std::string& b, const std::string& c) override {
        invocation("HypEffekte", a + "," + b + "," + c);
    }
    void presetDialog(bool save) override { invocation(save ? "savePresetDialog" : "loadPresetDialog"); }
    void hyperSound(const std::string& name, bool preview) override {
        invocation(preview ? "previewHyperSound" : "chooseHyperSound", name);
    }
    void PlayWaveSample(const std::string& file) override { invocation("PlayWaveSample", file); }
    // Not an override. saveToolTake forwards to it and drops the tool, so both paths write the
    // same log lines.
    void saveTake(const std::string& file, bool openOnEffectPage) {
        invocation(openOnEffectPage ? "saveTakeToEffectPage" : "saveTake", file);
    }
    void songLevelFromFader() override { invocation("songLevelFromFader"); }
    void AktiviereScratch() override { invocation("AktiviereScratch"); }
    com::Ref<com::Object> control(ToolForm) override { return {}; }
    void releaseControl(ToolForm) override {}
    // Logs the progId, leaves `out` empty and always fails with kClassNotRegistered.
    kit::Status createObject(std::string_view progId, com::Ref<com::Object>&) override {
        invocation("createObject", progId);
        return kit::Status::failed(com::kClassNotRegistered);
    }
    int32_t fileVersion(const std::string&) override { return 0; }
    // Logs "register" or "unregister" with the library and always succeeds.
    kit::Status runRegistration(const std::string& library, bool unregister, int32_t) override {
        invocation(unregister ? "unregister" : "register", library);
        return kit::Status::ok();
    }
    kit::Status callUnregisterEntry(const std::string& library) override {
        invocation("DllUnregisterServer", library);
        return kit::Status::ok();
    }
    void toolShown(Tool, bool) override {}
    void toolCreated(Tool) override {}
    void saveToolTake(Tool, const std::string& file, bool openOnEffectPage) override {
        saveTake(file, openOnEffectPage);
    }
    // Returns the fake studio owned by this object, so it lives exactly as long as the neighbours.
    EffectStudioPort& effectStudio() override { return studio_; }
    bool hyperPlayerRunning() override { return hyperRunning_; }
    bool effectPlayerRunning() override { return effectRunning_; }
    bool effectPreviewRunning() override { return false; }
    // Sets both flags together, so hyperPlayerRunning and effectPlayerRunning always agree. With
    // effectPreviewRunning always false, onBlockEnd runs NeuerBlock exactly while the players are
    // set running.
    void setPlayersRunning(bool on) override { hyperRunning_ = effectRunning_ = on; }
    std::string workFileCopy() override { return {}; }
    void deleteFile(const std::string& file) override { invocation("deleteFile", file); }
    // -1 means PlayHyperSound's search loop does not run.
    int32_t libraryMax() override { return -1; }
    std::string sampleKey(int32_t) override { return {}; }
    std::string sampleName(int32_t) override { return {}; }
    std::string sampleName2(int32_t) override { return {}; }
    void clearPreviewSample() override { invocation("clearPreviewSample"); }
    std::string hyperPresetFolder() override { return "c:\\Yaxo\\HYPER\\"; }
    // Logs title, filter and folder joined by commas, then returns empty, so HypLadeDialog returns
    // before calling the module.
    std::string openFileDialog(const std::string& title, const std::string& filter, const std::string& folder) override {
        invocation("openFileDialog", title + "," + filter + "," + folder);
        return {};
    }
    // The empty answer makes HypSaveDialog return before SavePresets.
    std::string saveFileDialog(const std::string& title, const std::string& filter, const std::string& proposed) override {
        invocation("saveFileDialog", title + "," + filter + "," + proposed);
        return {};
    }
    void TimeEffektSave(std::string_view mode) override { invocation("TimeEffektSave", mode); }
    void OUpKlick(int32_t onr) override { invocation("OUpKlick", std::to_string(onr)); }
    void repaintMain() override { invocation("repaintMain"); }
    // Song and base tempo are both fixed at 140.
    int32_t songTempo() override { return 140; }
    int32_t baseTempo() override { return 140; }
    bool songPlaying() override { return false; }
    void setSongLevel(int32_t level) override { invocation("SongPegel", std::to_string(level)); }

  private:
    // Both players start as stopped.
    bool hyperRunning_ = false, effectRunning_ = false;
    fake::EffectStudio studio_;
};

}  // namespace yx::playback
