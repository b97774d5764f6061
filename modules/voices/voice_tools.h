// The sound tools of one module library build: the wave views, the vocoder and the robot
// voice, the tool steps of a scene module, with their command rows and class members on
// its context's registry.
#pragma once
#include <memory>

#include "modules/voices/robot_voice.h"
#include "modules/voices/vocoder_tool.h"
#include "modules/voices/wave_view.h"

namespace yx::voices {

struct VoiceToolParts {
    WaveDrawing* drawing = nullptr;    // null: the linked scratch library
    VocoderLibrary* vocoder = nullptr; // null: the linked Vocoder library
    ScrollerPercent scrollerPercent;   // both tools' scrollers; empty: the scroller's own head position
    RobotVoiceParts robot;             // empty factories: the hosted controls
};

class VoiceTools : public scenes::ToolSteps {
  public:
    // Registers the command rows and class members.
    VoiceTools(scenes::SceneModule& scenes, VoiceToolParts parts = {});
    ~VoiceTools() override;

    RobotVoice& robot() { return robot_; }
    VocoderTool& vocoder() { return vocoder_; }
    // A wave view for a "Yx_WaveShow" element; null for every other sub-type.
    std::shared_ptr<scenes::SpecialWindow> specialWindow(const std::string& subtyp);

    void vocoderStart() override { vocoder_.VocoderInit(); }
    void vocoderEnd() override { vocoder_.VocoderEnde(); }
    void vocoderStopPlayback() override { vocoder_.VocoderStop(); }
    void vocoderReinitialise() override { vocoder_.VocoderReInit(); }
    void speechOutputEnd() override { (void)robot_.StoppeSprache(); }
    void robotVoiceEnd() override { robot_.end(); }
    void robotVoiceReset() override { robot_.RobotVoiceZuruecksetzen(); }
    void toolTick() override { robot_.tick(); }

  private:
    void registerRows();

    scenes::SceneModule& scenes_;
    WaveDrawing& drawing_;
    VocoderTool vocoder_;
    RobotVoice robot_;
};

// The hosted controls of the running program: the speech control and the dialog control,
// each created by its ProgID on a hidden form of its own.
RobotVoiceParts hostedRobotVoiceParts();

}  // namespace yx::voices
