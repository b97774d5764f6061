// The vocoder tool: two dropped samples, the carrier and the modulator, shown in the two
// wave views and handed to the Vocoder library, which plays or writes the carrier shaped by
// the modulator's spectrum; three scrollers give its tone, contour and volume.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "modules/scenes/scene_module.h"
#include "platform/kit/status.h"

namespace yx::voices {

using kit::Long;
using kit::Status;

// The Vocoder library's twelve calls. The default is the linked library.
class VocoderLibrary {
  public:
    virtual ~VocoderLibrary() = default;
    virtual void Initialise();
    virtual void End();
    virtual void ReInitialise();
    virtual void SetCarrierFile(const std::string& path);
    virtual void SetModulatorFile(const std::string& path);
    virtual void SetTimeFactor(int32_t factor);
    virtual void SetHiBoost(float tone);
    virtual void SetSmearing(int32_t contour);
    virtual void SetVolume(float volume);
    virtual void StartPlayback(int32_t loop);
    virtual void StopPlayback();
    virtual void WriteToFile(const std::string& path);
};
VocoderLibrary& linkedVocoder();

// A scroller's head position as 0..1000 (1000 at the top of a vertical track).
using ScrollerPercent = std::function<Status(const std::string& name, Long& promille)>;

class VocoderTool {
  public:
    // `percent` reads the scrollers; an empty one is refused (kit::UnboundHook names it).
    VocoderTool(scenes::SceneModule& scenes, VocoderLibrary& library, ScrollerPercent percent);

    void registerWith(module::CommandRegistry& registry);

    // ---- the procedures ----
    void VocoderInit();
    void VocoderEnde();
    void VocoderReInit();
    void VocoderStop();
    void VocoderSpielen();
    void VocoderSchleife();
    void VocoderSpeichern();
    bool IsValidWaveFile(const std::string& pfad) const;
    void SetzeVocoderWerte();
    void LadeVocoderWelle(const std::string& elementName, const std::string& pfad);
    void ZeigeVocoderSampleName(const std::string& elementName, const std::string& pfad);
    void VocoderSchliessen();

    // ---- the command words ----
    void playvocoder(bool loop);
    void savevocoder();
    void stopvocoder();
    void dropname();
    void drop(const std::string& pfad);

    std::string CarrierDatei, ModulatorDatei;
    bool VocoderBeendet = false;

  private:
    void trace(const char* text);
    bool active(const char* name);
    void passive(const char* name);
    void command(const char* word, const std::string& value);
    Status parameter(const char* name, double& v);

    scenes::SceneModule& scenes_;
    module::ModuleContext& ctx_;
    VocoderLibrary& lib_;
    ScrollerPercent percent_;
};

}  // namespace yx::voices
