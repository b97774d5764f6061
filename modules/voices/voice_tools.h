// The sound tools of one module library build: the wave views, the vocoder and the robot
// voice, installed on a scene module (special windows, tool routines) and on its context's
// registry (command rows and class members).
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

class VoiceTools : public module::ModuleHooks {
  public:
    VoiceTools(scenes::SceneModule& scenes, VoiceToolParts parts = {});
    ~VoiceTools() override;

    RobotVoice& robot() { return robot_; }
    VocoderTool& vocoder() { return vocoder_; }

    void vocoderStart(module::ModuleContext&) override { vocoder_.VocoderInit(); }
    void vocoderEnd(module::ModuleContext&) override { vocoder_.VocoderEnde(); }
    void vocoderStopPlayback(module::ModuleContext&) override { vocoder_.VocoderStop(); }
    void vocoderReinitialise(module::ModuleContext&) override { vocoder_.VocoderReInit(); }
    void speechOutputEnd(module::ModuleContext&) override { (void)robot_.StoppeSprache(); }
    void robotVoiceEnd(module::ModuleContext&) override { robot_.end(); }
    void robotVoiceReset(module::ModuleContext&) override { robot_.RobotVoiceZuruecksetzen(); }
    void toolTick(module::ModuleContext&) override { robot_.tick(); }

  private:
    void registerRows();

    scenes::SceneModule& scenes_;
    VocoderTool vocoder_;
    RobotVoice robot_;
};

// The hosted controls of the running program: the speech control and the dialog control,
// each created by its ProgID on a hidden form of its own.
RobotVoiceParts hostedRobotVoiceParts();

// The tools of this loaded library, installed on its scenes.
VoiceTools& libraryVoiceTools();

}  // namespace yx::voices
