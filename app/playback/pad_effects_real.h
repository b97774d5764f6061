// The pad effect port over the library beatfx's exports.
#pragma once

#include "app/playback/pad_effects.h"

namespace yx::playback {

class BeatfxPadEffects : public PadEffectsPort {
  public:
    int32_t DPFX_init(const std::string& constantsPath) override;
    void DPFX_EQ_SetBand(int32_t band, int32_t value) override;
    void set(PadEffect setter, int32_t value) override;
    int32_t DPFX_render(int16_t* samples, int32_t count) override;
};

}  // namespace yx::playback
