// The wave editor as the program makes it: its host of the editor control on the effect
// page, which the effect rack's binding makes when the engine has started through the
// factory this feature plugs into the player; its buttons' commands in the dispatcher's
// table, its scroll and zoom sliders' handlers, the select-all key, which it takes from the
// arranger while the effect page shows, and its view in the page switch: its form comes up
// with the effect page and goes with it, and loads the page's sample when it is ready. Made by one line of the list of features, gone
// before the parts it was given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/core/connection.h"
#include "app/core/feature.h"
#include "app/playback/slider_plugs.h"
#include "app/playback/wave_editor_ports.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/scene/page_scene.h"

namespace yx::wave_editor {

struct WaveEditorParts {
    core::FeatureRegistry& features;
    // The dispatcher's table of element commands.
    ui::commands::CommandTable& commands;
    // Plugs in the making of the wave editor, where the effect rack's binding makes it.
    std::function<core::Connection(playback::MakeWaveEditor)> plugWaveEditor;
    // The wave editor the effect rack made. Its buttons, its sliders and the select-all key
    // reach it only once the engine has started: the input lets nothing through before.
    std::function<playback::WaveEditor&()> made;
    // Plugs in the handler of one of the editor's sliders.
    std::function<core::Connection(int32_t onr, playback::SliderPlugs::Moved)> plugSlider;
    // Whether the effect page, which shows the editor, is shown.
    std::function<bool()> effectPageShown;
    // Adds the editor's view to the page switch.
    std::function<core::Connection(ui::scene::ViewOnPage)> addView;
    // The tool switch's word (WerkzeugBefehl), which shows and hides the editor's form.
    std::function<void(std::string_view)> toolCommand;
};

// The sliders' values (0..kSliderMax) for the control's scroll share (0..1) and zoom (0..100).
int32_t scrollSliderValue(double fNewScrollPos);
int32_t zoomSliderValue(double fNewZoom);

// The wave editor made with the rack it belongs to: the control's host and the control it
// drives.
std::unique_ptr<playback::WaveEditor> makeWaveEditor(const playback::WaveEditorNeeds& needs);

class WaveEditorFeature : public core::Feature, public core::OnTypedKey, public core::OnCommand {
  public:
    explicit WaveEditorFeature(const WaveEditorParts& parts);
    ~WaveEditorFeature() override;
    WaveEditorFeature(const WaveEditorFeature&) = delete;
    WaveEditorFeature& operator=(const WaveEditorFeature&) = delete;

    std::string_view name() const override { return "Wave editor"; }
    // Ctrl+A on the effect page selects the whole clip in the editor.
    bool typed(int32_t character) override;
    // The effect page's sample ready (core::kEffectSampleReadyCommand): the editor loads it
    // while the page shows.
    bool command(std::string_view word) override;

  private:
    void scroll(int32_t value);
    void zoom(int32_t value);

    core::FeatureRegistry& features_;
    std::function<playback::WaveEditor&()> made_;
    std::function<bool()> effectPageShown_;
    std::function<void(std::string_view)> toolCommand_;
    core::Connection waveEditorPlug_;
    core::Connection view_;
    std::vector<core::Connection> plugs_;
};

}  // namespace yx::wave_editor
