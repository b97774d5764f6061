// The product editions: constants fixed at start-up that the song model and the mix
// files depend on. Only the fields the song side needs; the start-up code extends this.
#pragma once

#include <array>
#include <cstdint>

namespace yx::song {

enum class EditionArt { Vimsa, Rilo4, Kolbo, Special, Rilo3 };

struct Edition {
    EditionArt art = EditionArt::Rilo3;
    int32_t SpurenMax = 32;         // highest index of the track table
    int32_t LetzteSpur = 32;        // highest track saved, loaded and played
    int32_t DrumSpur = 32;          // always SpurenMax
    int32_t SampleTabelleMax = 21500;
    uint32_t MixFormatId = 9585;
    int32_t BasisTempo = 140;
    int32_t TaktBytes = 302400;     // output bytes per bar at the base tempo
    bool Rilo3 = true, Rilo4 = false, Vimsa = false, Kolbo = false, Special = false;
};

Edition editionBauen(EditionArt art);
// All five, in the order the application title is matched.
std::array<Edition, 5> alleEditionen();

}  // namespace yx::song
