// The tool and view switch bound into the program: the page engine, the transport, the
// engine seam, the component model and the main loop's tool features as its neighbours.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/core/connection.h"
#include "app/playback/tools/form_control.h"
#include "app/playback/tools/hyper_host.h"
#include "app/playback/tools/tool_switch.h"
#include "app/playback/tools/voice_hosts.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

// The view forms whose controls features hold and plug in (ToolHost::plugFormControl).
inline constexpr playback::ToolForm kFeatureForms[] = {playback::ToolForm::Animator};

class ToolHost {
  public:
    virtual ~ToolHost() = default;
    virtual playback::ToolSwitch& tools() = 0;
    // WerkzeugBefehl, with the visualiser's flag of the playback state kept in step.
    virtual void WerkzeugBefehl(std::string_view befehl) = 0;
    // The Hyper, scratch, robot and vocoder hosts.
    virtual playback::HyperHost& hyper() = 0;
    virtual playback::VoiceHosts& voices() = 0;
    // A tool's tick: the Hyper's HyperMainLoop, the other tools' loops.
    virtual void MainLoop(playback::Tool t) = 0;
    // Makes the Hyper player the effect studio's block-end handler (once the studio exists).
    virtual void attachStudio() = 0;
    // The control of a view form that a feature holds and plugs in, in place of one the switch
    // would create (only the forms of kFeatureForms; each of them must be plugged at the start).
    [[nodiscard]] virtual core::Connection plugFormControl(playback::ToolForm form,
                                                           std::function<playback::FormControl&()> control) = 0;
};

class HostedDialogControl;
class PageBinding;
class PlaybackBinding;
class SongTables;

// k, the playback binding (the transport, the player's parts), the song tables (the sample
// library the Hyper chooses from, the song's tempo), the page engine and the dialog control
// (the Hyper's preset dialogs) must outlive the host.
std::unique_ptr<ToolHost> toolHost(ui::StartContext& k, PlaybackBinding& playback, SongTables& tables,
                                   PageBinding& pages, HostedDialogControl& dialogs);

}  // namespace yx::app
