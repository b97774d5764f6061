// The playback side's features as the program tests reach them: through the program's
// playback binding, each nullptr (or 0) before the player's first AInit made it.
#pragma once

#include <cstdint>

#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/previews.h"
#include "app/playback/song_player.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

inline PlaybackBinding* playbackOf(const ui::StartContext& k) {
    return dynamic_cast<PlaybackBinding*>(k.playbackServices);
}

// The effect rack, the booster, the wave editor host and the effect page's sample.
inline RackBinding* rackOf(const ui::StartContext& k) {
    PlaybackBinding* p = playbackOf(k);
    return p ? p->rack() : nullptr;
}

inline playback::MixerControls* mixerControlsOf(const ui::StartContext& k) {
    PlaybackBinding* p = playbackOf(k);
    return p ? p->mixerControls() : nullptr;
}

// The sample chosen for the effect page (0 none).
inline int32_t effectSampleOf(const ui::StartContext& k) {
    RackBinding* r = rackOf(k);
    return r ? r->sample().EffektSampleNr : 0;
}

// The ring parts fed to the output since the song started.
inline int32_t ringPartsFed(const ui::StartContext& k) {
    PlaybackBinding* p = playbackOf(k);
    playback::SongPlayer* player = p ? p->songPlayer() : nullptr;
    return player ? player->ringPartsFed() : 0;
}

}  // namespace yx::app
