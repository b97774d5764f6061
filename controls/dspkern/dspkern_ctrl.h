// yx_dspkern: the windowed effect studio control of the component model around
// EffectStudio and StudioPlayback. Dispatch ids 1..54 as the hosts know them, 55
// SetBarSamples (the length of an empty bar); event 1 BlockEnd(lPosition), fired on the
// user-interface thread when the worker's posted WM_USER + 1 reaches the control's window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/dspkern/studio_playback.h"
#include "platform/com/control.h"
#include "platform/sound/stream/notice_board.h"

namespace yx::ctl {

inline constexpr const char* kDspkernProgId = "YX_DSPKERNLib.Yx_dspkern";
// The message the worker posts to the control's window at each block end.
inline constexpr uint32_t kBlockEndMessage = 0x401;  // WM_USER + 1
// The message the worker posts when the sound buffer was refused: the notice is shown on
// the user-interface thread.
inline constexpr uint32_t kNoticeMessage = 0x402;  // WM_USER + 2

class DspkernCtrl : public com::Dispatchable<DspkernCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<DspkernCtrl>& c);
    DspkernCtrl();
    // Tests give the stream player an output of their own.
    explicit DspkernCtrl(snd::StreamOutputFactory output);
    ~DspkernCtrl() override;
    std::string aboutText() const override { return "Yx_dspkern"; }
    // Calls from the host run on the user-interface thread: a notice the worker raised is
    // shown first.
    com::Status invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) override;

    void enableEqualizer(com::Bool32 on);
    void setEqualizerGain(int16_t band, float gain);
    void enableOverdrive(com::Bool32 on);
    void setOverdriveFilter(int32_t v);
    void setOverdriveDrive(int32_t v);
    void enableEcho(com::Bool32 on);
    void setEchoType(int16_t type);
    void setEchoTimeTakt(int16_t beatsPerMinute, int16_t taktNenner);
    void setEchoTimeMSec(int32_t ms);
    void setEchoFeedback(int16_t v);
    void setEchoVolume(int16_t v);
    void enableReverb(com::Bool32 on);
    void setReverbPredelay(int32_t samples);
    void setReverbTime(int16_t v);
    void setReverbVolume(int16_t v);
    void enableMidsweep(com::Bool32 on);
    void setMidsweepSpeed(int16_t v);
    void setChorusSpeed(int16_t v);
    void setChorusVolume(int16_t v);
    void setChorusVoices(int16_t v);
    void enableChorus(com::Bool32 on);
    void setMidsweepDepth(int16_t v);
    void setMidsweepResonance(int16_t v);
    void midsweepSync();
    void setMasterVolume(int16_t v);
    void clearFXBuffer();
    com::Bool32 setBufferLen(int32_t bufferLen);
    com::Bool32 loadPattern(const std::string& fileName);
    void renderBuffer(std::intptr_t source, std::intptr_t destination);
    int32_t getDestBufferlen();
    void setPitch(int16_t promille);
    void playbackStart();
    void playbackStop();
    void playbackLoop(com::Bool32 on);
    com::Bool32 openFile(const std::string& fileName);
    void render();
    void playbackPitch(int32_t pitch);
    void playbackPan(int32_t pan);
    void playbackVolume(int32_t volume);
    com::Bool32 setReverbType(int16_t value);
    void setTimeFactor(int16_t promille);
    void setTimeStretching(int32_t state) { timeStretching_ = state; }
    com::Bool32 renderFile(const std::string& source, const std::string& dest, com::Bool32 waveHeader, int16_t bars);
    com::Bool32 writeFile(const std::string& fileName, com::Bool32 waveHeader);
    com::Bool32 apendEmpty(int16_t bars);
    void setFractionalMode(com::Bool32 on, int32_t blockSize);
    void recordPlay(const std::string& fileName);
    void cancelRenderFile();
    void playbackRestart();
    int16_t playbackPeek();
    int32_t playbackPosition();
    void playbackPrepareRestart(com::Bool32 on);
    void setPitchTone(int16_t halftone);
    void playbackPrepareStop();
    void setBarSamples(int32_t samples);

    effectstudio::EffectStudio& studio() { return *studio_; }
    effectstudio::StudioPlayback& playback() { return playback_; }
    snd::NoticeBoard& notices() { return notices_; }

  protected:
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;

  private:
    // Sample operations replace the sample: never under a running worker.
    bool stopForSampleChange();
    void applyFactor(std::optional<float> f);
    void showPendingNotice();

    snd::NoticeBoard notices_;
    std::shared_ptr<effectstudio::EffectStudio> studio_ = std::make_shared<effectstudio::EffectStudio>();
    effectstudio::StudioPlayback playback_;
    kit::Subscription deviceError_;  // the device's refusal, shown as a notice
    int32_t timeStretching_ = 0;
};

}  // namespace yx::ctl
