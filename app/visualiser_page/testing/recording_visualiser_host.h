// Recording twins of the ports in visualiser_host.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>
#include <vector>

#include "app/visualiser_page/visualiser_host.h"
#include "app/core/testing/recording_seam.h"

namespace yx::visualiser_page {

// Stands in for all four visualiser ports at once on top of a RecordingSeam. Commands with side
// effects log their name and arguments joined by commas; most queries answer a neutral value
// without logging (false, empty, zero), so a test subclass overrides just the members it needs to
// steer, as the benchmark's port does with IsStateChanged.
class RecordingVisualiserHostPort : public VisualiserFrontPort,
                                    public VisualiserDialogPort,
                                    public VisualiserPagePort,
                                    public VisualiserProgramPort,
                                    public core::testing::RecordingSeam {
  public:
    // The name given to the seam is "visualiser host".
    RecordingVisualiserHostPort() : RecordingSeam("visualiser host") {}
    // The four ports at once, for the host's constructor.
    VisualiserHostPorts ports() { return {*this, *this, *this, *this}; }
    void SetKey(const std::string& key) override { invocation("SetKey", key); }
    void LoadPictureFile(const std::string& file, int32_t key) override {
        // File and key are joined with a comma: ("a.jpg", 71) logs "a.jpg,71".
        invocation("LoadPictureFile", file + "," + std::to_string(key));
    }
    void StopRecord() override { invocation("StopRecord"); }
    void StartRecord(const std::string& base) override { invocation("StartRecord", base); }
    void SetSongInfo(const std::string& base) override { invocation("SetSongInfo", base); }
    void DeleteRecord() override { invocation("DeleteRecord"); }
    // Logged like a command, then answers 0.
    int32_t CheckForSongInfo(const std::string& base) override {
        invocation("CheckForSongInfo", base);
        return 0;
    }
    void MergeRecordFiles(const std::string& early, const std::string& late, const std::string& dest) override {
        invocation("MergeRecordFiles", early + "," + late + "," + dest);
    }
    void SetFullScreen(int32_t full) override { invocation("SetFullScreen", std::to_string(full)); }
    void SetFade(int32_t permille) override { invocation("SetFade", std::to_string(permille)); }
    void SetPace(int32_t permille) override { invocation("SetPace", std::to_string(permille)); }
    // Answers false without logging, so the host's poll sees no change and leaves no lines in the
    // log.
    bool IsStateChanged() override { return false; }
    // Hands out `refused` front to back, then "" (the poll asks on every pass: not logged).
    std::string refusedPicture() override {
        // An empty list gives the empty string; otherwise the first entry is removed and returned,
        // so each refused picture is handed out once.
        if (refused.empty()) return {};
        std::string p = refused.front();
        refused.erase(refused.begin());
        return p;
    }
    std::vector<std::string> refused;
    // The log line wraps the argument: which "Fade" logs "GetFadeChange"; it always answers no
    // change.
    std::optional<int32_t> change(const std::string& which) override {
        invocation("Get" + which + "Change");
        return std::nullopt;
    }
    void SetWindowTitle(const std::string& t) override { invocation("SetWindowTitle", t); }
    void SetDefFilter(const std::string& f) override { invocation("SetDefFilter", f); }
    void SetDefPathAndFile(const std::string& f) override { invocation("SetDefPathAndFile", f); }
    void SetFieldText(const std::string& w, const std::string& h, const std::string& f) override {
        invocation("SetFieldText", w + "," + h + "," + f);
    }
    void SetFieldValue(int32_t w, int32_t h, int32_t f) override {
        invocation("SetFieldValue", std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(f));
    }
    void SetInfoText(const std::string& t) override { invocation("SetInfoText", t); }
    // The comma expression logs the call and then answers false, as though the dialog were
    // cancelled.
    bool StartLoadDialog() override { return invocation("StartLoadDialog"), false; }
    bool StartSaveDialog() override { return invocation("StartSaveDialog"), false; }
    std::string GetSelectedFileName() override { return {}; }
    // All three outputs are set to 0, so callers see an empty video size and rate.
    void GetVideoInfo(int32_t& w, int32_t& h, int32_t& fps) override { w = h = fps = 0; }
    int16_t elementState(int32_t onr) override { return 0; }
    // Passive is logged as ",passive"; every other look as ",active2".
    void setElement(int32_t onr, int16_t state, ElementLook look) override {
        invocation("setElement", std::to_string(onr) + "," + std::to_string(state) +
                                     (look == ElementLook::Passive ? ",passive" : ",active2"));
    }
    void moveSlider(int32_t onr, int32_t value) override {
        invocation("moveSlider", std::to_string(onr) + "," + std::to_string(value));
    }
    void objectCommand(int32_t onr) override { invocation("objectCommand", std::to_string(onr)); }
    void pictureName(int32_t slot, const std::string& name) override {
        // Logged under the name "BildNamen", not the method's own name.
        invocation("BildNamen", std::to_string(slot) + "," + name);
    }
    void storeA(const std::string& key, const std::string& value) override { invocation("storeA", key + "=" + value); }
    std::string GetEinstellung(const std::string&) override { return {}; }
    // The key itself comes back, so texts shown by the code under test can be matched against
    // their keys.
    std::string text(const std::string& key) override { return key; }
    std::string mixFileName() override { return {}; }
    std::string animatorFolder() override { return {}; }
    void clearPadKeys() override { invocation("ClearTasten"); }
    // Reads the public field `animation`, true unless a test switches it off.
    bool animationOn() override { return animation; }
    bool animation = true;
    void hourglass(bool on) override { invocation("hourglass", on ? "1" : "0"); }
    // A fixed answer of 6300, not logged.
    int32_t PitchWert() override { return 6300; }
    void SetPlaybackRate(int32_t hz) override { invocation("SetPlaybackRate", std::to_string(hz)); }
    void repaint() override { invocation("repaint"); }
    // Logged as the line "BytesVersatz=0".
    void resetByteOffset() override { invocation("BytesVersatz=0"); }
    void recordingChanged(bool on, const std::string& base) override {
        // The flag is logged as "1," or "0," followed by the base name.
        invocation("recording", (on ? "1," : "0,") + base);
    }
    void recordingOff() override { invocation("recording off"); }
    // Only the AVI file name is logged; afterFileStart is never called and the export reports it
    // did not start.
    bool startAviExport(const AviSettings& s, const std::function<void()>& afterFileStart) override {
        invocation("startAviExport", s.aviFile);
        (void)afterFileStart;
        return false;
    }
    void log(const std::string& line) override { invocation("log", line); }
    void tell(const std::string& text) override { invocation("tell", text); }
};

}  // namespace yx::visualiser_page
