// The song export in the running program: the player, the output stage, the dialog library,
// the progress window, the MP3 window, the tool switch, the AVI export's video step (plugged
// in by the feature that holds it) and the program's texts and services.
#pragma once

#include "app/core/connection.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"

namespace yx::song {
class DialogLibrary;
}
namespace yx::song::ui {
class SampleDrag;
}
namespace yx::playback {
class SongPlayer;
class EndstufePort;
class ProgressWindow;
class TickUpdate;
struct Mp3Forms;
}  // namespace yx::playback

namespace yx::app {

class ToolHost;

struct ExportParts {
    ui::StartContext& k;
    playback::SongPlayer& player;
    playback::EndstufePort& stage;
    playback::TickUpdate& tick;
    song::DialogLibrary& dialogs;
    playback::ProgressWindow& progress;
    playback::Mp3Forms& mp3;
    ToolHost& tools;
    // The sample drag, whose flags the stop clears (made after the playback side, it plugs in).
    const core::Slot<song::ui::SampleDrag&()>& sampleDrag;
    // The AVI export's video step, plugged in by the feature that holds the front.
    const core::Slot<song::ui::VideoExportPort&()>& video;
};

class ProgramExport : public song::ui::ExportPort {
  public:
    explicit ProgramExport(const ExportParts& p) : p_(p) {}

    void progressStart(const std::string& title) override;
    bool progressVisible() override;
    void progressSet(double fraction) override;
    void progressHide() override;
    bool progressCancelled() override;
    int32_t exportedBytes() override;
    void setCurrentFolder(const std::string& folder) override;
    void SetWaveExportSize(int32_t mb) override;
    std::string exportDialog(const std::string& proposedName) override;
    std::string ExportNameUndRate(const std::string& name, int32_t& rate) override;
    int32_t AGetFree(int32_t drive) override;
    std::string text(int slot) override;
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override;
    void hourglass(bool on) override;
    void log(const std::string& line) override;
    bool ExportFileStart(const std::string& file, bool header) override;
    int32_t GetExportError() override;
    intptr_t GetAnimatorBuffer() override;
    int32_t GetAnimatorBufferLen() override;
    void beginExport(int32_t len) override;
    void endExport() override;
    bool exportRunning() override;
    bool songEndReached() override;
    void TaktAufNull() override;
    void updateWindow() override;
    void loopOff() override;
    void PlayInit(std::string_view mode) override;
    void AllStop(std::string_view mode) override;
    int32_t stopCore() override;
    bool playing() override;
    int32_t restartMark() override;
    void setRestartMark(int32_t v) override;
    void clearPassCounters() override;
    bool padPageShown() override;
    void stopButton(int16_t state) override;
    void showMixName(const std::string& t) override;
    void finishCrossFade() override;
    void invalidatePlayCursor() override;
    void clearSampleDrag() override;
    bool MP3Encode(const std::string& wav, const std::string& mp3File, int32_t rate) override;
    song::ui::VideoExportPort& video() override { return p_.video(); }
    void WerkzeugBefehl(const std::string& command) override;
    void pumpSleep(int32_t ms) override;

  private:
    ExportParts p_;
};

}  // namespace yx::app
