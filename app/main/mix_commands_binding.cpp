#include "app/main/mix_commands_binding.h"

#include <algorithm>
#include <cstdint>

#include "app/main/arranger_binding.h"
#include "app/main/arranger_wiring.h"
#include "app/main/dialog_binding.h"
#include "app/main/media_binding.h"
#include "app/main/page_binding.h"
#include "app/main/rack_binding.h"
#include "app/playback/drum_ports.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/song_player.h"
#include "app/song/arranger_editing.h"
#include "app/song/file_dialogs.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_editing_commands.h"
#include "app/song/ui/mix_commands.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

#include "engine/zul32d5.h"

namespace yx::app {
namespace {

namespace sui = song::ui;

// The commands' neighbours in the running program: its texts and message box, the page
// engine, the player and its parts (made at the first AInit, before the start mix loads),
// the object commands' dispatcher and the dialog control's host window.
class ProgramMixPort final : public sui::MixCommandPort {
  public:
    ProgramMixPort(ui::StartContext& k, PlaybackBinding& player, PageBinding& pages, ArrangerWiring& arranger,
                   SampleListBinding& list, HostedDialogControl& dialogHost)
        : k_(k), player_(player), pages_(pages), arranger_(arranger), list_(list), dialogHost_(dialogHost) {}

    int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) override {
        return k_.texts->MeldungsBox(k_.texts->textSlot(slot), buttons, k_.texts->textSlot(titleSlot));
    }
    std::string text(std::string_view key) override { return k_.texts->text(std::string(key)); }
    void AllStop(std::string_view mode) override {
        k_.playbackServices->AllStop(mode);
    }
    void DrumEffekteAnzeigen() override {
        playing().rack().rack().DrumEffekteAnzeigen();
    }
    void showField(std::string_view field, std::string_view text) override {
        k_.pages->Textanzeige(std::string(field), std::string(text), 0);
    }
    void hourglass(bool on) override {
        k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    bool pageShown(int32_t bit) override { return k_.pages->SeiteAktiv(bit); }

    void resetView() override {
        view().setFirstBar(0);
        view().setCursorBar(0);
    }
    void setFirstTrack(int32_t t) override {
        view().ErsteSpur = static_cast<int16_t>(t);
    }
    void HPositionBegrenzen() override { view().HPositionBegrenzen(); }
    void AlleSpurenNeu() override { view().AlleSpurenNeu(); }
    void ZSpuren() override { view().ZSpuren(); }
    void setWert(int32_t onr, int32_t value) override {
        k_.pages->setValue(onr, value);
    }
    // A slider at its value with its knob drawn (not an element look).
    void setSlider(int32_t onr, int32_t value) override {
        k_.pages->setSliderValue(onr, value);
    }
    // A switch the song sets: its state (which the next press toggles) and its look, active
    // drawn at once where the element's page is shown, passive faded.
    void setActive(int32_t onr, bool on) override {
        k_.pages->setValue(onr, on ? 1 : 0);
        if (!on) pages_.Plotpassiv(onr);
        else if (pages_.pages().onShownPage(onr, pages_.scene().state().SeitenMaske)) pages_.drawing().PlotaktivSchnell(onr);
    }
    void RWaveParam(int32_t param, int32_t value) override {
        k_.engine->RWaveParam(param, value);
    }
    void RDrum(std::string_view name, int32_t a, int32_t b) override {
        k_.engine->RDrum(name, a, b);
    }
    // The song's pitch; the player hands it to the engine as it plays.
    void ASetPitch(int32_t p) override {
        playing().songPlayer().setPitch(p);
    }
    void SetPlaybackRate(int32_t hz) override { playing().outputStage().SetPlaybackRate(hz); }
    void SpurNummernAktualisieren() override { playing().mixerControls().SpurNummernZeigen(); }
    // The visualiser's recording ends with the mix it belonged to.
    void AnimatorAufnahmeStop() override {
        playing().songTake().AnimatorAufnahmeStop();
    }
    // The user's arranger background picture again, and the rows drawn over it.
    void SetzeHintergrund() override { pages_.drawing().SetzeHintergrund(); }
    // The dispatcher's press (the style buttons of a loaded special-edition song).
    void press(int32_t onr) override {
        k_.commandSvc->OKlick(onr);
    }
    int32_t styleNumber() override { return k_.config.ed.StilNummer; }
    void loadDialogHost() override { dialogHost_.loadHost(); }
    void unloadDialogHost() override { dialogHost_.unloadHost(); }
    void ReadDrumSpur() override { playing().drums().ReadDrumSpur(); }
    // The mixer's sliders and pan knobs, and in the special edition the speaker switches a
    // track sounds through, from the loaded song.
    void MixerReglerSetzen() override { playing().mixerControls().MixerReglerSetzen(); }
    void SetDrumRegler() override { playing().drums().SetDrumRegler(); }
    void ZeigeDrums() override { playing().drums().ZeigeDrums(); }
    void SampleListeAufbauen() override { list_.rebuildGroupPage(); }
    void SetEinstellung(std::string_view key, std::string_view value) override {
        k_.parameterStores.SetEinstellung(key, value);
    }
    std::string GetMixParameter(std::string_view key) override { return k_.parameterStores.GetMixParameter(key); }
    void NeuerMixParameter(std::string_view key, std::string_view value) override {
        k_.parameterStores.NeuerMixParameter(key, value);
    }
    intptr_t dialogOwner() override { return k_.mainWindow->handle(); }

  private:
    // The songs load once the engine has started (the start mix after its first AInit).
    PlayingParts& playing() { return player_.playing(); }
    sui::ArrangerView& view() { return arranger_.arranger().view(); }

    ui::StartContext& k_;
    PlaybackBinding& player_;
    PageBinding& pages_;
    ArrangerWiring& arranger_;
    SampleListBinding& list_;
    HostedDialogControl& dialogHost_;
};

// The song context's services over the program's texts, message box, cursor and files.
void bindSongServices(ui::StartContext& k, song::SongContext& ctx) {
    ctx.svc.textSlot = [&k](int slot) { return k.texts->textSlot(slot); };
    ctx.svc.messageBox = [&k](const song::Message& m) {
        k.texts->MeldungsBox(m.text, m.icon, k.texts->textSlot(m.titleSlot));
    };
    ctx.svc.hourglass = [&k](bool on) {
        k.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    };
    ctx.svc.freeBytes = [](const std::string& path) { return sys::driveFreeBytes(std::string_view(path)); };
    ctx.svc.waveLength = [](const std::string& path) { return ::AWaveDauer(path.c_str()); };
    ctx.svc.openWaveLength = [](int32_t h, int64_t size) {
        return ::BWaveDauer(h, 0, static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));
    };
}

}  // namespace

