// The views of the program's pages as the program tests visit them: every main page over
// the sound-group overlay, then the arranger with each of the mixer, time-stretch and
// output-stage overlays; each reached from the view before as its page button reaches it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/playback/drum_ports.h"
#include "app/ui/scene/page_scene.h"

namespace yx::app::testing {

// A page switch as its page button makes it: the button chosen (0: none), then the scene.
struct Switch {
    int32_t button;
    const char* scene;
};

// Makes the switches in turn.
inline void switchPages(PageBinding& p, const std::vector<Switch>& switches) {
    for (const Switch& s : switches) {
        if (ui::pages::ElementEintrag* e = s.button ? p.pages().elements().at(s.button) : nullptr) e->Wert = 1;
        p.SzeneAktivieren(s.scene, 0);
    }
}

// One view of the tour: how it is reached from the view before, and the page bits it shows.
struct View {
    const char* file;
    std::vector<Switch> switches;
    int32_t mustShow;
};

inline const std::vector<View>& pageViews() {
    static const std::vector<View> views = {
        {"arranger",
         {},
         core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::SoundGroups)},
        {"pads",
         {{28, "Padbild"}},
         core::pageBitNumber(core::PageBit::Pads) | core::pageBitNumber(core::PageBit::SoundGroups)},
        {"matrix",
         {{30, "Matrixbild"}},
         core::pageBitNumber(core::PageBit::Matrix) | core::pageBitNumber(core::PageBit::SoundGroups)},
        {"effect_studio",
         {{24, "Effektbild"}},
         core::pageBitNumber(core::PageBit::Effect) | core::pageBitNumber(core::PageBit::SoundGroups)},
        {"visualiser",
         {{34, "Animatorbild"}},
         core::pageBitNumber(core::PageBit::Visualiser) | core::pageBitNumber(core::PageBit::SoundGroups)},
        {"arranger_mixer",
         {{0, "Hauptbild"}, {22, "Mixerbild"}},
         core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::Mixer)},
        {"arranger_time_stretch",
         {{32, "TimeStretchbild"}},
         core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::TimeStretch)},
        {"arranger_output_stage",
         {{26, "Boostbild"}},
         core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::OutputStage)},
    };
    return views;
}

// Every fade of the pages has ended, but for the step lights of a running drum loop, which
// fade as long as it runs.
inline bool fadesEnded(PageBinding& pages) {
    const std::vector<int32_t>& fading = pages.drawing().queue().BlendWarteschlange();
    constexpr int32_t firstStepLight = core::elementNumber(core::Element::StepLedBase);
    return std::all_of(fading.begin(), fading.end(),
                       [](int32_t onr) { return onr >= firstStepLight && onr <= firstStepLight + 16; });
}

}  // namespace yx::app::testing
