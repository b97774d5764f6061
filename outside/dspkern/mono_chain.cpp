/*
 * Runs the mono effect chain on 16-bit samples. render converts them to float in blocks of up to
 * kBlockValues and passes each block through processBlock's fixed order: equaliser, exciter,
 * multi-tap echo, chorus, sweep filter, reverb, master volume. Each block then goes through the
 * peak limiter and back to saturated PCM. Parameters are atomics that the setters write without
 * the lock and that are read once per block, while the mutex serialises render, clear, loadPattern
 * and setColour over the filter state and delay lines.
 */
#include "outside/dspkern/mono_chain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace yx::dsp {

namespace {

// One echo pattern: count taps, each reading multiple × delay samples back, weighted by
// weight/255.
struct TapPattern {
    int count;
    std::array<int32_t, 4> multiple;
    std::array<int32_t, 4> weight;  // of 255
};
// For example, pattern 4 with a delay of 1000 reads 1000, 2000, 4000 and 5000 samples back, with
// weights 240, 64, 128 and 32 of 255.
constexpr std::array<TapPattern, 5> kPatterns{{
    {1, {1, 0, 0, 0}, {240, 0, 0, 0}},
    {2, {1, 2, 0, 0}, {96, 240, 0, 0}},
    {2, {3, 4, 0, 0}, {96, 240, 0, 0}},
    {4, {1, 2, 4, 5}, {240, 64, 128, 32}},
    {4, {2, 3, 4, 5}, {64, 128, 192, 240}},
}};

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// The sweep's middle cut-off, and each of its four stages' corner over the cut-off:
// 1 / sqrt(2^(1/4) - 1), where four equal one-pole stages are 3 dB down together.
constexpr float kSweepCentreHz = 2000.0f;
constexpr float kSweepStageCorner = 2.299f;

// Maps per-mille to 0..1, clamping out-of-range input: 1500 gives 1.0 and -3 gives 0.
float unit(int32_t perMille) { return std::clamp(perMille, 0, 1000) / 1000.0f; }

}  // namespace

