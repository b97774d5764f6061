#include "app/song/ui/song_export.h"
#include "app/song/ui/write_fault_text.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "app/core/command_words.h"
#include "app/song/services/export_leftovers.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song::ui {

namespace {

// The engine status bit of a stream that ran dry too often.
constexpr int32_t kStreamDryBit = 8;
constexpr int32_t kRestartRunning = 1000;
constexpr int16_t kButtonPassive = 0, kButtonPressed = 2;
// The progress window's titles.
constexpr const char* kWavTitle = "Export Wav...";
constexpr const char* kMp3Title = "Export Mp3...";
constexpr const char* kAviTitle = "Export Avi...";
// A finished AVI of this size or less holds no video.
constexpr uint64_t kEmptyAviBytes = 10;
// The video export's status while it runs (its progress in thousandths).
constexpr int32_t kExportStatusDone = 1000;
bool isRunningStatus(int32_t status) { return status >= 0 && status < kExportStatusDone; }
// How many 1 ms passes a cancelled video export is given to end (its thread checks each frame).
constexpr int32_t kExportEndPasses = 5000;

bool hasDot(std::string_view fileName) {
    return fileName.find('.') != std::string_view::npos;
}

// The MP3 an export to the WAV name file writes: ".mp3" in place of its last four characters.
std::string mp3TargetOf(const std::string& file) {
    return file.size() > 4 ? file.substr(0, file.size() - 4) + ".mp3" : file + ".mp3";
}

}  // namespace

int32_t songExportBars(const SongContext& ctx) {
    int64_t endTicks = 0;
    const int32_t last = std::min<int32_t>(ctx.ed().LetzteSpur, static_cast<int32_t>(ctx.Spuren.size()) - 1);
    for (int32_t t = 0; t <= last; ++t) {
        const Spur& s = ctx.Spuren[static_cast<size_t>(t)];
        if (s.Anzahl <= 0 || s.Anzahl >= kTrackSlots) continue;
        const Platzierung& p = s.Slots[static_cast<size_t>(s.Anzahl - 1)];
        const int64_t end = static_cast<int64_t>(p.Pos) + ctx.lengthTicks(p.SampleNr) - p.Rechts;
        endTicks = std::max(endTicks, end);
    }
    // Rounding to the nearest bar would drop up to half a bar of the song's end.
    return static_cast<int32_t>((endTicks + kTicksPerBar - 1) / kTicksPerBar);
}

std::optional<std::string> exportIntermediateWav() {
    return createExportSound();
}

std::string SongExport::mixName() const {
    return sys::fileNameOf(ctx_.currentMixFile);
}

std::string SongExport::numberText(int64_t n) const {
    return (n < 0 ? "" : " ") + std::to_string(n);
}

std::string SongExport::exportProposal() const {
    const std::string mix = mixName();
    const size_t dot = mix.rfind('.');
    const std::string stem = dot == std::string::npos ? mix : mix.substr(0, dot);
    return stem.empty() ? std::string() : stem + ".wav";
}

bool SongExport::refuseEmptySong(int32_t bars) {
    if (bars > 0) return false;
    port_.hourglass(false);
    port_.messageBox(port_.text(core::slotNumber(core::TextSlot::ExportEmptySong)),
                     core::slotNumber(core::TextSlot::ExportReplaceTitle), core::kExclamationOk);
    return true;
}

void SongExport::noteFailure(const std::string& file) {
    if (failureReason == 0) failureReason = writeFaultSlot(file);
}

