// Song export: the song is played through the normal playback path while the output stage
// writes the rendered parts into a WAV file. This starts a WAV or MP3 export (length, file
// choice, free space, output file) and finishes every export, WAV, MP3 and AVI, in the one
// stop routine the player calls.
//
// Files: the WAV of an MP3 or AVI export is a file of its own in the private temp folder
// (never a name beside the user's target). Every file the user gets (WAV, MP3, AVI) is
// written into a part file beside its target and renamed over it only when whole: a failed
// or stopped export leaves an older file as it was and no part file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/song/song_model.h"

namespace yx::song::ui {

// The song's length in bars for every export: the end of the last placement of each track
// (position + length - right trim), the largest of them, rounded up to whole bars so the
// song's end is never cut.
int32_t songExportBars(const SongContext& ctx);

// A new, empty WAV file created exclusively in the private temp folder for the sound of an
// MP3 or AVI export; nullopt when it cannot be created.
std::optional<std::string> exportIntermediateWav();

// The video step of the AVI export, answered by the feature that holds the visualiser front:
// the front builds the video from the exported sound and reports its progress.
class VideoExportPort {
  public:
    virtual ~VideoExportPort() = default;
    virtual void SetSongInfo(const std::string& info) = 0;
    virtual void SetSoundPointer(intptr_t address, int32_t length) = 0;
    virtual void StartWavExport(const std::string& avi, int32_t w, int32_t h, int32_t fps, bool sound, const std::string& wav) = 0;
    virtual int32_t GetExportStatus() = 0;
    virtual int32_t GetExportResult() = 0;
    virtual void CancelExport() = 0;
    virtual std::string AnimatorOrdner() = 0;
    // The page whose animation the video records is on screen.
    virtual bool drawingPageShown() = 0;
};

// Everything the export asks of its surroundings. Every call is a recorded no-op until a
// subsystem binds it (tests script the answers they need).
class ExportPort {
  public:
    virtual ~ExportPort() = default;


    // ---- the export dialog and the program's services ----
    virtual void setCurrentFolder(const std::string& folder) = 0;
    virtual void SetWaveExportSize(int32_t mb) = 0;
    // Opens the WAV export dialog modally (the menu window with DialogModus 3) proposing the
    // file name given (empty: none) and returns DLG_GetResult cut at its first NUL; empty
    // when cancelled.
    virtual std::string exportDialog(const std::string& proposedName) = 0;
    // ExportNameUndRate: the base name, and the MP3 bit rate it chose (0 = WAV).
    virtual std::string ExportNameUndRate(const std::string& name, int32_t& rate) = 0;
    virtual int32_t AGetFree(int32_t drive) = 0;
    virtual std::string text(int slot) = 0;
    virtual core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) = 0;
    virtual void hourglass(bool on) = 0;
    virtual void log(const std::string& line) = 0;

    // ---- the output stage ----
    virtual bool ExportFileStart(const std::string& file, bool header) = 0;
    virtual int32_t GetExportError() = 0;
    virtual intptr_t GetAnimatorBuffer() = 0;
    virtual int32_t GetAnimatorBufferLen() = 0;

    // ---- the player ----
    // ExportAktiv on with the length in bytes, ExportBytes 0 and the song-end mark cleared.
    virtual void beginExport(int32_t lengthBytes) = 0;
    virtual void endExport() = 0;
    virtual bool exportRunning() = 0;   // ExportLaeuft
    // The bytes of the song the output stage has been handed so far (ExportBytes).
    virtual int32_t exportedBytes() = 0;
    virtual bool songEndReached() = 0;  // ExportFertig
    virtual void TaktAufNull() = 0;
    virtual void updateWindow() = 0;
    virtual void loopOff() = 0;
    virtual void PlayInit(std::string_view mode) = 0;
    virtual void AllStop(std::string_view mode) = 0;
    // The playback half of the stop; returns AStop's status word.
    virtual int32_t stopCore() = 0;
    virtual bool playing() = 0;
    virtual int32_t restartMark() = 0;  // NeustartMarke
    virtual void setRestartMark(int32_t v) = 0;
    // Clears the player's pass counters.
    virtual void clearPassCounters() = 0;

