// The visualiser page's element commands, plugged into the dispatcher's table while the
// feature lives: its page button (a main page's, which a library sample may be dropped on) and
// its back button, the wave style, colour and picture effect groups and the stereo key send
// their keys to the visualiser, the picture buttons hand the user's pictures on, and the
// take, full screen, picture open and scene buttons go to the page's host; its fade and pace
// sliders set the visualiser's. As a feature it hears the stop button's word (the take's flag
// ends) and starts the disk menu's video export.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/core/connection.h"
#include "app/core/feature.h"
#include "app/playback/ports.h"
#include "app/playback/slider_plugs.h"
#include "app/ui/commands/object_commands.h"
#include "app/visualiser_page/visualiser_host.h"
#include "app/visualiser_page/visualiser_page.h"

namespace yx::visualiser_page {

class VisualiserCommands : public core::Feature, public core::OnCommand {
  public:
    // Everything given outlives the commands. escGuard is the keys' Esc guard, which full
    // screen arms.
    VisualiserCommands(core::FeatureRegistry& features, ui::commands::ObjectCommands& commands,
                       VisualiserHostCalls& host, VisualiserFrontPort& front, VisualiserPagePort& page,
                       bool& escGuard);
    ~VisualiserCommands() override;
    VisualiserCommands(const VisualiserCommands&) = delete;
    VisualiserCommands& operator=(const VisualiserCommands&) = delete;

    std::string_view name() const override { return "Animator commands"; }
    bool command(std::string_view word) override;

  private:
    void pageButton();
    void sendKey(int32_t key);
    void picture(int32_t i, int32_t key);
    void hostCommand(int32_t onr);

    core::FeatureRegistry& features_;
    ui::commands::ObjectCommands& commands_;
    ui::commands::CommandContext& c_;
    VisualiserHostCalls& host_;
    VisualiserFrontPort& front_;
    VisualiserPagePort& page_;
    bool& escGuard_;
    std::vector<core::Connection> rows_;
};

// The fade and pace sliders: the fade reaches the visualiser only while the animation runs,
// the pace always. Both plugged while the feature lives; the ports outlive them.
class VisualiserSliders {
  public:
    using Plug = std::function<core::Connection(int32_t onr, playback::SliderPlugs::Moved)>;
    VisualiserSliders(const Plug& plug, VisualiserFrontPort& front, VisualiserProgramPort& program);

  private:
    core::Connection fade_, pace_;
};

}  // namespace yx::visualiser_page
