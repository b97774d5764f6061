#include "app/playback/tools.h"

#include "app/core/command_words.h"

namespace yx::playback {

namespace {

// The order of the tools in the tick (Hyper, robot voice, scratch, vocoder), in taking keys
// and the quit keys (scratch, robot voice, vocoder, Hyper), in ending the modules (scratch,
// vocoder, Hyper, robot voice) and in releasing their objects (scratch, Hyper, robot voice,
// vocoder); which plays by keys, and the word that closes its window. Ranks 10..40 leave
// room for features before and between.
struct ToolRanks {
    Tool tool;
    int tick, input, shutDown, release;
    bool playsByKeys;
    std::string_view offWord;
};
constexpr ToolRanks kToolRanks[] = {
    {Tool::Hyper, 10, 40, 30, 20, false, core::tool_word::HyperOff},
    {Tool::Robot, 20, 20, 40, 30, false, core::tool_word::RobotOff},
    {Tool::Scratch, 30, 10, 10, 10, true, core::tool_word::ScratchOff},
    {Tool::Vocoder, 40, 30, 20, 40, false, core::tool_word::VocoderOff},
};

const ToolRanks* ranksOf(Tool t) {
    for (const ToolRanks& r : kToolRanks)
        if (r.tool == t) return &r;
    return nullptr;
}

}  // namespace

core::FeatureOrder toolOrder(Tool t) {
    const ToolRanks* r = ranksOf(t);
    return r ? core::FeatureOrder{r->tick, r->input, r->shutDown, r->release} : core::FeatureOrder{};
}

bool ToolFeature::key(const core::KeyEvent& e) {
    const ToolRanks* r = ranksOf(tool_);
    if (!e.down || !r || !r->playsByKeys) return false;
    seam_().toolKey(tool_, e.vk);
    return true;
}

bool ToolFeature::command(std::string_view word) {
    const ToolRanks* r = ranksOf(tool_);
    if (!shown_ || !r || word != core::kCloseWindowCommand) return false;
    seam_().WerkzeugBefehl(r->offWord);
    return true;
}

ToolSet::ToolSet(core::FeatureRegistry& registry, std::function<PlaybackServices&()> seam)
    : registry_(registry),
      tools_{ToolFeature(Tool::Hyper, seam), ToolFeature(Tool::Robot, seam), ToolFeature(Tool::Scratch, seam),
             ToolFeature(Tool::Vocoder, seam)} {
    for (ToolFeature& f : tools_) registry_.add(f, toolOrder(f.tool()));
}

}  // namespace yx::playback
