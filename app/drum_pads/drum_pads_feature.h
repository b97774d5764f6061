// The drum pads as the program makes them: the drums (pad rendering, drum machine, groove
// matrix), the drum recording and the pad keys, which the player makes once the engine has
// started through the factory this feature plugs into it, and the element commands of the pad
// and matrix pages in the dispatcher's table. Made by one line of the list of features, gone
// before the parts it was given.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/connection.h"
#include "app/drum_pads/drum_pad_commands.h"
#include "app/playback/drum_ports.h"
#include "app/ui/commands/object_commands.h"

namespace yx::drum_pads {

struct DrumPadParts {
    // Plugs in the making of the drum side, where the player makes it when the engine starts.
    std::function<core::Connection(playback::MakeDrumPads)> plugDrumPads;
    // The dispatcher, whose table takes the pages' commands.
    ui::commands::ObjectCommands& commands;
    // The drums the player made. The commands reach them only once the engine has started:
    // the input lets nothing through before.
    std::function<playback::DrumsPort&()> drums;
    // A mix parameter of store B set (the pad effect switches).
    std::function<void(const std::string& key, const std::string& value)> setMixParameter;
};

// The drum side made for one run of the engine, each part before the parts that use it.
std::unique_ptr<playback::DrumPads> makeDrumPads(const playback::DrumPadNeeds& needs);

class DrumPadsFeature {
  public:
    explicit DrumPadsFeature(const DrumPadParts& parts);
    DrumPadsFeature(const DrumPadsFeature&) = delete;
    DrumPadsFeature& operator=(const DrumPadsFeature&) = delete;

  private:
    // The commands' port over the drums the player made.
    class PlayersDrums final : public DrumCommandPort {
      public:
        explicit PlayersDrums(const DrumPadParts& parts) : drums_(parts.drums), setMixParameter_(parts.setMixParameter) {}
        void CalcDrum(int32_t pad) override { drums_().CalcDrum(pad); }
        void DrumPlay(std::string_view modus) override { drums_().DrumPlay(modus); }
        void DrumStop() override { drums_().DrumStop(); }
        void DrumNeuberechnung() override { drums_().DrumNeuberechnung(); }
        void SetTaktLeds(int32_t bar) override { drums_().SetTaktLeds(bar); }
        void clearMatrixBar(int32_t bar) override { drums_().matrix().clearRow(bar); }
        bool drumMachineRuns() override { return drums_().running(); }
        void setLastPad(int32_t pad) override { drums_().setCurrentPad(pad); }
        void SetMixParameter(const std::string& key, const std::string& value) override { setMixParameter_(key, value); }

      private:
        std::function<playback::DrumsPort&()> drums_;
        std::function<void(const std::string&, const std::string&)> setMixParameter_;
    };

    core::Connection drumPadsPlug_;
    PlayersDrums drums_;
    DrumPadCommands commands_;
};

}  // namespace yx::drum_pads
