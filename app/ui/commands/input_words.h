// The words the mouse routing, the keyboard routing and the release commands share. Their
// owner makes them before any of the three and hands them to each by reference, so every
// reader sees the same words from its construction on. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace yx::ui::commands {

struct InputWords {
    // The element drawn in its roll-over look (0 none); a release puts it back.
    int16_t RollOverObjekt = 0;
    // The library sample a list press picked; a release on the list previews it when
    // VorhoerAnfrage asks for that.
    int16_t VorhoerSample = 0;
    bool VorhoerAnfrage = false;
    // LetzteTasteZeit: program milliseconds of the last activity for the tooltip delay.
    int64_t LetzteTasteZeit = 0;
    // The effect page's sample name ("Name Name2", trimmed); empty when none.
    std::string EffektSampleName;
};

}  // namespace yx::ui::commands
