/*
 * Forwards each port call of the song player to the neighbour that carries it out: the rack
 * binding's effect rack, the tool host's commands, voices and tool modules, the take recorder
 * behind the slot, and the page binding's widget object. Nothing is cached: the rack pointer and
 * the slot are read again at every call.
 */
#include "app/main/player_routines_binding.h"

#include "app/core/command_words.h"
#include "app/main/page_binding.h"
#include "app/main/rack_binding.h"
#include "app/ui/widgets_api/grafik_fx.h"

namespace yx::app {

void PlayerRoutines::Effektstop() { rack_->rack().Effektstop(core::effect_stop_word::None); }

void PlayerRoutines::fxOff() { tools_.WerkzeugBefehl(core::tool_word::EffectsOff); }

// Calling the slot looks up the take recorder at each call, so both take calls reach whichever
// recorder the slot returns at that moment.
void PlayerRoutines::AnimatorAufnahmeStart() { take_().AnimatorAufnahmeStart(); }

void PlayerRoutines::AnimatorAufnahmeStop() { take_().AnimatorAufnahmeStop(); }

bool PlayerRoutines::scratchActive() { return tools_.tools().state().scratchShown; }

void PlayerRoutines::StopVocoderPlay() {
    playback::ToolSwitch::call(tools_.tools().module(playback::Tool::Vocoder),
                               playback::module_member::StopVocoderPlay);
}

void PlayerRoutines::PlayAnzeige(bool aktiv) { tools_.voices().PlayAnzeige(aktiv); }

void PlayerRoutines::ScratchMainLoop() { tools_.tools().mainLoop(playback::Tool::Scratch); }

void PlayerRoutines::ReglerClose() {
    pages_.widgetObject().ReglerClose(-1);
}

void PlayerRoutines::SEClose() {
    pages_.widgetObject().SEClose();
}

}  // namespace yx::app
