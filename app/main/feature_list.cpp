/*
 * Makes the program's features and answers the ports they ask for. SongRecord and
 * ProgramVisualiserPort adapt the visualiser page's ports onto the mix commands, the player's
 * media parts, the visualiser front control and the dialog control; one ProgramVisualiserPort
 * object serves all four of the visualiser's ports. FeatureList first makes these ports in its
 * Ports block, then the visualiser feature, then a PlayerFeatures holding the drum pads and the
 * wave editor. The features get lambdas that reach into the player only when they are called.
 * Teardown runs in the reverse order, and the ports go last.
 */
#include "app/main/feature_list.h"

#include <string>

#include "app/core/animator_dispatch.h"
#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/drum_pads/drum_pads_feature.h"
#include "app/main/dialog_binding.h"
#include "app/main/media_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/playback/ports_real.h"
#include "app/playback/song_player.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"
#include "app/visualiser_page/visualiser_feature.h"
#include "app/wave_editor/wave_editor_feature.h"
#include "dialogs/avidlg/avi_export_dlg_ctrl.h"
#include "platform/com/control.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

// The visualiser page's take light: the song's record from the mix commands, the answer from
// the visualiser front.
class SongRecord : public visualiser_page::SongRecordPort {
  public:
    explicit SongRecord(const FeatureParts& p) : p_(p) {}
    // Read from the mix commands' current record on every call.
    std::string AnimatorDatei() override {
        return p_.mixCommands.commands().AnimatorDatei;
    }
    // When the front gives no value, the answer is 0.
    int32_t CheckForSongInfo(const std::string& datei) override {
        return callVisualiserFront(p_.player.playing().visualiser(), core::animator::CheckForSongInfo,
                                   {com::Value(datei)})
            .value_or(0);
    }

  private:
    FeatureParts p_;
};

