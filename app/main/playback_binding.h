// The playback seam bound to the song player: the engine's exports and the output stage
// control as its engine and stage, the song context as its song, and the main window and
// arranger reached through the seams that exist (what has no owner yet does nothing and
// logs its first use). The player needs the song tables and the started engine, so it is
// made right after the engine's AInit; until then every call is the seam's no-op.
#pragma once

#include <functional>
#include <memory>

#include "app/playback/ports.h"
#include "app/ui/start/start_context.h"

namespace yx::playback {
class SongPlayer;
}

namespace yx::app {

// The engine and output stage the player drives; tests wrap the real ones.
struct PlaybackPorts {
    std::unique_ptr<playback::EnginePort> engine;
    std::unique_ptr<playback::EndstufePort> endstufe;
};
using PortFactory = std::function<PlaybackPorts()>;

// The ProgID of the output stage the main window hosts.
inline constexpr const char* kEndstufeProgId = "YX_ENDSTUFELib.Yx_Endstufe";

// The real engine and output stage; empty ports when the program is built without them.
PlaybackPorts realPorts();

// The seam for k.playbackServices (k must outlive it). ports is called once, at the
// first AInit.
std::unique_ptr<playback::PlaybackServices> playbackBinding(ui::StartContext& k, PortFactory ports = realPorts);

// For the engine seam's AInit hook: makes the player behind w once (over the song context
// of k.tableSet) and hands the engine its loop table. Does nothing for another seam.
void afterAInit(playback::PlaybackServices* w);

// The player behind w; nullptr before the first AInit, for another seam, or without the
// song model.
playback::SongPlayer* songPlayer(playback::PlaybackServices* w);

}  // namespace yx::app
