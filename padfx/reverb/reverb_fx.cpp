#include "padfx/reverb/reverb_fx.h"

#include <algorithm>
#include <fstream>

namespace yx::padfx {

std::unique_ptr<cReverbFx> cReverbFx::create(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file.is_open()) return nullptr;
    return std::unique_ptr<cReverbFx>(new (std::nothrow) cReverbFx());
}

void cReverbFx::process(const float* in, float* out, int32_t count) { std::copy(in, in + count, out); }

}  // namespace yx::padfx
