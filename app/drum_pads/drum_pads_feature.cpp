#include "app/drum_pads/drum_pads_feature.h"

#include "app/drum_pads/pad_keys.h"

namespace yx::drum_pads {

DrumPadsFeature::DrumPadsFeature(const DrumPadParts& p)
    : padKeysPlug_(
          p.plugPadKeys([](const playback::PadKeyParts& parts) -> std::unique_ptr<playback::PadKeyPoll> {
              return std::make_unique<PadKeys>(parts);
          })) {}

}  // namespace yx::drum_pads
