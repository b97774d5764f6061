// The common base of the reverb's building blocks: a name for diagnostics and a reset
// that clears the block's signal memory.
#pragma once

#include <string>

namespace yx::padfx {

class cReverbBlock {
public:
    virtual ~cReverbBlock() = default;
    // The class name followed by the sample type, e.g. "cEarlyReflections<float>".
    virtual std::string name() const = 0;
    // Clears the signal memory; returns 0.
    virtual int reset() = 0;
};

}  // namespace yx::padfx
