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
// Speaks the phrase; an empty buffer when the library is not ready.
Buffer speak(std::string_view phrase, const Voice& voice);

}  // namespace yx::demo
