// Feeds arbitrary bytes to the constants-file reader; whatever it accepts is designed and
// run for a few blocks with every preset, which must stay finite without the late network's
// last guard ever stepping in (an accepted file never makes the network grow).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "padfx/reverb/pattern/pattern.h"
#include "padfx/reverb/reverb_fx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::padfx;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pattern::ReadResult r = pattern::parseAndValidate(text);
    if (!r.constants) return 0;
    std::unique_ptr<cReverbFx> fx = cReverbFx::create(std::move(*r.constants));
    if (!fx) std::abort();  // validated data must always build
    std::vector<float> in(8192), out(8192);
    for (size_t i = 0; i < in.size(); ++i) in[i] = (i % 64 == 0) ? 30000.0f : 0.0f;
    for (int preset = 0; preset < 5; ++preset) {
        fx->setColour(preset);
        fx->setTime(800);
        fx->setFxVolume(1000);
        fx->process(in.data(), out.data(), static_cast<int32_t>(in.size()));
        for (float v : out)
            if (!std::isfinite(v)) std::abort();
        if (fx->engine().late().runawayResets() != 0) std::abort();
    }
    return 0;
}
