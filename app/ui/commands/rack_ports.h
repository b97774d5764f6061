// The playback side's services and flags the effect, drum, editor, time-stretch, visualiser,
// tool and style commands call. A seam: until the effect rack, the drum machine, the tool
// hosts and the visualiser host fill it, every call does nothing, is recorded and answers
// the neutral value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/seam.h"

namespace yx::ui::commands {

class RackPort : public core::Seam {
  public:
    RackPort() : Seam("rack") {}

    // The effect rack, the output stage and the wave editor.
    virtual void EffektEinstellen(int32_t onr) { invocation("EffektEinstellen", std::to_string(onr)); }
    virtual void BoostEinstellen(const std::string& onr) { invocation("BoostEinstellen", onr); }
    virtual void EditorBefehl(int32_t onr) { invocation("EditorBefehl", std::to_string(onr)); }
    virtual void EffektPlay(std::string_view modus) { invocation("EffektPlay", modus); }
    virtual void StretchPlay(std::string_view modus) { invocation("StretchPlay", modus); }
    // The effect wave memory is cleared: the next preview loads its sample again.
    virtual void clearEffectWave() { invocation("EffektWaveLeeren"); }

    // The drum pads and the groove matrix.
    virtual void CalcDrum(int32_t pad) { invocation("CalcDrum", std::to_string(pad)); }
    virtual void DrumPlay(std::string_view modus) { invocation("DrumPlay", modus); }
    virtual void DrumStop() { invocation("DrumStop"); }
    virtual void DrumNeuberechnung() { invocation("DrumNeuberechnung"); }
    virtual void DrumNeuberechnung2() { invocation("DrumNeuberechnung2"); }
    virtual void SetTaktLeds(int32_t bar) { invocation("SetTaktLeds", std::to_string(bar)); }
    // The 17 step values of a bar of the groove matrix become 0.
    virtual void clearMatrixBar(int32_t bar) { invocation("DrumMatrixLeeren", std::to_string(bar)); }
    virtual bool drumMachineRuns() { return false; }
    // The pad becomes the last struck pad.
    virtual void setLastPad(int32_t pad) { invocation("LetztesPad", std::to_string(pad)); }

    // Settings and mix parameters.
    virtual void SetMixParameter(const std::string& key, const std::string& value) {
        invocation("SetMixParameter", key + "," + value);
    }
    virtual void SetEinstellung(const std::string& key, const std::string& value) {
        invocation("SetEinstellung", key + "," + value);
    }
    virtual std::string GetEinstellung(const std::string& key) { return {}; }

    // The pad keys are released (the key mapper's ClearTasten).
    virtual void ClearTasten() { invocation("ClearTasten"); }

    // The time-stretch page.
    virtual void showStretchDialog() { invocation("TimeStretchFenster"); }
    virtual int32_t SourceBPM() { return 0; }
    virtual int32_t ZielBPM() { return 0; }
    virtual bool stretchBatch() { return false; }
    virtual void setStretchBatch(bool on) { invocation("Stapel", on ? "1" : "0"); }
    // Every sample-list entry queues its sample number when selected, else 0.
    virtual void queueSelectedForConversion() { invocation("KonvertListe"); }
    virtual void startBatchConversion() { invocation("StapelStart"); }

    // The visualiser host.
    virtual void AnimatorBefehl(int32_t onr) { invocation("AnimatorBefehl", std::to_string(onr)); }
    virtual bool visualiserPollRuns() { return false; }
    virtual void SetKey(int32_t key) { invocation("SetKey", std::to_string(key)); }
    virtual void LoadPictureFile(const std::string& file, int32_t key) {
        invocation("LoadPictureFile", file + "," + std::to_string(key));
    }

    // The tools: the vocoder and the robot voice are shown (the scratch tool: SoundPort::scratchOn).
    virtual bool vocoderOn() { return false; }
    virtual bool robotOn() { return false; }
    virtual bool archiveOn() { return false; }
    // The archive window was opened by its button (mode -1), not from the web menu (0).
    virtual bool archiveByButton() { return false; }
    virtual void setArchiveMode(int32_t mode) { invocation("ArchivModus", std::to_string(mode)); }

    // The special edition's styles.
    virtual int32_t StilNummer() { return 0; }
    virtual void setStilNummer(int32_t style) { invocation("StilNummer", std::to_string(style)); }
    // The base tempo and bar length of the chosen style.
    virtual void SetSpeed() { invocation("SetSpeed"); }
    // LadeDatei = file; MixLaden("laden").
    virtual void MixLaden(const std::string& file) { invocation("MixLaden", file); }
};

}  // namespace yx::ui::commands