void SongExport::WaveExportStarten() {
    const int32_t bars = songExportBars(ctx_);
    if (refuseEmptySong(bars)) return;
    failureReason = 0;
    ExportLaenge = static_cast<int32_t>(std::min<int64_t>(int64_t{bars} * ctx_.ed().TaktBytes, INT32_MAX));
    const int32_t mb = ExportLaenge / 1048576 + 1;
    port_.SetWaveExportSize(mb);
    // The dialog proposes the mix's name; the chosen type gives the extension.
    std::string proposal = exportProposal();
    // The first export of a session opens in the mix's folder (later ones in the last one used).
    if (ExportOrdner.empty())
        if (const std::string folder = sys::folderOf(ctx_.currentMixFile); !folder.empty() && sys::folderExists(folder))
            ExportOrdner = folder;
    std::string file;
    int32_t rate = 0;
    for (;;) {
        if (!ExportOrdner.empty()) port_.setCurrentFolder(ExportOrdner);
        const std::string chosen = port_.exportDialog(proposal);
        if (kit::trim(chosen).empty()) {
            port_.hourglass(false);
            return;
        }
        ExportOrdner = sys::folderOf(chosen);
        file = port_.ExportNameUndRate(chosen, rate);
        if (!hasDot(sys::fileNameOf(file))) file += ".wav";
        // The replace question names the file the export writes: for an MP3 the ".mp3".
        const std::string target = rate > 0 ? mp3TargetOf(file) : file;
        if (!sys::fileExists(target)) break;
        if (port_.messageBox(
                target + " " + port_.text(core::slotNumber(core::TextSlot::ExportReplaceQuestion)),
                core::slotNumber(core::TextSlot::ExportReplaceTitle),
                core::kYesNoSecondDefault) == core::Answer::Yes)
            break;
        proposal = sys::fileNameOf(target);
    }
    Mp3Rate = rate;

    // The target drive, and for an MP3 the temp drive its WAV is written on.
    std::string drives(1, kit::upperChar(file.empty() ? 'C' : file[0]));
    if (Mp3Rate > 0) {
        const std::string temp = sys::tempFolder();
        const char t = kit::upperChar(temp.empty() ? 'C' : temp[0]);
        if (t != drives[0]) drives.push_back(t);
    }
    for (const char d : drives) {
        const int32_t free = port_.AGetFree(d - 'A');
        if (free > 0 && free < mb) {
            port_.hourglass(false);
            port_.messageBox(
                port_.text(core::slotNumber(core::TextSlot::ExportSpaceBefore)) + numberText(mb) +
                    port_.text(core::slotNumber(core::TextSlot::ExportSpaceMiddle)) + numberText(free) +
                    port_.text(core::slotNumber(core::TextSlot::ExportSpaceAfter)),
                core::slotNumber(core::TextSlot::ExportSpaceTitle), core::kExclamationOk);
            return;
        }
    }

    AviExport = false;
    if (Mp3Rate > 0) {
        mp3Target = mp3TargetOf(file);
        const std::optional<std::string> wav = exportIntermediateWav();
        if (!wav) {
            port_.log("export: no intermediate WAV in the temp folder");
            noteFailure(sys::tempFolder() + "export.wav");
            report(true);
            return;
        }
        ExportDatei = *wav;
    } else {
        mp3Target.clear();
        // Written beside the target under a name of its own and renamed over it only when
        // whole, so a failed or stopped export leaves an older file as it was.
        noteExportFolder(sys::folderOf(file));
        const std::optional<std::string> part = sys::createPartFile(file);
        if (!part) {
            port_.log("export: cannot write into " + sys::folderOf(file));
            noteFailure(file);
            report(true);
            return;
        }
        ExportDatei = *part;
    }
    wavTarget = file;
    if (openOutputFile(ExportDatei)) playIntoFile();
}

bool SongExport::startAviExport(const AviRequest& request, const std::function<void()>& afterFileStart) {
    if (refuseEmptySong(songExportBars(ctx_))) return false;
    failureReason = 0;
    const std::optional<std::string> wav = exportIntermediateWav();
    if (!wav) {
        port_.log("export: no intermediate WAV in the temp folder");
        noteFailure(sys::tempFolder() + "export.wav");
        report(true);
        return false;
    }
    AviExport = true;
    AviDatei = request.aviFile;
    AviBreite = request.width;
    AviHoehe = request.height;
    AviBilder = request.fps;
    Mp3Rate = 0;
    mp3Target.clear();
    wavTarget.clear();
    ExportDatei = *wav;
    ExportLaenge = static_cast<int32_t>(std::min<int64_t>(int64_t{songExportBars(ctx_)} * ctx_.ed().TaktBytes, INT32_MAX));
    if (!openOutputFile(ExportDatei)) return false;
    afterFileStart();
    playIntoFile();
    return true;
}

std::string SongExport::progressTitle() const {
    if (AviExport) return kAviTitle;
    return Mp3Rate > 0 ? kMp3Title : kWavTitle;
}

bool SongExport::openOutputFile(const std::string& file) {
    ExportAbgebrochen = false;
    cancelledByUser = false;
    port_.beginExport(ExportLaenge);
    port_.hourglass(true);
    if (!port_.ExportFileStart(file, true)) {
        // Nothing was started: no stop will come to finish it.
        port_.endExport();
        port_.hourglass(false);
        port_.log("export: the output stage could not start " + file);
        noteFailure(file);
        sys::deleteFile(file);
        AviExport = false;
        report(true);
        return false;
    }
    return true;
}

