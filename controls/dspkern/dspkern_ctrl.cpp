/*
 * Exposes the dspkern effect functions and a playback worker to hosts as a control. describe maps
 * each host-visible method and the BlockEnd event to members, most of which forward straight to
 * dspkern, the effect studio or the playback worker. The worker reports each finished block by
 * posting a message to the control's window; onMessage, on the window's thread, raises BlockEnd
 * and only then answers the worker. Device errors become notices that wait on a board until a
 * notice message or the next host call shows them in a message box. Most calls that change or
 * render the sample first stop playback and go ahead only once the worker has ended.
 */
#include "controls/dspkern/dspkern_ctrl.h"

#include "controls/dspkern/dspkern_dispatch.h"
#include "outside/dspkern/dspkern.h"
#include "platform/com/component.h"

namespace yx::ctl {
namespace {
// Any non-zero Bool32 becomes 1, else 0; the dspkern setters take the flag by pointer, so the
// address of a local is passed.
void enable(void (*set)(const int32_t*), com::Bool32 on) {
    const int32_t v = on.value ? 1 : 0;
    set(&v);
}
}  // namespace

// Each entry binds a member function to its dispatch id from the dspkern header, the name hosts
// call it by and its parameter names; the closing event declares BlockEnd with one I4 argument,
// raised on the user-interface thread.
void DspkernCtrl::describe(com::ClassBuilder<DspkernCtrl>& c) {
    using T = DspkernCtrl;
    namespace D = dspkern;
    c.names("_DYx_dspkern", "_DYx_dspkernEvents");
    c.method<&T::enableEqualizer>(D::EnableEqualizer, "EnableEqualizer", {"bEnable"});
    c.method<&T::setEqualizerGain>(D::SetEqualizerGain, "SetEqualizerGain", {"band", "gain"});
    c.method<&T::enableOverdrive>(D::EnableOverdrive, "EnableOverdrive", {"bEnable"});
    c.method<&T::setOverdriveFilter>(D::SetOverdriveFilter, "SetOverdriveFilter", {"lValue"});
    c.method<&T::setOverdriveDrive>(D::SetOverdriveDrive, "SetOverdriveDrive", {"lDrive"});
    c.method<&T::enableEcho>(D::EnableEcho, "EnableEcho", {"bEnable"});
    c.method<&T::setEchoType>(D::SetEchoType, "SetEchoType", {"nType"});
    c.method<&T::setEchoTimeTakt>(D::SetEchoTimeTakt, "SetEchoTimeTakt", {"beatsPerMinute", "taktNenner"});
    c.method<&T::setEchoTimeMSec>(D::SetEchoTimeMSec, "SetEchoTimeMSec", {"lDelay"});
    c.method<&T::setEchoFeedback>(D::SetEchoFeedback, "SetEchoFeedback", {"promille"});
    c.method<&T::setEchoVolume>(D::SetEchoVolume, "SetEchoVolume", {"nPromille"});
    c.method<&T::enableReverb>(D::EnableReverb, "EnableReverb", {"bEnable"});
    c.method<&T::setReverbPredelay>(D::SetReverbPredelay, "SetReverbPredelay", {"lSamples"});
    c.method<&T::setReverbTime>(D::SetReverbTime, "SetReverbTime", {"nTime"});
    c.method<&T::setReverbVolume>(D::SetReverbVolume, "SetReverbVolume", {"nVolume"});
    c.method<&T::enableMidsweep>(D::EnableMidsweep, "EnableMidsweep", {"bEnable"});
    c.method<&T::setMidsweepSpeed>(D::SetMidsweepSpeed, "SetMidsweepSpeed", {"nSpeed"});
    c.method<&T::setChorusSpeed>(D::SetChorusSpeed, "SetChorusSpeed", {"promille"});
    c.method<&T::setChorusVolume>(D::SetChorusVolume, "SetChorusVolume", {"promille"});
    c.method<&T::setChorusVoices>(D::SetChorusVoices, "SetChorusVoices", {"count"});
    c.method<&T::enableChorus>(D::EnableChorus, "EnableChorus", {"bEnable"});
    c.method<&T::setMidsweepDepth>(D::SetMidsweepDepth, "SetMidsweepDepth", {"promille"});
    c.method<&T::setMidsweepResonance>(D::SetMidsweepResonance, "SetMidsweepResonance", {"promille"});
    c.method<&T::midsweepSync>(D::MidsweepSync, "MidsweepSync");
    c.method<&T::setMasterVolume>(D::SetMasterVolume, "SetMasterVolume", {"promille"});
    c.method<&T::clearFXBuffer>(D::ClearFXBuffer, "ClearFXBuffer");
    c.method<&T::setBufferLen>(D::SetBufferLen, "SetBufferLen", {"bufferLen"});
    c.method<&T::loadPattern>(D::LoadPattern, "LoadPattern", {"fileName"});
    c.method<&T::renderBuffer>(D::RenderBuffer, "RenderBuffer", {"pSourceBuffer", "pDestBuffer"});
    c.method<&T::getDestBufferlen>(D::GetDestBufferlen, "GetDestBufferlen");
    c.method<&T::setPitch>(D::SetPitch, "SetPitch", {"promille"});
    c.method<&T::playbackStart>(D::PlaybackStart, "PlaybackStart");
    c.method<&T::playbackStop>(D::PlaybackStop, "PlaybackStop");
    c.method<&T::playbackLoop>(D::PlaybackLoop, "PlaybackLoop", {"bLoop"});
    c.method<&T::openFile>(D::OpenFile, "OpenFile", {"fileName"});
    c.method<&T::render>(D::Render, "Render");
    c.method<&T::playbackPitch>(D::PlaybackPitch, "PlaybackPitch", {"pitch"});
    c.method<&T::playbackPan>(D::PlaybackPan, "PlaybackPan", {"pan"});
    c.method<&T::playbackVolume>(D::PlaybackVolume, "PlaybackVolume", {"volume"});
    c.method<&T::setReverbType>(D::SetReverbType, "SetReverbType", {"value"});
    c.method<&T::setTimeFactor>(D::SetTimeFactor, "SetTimeFactor", {"promille"});
    c.method<&T::setTimeStretching>(D::SetTimeStretching, "SetTimeStretching", {"state"});
    c.method<&T::renderFile>(D::RenderFile, "RenderFile",
                             {"sourceFile", "destFile", "bWaveHeader", "nLeerTakte"});
    c.method<&T::writeFile>(D::WriteFile, "WriteFile", {"fileName", "bWaveHeader"});
    c.method<&T::apendEmpty>(D::ApendEmpty, "ApendEmpty", {"nLeerTakte"});
    c.method<&T::setFractionalMode>(D::SetFractionalMode, "SetFractionalMode", {"bEnable", "lBlockSize"});
    c.method<&T::recordPlay>(D::RecordPlay, "RecordPlay", {"lpszFileName"});
    c.method<&T::cancelRenderFile>(D::CancelRenderFile, "CancelRenderFile");
    c.method<&T::playbackRestart>(D::PlaybackRestart, "PlaybackRestart");
    c.method<&T::playbackPeek>(D::PlaybackPeek, "PlaybackPeek");
    c.method<&T::playbackPosition>(D::PlaybackPosition, "PlaybackPosition");
    c.method<&T::playbackPrepareRestart>(D::PlaybackPrepareRestart, "PlaybackPrepareRestart", {"bPrepare"});
    c.method<&T::setPitchTone>(D::SetPitchTone, "SetPitchTone", {"halftone"});
    c.method<&T::playbackPrepareStop>(D::PlaybackPrepareStop, "PlaybackPrepareStop");
    c.method<&T::setBarSamples>(D::SetBarSamples, "SetBarSamples", {"samples"});
    c.event(D::BlockEnd, "BlockEnd", {{"lPosition", com::VarType::I4}})
        .raisedOn(com::EventThread::UserInterface);
}

// Default construction plays through the device output; the other constructor lets a caller supply
// the output factory.
DspkernCtrl::DspkernCtrl() : DspkernCtrl(snd::deviceOutput()) {}

DspkernCtrl::DspkernCtrl(snd::StreamOutputFactory output) : playback_(studio_, std::move(output)) {
    // The worker never waits on a send nor for the answer: it posts to the control's window
    // and renders the next block once the answer is there (or the device needs it).
    playback_.setBlockEndPoster([this](int32_t block) {
        // Yields true only when the control has a site and a window and the post succeeds; the
        // block number travels in the message's last parameter, which onMessage reads back from
        // lp.
        com::ControlSite* s = site();
        return s && window() != 0 && s->postMessage(window(), kBlockEndMessage, 0, block);
    });
    // Nor for a message box: the notice waits on the board and the window shows it.
    deviceError_ = playback_.onDeviceError([this] {
        // The notice is recorded before anything is posted, so without a site or window it still
        // waits and the next host call shows it through invoke.
        notices_.post(snd::kDeviceErrorNotice);
        if (com::ControlSite* s = site(); s && window() != 0) s->postMessage(window(), kNoticeMessage, 0, 0);
    });
}

// Both lambdas capture this, so the poster is cleared and the device-error subscription dropped
// before the worker is stopped.
DspkernCtrl::~DspkernCtrl() {
    playback_.setBlockEndPoster(nullptr);
    deviceError_.reset();
    playback_.stop();
}

// Every host call first shows any notice left waiting, then dispatches as usual.
com::Status DspkernCtrl::invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) {
    showPendingNotice();
    return Dispatchable::invoke(id, kind, args, result);
}

