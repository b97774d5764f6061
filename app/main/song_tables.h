// The tables seam bound to the song model: Main sizes the track table, the library columns
// and the song header by edition through the song model's own types. The composition root
// owns these tables and hands the song context to the bindings that need it.
#pragma once

#include <memory>

#include "app/ui/start/start_context.h"

namespace yx::song {
class SongContext;
}

namespace yx::app {

class SongTables : public ui::TableServices {
  public:
    SongTables();
    ~SongTables() override;

    void create(const core::Edition& ed) override;
    bool mixChanged() override;
    bool drumTrackChanged() override;
    bool libraryChanged() override;
    void markMixChanged() override;
    void markDrumTrackChanged() override;
    void markLibraryChanged() override;
    std::string padTempPath(int pad) override;
    void setTempFolder(const std::string& ordner) override;
    void mixStart(int32_t tempo, int32_t lastTrack) override;

    // The song context; nullptr before create() or when the program is built without the
    // song model.
    song::SongContext* context() const { return ctx_.get(); }

  private:
    std::shared_ptr<song::SongContext> ctx_;  // shared_ptr: the type may stay incomplete here
};

// Makes the song tables k.tableSet and returns them (k owns them).
SongTables& installSongTables(ui::StartContext& k);

}  // namespace yx::app
