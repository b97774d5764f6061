// Exports whose areas are not built yet. Each answers what its area answers while the
// engine is not initialised, so hosts can link and run early. An area that lands removes
// its entries from here.
#include "engine/engine.h"
#include "engine/zul32d5.h"

extern "C" {

#if !defined(YX_ENGINE_HAS_PICTURES)
// picture slots (built with the drawing layer)
int32_t ALoad(PictureSlotRecord* picture) {
    if (picture) picture->hdc = 0;
    return 0;
}
int32_t AClose(int32_t) { return 1; }
int32_t ACloseAll() { return 1; }
int32_t AWelle(const char*, int32_t, int16_t*) { return 1; }
int32_t AWellePos(int32_t) { return 0; }
#endif

#if !defined(YX_ENGINE_HAS_STRETCH)
int32_t Stretcher(const char*, const char*, float, const char*) { return -1; }
#endif

}  // extern "C"
