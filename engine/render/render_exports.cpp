// The exports of the play events, the renderer, the ring words and the simple player.
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/zul32d5.h"

using yx::engine::processEngine;

namespace {
// The simple player's state cell: a standalone file.
const int16_t kStandaloneCell = yx::engine::kStandaloneState;
}  // namespace

extern "C" {

// Forwards to Renderer::play and returns its result (0 queued, 1 refused); sampleId is cut to 16
// bits, and a null fileName is passed as an empty name.
int32_t APlay(int32_t sampleId, int32_t handle, int32_t alternateHandle, int32_t dataLength, int32_t dataOffset,
              int16_t* stateWord, const char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
              int32_t volume) {
    return processEngine().renderer().play(uint16_t(sampleId), handle, alternateHandle, dataLength, dataOffset,
                                           stateWord, fileName ? fileName : "", track, start, length, skip, volume);
}
int32_t RTimer() { return processEngine().renderer().timer(); }
int32_t AGetTime(int32_t voice) { return processEngine().renderer().getTime(voice); }
int32_t AExport(const char* fileName, int32_t length) { return processEngine().renderer().exportFile(fileName, length); }
intptr_t REffekt(const char* command, intptr_t value) { return processEngine().renderer().effectWord(command, value); }

// Sets up the simple player: device 0, AInit, then wave parameter 60 set to 32000, in that order.
int32_t PInit() {
    ADevice(0);
    AInit(0);
    RWaveParam(60, 32000);
    return 0;
}
// Starts at kSelfPlayStart; PPlay events are placed relative to that start.
int32_t PStart() {
    AStart(yx::engine::kSelfPlayStart);
    RWaveParam(yx::engine::kParamSelfRender, 1);  // the engine renders and plays by itself
    return 0;
}
// Queues with sample id 0, no handles and the shared standalone state cell; play's result is
// dropped, so a refused event still returns 0.
int32_t PPlay(const char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip, int32_t volume) {
    processEngine().renderer().play(0, 0, 0, 0, 0, &kStandaloneCell, fileName ? fileName : "", track, start, length,
                                    skip, volume);
    return 0;
}
int32_t PStop() {
    processEngine().stop();
    return 0;
}
// Stops the transport, then ends the engine; PStop only stops it.
int32_t PClose() {
    processEngine().stop();
    processEngine().end();
    return 0;
}

}  // extern "C"
