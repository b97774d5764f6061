// The tables seam bound to the song model: Main sizes the track table, the library columns
// and the song header by edition through the song model's own types.
#pragma once

#include <memory>

#include "app/ui/start/seams.h"

namespace yx::song {
class SongContext;
}

namespace yx::app {

// The song-backed tables, or the seam's defaults when the song model is not built.
std::unique_ptr<ui::TableServices> songTables();
// The song context behind tables made by songTables(); nullptr before the tables are
// sized, for other tables, or without the song model.
song::SongContext* songContext(ui::TableServices* t);

}  // namespace yx::app
