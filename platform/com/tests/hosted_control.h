// A control hosted the way a program hosts it, for tests: the headless windows layer, a
// form window, a GuiControlSite and a ControlHost with the control on it. stop() takes it
// down in the host's order (host, control, site, windows layer).
#pragma once

#include <memory>

#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/gui/gui.h"

namespace yx::com::testing {

template <class C>
struct HostedControl {
    std::unique_ptr<GuiControlSite> site;
    gui::HWND form = 0;
    std::unique_ptr<ControlHost> host;
    Ref<C> ctrl;

    // False when the windows layer or the hosting fails.
    bool start(Ref<C> control) {
        if (!gui::initialize(gui::BackendKind::Headless)) return false;
        site = std::make_unique<GuiControlSite>();
        gui::CreateParams p;
        p.rect = {0, 0, 200, 100};
        form = gui::createWindow(p);
        host = std::make_unique<ControlHost>(*site, form);
        ctrl = std::move(control);
        return host->host(ctrl, {0, 0, 10, 10}).isOk();
    }
    void stop() {
        host.reset();
        ctrl.reset();
        site.reset();
        gui::shutdown();
    }
};

}  // namespace yx::com::testing
