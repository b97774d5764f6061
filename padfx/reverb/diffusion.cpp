/*
 * Runs the late network one sample at a time: each line's delayed sample is smoothed into
 * outputs_, every line is then written with the input plus a feedback-weighted sum of all outputs,
 * and the outputs are weighted into left and right. During a sweep, sweepStep computes one element
 * of the rotated matrix per sample into the next buffers and swaps them in once the sweep is
 * complete, then draws a random pause before the next sweep. An output that is not finite or is
 * beyond kRunawayLevel clears the network, silences the rest of the block and is counted.
 */
#include "padfx/reverb/diffusion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "padfx/random.h"
#include "platform/sys/log.h"

namespace yx::padfx {

cDiffusion::cDiffusion(std::vector<Line> lines, std::vector<float> matrix, std::vector<double> angles)
    : n_(static_cast<int32_t>(lines.size())), lines_(std::move(lines)), mixing_(std::move(matrix)) {
    for (const Line& l : lines_) {
        // Ring length is the smallest power of two that is at least 2 and at least the delay, so
        // masking wraps the indices: delay 1000 gives 1024 with mask 1023, and a delay of 0 or
        // less gives 2.
        size_t length = 2;
        while (length < static_cast<size_t>(std::max(l.delay, 0))) length <<= 1;
        rings_.emplace_back(length, 0.0f);
        masks_.push_back(static_cast<uint32_t>(length - 1));
    }
    write_.assign(n_, 0);
    outputs_.assign(n_, 0.0f);
    // These starting feedback values use rowGain alone; decay_ first takes effect once a sweep
    // finishes, because sweepStep is where it is applied.
    feedback_.resize(mixing_.size());
    for (int r = 0; r < n_; ++r)
        for (int c = 0; c < n_; ++c) feedback_[r * n_ + c] = mixing_[r * n_ + c] * lines_[r].rowGain;
    // The next buffers start as copies so their sizes match; every element is overwritten during a
    // sweep before the swap.
    nextMixing_ = mixing_;
    nextFeedback_ = feedback_;
    for (double q : angles) {
        cos_.push_back(std::cos(q));
        sin_.push_back(std::sin(q));
    }
}

int cDiffusion::reset() {
    for (auto& ring : rings_) std::fill(ring.begin(), ring.end(), 0.0f);
    return 0;
}

// Scans every slot of every ring, so the cost grows with the total delay length.
float cDiffusion::largestState() const {
    float m = 0.0f;
    for (const auto& ring : rings_)
        for (float v : ring) m = std::max(m, std::fabs(v));
    for (float v : outputs_) m = std::max(m, std::fabs(v));
    return m;
}

// One element of the next matrix, R^T M R, where R is block diagonal of 2x2 rotations:
// rows 2m and 2m+1 are (cos, -sin) and (sin, cos).
void cDiffusion::sweepStep() {
    // Because R is block diagonal, only the 2x2 block of M at row and column blocks pr and pc
    // contributes, so each element costs four products rather than N squared.
    const int pr = row_ / 2, pc = column_ / 2;
    auto rot = [&](int i, int j, int pair) {  // R[i][j] inside block `pair`
        const bool upper = (i % 2) == 0, left = (j % 2) == 0;
        if (upper) return left ? cos_[pair] : -sin_[pair];
        return left ? sin_[pair] : cos_[pair];
    };
    double sum = 0.0;
    for (int i = 2 * pr; i < 2 * pr + 2; ++i)
        for (int j = 2 * pc; j < 2 * pc + 2; ++j)
            sum += rot(i, row_, pr) * static_cast<double>(mixing_[i * n_ + j]) * rot(j, column_, pc);
    const int index = row_ * n_ + column_;
    nextMixing_[index] = static_cast<float>(sum);
    // decay_ enters the feedback only here, so a changed decay appears element by element as the
    // sweep passes.
    nextFeedback_[index] = static_cast<float>(sum) * lines_[row_].rowGain * decay_;
    if (++column_ == n_) {
        column_ = 0;
        if (++row_ == n_) {
            row_ = 0;
            // The swap happens only at the end of a sweep, so process always reads one complete
            // matrix; the old matrix becomes the scratch space for the next sweep.
            mixing_.swap(nextMixing_);
            feedback_.swap(nextFeedback_);
            // Two values are drawn per sweep. r1 is at least 0, so r2, scaled to 0..1000, is
            // rounded up from .5 unless r1 is 0: r2 = 499.7 gives a pause of 500 samples.
            const int32_t r1 = nextRandom();
            const double r2 = nextRandom() * 1000.0 / 32767.0;
            countdown_ = static_cast<int32_t>(r1 * 1000.0 / 32767.0 > 0 ? std::trunc(r2 + 0.5) : std::trunc(r2 - 0.5));
        }
    }
}

void cDiffusion::silenceAfterRunaway(float* outL, float* outR, int32_t from, int32_t n) {
    reset();
    std::fill(outputs_.begin(), outputs_.end(), 0.0f);
    std::fill(outL + from, outL + n, 0.0f);
    std::fill(outR + from, outR + n, 0.0f);
    ++runawayResets_;
    if (sys::debugLogEnabled())
        sys::debugLog("beatfx reverb: the late network ran away (" + std::to_string(n_) +
                      " lines); reset to silence for the rest of the block");
}

void cDiffusion::process(const float* in, float* outL, float* outR, int32_t n) {
    // This is a one-pole lowpass on each line's output. The default b_ of 1 makes keep 0, so the
    // delayed sample passes unfiltered.
    const float keep = static_cast<float>(1.0 - b_);
    for (int32_t s = 0; s < n; ++s) {
        if (countdown_ > 0)
            --countdown_;
        else
            sweepStep();
        // All outputs are updated before any line is written, so every line's feedback sees this
        // sample's outputs. Reading before writing also lets a delay equal to the ring length
        // return the oldest slot.
        for (int k = 0; k < n_; ++k) {
            const float delayed = rings_[k][(write_[k] - static_cast<uint32_t>(lines_[k].delay)) & masks_[k]];
            outputs_[k] = keep * outputs_[k] + b_ * delayed;
        }
        const float x = in[s];
        float left = 0.0f, right = 0.0f;
        for (int k = 0; k < n_; ++k) {
            const float* f = &feedback_[k * n_];
            float acc = x;  // input gain 1
            for (int j = 0; j < n_; ++j) acc += outputs_[j] * f[j];
            rings_[k][write_[k]] = acc;
            write_[k] = (write_[k] + 1) & masks_[k];
        }
        for (int k = 0; k < n_; ++k) {
            left += outputs_[k] * lines_[k].leftWeight;
            right += outputs_[k] * lines_[k].rightWeight;
        }
        // Written as "not within" so that NaN fails the test too.
        if (!(std::fabs(left) <= kRunawayLevel && std::fabs(right) <= kRunawayLevel)) {
            // Samples before s keep their values; this sample and the rest of the block become
            // zero, and the cleared rings and outputs start the next block silent.
            silenceAfterRunaway(outL, outR, s, n);
            return;
        }
        outL[s] = left;
        outR[s] = right;
    }
    // The weighted sums can cancel; the lines' own outputs cannot hide a runaway.
    for (int k = 0; k < n_; ++k) {
        // This check runs after the loop, so from equals n and the block's written output stays;
        // only the network state is cleared and the runaway is counted.
        if (!(std::fabs(outputs_[k]) <= kRunawayLevel)) {
            silenceAfterRunaway(outL, outR, n, n);
            return;
        }
    }
}

}  // namespace yx::padfx
