#include "app/playback/playback_services.h"

namespace yx::playback {

const char* toolName(Tool w) {
    switch (w) {
        case Tool::Hyper: return "Hyper";
        case Tool::Robot: return "Robot";
        case Tool::Scratch: return "Scratch";
        case Tool::Vocoder: return "Vocoder";
    }
    return "";
}

int16_t& PlaybackState::active(Tool w) {
    switch (w) {
        case Tool::Hyper: return HyperActive;
        case Tool::Robot: return RobotActive;
        case Tool::Scratch: return ScratchActive;
        case Tool::Vocoder: break;
    }
    return VocoderActive;
}

int16_t& PlaybackState::obj(Tool w) {
    switch (w) {
        case Tool::Hyper: return HyperObject;
        case Tool::Robot: return RobotObject;
        case Tool::Scratch: return ScratchObject;
        case Tool::Vocoder: break;
    }
    return VocoderObject;
}

}  // namespace yx::playback