void DspkernCtrl::showPendingNotice() {
    if (!site()) return;  // not hosted: the notice stays recorded
    // No box is shown when take returns an empty text.
    const std::string text = notices_.take();
    if (!text.empty()) site()->messageBox(text, "Yx_dspkern");
}

// Claims only the two messages this control posts and returns false for any other.
bool DspkernCtrl::onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) {
    if (msg == kNoticeMessage) {
        showPendingNotice();
        result = 1;
        return true;
    }
    if (msg != kBlockEndMessage) return false;
    // The poster puts the block number in lp and 0 in wp, so only lp is read.
    const int32_t block = static_cast<int32_t>(lp);
    // Only a block that takeBlockEnd accepts is raised to the host and then answered; because the
    // answer follows the raise, the worker waits until the host's handler has returned.
    if (playback_.takeBlockEnd(block)) {
        raise(1, block);
        playback_.answerBlockEnd(block);
    }
    // The message counts as handled even when the block is not accepted.
    result = 1;
    return true;
}

// Stops playback and tells whether the worker really ended; openFile, render, renderFile and
// apendEmpty touch the sample only when it did.
bool DspkernCtrl::stopForSampleChange() {
    playback_.stop();
    return !playback_.workerRunning();
}

// An empty factor resets the stretcher, a present one is set as given; setPitch, setTimeFactor and
// setPitchTone all come through here.
void DspkernCtrl::applyFactor(std::optional<float> f) {
    if (f)
        studio_->stretcher().SetFactor(*f);
    else
        studio_->stretcher().ResetFactor();
}

