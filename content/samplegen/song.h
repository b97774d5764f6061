// A synthetic song as a sequencer would queue it: short loops and one-shots (clicks at known
// frames, tones, noise) in every sample form the engine plays, placed on 32 or 48 tracks
// with start, length and skip values. Levels are chosen so that no mix of the tracks
// saturates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/samplegen/wav_writer.h"

namespace yx::samplegen {

struct SongSample {
    std::string name;             // a file name without folder, "s07.wav"
    std::vector<uint8_t> bytes;   // the whole file
    bool zul = false;
    WavFormat format;             // WAV samples
};

struct SongPlacement {
    int track = 0;
    int sample = 0;       // index into samples
    int32_t start = 0;    // output bytes, a multiple of 4
    int32_t length = 0;   // output bytes; 0 = to the sample's end
    int32_t skip = 0;     // output bytes
    int32_t volume = 256;
};

struct Song {
    std::vector<SongSample> samples;
    std::vector<SongPlacement> placements;  // by start, then track
    std::vector<int> pans;                  // per track, the AMitte value
    int32_t lengthBytes = 0;
};

// The song: `seconds` long on `tracks` tracks; the same seed gives the same song.
Song makeSong(int tracks, int seconds, uint32_t seed);

}  // namespace yx::samplegen
