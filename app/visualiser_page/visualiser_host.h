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

#include "app/core/element_ids.h"
#include "app/playback/ports.h"

namespace yx::visualiser_page {

// Page elements of the visualiser page.
namespace visualiser_elements {
inline constexpr int32_t kWaveBase =
    core::elementNumber(core::Element::WaveStyleFirst) - 1;  // 685..691 wave styles 1..7
inline constexpr int32_t kColourBase =
    core::elementNumber(core::Element::ColourSetFirst) - 1;  // 694..700 colour tables 1..7
inline constexpr int32_t kEffectBase =
    core::elementNumber(core::Element::PictureEffectFirst) - 1;  // 702..711 effects 1..10
inline constexpr int32_t kAviExport = -2;
}  // namespace visualiser_elements

enum class ElementLook { Passive, Active2 };

// The AVI settings the export dialog gave.
struct AviSettings {
    std::string aviFile;
    int32_t width = 0, height = 0, fps = 0;
};

// What the host asks of the program, one port per side: the visualiser control (yxa), the
// dialog control on Yx_OS, the page with its texts and store A, and the player with the song
// export.
class VisualiserFrontPort {
  public:
    virtual ~VisualiserFrontPort() = default;
    virtual void SetKey(const std::string& key) = 0;
    virtual void LoadPictureFile(const std::string& file, int32_t key) = 0;
    virtual void StopRecord() = 0;
    virtual void StartRecord(const std::string& base) = 0;
    virtual void SetSongInfo(const std::string& base) = 0;
    virtual void DeleteRecord() = 0;
    virtual int32_t CheckForSongInfo(const std::string& base) = 0;
    virtual void MergeRecordFiles(const std::string& early, const std::string& late, const std::string& dest) = 0;
    virtual void SetFullScreen(int32_t full) = 0;
    // The fade and pace sliders' settings, in thousandths of their range.
    virtual void SetFade(int32_t permille) = 0;
    virtual void SetPace(int32_t permille) = 0;
    virtual bool IsStateChanged() = 0;
    // The change queries by name ("Wave", "Color", "Effect", "Stereoscope", "Auto", "Fade",
    // "Pace"); nullopt when the call failed.
    virtual std::optional<int32_t> change(const std::string& which) = 0;
    // The next picture the visualiser did not show because a symbolic link lies on its way in
    // its folder, each once; "" when none waits.
    virtual std::string refusedPicture() = 0;
};

class VisualiserDialogPort {
  public:
    virtual ~VisualiserDialogPort() = default;
    virtual void SetWindowTitle(const std::string& t) = 0;
    virtual void SetDefFilter(const std::string& f) = 0;
    // The file name the next save dialog proposes.
    virtual void SetDefPathAndFile(const std::string& f) = 0;
    virtual void SetFieldText(const std::string& w, const std::string& h, const std::string& f) = 0;
    virtual void SetFieldValue(int32_t w, int32_t h, int32_t f) = 0;
    virtual void SetInfoText(const std::string& t) = 0;
    virtual bool StartLoadDialog() = 0;
    virtual bool StartSaveDialog() = 0;
    virtual std::string GetSelectedFileName() = 0;
    virtual void GetVideoInfo(int32_t& w, int32_t& h, int32_t& fps) = 0;
};

class VisualiserPagePort {
  public:
    virtual ~VisualiserPagePort() = default;
    virtual int16_t elementState(int32_t onr) = 0;
    virtual void setElement(int32_t onr, int16_t state, ElementLook look) = 0;
    // A slider on the visualiser page moved to value (its state set too).
    virtual void moveSlider(int32_t onr, int32_t value) = 0;
    // The element's object command, as the dispatcher runs it for a click.
    virtual void objectCommand(int32_t onr) = 0;
    virtual void pictureName(int32_t slot, const std::string& name) = 0;
    virtual void storeA(const std::string& key, const std::string& value) = 0;
    // Store A's value of key ("bild1".."bild8": the user's pictures).
    virtual std::string GetEinstellung(const std::string& key) = 0;
    virtual std::string text(const std::string& key) = 0;
};

class VisualiserProgramPort {
  public:
    virtual ~VisualiserProgramPort() = default;
    virtual std::string mixFileName() = 0;  // the current mix's file name, no folder
    virtual std::string animatorFolder() = 0;  // "…\ANIMATOR\"
    virtual void clearPadKeys() = 0;
    // The animation runs (the tool switch's flag of the playback state).
    virtual bool animationOn() = 0;
    virtual void hourglass(bool on) = 0;
    virtual int32_t PitchWert() = 0;
    virtual void SetPlaybackRate(int32_t hz) = 0;
    virtual void repaint() = 0;
    virtual void resetByteOffset() = 0;
    // The player's AnimatorAufnahme and AnimatorDatei follow the host's.
    virtual void recordingChanged(bool on, const std::string& base) = 0;
    // The stop button ended the take: the player's AnimatorAufnahme goes off (its file stays).
    virtual void recordingOff() = 0;
    // The song export's AVI start: the sound into an intermediate file over the whole song;
    // afterFileStart runs once the output stage writes, before playback starts. False when
    // nothing started.
    virtual bool startAviExport(const AviSettings& s, const std::function<void()>& afterFileStart) = 0;
    virtual void log(const std::string& line) = 0;
    // The program's message box with an exclamation mark and the program's title.
    virtual void tell(const std::string& text) = 0;
};

struct VisualiserHostPorts {
    VisualiserFrontPort& front;
    VisualiserDialogPort& dialog;
    VisualiserPagePort& page;
    VisualiserProgramPort& program;
};

// The host as the page's commands reach it: its elements' commands, the poll of the
// visualiser's own changes and the take's flag; the player's binding reaches its take.
class VisualiserHostCalls : public playback::SongTakeRecorder {
  public:
    virtual void AnimatorBefehl(int32_t onr) = 0;
    virtual void AnimatorZustandAbfragen() = 0;
    // A take of the user's visual actions runs (AnimatorAufnahme).
    virtual bool recording() const = 0;
    // The stop button ends the take's flag; the visualiser's record ends with the song.
    virtual void clearRecording() = 0;
    // The poll of the visualiser's own changes runs (AnimatorAbfrage).
    virtual bool pollRuns() const = 0;
};

class VisualiserHost final : public VisualiserHostCalls {
  public:
    explicit VisualiserHost(const VisualiserHostPorts& ports)
        : front_(ports.front), dialog_(ports.dialog), page_(ports.page), program_(ports.program) {}

    void AnimatorBefehl(int32_t onr) override;
    void AnimatorAufnahmeStart() override;
    void AnimatorAufnahmeStop() override;
    void AnimatorZustandAbfragen() override;
    bool recording() const override { return AnimatorAufnahme; }
    void clearRecording() override {
        AnimatorAufnahme = false;
        program_.recordingOff();
    }
    bool pollRuns() const override { return AnimatorAbfrage; }

    bool AnimatorAufnahme = false;
    std::string AnimatorDatei, AnimatorDatei2;  // R and R2, no extension
    bool AnimatorAbfrage = false;
    bool PlayKnopfStart = false;
    bool fullScreen = false;

    // Picks R and R2 from the current mix name (set at start from the ANIMATOR folder).
    void chooseRecordNames() override;

  private:
    void choosePicture(int32_t picture);
    void deleteRecord();
    void startAvi();
    void sendOutputRate();
    void showRecordExists(const std::string& base);
    int32_t query(const char* which, int32_t& last);
    void tellRefusedPictures();

    VisualiserFrontPort& front_;
    VisualiserDialogPort& dialog_;
    VisualiserPagePort& page_;
    VisualiserProgramPort& program_;
};

}  // namespace yx::visualiser_page
