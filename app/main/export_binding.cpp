/*
 * ProgramExport answers the song export's port by forwarding each call to one part of the running
 * program held in ExportParts: the progress window, the player, the output stage, the dialog
 * library, the MP3 form, the tool host, or the start context's texts, pages and main window. Most
 * methods are one-line forwards. The few that adapt values turn the stage's status code into a
 * bool, cut the dialog's result at its first NUL, and cast answers and restart marks between the
 * port's types and the parts' types. The sample drag and the video step are reached through their
 * slots at each call.
 */
#include "app/main/export_binding.h"

#include "app/core/element_ids.h"
#include "app/main/tool_binding.h"
#include "app/playback/mp3_forms.h"
#include "app/playback/progress_window.h"
#include "app/playback/song_player.h"
#include "app/playback/tick_update.h"
#include "app/song/file_dialogs.h"
#include "app/song/ui/sample_drag.h"
#include "engine/zul32d5.h"
#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::app {

// The program's progress window (VBVerlauf), shown while the export runs.
void ProgramExport::progressStart(const std::string& title) { p_.progress.Starten(title); }
bool ProgramExport::progressVisible() { return p_.progress.visible(); }
void ProgramExport::progressSet(double fraction) { p_.progress.SetProzent(fraction); }
void ProgramExport::progressHide() { p_.progress.Beenden(); }
bool ProgramExport::progressCancelled() { return p_.progress.cancelled(); }
int32_t ProgramExport::exportedBytes() { return p_.player.state().ExportBytes; }

void ProgramExport::setCurrentFolder(const std::string& folder) { sys::setCurrentFolder(folder); }

void ProgramExport::SetWaveExportSize(int32_t mb) { p_.dialogs.SetWaveExportSize(mb); }

// The proposed name is set as the dialog's default before the dialog runs, so it shows as the
// preset file name.
std::string ProgramExport::exportDialog(const std::string& proposedName) {
    p_.dialogs.SetDlgDefaultFile(proposedName);
    p_.dialogs.DoWaveExportDlg(0);
    std::string r = p_.dialogs.DLG_GetResult();
    // The dialog's result can carry a NUL and padding after the name. Cutting at the first NUL
    // turns "song.wav\0\0" into "song.wav"; a result without a NUL is returned whole.
    if (const size_t nul = r.find('\0'); nul != std::string::npos) r.resize(nul);
    return r;
}

// The rate is an out-parameter, read from the service's Mp3Rate only after the name call has run.
std::string ProgramExport::ExportNameUndRate(const std::string& name, int32_t& rate) {
    std::string base = p_.k.svc->ExportNameUndRate(name);
    rate = p_.k.svc->Mp3Rate;
    return base;
}

int32_t ProgramExport::AGetFree(int32_t drive) { return ::AGetFree(drive); }

std::string ProgramExport::text(int slot) { return p_.k.texts->textSlot(slot); }

// The title comes from a text slot and the kind is passed on as an int. The box's int answer is
// cast straight to core::Answer, so the two must share their values.
core::Answer ProgramExport::messageBox(const std::string& prompt, int titleSlot, uint32_t kind) {
    return static_cast<core::Answer>(p_.k.texts->MeldungsBox(prompt, static_cast<int>(kind), text(titleSlot)));
}

// Switching off restores the normal pointer; the visualiser port's hourglass hides the pointer
// instead.
void ProgramExport::hourglass(bool on) { p_.k.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal); }

void ProgramExport::log(const std::string& line) { sys::debugLog(line); }

// The stage reports success as 1; any other return counts as failure.
bool ProgramExport::ExportFileStart(const std::string& file, bool header) {
    return p_.stage.ExportFileStart(file, header) == 1;
}
int32_t ProgramExport::GetExportError() { return p_.stage.GetExportError(); }
intptr_t ProgramExport::GetAnimatorBuffer() { return p_.stage.GetAnimatorBuffer(); }
int32_t ProgramExport::GetAnimatorBufferLen() { return p_.stage.GetAnimatorBufferLen(); }

void ProgramExport::beginExport(int32_t len) { p_.player.beginExport(len); }
void ProgramExport::endExport() { p_.player.endExport(); }
bool ProgramExport::exportRunning() { return p_.player.state().ExportAktiv; }
bool ProgramExport::songEndReached() { return p_.player.state().SongEndeErreicht; }
void ProgramExport::TaktAufNull() { p_.player.TaktAufNull(); }
void ProgramExport::updateWindow() { p_.k.mainWindow->messageQueue(); }
void ProgramExport::loopOff() { p_.player.setLoopSwitch(false); }
void ProgramExport::PlayInit(std::string_view mode) { p_.player.PlayInit(mode); }
void ProgramExport::AllStop(std::string_view mode) { p_.player.AllStop(mode); }
int32_t ProgramExport::stopCore() { return p_.player.stopAndExportCore(); }
// Any play state other than Stopped counts as playing.
bool ProgramExport::playing() { return p_.k.playbackState.Spielt != playback::PlayState::Stopped; }
int32_t ProgramExport::restartMark() { return p_.player.restartCounter(); }
// The player keeps the mark as int16_t, so the value is narrowed; for example, 40000 becomes
// -25536.
void ProgramExport::setRestartMark(int32_t v) { p_.player.setRestartCounter(static_cast<int16_t>(v)); }

// The stop clears the housekeeping step's pass count and notes its time (a later pass
// restores the engine's pointer).
void ProgramExport::clearPassCounters() {
    p_.tick.PassZaehler = 0;
    p_.tick.noteStop();
}

bool ProgramExport::padPageShown() {
    return p_.k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Pads));
}

void ProgramExport::stopButton(int16_t state) {
    p_.k.pages->setElementNow(core::elementNumber(core::Element::StopButton), state);
}

void ProgramExport::showMixName(const std::string& t) { p_.k.pages->Textanzeige("Mix", t, 0); }

void ProgramExport::finishCrossFade() { p_.k.pages->BlendFertig(); }

void ProgramExport::invalidatePlayCursor() { p_.player.clearCursorLine(); }

// The drag is fetched through its slot at the moment of the call. Both its active flag and its
// ready count are reset.
void ProgramExport::clearSampleDrag() {
    song::ui::SampleDrag& drag = p_.sampleDrag();
    drag.SampiAktiv = false;
    drag.SampiBereit = 0;
}

// The MP3 window (the encode form with its progress window).
bool ProgramExport::MP3Encode(const std::string& wav, const std::string& mp3File, int32_t rate) {
    // Success is read from the MP3 form's abort flag once StartFile returns: false only when
    // MP3Abbruch is set.
    p_.mp3.encode.StartFile(wav, mp3File, rate, true);
    return !p_.mp3.MP3Abbruch;
}

void ProgramExport::WerkzeugBefehl(const std::string& command) { p_.tools.WerkzeugBefehl(command); }

// One pass over what waits, then the pause. Never "until nothing is left": with the video
// step's pictures drawing and a timer due again after every slow pass, that would not end.
void ProgramExport::pumpSleep(int32_t ms) {
    gui::pumpOnce();
    sys::sleepMs(ms);
}

}  // namespace yx::app
