// The flat exports over the process-wide fade.
#include "utils/fader/fader.h"
#include "utils/fader/fader_core.h"

namespace {
// Built on first use and kept for the whole process, so every export below acts on one shared
// fade.
yx::fader::Fader& fade() {
    static yx::fader::Fader f;
    return f;
}
}  // namespace

extern "C" {
FADER_API int32_t Begin() { return fade().begin(); }
FADER_API int32_t Blend(float t) { return fade().blend(t); }
FADER_API void End() { fade().end(); }
FADER_API void SetDestination(uint8_t* bits, int32_t stride, int32_t x, int32_t y) {
    fade().setDestination(bits, stride, x, y);
}
FADER_API void SetDimensions(int32_t width, int32_t height) { fade().setDimensions(width, height); }
// A null name changes nothing and returns value as given.
FADER_API int32_t SetParam(const char* name, int32_t value) { return name ? fade().setParam(name, value) : value; }
FADER_API int32_t SetSource0(const uint8_t* bits, int32_t stride, int32_t x, int32_t y) {
    return fade().setSource0(bits, stride, x, y);
}
FADER_API void SetSource1(const uint8_t* bits, int32_t stride, int32_t x, int32_t y) {
    fade().setSource1(bits, stride, x, y);
}
}
