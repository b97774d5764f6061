// The visualiser page as the program makes it: its host of the visualiser and dialog
// controls, whose take is plugged into the player's slot; the player's
// visualiser front put on the tool switch's Animator form and serving the AVI export's video
// step, each plugged into its slot; its element commands in the dispatcher's table and its
// sliders' handlers; its page
// in the switch with the feature registry.
// Made by one line of the list of features, gone before the parts it was given.
#pragma once

#include <functional>

#include "app/core/connection.h"
#include "app/core/feature.h"
#include "app/playback/ports.h"
#include "app/playback/slider_plugs.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/scene/page_scene.h"
#include "app/visualiser_page/front_plugs.h"
#include "app/visualiser_page/visualiser_commands.h"
#include "app/visualiser_page/visualiser_host.h"
#include "app/visualiser_page/visualiser_page.h"

namespace yx::visualiser_page {

struct VisualiserParts {
    core::FeatureRegistry& features;
    ui::scene::PageScene& scene;
    ui::commands::ObjectCommands& commands;
    // Plugs the host's take in where the player starts and stops it with the song.
    std::function<core::Connection(std::function<playback::SongTakeRecorder&()>)> plugTake;
    VisualiserHostPorts host;
    SongRecordPort& songRecord;
    // The player's visualiser front, and where it is plugged in: the control of the tool
    // switch's Animator form and the AVI export's video step.
    FrontOfPlayer front;
    std::function<core::Connection(std::function<playback::FormControl&()>)> plugAnimatorForm;
    std::function<core::Connection(std::function<song::ui::VideoExportPort&()>)> plugVideoExport;
    // Plugs in the handler of one of the page's sliders.
    std::function<core::Connection(int32_t onr, playback::SliderPlugs::Moved)> plugSlider;
    // Plugs in the page's pass of the key poll: while the page shows, the host polls the
    // visualiser's own changes there and the pad keys play nothing.
    std::function<core::Connection(std::function<bool()>)> plugKeyPass;
};

class VisualiserFeature {
  public:
    explicit VisualiserFeature(const VisualiserParts& parts);
    VisualiserFeature(const VisualiserFeature&) = delete;
    VisualiserFeature& operator=(const VisualiserFeature&) = delete;

  private:
    VisualiserHost host_;
    core::Connection plug_;
    FrontOnForm onForm_;
    core::Connection onFormPlug_;
    VideoExport video_;
    core::Connection videoPlug_;
    core::Connection keyPassPlug_;
    VisualiserCommands commands_;
    VisualiserSliders sliders_;
    VisualiserPage page_;
};

}  // namespace yx::visualiser_page
