/*
 * Runs interleaved 16-bit stereo through the output chain in float blocks of kBlockValues values.
 * render takes the mutex, snapshots the atomic parameters into members, predicts its output length
 * and refuses if the length exceeds capacity, then passes each block through processBlock, the
 * peak limiter and, if enabled, the pitch resampler. PitchResampler carries a frame history and a
 * 32.32 read position across calls. predictLocked replays emitted and advance over the same block
 * cuts without changing any state, so the length it predicts is exactly the number of values
 * render writes. clear drops every carried tail.
 */
#include "outside/dspkern/stereo_chain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace yx::dsp {

namespace {

// 1.0 in 32.32 fixed point: a position's upper 32 bits are the frame index and its lower 32 bits
// the fraction between frames.
constexpr uint64_t kOne = uint64_t{1} << 32;

// Interpolates between y1 and y2 using y0 and y3 as neighbours; t = 0 gives exactly y1 and t = 1
// gives y2.
float catmullRom(float y0, float y1, float y2, float y3, float t) {
    return y1 + 0.5f * t * (y2 - y0 + t * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3 + t * (3.0f * (y1 - y2) + y3 - y0)));
}

float perMille(const std::atomic<int32_t>& v) { return static_cast<float>(v.load(std::memory_order_relaxed)) / 1000.0f; }

// Lengths are counted in int16 values, so each is doubled to compare byte ranges.
bool overlaps(const int16_t* a, size_t an, const int16_t* b, size_t bn) {
    const auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + bn * 2 && pb < pa + an * 2;
}

}  // namespace

uint64_t PitchResampler::stepOf(int32_t pitch) {
    const int32_t p = std::clamp(pitch, 0, 1000);
    // Pitch 500 gives exp2(1)/2 = 1, exactly kOne; pitch 0 gives 0.5, so the output is twice as
    // long; pitch 1000 gives 2, so it is half as long.
    return static_cast<uint64_t>(std::llround(std::exp2(p / 500.0) / 2.0 * static_cast<double>(kOne)));
}

uint64_t PitchResampler::stepOfRate(int32_t hz) {
    const int64_t f = std::clamp(hz, 22050, 88200);
    // Adding 22050, half of 44100, rounds to the nearest step. For example, 44100 gives exactly
    // kOne and 88200 gives 2·kOne.
    return static_cast<uint64_t>((static_cast<unsigned __int128>(f) * kOne + 22050) / 44100);
}

int64_t PitchResampler::emitted(int64_t available, uint64_t pos, uint64_t step) {
    // Output k is complete when floor(pos + k*step) + 2 < available: its interpolation
    // reads two frames ahead. An output that falls exactly on a frame is that frame and is
    // complete once it is there; with a whole step from a whole position (the neutral
    // pitch) every output does, so nothing is held back at the end of a render.
    const bool onFrames = ((pos | step) & (kOne - 1)) == 0 && step != 0;
    // An interpolated output at frame i needs frames i-1..i+2, so it must stop two frames short of
    // the end.
    const int64_t ahead = onFrames ? 0 : 2;
    if (available < ahead + 1) return 0;
    const uint64_t limit = static_cast<uint64_t>(available - ahead) << 32;
    if (pos >= limit) return 0;
    // Counts the k with pos + k·step < limit. Example: available 10, pos 1.5, step 1 gives limit 8
    // and ceil(6.5) = 7 outputs, at 1.5..7.5; the last one reads frame 9.
    return static_cast<int64_t>((limit - pos + step - 1) / step);
}

void PitchResampler::advance(int64_t& held, uint64_t& pos, int64_t frames, uint64_t step) {
    const int64_t available = held + frames;
    pos += static_cast<uint64_t>(emitted(available, pos, step)) * step;
    // Keeps frame floor(pos)-1, the curve's first point, so pos stays at or above 1.0. Continuing
    // the example, pos 8.5 drops 7 frames, leaving 3 held frames and pos 1.5.
    const int64_t drop = std::min<int64_t>(static_cast<int64_t>(pos >> 32) - 1, available);
    held = available - drop;
    pos -= static_cast<uint64_t>(drop) << 32;
}

int64_t PitchResampler::predict(int64_t frames, uint64_t step) const {
    return emitted(heldFrames() + frames, pos_, step);
}

