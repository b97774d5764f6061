// The tables seam bound to the song model: Main sizes the track table, the library columns
// and the song header by edition through the song model's own types.
#pragma once

#include <memory>

#include "app/ui/start/naehte.h"

namespace yx::song {
class SongContext;
}

namespace yx::app {

// The song-backed tables, or the seam's defaults when the song model is not built.
std::unique_ptr<ui::TabellenDienste> songTabellen();
// The song context behind tables made by songTabellen(); nullptr before the tables are
// sized, for other tables, or without the song model.
song::SongContext* songKontext(ui::TabellenDienste* t);

}  // namespace yx::app
