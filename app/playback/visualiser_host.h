// The visualiser page's host: picture choice, the record files of the user's visual actions
// (one per mix, each take merged with the previous one), full screen, the AVI export start,
// and the poll that mirrors the visualiser's own changes onto the page's buttons and sliders.
//
// Beyond the page as the program always had it: the AVI's sound goes to a file of its own in
// the private temp folder over the whole song (the song export's start), and a merge
// replaces the record file by a rename over it, so a failed rename keeps the old record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/seam.h"

namespace yx::playback {

// Page elements of the visualiser page.
namespace visualiser_elements {
inline constexpr int32_t kWaveBase = 684;       // 685..691 wave styles 1..7
inline constexpr int32_t kStereoscope = 692;
inline constexpr int32_t kColourBase = 693;     // 694..700 colour tables 1..7
inline constexpr int32_t kEffectBase = 701;     // 702..711 effects 1..10
inline constexpr int32_t kRecordSwitch = 713;
inline constexpr int32_t kDeleteRecord = 715;
inline constexpr int32_t kAutomatic = 717;
inline constexpr int32_t kFullScreen = 719;
inline constexpr int32_t kFade = 721, kPace = 723;
inline constexpr int32_t kPicture1 = 725;       // 725..729 pictures 1..5
inline constexpr int32_t kPicture6 = 1309;      // 1309..1311 pictures 6..8
inline constexpr int32_t kRecordExists = 739;
inline constexpr int32_t kAviExport = -2;
}  // namespace visualiser_elements

enum class ElementLook { Passive, Active2 };

// The AVI settings the export dialog gave.
struct AviSettings {
    std::string aviFile;
    int32_t width = 0, height = 0, fps = 0;
};

// Everything the host asks of the program: the visualiser control (yxa), the dialog control
// on Yx_OS, the page, store A, the player and the song export. Recorded no-ops until bound.
class VisualiserHostPort : public core::Seam {
  public:
    VisualiserHostPort() : Seam("visualiser host") {}

    // ---- the visualiser control ----
    virtual void SetKey(const std::string& key) { invocation("SetKey", key); }
    virtual void StopRecord() { invocation("StopRecord"); }
    virtual void StartRecord(const std::string& base) { invocation("StartRecord", base); }
    virtual void SetSongInfo(const std::string& base) { invocation("SetSongInfo", base); }
    virtual void DeleteRecord() { invocation("DeleteRecord"); }
    virtual int32_t CheckForSongInfo(const std::string& base) {
        invocation("CheckForSongInfo", base);
        return 0;
    }
    virtual void MergeRecordFiles(const std::string& early, const std::string& late, const std::string& dest) {
        invocation("MergeRecordFiles", early + "," + late + "," + dest);
    }
    virtual void SetFullScreen(int32_t full) { invocation("SetFullScreen", std::to_string(full)); }
    virtual bool IsStateChanged() { return false; }
    // The change queries by name ("Wave", "Color", "Effect", "Stereoscope", "Auto", "Fade",
    // "Pace"); nullopt when the call failed.
    virtual std::optional<int32_t> change(const std::string& which) {
        invocation("Get" + which + "Change");
        return std::nullopt;
    }

    // ---- the dialog control ----
    virtual void SetWindowTitle(const std::string& t) { invocation("SetWindowTitle", t); }
    virtual void SetDefFilter(const std::string& f) { invocation("SetDefFilter", f); }
    virtual void SetFieldText(const std::string& w, const std::string& h, const std::string& f) {
        invocation("SetFieldText", w + "," + h + "," + f);
    }
    virtual void SetFieldValue(int32_t w, int32_t h, int32_t f) {
        invocation("SetFieldValue", std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(f));
    }
    virtual void SetInfoText(const std::string& t) { invocation("SetInfoText", t); }
    virtual bool StartLoadDialog() { return invocation("StartLoadDialog"), false; }
    virtual bool StartSaveDialog() { return invocation("StartSaveDialog"), false; }
    virtual std::string GetSelectedFileName() { return {}; }
    virtual void GetVideoInfo(int32_t& w, int32_t& h, int32_t& fps) { w = h = fps = 0; }

    // ---- the page, texts and store A ----
    virtual int16_t elementState(int32_t onr) { return 0; }
    virtual void setElement(int32_t onr, int16_t state, ElementLook look) {
        invocation("setElement", std::to_string(onr) + "," + std::to_string(state) +
                                     (look == ElementLook::Passive ? ",passive" : ",active2"));
    }
    // A slider on the visualiser page moved to value (its state set too).
    virtual void moveSlider(int32_t onr, int32_t value) {
        invocation("moveSlider", std::to_string(onr) + "," + std::to_string(value));
    }
    // The element's object command, as the dispatcher runs it for a click.
    virtual void objectCommand(int32_t onr) { invocation("objectCommand", std::to_string(onr)); }
    virtual void pictureName(int32_t slot, const std::string& name) {
        invocation("BildNamen", std::to_string(slot) + "," + name);
    }
    virtual void storeA(const std::string& key, const std::string& value) { invocation("storeA", key + "=" + value); }
    virtual std::string text(const std::string& key) { return key; }

    // ---- the program and the player ----
    virtual std::string mixFileName() { return {}; }  // the current mix's file name, no folder
    virtual std::string animatorFolder() { return {}; }  // "…\ANIMATOR\"
    virtual void clearPadKeys() { invocation("ClearTasten"); }
    virtual void hourglass(bool on) { invocation("hourglass", on ? "1" : "0"); }
    virtual int32_t PitchWert() { return 6300; }
    virtual void SetPlaybackPitch(int32_t v) { invocation("SetPlaybackPitch", std::to_string(v)); }
    virtual void repaint() { invocation("repaint"); }
    virtual void resetByteOffset() { invocation("BytesVersatz=0"); }
    // The player's AnimatorAufnahme and AnimatorDatei follow the host's.
    virtual void recordingChanged(bool on, const std::string& base) {
        invocation("recording", (on ? "1," : "0,") + base);
    }
    // The song export's AVI start: the sound into an intermediate file over the whole song;
    // afterFileStart runs once the output stage writes, before playback starts. False when
    // nothing started.
    virtual bool startAviExport(const AviSettings& s, const std::function<void()>& afterFileStart) {
        invocation("startAviExport", s.aviFile);
        (void)afterFileStart;
        return false;
    }
    virtual void log(const std::string& line) { invocation("log", line); }
};

class VisualiserHost {
  public:
    explicit VisualiserHost(VisualiserHostPort& port) : port_(port) {}

    void AnimatorBefehl(int32_t onr);
    void AnimatorAufnahmeStart();
    void AnimatorAufnahmeStop();
    void AnimatorZustandAbfragen();

    bool AnimatorAufnahme = false;
    std::string AnimatorDatei, AnimatorDatei2;  // R and R2, no extension
    bool AnimatorAbfrage = false;
    bool PlayKnopfStart = false;
    bool fullScreen = false;

    // Picks R and R2 from the current mix name (set at start from the ANIMATOR folder).
    void chooseRecordNames();

  private:
    void choosePicture(int32_t picture);
    void deleteRecord();
    void startAvi();
    void pitchPair();
    void showRecordExists(const std::string& base);
    int32_t query(const char* which, int32_t& last);

    VisualiserHostPort& port_;
};

}  // namespace yx::playback
