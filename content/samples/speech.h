// Speech through the espeak-ng library: the catalogue's fixed phrases only, synthesised at
// the library's own rate and resampled to 44100 Hz. The library is not thread-safe, so
// every call is serialised behind one mutex.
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
