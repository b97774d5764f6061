// The pad effect port over the library beatfx's exports.
#pragma once

#include "app/drum_pads/pad_effects.h"

namespace yx::drum_pads {

class BeatfxPadEffects : public PadEffectsPort {
  public:
    int32_t DPFX_init(const std::string& constantsPath) override;
    void DPFX_EQ_SetBand(int32_t band, int32_t value) override;
    void set(PadEffect setter, int32_t value) override;
    int32_t DPFX_render(int16_t* samples, int32_t count) override;
};

}  // namespace yx::drum_pads
