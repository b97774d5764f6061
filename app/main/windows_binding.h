// The program's small windows in the composition root: the drag window over the sample
// list's drawing, the help window, the disk and web menus, the tempo dialog, the progress
// window and the debug window, with their texts and services.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/connection.h"
#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/playback/progress_window.h"
#include "app/ui/start/start_context.h"
#include "app/ui/windows/drag_window.h"
#include "app/ui/windows/small_windows.h"

namespace yx::app {

// The main window's drop handler (DropEreignis): the sample drag's drops.
class DropHandler {
  public:
    virtual ~DropHandler() = default;
    virtual void DropEreignis(ui::windows::Yx_Drag& drag) = 0;
};

class WindowsBinding {
  public:
    WindowsBinding(ui::StartContext& k, SongTables& tables, SampleListBinding& list, PageBinding& pages);
    ~WindowsBinding();

    ui::windows::Yx_Drag& drag();
    // The handler the drag window's DropEreignis reaches (replaceable; never null).
    void setDropHandler(DropHandler* handler);
    DropHandler& dropHandler();

    void showHelp();
    void DiskMenueZeigen(int32_t art, int32_t x, int32_t y);
    int16_t MenueArt() const;
    // The chosen disk or web menu item (bound by the input routing).
    core::Slot<void(int16_t Nummer)> presetstart{"small windows: presetstart"};
    // The tempo dialog over the time-stretch page's tempos.
    void showTempoDialog();
    // The rename window Msg, modal: the two texts on OK, nothing on Cancel or close.
    std::optional<std::pair<std::string, std::string>> rename(const std::string& text1, const std::string& text2,
                                                              const std::string& label4);
    int32_t SourceBPM();
    int32_t ZielBPM();
    ui::windows::VBVerlauf& progress();
    // VBVerlauf as the progress window the import, MP3 and download work shows.
    playback::ProgressWindow& progressWindow();
    void openDebugWindow();

  private:
    struct Inside;
    std::unique_ptr<Inside> in_;
};

}  // namespace yx::app