void DspkernCtrl::enableEqualizer(com::Bool32 on) { enable(Equalizer_Enable, on); }
void DspkernCtrl::setEqualizerGain(int16_t band, float gain) { Equalizer_SetGain(band, gain); }
void DspkernCtrl::enableOverdrive(com::Bool32 on) { enable(Exciter_Enable, on); }
void DspkernCtrl::setOverdriveFilter(int32_t v) { Exciter_SetFilter(v); }
void DspkernCtrl::setOverdriveDrive(int32_t v) { Exciter_SetDrive(v); }
void DspkernCtrl::enableEcho(com::Bool32 on) { enable(MultiTap_Enable, on); }
void DspkernCtrl::setEchoType(int16_t type) { MultiTap_SetPattern(type); }
void DspkernCtrl::setEchoTimeTakt(int16_t bpm, int16_t taktNenner) {
    // When the tempo conversion yields no value, the echo delay is left unchanged.
    if (auto d = effectstudio::echoDelayFromTempo(bpm, taktNenner)) MultiTap_SetDelayTime(*d);
}
void DspkernCtrl::setEchoTimeMSec(int32_t ms) { MultiTap_SetDelayTime(effectstudio::echoDelayFromMSec(ms)); }
void DspkernCtrl::setEchoFeedback(int16_t v) { MultiTap_SetFeedback(v); }
void DspkernCtrl::setEchoVolume(int16_t v) { MultiTap_SetFXVolume(v); }
void DspkernCtrl::enableReverb(com::Bool32 on) { enable(MasterVerb_Enable, on); }
void DspkernCtrl::setReverbPredelay(int32_t samples) { MasterVerb_SetPredelay(samples); }
void DspkernCtrl::setReverbTime(int16_t v) { MasterVerb_SetTime(v); }
void DspkernCtrl::setReverbVolume(int16_t v) { MasterVerb_SetFXVolume(v); }
void DspkernCtrl::enableMidsweep(com::Bool32 on) { enable(Sweep_Enable, on); }
void DspkernCtrl::setMidsweepSpeed(int16_t v) { Sweep_SetSpeed(v); }
void DspkernCtrl::setChorusSpeed(int16_t v) { Chorus_SetSpeed(v); }
void DspkernCtrl::setChorusVolume(int16_t v) { Chorus_SetVolume(v); }
void DspkernCtrl::setChorusVoices(int16_t v) { Chorus_SetVoices(v); }
void DspkernCtrl::enableChorus(com::Bool32 on) { enable(Chorus_Enable, on); }
void DspkernCtrl::setMidsweepDepth(int16_t v) { Sweep_SetDepth(v); }
void DspkernCtrl::setMidsweepResonance(int16_t v) { Sweep_SetResonance(v); }
void DspkernCtrl::midsweepSync() { Sweep_Sync(); }
void DspkernCtrl::setMasterVolume(int16_t v) { Master_SetVolume(v); }
void DspkernCtrl::clearFXBuffer() { FX_Clear(); }
// FX_SetBufferLen takes a pointer, so the by-value argument's address is passed; any non-zero
// result reports true.
com::Bool32 DspkernCtrl::setBufferLen(int32_t bufferLen) { return FX_SetBufferLen(&bufferLen) != 0; }
com::Bool32 DspkernCtrl::loadPattern(const std::string& fileName) { return FX_LoadPattern(fileName.c_str()) != 0; }
void DspkernCtrl::renderBuffer(std::intptr_t source, std::intptr_t destination) {
    // Raw addresses without lengths, kept for hosts; the control itself renders with counts.
    if (source && destination) FX_Render(reinterpret_cast<const int16_t*>(source), reinterpret_cast<int16_t*>(destination));
}
int32_t DspkernCtrl::getDestBufferlen() { return FX_GetNewBufferLen(); }
void DspkernCtrl::setPitch(int16_t promille) { applyFactor(effectstudio::pitchFactorFromPromille(promille)); }
void DspkernCtrl::playbackStart() { playback_.start(); }
void DspkernCtrl::playbackStop() { playback_.stop(); }
void DspkernCtrl::playbackLoop(com::Bool32 on) { studio_->stretcher().SetLoop(on.value); }
// The && short-circuits: with the worker still running, the file is not opened and false comes
// back.
com::Bool32 DspkernCtrl::openFile(const std::string& fileName) {
    return stopForSampleChange() && studio_->OpenFile(fileName) != 0;
}
// Renders only after playback has stopped; otherwise the call does nothing and reports nothing.
void DspkernCtrl::render() {
    if (stopForSampleChange()) studio_->Render();
}
void DspkernCtrl::playbackPitch(int32_t pitch) { playback_.setFrequency(effectstudio::playerFrequencyFromPitch(pitch)); }
// The host's pan is multiplied by ten for the player, e.g. 50 becomes 500.
void DspkernCtrl::playbackPan(int32_t pan) { playback_.setPan(pan * 10); }
void DspkernCtrl::playbackVolume(int32_t volume) { playback_.setVolume(effectstudio::playerVolumeFromPromille(volume)); }
com::Bool32 DspkernCtrl::setReverbType(int16_t value) { return MasterVerb_SetColor(value) != 0; }
void DspkernCtrl::setTimeFactor(int16_t promille) { applyFactor(effectstudio::timeFactorFromPromille(promille)); }
// The block callback raises the event directly, without the window message and takeBlockEnd step
// that playback uses.
com::Bool32 DspkernCtrl::renderFile(const std::string& source, const std::string& dest, com::Bool32 waveHeader, int16_t bars) {
    if (!stopForSampleChange()) return false;
    return studio_->RenderFile(source, dest, waveHeader.value, bars, [this](int32_t block) { raise(1, block); }) != 0;
}
// Unlike openFile, writing goes ahead even if the worker has not ended after stop.
com::Bool32 DspkernCtrl::writeFile(const std::string& fileName, com::Bool32 waveHeader) {
    playback_.stop();
    return studio_->WriteFile(fileName, waveHeader.value) != 0;
}
com::Bool32 DspkernCtrl::apendEmpty(int16_t bars) { return stopForSampleChange() && studio_->ApendEmpty(bars) != 0; }
// Player and studio are given the same mode and block size.
void DspkernCtrl::setFractionalMode(com::Bool32 on, int32_t blockSize) {
    playback_.setBlockMode(on.value, blockSize);
    studio_->setBlockMode(on.value, blockSize);
}
void DspkernCtrl::recordPlay(const std::string& fileName) { playback_.setRecordFile(fileName); }
void DspkernCtrl::cancelRenderFile() { studio_->CancelRenderFile(); }
// Restart rewinds the stretcher only; playback is neither stopped nor started here.
void DspkernCtrl::playbackRestart() { studio_->stretcher().Rewind(); }
int16_t DspkernCtrl::playbackPeek() { return playback_.peak(); }
int32_t DspkernCtrl::playbackPosition() { return playback_.position(); }
void DspkernCtrl::playbackPrepareRestart(com::Bool32 on) { playback_.prepareRestart(on.value); }
void DspkernCtrl::setPitchTone(int16_t halftone) { applyFactor(effectstudio::pitchFactorFromTone(halftone)); }
void DspkernCtrl::playbackPrepareStop() { playback_.prepareStop(); }
void DspkernCtrl::setBarSamples(int32_t samples) { studio_->SetBarSamples(samples); }

}  // namespace yx::ctl

// Registers the control with its program id, display name, description and type library name.
YX_COM_CLASS(yx::ctl::DspkernCtrl, {.progId = yx::ctl::kDspkernProgId,
                                    .name = "Yx_dspkern",
                                    .description = "Yx_dspkern Control",
                                    .typeLibName = "YX_DSPKERNLib"});
