// The tools' start files beside the skins: the scratch tool's default flow "test.flo".
#include <cmath>

#include "content/skins/demo_skins.h"
#include "modules/scratch/scratch_tool.h"
#include "outside/scratch/flow.h"

namespace yx::content::skins {
namespace {

std::vector<scratch::FlowRecord> babyScratch() {
    // The hand's path: the record pushed forward and pulled back to the cue point, a stroke
    // of 480 ms at first and last, twice as fast in the middle second and a half; sampled
    // every 7 ms as a mouse would report it, then put on the 10 ms grid by the tool's own
    // smoothing.
    std::vector<scratch::FlowRecord> raw;
    double phase = 0;
    for (int32_t t = 0; t <= 4000; t += 7) {
        const double stroke = (t >= 1250 && t < 2750) ? 240.0 : 480.0;
        phase += 7.0 / stroke;
        const double v = 160.0 * (0.5 - 0.5 * std::cos(2 * M_PI * phase));
        raw.push_back({t, static_cast<float>(v)});
    }
    return raw;
}

}  // namespace

bool writeToolFiles(const FileSink& program) {
    const auto smoothed = scratchtool::smoothFlow(babyScratch(), 1.0);
    if (!smoothed) return false;
    return program("test.flo", scratch::flowBytes(*smoothed));
}

}  // namespace yx::content::skins
