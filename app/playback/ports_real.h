// Real adapters of the playback ports: the engine library's exports, the output stage
// control created by its ProgID through the component model with its PlaybackBufferFinished
// event connected, and the effect studio control hosted on a window of its own.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/playback/ports.h"
#include "controls/dspkern/dspkern_dispatch.h"
#include "platform/com/object.h"

namespace yx::com {
class ControlHost;
}

namespace yx::playback {

// The engine library's exports. Its stop clears the ring the output stage reads while it
// plays, so the stage given here is stopped first on every stop, whoever asks for it.
class Zul32d5Engine : public EnginePort {
  public:
    explicit Zul32d5Engine(EndstufePort& stage) : stage_(stage) {}
    int32_t APlay(int32_t sampleId, int32_t handle, int32_t handle2, int32_t dataLength, int32_t dataOffset,
                  int16_t* stateWord, char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
                  int32_t volume) override;
    int32_t AStart(int32_t limit) override;
    int32_t APos(int32_t limit) override;
    int32_t AStop() override;
    int32_t RTimer() override;
    int32_t DPlayUpdate() override;
    int32_t AGetTime(int32_t voice) override;
    int32_t AMitte(int32_t track, int32_t pan) override;
    int32_t RWaveParam(int32_t id, int32_t value) override;
    int32_t ASetPitch(int32_t offset) override;
    int32_t ASetFader(int32_t first, int32_t level) override;
    int32_t ADSoff() override;
    int32_t ARecStop() override;
    intptr_t REffekt(std::string_view word, intptr_t value) override;
    int32_t RDrum(std::string_view word, intptr_t value, int32_t index) override;
    int32_t RpDrum(std::string_view word, void* address, int32_t index) override;
    int32_t AGetString(char* buffer, int32_t which) override;
    int32_t RWavToTemp(const std::string& srcName, const std::string& dstName, int32_t pad, int32_t handle,
                       int32_t offset, int32_t length, int32_t mode) override;
    int32_t DPlayFile(const std::string& fileName, int32_t mode, int32_t voice) override;
    int32_t DPlayFileClose(int32_t voice) override;
    int32_t ARecPegel(int32_t which) override;
    int32_t ARecInput(int32_t value) override;
    int32_t ALautSet(int32_t volume) override;
    int32_t DPlayFileCheck(int32_t voice) override;
    int32_t RWaveLaden(const std::string& fileName, int32_t mode, int32_t handle, int32_t offset,
                       int32_t length) override;

  private:
    EndstufePort& stage_;
};

// The output stage by ProgID ("YX_ENDSTUFE2Lib.Yx_Endstufe2" as the boost form hosts it).
// Without a registered control every member does nothing and reads 0: the song stays
// silent while the tick runs on.
class EndstufeControl : public EndstufePort {
  public:
    explicit EndstufeControl(std::string_view progId = "YX_ENDSTUFE2Lib.Yx_Endstufe2");
    ~EndstufeControl() override;
    bool present() const;

    void SetPlaybackBufferlen(int32_t frames) override;
    void PlaybackStart() override;
    void PlaybackStop() override;
    void SetPlaybackRate(int32_t hz) override;
    int32_t GetPlayTime() override;
    void AddPlaybackBuffer(intptr_t address) override;
    void AddPlaybackNull() override;
    void ExportFileNext(intptr_t address, int32_t values) override;
    // Opens the WAV export the ticks append to (with the 44-byte header when asked); 1 ok.
    int32_t ExportFileStart(const std::string& windowsPath, bool header) override;
    int32_t GetExportError() override;
    void AktualizePeeks() override;
    int32_t GetPeekLeft() override;
    int32_t GetPeekRight() override;
    kit::Subscription onBufferFinished(std::function<void()> handler) override;
    // The animator ring the visualiser reads: its address and length in bytes (0 without).
    intptr_t GetAnimatorBuffer() override;
    int32_t GetAnimatorBufferLen() override;
    // The booster's members by dispatch id (1, 3..8; a switch takes 0 or 1).
    void booster(int32_t id, int32_t value) override;
    void SetEqualizerGain(int32_t band, double gain) override;

