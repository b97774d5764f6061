/*
 * Forwards each call of the player's song port to its owner: the export stop to the exporter,
 * imports to the takes, placements to the song context, the list rebuild to the sample list, and
 * the bar and track view to the arranger binding. The exporter and takes are held as references to
 * their owning pointers, so they are read only when a call comes and may still be empty while this
 * is built.
 */
#include "app/main/song_page_binding.h"

#include "app/main/arranger_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_takes.h"
#include "app/song/ui/song_export.h"

namespace yx::app {

SongPage::SongPage(song::SongContext& ctx, ArrangerBinding& arranger, SampleListBinding& sampleList,
                   const std::unique_ptr<song::ui::SongExport>& exporter,
                   const std::unique_ptr<song::ui::SampleTakes>& takes)
    : ctx_(ctx), arranger_(arranger), sampleList_(sampleList), export_(exporter), takes_(takes) {}

void SongPage::StopUndExport(std::string_view mode) { export_->StopUndExport(mode); }

int32_t SongPage::SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                                    int16_t gruppe) {
    // The fourth argument is always 0 from this port.
    return takes_->SampleImportieren(path, name, name2, 0, gruppe);
}

int32_t SongPage::DateiLaenge(const std::string& path) { return song::DateiLaenge(path); }

int32_t SongPage::PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) {
    return ctx_.PlatzierungEinfuegen(track, tick, sample);
}

void SongPage::rebuildSampleList() { sampleList_.rebuildGroupPage(); }

int32_t SongPage::leftBar() { return arranger_.leftBar(); }
int32_t SongPage::visibleBarCount() { return arranger_.sichtbareTakte(); }
int32_t SongPage::trackOffset() { return arranger_.trackOffset(); }
void SongPage::setLeftBar(int32_t bar) { arranger_.setLeftBar(bar); }
void SongPage::arrangerNew() { arranger_.arrangerNew(); }
// The arranger redraws the old bar's cell white and the new one red: before 2, after 5 redraws
// cells 3 and 6.
void SongPage::redBarShown(int32_t before, int32_t after) { arranger_.redBarShown(before, after); }

}  // namespace yx::app