int64_t PitchResampler::push(const float* x, int32_t frames, uint64_t step, float* out) {
    // After clear, the history holds one silent frame and pos_ is 1.0, so the first output is the
    // first input frame.
    hist_.insert(hist_.end(), x, x + static_cast<size_t>(frames) * 2);
    const int64_t available = heldFrames();
    const int64_t n = emitted(available, pos_, step);
    uint64_t pos = pos_;
    for (int64_t k = 0; k < n; ++k, pos += step) {
        const size_t i = static_cast<size_t>(pos >> 32);
        const float t = static_cast<float>(static_cast<double>(pos & (kOne - 1)) / static_cast<double>(kOne));
        // This branch also keeps an on-frame output from reading past the history when emitted
        // allowed zero frames ahead.
        if ((pos & (kOne - 1)) == 0) {  // on a frame: the frame itself (as the curve gives at 0)
            out[2 * k] = hist_[i * 2];
            out[2 * k + 1] = hist_[i * 2 + 1];
            continue;
        }
        // Since advance never drops frame i-1, i is at least 1 here.
        const float* h = &hist_[(i - 1) * 2];
        out[2 * k] = catmullRom(h[0], h[2], h[4], h[6], t);
        out[2 * k + 1] = catmullRom(h[1], h[3], h[5], h[7], t);
    }
    // Rewinds to the held count before this push, so advance takes the same step predictLocked
    // takes for this block.
    int64_t held = available - static_cast<int64_t>(frames);
    uint64_t p = pos_;
    advance(held, p, frames, step);
    hist_.erase(hist_.begin(), hist_.begin() + (available - held) * 2);
    pos_ = p;
    return n;
}

void PitchResampler::clear() {
    hist_.assign(2, 0.0f);
    pos_ = kOne;
}

int32_t StereoChain::predict(int32_t values) {
    std::lock_guard<std::mutex> lock(mutex_);
    return predictLocked(values, params.pitchOn.load(std::memory_order_relaxed),
                         params.pitchStep.load(std::memory_order_relaxed));
}

int32_t StereoChain::predictLocked(int32_t values, bool pitchOn, uint64_t step) const {
    // Values are interleaved pairs, so an odd count is refused.
    if (values < 1 || values % 2) return 0;
    if (!pitchOn) return values;
    int64_t held = pitch_.heldFrames(), out = 0;
    uint64_t pos = pitch_.phase();
    // Uses the same block cuts as render, because the number of frames held back depends on where
    // the blocks end.
    for (int32_t done = 0; done < values; done += kBlockValues) {
        const int64_t frames = std::min(kBlockValues, values - done) / 2;
        out += PitchResampler::emitted(held + frames, pos, step);
        PitchResampler::advance(held, pos, frames, step);
    }
    return static_cast<int32_t>(std::min<int64_t>(out * 2, INT32_MAX & ~1));
}

void StereoChain::processBlock(float* x, int32_t frames) {
    if (eqOn_) eq_.process(x, frames);
    if (compOn_) {
        // Linked peak detector; 4:1 above the threshold. The automatic make-up gain gives back
        // what the compression took from the sound's power over the last second or so, so the
        // song keeps its loudness; the gain slider trims on top of it.
        for (int32_t i = 0; i < frames; ++i) {
            const float l = x[2 * i], r = x[2 * i + 1];
            const float level = std::max(std::fabs(l), std::fabs(r)) * (1.0f / 32768.0f);
            // One-pole follower: a coefficient near 1 moves slowly.
            env_ = level > env_ ? attack_ * env_ + (1.0f - attack_) * level : release_ * env_ + (1.0f - release_) * level;
            float g = 1.0f;
            // Gives 4:1 above the threshold. Example: an envelope 4× (12 dB) over the threshold
            // gets g = 0.25^0.75 ≈ 0.354 and comes out 1.414× (3 dB) over it.
            if (env_ > threshold_) g = std::pow(threshold_ / env_, 0.75f);
            const float power = (l * l + r * r) * (1.0f / (2.0f * 32768.0f * 32768.0f));
            powerIn_ += kPowerFollow * (power - powerIn_);
            powerOut_ += kPowerFollow * (g * g * power - powerOut_);
            // Counted across blocks, so the sound is the same however it is cut into blocks.
            if ((autoGainFrame_++ & (kAutoGainStep - 1)) == 0)
                autoGain_ = std::min(kMostAutoGain, std::sqrt((powerIn_ + kQuietPower) / (powerOut_ + kQuietPower)));
            // autoGain_ only changes every kAutoGainStep frames, a power of two so the mask above
            // works.
            g *= autoGain_ * makeupGain_;
            x[2 * i] = l * g;
            x[2 * i + 1] = r * g;
        }
    }
    // Spread 0 gives side_ 1 and no echo, which leaves samples bit-exact, so the loop is skipped.
    if (wideOn_ && (side_ != 1.0f || wideEcho_ != 0.0f)) {
        constexpr int32_t mask = static_cast<int32_t>(std::tuple_size_v<decltype(wideMid_)>) - 1;
        for (int32_t i = 0; i < frames; ++i) {
            const float m = (x[2 * i] + x[2 * i + 1]) * 0.5f;
            // The index wraps negatives through the 511 mask. The middle is read 441 frames back,
            // and the 512-slot ring holds it.
            const float s = (x[2 * i] - x[2 * i + 1]) * 0.5f * side_ + wideEcho_ * wideMid_[(widePos_ - kWideDelay) & mask];
            wideMid_[widePos_] = m;
            widePos_ = (widePos_ + 1) & mask;
            // With side_ 1 and no echo, m+s and m-s rebuild l and r.
            x[2 * i] = m + s;
            x[2 * i + 1] = m - s;
        }
    }
    if (master_ != 1.0f)
        for (int32_t i = 0; i < 2 * frames; ++i) x[i] *= master_;
}

