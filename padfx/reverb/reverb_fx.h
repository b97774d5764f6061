// The reverb stage of the chain. This first version keeps the stage's place and its
// interface: it opens the constants file (which decides whether the chain can be built)
// and passes the block through unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace yx::padfx {

class cReverbFx {
public:
    // nullptr when the constants file cannot be opened.
    static std::unique_ptr<cReverbFx> create(const std::string& nativePath);

    void setColour(int32_t preset) {}
    void setTime(int32_t value) {}
    void setPreDelay(int32_t samples) {}
    void setFxVolume(int32_t value) {}
    void reset() {}
    // Reads `in` and writes `out` (two different buffers).
    void process(const float* in, float* out, int32_t count);
};

}  // namespace yx::padfx
