/*
 * Forwards the arranger's editing commands to the song's editor, adding what the view knows.
 * Geometry is taken fresh from the view's track view, drawing parameter and first shown track on
 * each call, and a move takes its drag state from the view's edited track, placement and copy
 * fields. The eraser acts only while the view's mode is kErasing and the main or matrix page is
 * shown; a press sets that mode and erases at once.
 */
#include "app/song/ui/arranger_editing_commands.h"

#include <utility>

#include "platform/kit/required.h"

namespace yx::song::ui {

ArrangerEditingCommands::ArrangerEditingCommands(ArrangerEditor& editor, MixCommands& mix, ArrangerView& view,
                                                 std::function<bool(int32_t)> pageShown)
    : editor_(editor), mix_(mix), view_(view), pageShown_(std::move(pageShown)) {
    // Checked here so that later calls to pageShown_ never meet an empty function.
    kit::requireHook(pageShown_, "ArrangerEditingCommands", "pageShown");
}

ArrangerGeometry ArrangerEditingCommands::geometry() const {
    ArrangerGeometry g;
    const SpurenAnsicht& a = view_.trackView();
    g.UrsprungX = a.UrsprungX;
    g.UrsprungY = a.UrsprungY;
    g.ZeilenHoehe = a.ZeilenHoehe;
    g.ZeilenAbstand = a.ZeilenAbstand;
    g.p = view_.p();
    g.T = a.LinkerTick;
    g.ErsteSpur = view_.ErsteSpur;
    return g;
}

void ArrangerEditingCommands::MarkierenImRechteck(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool vorherLeeren) {
    editor_.MarkierenImRechteck(geometry(), x1, y1, x2, y2, vorherLeeren);
}

void ArrangerEditingCommands::PlatzierungenVerschieben(int32_t track, int32_t tick, bool copy) {
    const DragState drag{view_.BearbeiteteSpur, view_.BearbeitetePlatzierung, view_.BearbeitungsKopie};
    // The editor gets the inverse of copy as its last argument.
    editor_.PlatzierungenVerschieben(drag, track, tick, !copy);
}

void ArrangerEditingCommands::RadiererMausDown(int32_t button, int32_t shift, int32_t x, int32_t y) {
    view_.Modus = kErasing;
    LoescheUnterMaus(button, shift, x, y);
}

void ArrangerEditingCommands::LoescheUnterMaus(int32_t, int32_t, int32_t x, int32_t y) {
    if (view_.Modus != kErasing) return;
    if (!pageShown_(kMainPage | kMatrixPage)) return;
    // The tracks are redrawn only when the editor reports that something was erased.
    if (editor_.eraseAt(geometry(), x, y)) view_.SpurenZeichnen();
}

void ArrangerEditingCommands::SpurModusZuruecksetzen() {
    view_.SpurModusZuruecksetzen();
}

int32_t ArrangerEditingCommands::SampleAbwerfen(int32_t x, int32_t y, int32_t sample, int32_t raster) {
    // A drop while the matrix page is shown is passed to the editor with matrix set.
    const bool matrix = pageShown_(kMatrixPage);
    return editor_.SampleAbwerfen(geometry(), x, y, sample, raster, matrix);
}

}  // namespace yx::song::ui
