/*
 * Maps each tool of the Werkzeug enum to its name and to its own active and object flags in
 * WiedergabeZustand, so callers can reach one tool's flags by value rather than by field name.
 */
#include "app/playback/wiedergabe_dienste.h"

namespace yx::playback {

const char* werkzeugName(Werkzeug w) {
    switch (w) {
        case Werkzeug::Hyper: return "Hyper";
        case Werkzeug::Robot: return "Robot";
        case Werkzeug::Scratch: return "Scratch";
        case Werkzeug::Vocoder: return "Vocoder";
    }
    // Reached only for a value outside the four enumerators, such as a cast integer; MainLoop then
    // logs just "MainLoop".
    return "";
}

int16_t& WiedergabeZustand::aktiv(Werkzeug w) {
    switch (w) {
        case Werkzeug::Hyper: return HyperAktiv;
        case Werkzeug::Robot: return RobotAktiv;
        case Werkzeug::Scratch: return ScratchAktiv;
        // Vocoder breaks out so that it, and any value outside the enum, falls through to the
        // vocoder flag, and a reference is returned on every path.
        case Werkzeug::Vocoder: break;
    }
    return VocoderAktiv;
}

int16_t& WiedergabeZustand::objekt(Werkzeug w) {
    switch (w) {
        case Werkzeug::Hyper: return HyperObjekt;
        case Werkzeug::Robot: return RobotObjekt;
        case Werkzeug::Scratch: return ScratchObjekt;
        case Werkzeug::Vocoder: break;
    }
    return VocoderObjekt;
}

}  // namespace yx::playback
