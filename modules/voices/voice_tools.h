// The sound tools of one module library build: the wave views, the vocoder and the robot
// voice, the tool steps of a scene module, with their command rows and class members on
// its context's registry.
#pragma once
#include <memory>

#include "modules/voices/robot_voice.h"
#include "modules/voices/vocoder_tool.h"
#include "modules/voices/wave_view.h"

namespace yx::voices {

// Every member is required (a missing one is refused by name when the tools are built): the
// library's composition gives the linked scratch and Vocoder libraries, the value parts'
// scroller reading and the hosted controls (hostedRobotVoiceParts); tests give their twins.
struct VoiceToolParts {
    WaveDrawing* drawing = nullptr;
    VocoderLibrary* vocoder = nullptr;
    ScrollerPercent scrollerPercent;  // both tools' scrollers
    RobotVoiceParts robot;
};

class VoiceTools : public scenes::ToolSteps {
  public:
    // Registers the command rows and class members; refuses parts with an empty member
    // (kit::UnboundHook names it).
    VoiceTools(scenes::SceneModule& scenes, VoiceToolParts parts);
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
