/*
 * Exposes the output stage to component-model hosts: describe binds each member function to its
 * dispatch id, name and parameter names and declares the one event, and the two registrations at
 * the end publish this same class under two program ids. The constructor links the stage's
 * worker-thread callbacks to the control, turning a finished buffer into the host event and a
 * device error into a recorded notice. Every host call goes through invoke, which first shows a
 * pending notice when the caller is not the worker. The effect and rendering methods forward
 * straight to the sound library's stereo functions.
 */
#include "controls/endstufe/endstufe_ctrl.h"

#include "controls/endstufe/endstufe_dispatch.h"

#include "outside/dspkern/dspkern.h"
#include "platform/com/component.h"

namespace yx::ctl {

void EndstufeCtrl::describe(com::ClassBuilder<EndstufeCtrl>& c) {
    using T = EndstufeCtrl;
    namespace D = ctl::endstufe;
    c.names("_DYx_Endstufe", "_DYx_EndstufeEvents");
    c.method<&T::enableEqualizer>(D::EnableEqualizer, "EnableEqualizer", {"bEnable"});
    c.method<&T::setEqualizerGain>(D::SetEqualizerGain, "SetEqualizerGain", {"band", "gain"});
    c.method<&T::enableCompressor>(D::EnableCompressor, "EnableCompressor", {"bEnable"});
    c.method<&T::setCompressorDrive>(D::SetCompressorDrive, "SetCompressorDrive", {"promille"});
    c.method<&T::setCompressorSpeed>(D::SetCompressorSpeed, "SetCompressorSpeed", {"promille"});
    c.method<&T::setCompressorGain>(D::SetCompressorGain, "SetCompressorGain", {"promille"});
    c.method<&T::enableStereoWide>(D::EnableStereoWide, "EnableStereoWide", {"bEnable"});
    c.method<&T::setStereoWide>(D::SetStereoWide, "SetStereoWide", {"promille"});
    c.method<&T::setBufferLen>(D::SetBufferLen, "SetBufferLen", {"bufferLen"});
    c.method<&T::restartSound>(D::RestartSound, "RestartSound");
    c.method<&T::renderBuffer>(D::RenderBuffer, "RenderBuffer", {"pSourceBuffer", "pDestBuffer"});
    c.method<&T::getDestBufferLen>(D::GetDestBufferLen, "GetDestBufferLen");
    c.method<&T::setPlaybackBufferlen>(D::SetPlaybackBufferlen, "SetPlaybackBufferlen", {"bufferLen"});
    c.method<&T::playbackStart>(D::PlaybackStart, "PlaybackStart");
    c.method<&T::playbackStop>(D::PlaybackStop, "PlaybackStop");
    c.method<&T::getAnimatorBuffer>(D::GetAnimatorBuffer, "GetAnimatorBuffer");
    c.method<&T::addPlaybackNull>(D::AddPlaybackNull, "AddPlaybackNull");
    c.method<&T::setPlaybackPitch>(D::SetPlaybackPitch, "SetPlaybackPitch", {"promille"});
    c.method<&T::getAnimatorBufferLen>(D::GetAnimatorBufferLen, "GetAnimatorBufferLen");
    c.method<&T::setMasterVolume>(D::SetMasterVolume, "SetMasterVolume", {"promille"});
    c.method<&T::getPeekLeft>(D::GetPeekLeft, "GetPeekLeft");
    c.method<&T::getPeekRight>(D::GetPeekRight, "GetPeekRight");
    c.method<&T::aktualizePeeks>(D::AktualizePeeks, "AktualizePeeks");
    c.method<&T::getPlayTime>(D::GetPlayTime, "GetPlayTime");
    c.method<&T::addPlaybackBuffer>(D::AddPlaybackBuffer, "AddPlaybackBuffer", {"buffer"});
    c.method<&T::exportFileStart>(D::ExportFileStart, "ExportFileStart", {"fileName", "bFileHeader"});
    c.method<&T::exportFileNext>(D::ExportFileNext, "ExportFileNext", {"buffer", "bufferLen"});
    c.method<&T::getExportError>(D::GetExportError, "GetExportError");
    c.method<&T::setPlaybackRate>(D::SetPlaybackRate, "SetPlaybackRate", {"hz"});
    c.event(D::PlaybackBufferFinished, "PlaybackBufferFinished");
}

// Both handlers run on the stage's worker thread. PlaybackBufferFinished therefore reaches the
// host from that thread, and any host call made inside its handler takes the worker path in
// invoke.
EndstufeCtrl::EndstufeCtrl()
    : finished_(stage_.onBufferFinished([this] { raise(ctl::endstufe::PlaybackBufferFinished); })),
      // The worker never waits for the notice: it is shown on the user-interface thread.
      deviceError_(stage_.onDeviceError([this] { notices_.post(snd::kDeviceErrorNotice); })) {}

// Drops both subscriptions before stopping, so the stage's callbacks stop reaching this control
// while its worker winds down. If the last release happens inside an event handler, playbackStop
// only clears the run flag and the worker ends after it.
EndstufeCtrl::~EndstufeCtrl() {
    finished_.reset();
    deviceError_.reset();
    stage_.playbackStop();
}

// A call on the worker, such as one from a host handler of PlaybackBufferFinished, must not block
// on a message box. The notice therefore waits for the next call from another thread, and the
// dispatch itself runs either way.
com::Status EndstufeCtrl::invoke(com::DispId id, unsigned kind, std::span<com::Value> args, com::Value* result) {
    if (!stage_.onWorkerThread()) showPendingNotice();
    return Dispatchable::invoke(id, kind, args, result);
}

// An empty text from take shows no box.
void EndstufeCtrl::showPendingNotice() {
    if (!site()) return;  // headless: the notice stays recorded
    const std::string text = notices_.take();
    if (!text.empty()) site()->messageBox(text, "Yx_Endstufe");
}

// The library reads the flag through a pointer to a 32-bit integer, so the boolean becomes 1 or 0
// in a local first. The compressor and stereo-width switches below do the same.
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
// The library takes the length by pointer, so the by-value parameter serves as its storage. The
// output length for that input then comes from getDestBufferLen.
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

// Both registrations name the same class, so a host creating either program id gets the same
// control with the same dispatch table. Only the names and the type library differ.
YX_COM_CLASS(yx::ctl::EndstufeCtrl, {.progId = yx::ctl::kEndstufeProgId,
                                     .name = "Yx_Endstufe",
                                     .description = "Yx_Endstufe Control",
                                     .typeLibName = "YX_ENDSTUFELib"});
YX_COM_CLASS(yx::ctl::EndstufeCtrl, {.progId = yx::ctl::kEndstufe2ProgId,
                                     .name = "Yx_Endstufe2",
                                     .description = "Yx_Endstufe2 Control",
                                     .typeLibName = "YX_ENDSTUFE2Lib"});
