// The demo mixes: song scripts built in the song model and saved by its mix writer, and
// an offline render of a song for previews and level checks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/song/song_model.h"
#include "content/samples/library.h"

namespace yx::demo {

// The song model's edition for an edition kind. Found through the kind's own namespace, so
// this keeps working whichever part of the program owns the edition table.
namespace detail {
template <class Art>
auto editionOf(Art art, int) -> decltype(BuildEdition(art)) { return BuildEdition(art); }
template <class Art>
auto editionOf(Art art, long) -> decltype(editionBauen(art)) { return editionBauen(art); }
}  // namespace detail
inline song::Edition editionFor(song::EditionArt art) { return detail::editionOf(art, 0); }

struct DemoMix {
    std::string file;   // "Start.mix"
    std::string title;
    int16_t mitSamples = 0;
    std::unique_ptr<song::SongContext> song;
};

// The demo songs for an edition. userWavPath is the Windows path of the synthesised user
// sample that "SundayGroove.mix" embeds (the file must exist when the mix is written).
// The Kolbo tree gets only the start mix. Empty with the reason in error when a sample the
// scripts name is missing from the catalogue.
std::vector<DemoMix> buildDemoMixes(const Library& lib, const song::Edition& ed, const std::string& userWavPath,
                                    std::string& error);

// Track gain of a mixer value: value / 32767 x 1.33, cubed above 1.
double trackGain(int32_t value);

struct RenderResult {
    std::vector<int16_t> mono;
    size_t saturated = 0;
};
// Renders tracks 0..LetzteSpur (samples at half level, track gain, placement gain
// round((Volume + 16384) / 64) / 256, summed with saturation) and the drum track as the
// pads' one-shots at their pad volume. sampleOf gives a sample's 16-bit data (or null).
RenderResult renderOffline(const song::SongContext& ctx, const Frame& f,
                           const std::function<const std::vector<int16_t>*(int32_t nr)>& sampleOf);

}  // namespace yx::demo
