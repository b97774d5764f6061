#include "app/song/ui/mix_commands.h"
#include "app/song/ui/write_fault_text.h"

#include <algorithm>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/text_slots.h"
#include "app/song/mix_file.h"
#include "app/song/ui/arranger_ports.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song::ui {

namespace {

constexpr int32_t kNewMixVolume = 22800, kNewMixPan = 128, kNewDrumVolume = 9967;
constexpr std::string_view kLoadCopyName = "YXLOAD16.TMP";

// Cut at the first 0x00 and at the first double quote.
std::string cutResult(std::string s) {
    if (const size_t z = s.find('\0'); z != std::string::npos) s.resize(z);
    if (const size_t q = s.find('"'); q != std::string::npos) s.resize(q);
    return s;
}

std::string cutAtNull(std::string s) {
    if (const size_t z = s.find('\0'); z != std::string::npos) s.resize(z);
    return s;
}

// A stored style number: an integer 1 .. 5, anything else none (0).
int32_t styleOf(std::string_view text) {
    const std::string_view t = kit::trim(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    const double v = kit::val(t);
    return v >= 1 && v <= 5 ? static_cast<int32_t>(v) : 0;
}

}  // namespace

std::string loadSource(const std::string& file, const std::string& copyPath, bool* copied) {
    *copied = false;
    const std::optional<uint64_t> size = sys::fileSizeOf(file);
    if (!size || *size >= static_cast<uint64_t>(kLoadInPlaceFrom)) return file;
    if (const sys::FileHandle h = sys::fileOpen(file, sys::kReadWrite, sys::kShareReadWrite, sys::Disposition::OpenExisting)) {
        sys::fileClose(h);
        return file;
    }
    // Held by another handle: read it through a shared read into the load copy, a work file
    // (read at once and deleted), so it is not flushed.
    FileSource q(file);
    if (!q.isOpen()) return file;
    std::vector<uint8_t> bytes(static_cast<size_t>(q.byteSize()));
    bytes.resize(q.readFrom(0, bytes.data(), bytes.size()));
    if (!sys::writeWorkFileAtomic(copyPath, bytes.data(), bytes.size())) return file;
    *copied = true;
    return bytes.size() >= 101 ? copyPath : file;
}

MixCommands::MixCommands(SongContext& song, MixCommandPort& port, DialogLibrary& library, DialogControl& control)
    : s_(song), port_(port), lib_(library), control_(control) {
    s_.svc.mixDelete = [this] { mixloesch(0); };
}

MixCommands::~MixCommands() { s_.svc.mixDelete = nullptr; }

void MixCommands::showMixName() { port_.showField("Mix", kit::ucase(MixName)); }

void MixCommands::setVisualiserRecords() {
    const std::string ordner = s_.YaxoOrdner + "ANIMATOR\\";
    const std::string stem = MixName.size() > 4 ? MixName.substr(0, MixName.size() - 4) : std::string();
    AnimatorDatei = ordner + (stem.size() >= 2 ? stem : std::string("animtemp"));
    AnimatorDatei2 = AnimatorDatei + "2";
}

// ---- new mix -----------------------------------------------------------------------------

void MixCommands::mixloesch(int32_t modus) {
    if (modus == 1) {
        port_.AllStop(core::stop_word::Normal);
        // The question says the song has changed, so an unchanged (just saved or loaded) song
        // is cleared without it, as the open command does.
        if (s_.MixGeaendert && port_.MeldungsBox(core::slotNumber(core::TextSlot::SongChangedQuestion),
                                                 static_cast<int32_t>(core::kYesNoQuestion),
                                                 core::slotNumber(core::TextSlot::ProgramTitle)) !=
                                   core::answerNumber(core::Answer::Yes))
            return;
    }
    UndoSpeichern();
    // A new song has no file: its name, and what the export, the takes and the visualiser
    // took from that name, go with it.
    forgetName();
    port_.resetView();
    s_.SpurenLeeren();
    s_.MixGeaendert = false;
    port_.HPositionBegrenzen();
    port_.AlleSpurenNeu();
    port_.ZSpuren();

    // The mixer back to its start values.
    const bool mixerShown = port_.pageShown(core::pageBitNumber(core::PageBit::Mixer));
    for (int32_t onr = core::elementNumber(core::Element::MixerVolumeFirst);
         onr <= core::elementNumber(core::Element::MixerVolumeLast); ++onr) {
        const auto i = static_cast<size_t>(onr - core::elementNumber(core::Element::MixerVolumeFirst));
        if (i < s_.Header.Lautstaerke.size()) s_.Header.Lautstaerke[i] = kNewMixVolume;
        port_.setWert(onr, kNewMixVolume);
        if (mixerShown) port_.setSlider(onr, kNewMixVolume);
    }
    for (int32_t t = 0; t <= s_.ed().LetzteSpur; ++t) {
        const auto i = static_cast<size_t>(t);
        if (i < s_.Header.Lautstaerke.size()) s_.Header.Lautstaerke[i] = kNewMixVolume;
        port_.RWaveParam(60 + t, kNewMixVolume);
        if (i < s_.Header.Pan.size()) s_.Header.Pan[i] = kNewMixPan;
        if (i < s_.Header.Mute.size()) s_.Header.Mute[i] = 0;
        if (i < s_.Header.Solo.size()) s_.Header.Solo[i] = 0;
    }
    port_.MixerReglerSetzen();

    port_.setFirstTrack(0);
    port_.setWert(core::elementNumber(core::Element::TrackSlider), 32767);
    if (!s_.ed().Special()) port_.setSlider(core::elementNumber(core::Element::TrackSlider), 32767);
    port_.SpurNummernAktualisieren();

    s_.Drums.DrumVolume = kNewDrumVolume;
    port_.RDrum(core::engine_drum::DVolume, kNewDrumVolume, 0);

    // A new song starts untitled at the edition's base tempo, and the status field says so
    // rather than keeping the old song's play time. The composer is the user and stays.
    s_.Header.Titel.clear();
    s_.Header.Tempo = s_.ed().BasisTempo;
    applyTempo();
}

// ---- open and load -----------------------------------------------------------------------

void MixCommands::MixOeffnen() {
    LadeDatei.clear();
    if (s_.MixGeaendert && port_.MeldungsBox(core::slotNumber(core::TextSlot::SongChangedQuestion),
                                             static_cast<int32_t>(core::kYesNoQuestion),
                                             core::slotNumber(core::TextSlot::ProgramTitle)) !=
                               core::answerNumber(core::Answer::Yes))
        return;
    if (!LetzterMixOrdner.empty()) sys::setCurrentFolder(LetzterMixOrdner);
    port_.loadDialogHost();
    OeffnenAktiv = "open";
    control_.SetDefFilter(port_.text("DLG_LM_FILEFILTER") + "||");
    if (!LetzterMixOrdner.empty()) control_.SetInitialDirectory(LetzterMixOrdner);
    control_.SetWindowTitle(port_.text("DLG_LM_CAPTION"));
    chosenFile.clear();
    std::string file;
    if (control_.StartMixLoadDialog()) {
        file = chosenFile.empty() ? control_.GetSelectedFileName() : chosenFile;
        if (const std::string folder = sys::folderOf(file); !folder.empty()) LetzterMixOrdner = folder;
    }
    OeffnenAktiv.clear();
    port_.unloadDialogHost();
    if (!file.empty()) {
        LadeDatei = file;
        if (MixLaden("laden") && s_.ed().Special() && validStyle(port_.styleNumber()))
            port_.SetEinstellung("MixStyle" + std::to_string(port_.styleNumber()), file);
    }
    port_.hourglass(false);
}

void MixCommands::mixFileSelected(const std::string& file) {
    if (!kit::equalText(OeffnenAktiv, "open") || !isRegularFile(file)) return;
    MixDialogInfo info = MixInfoForDialog(file);
    // The dialog lists the mixes of every edition; one this edition cannot open says so.
    if (!MixFormatReadable(s_.ed(), file)) info.format += " (" + port_.text("M_OTHER_EDITION") + ")";
    control_.SetLoadMixInfo(info.format, info.title, info.composer);
    chosenFile = file;
}

bool MixCommands::loadFile(const std::string& file) {
    LadeDatei = file;
    return MixLaden("laden");
}

bool MixCommands::MixLaden(std::string_view modus) {
    if (const size_t q = LadeDatei.find('"'); q != std::string::npos) LadeDatei.resize(q);
    const std::string file = LadeDatei;
    const std::string copyPath = s_.TempOrdner + std::string(kLoadCopyName);
    bool copied = false;
    const std::string source = loadSource(file, copyPath, &copied);
    // A failed load is not a load: the song from before is kept in a private copy and read
    // back when the file turns out damaged, so the user keeps the song, its name and its
    // change mark.
    const std::optional<std::string> keep = sys::createTempFile("mixkeep", ".mix");
    const bool kept = keep && MixDateiSchreiben(s_, *keep, 0);
    const std::string mixFileBefore = s_.currentMixFile, nameBefore = MixName;
    const bool changedBefore = s_.MixGeaendert;
    const ReadResult r = MixDateiLesen(s_, source, sys::folderOf(file));
    if (copied) (void)sys::deleteFile(copyPath);
    if (r.status == ReadStatus::Refused || r.status == ReadStatus::Missing) {
        if (keep) (void)sys::deleteFile(*keep);
        sys::debugLog("mix load: " + file + (r.status == ReadStatus::Missing ? " is missing" : " was refused"));
        return false;
    }
    bool partial = r.status == ReadStatus::Partial;
    bool restored = false;
    if (partial && kept && MixDateiLesen(s_, *keep, "").status == ReadStatus::Complete) {
        sys::debugLog("mix load: " + file + " is damaged; the song from before is kept");
        restored = true;
        partial = false;
    }
    if (keep) (void)sys::deleteFile(*keep);
    // The undo copy belongs to the song it was taken from, which is gone now.
    if (!restored && !dropUndoCopy(s_)) sys::debugLog("mix load: the undo copy of the song before could not be dropped");
    s_.currentMixFile = restored ? mixFileBefore : partial ? std::string() : file;

    // A partly read song is not its file: it gets no name, so a save never overwrites it.
    MixName = restored ? nameBefore : partial ? std::string() : sys::fileNameOf(file);
    showMixName();
    setVisualiserRecords();
    port_.AnimatorAufnahmeStop();

    for (int i = 0; i <= 9; ++i) port_.NeuerMixParameter("BoostEQ_" + std::to_string(i), "50");
    for (const char* key : {"BoostCompressorSpeed", "BoostCompressorGain", "BoostCompressorDrive", "BoostStereoWide"})
        port_.NeuerMixParameter(key, "16384");

    if (s_.ed().Special()) {
        s_.MixGeaendert = false;
        // Only the five style buttons: the stored value never reaches other objects.
        if (const int32_t style = styleOf(port_.GetMixParameter("Style")); style != 0)
            port_.press(core::elementNumber(core::Element::StyleFirst) + style - 1);
    }
    port_.resetView();

    port_.ReadDrumSpur();
    if (modus != "start") port_.SetzeHintergrund();
    port_.AlleSpurenNeu();
    port_.ZSpuren();
    port_.HPositionBegrenzen();
    showDrums();
    if (modus == "laden") port_.SampleListeAufbauen();
    const bool tempoClamped = showMixerAndTempo();
    s_.MixGeaendert = restored ? changedBefore : partial || tempoClamped;
    showSwing();
    return !restored;
}

void MixCommands::showDrums() {
    port_.SetDrumRegler();
    port_.ZeigeDrums();
}

bool MixCommands::showMixerAndTempo() {
    port_.MixerReglerSetzen();
    if (port_.pageShown(kPadPage)) port_.DrumEffekteAnzeigen();
    return applyTempo();
}

bool MixCommands::applyTempo() {
    const TempoMapping m = tempoMapping(s_.Header.Tempo, s_.ed().BasisTempo);
    s_.Header.Tempo = m.tempo;
    port_.setWert(core::elementNumber(core::Element::TempoSlider), m.s);
    port_.setSlider(core::elementNumber(core::Element::TempoSlider), m.s);
    port_.ASetPitch(m.p);
    port_.SetPlaybackRate(m.rate);
    // The tempo reads as everywhere else ("140 BPM"), not with the unit in front.
    port_.showField(
        "Status",
        std::to_string(m.tempo) +
            s_.svc.textSlot(core::slotNumber(core::TextSlot::TempoUnit)));
    return m.changed;
}

void MixCommands::showSwing() {
    if (!s_.ed().Kolbo()) return;
    const bool swing = s_.Drums.Loop != 0;
    port_.setActive(core::elementNumber(core::Element::Swing), swing);
    port_.RDrum(core::engine_drum::DSwing, swing ? 1 : 0, 0);
}

void MixCommands::forgetName() {
    s_.currentMixFile.clear();
    MixName.clear();
    showMixName();
    setVisualiserRecords();
}

// ---- save --------------------------------------------------------------------------------

bool MixCommands::MixSchreiben(const std::string& path) {
    s_.BibliothekGeaendert = true;
    const int16_t mitSamples = lib_.GetSavePlusSave() != 0 ? int16_t{-1} : int16_t{0};
    const bool written = MixDateiSchreiben(s_, path, mitSamples);
    if (written) s_.MixGeaendert = false;
    return written;
}

// Whether the file can be written, touching nothing: an exclusive create and delete of a
// probe name in its folder, and for an existing file an open for writing that neither
// truncates nor writes.
bool MixCommands::saveProbe(const std::string& file) {
    const std::string folder = sys::folderOf(file);
    bool made = false;
    for (int n = 0; n < 8 && !made; ++n) {
        const std::string probe = folder + "~yxprobe" + std::to_string(n) + ".tmp";
        const sys::FileHandle h = sys::fileOpen(probe, sys::kWrite, sys::kShareNone, sys::Disposition::CreateNew);
        if (h == 0) {
            if (!sys::fileExists(probe)) return false;
            continue;
        }
        sys::fileClose(h);
        (void)sys::deleteFile(probe);
        made = true;
    }
    if (!made) return false;
    if (!sys::fileExists(file)) return true;
    const sys::FileHandle h = sys::fileOpen(file, sys::kWrite, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (h == 0) return false;
    sys::fileClose(h);
    return true;
}

void MixCommands::saveFailed(const std::string& file) {
    auto slot = [this](int n) { return s_.svc.textSlot(n); };
    std::vector<int> slots{core::slotNumber(core::TextSlot::CannotSaveBefore),
                           core::slotNumber(core::TextSlot::CannotSaveAfter)};
    std::string text = slot(core::slotNumber(core::TextSlot::CannotSaveBefore)) + " " + file +
                       slot(core::slotNumber(core::TextSlot::CannotSaveAfter));
    const int reason = writeFaultSlot(file);
    if (reason != 0) {
        slots.push_back(reason);
        text += "\r\n" + slot(reason);
    }
    sendMessage(s_,
                Message{std::move(slots), std::move(text), core::slotNumber(core::TextSlot::CannotSaveTitle),
                        static_cast<int32_t>(core::box::IconExclamation)});
}

void MixCommands::MixSpeichernUnter() {
    LadeDatei = MixName;
    // Title under the title caption, composer under the composer caption; an empty
    // composer stays empty so the dialog offers the user's name.
    lib_.SetMixSongName(s_.Header.Titel.empty() ? std::string("-") : s_.Header.Titel);
    lib_.SetMixComposerName(s_.Header.Autor);
    lib_.SetDlgDefaultFile(MixName);
    if (!SpeicherOrdner.empty()) sys::setCurrentFolder(SpeicherOrdner);

    DialogModus = 2;
    const std::optional<std::string> reply = lib_.DoMixSaveDlg(port_.dialogOwner());
    DialogModus = 0;
    if (!reply) return;
    std::string file = cutResult(lib_.DLG_GetResult());
    if (file.empty()) return;

    s_.Header.Titel = std::string(kit::trim(cutAtNull(lib_.GetMixSongName())));
    s_.Header.Autor = std::string(kit::trim(cutAtNull(lib_.GetMixComposerName())));
    port_.hourglass(true);
    if (sys::fileNameOf(file).find('.') == std::string::npos) file += ".mix";
    if (!saveProbe(file)) {
        port_.hourglass(false);
        saveFailed(file);
        return;
    }
    if (!MixSchreiben(file)) {
        // Nothing was replaced: the song keeps its name, folders and change flag.
        port_.hourglass(false);
        saveFailed(file);
        return;
    }
    const std::string folder = sys::folderOf(file);
    SpeicherOrdner = folder;
    LetzterMixOrdner = folder;
    MixName = sys::fileNameOf(file);
    s_.currentMixFile = file;
    showMixName();
    setVisualiserRecords();
    port_.AnimatorAufnahmeStop();
    if (s_.ed().Special() && validStyle(port_.styleNumber()))
        port_.SetEinstellung("MixStyle" + std::to_string(port_.styleNumber()), file);
    s_.LibHeader.LetzterMix = file;
    port_.hourglass(false);
}

// ---- undo --------------------------------------------------------------------------------

void MixCommands::UndoSpeichern() { (void)song::UndoSpeichern(s_); }

// The copy brings back the whole song as it was before the edit: its tempo, mixer and drum
// settings are shown and heard again, not only its placements. Name and file stay.
void MixCommands::UndoLaden() {
    const ReadResult r = song::UndoLaden(s_);
    if (r.status != ReadStatus::Complete && r.status != ReadStatus::Partial) return;
    port_.ReadDrumSpur();
    port_.HPositionBegrenzen();
    showDrums();
    (void)showMixerAndTempo();
    showSwing();
}

}  // namespace yx::song::ui