// The visualiser host's calls: the control by name on the front, the dialog control, the
// page's elements, store A, the player and the song export.
class ProgramVisualiserPort : public visualiser_page::VisualiserFrontPort,
                              public visualiser_page::VisualiserDialogPort,
                              public visualiser_page::VisualiserPagePort,
                              public visualiser_page::VisualiserProgramPort {
  public:
    // The player's parts are made when the engine starts; the host calls after that.
    explicit ProgramVisualiserPort(PlaybackBinding& player) : player_(player) {}

    void SetKey(const std::string& key) override {
        // Only the first character is sent. It is widened through unsigned char, so a byte above
        // 127 stays positive; for example, '\xE4' is sent as 228. An empty key sends nothing.
        if (!key.empty()) callFront(core::animator::SetKey, {com::Value(static_cast<int16_t>(static_cast<unsigned char>(key[0])))});
    }
    void LoadPictureFile(const std::string& file, int32_t key) override {
        // The key is narrowed to int16_t for the front.
        callFront(core::animator::LoadPictureFile, {com::Value(file), com::Value(static_cast<int16_t>(key))});
    }
    void StopRecord() override { callFront(core::animator::StopRecord, {}); }
    void StartRecord(const std::string& base) override { callFront(core::animator::StartRecord, {com::Value(base)}); }
    // Goes to the front object's own method rather than a dispatch by id.
    void SetSongInfo(const std::string& base) override { parts().front.SetSongInfo(base); }
    void DeleteRecord() override { callFront(core::animator::DeleteRecord, {}); }
    int32_t CheckForSongInfo(const std::string& base) override {
        // 0 when the front is missing or the call fails.
        return callFront(core::animator::CheckForSongInfo, {com::Value(base)}).value_or(0);
    }
    void MergeRecordFiles(const std::string& early, const std::string& late, const std::string& dest) override {
        callFront(core::animator::MergeRecordFiles, {com::Value(early), com::Value(late), com::Value(dest)});
    }
    void SetFullScreen(int32_t full) override { callFront(core::animator::SetFullScreen, {com::Value(full)}); }
    void SetFade(int32_t permille) override { callFront(core::animator::SetFade, {com::Value(permille)}); }
    void SetPace(int32_t permille) override { callFront(core::animator::SetPace, {com::Value(permille)}); }
    // The page polls these on every pass, so they go by dispatch id, not by name.
    bool IsStateChanged() override { return pollFront(core::animator::IsStateChanged).value_or(0) != 0; }
    // The word is matched against a fixed table of seven names; for example, "Fade" polls
    // GetFadeChange. An unknown word returns nullopt without touching the front, and a known word
    // whose poll fails also returns nullopt.
    std::optional<int32_t> change(const std::string& which) override {
        using namespace core::animator;
        static constexpr std::pair<const char*, Dispatch> kQueries[] = {
            {"Wave", GetWaveChange},   {"Color", GetColorChange}, {"Effect", GetEffChange},
            {"Stereoscope", GetStereoscopeChange}, {"Auto", GetAutoChange}, {"Fade", GetFadeChange},
            {"Pace", GetPaceChange}};
        for (const auto& [name, id] : kQueries)
            if (which == name) return pollFront(id);
        return std::nullopt;
    }
    // Empty when the front is missing, when the call fails, or when the answer holds no text.
    std::string refusedPicture() override {
        com::Value r;
        if (!invokeFront(core::animator::GetRefusedPicture, r)) return {};
        return r.variant().textOr("");
    }

    // The title and the filter go to the dialog library's own methods; the other dialog settings
    // go by dispatch id.
    void SetWindowTitle(const std::string& t) override { parts().dialogs.SetWindowTitle(t); }
    void SetDefFilter(const std::string& f) override { parts().dialogs.SetDefFilter(f); }
    void SetDefPathAndFile(const std::string& f) override { callDialog(dialogs::disp::SetDefPathAndFile, {com::Value(f)}); }
    void SetFieldText(const std::string& w, const std::string& h, const std::string& f) override {
        callDialog(dialogs::disp::SetFieldText, {com::Value(w), com::Value(h), com::Value(f)});
    }
    void SetFieldValue(int32_t w, int32_t h, int32_t f) override {
        callDialog(dialogs::disp::SetFieldValue, {com::Value(w), com::Value(h), com::Value(f)});
    }
    void SetInfoText(const std::string& t) override { callDialog(dialogs::disp::SetInfoText, {com::Value(t)}); }
    bool StartLoadDialog() override { return parts().dialogs.StartLoadDialog(); }
    // A nonzero answer means the dialog was confirmed; a failed call counts as false.
    bool StartSaveDialog() override { return callDialog(dialogs::disp::StartSaveDialog, {}).value_or(0) != 0; }
    std::string GetSelectedFileName() override { return parts().dialogs.GetSelectedFileName(); }
    // Three zero longs are passed and read back by position as width, height and fps. The outputs
    // are zeroed first, so a failed call leaves all three at 0, and an argument that is not a long
    // reads as 0.
    void GetVideoInfo(int32_t& w, int32_t& h, int32_t& fps) override {
        std::vector<com::Value> args = {com::Value(int32_t{0}), com::Value(int32_t{0}), com::Value(int32_t{0})};
        w = h = fps = 0;
        if (!callDialog(dialogs::disp::GetVideoInfo, args)) return;
        w = static_cast<int32_t>(args[0].variant().longOr(0));
        h = static_cast<int32_t>(args[1].variant().longOr(0));
        fps = static_cast<int32_t>(args[2].variant().longOr(0));
    }

    // The page's element value is narrowed to int16_t.
    int16_t elementState(int32_t onr) override { return static_cast<int16_t>(parts().k.pages->elementValue(onr)); }
    // A passive look always stores the value and redraws it passively only while the visualiser
    // page is shown. Any other look draws at once when the page is shown and otherwise only stores
    // the value.
    void setElement(int32_t onr, int16_t state, visualiser_page::ElementLook look) override {
        if (look == visualiser_page::ElementLook::Passive) {
            parts().k.pages->setValue(onr, state);
            if (visualiserPage()) parts().k.pages->Plotpassiv(onr);
        } else if (visualiserPage()) {
            parts().k.pages->setElementNow(onr, state);
        } else {
            parts().k.pages->setValue(onr, state);
        }
    }
    // Moves the drawn slider only while the visualiser page is shown; otherwise only the value is
    // stored.
    void moveSlider(int32_t onr, int32_t value) override {
        if (visualiserPage()) parts().k.pages->setSlider(onr, value);
        else parts().k.pages->setValue(onr, value);
    }
    void objectCommand(int32_t onr) override {
        parts().k.commandSvc->OKlick(onr);
    }
    void pictureName(int32_t slot, const std::string& name) override {
        parts().k.pages->Textanzeige("BildNamen", name, slot);
    }
    void storeA(const std::string& key, const std::string& value) override {
        parts().k.parameterStores.SetEinstellung(key, value);
    }
    std::string GetEinstellung(const std::string& key) override { return parts().k.parameterStores.GetEinstellung(key); }
    std::string text(const std::string& key) override { return parts().k.texts->text(key); }
    std::string mixFileName() override { return sys::fileNameOf(parts().song.currentMixFile); }
    // The folder name is appended directly, so YaxoOrdner must end in a separator; "C:\Yaxo\"
    // gives "C:\Yaxo\ANIMATOR\".
    std::string animatorFolder() override { return parts().k.config.YaxoOrdner + "ANIMATOR\\"; }
    void clearPadKeys() override { parts().k.pages->ClearTasten(); }
    bool animationOn() override { return parts().k.playbackState.AnimatorAn; }
    // Switching off hides the pointer rather than restoring the normal one.
    void hourglass(bool on) override {
        parts().k.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Invisible);
    }
    int32_t PitchWert() override { return parts().player.state().PitchWert; }
    void SetPlaybackRate(int32_t hz) override { parts().stage.SetPlaybackRate(hz); }
    void repaint() override {
        parts().k.mainWindow->messageQueue();
    }
    void resetByteOffset() override { parts().player.resetByteOffset(); }
    // The flag and the file are set together. recordingOff clears only the flag and leaves the
    // last file name in place.
    void recordingChanged(bool on, const std::string& base) override {
        parts().player.setVisualiserRecording(on);
        parts().player.setVisualiserFile(base);
    }
    void recordingOff() override { parts().player.setVisualiserRecording(false); }
    bool startAviExport(const visualiser_page::AviSettings& s, const std::function<void()>& afterFileStart) override {
        // The settings are repacked into the exporter's own struct in the field order file, width,
        // height, fps.
        return parts().exporter.startAviExport({s.aviFile, s.width, s.height, s.fps}, afterFileStart);
    }
    void log(const std::string& line) override { sys::debugLog(line); }
    void tell(const std::string& text) override {
        // An exclamation box with OK, titled with the program's title text; its answer is ignored.
        parts().k.texts->MeldungsBox(text, static_cast<int>(core::kExclamationOk),
                                     parts().k.texts->slotText(core::TextSlot::ProgramTitle));
    }

  private:
    bool visualiserPage() { return parts().k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)); }

    std::optional<int32_t> callFront(core::animator::Dispatch id, std::vector<com::Value> args) {
        return callVisualiserFront(parts().front, id, std::move(args));
    }
    // A member without arguments called by its dispatch id; none when the control is missing
    // or the call fails.
    std::optional<int32_t> pollFront(core::animator::Dispatch id) {
        com::Value r;
        if (!invokeFront(id, r)) return std::nullopt;
        return static_cast<int32_t>(r.variant().longOr(0));
    }
    // False when there is no host or the invoke reports failure; r holds an answer only when this
    // returns true.
    bool invokeFront(core::animator::Dispatch id, com::Value& r) {
        com::ControlHost* host = parts().front.host();
        return host && !host->invoke(id, {}, &r).isFailed();
    }
    // Takes the arguments by lvalue so the caller can read them after the call, as GetVideoInfo
    // does. The rvalue overload below hands temporaries on to this one.
    std::optional<int32_t> callDialog(com::DispId id, std::vector<com::Value>& args) {
        return callDialogControl(parts().dialogs, id, args);
    }
    std::optional<int32_t> callDialog(com::DispId id, std::vector<com::Value>&& args) {
        return callDialog(id, args);
    }

    // Looked up anew through the player's playing side on every call; nothing is cached.
    const MediaParts& parts() { return player_.playing().media().parts(); }

    PlaybackBinding& player_;
};

}  // namespace

