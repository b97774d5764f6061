// The recipes: from a catalogue entry to finished 16-bit samples at the given tempo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/samples/catalogue.h"
#include "content/samples/synth.h"

namespace yx::demo {

// Level targets (RMS dBFS over the active part) per kind of sound.
double rmsTargetDb(const Entry& e);

// The raw sound, before folding and levels: loops get one extra bar for their tails.
Buffer synthesise(const Entry& e, const Frame& f);

// Finished samples: loops folded to exactly `bars` bars with a seamless seam, one-shots
// trimmed to their sound (at most one bar, even length), DC removed, levelled.
std::vector<int16_t> renderEntry(const Entry& e, const Frame& f);

// The .zul image of samples at the level they should decode to. The codec's 14-bit values
// decode at twice the level of its 16-bit input, so the input is halved.
std::vector<uint8_t> encodeAtDecodedLevel(const std::vector<int16_t>& pcm, const std::string& info);

// The program folder's metronome: one bar, accented click on beat 1, softer ones on 2-4.
std::vector<int16_t> renderMetronome(const Frame& f);

// A short synthesised user sample (for the mix that embeds one).
std::vector<int16_t> renderUserSample(const Frame& f);

// The start jingle "logo.wav" plays while the splash shows: about two seconds, mono.
std::vector<int16_t> renderLogo();

}  // namespace yx::demo
