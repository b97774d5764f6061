#include "outside/dspkern/fdn_reverb.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "outside/dspkern/filters.h"

namespace yx::dsp {

namespace {

// The lines' sum as it joins the sound: at full volume a tail rings about 9 dB under the sound
// that made it, clearly heard (the chain's limiter keeps the sum under full scale). A room of
// short decay joins a little louder and one of long decay a little softer, so the small room's
// short tail is heard as well as the large room's.
constexpr float kOutputGain = 0.5f;

struct Colour {
    float baseDelay;  // samples of the shortest line
    float damping;    // one-pole low-pass in the loop, 0 = none
    float decayScale;
};
constexpr std::array<Colour, 5> kColours{{
    {450, 0.05f, 0.5f},   // small and bright
    {700, 0.15f, 0.75f},
    {1000, 0.25f, 1.0f},
    {1400, 0.35f, 1.4f},
    {1900, 0.45f, 1.9f},  // large and dark
}};

// Largest singular value of an 8 x 8 matrix, by power iteration on M^T M.
float spectralNorm(const std::array<float, 64>& m) {
    std::array<double, 8> v;
    v.fill(1.0 / std::sqrt(8.0));
    double norm = 0;
    for (int it = 0; it < 64; ++it) {
        std::array<double, 8> w{}, u{};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) w[r] += m[r * 8 + c] * v[c];
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 8; ++r) u[c] += m[r * 8 + c] * w[r];
        double len = 0;
        for (double x : u) len += x * x;
        len = std::sqrt(len);
        if (!(len > 1e-30)) return 0;
        for (int i = 0; i < 8; ++i) v[i] = u[i] / len;
        norm = std::sqrt(len);
    }
    return static_cast<float>(norm);
}

}  // namespace

bool FdnReverb::load(const padfx::pattern::Constants& c) {
    if (c.matrices.size() < 4 || c.matrices[3].size != kLines) return false;
    std::vector<int32_t> usable;
    for (int32_t d : c.candidates)
        if (d >= 16 && d <= 65536) usable.push_back(d);
    if (usable.size() < kLines) return false;
    std::array<float, 64> m;
    for (int i = 0; i < 64; ++i) {
        m[i] = c.matrices[3].values[i];
        if (!std::isfinite(m[i])) return false;
    }
    const float norm = spectralNorm(m);
    if (!(norm > 0)) return false;
    // Scaled to a norm of at most 1 so that loop gains below 1 always decay.
    for (float& v : m) v /= std::max(1.0f, norm * 1.0001f);
    matrix_ = m;
    candidates_ = std::move(usable);
    loaded_ = true;
    colour_ = 0;
    time_ = -1;
    return true;
}

void FdnReverb::design(int32_t colour, int32_t timePerMille) {
    if (!loaded_ || (colour == colour_ && timePerMille == time_)) return;
    const bool sameLines = colour == colour_;
    colour_ = colour;
    time_ = timePerMille;
    const Colour& k = kColours[std::clamp(colour, 1, 5) - 1];
    if (!sameLines) {
        // Lengths spread by a factor 1.18 from the colour's base, each the nearest unused
        // candidate of the file.
        std::set<int32_t> taken;
        for (int i = 0; i < kLines; ++i) {
            const float want = k.baseDelay * std::pow(1.18f, static_cast<float>(i));
            int32_t best = 0;
            for (int32_t d : candidates_)
                if (!taken.count(d) && (best == 0 || std::fabs(d - want) < std::fabs(best - want))) best = d;
            taken.insert(best);
            length_[i] = best;
            lines_[i].assign(static_cast<size_t>(best), 0.0f);
            pos_[i] = 0;
            lp_[i] = 0;
        }
    }
    const float seconds = (0.3f + 4.7f * std::clamp(timePerMille, 0, 1000) / 1000.0f) * k.decayScale;
    for (int i = 0; i < kLines; ++i) gain_[i] = std::pow(10.0f, -3.0f * length_[i] / (seconds * kSampleRate));
    dampCoef_ = k.damping;
    outputGain_ = kOutputGain / std::sqrt(k.decayScale);
}

void FdnReverb::process(float* x, int32_t n, int32_t predelay, float wet) {
    if (!loaded_ || colour_ == 0) return;
    predelay = std::clamp(predelay, 0, kMaxPredelay);
    const int32_t preSize = static_cast<int32_t>(pre_.size());
    for (int32_t s = 0; s < n; ++s) {
        pre_[prePos_] = x[s];
        int32_t r = prePos_ - predelay;
        if (r < 0) r += preSize;
        const float in = pre_[r];
        prePos_ = prePos_ + 1 == preSize ? 0 : prePos_ + 1;

        std::array<float, kLines> out;
        float sum = 0;
        for (int i = 0; i < kLines; ++i) {
            float y = lines_[i][pos_[i]];
            lp_[i] += (1.0f - dampCoef_) * (y - lp_[i]);
            out[i] = lp_[i] * gain_[i];
            sum += y;
        }
        for (int i = 0; i < kLines; ++i) {
            float fb = 0;
            for (int j = 0; j < kLines; ++j) fb += matrix_[i * kLines + j] * out[j];
            lines_[i][pos_[i]] = in * 0.35f + fb;
            if (++pos_[i] == length_[i]) pos_[i] = 0;
        }
        x[s] += wet * sum * outputGain_;
    }
}

void FdnReverb::clear() {
    for (int i = 0; i < kLines; ++i) {
        std::fill(lines_[i].begin(), lines_[i].end(), 0.0f);
        lp_[i] = 0;
    }
    std::fill(pre_.begin(), pre_.end(), 0.0f);
}

}  // namespace yx::dsp
