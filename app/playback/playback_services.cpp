/*
 * Gives the text name of each tool the playback services switch between.
 */
#include "app/playback/playback_services.h"

namespace yx::playback {

const char* toolName(Tool w) {
    switch (w) {
        case Tool::Hyper: return "Hyper";
        case Tool::Robot: return "Robot";
        case Tool::Scratch: return "Scratch";
        case Tool::Vocoder: return "Vocoder";
    }
    // A value outside the four enumerators yields an empty name.
    return "";
}

}  // namespace yx::playback
