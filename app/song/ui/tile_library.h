// The tile drawing of the sample list over the drawing library zul32cl1.
#pragma once

#include "app/song/ui/sample_list_ports.h"

namespace yx::song::ui {

class LibraryTileDrawing : public TileDrawing {
  public:
    void drawTile(int32_t set, int32_t index, int32_t width, const std::string& name, const std::string& name2,
                  bool selected) override;
};

}  // namespace yx::song::ui
