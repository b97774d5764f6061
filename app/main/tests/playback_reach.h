// The playback side's features as the program tests reach them: through the program's
// playback binding, each nullptr (or 0) before the engine's first AInit made it.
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

// The parts the engine's first AInit makes, as a test polls for them from outside the program:
// each nullptr until the engine has started (the program's own code reaches them only after).
class PlayingReach {
  public:
    explicit PlayingReach(PlaybackBinding* b) : p_(b != nullptr && b->engineStarted() ? &b->playing() : nullptr) {}
    playback::SongPlayer* songPlayer() const { return p_ ? &p_->songPlayer() : nullptr; }
    playback::EffectStudioPort* effectStudio() const { return p_ ? &p_->effectStudio() : nullptr; }
    playback::VisualiserPort* visualiser() const { return p_ ? &p_->visualiser() : nullptr; }
    playback::EndstufePort* outputStage() const { return p_ ? &p_->outputStage() : nullptr; }
    playback::Drums* drums() const { return p_ ? &p_->drums() : nullptr; }
    playback::Previews* previews() const { return p_ ? &p_->previews() : nullptr; }
    playback::DrumRecording* drumRecording() const { return p_ ? &p_->drumRecording() : nullptr; }
    playback::TickUpdate* tickUpdate() const { return p_ ? &p_->tickUpdate() : nullptr; }
    playback::MixerControls* mixerControls() const { return p_ ? &p_->mixerControls() : nullptr; }
    RackBinding* rack() const { return p_ ? &p_->rack() : nullptr; }
    ArrangerBinding* arranger() const { return p_ ? &p_->arranger() : nullptr; }
    song::ui::SongExport* songExport() const { return p_ ? &p_->songExport() : nullptr; }
    song::ui::SampleTakes* sampleTakes() const { return p_ ? &p_->sampleTakes() : nullptr; }
    MediaForms* media() const { return p_ ? &p_->media() : nullptr; }

  private:
    PlayingParts* p_;
};
inline PlayingReach reach(PlaybackBinding* b) { return PlayingReach(b); }
inline PlayingReach reach(PlaybackBinding& b) { return PlayingReach(&b); }

// The effect rack, the booster, the wave editor host and the effect page's sample.
inline RackBinding* rackOf(const ui::StartContext& k) {
    return reach(playbackOf(k)).rack();
}

inline playback::MixerControls* mixerControlsOf(const ui::StartContext& k) {
    return reach(playbackOf(k)).mixerControls();
}

// The sample chosen for the effect page (0 none).
inline int32_t effectSampleOf(const ui::StartContext& k) {
    RackBinding* r = rackOf(k);
    return r ? r->sample().EffektSampleNr : 0;
}

// The ring parts fed to the output since the song started.
inline int32_t ringPartsFed(const ui::StartContext& k) {
    playback::SongPlayer* player = reach(playbackOf(k)).songPlayer();
    return player ? player->ringPartsFed() : 0;
}

}  // namespace yx::app
