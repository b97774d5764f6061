// The catalogue's fixed phrases spoken through the project's espeak-ng wrapper
// (outside/speech), trimmed and resampled to 44100 Hz.
#pragma once

#include <string>
#include <string_view>

#include "content/samples/synth.h"

namespace yx::demo {

struct Voice {
    const char* name = "en+m3";  // language + variant
    int pitch = 40;              // 0..100
    int rate = 170;              // words per minute
};

// Starts the library once; false (with the reason in error) when it cannot start.
bool speechReady(std::string* error = nullptr);
// Speaks the phrase; an empty buffer when the library is not ready or the phrase could not
// be spoken (see takeSpeechFailure).
Buffer speak(std::string_view phrase, const Voice& voice);
// Why a phrase spoken since the last call could not be spoken ("" when every one was), and
// forgets it: a sound made with a phrase missing must not be kept or written.
std::string takeSpeechFailure();

}  // namespace yx::demo
