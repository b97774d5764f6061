// The playback side's services and flags the effect, time-stretch, tool and style commands
// call. A seam: until the effect rack, the drum machine and the tool hosts
// fill it, every call does nothing, is recorded and answers the neutral value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>


namespace yx::ui::commands {

class RackPort {
  public:
    virtual ~RackPort() = default;


    // The effect rack and the output stage.
    virtual void EffektEinstellen(int32_t onr) = 0;
    virtual void BoostEinstellen(const std::string& onr) = 0;
    virtual void EffektPlay(std::string_view modus) = 0;
    virtual void StretchPlay(std::string_view modus) = 0;
    // The effect wave memory is cleared: the next preview loads its sample again.
    virtual void clearEffectWave() = 0;

    // An effect preset chosen while the pad page shows: the pads that run through the effects
    // are rendered again.
    virtual void DrumNeuberechnung2() = 0;

    // Settings and mix parameters.
    virtual void SetMixParameter(const std::string& key, const std::string& value) = 0;
    virtual void SetEinstellung(const std::string& key, const std::string& value) = 0;
    virtual std::string GetEinstellung(const std::string& key) = 0;

    // The pad keys are released (the key mapper's ClearTasten).
    virtual void ClearTasten() = 0;

    // The time-stretch page.
    virtual void showStretchDialog() = 0;
    virtual int32_t SourceBPM() = 0;
    virtual int32_t ZielBPM() = 0;
    virtual bool stretchBatch() = 0;
    virtual void setStretchBatch(bool on) = 0;
    // Every sample-list entry queues its sample number when selected, else 0.
    virtual void queueSelectedForConversion() = 0;
    virtual void startBatchConversion() = 0;

    // The tools: the vocoder and the robot voice are shown (the scratch tool: SoundPort::scratchOn).
    virtual bool vocoderOn() = 0;
    virtual bool robotOn() = 0;
    virtual bool archiveOn() = 0;
    // The archive window was opened by its button (mode -1), not from the web menu (0).
    virtual bool archiveByButton() = 0;
    virtual void setArchiveMode(int32_t mode) = 0;

    // The special edition's styles.
    virtual int32_t StilNummer() = 0;
    virtual void setStyleNumber(int32_t style) = 0;
    // The base tempo and bar length of the chosen style.
    virtual void SetSpeed() = 0;
    // LadeDatei = file; MixLaden("laden").
    virtual void MixLaden(const std::string& file) = 0;
};

}  // namespace yx::ui::commands
