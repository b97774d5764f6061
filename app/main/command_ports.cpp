// The sound, key, release and rack ports of the object commands, over the player and what it
// makes (drums, previews, takes, export, tools, the visualiser host), the mix commands, the
// sample drag, the small windows and the dialogs.
#include "app/main/input_ports.h"

#include "app/main/arranger_binding.h"
#include "app/main/arranger_wiring.h"
#include "app/main/media_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tool_binding.h"
#include "app/main/windows_binding.h"
#include "app/playback/drum_ports.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/previews.h"
#include "app/playback/song_player.h"
#include "app/playback/tick_update.h"
#include "app/playback/tools/tool_switch.h"
#include "app/song/arranger_editing.h"
#include "app/song/file_dialogs.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/song/ui/song_export.h"
#include "app/ui/input/key_mapper.h"
#include "platform/sys/log.h"

namespace yx::app {
namespace {

// A call on a tool's object by its dispatch id; failures are the module's to report.
void callTool(PlaybackBinding& player, playback::Tool tool, com::DispId member, std::string_view name,
              std::initializer_list<com::Value> args) {
    playback::ToolSwitch& tools = player.tools().tools();
    if (playback::ToolSwitch::call(tools.module(tool), member, args).isFailed() && sys::debugLogEnabled())
        sys::debugLog("tools: " + std::string(name) + " not taken by the " + playback::toolName(tool) +
                      " module");
}
// The Hyper's module and the scratch server.
void callHyper(PlaybackBinding& player, playback::module_member::Dispatch member,
               std::initializer_list<com::Value> args) {
    callTool(player, playback::Tool::Hyper, member, playback::module_member::nameOf(member), args);
}
void callScratch(PlaybackBinding& player, playback::scratch_member::Dispatch member,
                 std::initializer_list<com::Value> args) {
    callTool(player, playback::Tool::Scratch, member, playback::scratch_member::nameOf(member), args);
}

}  // namespace

// ---- sound ----

void SoundAdapter::LadeMetro() {
    drums().LadeMetro();
}
void SoundAdapter::DrumRec(int32_t mode) {
    recording().DrumRec(mode);
}
void SoundAdapter::RecZeichne(int32_t x, int32_t row) {
    recording().RecZeichne(x, row);
}
void SoundAdapter::Effektstop(std::string_view mode) {
    rack().rack().Effektstop(mode);
}
void SoundAdapter::TimeEffektSave(std::string_view mode) {
    takes().TimeEffektSave(mode);
}
std::string SoundAdapter::recordTarget() {
    return takes().AufnahmeZiel;
}
bool SoundAdapter::SetRegler(int32_t handle) {
    return playing().mixerControls().SetRegler(handle);
}
void SoundAdapter::GetTaktLeds(int32_t bar, int32_t mode) {
    drums().GetTaktLeds(bar, mode);
}
void SoundAdapter::PlayMatrix() {
    drums().PlayMatrix();
}
// A groove name field of the matrix page plays its pad: -1 when a field took the press.
int32_t SoundAdapter::DrumTextKlick(int32_t b, int32_t s, int32_t x, int32_t y) {
    return drums().DrumTextKlick(b, s, x, y) ? -1 : 0;
}
void SoundAdapter::SampleVorhoeren() {
    p.player.selectPreviewSample(m.words.VorhoerSample);
    previews().SampleVorhoeren();
}
bool SoundAdapter::KonvertFrage() {
    song::ui::SampleTakes& t = takes();
    if (!t.KonvertAktiv) return false;
    t.KonvertFrage();
    return t.KonvertAktiv;
}
bool SoundAdapter::conversionPending() { return takes().KonvertAktiv; }
void SoundAdapter::handHyperSampleAgain() {
    if (!m.hyperSample.empty()) callHyper(p.player, playback::module_member::SetVimsaSample, {m.hyperSample});
}
void SoundAdapter::clearStretchBatch() { m.stretchBatch = false; }
std::string SoundAdapter::EffektSampleName() { return m.words.EffektSampleName; }
void SoundAdapter::clearEditDelay() {
    view().SEVerzoegerung = 0;
}
// The scratch tool is shown (the switch marks its feature active while it is).
bool SoundAdapter::scratchOn() { return p.k.tools.active(playback::Tool::Scratch); }
bool SoundAdapter::hyperOn() { return p.k.tools.active(playback::Tool::Hyper); }
std::string SoundAdapter::AufnahmeTemp() { return p.k.audio.AufnahmeTemp; }
int32_t SoundAdapter::mixerScroll() {
    return playing().mixerControls().mixerOffset;
}

// ---- keys ----

bool KeyAdapter::logOn() {
    return p.k.startup.loggingOn;
}
void KeyAdapter::logLine(const std::string& line) { sys::debugLog(line); }
bool KeyAdapter::rubberBandVisible() {
    const song::ui::ArrangerView& v = view();
    return v.Modus == song::ui::kBand && v.trackView().Rahmen && v.trackView().Rahmen->visible();
}
int32_t KeyAdapter::RingTeilZaehler() {
    return playing().songPlayer().ringPartsFed();
}
// What counts as playing besides the song: the time-stretch preview, the effect preview and
// the drum machine or pad preview.
bool KeyAdapter::previewPlays() {
    const playback::DrumsPort& d = drums();
    return previews().stretchPlaying || playing().songPlayer().state().EffektVorhoeren || d.running() ||
           d.previewing();
}
// A bar step by key: the arranger's edge scroll waits again, and the buttons' repeat ends (the
// key repeats by the keyboard's own repeat).
void KeyAdapter::resetAutoScroll() {
    playing().tickUpdate().resetEdgeScroll();
    view().stopRepeat();
}
void KeyAdapter::refresh() { p.pages.update(); }
void KeyAdapter::WaveImport(int32_t) {
    takes().WaveImport();
}
int32_t KeyAdapter::playBar() {
    return playing().songPlayer().state().SpielTakt;
}
void KeyAdapter::setViewStart(int32_t tick) {
    view().setFirstBar(tick / song::kTicksPerBar);
}
void KeyAdapter::MixSpeichernUnter() {
    mixes().MixSpeichernUnter();
}
void KeyAdapter::MixOeffnen() {
    mixes().MixOeffnen();
}
void KeyAdapter::WaveExportStarten() {
    playing().songExport().WaveExportStarten();
}
void KeyAdapter::AuswahlAusschneiden() {
    editor().AuswahlAusschneiden(song::kClipboardName);
}
void KeyAdapter::AuswahlKopieren() {
    editor().AuswahlKopieren(song::kClipboardName);
}
void KeyAdapter::AuswahlEinfuegen(int32_t track, int32_t tick) {
    editor().AuswahlEinfuegen(song::kClipboardName, track, tick);
}
int32_t KeyAdapter::ErsteKopierteSpur() {
    return editor().ErsteKopierteSpur;
}
void KeyAdapter::UndoLaden() {
    mixes().UndoLaden();
}
void KeyAdapter::AllesMarkieren() {
    editor().AllesMarkieren();
}
void KeyAdapter::AuswahlAufheben() {
    editor().AuswahlAufheben();
}

// ---- release: the drag, the tools' samples, the menus and the time-stretch sample ----

int32_t ReleaseAdapter::ZiehSample() {
    return p.sampleDrag.drag().ZiehSample;
}
void ReleaseAdapter::setDraggedSample(int32_t sample) {
    p.sampleDrag.drag().ZiehSample = static_cast<int16_t>(sample);
}
bool ReleaseAdapter::SampiAktiv() {
    return p.sampleDrag.drag().SampiAktiv;
}
// The drag picture's rectangle in page coordinates.
ReleaseAdapter::Rect ReleaseAdapter::sampiRect() {
    const song::ui::PictureBox* sampi = view().trackView().Sampi;
    if (!sampi) return {};
    const gdi::Rect r = sampi->rect();
    const core::Layout& layout = p.k.config.layout;
    return {r.left - layout.LayoutX, r.top - layout.LayoutY, r.width(), r.height()};
}
void ReleaseAdapter::endDrag() {
    song::ui::SampleDrag& d = p.sampleDrag.drag();
    d.SampiAktiv = false;
    d.SampiBereit = 0;
    d.frameActive = false;
    list().ZiehMehrfach = false;
    view().WiederholIntervall = 0;
}
void ReleaseAdapter::setDroppedOutside() {
    view().AussenAbwurf = true;
}
std::string ReleaseAdapter::MixName() {
    return mixes().MixName;
}
std::string ReleaseAdapter::ProgrammPfad() { return p.k.config.ProgrammPfad; }
std::string ReleaseAdapter::SpielerTemp() { return p.k.audio.SpielerTemp; }
void ReleaseAdapter::setToolSample(int32_t sample) { p.player.tools().tools().state().ScratchSample = sample; }
void ReleaseAdapter::LadeEffekt(int32_t sample) {
    rack().rack().LadeEffekt(sample);
}
void ReleaseAdapter::InitScratch(const std::string& work, const std::string& a, const std::string& b, int32_t from,
                                 int32_t to) {
    callScratch(p.player, playback::scratch_member::InitScratch, {work, a, b, from, to});
}
void ReleaseAdapter::SetSample(const std::string& name) {
    callScratch(p.player, playback::scratch_member::SetSample, {name});
}
void ReleaseAdapter::SetVimsaSample(const std::string& name) {
    m.hyperSample = name;
    callHyper(p.player, playback::module_member::SetVimsaSample, {name});
}
// The sample under time-stretch: its number for the stretch and the conversion, its name for
// the page's field.
void ReleaseAdapter::setStretchSample(int32_t sample, const std::string& name) {
    takes().ZeitQuelle = static_cast<int16_t>(sample);
    p.pages.drawing().state().stretchSample = name;
}
void ReleaseAdapter::Wav2Bpm(int32_t sample) {
    takes().Wav2Bpm(static_cast<int16_t>(sample));
}
void ReleaseAdapter::setEffectSample(int32_t sample) {
    rack().chooseEffectSample(sample);
}
void ReleaseAdapter::markNewEffectSample() {
    rack().sample().freshOpen = true;
}
void ReleaseAdapter::SampleKontextMenue(int32_t x, int32_t y) {
    list().SampleKontextMenue(x, y);
}
int32_t ReleaseAdapter::MenueArt() { return p.windows.MenueArt(); }
void ReleaseAdapter::MixOeffnen() {
    mixes().MixOeffnen();
}
void ReleaseAdapter::MixSpeichernUnter() {
    mixes().MixSpeichernUnter();
}
void ReleaseAdapter::WaveImport(int32_t) {
    takes().WaveImport();
}
void ReleaseAdapter::WaveExportStarten() {
    playing().songExport().WaveExportStarten();
}
// The dialog control's load dialog with a title and a filter: true with the chosen file.
bool ReleaseAdapter::StartLoadDialog(const std::string& title, const std::string& filter, std::string& file) {
    p.dialogControl.SetWindowTitle(title);
    p.dialogControl.SetDefFilter(filter);
    if (!p.dialogControl.StartLoadDialog()) return false;
    file = p.dialogControl.GetSelectedFileName();
    return !file.empty();
}

// ---- rack: effects, drums, settings, time-stretch, visualiser, tools, styles ----

void RackAdapter::EffektEinstellen(int32_t onr) {
    rack().rack().EffektEinstellen(onr);
}
void RackAdapter::BoostEinstellen(const std::string& onr) {
    rack().booster().BoostEinstellen(onr);
}
void RackAdapter::EffektPlay(std::string_view modus) {
    rack().rack().EffektPlay(modus);
}
void RackAdapter::StretchPlay(std::string_view modus) {
    previews().StretchPlay(modus);
}
void RackAdapter::clearEffectWave() {
    rack().sample().GeladenesSample = 0;
}
void RackAdapter::DrumNeuberechnung2() {
    drums().DrumNeuberechnung2();
}
void RackAdapter::SetMixParameter(const std::string& key, const std::string& value) {
    p.k.parameterStores.SetMixParameter(key, value);
}
void RackAdapter::SetEinstellung(const std::string& key, const std::string& value) {
    p.k.parameterStores.SetEinstellung(key, value);
}
std::string RackAdapter::GetEinstellung(const std::string& key) { return p.k.parameterStores.GetEinstellung(key); }
void RackAdapter::ClearTasten() { ui::input::KeyMapper().ClearTasten(); }
void RackAdapter::showStretchDialog() { p.windows.showTempoDialog(); }
int32_t RackAdapter::SourceBPM() { return p.windows.SourceBPM(); }
int32_t RackAdapter::ZielBPM() { return p.windows.ZielBPM(); }
bool RackAdapter::stretchBatch() { return m.stretchBatch; }
void RackAdapter::setStretchBatch(bool on) { m.stretchBatch = on; }
// Every list tile queues its sample when it is selected, 0 otherwise.
void RackAdapter::queueSelectedForConversion() {
    const song::ui::SampleList& l = list();
    std::vector<int16_t> queued(static_cast<size_t>(std::max<int32_t>(l.KachelAnzahl, 0)), 0);
    for (size_t i = 0; i < queued.size() && i < l.KachelAuswahl.size(); ++i)
        if (l.KachelAuswahl[i]) queued[i] = l.KachelSample[i];
    takes().KonvertListe = std::move(queued);
}
void RackAdapter::startBatchConversion() {
    takes().startConversion(takes().KonvertListe);
}
// The tool switch's own state: a tool button's value says nothing about it.
bool RackAdapter::vocoderOn() { return p.player.tools().tools().state().vocoderShown; }
bool RackAdapter::robotOn() { return p.player.tools().tools().state().robotShown; }
bool RackAdapter::archiveOn() { return p.player.tools().tools().state().archiveShown; }
bool RackAdapter::archiveByButton() { return m.archiveOpenedByButton; }
void RackAdapter::setArchiveMode(int32_t mode) { m.archiveOpenedByButton = mode == -1; }
// The special edition's style: chosen first, then its tempo and bar everywhere they are kept.
int32_t RackAdapter::StilNummer() { return p.k.config.ed.StilNummer; }
void RackAdapter::setStyleNumber(int32_t style) { p.k.config.ed.StilNummer = static_cast<int16_t>(style); }
void RackAdapter::SetSpeed() { p.player.setStyle(p.k.config.ed.StilNummer); }
// A style's own mix, loaded as a user load.
void RackAdapter::MixLaden(const std::string& file) {
    mixes().loadFile(file);
}

}  // namespace yx::app
