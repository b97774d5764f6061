// The imports and takes in the running program: the import dialog of the dialog library,
// the engine, the effect studio's render, the MP3 decoding window, the sample list, the
// page engine and the tool hosts' last take.
#pragma once

#include "app/song/ui/sample_takes.h"
#include "app/ui/start/start_context.h"

namespace yx::song {
class DialogLibrary;
class SongContext;
}  // namespace yx::song
namespace yx::playback {
class EnginePort;
class EffectStudioPort;
class PlaybackServices;
struct Mp3Forms;
}  // namespace yx::playback

namespace yx::app {

class PageBinding;
class PlaybackBinding;
class PlayingParts;
class SampleListBinding;
class ToolHost;

struct TakeParts {
    ui::StartContext& k;
    song::SongContext& song;
    playback::EnginePort& engine;
    playback::EffectStudioPort& studio;
    // The playback side's stop (the program's binding), and its effect stop, effect sample and
    // previews, made with the takes in one step.
    PlaybackBinding& services;
    PlayingParts& playing;
    song::DialogLibrary& dialogs;
    PageBinding& pages;
    SampleListBinding& sampleList;
    playback::Mp3Forms& mp3;
    ToolHost& tools;
};

class ProgramTakes : public song::ui::TakePort {
  public:
    explicit ProgramTakes(const TakeParts& p) : p_(p) {}

    std::string text(int slot) override;
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override;
    void hourglass(bool on) override;
    void log(const std::string& line) override;
    song::ui::Mp3Decoding MP3Decode(const std::string& mp3File, const std::string& wav) override;
    int32_t BWaveDauer(sys::FileHandle handle, int32_t offset) override;
    void setCurrentFolder(const std::string& folder) override;
    std::string currentFolder() override;
    std::string importDialog() override;
    void stopPlayback() override;
    void ZeigeWindow() override;
    void readKeysOnce() override;
    void rebuildList(int32_t order, bool toTop) override;
    void highlightCurrent() override;
    void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) override;
    void SzeneAktivieren(std::string_view name, int32_t modus) override;
    bool pageActive(int32_t bit) override;
    int32_t elementValue(int32_t onr) override;
    void setElementValue(int32_t onr, int32_t value) override;
    void setSlider(int32_t onr, int32_t value) override;
    void Textanzeige(std::string_view field, const std::string& t) override;
    void repaint() override;
    int32_t tilesDrawn() override;
    int32_t EffektSampleNr() override;
    std::string effectSampleName() override;
    song::ui::RenderResult RenderFile(const std::string& source, const std::string& file, bool header,
                                      int32_t emptyBars) override;
    intptr_t REffekt(std::string_view word, intptr_t value) override;
    void StretchPlay(std::string_view mode) override;
    void Effektstop(std::string_view mode) override;
    std::string SpielerTemp() override;
    std::string WerkdateiNeu() override;
    std::string WerkzeugErgebnis() override;
    std::string InstallWurzel() override;

  private:
    TakeParts p_;
};

}  // namespace yx::app
