// The window, looks and widget ports of the object commands, over the main window, the page
// engine and the widget object.
#include "app/main/input_ports.h"

#include "app/main/arranger_binding.h"
#include "app/main/arranger_wiring.h"
#include "app/main/media_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/windows_binding.h"
#include "app/playback/song_player.h"
#include "app/song/file_dialogs.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_takes.h"
#include "app/ui/scene/page_scene.h"
#include "platform/sys/files.h"

namespace yx::app {

// Each accessor walks from the parts held in p to one piece on every call and keeps nothing, so a
// part that is replaced later is reached anew on the next call.
song::ui::ArrangerView& InputReach::view() const { return p.arranger.arranger().view(); }
song::ui::SampleList& InputReach::list() const { return p.sampleList.list(); }
song::ui::MixCommands& InputReach::mixes() const { return p.mixCommands.commands(); }
song::ArrangerEditor& InputReach::editor() const { return p.mixCommands.editor(); }
PlayingParts& InputReach::playing() const { return p.player.playing(); }
// The takes, drums, previews, recording, rack and media all go through playing(), so they follow
// whatever the player's PlayingParts hands out at the moment of the call.
song::ui::SampleTakes& InputReach::takes() const { return playing().sampleTakes(); }
playback::DrumsPort& InputReach::drums() const { return playing().drums(); }
playback::Previews& InputReach::previews() const { return playing().previews(); }
playback::DrumRecordingPort& InputReach::recording() const { return playing().drumRecording(); }
RackBinding& InputReach::rack() const { return playing().rack(); }
MediaForms& InputReach::media() const { return playing().media(); }

// ---- the window ----

void WindowAdapter::normalPointer() { p.k.mainWindow->ptr(ui::Pointer::Normal); }
// Only the pointer shape changes. Any wait or erase state lives with the caller, which must set
// the normal pointer back itself.
void WindowAdapter::hourglass() { p.k.mainWindow->ptr(ui::Pointer::Hourglass); }
void WindowAdapter::eraserPointer() { p.k.mainWindow->ptr(ui::Pointer::Eraser); }
// Minimising happens only when the main window has a handle and that handle still names a window.
// A zero handle, before the window is made or after it is gone, skips the call.
void WindowAdapter::minimise() {
    if (const int32_t w = p.k.mainWindow->handle(); w && gui::isWindow(w)) gui::showWindow(w, gui::SW_MINIMIZE);
}
void WindowAdapter::ZeigeWindow() { p.k.mainWindow->reveal(); }
void WindowAdapter::EndeMeldung(int32_t button) { ui::EndeMeldung(p.k, button); }
void WindowAdapter::showHelp() { p.windows.showHelp(); }
void WindowAdapter::DiskMenueZeigen(int32_t menu, int32_t x, int32_t y) { p.windows.DiskMenueZeigen(menu, x, y); }
void WindowAdapter::WebSeiteOeffnen(const std::string& address) { p.k.svc->WebSeiteOeffnen(address); }
// Both slot numbers are turned into texts before the program's message box shows them. The button
// the user pressed is passed back unchanged.
int32_t WindowAdapter::MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) {
    return p.k.texts->MeldungsBox(p.k.texts->textSlot(slot), buttons, p.k.texts->textSlot(titleSlot));
}
// The text lookup takes a std::string, so the view is copied first.
std::string WindowAdapter::text(std::string_view key) { return p.k.texts->text(std::string(key)); }
void WindowAdapter::DLG_CloseExternal() { p.dialogLibrary.DLG_CloseExternal(); }
void WindowAdapter::pauseMs(int32_t ms) { p.k.clockSvc->pauses(ms); }
int64_t WindowAdapter::nowMs() { return p.k.clockSvc->now(); }
bool WindowAdapter::fileExists(const std::string& path) { return sys::fileExists(path); }
// The result of the delete is dropped, so a file that cannot be deleted goes unreported.
void WindowAdapter::deleteFile(const std::string& path) { (void)sys::deleteFile(path); }

// ---- the page engine ----

