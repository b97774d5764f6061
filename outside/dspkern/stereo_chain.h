// The output stage's chain: equaliser -> compressor (with an automatic make-up gain that keeps
// the loudness) -> width -> master -> limiter -> pitch.
// Width 0 leaves the stereo image as it is; up to 1000 it widens the side by up to twice and
// adds a delayed copy of the middle to it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "outside/dspkern/filters.h"

namespace yx::dsp {

// 4-point cubic resampler for interleaved stereo at a fixed-point step (32.32) of source
// frames per output frame. Keeps the frames it still needs and its phase across calls;
// its output lags its input by two frames.
class PitchResampler {
  public:
    static uint64_t stepOf(int32_t pitch);  // 2^(p/500)/2, p clamped to 0..1000
    // The step that plays 44100 Hz sound as heard at `hz` (22050..88200): hz / 44100, exact
    // to the 32.32 step, so a song played at a tempo's rate exports at that very tempo.
    static uint64_t stepOfRate(int32_t hz);
    // Frames the next push of `frames` input frames emits.
    int64_t predict(int64_t frames, uint64_t step) const;
    // Appends input and emits every output frame that is complete.
    int64_t push(const float* x, int32_t frames, uint64_t step, float* out);
    void clear();
    // Frames the state holds now (for prediction over several blocks).
    int64_t heldFrames() const { return static_cast<int64_t>(hist_.size() / 2); }
    uint64_t phase() const { return pos_; }
    static int64_t emitted(int64_t available, uint64_t pos, uint64_t step);
    static void advance(int64_t& held, uint64_t& pos, int64_t frames, uint64_t step);

  private:
    std::vector<float> hist_{0.0f, 0.0f};
    uint64_t pos_ = uint64_t{1} << 32;
};

struct StereoParams {
    EqualizerParams eq;
    std::atomic<bool> eqOn{false}, compOn{false}, wideOn{false}, pitchOn{false};
    std::atomic<int32_t> drive{0}, speed{500}, makeup{500}, spread{500}, master{500};
    // The pitch stage's step (32.32 source frames per output frame), set by the pitch or
    // by the rate; 1.0 leaves the sound as it is.
    std::atomic<uint64_t> pitchStep{uint64_t{1} << 32};
};

class StereoChain {
  public:
    StereoParams params;

    // Values the next render of `values` writes (0 when refused).
    int32_t predict(int32_t values);
    // Renders `values` values; 0 when refused (odd or below 1, capacity too small, or in
    // place with a longer output). Returns the values written.
    int32_t render(const int16_t* src, int32_t values, int16_t* dst, int32_t capacity);
    void clear();

  private:
    int32_t predictLocked(int32_t values, bool pitchOn, uint64_t step) const;
    void processBlock(float* x, int32_t frames);

    std::mutex mutex_;
    Equalizer<2> eq_;
    float env_ = 0;
    // The compressor's automatic make-up: the power before and after its gain, followed over
    // about a second, and the gain that makes them equal (recomputed every few frames, at
    // most 18 dB; near silence counts as nothing taken).
    static constexpr float kPowerFollow = 1.0f / 44100.0f;
    static constexpr int32_t kAutoGainStep = 32;
    static constexpr float kMostAutoGain = 8.0f;
    static constexpr float kQuietPower = 1e-8f;
    float powerIn_ = 0, powerOut_ = 0, autoGain_ = 1;
    uint32_t autoGainFrame_ = 0;
    // The width's delayed middle (10 ms), which gives even a centred sound a side.
    static constexpr int32_t kWideDelay = 441;
    std::array<float, 512> wideMid_{};
    int32_t widePos_ = 0;
    PeakLimiter<2> limiter_;
    PitchResampler pitch_;
    std::vector<float> resampled_;
    std::vector<int16_t> staged_;
    // Snapshot of one render.
    bool eqOn_ = false, compOn_ = false, wideOn_ = false;
    float threshold_ = 1, attack_ = 0, release_ = 0, makeupGain_ = 1, side_ = 1, wideEcho_ = 0, master_ = 1;
};

}  // namespace yx::dsp