// Makes the drum pads first, then the wave editor. Each lambda captures the player by reference
// and reaches its playing side only when called. pageShown is copied into the wave editor's
// lambda, so that lambda does not depend on p after construction.
PlayerFeatures::PlayerFeatures(const PlayerFeatureParts& p) {
    PlaybackBinding& player = p.player;
    made_.push_back(std::make_shared<drum_pads::DrumPadsFeature>(drum_pads::DrumPadParts{
        [&player](playback::MakeDrumPads make) { return player.bindDrumPads(std::move(make)); }, p.commands,
        [&player]() -> playback::DrumsPort& { return player.playing().drums(); },
        [&player](const std::string& key, const std::string& value) {
            // Mix parameters are written through the media parts' parameter stores.
            player.playing().media().parts().k.parameterStores.SetMixParameter(key, value);
        }}));
    made_.push_back(std::make_shared<wave_editor::WaveEditorFeature>(wave_editor::WaveEditorParts{
        p.features, p.commands.table(),
        [&player](playback::MakeWaveEditor make) { return player.bindWaveEditor(std::move(make)); },
        [&player]() -> playback::WaveEditor& { return player.playing().rack().waveEditor(); },
        [&player](int32_t onr, playback::SliderPlugs::Moved moved) { return player.plugSlider(onr, std::move(moved)); },
        [pageShown = p.pageShown] { return pageShown(core::pageBitNumber(core::PageBit::Effect)); }, p.addView,
        [&player](std::string_view word) { player.tools().WerkzeugBefehl(word); }}));
}

