// The effect studio's sample and its offline work: the one mono sample (16-bit, 44100 Hz),
// its period stretcher, the conversions of the control's setters, and the sample operations
// (open, append empty bars, render through the mono effects, write, render a file).
// The control yx_dspkern is the component-model front of this class.
//
// Threads: everything here runs on the user-interface thread. The stretcher's factor and
// loop flag are requests the pulling thread applies (see PeriodStretcher).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/dspkern/stretcher/period_stretcher.h"

namespace yx::effectstudio {

// One bar at 140 BPM in samples: the default length of an empty bar.
inline constexpr int32_t kDefaultBarSamples = 75600;
inline constexpr int32_t kRenderFade = 60;        // samples faded at the end of a rendered file
inline constexpr int32_t kRenderStep = 1024;      // samples per render step outside block mode

// Setter conversions. An empty result means "reset the factor to 1".
std::optional<float> pitchFactorFromPromille(int16_t promille);  // SetPitch
std::optional<float> pitchFactorFromTone(int16_t halftone);      // SetPitchTone
std::optional<float> timeFactorFromPromille(int16_t promille);   // SetTimeFactor
// SetEchoTimeTakt: nothing unless beatsPerMinute > 60 and taktNenner > 0.
std::optional<int32_t> echoDelayFromTempo(int16_t beatsPerMinute, int16_t taktNenner);
int32_t echoDelayFromMSec(int32_t ms);           // SetEchoTimeMSec
int32_t playerVolumeFromPromille(int32_t volume); // PlaybackVolume: hundredths of a dB, -10000..0
uint32_t playerFrequencyFromPitch(int32_t pitch);  // PlaybackPitch
// Largest absolute sample; -32768 counts as 32767.
int16_t peakOf(const int16_t* samples, size_t n);

class EffectStudio {
  public:
    EffectStudio() = default;

    PeriodStretcher& stretcher() { return stretcher_; }
    const std::vector<int16_t>& sample() const { return sample_; }
    bool hasSample() const { return hasSample_; }

    // The sample operations; 1 for success, 0 for failure. The caller stops playback first.
    int32_t OpenFile(std::string_view windowsPath);
    int32_t ApendEmpty(int16_t bars);
    int32_t Render();
    int32_t WriteFile(std::string_view windowsPath, bool waveHeader);
    // Renders source (with bars empty bars appended) through the effects into dest, whole.
    int32_t RenderFile(std::string_view source, std::string_view dest, bool waveHeader, int16_t bars);
    // The same, block by block: blockEnd, in block mode, runs on the calling thread after each
    // block with the block number (from 0); it may call CancelRenderFile. An empty one is
    // refused.
    int32_t RenderFile(std::string_view source, std::string_view dest, bool waveHeader, int16_t bars,
                       const std::function<void(int32_t)>& blockEnd);
    void CancelRenderFile() { cancel_.store(true, std::memory_order_release); }

    void SetBarSamples(int32_t samples) {
        if (samples > 0) barSamples_ = samples;
    }
    int32_t barSamples() const { return barSamples_; }
    void setBlockMode(bool on, int32_t blockSize) {
        blockMode_ = on;
        if (blockSize > 0) blockSize_ = blockSize;
    }
    bool blockMode() const { return blockMode_; }
    int32_t blockSize() const { return blockSize_; }

  private:
    template <class BlockStep>
    int32_t renderFile(std::string_view source, std::string_view dest, bool waveHeader, int16_t bars,
                       BlockStep blockEnd);
    // Replaces the sample and has the stretcher analyse it.
    void replaceSample(std::vector<int16_t> s);
    // The samples of a file as OpenFile takes them (a 16-bit mono wave's data, or raw).
    std::optional<std::vector<int16_t>> readSampleFile(std::string_view windowsPath);
    // Appends `bars` empty bars; false when refused (negative, too long, no memory).
    bool appendBars(std::vector<int16_t>& s, int16_t bars) const;

    std::vector<int16_t> sample_;
    bool hasSample_ = false;
    PeriodStretcher stretcher_;
    int32_t barSamples_ = kDefaultBarSamples;
    bool blockMode_ = false;
    int32_t blockSize_ = 4096;
    std::atomic<bool> cancel_{false};
};

}  // namespace yx::effectstudio
