// The arranger's editing interface over the song model's editor: the view hands in its
// geometry and drag state, the editor changes the placements. Also the eraser's mouse
// handlers and the drop of a sample onto the rows. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "app/song/arranger_editing.h"
#include "app/song/ui/arranger_ports.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/mix_commands.h"

namespace yx::song::ui {

class ArrangerEditingCommands final : public ArrangerEditing {
  public:
    // view: the one whose geometry and drag state the commands read; pageShown answers for a
    // mask of page bits (refused by name when empty).
    ArrangerEditingCommands(ArrangerEditor& editor, MixCommands& mix, ArrangerView& view,
                            std::function<bool(int32_t)> pageShown);

    bool AuswahlAufheben() override { return editor_.AuswahlAufheben(); }
    void MarkierenImRechteck(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool vorherLeeren) override;
    void PlatzierungenVerschieben(int32_t track, int32_t tick, bool copy) override;
    void UndoSpeichern() override { mix_.UndoSpeichern(); }

    // The eraser: a press in erase mode starts erasing, every move erases under the mouse
    // while the mode holds, a release ends it.
    void RadiererMausDown(int32_t button, int32_t shift, int32_t x, int32_t y);
    void LoescheUnterMaus(int32_t button, int32_t shift, int32_t x, int32_t y);
    void SpurModusZuruecksetzen();
    // A sample dropped at (x, y) of the window; raster -1 aligns to 8 ticks, else to bars.
    int32_t SampleAbwerfen(int32_t x, int32_t y, int32_t sample, int32_t raster);

    ArrangerGeometry geometry() const;

  private:
    ArrangerEditor& editor_;
    MixCommands& mix_;
    ArrangerView& view_;
    std::function<bool(int32_t)> pageShown_;
};

}  // namespace yx::song::ui
