// The library's C functions over one process-wide Vocoder.
#include "outside/Vocoder/vocoder.h"

#include <string>

#include "outside/Vocoder/vocoder_core.h"

namespace {

// The function-local static builds the Vocoder on the first call of any exported function, and C++
// makes that initialisation thread-safe.
yx::vocoder::Vocoder& library() {
    static yx::vocoder::Vocoder v;
    return v;
}

// This maps each core result onto the 1/0 contract declared in vocoder.h.
int32_t result(bool ok) { return ok ? 1 : 0; }

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

VOCODER_API int32_t VOCO_Initialise() { return result(library().initialise()); }
VOCODER_API int32_t VOCO_End() { return result(library().end()); }
VOCODER_API int32_t VOCO_ReInitialise() { return result(library().reinitialise()); }
// The && short-circuits, so a null path returns 0 without the library being touched.
VOCODER_API int32_t VOCO_SetCarrierFile(const char* path) { return result(path && library().setCarrierFile(text(path))); }
VOCODER_API int32_t VOCO_SetModulatorFile(const char* path) { return result(path && library().setModulatorFile(text(path))); }
VOCODER_API int32_t VOCO_SetTimeFactor(int32_t factor) { return result(library().setTimeFactor(factor)); }
VOCODER_API int32_t VOCO_SetHiBoost(float decibels) { return result(library().setHiBoost(decibels)); }
VOCODER_API int32_t VOCO_SetSmearing(int32_t milliseconds) { return result(library().setSmearing(milliseconds)); }
VOCODER_API int32_t VOCO_SetVolume(float gain) { return result(library().setVolume(gain)); }
// Any non-zero value counts as looped, not only 1.
VOCODER_API int32_t VOCO_StartPlayback(int32_t loop) { return result(library().startPlayback(loop != 0)); }
VOCODER_API int32_t VOCO_StopPlayback() { return result(library().stopPlayback()); }
VOCODER_API int32_t VOCO_WriteToFile(const char* path) { return result(path && library().writeToFile(text(path))); }
