// The library seam bound to the song model: the data folder from the state file, the
// start-up load with the archives, and the close and save at shut-down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string>

#include "app/main/arranger_wiring.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

// The library seam with what the composition root binds after making it.
class LibraryBinding : public ui::LibraryServices {
  public:
    // The sample list the start builds and hands the tile context and texture sets to
    // (null: none).
    virtual void setSampleList(SampleListBinding* list) {}
    // The arranger view the start limits (null: the step is only logged).
    virtual void setArranger(ArrangerWiring* arranger) {}
    // The dialog library's VB_CallBack (unset: the registration is only logged).
    virtual void setDialogCallback(std::function<int32_t(intptr_t)> vbCallBack) {}
};

// Library services over the song context of tables (the seam's defaults when the song
// model is not built). k and tables must outlive the result.
// startMix, when set, loads the start mix (the mix commands' MixLaden("start")); without it
// the start reads the file into the song context directly.
std::unique_ptr<LibraryBinding> libraryBinding(ui::StartContext& k, SongTables& tables,
                                               std::function<bool(const std::string&)> startMix = {});

}  // namespace yx::app