void MonoChain::processBlock(float* x, int32_t n) {
    const MonoParams& p = params;
    if (p.eqOn.load(std::memory_order_relaxed)) {
        eq_.update(p.eq);
        eq_.process(x, n);
    }
    if (p.exciterOn.load(std::memory_order_relaxed)) {
        // High band above a one-pole split (500..8000 Hz), lifted by the square root of the
        // drive (1..20) into a soft clipper that holds it under half of full scale, then put
        // back on the low band: brighter and rougher as the drive rises, unchanged at drive 1.
        const float hz = 500.0f * std::exp2(4.0f * unit(p.exciterFilter.load(std::memory_order_relaxed)));
        // One-pole coefficient of the split: filter 0 gives 500 Hz and a ≈ 1 − e^-0.0712 ≈ 0.0688.
        const float a = 1.0f - std::exp(-kTwoPi * hz / kSampleRate);
        // Drive 0 gives a lift of 1 and drive 1000 gives √20 ≈ 4.47.
        const float lift = std::sqrt(1.0f + 19.0f * unit(p.exciterDrive.load(std::memory_order_relaxed)));
        constexpr float kHighCeiling = 16384.0f;
        for (int32_t i = 0; i < n; ++i) {
            exLp_ += a * (x[i] - exLp_);
            const float high = x[i] - exLp_;
            x[i] = exLp_ + kHighCeiling * std::tanh(lift * high / kHighCeiling);
        }
    }
    if (p.echoOn.load(std::memory_order_relaxed)) {
        const TapPattern& t = kPatterns[std::clamp(p.echoPattern.load(std::memory_order_relaxed), 1, 5) - 1];
        const int32_t delay = std::clamp(p.echoDelay.load(std::memory_order_relaxed), 1, kMaxEchoDelay);
        float weights = 0;
        std::array<float, 4> w{};
        // The weights' sum scales the feedback: for pattern 4 it is (240+64+128+32)/255 ≈ 1.82.
        for (int k = 0; k < t.count; ++k) weights += w[k] = t.weight[k] / 255.0f;
        // The loop gain stays at or below 0.9 whatever the pattern.
        const float fb = unit(p.echoFeedback.load(std::memory_order_relaxed)) * 0.9f / weights;
        const float wet = unit(p.echoWet.load(std::memory_order_relaxed));
        // Wrapping by the mask, including for negative read positions, needs echo_'s size to be a
        // power of two.
        const int32_t mask = static_cast<int32_t>(echo_.size()) - 1;
        for (int32_t i = 0; i < n; ++i) {
            float e = 0;
            for (int k = 0; k < t.count; ++k) e += w[k] * echo_[(echoPos_ - t.multiple[k] * delay) & mask];
            // Feedback enters only the line, and the output gets wet × e on top of the untouched
            // dry sample.
            echo_[echoPos_] = x[i] + fb * e;
            echoPos_ = (echoPos_ + 1) & mask;
            x[i] += wet * e;
        }
    }
    if (p.chorusOn.load(std::memory_order_relaxed)) {
        const int32_t voices = std::clamp(p.chorusVoices.load(std::memory_order_relaxed), 1, 8);
        const double rate = 0.1 + 2.9 * unit(p.chorusSpeed.load(std::memory_order_relaxed));
        const float wet = unit(p.chorusWet.load(std::memory_order_relaxed)) / voices;
        const int32_t size = static_cast<int32_t>(chorus_.size());
        for (int32_t i = 0; i < n; ++i) {
            chorus_[chorusPos_] = x[i];
            float sum = 0;
            for (int v = 0; v < voices; ++v) {
                // Voices are spread evenly in LFO phase; with four voices the offsets are 0, 0.25,
                // 0.5 and 0.75.
                const double lfo = std::sin(2.0 * std::numbers::pi * (chorusPhase_ + static_cast<double>(v) / voices));
                // Voice 0 swings 441 ± 88 samples, that is 353..529; each further voice sits 110
                // samples later.
                const float d = 441.0f + 110.0f * v + 88.0f * static_cast<float>(lfo);  // 10..~30 ms
                const RingTap t = ringTap(static_cast<float>(chorusPos_) - d, size);
                // Linear interpolation between the two ring samples around the fractional place.
                sum += chorus_[t.index] + t.frac * (chorus_[(t.index + 1) % size] - chorus_[t.index]);
            }
            // Wraps by modulo, not by a mask, so chorus_ can have any size.
            chorusPos_ = (chorusPos_ + 1) % size;
            chorusPhase_ += rate / kSampleRate;
            if (chorusPhase_ >= 1.0) chorusPhase_ -= 1.0;
            x[i] += wet * sum;
        }
    }
    if (p.sweepOn.load(std::memory_order_relaxed)) {
        const uint32_t syncs = p.sweepSyncs.load(std::memory_order_acquire);
        if (syncs != sweepSyncsSeen_) {
            sweepSyncsSeen_ = syncs;
            sweepPhase_ = 0;
        }
        const double rate = 0.05 + 4.95 * unit(p.sweepSpeed.load(std::memory_order_relaxed));
        const float depth = unit(p.sweepDepth.load(std::memory_order_relaxed));
        const float k = 3.6f * unit(p.sweepResonance.load(std::memory_order_relaxed));
        for (int32_t i = 0; i < n; ++i) {
            // The cut-off swings up to three octaves either way of 2 kHz; each of the four
            // stages has its corner higher, so that the four together are 3 dB down there.
            const float hz = kSweepCentreHz * std::exp2(3.0f * depth * static_cast<float>(std::sin(2.0 * std::numbers::pi * sweepPhase_)));
            const float g = 1.0f - std::exp(-kTwoPi * std::min(hz * kSweepStageCorner, 0.45f * kSampleRate) / kSampleRate);
            // Feedback from the last stage, up to 3.6 times, is subtracted, and the sum is scaled
            // to about ±1 before tanh so that resonance saturates softly.
            float u = std::tanh((x[i] - k * sweepStage_[3]) * (1.0f / 32768.0f));
            for (float& s : sweepStage_) u = s += g * (u - s);
            // Makes up the level that the feedback removes: at k = 3.6 the factor is 2.8.
            x[i] = u * (1.0f + 0.5f * k) * 32768.0f;
            sweepPhase_ += rate / kSampleRate;
            if (sweepPhase_ >= 1.0) sweepPhase_ -= 1.0;
        }
    }
    if (p.verbOn.load(std::memory_order_relaxed) && verb_.loaded()) {
        const int32_t colour = p.verbColour.load(std::memory_order_relaxed);
        // A colour below 1 means setColour never succeeded, so the reverb stays out.
        if (colour >= 1) {
            verb_.design(colour, p.verbTime.load(std::memory_order_relaxed));
            verb_.process(x, n, p.verbPredelay.load(std::memory_order_relaxed),
                          unit(p.verbWet.load(std::memory_order_relaxed)));
        }
    }
    const int32_t master = std::max(0, p.master.load(std::memory_order_relaxed));
    // 500 is unity and 1000 doubles the level; exactly 500 skips the loop so a neutral chain stays
    // bit-exact, and negative values clamp to 0, which silences the output.
    if (master != 500) {
        const float g = master / 500.0f;
        for (int32_t i = 0; i < n; ++i) x[i] *= g;
    }
}

