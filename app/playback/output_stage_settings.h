// The booster page: the output stage's ten-band equaliser, compressor and stereo widener on
// the song that plays (BoostEinstellen, BoostEQSetzen). Every setting is kept in the mix
// settings (store B), so it travels with the mix. User-interface thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/playback/effect_rack.h"

namespace yx::playback {

class OutputStageSettings {
  public:
    OutputStageSettings(RackNeighbours& n, EndstufePort& stage, ParameterStores& stores)
        : n_(n), stage_(stage), stores_(stores) {}

    // onr: an element number as text, or "EQ" for a change of the equaliser control.
    void BoostEinstellen(std::string_view onr);
    void BoostEQSetzen();

  private:
    // The switch element on (state 1, its second active look) and its key "1", when it is off.
    void switchOn(int32_t onr, std::string_view key);
    void setBand(int32_t band, double gain);

    RackNeighbours& n_;
    EndstufePort& stage_;
    ParameterStores& stores_;
};

}  // namespace yx::playback
