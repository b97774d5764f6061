// The Hyper host: the step generator's player, which plays one library sound through the
// effect studio block by block (each step retunes, cuts or restarts it), its effect panel
// relayed to the studio, the sound choice and the preset dialogs.
//
// User-interface thread only. The studio's BlockEnd arrives there while the studio's worker
// holds the next block for the answer, so NeuerBlock holds no lock and makes no waits: at
// most six studio calls and two module calls per block.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/playback/tools/tool_switch.h"

namespace yx::playback {

// The studio's block in fractional mode: one sixteenth of a bar at 140 BPM.
inline constexpr int32_t kHyperBlockSamples = 4725;

class HyperHost {
  public:
    HyperHost(ToolSwitch& tools, ToolNeighbours& n) : tools_(tools), n_(n) {}

    // The Hyper state.
    int32_t Mastervol = 1000;
    int32_t HyperSample = 0, HyperListenSample = 0;
    std::string HyperPresetName;
    int32_t GeladenesSample = 0;  // the sample converted into the work file for the studio
    int32_t blockCounter() const { return blockCounter_; }
    // The equaliser gains last handed to the studio (bands 0..9, 0.5 flat) and how many
    // times a band text was applied.
    const std::array<double, 10>& studioEqualiser() const { return studioEqualiser_; }
    int32_t equaliserApplied() const { return equaliserApplied_; }

    // One tick: the module's play time while the player runs, then YaxoLoop.
    void HyperMainLoop();
    void StarteHyperPlayer();
    // One block step; the BlockEnd handler runs it while both players run and no effect
    // preview does.
    void NeuerBlock(int32_t pos);
    void onBlockEnd(int32_t pos);
    // Makes onBlockEnd the studio's BlockEnd handler (once the studio exists).
    void attachStudio();
    void HypEffekte(const std::string& word, const std::string& value, const std::string& name);
    void HypEQSetzen(const std::string& text, const std::string& separator = "$%$");
    void PlayHyperSound(const std::string& sampletext);
    // The sound choice events: "SetzeName" (choose) and "ListDblclick" (preview).
    void chooseSound(const std::string& name);
    void previewSound(const std::string& name);
    void HypLadeDialog();
    void HypSaveDialog();

  private:
    kit::Status module(module_member::Dispatch member, std::initializer_list<com::Value> args = {},
                       com::Value* result = nullptr);
    int32_t matrixValue(int32_t position);
    EffectStudioPort& studio() { return n_.effectStudio(); }

    ToolSwitch& tools_;
    ToolNeighbours& n_;
    int32_t blockCounter_ = 0, echoType_ = 0, reverbType_ = 0;
    std::array<double, 10> studioEqualiser_{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    int32_t equaliserApplied_ = 0;
    kit::Subscription blockEnd_;  // the studio's block ends, while this host lives
};

}  // namespace yx::playback
