// Recording twins of the ports in sample_takes.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/song/ui/sample_takes.h"
#include "app/core/testing/recording_seam.h"

namespace yx::song::ui {

// Serves as both the take port and its own call log, under the seam name "takes". Commands log
// their arguments joined by commas, except messageBox, which joins them with '|'. Queries answer
// fixed values and log nothing. Nothing is stored between calls.
class RecordingTakePort : public TakePort, public core::testing::RecordingSeam {
  public:
    RecordingTakePort() : RecordingSeam("takes") {}
    // Returns "<slot>", for example "<110>" for slot 110, so tests can tell which text slot was
    // used without a text table.
    std::string text(int slot) override { return "<" + std::to_string(slot) + ">"; }
    // Logs "prompt|titleSlot|kind" and always answers Ok, so any confirmation goes ahead unless a
    // test overrides this method.
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override {
        invocation("MeldungsBox", prompt + "|" + std::to_string(titleSlot) + "|" + std::to_string(kind));
        return core::Answer::Ok;
    }
    void hourglass(bool on) override { invocation("hourglass", on ? "1" : "0"); }
    void log(const std::string& line) override { invocation("log", line); }
    // Always reports the file as not an MP3, so callers take their non-MP3 path.
    Mp3Decoding MP3Decode(const std::string& mp3, const std::string& wav) override {
        invocation("MP3Decode", mp3 + "," + wav);
        return Mp3Decoding::NotMp3;
    }
    // A length of 0 is returned whatever the handle and offset are.
    int32_t BWaveDauer(sys::FileHandle handle, int32_t offset) override {
        invocation("BWaveDauer", std::to_string(handle) + "," + std::to_string(offset));
        return 0;
    }
    void setCurrentFolder(const std::string& folder) override { invocation("setCurrentFolder", folder); }
    // Always empty, even after setCurrentFolder, because the folder is only logged and never kept.
    std::string currentFolder() override { return {}; }
    // The call is logged, and the name returned is always empty.
    std::string importDialog() override {
        invocation("importDialog");
        return {};
    }
    void stopPlayback() override { invocation("stopPlayback"); }
    void ZeigeWindow() override { invocation("ZeigeWindow"); }
    void readKeysOnce() override { invocation("readKeysOnce"); }
    // ",top" is only added when toTop is set, so rebuildList(3, false) logs "3" and rebuildList(3,
    // true) logs "3,top".
    void rebuildList(int32_t order, bool toTop) override {
        invocation("rebuildList", std::to_string(order) + (toTop ? ",top" : ""));
    }
    void highlightCurrent() override { invocation("highlightCurrent"); }
    void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) override {
        invocation("AktiviereGruppe", std::to_string(onr) + "," + std::to_string(wie) + "," + std::string(modus));
    }
    void SzeneAktivieren(std::string_view name, int32_t modus) override {
        invocation("SzeneAktivieren", std::string(name) + "," + std::to_string(modus));
    }
    // This query and the next answer false and 0 without logging. elementValue does not see values
    // passed to setElementValue.
    bool pageActive(int32_t bit) override { return false; }
    int32_t elementValue(int32_t onr) override { return 0; }
    // Logged under "Wert" as "onr,value". Unlike the mix port's "Wert", this one uses a comma
    // rather than '='.
    void setElementValue(int32_t onr, int32_t value) override {
        invocation("Wert", std::to_string(onr) + "," + std::to_string(value));
    }
    void setSlider(int32_t onr, int32_t value) override {
        invocation("setSlider", std::to_string(onr) + "," + std::to_string(value));
    }
    void Textanzeige(std::string_view field, const std::string& text) override {
        invocation("Textanzeige", std::string(field) + "," + text);
    }
    void repaint() override { invocation("repaint"); }
    int32_t tilesDrawn() override { return 0; }
    int32_t EffektSampleNr() override { return 0; }
    std::string effectSampleName() override { return {}; }
    // The arguments are logged with the header flag written as "1" or "0". The answer is always
    // Failed.
    RenderResult RenderFile(const std::string& source, const std::string& file, bool header, int32_t emptyBars) override {
        invocation("RenderFile", source + "," + file + "," + (header ? "1" : "0") + "," + std::to_string(emptyBars));
        return RenderResult::Failed;
    }
    // The word and value are logged, and the result is always 0.
    intptr_t REffekt(std::string_view word, intptr_t value) override {
        invocation("REffekt", std::string(word) + "," + std::to_string(value));
        return 0;
    }
    void StretchPlay(std::string_view mode) override { invocation("StretchPlay", mode); }
    void Effektstop(std::string_view mode) override { invocation("Effektstop", mode); }
    // The three path queries below answer empty strings. The install root is the only path query
    // with a fixed non-empty answer.
    std::string SpielerTemp() override { return {}; }
    std::string WerkdateiNeu() override { return {}; }
    std::string WerkzeugErgebnis() override { return {}; }
    std::string InstallWurzel() override { return "c:\\Yaxo\\"; }
};

}  // namespace yx::song::ui