// Returns 0, writing nothing, for a null pointer, fewer than one value, or more values than the
// capacity.
int32_t MonoChain::render(const int16_t* src, int32_t values, int16_t* dst, int32_t capacity) {
    if (!src || !dst || values < 1 || values > capacity) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const FlushDenormals flush;
    const MonoParams& p = params;
    // Only a stage that can add gain needs the limiter behind it.
    const bool limit = p.eqOn.load(std::memory_order_relaxed) || p.exciterOn.load(std::memory_order_relaxed) ||
                       p.echoOn.load(std::memory_order_relaxed) || p.verbOn.load(std::memory_order_relaxed) ||
                       p.sweepOn.load(std::memory_order_relaxed) || p.chorusOn.load(std::memory_order_relaxed) ||
                       p.master.load(std::memory_order_relaxed) > 500;
    // Resetting the limiter while it is unused means a later enable starts at unity gain, not at a
    // reduction left over from earlier.
    if (!limit) limiter_.clear();
    float block[kBlockValues], dry[kBlockValues];
    for (int32_t done = 0; done < values; done += kBlockValues) {
        const int32_t n = std::min(kBlockValues, values - done);
        for (int32_t i = 0; i < n; ++i) block[i] = src[done + i];
        // The block's input before any stage, which the limiter uses as each frame's own ceiling.
        if (limit) std::memcpy(dry, block, static_cast<size_t>(n) * sizeof(float));
        processBlock(block, n);
        if (limit) limiter_.process(dry, block, n);
        for (int32_t i = 0; i < n; ++i) dst[done + i] = toPcm(block[i]);
    }
    return values;
}

// Positions, phases and parameters are kept; only the stored sound and the filter states are
// zeroed.
void MonoChain::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    eq_.clear();
    exLp_ = 0;
    std::fill(echo_.begin(), echo_.end(), 0.0f);
    std::fill(chorus_.begin(), chorus_.end(), 0.0f);
    sweepStage_.fill(0.0f);
    verb_.clear();
    limiter_.clear();
}

bool MonoChain::loadPattern(const std::string& nativePath) {
    // The file is read before the lock is taken, so a render is held up only while the parsed data
    // is loaded.
    const padfx::pattern::ReadResult r = padfx::pattern::readFile(nativePath);
    if (!r.constants) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!verb_.load(*r.constants)) return false;
    // load resets the colour to 0 so the next design rebuilds the lines; clearing also empties the
    // predelay ring of sound from before the load.
    verb_.clear();
    return true;
}

bool MonoChain::setColour(int32_t colour) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (colour < 1 || colour > 5 || !verb_.loaded()) return false;
    // Checked and stored under the lock, so a colour is only ever set while a pattern is loaded.
    params.verbColour.store(colour, std::memory_order_relaxed);
    return true;
}

}  // namespace yx::dsp