int32_t LooksAdapter::SeitenMaske() { return p.pages.scene().state().SeitenMaske; }
void LooksAdapter::Plotaktiv(int32_t onr) { p.pages.drawing().Plotaktiv(onr); }
void LooksAdapter::Plotaktiv2(int32_t onr) { p.pages.drawing().Plotaktiv2(onr); }
void LooksAdapter::Plotaktiv2Schnell(int32_t onr) { p.pages.drawing().Plotaktiv2Schnell(onr); }
void LooksAdapter::PlotaktivSchnell(int32_t onr) { p.pages.drawing().PlotaktivSchnell(onr); }
void LooksAdapter::Plotpassiv(int32_t onr) { p.pages.drawing().Plotpassiv(onr); }
void LooksAdapter::PlotpassivSchnell(int32_t onr) { p.pages.drawing().PlotpassivSchnell(onr); }
void LooksAdapter::WiederherstelleFeld(int32_t onr) { p.pages.drawing().WiederherstelleFeld(onr); }
void LooksAdapter::BlendFertig() { p.pages.drawing().BlendFertig(); }
void LooksAdapter::SzeneAktivieren(std::string_view name, int32_t modus) { p.pages.scene().SzeneAktivieren(name, modus); }
// The mode is narrowed to int16_t for the scene. A value outside that range does not survive the
// cast.
void LooksAdapter::AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) {
    p.pages.scene().AktiviereGruppe(onr, static_cast<int16_t>(wie), modus);
}
void LooksAdapter::SMinus(int32_t bit) { p.pages.scene().SMinus(bit); }
void LooksAdapter::InfoBildZeigen() { p.pages.drawing().InfoBildZeigen(); }
void LooksAdapter::HilfeTextVerstecken() { p.pages.drawing().HilfeTextVerstecken(); }
bool LooksAdapter::tooltipShown() { return p.pages.drawing().tooltipShown(); }
// The depth changes by delta in int16_t. For example, depth 3 with delta -1 gives 2.
void LooksAdapter::drawDepth(int32_t delta) {
    ui::draw::DrawState& d = p.pages.drawing().state();
    d.ZeichenTiefe = static_cast<int16_t>(d.ZeichenTiefe + delta);
}
int32_t LooksAdapter::SchriftX(int32_t font) {
    const ui::pages::FontEntry* f = p.pages.pages().fonts().at(font, p.k.config.layout.SchriftIndex);
    return f ? f->SchriftX : 0;  // a lookup: a font the table lacks has no offset
}

// RecModus is the player's: a recording started by the record button runs until AllStop.
bool LooksAdapter::recModus() {
    // The player's own state is read on each call, so a recording that AllStop ended shows as off
    // at once.
    return playing().songPlayer().state().AufnahmeAktiv;
}
// The record button arms the player with the take the recording writes: the commands' record
// row (16 the drum track), the armed track, the cursor bar and the take file the recording's
// TimeEffektSave chose.
void LooksAdapter::setRecModus(bool on, int32_t recordRow) {
    if (!on) return;  // the player ends its recording itself (AllStop)
    playback::SongPlayer::RecordingTake take;
    take.track = recordRow;
    take.takeTrack = p.k.playbackState.armedTrack;
    // The bar is the arranger view's cursor bar at the moment the button is pressed.
    take.bar = view().CursorTakt();
    // The file and both names are read from the sample takes here. They must already hold the
    // chosen take when the button arms the player.
    const song::ui::SampleTakes& t = takes();
    take.file = t.AufnahmeZiel;
    take.name = t.AufnahmeName;
    take.name2 = t.AufnahmeName2;
    // The player is armed only after every field of the take is filled.
    playing().songPlayer().armRecording(take);
}

