/*
 * Polls the pad keys and acts on at most one key change per call. A press renders the pad when
 * needed, records the hit and plays the pad; a release clears the pad button's pressed look. held_
 * keeps each key's last seen state, so a held key fires once.
 */
#include "app/drum_pads/pad_keys.h"

#include <string>
#include <string_view>
#include <utility>

#include "app/core/bound_hooks.h"
#include "app/core/element_ids.h"

namespace yx::drum_pads {

using drum_elements::kFirstPadButton;

int padOfKey(int index) {
    if (index == 0) return 16;
    // "3" (index 3) gives pad 9, "C" (12) gives pad 3 and "-" (19) gives pad 3; index 16 and any
    // index out of range give 0.
    if (index >= 1 && index <= 9) return index + 6;
    if (index >= 10 && index <= 15) return index - 9;
    if (index >= kFirstOperatorKey && index < kPadKeyCount) return index - kFirstOperatorKey + 1;
    return 0;
}

PadKeys::PadKeys(Drums& drums, DrumRecording& recording, RecordingNeighbours n, Conditions c)
    : drums_(drums), recording_(recording), n_(n), c_(std::move(c)) {
    core::requireAll("PadKeys::Conditions", {{"passes", c_.passes},
                                             {"scratchActive", c_.scratchActive},
                                             {"robotActive", c_.robotActive},
                                             {"pageKeyPass", c_.pageKeyPass}});
}

void PadKeys::showName(int pad) {
    const std::string& name = n_.song.PadTabelle[size_t(pad)].Name;
    if (n_.ui.pageActive(core::PageBit::Matrix)) n_.widgets.showText("MatrixNamen", pad - 1, name);
    if (n_.ui.pageActive(core::PageBit::Pads)) n_.widgets.showText("PadNamen", pad - 1, name);
}

void PadKeys::TastenAbfrage() {
    // These early returns leave held_ unchanged, so a key pressed meanwhile is handled on a later
    // pass.
    if (c_.pageKeyPass()) return;
    if (n_.song.ed().Vimsa() || c_.robotActive()) return;
    // Index 16 has no key; the keypad's / * - + follow it.
    static constexpr std::string_view kNames[kPadKeyCount] = {"0", "1", "2", "3", "4", "5", "6",
                                                              "7", "8", "9", "E", "D", "C", "R",
                                                              "F", "V", "",  "/", "*", "-", "+"};
    for (int i = 0; i < kPadKeyCount; ++i) {
        if (kNames[i].empty()) continue;
        const bool down = n_.desk.padKeyDown(kNames[i]);
        bool& held = held_[size_t(i)];
        // Only the first changed key is handled; the others keep their old held_ state and are
        // picked up on later passes.
        if (down == held) continue;  // held and handled, or up and not
        held = down;
        const int pad = padOfKey(i);
        if (!down) {
            if (n_.ui.pageActive(core::PageBit::Pads)) n_.desk.drawLook(kFirstPadButton + pad, false);
            showName(pad);
            return;
        }
        song::Pad& p = n_.song.PadTabelle[size_t(pad)];
        if (p.Gerendert != -1 || p.Geaendert == -1) {
            n_.ui.hourglass(true);
            drums_.CalcDrum(pad);
            n_.ui.hourglass(false);
        }
        // held_ is already set here, so a press while minimised counts as held and plays nothing.
        if (n_.desk.minimised()) return;
        // A rendered pad with a play file is always recorded. It is heard only after 100 main-loop
        // passes and while scratching is off.
        if (!p.Second.empty() && p.Gerendert == -1) {
            recording_.DrumRec(pad);
            const bool started = c_.passes() >= 100;
            if (started && !c_.scratchActive()) n_.engine.DPlayFile(p.Second, 0, pad + 9);
            drums_.AktuellesPad = pad;
        }
        if (n_.ui.pageActive(core::PageBit::Pads)) n_.desk.drawLook(kFirstPadButton + pad, true);
        showName(pad);
        return;
    }
}

}  // namespace yx::drum_pads
