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

// The song model's edition for an edition kind, found through the kind's own namespace.
inline song::Edition editionFor(song::EditionKind art) { return BuildEdition(art); }

struct DemoMix {
    std::string file;   // "Start.mix"
    std::string title;
    int16_t mitSamples = 0;
    std::unique_ptr<song::SongContext> song;
};

// The demo songs an edition ships, each written by (and in the format of) that edition:
// Rilo3 "Start.mix", "NightDrive.mix" and "SundayGroove.mix"; Vimsa "VimsaStart.mix";
// Rilo4 "Rilo4Start.mix"; Kolbo "KolboStart.mix"; the special edition one mix per style
// ("Dance.mix" .. "Drum'N'Bass.mix", each in its style). The first is the edition's start
// mix. userWavPath is the Windows path of the synthesised user sample that
// "SundayGroove.mix" embeds (the file must exist when the mix is written). Empty with the
// reason in error when a sample the scripts name is missing from the library.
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
