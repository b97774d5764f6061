// The level meters of the pad, mixer and effect pages and the track numbers beside the
// tracks and mixer channels.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/song_player.h"

namespace yx::playback {
namespace {

// The input picture's number, used as the element id in `elementExists`.
constexpr int32_t kInputMeter = static_cast<int32_t>(core::VuPicture::Input);

// Keeps meters in 1..32767, so a silent meter still draws its lowest step. For example, 0 gives 1
// and 40000 gives 32767.
int32_t meterLevel(int64_t level) { return static_cast<int32_t>(std::clamp<int64_t>(level, 1, 32767)); }

}  // namespace

void MixerControls::VolBars() {
    const auto& ed = song_.ed();
    auto& ui = n_.ui;
    auto& screen = n_.screen;
    const TransportState& st = player_.state();
    if (ui.pageActive(core::PageBit::Pads) &&
        screen.elementExists(core::elementNumber(core::Element::PadMeter))) {
        // Capped at 32760, then scaled by the drum volume in 64 bits. For example, 32760 × 16384 /
        // 32768 = 16380.
        const int64_t level = std::min<int64_t>(n_.engine.RDrum(core::engine_drum::GetAnzeige, 0, 0), 32760);
        screen.volBarDraw(core::elementNumber(core::Element::PadMeter),
                          meterLevel(level * song_.Drums.DrumVolume / 32768));
        screen.invalidateElement(core::elementNumber(core::Element::PadMeter));
    }
    if (ui.pageActive(core::PageBit::Mixer) &&
        (ed.Rilo3() || ed.Kolbo() || ed.Special() || screen.elementExists(kInputMeter))) {
        // When not recording, the level 0 becomes 1, so the meter shows 1/32767 rather than
        // nothing.
        const int32_t level = meterLevel(st.AufnahmeAktiv ? n_.engine.ARecPegel(1) : 0);
        ui.ZeigeVU(core::VuPicture::Input, level / 32767.0);
    }
    if (ui.pageActive(core::PageBit::Effect) &&
        screen.elementExists(core::elementNumber(core::Element::EffectMeter)) &&
        !n_.routines.sampleEditPending()) {
        // The peak may be -32768: its magnitude is taken in 64 bits and limited.
        const int32_t level = st.EffektVorhoeren ? meterLevel(std::llabs(static_cast<int64_t>(n_.engine.ARecPegel(0)))) : 1;
        screen.volBarDraw(core::elementNumber(core::Element::EffectMeter), level);
        screen.invalidateElement(core::elementNumber(core::Element::EffectMeter));
    }
}

void MixerControls::trackNumbers() { trackNumbers(n_.songPage.trackOffset()); }

void MixerControls::trackNumbers(int32_t offset) {
    // Always labels 16 slots, numbered from 1. For example, offset 16 labels them "17" to "32".
    for (int32_t slot = 0; slot < 16; ++slot) n_.widgets.showText("SpurNum", slot, std::to_string(offset + slot + 1));
}

void MixerControls::mixerNumbers(int32_t slots) {
    const bool rilo4 = song_.ed().Rilo4();
    for (int32_t slot = 0; slot < slots; ++slot) {
        // The Rilo4 edition has 24 mixer strips, so slots 24 and above keep their old text.
        if (rilo4 && slot >= 24) continue;
        n_.widgets.showText("SpurNummixer", slot, std::to_string(mixerOffset + slot + 1));
    }
}

void MixerControls::SpurNummernZeigen() {
    if (n_.ui.pageActive(core::PageBit::Main)) trackNumbers();
    if (n_.ui.pageActive(core::PageBit::Mixer)) mixerNumbers(32);
}

}  // namespace yx::playback