void SongExport::playIntoFile() {
    port_.TaktAufNull();
    port_.updateWindow();
    port_.loopOff();
    // The window shows while the song plays into the file; the main loop moves its bar.
    port_.progressStart(progressTitle());
    port_.progressSet(0);
    soundProgress = true;
    port_.PlayInit(core::play_word::Normal);
}

void SongExport::progressPass() {
    if (!soundProgress || StopLaeuft) return;
    if (!port_.exportRunning()) {
        soundProgress = false;
        port_.progressHide();
        return;
    }
    if (port_.progressCancelled()) {
        port_.log("export: cancelled by the user");
        cancelledByUser = true;
        ExportAbgebrochen = true;
        port_.AllStop(core::stop_word::Normal);
        return;
    }
    if (ExportLaenge > 0) port_.progressSet(static_cast<double>(port_.exportedBytes()) / ExportLaenge);
    // What the WAV holds so far goes to the disk while the rest renders: the flush before the
    // part file replaces the target then waits only for the last parts.
    if (!AviExport && Mp3Rate == 0) (void)sys::startPartWriteBack(ExportDatei);
}

void SongExport::report(bool failed, const std::string& file) {
    // A finished export names the file it wrote; a failed one why, when that is known.
    std::string named = failed || file.empty() ? std::string() : "\r\n" + file;
    if (failed && failureReason != 0) named = "\r\n" + port_.text(failureReason);
    failureReason = 0;
    port_.messageBox(port_.text(failed ? core::slotNumber(core::TextSlot::ExportFailed)
                                       : core::slotNumber(core::TextSlot::ExportDone)) +
                         named,
                     failed ? core::slotNumber(core::TextSlot::ExportFailedTitle)
                            : core::slotNumber(core::TextSlot::ExportDoneTitle),
                     core::kExclamationOk);
}

// The last of the file goes to the disk, and then replaces the older file, while the finish
// box is up (the older file stays whole until then); the box's answer waits for it, and a
// replacement that failed is reported after the box.
void SongExport::commitWavShowingTheBox(const std::string& wavTarget) {
    std::future<bool> commit = std::async(std::launch::async, [part = ExportDatei, target = wavTarget] {
        return sys::commitPartFile(part, target);
    });
    report(false, wavTarget);
    if (commit.get()) return;
    port_.log("export: the finished file could not replace " + wavTarget);
    noteFailure(wavTarget);
    ExportAbgebrochen = true;
    sys::deleteFile(ExportDatei);
    report(true, wavTarget);
}

void SongExport::StopUndExport(std::string_view modus) {
    if (StopLaeuft) return;
    StopLaeuft = true;
    port_.clearPassCounters();
    const bool pad = port_.padPageShown();
    if (port_.playing() && port_.restartMark() < kRestartRunning && !pad) port_.stopButton(kButtonPressed);
    const int32_t status = port_.stopCore();
    port_.invalidatePlayCursor();
    port_.finishCrossFade();
    if ((status & kStreamDryBit) != 0 && !AussetzerGemeldet) {
        port_.messageBox(port_.text(core::slotNumber(core::TextSlot::ExportStreamDry)),
                         core::slotNumber(core::TextSlot::ExportStreamDryTitle), core::kExclamationOk);
        AussetzerGemeldet = true;
    }
    if (port_.restartMark() < 1) port_.showMixName(kit::ucase(mixName()));

    if (soundProgress) {
        soundProgress = false;
        port_.progressHide();
    }
    if (port_.exportRunning()) {
        // A cancelled export is not finished, even when the song's end came in the same pass.
        bool finished = port_.songEndReached() && !cancelledByUser;
        // The output stage's own verdict: a file it failed to write is a failed export.
        if (port_.GetExportError() != 0) {
            port_.log("export: the output stage reported an error");
            noteFailure(AviExport || Mp3Rate > 0 ? ExportDatei : wavTarget);
            ExportAbgebrochen = true;
            finished = false;
        }
        if (AviExport) {
            if (finished) {
                finished = finishAvi();
            } else {
                // Stopped early: no video, and its sound has no use any more.
                sys::deleteFile(ExportDatei);
            }
        }
        port_.hourglass(false);
        port_.finishCrossFade();
        if (!pad) port_.stopButton(kButtonPassive);
        if (!AviExport) {
            bool reported = false;
            if (Mp3Rate > 0) {
                // A stopped export encodes nothing: the older MP3 stays as it was.
                if (!ExportAbgebrochen && finished && !encodeMp3()) ExportAbgebrochen = true;
            } else if (!ExportAbgebrochen && finished) {
                commitWavShowingTheBox(wavTarget);
                reported = true;
            }
            if (!reported) {
                sys::deleteFile(ExportDatei);
                if (cancelledByUser)
                    port_.log("export: cancelled, " + (Mp3Rate > 0 ? mp3Target : wavTarget) + " left as it was");
                else
                    report(ExportAbgebrochen || !finished, Mp3Rate > 0 ? mp3Target : wavTarget);
            }
        } else {
            ExportAbgebrochen = !finished;
            port_.AllStop(core::stop_word::Normal);
            port_.setRestartMark(0);
            if (cancelledByUser)
                port_.log("export: cancelled, " + AviDatei + " left as it was");
            else
                report(ExportAbgebrochen, AviDatei);
        }
    }

    port_.endExport();
    AviExport = false;
    port_.clearSampleDrag();
    port_.finishCrossFade();
    if (!kit::equalText(modus, core::stop_word::Key) && port_.restartMark() < kRestartRunning && !pad)
        port_.stopButton(kButtonPassive);
    StopLaeuft = false;
}