    // ---- the main window ----
    virtual bool padPageShown() = 0;
    virtual void stopButton(int16_t state) = 0;
    virtual void showMixName(const std::string& text) = 0;
    virtual void finishCrossFade() = 0;
    virtual void invalidatePlayCursor() = 0;
    // SampiAktiv and SampiBereit of the sample drag.
    virtual void clearSampleDrag() = 0;

    // ---- the AVI export's video step and the tool switch ----
    virtual VideoExportPort& video() = 0;
    virtual void WerkzeugBefehl(const std::string& command) = 0;

    // ---- the progress window ----
    virtual void progressStart(const std::string& title) = 0;
    virtual bool progressVisible() = 0;
    virtual void progressSet(double fraction) = 0;
    virtual void progressHide() = 0;
    // The user pressed Cancel in the progress window since it was last started.
    virtual bool progressCancelled() = 0;
    // Serves the window messages waiting once, then sleeps ms on the program clock.
    virtual void pumpSleep(int32_t ms) = 0;

    // ---- the MP3 encoding window ----
    // Encodes wav into mp3 at rate kbit/s with its progress; false on failure or cancel.
    virtual bool MP3Encode(const std::string& wav, const std::string& mp3, int32_t rate) = 0;
};

// An AVI export as the page that draws the video asks for it.
struct AviRequest {
    std::string aviFile;
    int32_t width = 0, height = 0, fps = 0;
};

class SongExport {
  public:
    SongExport(SongContext& ctx, ExportPort& port) : ctx_(ctx), port_(port) {}

    // Asks for the file and starts a WAV or MP3 export.
    void WaveExportStarten();
    // Starts the sound of an AVI export: the song plays into exportIntermediateWav(); the
    // stop builds the video. False when nothing started.
    // afterFileStart runs once the output stage writes the file, before playback starts.
    bool startAviExport(const AviRequest& request, const std::function<void()>& afterFileStart);
    // Stops playback and finishes a running export; "Taste" skips the final redraw of the
    // stop button.
    void StopUndExport(std::string_view modus);
    // Every main-loop pass while the song plays into the export: the progress window shows
    // how much is written; its Cancel stops the export, which keeps the older file.
    void progressPass();

    // Export state the routines share.
    bool AviExport = false;
    bool ExportAbgebrochen = false;
    int32_t ExportLaenge = 0;
    std::string ExportDatei;  // the WAV being written
    std::string mp3Target;      // the MP3 file of an MP3 export
    std::string wavTarget;      // the WAV file of a WAV export (ExportDatei is its part file)
    int32_t Mp3Rate = 0;
    std::string AviDatei;
    int32_t AviBreite = 0, AviHoehe = 0, AviBilder = 0;
    std::string ExportOrdner;
    bool StopLaeuft = false;
    bool AussetzerGemeldet = false;
    // The progress window shows the song playing into the export.
    bool soundProgress = false;
    // The user cancelled the running export: nothing is written and no failure is reported.
    bool cancelledByUser = false;
    // Why the running export failed, when the file system said (a text slot, 0: not known).
    int failureReason = 0;

  private:
    // Starts the output stage writing `file`; false (reported, nothing left behind) when it
    // could not.
    bool openOutputFile(const std::string& file);
    // Plays the song from its start into the open file, with the progress window.
    void playIntoFile();
    // The progress window's title for the running export.
    std::string progressTitle() const;
    bool finishAvi();
    bool encodeMp3();
    void commitWavShowingTheBox(const std::string& wavTarget);
    void report(bool failed, const std::string& file = {});
    // Notes why writing `file` failed, the first cause found, before anything frees space.
    void noteFailure(const std::string& file);
    // An empty song has nothing to export: the user is told and nothing starts.
    bool refuseEmptySong(int32_t bars);
    std::string numberText(int64_t n) const;
    // MixName: the current mix's file name without its folder (empty for a new mix).
    std::string mixName() const;
    // The name the export dialog proposes: the mix's name with ".wav" (empty for a new mix).
    std::string exportProposal() const;

    SongContext& ctx_;
    ExportPort& port_;
};

}  // namespace yx::song::ui
