// The drum pads as the program makes them: the drums (pad rendering, drum machine, groove
// matrix), the drum recording and the pad keys, which the player makes once the engine has
// started through the factory this feature plugs into it. Made by one line of the list of
// features, gone before the parts it was given.
#pragma once

#include <functional>
#include <memory>

#include "app/core/connection.h"
#include "app/playback/drum_ports.h"

namespace yx::drum_pads {

struct DrumPadParts {
    // Plugs in the making of the drum side, where the player makes it when the engine starts.
    std::function<core::Connection(playback::MakeDrumPads)> plugDrumPads;
};

// The drum side made for one run of the engine, each part before the parts that use it.
std::unique_ptr<playback::DrumPads> makeDrumPads(const playback::DrumPadNeeds& needs);

class DrumPadsFeature {
  public:
    explicit DrumPadsFeature(const DrumPadParts& parts);
    DrumPadsFeature(const DrumPadsFeature&) = delete;
    DrumPadsFeature& operator=(const DrumPadsFeature&) = delete;

  private:
    core::Connection drumPadsPlug_;
};

}  // namespace yx::drum_pads
