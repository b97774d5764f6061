// The dialog control of the running program: yx_AviExportDlg created by its ProgID on a
// hidden host window, bound to the song side's interface. Its own library (dialog_binding)
// links the component model, so the song model builds without it.
#pragma once

#include <memory>

#include "app/song/file_dialogs.h"
#include "platform/gui/gui.h"

namespace yx::com {
class ControlHost;
}

namespace yx::app {

inline constexpr const char* kDialogControlProgId = "YXAVIEXPORTDLG.YxAviExportDlgCtrl.1";

// Calls go by dispatch id; the control's event 2 reaches MixFileIsSelected. Without the
// control (not registered, no windows layer) every call does nothing, the Start methods
// answer false, and one debug-log line says why.
class HostedDialogControl final : public song::DialogControl {
  public:
    HostedDialogControl();
    ~HostedDialogControl() override;
    bool present() const;

    void SetWindowTitle(std::string_view text) override;
    void SetDefFilter(std::string_view filter) override;
    std::string GetSelectedFileName() override;
    bool StartMixLoadDialog() override;
    bool StartLoadDialog() override;
    void SetInitialDirectory(std::string_view folder) override;
    void SetLoadMixInfo(std::string_view typ, std::string_view titel, std::string_view autor) override;

    // For the other hosts' calls by dispatch id; nullptr without the control.
    com::ControlHost* host();
    // The host window Yx_OS around the open-mix dialog: loaded off screen (shown once and
    // hidden again), and unloaded (hidden). The window and its control stay for the run.
    void loadHost();
    void unloadHost();
    // The host window (0 without the windows layer).
    gui::HWND hostWindow() const;

  private:
    struct Inside;
    std::unique_ptr<Inside> i_;
};

// The composition root's dialog control; while the mix load dialog runs, each mix selected
// shows its format, title and composer (song::showMixSelection).
std::unique_ptr<HostedDialogControl> dialogBinding();

}  // namespace yx::app
