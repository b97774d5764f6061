#include "app/main/media_binding.h"

#include <chrono>

#include "app/core/command_words.h"
#include "app/core/animator_dispatch.h"
#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/playback/mp3_libraries.h"
#include "app/playback/ports.h"
#include "app/playback/song_player.h"
#include "app/song/file_dialogs.h"
#include "app/ui/start/start_context.h"
#include "platform/com/control.h"
#include "platform/com/object.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "app/song/ui/song_export.h"
#include "dialogs/avidlg/avi_export_dlg_ctrl.h"
#include "app/playback/ports_real.h"
#include "app/playback/web_http.h"
#include "app/playback/component_http.h"
#include "app/main/dialog_binding.h"

#ifndef YX_UPDATE_HOST
#define YX_UPDATE_HOST ""
#endif
#ifndef YX_UPDATE_PACKAGE
#define YX_UPDATE_PACKAGE ""
#endif
#ifndef YX_UPDATE_KEY
#define YX_UPDATE_KEY ""
#endif

namespace yx::app {

namespace {

// A member of a hosted control called by its dispatch id; its answer as a whole number, none
// when the control is missing or the call fails.
std::optional<int32_t> callById(com::ControlHost* host, com::DispId id, std::vector<com::Value>& args) {
    if (!host) return std::nullopt;
    com::Value r;
    if (host->invoke(id, args, &r).isFailed()) return std::nullopt;
    return static_cast<int32_t>(r.variant().longOr(0));
}

// The visualiser host's calls: the control by name on the front, the dialog control, the
// page's elements, store A, the player and the song export.
class ProgramVisualiserPort : public playback::VisualiserHostPort {
  public:
    explicit ProgramVisualiserPort(const MediaParts& p) : p_(p) {}

    void SetKey(const std::string& key) override {
        if (!key.empty()) callFront(core::animator::SetKey, {com::Value(static_cast<int16_t>(static_cast<unsigned char>(key[0])))});
    }
    void StopRecord() override { callFront(core::animator::StopRecord, {}); }
    void LoadPictureFile(const std::string& file, int32_t key) {
        callFront(core::animator::LoadPictureFile, {com::Value(file), com::Value(static_cast<int16_t>(key))});
    }
    void StartRecord(const std::string& base) override { callFront(core::animator::StartRecord, {com::Value(base)}); }
    void SetSongInfo(const std::string& base) override { p_.front.SetSongInfo(base); }
    void DeleteRecord() override { callFront(core::animator::DeleteRecord, {}); }
    int32_t CheckForSongInfo(const std::string& base) override {
        return callFront(core::animator::CheckForSongInfo, {com::Value(base)}).value_or(0);
    }
    void MergeRecordFiles(const std::string& early, const std::string& late, const std::string& dest) override {
        callFront(core::animator::MergeRecordFiles, {com::Value(early), com::Value(late), com::Value(dest)});
    }
    void SetFullScreen(int32_t full) override { callFront(core::animator::SetFullScreen, {com::Value(full)}); }
    // The page polls these on every pass, so they go by dispatch id, not by name.
    bool IsStateChanged() override { return pollFront(core::animator::IsStateChanged).value_or(0) != 0; }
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

    void SetWindowTitle(const std::string& t) override { p_.dialogs.SetWindowTitle(t); }
    void SetDefFilter(const std::string& f) override { p_.dialogs.SetDefFilter(f); }
    void SetDefPathAndFile(const std::string& f) override { callDialog(dialogs::disp::SetDefPathAndFile, {com::Value(f)}); }
    void SetFieldText(const std::string& w, const std::string& h, const std::string& f) override {
        callDialog(dialogs::disp::SetFieldText, {com::Value(w), com::Value(h), com::Value(f)});
    }
    void SetFieldValue(int32_t w, int32_t h, int32_t f) override {
        callDialog(dialogs::disp::SetFieldValue, {com::Value(w), com::Value(h), com::Value(f)});
    }
    void SetInfoText(const std::string& t) override { callDialog(dialogs::disp::SetInfoText, {com::Value(t)}); }
    bool StartLoadDialog() override { return p_.dialogs.StartLoadDialog(); }
    bool StartSaveDialog() override { return callDialog(dialogs::disp::StartSaveDialog, {}).value_or(0) != 0; }
    std::string GetSelectedFileName() override { return p_.dialogs.GetSelectedFileName(); }
    void GetVideoInfo(int32_t& w, int32_t& h, int32_t& fps) override {
        std::vector<com::Value> args = {com::Value(int32_t{0}), com::Value(int32_t{0}), com::Value(int32_t{0})};
        w = h = fps = 0;
        if (!callDialog(dialogs::disp::GetVideoInfo, args)) return;
        w = static_cast<int32_t>(args[0].variant().longOr(0));
        h = static_cast<int32_t>(args[1].variant().longOr(0));
        fps = static_cast<int32_t>(args[2].variant().longOr(0));
    }

