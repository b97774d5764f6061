/*
 * Builds the Edition record of one kind: exactly one kind flag is set, plus that kind's mix format
 * id and track limits. Rilo4 also gets a 24600-row sample table, and Kolbo a base tempo of 90 with
 * 470400 bytes per bar; every other field keeps its default.
 */
#include "app/song/edition.h"

namespace yx::song {

Edition editionBauen(EditionArt art) {
    Edition e;
    e.art = art;
    e.Rilo3 = art == EditionArt::Rilo3;
    e.Rilo4 = art == EditionArt::Rilo4;
    e.Vimsa = art == EditionArt::Vimsa;
    e.Kolbo = art == EditionArt::Kolbo;
    e.Special = art == EditionArt::Special;
    switch (art) {
        case EditionArt::Vimsa: e.MixFormatId = 9586; e.LetzteSpur = 31; e.SpurenMax = 32; break;
        case EditionArt::Rilo4:
            e.MixFormatId = 11585; e.LetzteSpur = 48; e.SpurenMax = 48; e.SampleTabelleMax = 24600;
            break;
        case EditionArt::Kolbo:
            e.MixFormatId = 9587; e.LetzteSpur = 32; e.SpurenMax = 32; e.BasisTempo = 90; e.TaktBytes = 470400;
            break;
        case EditionArt::Special: e.MixFormatId = 10586; e.LetzteSpur = 31; e.SpurenMax = 32; break;
        case EditionArt::Rilo3: e.MixFormatId = 9585; e.LetzteSpur = 32; e.SpurenMax = 32; break;
    }
    // The drum track is the last table index, so 48 for Rilo4 and 32 otherwise.
    e.DrumSpur = e.SpurenMax;
    return e;
}

std::array<Edition, 5> alleEditionen() {
    return {editionBauen(EditionArt::Vimsa), editionBauen(EditionArt::Rilo4), editionBauen(EditionArt::Kolbo),
            editionBauen(EditionArt::Special), editionBauen(EditionArt::Rilo3)};
}

}  // namespace yx::song