  private:
    struct Inside;
    std::unique_ptr<Inside> i_;
};

// The effect studio control by ProgID. It is windowed (block mode posts its block ends to
// its own window), so the adapter hosts it on a hidden window of the user-interface thread
// until the effect page's form exists; construct it there, after the windows layer. Hosts
// (the Hyper player, the effect page) share this one instance: calls by dispatch id through
// host() and the BlockEnd handler. Without the control (not registered, no windows layer)
// every member does nothing and one debug-log line says so.
// The player members by the dispatch ids the control publishes.
namespace studio_ids = ::yx::ctl::dspkern;

class EffectStudioControl : public EffectStudioPort {
  public:
    static constexpr int32_t kPlaybackStop = studio_ids::PlaybackStop;
    static constexpr int32_t kSetBarSamples = studio_ids::SetBarSamples;

    explicit EffectStudioControl(std::string_view progId = "YX_DSPKERNLib.Yx_dspkern");
    // Hosts a control object created some other way (a stand-in behind dispatch), the same
    // way as the one created by ProgID.
    explicit EffectStudioControl(com::Ref<com::Object> control);
    ~EffectStudioControl() override;
    bool present() const;

    void PlaybackStop() override;
    void SetBarSamples(int32_t samples) override;
    bool RenderFile(const std::string& source, const std::string& dest, bool header, int32_t emptyBars) override;
    void ClearFXBuffer() override;
    void LoadPattern(const std::string& file) override;
    void OpenFile(const std::string& file) override;
    void SetPitchTone(int32_t halftone) override;
    void SetMasterVolume(int32_t promille) override;
    void PlaybackStart() override;
    void PlaybackLoop(bool loop) override;
    void PlaybackVolume(int32_t volume) override;
    int32_t PlaybackPosition() override;
    void PlaybackPrepareRestart(bool prepare) override;
    void PlaybackPrepareStop() override;
    void SetFractionalMode(bool on, int32_t blockSize) override;
    void RecordPlay(const std::string& file) override;
    bool effectCall(ctl::dspkern::Dispatch member, std::initializer_list<double> args) override;
    // BlockEnd(lPosition), told on the user-interface thread while the control's worker holds
    // the next block for it; with nobody subscribed it is answered at once.
    kit::Subscription onBlockEnd(std::function<void(int32_t block)> handler) override;
    // The hosted control for calls by dispatch id; nullptr without it.
    com::ControlHost* host();
    // The effect rack's members by dispatch id.
    void effect(Effect member, int32_t value) override;
    void SetEqualizerGain(int32_t band, double gain) override;
    void SetEchoTimeTakt(int32_t bpm, int32_t d) override;

  private:
    EffectStudioControl(std::string_view progId, com::Ref<com::Object> given);
    struct Inside;
    std::unique_ptr<Inside> i_;
};

// The visualiser front by ProgID, hosted like the effect studio on a hidden window of the
// user-interface thread until the visualiser host's form takes it over; construct it there,
// after the windows layer. It is the song player's visualiser port, and the visualiser host
// loads, starts and stops the animation through it (so active() follows the animation) and
// calls its other members by dispatch id through host(). Without the control every member
// does nothing, active() is false, and one debug-log line says so.
class VisualiserFrontControl : public VisualiserPort {
  public:
    explicit VisualiserFrontControl(std::string_view progId = "YX_ANIMOCX2Lib.Yx_AnimOcx2");
    ~VisualiserFrontControl() override;
    bool present() const;

    // True while the animation runs (started and not stopped through this adapter).
    bool active() override;
    void SetSongInfo(const std::string& baseName) override;
    void SetPlayTime(int32_t ms) override;

    // The library by its Windows path ("...\animation2.dll"); true when it loaded.
    bool LoadAnimatorDll(const std::string& windowsPath);
    bool StartAnimation();
    bool StopAnimation();
    // The sound the visualiser reads: the output stage's animator ring.
    void SetSoundPointer(intptr_t address, int32_t bytes);
    // The hosted control for calls by dispatch id, and its window; nullptr / 0 without it.
    com::ControlHost* host();
    int32_t window() const;

  private:
    struct Inside;
    std::unique_ptr<Inside> i_;
};

}  // namespace yx::playback
