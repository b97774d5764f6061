// The reverb tail decays for every preset and decay time, and long full-scale noise
// leaves every state finite.
#include <cmath>
#include <numeric>
#include <sstream>

#include "content/padfx/pattern_content.h"
#include "padfx/arith.h"
#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/equalizer.h"
#include "padfx/random.h"
#include "padfx/reverb/pattern/pattern.h"
#include "padfx/reverb/reverb_fx.h"
#include "padfx/tests/beatfx_support.h"

namespace yx::padfx::test {
namespace {

using ReverbTest = BeatfxTest;

std::vector<double> windowLevels(const std::vector<float>& wet) {
    std::vector<double> levels;
    for (size_t at = 0; at + 2205 <= wet.size(); at += 2205) {
        double e = 0;
        for (size_t i = at; i < at + 2205; ++i) e += static_cast<double>(wet[i]) * wet[i];
        levels.push_back(10 * std::log10(e + 1e-300));
    }
    return levels;
}

TEST_F(ReverbTest, EveryPresetDecaysBy60dBAndStaysFinite) {
    for (int preset = 0; preset < 5; ++preset) {
        for (int32_t time : {0, 500, 1000}) {
            const auto wet = wetResponse(preset, time, 0, 441000);
            for (float v : wet) ASSERT_TRUE(std::isfinite(v)) << preset << " " << time;
            const auto levels = windowLevels(wet);
            const double peak = *std::max_element(levels.begin(), levels.end());
            EXPECT_LT(levels.back(), peak - 60.0) << "preset " << preset << " time " << time;
        }
    }
}

TEST_F(ReverbTest, LongNoiseKeepsEveryStateFinite) {
    for (int preset = 0; preset < 5; ++preset) {
        inFreshThread([&] {
            auto fx = cReverbFx::create(ourConstants());
            ASSERT_TRUE(fx);
            fx->setTime(800);
            fx->setFxVolume(1000);
            fx->setColour(preset);
            const auto n16 = noise(44100, 1 + preset);
            std::vector<float> in(n16.begin(), n16.end()), out(in.size());
            for (int second = 0; second < 30; ++second) fx->process(in.data(), out.data(), 44100);
            for (float v : out) ASSERT_TRUE(std::isfinite(v));
            EXPECT_TRUE(std::isfinite(fx->engine().late().largestState()));
            EXPECT_LT(fx->engine().late().largestState(), 1e7f);
        });
    }
}

}  // namespace
}  // namespace yx::padfx::test
