#include "app/song/ui/tile_library.h"

#include "outside/zul32cl1/zul32cl1.h"

namespace yx::song::ui {

void LibraryTileDrawing::drawTile(int32_t set, int32_t index, int32_t width, const std::string& name,
                                  const std::string& name2, bool selected) {
    (selected ? GFX_SampleZeichneSel : GFX_SampleZeichne)(set, index, width, name.c_str(), name2.c_str(), 0, 0);
}

}  // namespace yx::song::ui
