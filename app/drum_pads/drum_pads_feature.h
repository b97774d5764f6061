// The drum pads as the program makes them: the pad keys, which the player makes with the
// drum recording once the engine has started, plugged into the slot the player makes them
// by. Made by one line of the list of features, gone before the parts it was given.
#pragma once

#include <functional>
#include <memory>

#include "app/core/connection.h"
#include "app/playback/drum_recording.h"

namespace yx::drum_pads {

// Makes the pad keys over the drums and the recording they are given.
using MakePadKeys = std::function<std::unique_ptr<playback::PadKeyPoll>(const playback::PadKeyParts&)>;

struct DrumPadParts {
    // Plugs in the making of the pad keys, where the player makes them with its drums.
    std::function<core::Connection(MakePadKeys)> plugPadKeys;
};

class DrumPadsFeature {
  public:
    explicit DrumPadsFeature(const DrumPadParts& parts);
    DrumPadsFeature(const DrumPadsFeature&) = delete;
    DrumPadsFeature& operator=(const DrumPadsFeature&) = delete;

  private:
    core::Connection padKeysPlug_;
};

}  // namespace yx::drum_pads