bool SongExport::finishAvi() {
    VideoExportPort& video = port_.video();
    const std::string mix = mixName();
    const std::string stem = mix.size() > 4 ? mix.substr(0, mix.size() - 4) : std::string();
    const std::string info = video.AnimatorOrdner() + stem;
    video.SetSongInfo(info);
    video.SetSoundPointer(port_.GetAnimatorBuffer(), port_.GetAnimatorBufferLen());
    video.SetSongInfo(info);
    port_.WerkzeugBefehl(std::string(core::tool_word::AnimatorInit));
    port_.progressStart(kAviTitle);
    port_.progressSet(0);
    int32_t last = -1;
    bool result = false;
    // The video is built beside the target under a name of its own and renamed over it only
    // when whole, so a failed or cancelled export leaves an older video as it was.
    noteExportFolder(sys::folderOf(AviDatei));
    const std::optional<std::string> part = sys::createPartFile(AviDatei);
    if (!part) {
        port_.log("export: cannot write into " + sys::folderOf(AviDatei));
        noteFailure(AviDatei);
    }
    if (part && port_.progressVisible()) {
        video.StartWavExport(*part, AviBreite, AviHoehe, AviBilder, true, ExportDatei);
        while (port_.progressVisible()) {
            port_.pumpSleep(1);
            last = video.GetExportStatus();
            if (!isRunningStatus(last)) {
                port_.progressHide();
                break;
            }
            port_.progressSet(last / 1000.0);
        }
        result = last > 999 && video.GetExportResult() != -1;
        if (!result && port_.progressCancelled()) cancelledByUser = true;
    }
    video.CancelExport();
    // The video's writer holds the part file and the sound open until its thread ends (a
    // file held open cannot be deleted): a cancelled export waits for that before both go.
    for (int32_t pass = 0; pass < kExportEndPasses && isRunningStatus(video.GetExportStatus()); ++pass) port_.pumpSleep(1);
    sys::deleteFile(ExportDatei);
    port_.WerkzeugBefehl(std::string(core::tool_word::AnimatorOff));
    // The export took the animation: while its page shows, it starts again.
    if (video.drawingPageShown()) port_.WerkzeugBefehl(std::string(core::tool_word::AnimatorOn));
    port_.hourglass(false);
    if (!part) return false;
    const std::optional<uint64_t> size = sys::fileSizeOf(*part);
    if (result && size && *size > kEmptyAviBytes && sys::commitPartFile(*part, AviDatei)) return true;
    if (!cancelledByUser) noteFailure(AviDatei);
    sys::deleteFile(*part);
    port_.log("export: the visualiser built no video (status " + std::to_string(last) + ")");
    return false;
}

bool SongExport::encodeMp3() {
    // Encoded beside the target under a name of its own, renamed over it only when done, so
    // a failed or cancelled encode leaves an older MP3 as it was.
    noteExportFolder(sys::folderOf(mp3Target));
    const std::optional<std::string> part = sys::createPartFile(mp3Target);
    if (!part) {
        port_.log("export: cannot write into " + sys::folderOf(mp3Target));
        noteFailure(mp3Target);
        return false;
    }
    if (!port_.MP3Encode(ExportDatei, *part, Mp3Rate) || !sys::commitPartFile(*part, mp3Target)) {
        if (port_.progressCancelled()) cancelledByUser = true;
        else noteFailure(mp3Target);
        sys::deleteFile(*part);
        return false;
    }
    return true;
}

}  // namespace yx::song::ui