int32_t StereoChain::render(const int16_t* src, int32_t values, int16_t* dst, int32_t capacity) {
    if (!src || !dst || values < 1 || values % 2) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const FlushDenormals flush;
    const StereoParams& p = params;
    const bool pitchOn = p.pitchOn.load(std::memory_order_relaxed);
    const uint64_t step = p.pitchStep.load(std::memory_order_relaxed);
    const int32_t outValues = predictLocked(values, pitchOn, step);
    if (outValues > capacity) return 0;

    eqOn_ = p.eqOn.load(std::memory_order_relaxed);
    if (eqOn_) eq_.update(p.eq);
    const bool wasOn = compOn_;
    compOn_ = p.compOn.load(std::memory_order_relaxed);
    if (compOn_ && !wasOn) {
        // Switched on: the make-up gain starts from nothing taken.
        powerIn_ = powerOut_ = 0;
        autoGain_ = 1;
        autoGainFrame_ = 0;
    }
    if (compOn_) {
        const float drive = std::clamp(perMille(p.drive), 0.0f, 1.0f);
        const float speed = std::clamp(perMille(p.speed), 0.0f, 1.0f);
        // Drive 0 keeps the threshold at full scale (1.0); drive 1 lowers it by 30 dB, to about
        // 0.0316.
        threshold_ = std::pow(10.0f, -30.0f * drive / 20.0f);
        // Speed 0 gives 20 ms attack and 600 ms release; speed 1 gives 1 ms and 50 ms.
        const float attackMs = 20.0f - 19.0f * speed, releaseMs = 600.0f - 550.0f * speed;
        // The time constant in samples is ms·rate/1000.
        attack_ = std::exp(-1000.0f / (attackMs * kSampleRate));
        release_ = std::exp(-1000.0f / (releaseMs * kSampleRate));
        // Makeup 500 gives 0 dB; 0 gives -12 dB and 1000 gives +12 dB.
        const float makeupDb = (std::clamp(perMille(p.makeup), 0.0f, 1.0f) - 0.5f) * 24.0f;
        makeupGain_ = makeupDb == 0.0f ? 1.0f : std::pow(10.0f, makeupDb / 20.0f);
    }
    wideOn_ = p.wideOn.load(std::memory_order_relaxed);
    const float wide = std::clamp(p.spread.load(std::memory_order_relaxed), 0, 1000) / 1000.0f;
    side_ = 1.0f + wide;
    wideEcho_ = 0.35f * wide;
    // Master 500 gives unity and 1000 gives 2.0; a negative value counts as 0.
    master_ = std::max(0, p.master.load(std::memory_order_relaxed)) / 500.0f;
    // Only a stage that can add gain needs the limiter behind it.
    const bool limit = eqOn_ || compOn_ || wideOn_ || master_ > 1.0f;
    // Clearing the limiter while it is unused means it starts fresh when a gain stage comes back.
    if (!limit) limiter_.clear();

    // Blocks are read whole before anything is written, so an in-place call with an
    // output no longer than its input is safe; overlapping or resampled output is staged.
    const bool stage = pitchOn || (src != dst && overlaps(src, values, dst, outValues));
    int16_t* out = dst;
    if (stage) {
        staged_.resize(outValues);
        out = staged_.data();
    }
    // Each block is converted from its source values before anything is written to out.
    float block[kBlockValues], dry[kBlockValues];
    int32_t written = 0;
    for (int32_t done = 0; done < values; done += kBlockValues) {
        const int32_t n = std::min(kBlockValues, values - done);
        for (int32_t i = 0; i < n; ++i) block[i] = src[done + i];
        // The limiter is handed the block as it was before processBlock, alongside the processed
        // block.
        if (limit) std::memcpy(dry, block, static_cast<size_t>(n) * sizeof(float));
        processBlock(block, n / 2);
        if (limit) limiter_.process(dry, block, n / 2);
        if (pitchOn) {
            // Leaves room for 2n+16 values: at step 0.5, the least either stepOf or stepOfRate
            // gives, a push emits about twice its frames plus a few held ones.
            resampled_.resize(static_cast<size_t>(n) * 2 + 16);
            const int64_t frames = pitch_.push(block, n / 2, step, resampled_.data());
            for (int64_t i = 0; i < 2 * frames; ++i) out[written++] = toPcm(resampled_[i]);
        } else {
            for (int32_t i = 0; i < n; ++i) out[written++] = toPcm(block[i]);
        }
    }
    // written counts int16 values, so the byte count is twice it.
    if (stage) std::memcpy(dst, staged_.data(), static_cast<size_t>(written) * 2);
    return written;
}

// Returns every tail to silence, leaving the pitch history as one silent frame at position 1.0.
void StereoChain::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    eq_.clear();
    env_ = 0;
    powerIn_ = powerOut_ = 0;
    autoGain_ = 1;
    autoGainFrame_ = 0;
    wideMid_.fill(0.0f);
    widePos_ = 0;
    limiter_.clear();
    pitch_.clear();
}

}  // namespace yx::dsp
