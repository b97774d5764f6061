// The start mix of each edition: the file, under the install root, that the edition's
// language file names in the text the start loads its start mix from (text slot 78). The
// user interface content writes the texts, the demo library's generator writes the mixes.
#pragma once

#include <string_view>

#include "platform/kit/text.h"

namespace yx::content {

struct StartMix {
    std::string_view textFile;  // the edition's language file (its TextDatei)
    std::string_view mix;
};

// The special edition starts on its first style's mix.
inline constexpr StartMix kStartMixes[] = {{"d_Yaxo3", "mix\\Start.mix"},
                                           {"r_Yaxo3", "mix\\VimsaStart.mix"},
                                           {"d_Yaxo4", "mix\\Rilo4Start.mix"},
                                           {"h_Yaxo3", "mix\\KolboStart.mix"},
                                           {"s_Yaxo2", "mix\\Dance.mix"}};

// The start mix named by a language file: an edition's own ("d_Yaxo4") or an English copy
// of it for the language chooser ("d_yaxo4_en"); letter case does not matter. Empty for a
// file of no edition.
inline std::string_view startMixOf(std::string_view languageFile) {
    if (languageFile.size() > 3 && languageFile.substr(languageFile.size() - 3) == "_en")
        languageFile.remove_suffix(3);
    for (const StartMix& s : kStartMixes) {
        if (kit::equalAscii(s.textFile, languageFile)) return s.mix;
    }
    return {};
}

}  // namespace yx::content
