// The effect studio's chain: equaliser -> exciter -> multi-tap echo -> chorus -> sweep ->
// reverb -> master -> limiter. The output has the length of the input.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "outside/dspkern/fdn_reverb.h"
#include "outside/dspkern/filters.h"

namespace yx::dsp {

struct MonoParams {
    EqualizerParams eq;
    std::atomic<bool> eqOn{false}, exciterOn{false}, echoOn{false}, verbOn{false}, sweepOn{false}, chorusOn{false};
    std::atomic<int32_t> exciterFilter{500}, exciterDrive{500};
    std::atomic<int32_t> echoPattern{1}, echoDelay{14175}, echoFeedback{500}, echoWet{500};
    std::atomic<int32_t> verbPredelay{0}, verbColour{0}, verbTime{500}, verbWet{300};
    std::atomic<int32_t> sweepSpeed{300}, sweepDepth{500}, sweepResonance{300};
    std::atomic<uint32_t> sweepSyncs{0};  // each Sweep_Sync counts one; the render resets the phase
    std::atomic<int32_t> chorusSpeed{300}, chorusWet{500}, chorusVoices{3};
    std::atomic<int32_t> master{500};
};

class MonoChain {
  public:
    static constexpr int32_t kMaxEchoDelay = 88200;
    MonoParams params;

    int32_t render(const int16_t* src, int32_t values, int16_t* dst, int32_t capacity);
    void clear();
    // Loads the reverb constants file (native path). False leaves the reverb as it was.
    bool loadPattern(const std::string& nativePath);
    // 1..5 once a file is loaded.
    bool setColour(int32_t colour);

  private:
    void processBlock(float* x, int32_t n);

    std::mutex mutex_;
    Equalizer<1> eq_;
    // Exciter.
    float exLp_ = 0;
    // Echo ring (five delays of the longest time fit).
    std::vector<float> echo_ = std::vector<float>(1 << 19, 0.0f);
    int32_t echoPos_ = 0;
    // Chorus.
    std::vector<float> chorus_ = std::vector<float>(4096, 0.0f);
    int32_t chorusPos_ = 0;
    double chorusPhase_ = 0;
    // Sweep.
    std::array<float, 4> sweepStage_{};
    double sweepPhase_ = 0;
    uint32_t sweepSyncsSeen_ = 0;
    FdnReverb verb_;
    PeakLimiter<1> limiter_;
};

}  // namespace yx::dsp
