// An effect studio that does nothing, for benchmarks that time what drives it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/playback/ports.h"

namespace yx::playback::bench {

class QuietStudio : public EffectStudioPort {
  public:
    void PlaybackStop() override {}
    void SetBarSamples(int32_t) override {}
    bool RenderFile(const std::string&, const std::string&, bool, int32_t) override { return false; }
    void effect(Effect, int32_t) override {}
    void SetEqualizerGain(int32_t, double) override {}
    void SetEchoTimeTakt(int32_t, int32_t) override {}
    void ClearFXBuffer() override {}
    void LoadPattern(const std::string&) override {}
    void OpenFile(const std::string&) override {}
    void SetPitchTone(int32_t) override {}
    void SetMasterVolume(int32_t) override {}
    void PlaybackStart() override {}
    void PlaybackLoop(bool) override {}
    void PlaybackVolume(int32_t) override {}
    int32_t PlaybackPosition() override { return -1; }
    void PlaybackPrepareRestart(bool) override {}
    void PlaybackPrepareStop() override {}
    void SetFractionalMode(bool, int32_t) override {}
    void RecordPlay(const std::string&) override {}
    bool effectCall(yx::ctl::dspkern::Dispatch, std::initializer_list<double>) override { return false; }
    yx::kit::Subscription onBlockEnd(std::function<void(int32_t)> handler) override {
        return blockEnd.watch(std::move(handler));
    }
    yx::kit::Observers<int32_t> blockEnd;  // no control worker ends blocks here
};

}  // namespace yx::playback::bench
