// The song view port of the object commands: the arranger view, the sample list, the mix
// commands and the editing, the sample drag and the drag window.
#include "app/main/input_ports.h"

#include "app/main/arranger_binding.h"
#include "app/main/arranger_wiring.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/windows_binding.h"
#include "app/song/arranger_editing.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_editing_commands.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/sample_list.h"

namespace yx::app {

int32_t SongViewAdapter::CursorTakt() { return view().CursorTakt(); }
void SongViewAdapter::setCursorBar(int32_t bar) { view().setCursorBar(bar); }
int32_t SongViewAdapter::ErsterTakt() { return view().firstBarValue(); }
void SongViewAdapter::setFirstBar(int32_t bar) { view().setFirstBar(bar); }
int32_t SongViewAdapter::SichtbareTakte() { return p.k.config.ed.SichtbareTakte; }
int32_t SongViewAdapter::MaxTakte() { return p.k.config.ed.MaxTakte; }
int32_t SongViewAdapter::ErsteSpur() { return view().ErsteSpur; }
int32_t SongViewAdapter::TaktBreite() { return view().TaktBreite(); }
// The rows' left edge inside the layout (the view keeps it in window coordinates).
int32_t SongViewAdapter::arrangerLeft() { return view().arrangerLeft() - p.k.config.layout.LayoutX; }
// The bar-step buttons move the play cursor (the drag's edge scroll moves the view instead).
void SongViewAdapter::TaktVor() {
    song::ui::ArrangerView& v = view();
    v.TaktTastenCursor = true;
    v.TaktVor();
}
void SongViewAdapter::TaktZurueck() {
    song::ui::ArrangerView& v = view();
    v.TaktTastenCursor = true;
    v.TaktZurueck();
}
int32_t SongViewAdapter::MixEndeBerechnen() { return view().MixEndeBerechnen(); }
void SongViewAdapter::HPositionBegrenzen() { view().HPositionBegrenzen(); }
void SongViewAdapter::TaktNummerZeichnen(int32_t cell, int32_t mode) { view().TaktNummerZeichnen(cell, mode != 0); }
void SongViewAdapter::TaktNeu() { view().TaktNeu(); }
void SongViewAdapter::AlleSpurenNeu() { view().AlleSpurenNeu(); }
void SongViewAdapter::ZSpuren() { view().ZSpuren(); }
int32_t SongViewAdapter::TaktKlick(int32_t b, int32_t s, int32_t x, int32_t y) { return view().TaktKlick(b, s, x, y); }
void SongViewAdapter::SpurenMausDown(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) {
    view().SpurenMausDown(b, s, x, y, nurDrumSpur);
}
void SongViewAdapter::SpurenMausMove(int32_t b, int32_t s, int32_t x, int32_t y) { view().SpurenMausMove(b, s, x, y); }
void SongViewAdapter::SpurenMausUp(int32_t b, int32_t s, int32_t x, int32_t y, bool nurDrumSpur) {
    view().SpurenMausUp(b, s, x, y, nurDrumSpur);
}
int32_t SongViewAdapter::GeklickteTaktZelle() { return view().GeklickteTaktZelle; }
void SongViewAdapter::clearClickedBarCell() { view().GeklickteTaktZelle = 0; }
// The two trims the previous arranger press picked up for a preview.
void SongViewAdapter::clearPressTrims() {
    song::ui::ArrangerView& v = view();
    v.previewLeft = v.previewRight = 0;
}

// ---- the sample edit view's placement ----

// A marker or the volume handle moved: the edited placement takes the view's values.
void SongViewAdapter::markEditedPlacement(int32_t left, int32_t right, int32_t volume) {
    song::ui::ArrangerView& v = view();
    song::SongContext& song = p.tables.context();
    if (!song.trackValid(v.BearbeiteteSpur)) return;
    song::Spur& track = song.Spuren[static_cast<size_t>(v.BearbeiteteSpur)];
    const int32_t i = v.BearbeitetePlatzierung;
    if (i < 0 || i >= track.Anzahl) return;
    song::Platzierung& pl = track.Slots[static_cast<size_t>(i)];
    pl.Links = left;
    pl.Rechts = right;
    pl.Volume = volume;
}

// The release that ends an edit: the placement moves by the change of its left trim (its
// sound stays where it was) and is inserted again at its new tick, trims and volume kept, and
// selected.
void SongViewAdapter::commitEditedPlacement(int32_t left, int32_t right, int32_t volume) {
    song::ui::ArrangerView& v = view();
    song::SongContext& song = p.tables.context();
    if (!song.trackValid(v.BearbeiteteSpur)) return;
    const int32_t t = v.BearbeiteteSpur;
    song::Spur& track = song.Spuren[static_cast<size_t>(t)];
    const int32_t i = v.BearbeitetePlatzierung;
    if (i < 0 || i >= track.Anzahl) return;
    song::Platzierung& pl = track.Slots[static_cast<size_t>(i)];
    pl.Links = left;
    pl.Rechts = right;
    pl.Volume = volume;
    song::Platzierung& copy = v.BearbeitungsKopie;
    copy.Pos = copy.Pos + (pl.Links - copy.Links);
    copy.Links = pl.Links;
    copy.Rechts = pl.Rechts;
    copy.Volume = pl.Volume;
    song.PlatzierungLoeschen(t, i);
    const int32_t n = song.PlatzierungEinfuegen(t, static_cast<int32_t>(copy.Pos), copy.SampleNr);
    if (n >= 0) {
        song::Platzierung& inserted = track.Slots[static_cast<size_t>(n)];
        inserted.Links = copy.Links;
        inserted.Rechts = copy.Rechts;
        inserted.Volume = copy.Volume;
        inserted.Markiert = true;
        v.BearbeitetePlatzierung = n;
    }
    song.MixGeaendert = true;
    v.ZSpuren();
}

void SongViewAdapter::hideFrameShape() {
    const song::ui::SpurenAnsicht& rows = view().trackView();
    if (rows.Rahmen && rows.Rahmen->visible()) rows.Rahmen->show(false);
}

// ---- the sample list ----

bool SongViewAdapter::samplesSelected() {
    return list().AuswahlVorhanden;
}
void SongViewAdapter::SampleAuswahlLeeren() {
    list().SampleAuswahlLeeren();
}
void SongViewAdapter::SButtCurrent() {
    song::ui::SampleList& l = list();
    l.SButt(l.currentPage);
}
// The list draws the pressed sample highlighted after a right click or an erase; the next
// press asks for the group to be drawn without it.
bool SongViewAdapter::takeListRefreshRequest() {
    song::ui::SampleList& l = list();
    if (!l.highlightCurrent) return false;
    l.highlightCurrent = false;
    return true;
}
void SongViewAdapter::imloe() {
    list().imloe();
}
void SongViewAdapter::ListeHoch() {
    list().ListeHoch();
}
void SongViewAdapter::ListeRunter() {
    list().ListeRunter();
}
int32_t SongViewAdapter::SampleKlick(int32_t b, int32_t s, int32_t x, int32_t y) {
    song::ui::SampleList& l = list();
    l.VorhoerSample = 0;
    l.VorhoerAnfrage = false;
    p.sampleDrag.pressedAt(x, y);
    const int32_t r = l.SampleKlick(b, s, x, y);
    // The preview on release is the routing's: it takes what the list picked.
    m.words.VorhoerSample = static_cast<int16_t>(l.VorhoerSample);
    m.words.VorhoerAnfrage = l.VorhoerAnfrage;
    return r;
}

// ---- the mix commands and the eraser ----

void SongViewAdapter::UndoSpeichern() {
    mixes().UndoSpeichern();
}
void SongViewAdapter::mixloesch(int32_t ask) {
    mixes().mixloesch(ask);
}
void SongViewAdapter::AuswahlLoeschen() {
    editor().AuswahlLoeschen();
}
void SongViewAdapter::RadiererMausDown(int32_t b, int32_t s, int32_t x, int32_t y) {
    p.mixCommands.editing().RadiererMausDown(b, s, x, y);
}
void SongViewAdapter::LoescheUnterMaus(int32_t b, int32_t s, int32_t x, int32_t y) {
    p.mixCommands.editing().LoescheUnterMaus(b, s, x, y);
}
// The eraser's end and the rows' mouse mode (the editing resets the view's too).
void SongViewAdapter::SpurModusZuruecksetzen() {
    p.mixCommands.editing().SpurModusZuruecksetzen();
}

// The bar-step and list-scroll repeat is the arranger view's.
void SongViewAdapter::stopAutoRepeat() { view().stopRepeat(); }

// ---- the sample drag and the drag window ----

bool SongViewAdapter::sampiVisible() {
    return p.sampleDrag.drag().sampiVisible();
}
void SongViewAdapter::SampiAus() {
    p.sampleDrag.drag().SampiAus();
}
void SongViewAdapter::SampleDrop(int32_t b, int32_t s, int32_t x, int32_t y) {
    p.sampleDrag.SampleDrop(b, s, x, y);
}
void SongViewAdapter::SampiBewegen(int32_t b, int32_t s, int32_t x, int32_t y) {
    p.sampleDrag.drag().SampiBewegen(b, s, x, y);
}
// Outside drags start the drag window; a drop without a drag-over hands it the items.
bool SongViewAdapter::IsDragging() { return p.windows.drag().IsDragging(); }
void SongViewAdapter::StarteSampleDrag(const std::string& name) {
    p.windows.drag().StarteSampleDrag(name, m.pendingDrop == nullptr);
}
// A drop hands the drag window its items; its drop event reaches the sample drag.
void SongViewAdapter::DropEreignis(int32_t, int32_t) {
    if (m.pendingDrop) p.windows.drag().dropOnly(*m.pendingDrop);  // a state: only a drop has items
}

}  // namespace yx::app