    int16_t elementState(int32_t onr) override { return static_cast<int16_t>(p_.k.pages->elementValue(onr)); }
    void setElement(int32_t onr, int16_t state, playback::ElementLook look) override {
        if (look == playback::ElementLook::Passive) {
            p_.k.pages->setValue(onr, state);
            if (visualiserPage()) p_.k.pages->Plotpassiv(onr);
        } else if (visualiserPage()) {
            p_.k.pages->setElementNow(onr, state);
        } else {
            p_.k.pages->setValue(onr, state);
        }
    }
    void moveSlider(int32_t onr, int32_t value) override {
        if (visualiserPage()) p_.k.pages->setSlider(onr, value);
        else p_.k.pages->setValue(onr, value);
    }
    void objectCommand(int32_t onr) override {
        if (p_.k.commandSvc) p_.k.commandSvc->OKlick(onr);
    }
    void pictureName(int32_t slot, const std::string& name) override {
        p_.k.pages->Textanzeige("BildNamen", name, slot);
    }
    void storeA(const std::string& key, const std::string& value) override {
        p_.k.parameterStores.SetEinstellung(key, value);
    }
    std::string text(const std::string& key) override { return p_.k.texts ? p_.k.texts->text(key) : key; }
    std::string mixFileName() override { return sys::fileNameOf(p_.song.currentMixFile); }
    std::string animatorFolder() override { return p_.k.config.YaxoOrdner + "ANIMATOR\\"; }
    void clearPadKeys() override { p_.k.pages->ClearTasten(); }
    void hourglass(bool on) override {
        if (p_.k.mainWindow) p_.k.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Invisible);
    }
    int32_t PitchWert() override { return p_.player.state().PitchWert; }
    void SetPlaybackRate(int32_t hz) override { p_.stage.SetPlaybackRate(hz); }
    void repaint() override {
        if (p_.k.mainWindow) p_.k.mainWindow->messageQueue();
    }
    void resetByteOffset() override { p_.player.resetByteOffset(); }
    void recordingChanged(bool on, const std::string& base) override {
        p_.player.setVisualiserRecording(on);
        p_.player.setVisualiserFile(base);
    }
    bool startAviExport(const playback::AviSettings& s, const std::function<void()>& afterFileStart) override {
        return p_.exporter.startAviExport({s.aviFile, s.width, s.height, s.fps}, afterFileStart);
    }
    void log(const std::string& line) override { sys::debugLog(line); }

  private:
    bool visualiserPage() { return p_.k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)); }

    std::optional<int32_t> callFront(core::animator::Dispatch id, std::vector<com::Value> args) {
        return callVisualiserFront(&p_.front, id, std::move(args));
    }
    // A member without arguments called by its dispatch id; none when the control is missing
    // or the call fails.
    std::optional<int32_t> pollFront(core::animator::Dispatch id) {
        auto* control = dynamic_cast<playback::VisualiserFrontControl*>(&p_.front);
        com::ControlHost* host = control ? control->host() : nullptr;
        com::Value r;
        if (!host || host->invoke(id, {}, &r).isFailed()) return std::nullopt;
        return static_cast<int32_t>(r.variant().longOr(0));
    }
    std::optional<int32_t> callDialog(com::DispId id, std::vector<com::Value>& args) {
        return callById(p_.dialogs.host(), id, args);
    }
    std::optional<int32_t> callDialog(com::DispId id, std::vector<com::Value>&& args) {
        return callDialog(id, args);
    }

    const MediaParts p_;
};

// The download form's HTTP object: the registered component "DartWeb.dll" as the component
// installation leaves it, chosen at the first transfer (the first start registers it after
// the forms exist); the linked object when it is not registered or does not load.
class ProgramHttpObject : public playback::HttpObject {
  public:
    void setEvents(Events events) override {
        events_ = std::move(events);
        if (chosen_) chosen_->setEvents(events_);
    }
    void reset() override { active().reset(); }
    void setAddress(const std::string& url) override { active().setAddress(url); }
    bool keepRedirectsOn(const std::string& httpsHost) override { return active().keepRedirectsOn(httpsHost); }
    void startGet() override { active().startGet(); }
    void abort() override { active().abort(); }
    int32_t state() override { return active().state(); }
    int32_t statusCode() override { return active().statusCode(); }
    const std::vector<uint8_t>& body() override { return active().body(); }
    void deliverEvents() override { active().deliverEvents(); }

