// The effect rack, the booster and the wave editor host bound to the running program: the
// page engine's elements, the language texts, the equaliser control of the tool switch's
// form, the library and its archives, the engine's single-sample player and the three work
// files. The playback binding makes it with the song player; its callers reach it there.
#pragma once

#include <memory>

#include "app/main/tool_binding.h"
#include "app/playback/effect_rack.h"
#include "app/playback/output_stage_settings.h"
#include "app/playback/wave_editor_ports.h"
#include "app/ui/start/start_context.h"

namespace yx::song {
class SongContext;
}
namespace yx::playback {
class SongPlayer;
class DrumsPort;
class Previews;
}

namespace yx::app {

class PageBinding;

struct RackParts {
    ui::StartContext& k;
    PageBinding& pages;
    song::SongContext& song;
    playback::EnginePort& engine;
    playback::EffectStudioPort& studio;
    playback::EndstufePort& stage;
    ToolHost& tools;
    playback::SongPlayer& player;
    playback::DrumsPort& drums;
    playback::Previews& previews;
    // Makes the wave editor host of the effect page.
    playback::MakeWaveEditor makeWaveEditor;
};

class RackBinding {
  public:
    virtual ~RackBinding() = default;
    virtual playback::EffectRack& rack() = 0;
    virtual playback::OutputStageSettings& booster() = 0;
    // The wave editor made with the rack, which its feature's buttons, keys and sliders reach.
    virtual playback::WaveEditor& waveEditor() = 0;
    virtual playback::EffectSampleState& sample() = 0;

    // The effect page's sample (0 none): a newly chosen sample is converted again, the edit
    // flags belong to the one before.
    void chooseEffectSample(int32_t sample);
};

std::unique_ptr<RackBinding> rackBinding(RackParts parts);

}  // namespace yx::app
