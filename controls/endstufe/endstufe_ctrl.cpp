#include "controls/endstufe/endstufe_ctrl.h"

#include "outside/dspkern/dspkern.h"
#include "platform/com/component.h"

namespace yx::ctl {

void NoticeBoard::post(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) pending_ = std::move(text);
    posted_.fetch_add(1, std::memory_order_acq_rel);
}

std::string NoticeBoard::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(pending_, {});
}

void EndstufeCtrl::describe(com::ClassBuilder<EndstufeCtrl>& c) {
    using T = EndstufeCtrl;
    c.names("_DYx_Endstufe", "_DYx_EndstufeEvents");
    c.method<&T::enableEqualizer>(1, "EnableEqualizer", {"bEnable"});
    c.method<&T::setEqualizerGain>(2, "SetEqualizerGain", {"band", "gain"});
    c.method<&T::enableCompressor>(3, "EnableCompressor", {"bEnable"});
    c.method<&T::setCompressorDrive>(4, "SetCompressorDrive", {"promille"});
    c.method<&T::setCompressorSpeed>(5, "SetCompressorSpeed", {"promille"});
    c.method<&T::setCompressorGain>(6, "SetCompressorGain", {"promille"});
    c.method<&T::enableStereoWide>(7, "EnableStereoWide", {"bEnable"});
    c.method<&T::setStereoWide>(8, "SetStereoWide", {"promille"});
    c.method<&T::setBufferLen>(9, "SetBufferLen", {"bufferLen"});
    c.method<&T::restartSound>(10, "RestartSound");
    c.method<&T::renderBuffer>(11, "RenderBuffer", {"pSourceBuffer", "pDestBuffer"});
    c.method<&T::getDestBufferLen>(12, "GetDestBufferLen");
    c.method<&T::setPlaybackBufferlen>(13, "SetPlaybackBufferlen", {"bufferLen"});
    c.method<&T::playbackStart>(14, "PlaybackStart");
    c.method<&T::playbackStop>(15, "PlaybackStop");
    c.method<&T::getAnimatorBuffer>(16, "GetAnimatorBuffer");
    c.method<&T::addPlaybackNull>(17, "AddPlaybackNull");
    c.method<&T::setPlaybackPitch>(18, "SetPlaybackPitch", {"promille"});
    c.method<&T::getAnimatorBufferLen>(19, "GetAnimatorBufferLen");
    c.method<&T::setMasterVolume>(20, "SetMasterVolume", {"promille"});
    c.method<&T::getPeekLeft>(21, "GetPeekLeft");
    c.method<&T::getPeekRight>(22, "GetPeekRight");
    c.method<&T::aktualizePeeks>(23, "AktualizePeeks");
    c.method<&T::getPlayTime>(24, "GetPlayTime");
    c.method<&T::addPlaybackBuffer>(25, "AddPlaybackBuffer", {"buffer"});
    c.method<&T::exportFileStart>(26, "ExportFileStart", {"fileName", "bFileHeader"});
    c.method<&T::exportFileNext>(27, "ExportFileNext", {"buffer", "bufferLen"});
    c.method<&T::getExportError>(28, "GetExportError");
    c.event(1, "PlaybackBufferFinished");
}

EndstufeCtrl::EndstufeCtrl() {
    stage_.setBufferFinishedHandler([this] { raise(1); });
    // The worker never waits for the notice: it is shown on the user-interface thread.
    stage_.setDeviceErrorHandler([this] { notices_.post(kDeviceErrorNotice); });
}

EndstufeCtrl::~EndstufeCtrl() {
    stage_.setBufferFinishedHandler(nullptr);
    stage_.setDeviceErrorHandler(nullptr);
    stage_.playbackStop();
}

com::Status EndstufeCtrl::invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) {
    if (!stage_.onWorkerThread()) showPendingNotice();
    return Dispatchable::invoke(id, kind, args, result);
}

void EndstufeCtrl::showPendingNotice() {
    if (!site()) return;  // headless: the notice stays recorded
    const std::string text = notices_.take();
    if (!text.empty()) site()->messageBox(text, "Yx_Endstufe");
}

void EndstufeCtrl::enableEqualizer(com::Bool32 on) {
    const int32_t v = on ? 1 : 0;
    StereoEqualizer_Enable(&v);
}
void EndstufeCtrl::setEqualizerGain(int16_t band, float gain) { StereoEqualizer_SetGain(band, gain); }
void EndstufeCtrl::enableCompressor(com::Bool32 on) {
    const int32_t v = on ? 1 : 0;
    StereoCompressor_Enable(&v);
}
void EndstufeCtrl::setCompressorDrive(int16_t v) { StereoCompressor_SetDrive(v); }
void EndstufeCtrl::setCompressorSpeed(int16_t v) { StereoCompressor_SetSpeed(v); }
void EndstufeCtrl::setCompressorGain(int16_t v) { StereoCompressor_SetGain(v); }
void EndstufeCtrl::enableStereoWide(com::Bool32 on) {
    const int32_t v = on ? 1 : 0;
    StereoWide_Enable(&v);
}
void EndstufeCtrl::setStereoWide(int16_t v) { StereoWide_SetSpread(v); }
void EndstufeCtrl::setBufferLen(int32_t values) { FX_SetStereoBufferLen(&values); }
void EndstufeCtrl::restartSound() { FX_ClearStereo(); }
void EndstufeCtrl::renderBuffer(std::intptr_t source, std::intptr_t destination) {
    // Raw addresses without lengths, kept for hosts; the library refuses an in-place call
    // whose output would outgrow its input.
    if (source && destination)
        FX_RenderStereo(reinterpret_cast<const int16_t*>(source), reinterpret_cast<int16_t*>(destination));
}
int32_t EndstufeCtrl::getDestBufferLen() { return FX_GetNewStereoBufferLen(); }
void EndstufeCtrl::setMasterVolume(int16_t v) { StereoMaster_SetVolume(v); }

}  // namespace yx::ctl

YX_COM_CLASS(yx::ctl::EndstufeCtrl, {.progId = yx::ctl::kEndstufeProgId,
                                     .name = "Yx_Endstufe",
                                     .description = "Yx_Endstufe Control",
                                     .typeLibName = "YX_ENDSTUFELib"});
YX_COM_CLASS(yx::ctl::EndstufeCtrl, {.progId = yx::ctl::kEndstufe2ProgId,
                                     .name = "Yx_Endstufe2",
                                     .description = "Yx_Endstufe2 Control",
                                     .typeLibName = "YX_ENDSTUFE2Lib"});
