// The playback side's features as the program tests reach them: through the program's
// playback binding, once the engine's first AInit has made them.
#pragma once

#include <cstdint>

#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/previews.h"
#include "app/playback/song_player.h"
#include "app/ui/start/start_context.h"
#include "platform/kit/required.h"

namespace yx::app {

inline PlaybackBinding* playbackOf(const ui::StartContext& k) {
    return dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
}

// Whether the engine's first AInit has made the playing parts: what a test polls for from
// outside the program before it reaches them.
inline bool partsMade(const PlaybackBinding* b) { return b != nullptr && b->engineStarted(); }
inline bool partsMade(const PlaybackBinding& b) { return b.engineStarted(); }
inline bool partsMade(const ui::StartContext& k) { return partsMade(playbackOf(k)); }

// The parts the engine's first AInit makes, each always there once it has run; a reach before
// then ends the test naming the gap (the binding's own rule).
class PlayingReach {
  public:
    explicit PlayingReach(PlaybackBinding& b) : p_(b.playing()) {}
    playback::SongPlayer& songPlayer() const { return p_.songPlayer(); }
    playback::EffectStudioPort& effectStudio() const { return p_.effectStudio(); }
    playback::VisualiserFrontControl& visualiser() const { return p_.visualiser(); }
    playback::EndstufePort& outputStage() const { return p_.outputStage(); }
    playback::DrumsPort& drums() const { return p_.drums(); }
    playback::Previews& previews() const { return p_.previews(); }
    playback::DrumRecordingPort& drumRecording() const { return p_.drumRecording(); }
    playback::TickUpdate& tickUpdate() const { return p_.tickUpdate(); }
    playback::MixerControls& mixerControls() const { return p_.mixerControls(); }
    RackBinding& rack() const { return p_.rack(); }
    ArrangerBinding& arranger() const { return p_.arranger(); }
    song::ui::SongExport& songExport() const { return p_.songExport(); }
    song::ui::SampleTakes& sampleTakes() const { return p_.sampleTakes(); }
    MediaForms& media() const { return p_.media(); }

  private:
    PlayingParts& p_;
};
inline PlayingReach reach(PlaybackBinding& b) { return PlayingReach(b); }
inline PlayingReach reach(PlaybackBinding* b) {
    if (b == nullptr) kit::stopIncomplete("the test reached the playing parts of a program without playback");
    return PlayingReach(*b);
}
inline PlayingReach reach(const ui::StartContext& k) { return reach(playbackOf(k)); }

// The effect rack, the booster, the wave editor host and the effect page's sample.
inline RackBinding& rackOf(const ui::StartContext& k) { return reach(k).rack(); }

inline playback::MixerControls& mixerControlsOf(const ui::StartContext& k) { return reach(k).mixerControls(); }

// The sample chosen for the effect page (0 none, and before the parts are made).
inline int32_t effectSampleOf(const ui::StartContext& k) {
    return partsMade(k) ? rackOf(k).sample().EffektSampleNr : 0;
}

// The ring parts fed to the output since the song started (0 before the parts are made).
inline int32_t ringPartsFed(const ui::StartContext& k) {
    return partsMade(k) ? reach(k).songPlayer().ringPartsFed() : 0;
}

}  // namespace yx::app
