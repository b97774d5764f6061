#include "app/main/takes_binding.h"

#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tool_binding.h"
#include "app/playback/mp3_forms.h"
#include "app/playback/playback_services.h"
#include "app/playback/ports.h"
#include "app/playback/previews.h"
#include "app/song/file_dialogs.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/start/start_context.h"
#include "engine/zul32d5.h"
#include "platform/gui/gui.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::app {

std::string ProgramTakes::text(int slot) { return p_.k.texts->textSlot(slot); }

core::Answer ProgramTakes::messageBox(const std::string& prompt, int titleSlot, uint32_t kind) {
    return static_cast<core::Answer>(p_.k.texts->MeldungsBox(prompt, static_cast<int>(kind), text(titleSlot)));
}

void ProgramTakes::hourglass(bool on) { p_.k.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal); }

void ProgramTakes::log(const std::string& line) { sys::debugLog(line); }

// The MP3 decoding window (the decode form with its progress window).
song::ui::Mp3Decoding ProgramTakes::MP3Decode(const std::string& mp3File, const std::string& wav) {
    using End = playback::MP3Decode::End;
    using song::ui::Mp3Decoding;
    p_.mp3.decode.StartFile(mp3File, wav, true);
    switch (p_.mp3.decode.lastEnd()) {
        case End::Done: return p_.mp3.MP3Abbruch ? Mp3Decoding::Broken : Mp3Decoding::Done;
        case End::SourceRefused: return Mp3Decoding::NotMp3;
        case End::NotWritten: return Mp3Decoding::NotWritten;
        case End::Cancelled: return Mp3Decoding::Cancelled;
        case End::Broken: break;
    }
    return Mp3Decoding::Broken;
}

int32_t ProgramTakes::BWaveDauer(sys::FileHandle handle, int32_t offset) {
    return ::BWaveDauer(static_cast<int32_t>(handle), offset, 0);
}

void ProgramTakes::setCurrentFolder(const std::string& folder) { sys::setCurrentFolder(folder); }

std::string ProgramTakes::currentFolder() { return sys::currentFolder(); }

std::string ProgramTakes::importDialog() {
    p_.dialogs.SetDlgDefaultFile("");  // an import proposes no file name
    p_.dialogs.DoWaveImportDlg(0, 0);
    std::string r = p_.dialogs.DLG_GetResult();
    if (const size_t nul = r.find('\0'); nul != std::string::npos) r.resize(nul);
    return r;
}

void ProgramTakes::stopPlayback() {
    // The stage stops before the engine clears its ring: no part is copied while it is cleared.
    p_.services.PlaybackStop();
    p_.engine.AStop();
    p_.engine.ADSoff();
}

void ProgramTakes::ZeigeWindow() { ui::ZeigeWindow(p_.k); }

// The left button, Return, Space and Escape read once: presses made in the dialog are not
// seen later.
void ProgramTakes::readKeysOnce() {
    for (const int vk : {gui::VK_LBUTTON, gui::VK_RETURN, gui::VK_SPACE, gui::VK_ESCAPE})
        (void)p_.k.mainWindow->keyAsync(vk);
}

// The list rebuilt and sorted by order; toTop scrolls it to its first row.
void ProgramTakes::rebuildList(int32_t order, bool toTop) {
    song::ui::SampleList& l = p_.sampleList.list();
    l.SampleListeAufbauen(0);
    l.sorting(static_cast<int16_t>(order));
    if (toTop) l.ListeNachOben();
    l.SButt(l.currentPage);
}

void ProgramTakes::highlightCurrent() {
    p_.sampleList.list().highlightCurrent = true;
}

void ProgramTakes::AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) {
    p_.pages.scene().AktiviereGruppe(onr, static_cast<int16_t>(wie), modus);
}

void ProgramTakes::SzeneAktivieren(std::string_view name, int32_t modus) {
    p_.k.pages->SzeneAktivieren(std::string(name), modus);
}

bool ProgramTakes::pageActive(int32_t bit) { return p_.k.pages->SeiteAktiv(bit); }

int32_t ProgramTakes::elementValue(int32_t onr) { return p_.k.pages->elementValue(onr); }

void ProgramTakes::setElementValue(int32_t onr, int32_t value) { p_.k.pages->setValue(onr, value); }

void ProgramTakes::setSlider(int32_t onr, int32_t value) { p_.k.pages->setSlider(onr, value); }

void ProgramTakes::Textanzeige(std::string_view field, const std::string& t) {
    p_.k.pages->Textanzeige(std::string(field), t, 0);
}

void ProgramTakes::repaint() { p_.k.pages->update(); }

int32_t ProgramTakes::tilesDrawn() {
    return p_.sampleList.list().KachelAnzahl;
}

// The sample opened on the effect page and its name as the page shows it.
int32_t ProgramTakes::EffektSampleNr() {
    return p_.playing.rack().sample().EffektSampleNr;
}

std::string ProgramTakes::effectSampleName() {
    const int32_t n = EffektSampleNr();
    if (!p_.song.library.valid(n)) return {};
    return std::string(kit::trim(p_.song.library.Name[size_t(n)] + " " + p_.song.library.Name2[size_t(n)]));
}

// The effect studio renders its work file through the effects into the take.
song::ui::RenderResult ProgramTakes::RenderFile(const std::string& source, const std::string& file, bool header,
                                                int32_t emptyBars) {
    return p_.studio.RenderFile(source, file, header, emptyBars) ? song::ui::RenderResult::Done
                                                                  : song::ui::RenderResult::Failed;
}

intptr_t ProgramTakes::REffekt(std::string_view word, intptr_t value) { return p_.engine.REffekt(word, value); }

// The time-stretch preview plays the stretched sample anew.
void ProgramTakes::StretchPlay(std::string_view mode) { p_.playing.previews().StretchPlay(mode); }

void ProgramTakes::Effektstop(std::string_view mode) { p_.playing.rack().rack().Effektstop(mode); }

std::string ProgramTakes::SpielerTemp() { return p_.k.audio.SpielerTemp; }

// The tool work file's new copy (the Hyper's recording) and a tool's last saved take.
std::string ProgramTakes::WerkdateiNeu() { return p_.k.audio.WerkdateiNeu; }

std::string ProgramTakes::WerkzeugErgebnis() { return p_.tools.voices().lastTake; }

std::string ProgramTakes::InstallWurzel() { return p_.k.config.InstallWurzel; }

}  // namespace yx::app
