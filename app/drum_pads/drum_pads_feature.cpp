/*
 * Builds the drum side for one engine run (drums, recording and pad keys, in member order) behind
 * a factory the player calls. It also gives the page commands a port that looks up the player's
 * drums on each call.
 */
#include "app/drum_pads/drum_pads_feature.h"

#include <string>

#include "app/drum_pads/drum_recording.h"
#include "app/drum_pads/drums.h"
#include "app/drum_pads/pad_effects_real.h"
#include "app/drum_pads/pad_keys.h"

namespace yx::drum_pads {
namespace {

class MadeDrumPads final : public playback::DrumPads {
  public:
    // The hooks reach recording_, which is built after drums_, and the Drums constructor only
    // stores and checks them.
    explicit MadeDrumPads(const playback::DrumPadNeeds& n)
        : drums_(n.song, n.stores, n.state, DrumNeighbours{n.engine, padEffects_, n.ui, n.songPage, n.widgets},
                 DrumHooks{n.languageText, [this](int pad) { recording_.DrumRec(pad); },
                           [this] { recording_.DrumRec(kMergeRecording); }},
                 n.player),
          recording_(drums_, n.player, RecordingNeighbours{n.song, n.engine, n.songPage, n.ui, n.desk, n.widgets}),
          padKeys_(drums_, recording_, RecordingNeighbours{n.song, n.engine, n.songPage, n.ui, n.desk, n.widgets},
                   n.padKeys) {}

    playback::DrumsPort& drums() override { return drums_; }
    playback::DrumRecordingPort& recording() override { return recording_; }
    playback::PadKeyPoll& padKeys() override { return padKeys_; }

  private:
    // DrumRec's word that merges the recorded hits into the groove matrix.
    static constexpr int32_t kMergeRecording = 17;

    // The pad effect chain the pad rendering runs the pads through, made before the drums.
    BeatfxPadEffects padEffects_;
    Drums drums_;
    DrumRecording recording_;
    PadKeys padKeys_;
};

}  // namespace

std::unique_ptr<playback::DrumPads> makeDrumPads(const playback::DrumPadNeeds& needs) {
    return std::make_unique<MadeDrumPads>(needs);
}

// Members are destroyed in reverse order, so commands_ leaves the table before the factory's
// connection is dropped.
DrumPadsFeature::DrumPadsFeature(const DrumPadParts& p)
    : drumPadsPlug_(p.plugDrumPads(&makeDrumPads)), drums_(p), commands_(p.commands, drums_) {}

}  // namespace yx::drum_pads
