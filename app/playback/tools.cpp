#include "app/playback/tools.h"

namespace yx::playback {

namespace {

// The order of the tools in the tick (Hyper, robot voice, scratch, vocoder), in ending the
// modules (scratch, vocoder, Hyper, robot voice) and in releasing their objects (scratch,
// Hyper, robot voice, vocoder). Ranks 10..40 leave room for features before and between.
struct ToolRanks {
    Tool tool;
    int tick, shutDown, release;
};
constexpr ToolRanks kToolRanks[] = {
    {Tool::Hyper, 10, 30, 20},
    {Tool::Robot, 20, 40, 30},
    {Tool::Scratch, 30, 10, 10},
    {Tool::Vocoder, 40, 20, 40},
};

}  // namespace

core::FeatureOrder toolOrder(Tool t) {
    for (const ToolRanks& r : kToolRanks)
        if (r.tool == t) return {r.tick, 100, r.shutDown, r.release};
    return {};
}

ToolSet::ToolSet(core::FeatureRegistry& registry, std::function<PlaybackServices&()> seam)
    : registry_(registry),
      tools_{ToolFeature(Tool::Hyper, seam), ToolFeature(Tool::Robot, seam), ToolFeature(Tool::Scratch, seam),
             ToolFeature(Tool::Vocoder, seam)} {
    for (ToolFeature& f : tools_) registry_.add(f, toolOrder(f.tool()));
}

}  // namespace yx::playback