  private:
    playback::HttpObject& active() {
        if (chosen_) return *chosen_;
        chosen_ = &linked_;
        component_ = std::make_unique<playback::ComponentHttpObject>();
        if (component_->created()) chosen_ = component_.get();
        sys::debugLog(chosen_ == &linked_ ? "download: the linked HTTP object" : "download: the HTTP object DartWeb.dll");
        chosen_->setEvents(events_);
        return *chosen_;
    }

    Events events_;
    playback::WebHttpObject linked_;
    std::unique_ptr<playback::ComponentHttpObject> component_;
    playback::HttpObject* chosen_ = nullptr;
};

// The forms, with the program's progress window VBVerlauf.
class Forms : public MediaForms {
  public:
    explicit Forms(const MediaParts& p) : p_(p), port_(p), host_(port_), window_(p.progress) {
        host_.chooseRecordNames();
        download_ = std::make_unique<playback::DownloadForm>(
            http_, downloadServices(),
            playback::UpdateSettings{YX_UPDATE_HOST, YX_UPDATE_PACKAGE, YX_UPDATE_KEY, YX_PROGRAM_VERSION},
            p.k.startup.UpdateAnbieten);
    }

    playback::Mp3Forms& mp3() override { return p_.mp3; }
    playback::VisualiserHost& visualiser() override { return host_; }
    playback::DownloadForm* download() override { return download_.get(); }
    void SetKey(int32_t key) override { port_.SetKey(std::string(1, static_cast<char>(key))); }
    void LoadPictureFile(const std::string& file, int32_t key) override { port_.LoadPictureFile(file, key); }
    void pass() override {
        if (!download_ || !download_->offerTimerRuns() || !p_.k.clockSvc) return;
        const int64_t now = p_.k.clockSvc->now();
        if (nextTick_ == 0) nextTick_ = now + playback::kDownloadTimerMs;
        if (now < nextTick_) return;
        nextTick_ = now + playback::kDownloadTimerMs;
        download_->timerTick();
    }
    ProgramVisualiserPort& port() { return port_; }

  private:
    playback::DownloadServices downloadServices() {
        ui::StartContext& k = p_.k;
        playback::SongPlayer& player = p_.player;
        return {window_,
                [&k] { return k.playbackState.Spielt != playback::PlayState::Stopped; },
                [&player] { player.AllStop(core::stop_word::Normal); },
                [&k](const std::string& key) { return k.texts ? k.texts->text(key) : std::string(); },
                [&k](const std::string& prompt, const std::string& title) {
                    return k.texts && k.texts->MeldungsBox(prompt, static_cast<int>(core::kYesNoQuestion), title) ==
                                          core::answerNumber(core::Answer::Yes);
                },
                [](const std::string& native) { return sys::spawnProgram(native, {}).started; },
                [](const std::string& line) { sys::debugLog(line); },
                [&k](const std::string& text, const std::string& title) {
                    if (k.texts) (void)k.texts->MeldungsBox(text, static_cast<int>(core::kExclamationOk), title);
                },
                [] {
                    return std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                        .count();
                }};
    }

    const MediaParts p_;
    ProgramVisualiserPort port_;
    playback::VisualiserHost host_;
    playback::ProgressWindow& window_;
    ProgramHttpObject http_;
    std::unique_ptr<playback::DownloadForm> download_;
    int64_t nextTick_ = 0;
};

playback::Mp3FormServices mp3Services(playback::ProgressWindow& window) {
    return {window, [](int32_t ms) { sys::sleepMs(ms); },
            [](const std::string& path) { (void)sys::deleteFileRetry(path, 8, 100); },
            [](const std::string& line) { sys::debugLog(line); }};
}

}  // namespace

Mp3Window::Mp3Window(playback::ProgressWindow& progress) : forms_(encoder_, decoder_, mp3Services(progress)) {}

std::optional<int32_t> callVisualiserFront(playback::VisualiserPort* front, core::animator::Dispatch id,
                                           std::vector<com::Value> args) {
    auto* control = dynamic_cast<playback::VisualiserFrontControl*>(front);
    return callById(control ? control->host() : nullptr, id, args);
}

std::unique_ptr<MediaForms> mediaForms(const MediaParts& parts) { return std::make_unique<Forms>(parts); }

}  // namespace yx::app
