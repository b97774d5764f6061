// The tables seam bound to the song model: Main sizes the track table, the library columns
// and the song header by edition through the song model's own types. The composition root
// owns these tables and hands the song context to the bindings that need it. The song's
// parameter store is the program's store B: the mix files and playback read and write the
// same entries.
#pragma once

#include <memory>

#include "app/ui/start/start_context.h"

namespace yx::song {
class SongContext;
}

namespace yx::app {

class SongTables : public ui::TableServices {
  public:
    // mixStore: the program's store B, which the song context then uses as its own; without
    // it the song keeps a store of its own. The song context is made at once for the edition,
    // so it always exists; its big tables (the tracks, the library columns) wait for the start's
    // create(), which comes once the first frame is on the screen.
    SongTables(playback::ParameterStore* mixStore, const core::Edition& ed);
    ~SongTables() override;

    void create(const core::Edition& ed) override;
    bool mixChanged() override;
    bool drumTrackChanged() override;
    bool libraryChanged() override;
    void markMixChanged() override;
    void markDrumTrackChanged() override;
    void markLibraryChanged() override;
    std::vector<uint8_t> mixBytes() override;
    std::string mixFile() override;
    std::string padTempPath(int pad) override;
    void setTempFolder(const std::string& folder) override;
    void mixStart(int32_t tempo, int32_t lastTrack) override;

    // The song: made with the tables for their edition, replaced when the start picks another.
    song::SongContext& context() const { return *ctx_; }

  private:
    void makeContext(const core::Edition& ed);

    playback::ParameterStore* mixStore_;
    std::shared_ptr<song::SongContext> ctx_;  // shared_ptr: the type may stay incomplete here
};

}  // namespace yx::app
