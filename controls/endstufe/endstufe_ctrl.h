// Yx_Endstufe: the windowless output-stage control of the component model around
// OutputStage. Dispatch ids 1..27 as the hosts know them, 28 for the export error; event 1
// PlaybackBufferFinished, raised on the worker thread.
#pragma once

#include <cstdint>
#include <string>

#include "controls/endstufe/output_stage.h"
#include "platform/com/control.h"
#include "platform/sound/stream/notice_board.h"

namespace yx::ctl {

// The two program ids under which endstufe_ctrl.cpp registers this one class.
inline constexpr const char* kEndstufeProgId = "YX_ENDSTUFELib.Yx_Endstufe";
inline constexpr const char* kEndstufe2ProgId = "YX_ENDSTUFE2Lib.Yx_Endstufe2";

class EndstufeCtrl : public com::Dispatchable<EndstufeCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<EndstufeCtrl>& c);
    EndstufeCtrl();
    ~EndstufeCtrl() override;

    com::Status invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) override;
    std::string aboutText() const override { return "Yx_Endstufe"; }

    void enableEqualizer(com::Bool32 on);
    void setEqualizerGain(int16_t band, float gain);
    void enableCompressor(com::Bool32 on);
    void setCompressorDrive(int16_t v);
    void setCompressorSpeed(int16_t v);
    void setCompressorGain(int16_t v);
    void enableStereoWide(com::Bool32 on);
    void setStereoWide(int16_t v);
    void setBufferLen(int32_t values);
    void restartSound();
    void renderBuffer(std::intptr_t source, std::intptr_t destination);
    int32_t getDestBufferLen();
    // Stops playback and allocates two halves of frames frames each, at four bytes a frame.
    // Returns 0 if an old worker still runs, if frames is outside 1..2^24 or if allocation fails.
    // playbackStart refuses to start until a call here succeeds.
    int32_t setPlaybackBufferlen(int32_t frames) { return stage_.setPlaybackBufferlen(frames); }
    int32_t playbackStart() { return stage_.playbackStart(); }
    void playbackStop() { stage_.playbackStop(); }
    std::intptr_t getAnimatorBuffer() { return stage_.animatorBuffer(); }
    void addPlaybackNull() { stage_.addPlaybackNull(); }
    void setPlaybackPitch(int16_t p) { stage_.setPlaybackPitch(p); }
    void setPlaybackRate(int32_t hz) { stage_.setPlaybackRate(hz); }
    // The byte length of the region getAnimatorBuffer returns, which begins after the animator
    // ring's two header words.
    int32_t getAnimatorBufferLen() { return OutputStage::kRingBytes; }
    void setMasterVolume(int16_t v);
    int16_t getPeekLeft() { return stage_.peekLeft(); }
    int16_t getPeekRight() { return stage_.peekRight(); }
    // Computes both peaks on a log scale of 0..999 from the frames played since the previous call.
    // The first call only records the position and sets both peaks to zero.
    void aktualizePeeks() { stage_.aktualizePeeks(); }
    int32_t getPlayTime() { return stage_.playTime(); }
    int32_t addPlaybackBuffer(std::intptr_t address) { return stage_.addPlaybackBuffer(address); }
    // Stops playback and creates the file, with a 44.1 kHz 16-bit stereo header if asked. Each
    // exportFileNext reopens it, appends the rendered samples and grows the header sizes. Once an
    // error is set, it stays until the next start.
    int32_t exportFileStart(const std::string& name, com::Bool32 header) { return stage_.exportFileStart(name, header); }
    int32_t exportFileNext(std::intptr_t buffer, int32_t values) { return stage_.exportFileNext(buffer, values); }
    int32_t getExportError() { return stage_.exportError(); }

    OutputStage& stage() { return stage_; }
    snd::NoticeBoard& notices() { return notices_; }

  protected:
    bool windowed() const override { return false; }

  private:
    void showPendingNotice();

    // Member order matters: the subscriptions are built after stage_ from its observer lists and
    // are destroyed before it.
    snd::NoticeBoard notices_;
    OutputStage stage_;
    kit::Subscription finished_, deviceError_;
};

}  // namespace yx::ctl
