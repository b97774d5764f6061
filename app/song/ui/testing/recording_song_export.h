// Recording twins of the ports in song_export.h for tests and benchmarks: every operation
// a test does not override is recorded in the call log and answers the neutral value.
#pragma once

#include <string>

#include "app/song/ui/song_export.h"
#include "app/core/testing/recording_seam.h"

namespace yx::song::ui {

// One object serves the export port, the video export port and the log "export". Because video()
// returns the object itself, video calls and plain export calls land in a single log, in the order
// they were made. Every command is logged, except finishCrossFade and invalidatePlayCursor, which
// do nothing. Queries answer fixed values without logging, and nothing set through a command is
// read back.
class RecordingExportPort : public ExportPort, public VideoExportPort, public core::testing::RecordingSeam {
  public:
    RecordingExportPort() : RecordingSeam("export") {}
    void setCurrentFolder(const std::string& folder) override { invocation("setCurrentFolder", folder); }
    void SetWaveExportSize(int32_t mb) override { invocation("SetWaveExportSize", std::to_string(mb)); }
    // The proposed name is logged, and the answer is always empty.
    std::string exportDialog(const std::string& proposedName) override {
        invocation("exportDialog", proposedName);
        return {};
    }
    // The name comes back unchanged and the rate is overwritten with 0. Callers therefore see the
    // rate as 0 even if they passed something else in.
    std::string ExportNameUndRate(const std::string& name, int32_t& rate) override {
        invocation("ExportNameUndRate", name);
        rate = 0;
        return name;
    }
    // The drive is logged, and 0 free space is always reported.
    int32_t AGetFree(int32_t drive) override {
        invocation("AGetFree", std::to_string(drive));
        return 0;
    }
    // Builds "<slot>" in the same form as the take port, so slot texts look alike in both logs.
    std::string text(int slot) override {
        std::string numbered = "<";
        numbered += std::to_string(slot);
        numbered += '>';
        return numbered;
    }
    // Logs "prompt|titleSlot|kind" and always answers Ok.
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override {
        invocation("MeldungsBox", prompt + "|" + std::to_string(titleSlot) + "|" + std::to_string(kind));
        return core::Answer::Ok;
    }
    void hourglass(bool on) override { invocation("hourglass", on ? "1" : "0"); }
    void log(const std::string& line) override { invocation("log", line); }
    // The file start is logged, and it always reports failure.
    bool ExportFileStart(const std::string& file, bool header) override {
        invocation("ExportFileStart", file + "," + (header ? "1" : "0"));
        return false;
    }
    // This is logged like a command, although it is a query, and it answers 0.
    int32_t GetExportError() override {
        invocation("GetExportError");
        return 0;
    }
    // The animator buffer is reported with address 0 and length 0.
    intptr_t GetAnimatorBuffer() override { return 0; }
    int32_t GetAnimatorBufferLen() override { return 0; }
    void beginExport(int32_t lengthBytes) override { invocation("beginExport", std::to_string(lengthBytes)); }
    void endExport() override { invocation("endExport"); }
    // Export is never running and the song end is never reached, so loops that wait on either end
    // at once.
    bool exportRunning() override { return false; }
    bool songEndReached() override { return false; }
    void TaktAufNull() override { invocation("TaktAufNull"); }
    void updateWindow() override { invocation("updateWindow"); }
    void loopOff() override { invocation("loopOff"); }
    void PlayInit(std::string_view mode) override { invocation("PlayInit", mode); }
    void AllStop(std::string_view mode) override { invocation("AllStop", mode); }
    // The stop is logged, and the result is always 0.
    int32_t stopCore() override {
        invocation("stopCore");
        return 0;
    }
    bool playing() override { return false; }
    int32_t restartMark() override { return 0; }
    // Logged under "NeustartMarke". restartMark still answers 0 afterwards, because the value is
    // not stored.
    void setRestartMark(int32_t v) override { invocation("NeustartMarke", std::to_string(v)); }
    void clearPassCounters() override { invocation("clearPassCounters"); }
    bool padPageShown() override { return false; }
    void stopButton(int16_t state) override { invocation("stopButton", std::to_string(state)); }
    void showMixName(const std::string& text) override { invocation("Mix", text); }
    // These two calls do nothing and are not logged, so tests cannot see them.
    void finishCrossFade() override {}
    void invalidatePlayCursor() override {}
    void clearSampleDrag() override { invocation("clearSampleDrag"); }
    // Returns this same object, so the video port calls below also go into the "export" log.
    VideoExportPort& video() override { return *this; }
    void SetSongInfo(const std::string& info) override { invocation("SetSongInfo", info); }
    void SetSoundPointer(intptr_t address, int32_t length) override {
        invocation("SetSoundPointer", std::to_string(address) + "," + std::to_string(length));
    }
    void WerkzeugBefehl(const std::string& command) override { invocation("WerkzeugBefehl", command); }
    // All six arguments go into one comma-joined entry, with the sound flag written as "1" or "0".
    void StartWavExport(const std::string& avi, int32_t w, int32_t h, int32_t fps, bool sound, const std::string& wav) override {
        invocation("StartWavExport", avi + "," + std::to_string(w) + "," + std::to_string(h) + "," +
                                         std::to_string(fps) + "," + (sound ? "1" : "0") + "," + wav);
    }
    // GetExportStatus and GetExportResult below both log the call and answer -1.
    int32_t GetExportStatus() override {
        invocation("GetExportStatus");
        return -1;
    }
    int32_t GetExportResult() override {
        invocation("GetExportResult");
        return -1;
    }
    void CancelExport() override { invocation("CancelExport"); }
    std::string AnimatorOrdner() override { return {}; }
    // The drawing page is never reported as shown, and the progress window is never visible.
    bool drawingPageShown() override { return false; }
    void progressStart(const std::string& title) override { invocation("progressStart", title); }
    bool progressVisible() override { return false; }
    // std::to_string writes six decimals, so a fraction of 0.5 is logged as "0.500000".
    void progressSet(double fraction) override { invocation("progressSet", std::to_string(fraction)); }
    void progressHide() override { invocation("progressHide"); }
    // Progress is never cancelled, and the byte count below is always 0.
    bool progressCancelled() override { return false; }
    int32_t exportedBytes() override { return 0; }
    void pumpSleep(int32_t ms) override { invocation("pumpSleep", std::to_string(ms)); }
    // The paths and rate are logged, and encoding always reports failure.
    bool MP3Encode(const std::string& wav, const std::string& mp3, int32_t rate) override {
        invocation("MP3Encode", wav + "," + mp3 + "," + std::to_string(rate));
        return false;
    }
};

}  // namespace yx::song::ui