// For "MatrixNamen", a name drawn while NamenRot is on is remembered by index and text. A later
// normal drawing at that same index forgets it, so matrixNameNormal redraws only a name that is
// still red. Every field, this one included, is then drawn by the page engine.
void LooksAdapter::Textanzeige(std::string_view field, const std::string& text, int32_t index) {
    if (field == "MatrixNamen") {
        if (p.pages.drawing().state().NamenRot) redMatrixName_ = RedName{index, text};
        else if (redMatrixName_ && redMatrixName_->index == index) redMatrixName_.reset();
    }
    p.pages.Textanzeige(std::string(field), text, index);
}
void LooksAdapter::showNamesInRed(bool on) { p.pages.drawing().state().NamenRot = on; }
void LooksAdapter::matrixNameNormal() {
    // With no red name remembered, nothing is redrawn.
    if (!redMatrixName_) return;
    // The name is copied out first because the reset on the next line destroys the held value.
    const RedName red = *redMatrixName_;
    redMatrixName_.reset();
    // The flag is saved, cleared for the redraw, and restored afterwards. If red names were on,
    // later names are still drawn red.
    const bool wasRed = p.pages.drawing().state().NamenRot;
    p.pages.drawing().state().NamenRot = false;
    p.pages.Textanzeige("MatrixNamen", red.text, red.index);
    p.pages.drawing().state().NamenRot = wasRed;
}
void LooksAdapter::RadioGruppeSetzen(int32_t onr, int32_t first, int32_t last) {
    p.pages.scene().RadioGruppeSetzen(onr, first, last);
}
// A tempo slider (the time-stretch page's 923 and 925) at a tempo, by the page engine's rule.
void LooksAdapter::positionSlider(int32_t onr, int32_t value) {
    // An unknown element is left alone.
    ui::pages::ElementEintrag* e = p.pages.pages().elements().at(onr);
    if (!e) return;
    // The element's value comes from the edition's base tempo and the given tempo, by the scene's
    // rule.
    e->Wert = ui::scene::tempoSliderValue(p.k.config.ed.BasisTempo, value);
    // ReglerNr counts widget sliders from 1, and 0 or less means the element has no slider. The
    // slider takes the inverted value: a Wert of 10000 sets 22767.
    if (e->ReglerNr > 0) p.pages.widgetObject().ReglerSetWert(e->ReglerNr - 1, 32767 - e->Wert);
}
// The page engine's update is the whole refresh.
void LooksAdapter::refresh() { p.pages.update(); }
void LooksAdapter::SetzeHintergrund() { p.pages.drawing().SetzeHintergrund(); }

// ---- the widget object, made with the page engine ----

int16_t WidgetAdapter::MouseDown(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().MouseDown(b, s, x, y);
}
int16_t WidgetAdapter::MouseMove(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().MouseMove(b, s, x, y);
}
int16_t WidgetAdapter::MouseUp(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().MouseUp(b, s, x, y);
}
// Closing by handle is left to the widget object, whose result is returned as is.
int32_t WidgetAdapter::ReglerClose(int32_t h) {
    return p.pages.widgetObject().ReglerClose(h);
}
void WidgetAdapter::SEDraw(int32_t mode) {
    p.pages.widgetObject().SEDraw(mode);
}
int16_t WidgetAdapter::SEMouseDown(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().SEMouseDown(b, s, x, y);
}
int16_t WidgetAdapter::SEMouseMove(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().SEMouseMove(b, s, x, y);
}
int16_t WidgetAdapter::SEMouseUp(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().SEMouseUp(b, s, x, y);
}
// The left, right and volume values are read from the widget object on each call.
int32_t WidgetAdapter::SEGetLinks() { return p.pages.widgetObject().SEGetLinks(); }
int32_t WidgetAdapter::SEGetRechts() { return p.pages.widgetObject().SEGetRechts(); }
int32_t WidgetAdapter::SEGetVolume() { return p.pages.widgetObject().SEGetVolume(); }
// The matrix's mouse events are forwarded the same way, and the widget object's answer comes back
// unchanged.
int16_t WidgetAdapter::MatrixMouseDown(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().MatrixMouseDown(b, s, x, y);
}
int16_t WidgetAdapter::MatrixMouseMove(int32_t b, int32_t s, int32_t x, int32_t y) {
    return p.pages.widgetObject().MatrixMouseMove(b, s, x, y);
}

}  // namespace yx::app
