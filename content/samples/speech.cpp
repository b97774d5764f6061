// The demo's spoken phrases through the project's one espeak-ng wrapper.
#include "content/samples/speech.h"

#include "outside/speech/speech.h"

namespace yx::demo {

bool speechReady(std::string* error) { return speech::ready(error); }

Buffer speak(std::string_view phrase, const Voice& voice) {
    speech::Voice v;
    v.name = voice.name;
    v.rate = voice.rate;
    v.pitch = voice.pitch;
    return speech::speak44100(phrase, v);
}

}  // namespace yx::demo
