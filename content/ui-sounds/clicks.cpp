#include "content/ui-sounds/clicks.h"

#include <algorithm>
#include <cmath>

#include "content/samples/recipes.h"

namespace yx::uisounds {

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

struct ClickShape {
    double seconds;  // whole length
    double hzFrom, hzTo;  // a falling pitch gives the tock its body
    double decay;    // exponential decay time in seconds
    double level;    // peak level, 0..1
    double secondAt; // a blip's repeat after this many seconds, 0: none
};

// 1 a bright tick, 2 a soft low tock, 3 and 4 two blips (single and double).
constexpr ClickShape kShapes[kClickCount] = {
    {0.022, 3200, 2600, 0.003, 0.55, 0},
    {0.050, 420, 260, 0.012, 0.45, 0},
    {0.030, 1760, 1760, 0.010, 0.35, 0},
    {0.045, 1320, 1320, 0.006, 0.35, 0.022},
};

double tone(const ClickShape& s, double t) {
    // The phase of a linear sweep from hzFrom to hzTo over the click's length.
    const double k = (s.hzTo - s.hzFrom) / s.seconds;
    const double phase = 2 * kPi * (s.hzFrom * t + 0.5 * k * t * t);
    const double attack = std::min(1.0, t / 0.0004);
    const double tail = 1.0 - t / s.seconds;  // reaches silence at the end
    return std::sin(phase) * attack * std::exp(-t / s.decay) * tail;
}

}  // namespace

std::vector<int16_t> renderClick(int number) {
    if (number < 1 || number > kClickCount) return {};
    const ClickShape& s = kShapes[number - 1];
    const size_t n = size_t(std::lround(s.seconds * kRate));
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        double v = tone(s, t);
        if (s.secondAt > 0 && t >= s.secondAt) v += tone(s, t - s.secondAt) * (1.0 - s.secondAt / s.seconds);
        pcm[i] = int16_t(std::lround(std::clamp(v * s.level, -1.0, 1.0) * 32767.0));
    }
    return pcm;
}

std::vector<uint8_t> clickZul(int number) {
    const std::vector<int16_t> pcm = renderClick(number);
    if (pcm.empty()) return {};
    return demo::encodeAtDecodedLevel(pcm, "click");
}

std::string clickFileName(int number) { return "Mouse0" + std::to_string(number) + ".zul"; }

}  // namespace yx::uisounds
