// Exports of the drum machine.
#include "engine/drums/drums.h"
#include "engine/engine.h"
#include "engine/zul32d5.h"

using yx::engine::processEngine;

extern "C" {

// value is passed as a plain integer to the drum machine's command dispatcher, and the result is
// narrowed to 32 bits.
int32_t RDrum(const char* command, intptr_t value, int32_t index) {
    return int32_t(processEngine().drums().word(command, value, index));
}
// The pointer is passed as an integer, so pointer commands go through the same dispatcher.
int32_t RpDrum(const char* command, void* pointer, int32_t index) {
    return int32_t(processEngine().drums().word(command, reinterpret_cast<intptr_t>(pointer), index));
}

}  // extern "C"
