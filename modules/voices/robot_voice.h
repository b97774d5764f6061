// The robot voice tool: a typed text spoken by the speech control Voice (DirectSS on the
// hidden speech form), aloud or into "voice.wav" for the host, with the voice list, three
// scrollers for speed, tune and volume, and speech files (".yxv") kept through the dialog
// control. Everything runs on the host's user-interface thread; the control's AudioStop
// arrives there too.
//
// Its procedures end at a failing step (the caller goes on); the AudioStop handler skips a
// failing step and goes on. The scene's speech flags (SprachausgabeLaeuft and the two
// requests) live in the scene module, whose tick reports the end of an output once.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "modules/scenes/scene_module.h"
#include "modules/voices/vocoder_tool.h"
#include "platform/kit/status.h"
#include "platform/kit/variant.h"

namespace yx::voices {

using kit::Long;
using kit::Status;

// A control called by dispatch id: the speech control and the dialog control.
class ControlCalls {
  public:
    virtual ~ControlCalls() = default;
    // A method, or a property read when `args` is empty and the id names one.
    virtual Status call(int id, std::span<kit::Variant> args, kit::Variant* result) = 0;
    virtual Status put(int id, const kit::Variant& value) = 0;
};
// Makes a fresh speech form with its control; `audioStop` runs on each AudioStop. Null when
// the control cannot be created.
using SpeechFormFactory = std::function<std::unique_ptr<ControlCalls>(std::function<void()> audioStop)>;

// The text field's window (ROBOT_TEXTFELD) as the robot voice uses it.
class TextFieldWindow {
  public:
    virtual ~TextFieldWindow() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual std::string selectedText() const = 0;
    virtual void takeFocus() = 0;
};
// The sample list's window (ROBOT_VOICELIST) as the robot voice uses it.
class ListWindow {
  public:
    virtual ~ListWindow() = default;
    virtual void AddEntry(const std::string& text) = 0;
    virtual Long listIndex() const = 0;
    virtual void setListIndex(Long index) = 0;
    virtual Long topIndex() const = 0;
    virtual void setTopIndex(Long index) = 0;
    virtual Long listCount() const = 0;
    virtual std::string entry(Long row) const = 0;
    virtual Long shownRows() const = 0;  // the rows the window counted at its set-up
};

// The collaborators of the robot voice, both required. The text field and the list are the
// special windows of their elements (a window of those issues implements the interfaces above).
struct RobotVoiceParts {
    SpeechFormFactory speechForm;
    // The dialog control Yx_Dialog; made at the first dialog.
    std::function<std::unique_ptr<ControlCalls>()> dialogControl;
};

class RobotVoice {
  public:
    // `percent` reads a scroller's head position. An empty factory or reading is refused
    // (kit::UnboundHook names it).
    RobotVoice(scenes::SceneModule& scenes, RobotVoiceParts parts, ScrollerPercent percent);
    ~RobotVoice();
    RobotVoice(const RobotVoice&) = delete;
    RobotVoice& operator=(const RobotVoice&) = delete;

    // The command rows and class members of the robot voice.
    void registerWith(module::CommandRegistry& registry);

    // ---- the procedures ----
    Status InitStimme(const std::string& dateiname);
    Status FuelleStimmListe(const std::string& listName);
    Status WaehleStimme();
    Status ZeigeStimmName();
    Status LeseStimmBereiche();
    Status SetzeStimmParameter();
    Status SprichLaut();
    Status Sprich();
    Status SprichText(std::string& spoken);
    Status StoppeSprache();
    void SpracheFertig();
    void RobotKnoepfeAus();
    void RobotVoiceZuruecksetzen();
    Status SpeichereSprachDatei(const std::string& pfad);
    Status LadeSprachDatei(const std::string& pfad, bool lesen);
    Status SetzeStimmListe(const std::string& listName, const std::string& scrollerName, Long index);
    Status SetzeScrollerBegrenzt(const std::string& name, Long wert);
    void ZeigeRobotSampleName(const std::string& pfad);
    Status SprachDateiSpeichernDialog();
    Status SprachDateiLadenDialog();

    // ---- the command words ----
    void speak();
    void savespeak();
    void openfxscene();

    // The control's AudioStop.
    void AudioStop();
    // Tick step: clears the speaking flag once the delay after an AudioStop has passed.
    void tick();
    // The module's end: the output stopped and the speech form released.
    void end();

    // The dialog folder: the install root plus "VOICESAV\"; empty when the program folder
    // does not end in "Yaxo\Yaxo\".
    static std::string dialogFolder();

    Long StimmTempo = 0, StimmTonhoehe = 0, StimmLautstaerke1 = 0, StimmLautstaerke2 = 0;
    // The eight range values in reading order: ids 8, 9, 12, 11, 73, 74, 14, 15.
    Long ranges[8] = {};
    // How long after an AudioStop the speaking flag clears.
    static constexpr Long kSpeechEndDelayMs = 500;
    static constexpr std::size_t kMaxSpeechText = 1 << 20;

  private:
    ControlCalls* voice();
    TextFieldWindow* textField();
    ListWindow* voiceList();
    skin::SkinElement* element(const std::string& name);
    void passive(const char* name);
    Status scrollerValue(const std::string& name, Long lo, Long hi, Long& out);
    void showDisplay(const std::string& name, const std::string& text);
    Status callVoice(int id, kit::Variant arg = {}, kit::Variant* result = nullptr);
    Status voiceNumber(int id, Long& out);

    scenes::SceneModule& scenes_;
    module::ModuleContext& ctx_;
    RobotVoiceParts parts_;
    ScrollerPercent percent_;
    std::unique_ptr<ControlCalls> voice_;
    std::unique_ptr<ControlCalls> dialog_;
    bool endPending_ = false;
    Long endDue_ = 0;
    // Bumped with each new control: an AudioStop of a released control is dropped.
    std::shared_ptr<int> generation_;
};

}  // namespace yx::voices