struct MixCommandsBinding::Inside {
    Inside(ui::StartContext& k, SongTables& t, PlaybackBinding& p, PageBinding& pages, ArrangerWiring& a,
           SampleListBinding& list, MixDialogs dialogs, HostedDialogControl& host)
        : k(k), tables(t), arranger(a), port(k, p, pages, a, list, host), dialogs(dialogs) {}

    void make() {
        if (commands) return;
        song::SongContext& ctx = tables.context();
        bindSongServices(k, ctx);
        editor = std::make_unique<song::ArrangerEditor>(ctx);
        commands = std::make_unique<sui::MixCommands>(ctx, port, dialogs.library, dialogs.control);
        // The mix commands bring "new mix", the last of the song's services.
        song::requireAll(ctx.svc);
        editing = std::make_unique<sui::ArrangerEditingCommands>(
            *editor, *commands, arranger.arranger().view(), [this](int32_t bits) {
                // The page mask holds single bits; a mask is shown when any of its bits is.
                for (int32_t bit = 1; bit != 0 && bit <= bits; bit <<= 1)
                    if ((bits & bit) != 0 && k.pages->SeiteAktiv(bit)) return true;
                return false;
            });
        dialogs.control.MixFileIsSelected = [this](const std::string& file) { commands->mixFileSelected(file); };
    }

    ui::StartContext& k;
    SongTables& tables;
    ArrangerWiring& arranger;
    ProgramMixPort port;
    MixDialogs dialogs;
    std::unique_ptr<song::ArrangerEditor> editor;
    std::unique_ptr<sui::MixCommands> commands;
    std::unique_ptr<sui::ArrangerEditingCommands> editing;
};

MixCommandsBinding::MixCommandsBinding(ui::StartContext& k, SongTables& tables, PlaybackBinding& player,
                                       PageBinding& pages, ArrangerWiring& arranger, SampleListBinding& list,
                                       MixDialogs dialogs, HostedDialogControl& dialogHost)
    : in_(std::make_unique<Inside>(k, tables, player, pages, arranger, list, dialogs, dialogHost)),
      toPages_(pages.plugs().mixCommands.connect([this]() -> song::ui::MixCommands& { return commands(); })),
      // The song context exists from the composition on, so the commands are made at first use.
      toArranger_(arranger.editing.connect([this]() -> song::ui::ArrangerEditing& { return *made().editing; })),
      mixName_(arranger.mixName.connect([this] { return made().commands->MixName; })) {}

MixCommandsBinding::~MixCommandsBinding() = default;

MixCommandsBinding::Inside& MixCommandsBinding::made() {
    in_->make();
    return *in_;
}

song::ui::MixCommands& MixCommandsBinding::commands() { return *made().commands; }
song::ui::ArrangerEditingCommands& MixCommandsBinding::editing() { return *made().editing; }
song::ArrangerEditor& MixCommandsBinding::editor() { return *made().editor; }

bool MixCommandsBinding::loadStartMix(const std::string& file) {
    sui::MixCommands& c = commands();
    // The open and save dialogs start in the start mix's folder (the mix folder), never in
    // the program's own folders, unless the start named a data folder that exists.
    if (const std::string folder = sys::folderOf(file); !folder.empty() && sys::folderExists(folder)) {
        if (c.LetzterMixOrdner.empty() || !sys::folderExists(c.LetzterMixOrdner)) c.LetzterMixOrdner = folder;
        if (c.SpeicherOrdner.empty() || !sys::folderExists(c.SpeicherOrdner)) c.SpeicherOrdner = folder;
    }
    c.LadeDatei = file;
    return c.MixLaden("start");
}

}  // namespace yx::app