// Pops from the back so the wave editor goes before the drum pads, the reverse of their making.
// vector::clear does not promise that order.
PlayerFeatures::~PlayerFeatures() {
    while (!made_.empty()) made_.pop_back();
}

// Both ports live in one heap block that the list owns. The features hold references into it, so
// ports_ is declared first and therefore destroyed after made_ and playerFeatures_.
struct FeatureList::Ports {
    // SongRecord copies the whole FeatureParts; the visualiser port keeps only the player.
    explicit Ports(const FeatureParts& p) : songRecord(p), visualiser(p.player) {}
    SongRecord songRecord;
    ProgramVisualiserPort visualiser;
};

// The one visualiser port is handed four times as {v, v, v, v}, once for each port interface. The
// visualiser feature is made before the player features.
FeatureList::FeatureList(const FeatureParts& p) : ports_(std::make_unique<Ports>(p)) {
    ProgramVisualiserPort& v = ports_->visualiser;
    made_.push_back(std::make_shared<visualiser_page::VisualiserFeature>(visualiser_page::VisualiserParts{
        p.features, p.scene, p.commands,
        [&player = p.player](std::function<playback::SongTakeRecorder&()> take) {
            return player.bindSongTake(std::move(take));
        },
        {v, v, v, v}, ports_->songRecord,
        [&player = p.player]() -> playback::VisualiserFrontControl& { return player.playing().visualiser(); },
        [&player = p.player](std::function<playback::FormControl&()> control) {
            return player.tools().plugFormControl(playback::ToolForm::Animator, std::move(control));
        },
        [&player = p.player](std::function<song::ui::VideoExportPort&()> video) {
            return player.bindVideoExport(std::move(video));
        },
        [&player = p.player](int32_t onr, playback::SliderPlugs::Moved moved) {
            return player.plugSlider(onr, std::move(moved));
        },
        [&player = p.player](std::function<bool()> pass) { return player.bindPageKeyPass(std::move(pass)); }}));
    playerFeatures_ = std::make_unique<PlayerFeatures>(PlayerFeatureParts{
        p.player, p.features, p.commands,
        [&scene = p.scene](int32_t bit) { return scene.SeiteAktiv(bit); },
        [&scene = p.scene](ui::scene::ViewOnPage view) { return scene.addView(std::move(view)); }});
}

FeatureList::~FeatureList() {
    // The player features go first, then the list's own features, newest first. Ports goes last,
    // when the members are destroyed.
    playerFeatures_.reset();
    while (!made_.empty()) made_.pop_back();
}

}  // namespace yx::app
