/*
 * Hosts the mix dialog control on a hidden one-pixel window that the constructor creates, and
 * routes the control's file-selected event into MixFileIsSelected. When the windows layer, the
 * window or the control's creation fails, the host is dropped and one debug line gives the reason.
 * Every forwarding method checks present() first, so without the control setters do nothing,
 * GetSelectedFileName answers an empty string and the Start methods answer false. The destructor
 * tears down the control before its window.
 */
#include "app/main/dialog_binding.h"

#include "dialogs/avidlg/avi_export_dlg_ctrl.h"
#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/gui/gui.h"
#include "platform/sys/log.h"

namespace yx::app {

// The host is built on the site and the window, and is declared last so it is destroyed before the
// site.
struct HostedDialogControl::Inside {
    std::unique_ptr<com::GuiControlSite> site;
    gui::HWND window = 0;
    std::unique_ptr<com::ControlHost> host;
};

HostedDialogControl::HostedDialogControl() : i_(std::make_unique<Inside>()) {
    // The dialog shows what each selected mix is; the mix commands, once made, take the
    // event over for their open command.
    MixFileIsSelected = [this](const std::string& file) { song::showMixSelection(*this, file); };
    // Resetting the host keeps present() false whichever step failed.
    auto refuse = [&](std::string_view why) {
        i_->host.reset();
        if (sys::debugLogEnabled()) sys::debugLog("dialog control could not be created: " + std::string(why));
    };
    if (!gui::initialized()) {
        refuse("no windows layer");
        return;
    }
    i_->site = std::make_unique<com::GuiControlSite>();
    gui::CreateParams p;
    // Style 0 with a 1×1 rectangle gives a window that is never seen until loadHost moves it.
    p.style = 0;  // hidden
    p.rect = {0, 0, 1, 1};
    p.caption = "Yx_OS";
    i_->window = gui::createWindow(p);
    if (i_->window == 0) {
        refuse("no host window");
        return;
    }
    i_->host = std::make_unique<com::ControlHost>(*i_->site, i_->window);
    // With no event argument an empty file name is passed on.
    i_->host->on(dialogs::disp::MixFileIsSelected, [this](std::span<com::Value> args) {
        std::string file;
        if (!args.empty()) (void)com::detail::fromValue(args[0], file);
        MixFileIsSelected(file);
    });
    // A failed create leaves the window in place; the destructor still removes it.
    if (com::Status st = i_->host->create(kDialogControlProgId, {0, 0, 1, 1}); st.isFailed()) refuse(st.reason());
}

// The control is destroyed while its window still exists, and the window only if it is still a
// window.
HostedDialogControl::~HostedDialogControl() {
    if (i_->host) {
        i_->host->destroy();
        i_->host.reset();
    }
    if (i_->window != 0 && gui::isWindow(i_->window)) gui::destroyWindow(i_->window);
}

// Both the host and its created object are required, so a host whose create failed never counts.
bool HostedDialogControl::present() const { return i_->host && i_->host->object() != nullptr; }

com::ControlHost* HostedDialogControl::host() { return present() ? i_->host.get() : nullptr; }

gui::HWND HostedDialogControl::hostWindow() const { return i_->window; }

// The window moves to (-1000, -1000) without resizing or activation, then is shown minimized once
// and hidden again.
void HostedDialogControl::loadHost() {
    constexpr int32_t kOffScreen = -1000;
    if (i_->window == 0 || !gui::isWindow(i_->window)) return;
    gui::setWindowPos(i_->window, gui::HWND_TOP, kOffScreen, kOffScreen, 0, 0,
                      gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    gui::showWindow(i_->window, gui::SW_SHOWMINIMIZED);
    gui::showWindow(i_->window, gui::SW_HIDE);
}

void HostedDialogControl::unloadHost() {
    if (i_->window != 0 && gui::isWindow(i_->window)) gui::showWindow(i_->window, gui::SW_HIDE);
}

void HostedDialogControl::SetWindowTitle(std::string_view text) {
    if (present()) (void)i_->host->call(song::kDispSetWindowTitle, nullptr, std::string(text));
}
void HostedDialogControl::SetDefFilter(std::string_view filter) {
    if (present()) (void)i_->host->call(song::kDispSetDefFilter, nullptr, std::string(filter));
}
std::string HostedDialogControl::GetSelectedFileName() {
    com::Value r;
    // An absent control, a failed call or a non-text result all give an empty string.
    if (!present() || i_->host->call(song::kDispGetSelectedFileName, &r).isFailed()) return {};
    return r.variant().textOr("");
}
bool HostedDialogControl::StartMixLoadDialog() {
    com::Value r;
    // True only when the call succeeds and returns a nonzero long.
    return present() && i_->host->call(song::kDispStartMixLoadDialog, &r).isOk() && r.variant().longOr(0) != 0;
}
bool HostedDialogControl::StartLoadDialog() {
    com::Value r;
    return present() && i_->host->call(song::kDispStartLoadDialog, &r).isOk() && r.variant().longOr(0) != 0;
}
void HostedDialogControl::SetInitialDirectory(std::string_view folder) {
    if (present()) (void)i_->host->call(song::kDispSetInitialDirectory, nullptr, std::string(folder));
}
void HostedDialogControl::SetLoadMixInfo(std::string_view typ, std::string_view titel, std::string_view autor) {
    if (present()) (void)i_->host->call(song::kDispSetLoadMixInfo, nullptr, std::string(typ), std::string(titel), std::string(autor));
}

std::unique_ptr<HostedDialogControl> dialogBinding() { return std::make_unique<HostedDialogControl>(); }

}  // namespace yx::app
