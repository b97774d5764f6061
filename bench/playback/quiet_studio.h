// An effect studio and the effect rack's neighbours that do nothing, for benchmarks that
// time what drives them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/playback/ports.h"
#include "app/playback/testing/recording_effect_rack.h"

namespace yx::playback::bench {

// The rack's neighbours with the effect page shown and the three work files named, doing
// nothing else.
class QuietWorld : public RecordingRackNeighbours {
  public:
    // Only the effect page's bit number answers true, so the rack sees the effect page as shown
    // and every other page as hidden.
    bool pageShown(int32_t bit) override { return bit == core::pageBitNumber(core::PageBit::Effect); }
    void setElement(int32_t, int16_t) override {}
    void Textanzeige(std::string_view, std::string_view) override {}
    void setEqBand(int32_t, double) override {}
    void sleepMs(int32_t) override {}
    void pointerBusy(bool) override {}
    void AllStop(std::string_view) override {}
    void clearOpenedFile() override {}
    // The three work-file methods each return a different fixed path on every call, and this class
    // creates or touches no file there.
    std::string workFile() override { return "c:\\temp\\zul32pb.tmp"; }
    std::string workFileNew() override { return "c:\\temp\\zul33pb.tmp"; }
    std::string workFileBackup() override { return "c:\\temp\\zul34pb.tmp"; }
};


class QuietStudio : public EffectStudioPort {
  public:
    void PlaybackStop() override {}
    void SetBarSamples(int32_t) override {}
    // Rendering always reports failure, so any rack step that depends on a rendered file takes its
    // failed branch.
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
    // The position is always -1 and never advances.
    int32_t PlaybackPosition() override { return -1; }
    void PlaybackPrepareRestart(bool) override {}
    void PlaybackPrepareStop() override {}
    void SetFractionalMode(bool, int32_t) override {}
    void RecordPlay(const std::string&) override {}
    // Every effect call reports false, whatever dispatch or values it gets.
    bool effectCall(yx::ctl::dspkern::Dispatch, std::initializer_list<double>) override { return false; }
    // The handler goes into blockEnd and its subscription is returned, so it runs only if
    // something notifies blockEnd.
    yx::kit::Subscription onBlockEnd(std::function<void(int32_t)> handler) override {
        return blockEnd.watch(std::move(handler));
    }
    yx::kit::Observers<int32_t> blockEnd;  // no control worker ends blocks here
};

}  // namespace yx::playback::bench
