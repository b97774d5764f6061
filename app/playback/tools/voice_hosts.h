// The scratch, robot-voice and vocoder hosts: the scratch server's activation, the left
// turntable that follows the transport, the cross-fader's song level, and the filing of the
// three tools' saved takes as user samples.
//
// User-interface thread only; the tools raise their events from inside the host's calls.
#pragma once

#include <cstdint>
#include <string>

#include "app/playback/tools/tool_switch.h"

namespace yx::playback {

class VoiceHosts {
  public:
    VoiceHosts(ToolSwitch& tools, ToolNeighbours& n) : tools_(tools), n_(n) {}

    // Creates the scratch server on first use (registering its library when needed) and
    // starts it on the scratch form with the work file and the scratch sample.
    void AktiviereScratch();
    // The left turntable follows the transport: plays at the song's speed, or stops.
    void PlayAnzeige(bool aktiv);
    bool leftTurning() const { return leftTurning_; }
    // The cross-fader moved: stops a playing song; the level applies at the next start.
    void songLevelFromFader();
    // A tool's saved take; fxsave opens the robot's take on the effect page.
    void saveTake(Tool t, const std::string& file, bool fxsave);

    std::string lastTake;     // the file the last save event reported
    bool robotTake = false;   // the robot's take was opened on the effect page

  private:
    bool fileTake(std::string_view mode, const std::string& file);

    ToolSwitch& tools_;
    ToolNeighbours& n_;
    bool leftTurning_ = false;
};

}  // namespace yx::playback
