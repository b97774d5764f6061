#include "engine/engine_sizes.h"

namespace yx::engine {

NoteLengthTable EngineSizes::buildNoteLengths(int32_t tempoMode) {
    // 140 BPM material: a sixteenth is 4725 frames; in tempo mode 10 (90 BPM) 14/9 of that.
    const int32_t sixteenth = tempoMode == 10 ? 7350 : 4725;
    const int32_t bar = sixteenth * 16;
    return {sixteenth, sixteenth, sixteenth, 2 * sixteenth, 2 * sixteenth, 2 * sixteenth,
            4 * sixteenth, bar, 2 * bar, 4 * bar};
}

void EngineSizes::applyTypeCode(int32_t code) {
    if (code < 100) {
        mixMode = code;
        noteLengths = buildNoteLengths(tempoMode);
    } else if (code >= 200 && code < 300) {
        tempoMode = code - 200;
    }
}

}  // namespace yx::engine
