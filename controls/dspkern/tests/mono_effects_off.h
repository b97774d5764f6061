// Turns every mono effect of dspkern off at unity master volume, so the chain passes its
// input through (tests share the library's process-wide settings).
#pragma once

#include <cstdint>

#include "outside/dspkern/dspkern.h"

namespace yx::effectstudio::testing {

inline void monoEffectsOff() {
    const int32_t off = 0;
    Equalizer_Enable(&off);
    Exciter_Enable(&off);
    MultiTap_Enable(&off);
    MasterVerb_Enable(&off);
    Sweep_Enable(&off);
    Chorus_Enable(&off);
    Master_SetVolume(500);
    FX_Clear();
}

}  // namespace yx::effectstudio::testing
