/*
 * Connects the program's MP3 forms and download form to the running program's services. callById
 * turns a hosted control's dispatch call into an optional whole number, and the visualiser front
 * and dialog control calls both go through it. ProgramHttpObject puts off choosing between the
 * registered component HTTP object and the linked one until its first use, and keeps the events so
 * the chosen object gets them. Forms builds the download form over that object and callbacks into
 * the start context and player, and its pass() drives the form's timer from the main loop.
 */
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
// Each update setting can come from the build; without one, the macro still expands so the Forms
// constructor compiles.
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
    // A failed invoke gives none, but a successful answer that is not a number reads as 0 through
    // longOr(0), so 0 alone does not mean failure.
    if (host->invoke(id, args, &r).isFailed()) return std::nullopt;
    return static_cast<int32_t>(r.variant().longOr(0));
}

// The download form's HTTP object: the registered component "DartWeb.dll" as the component
// installation leaves it, chosen at the first transfer (the first start registers it after
// the forms exist); the linked object when it is not registered or does not load.
class ProgramHttpObject : public playback::HttpObject {
  public:
    void setEvents(Events events) override {
        events_ = std::move(events);
        // A state, not a connection: no object is chosen before the first transfer (which
        // hands it these events then); after it, the chosen one takes them now.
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
    // Makes the choice once: linked_ first, then the component only if it was created. Every
    // forwarding member calls this, so the first call of any of them makes the choice, not only
    // startGet.
    playback::HttpObject& active() {
        if (chosen_) return *chosen_;
        chosen_ = &linked_;
        component_ = std::make_unique<playback::ComponentHttpObject>();
        if (component_->created()) chosen_ = component_.get();
        sys::debugLog(chosen_ == &linked_ ? "download: the linked HTTP object" : "download: the HTTP object DartWeb.dll");
        chosen_->setEvents(events_);
        return *chosen_;
    }

    // Kept so an object chosen after setEvents still receives the events set earlier.
    Events events_;
    playback::WebHttpObject linked_;
    std::unique_ptr<playback::ComponentHttpObject> component_;
    playback::HttpObject* chosen_ = nullptr;
};

// The forms, with the program's progress window VBVerlauf.
class Forms : public MediaForms {
  public:
    // Members initialise in declaration order, so p_, window_ and http_ are set before download_
    // is built from downloadServices(), which reads p_ and window_; reordering the fields would
    // hand the form unset references.
    explicit Forms(const MediaParts& p)
        : p_(p), window_(p.progress),
          download_(http_, downloadServices(),
                    playback::UpdateSettings{YX_UPDATE_HOST, YX_UPDATE_PACKAGE, YX_UPDATE_KEY, YX_PROGRAM_VERSION},
                    p.k.startup.UpdateAnbieten) {}

    const MediaParts& parts() const override { return p_; }
    playback::DownloadForm& download() override { return download_; }
    // Example with the 2000 ms interval: a first running pass at now=5000 only sets nextTick_ to
    // 7000; a pass at 6999 returns; a pass at 7000 moves it to 9000 and ticks once. A nextTick_ of
    // zero means not yet scheduled.
    void pass() override {
        if (!download_.offerTimerRuns()) return;
        const int64_t now = p_.k.clockSvc->now();
        if (nextTick_ == 0) nextTick_ = now + playback::kDownloadTimerMs;
        if (now < nextTick_) return;
        nextTick_ = now + playback::kDownloadTimerMs;
        download_.timerTick();
    }

  private:
    playback::DownloadServices downloadServices() {
        ui::StartContext& k = p_.k;
        playback::SongPlayer& player = p_.player;
        // The lambdas capture k and player by reference, so the parts must outlive this Forms.
        return {window_,
                [&k] { return k.playbackState.Spielt != playback::PlayState::Stopped; },
                [&player] { player.AllStop(core::stop_word::Normal); },
                [&k](const std::string& key) { return k.texts->text(key); },
                [&k](const std::string& prompt, const std::string& title) {
                    // Only a Yes answer counts as agreement; any other answer gives false.
                    return k.texts->MeldungsBox(prompt, static_cast<int>(core::kYesNoQuestion), title) ==
                           core::answerNumber(core::Answer::Yes);
                },
                [](const std::string& native) { return sys::spawnProgram(native, {}).started; },
                [](const std::string& line) { sys::debugLog(line); },
                [&k](const std::string& text, const std::string& title) {
                    (void)k.texts->MeldungsBox(text, static_cast<int>(core::kExclamationOk), title);
                },
                [] {
                    // Wall-clock seconds since the epoch, unlike the program clock that pass()
                    // uses.
                    return std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                        .count();
                }};
    }

    // A copy of the parts struct, whose members are references, so parts() stays valid after the
    // caller's struct is gone.
    const MediaParts p_;
    playback::ProgressWindow& window_;
    ProgramHttpObject http_;
    playback::DownloadForm download_;
    int64_t nextTick_ = 0;
};

playback::Mp3FormServices mp3Services(playback::ProgressWindow& window) {
    return {window, [](int32_t ms) { sys::sleepMs(ms); },
            [](const std::string& path) { (void)sys::deleteFileRetry(path, 8, 100); },
            [](const std::string& line) { sys::debugLog(line); }};
}

}  // namespace

// encoder_ and decoder_ are declared before forms_, so they exist when forms_ is built with them.
Mp3Window::Mp3Window(playback::ProgressWindow& progress) : forms_(encoder_, decoder_, mp3Services(progress)) {}

// args is taken by value so callers can pass temporaries; the dialog call takes a reference so out
// values come back to the caller.
std::optional<int32_t> callVisualiserFront(playback::VisualiserFrontControl& front, core::animator::Dispatch id,
                                           std::vector<com::Value> args) {
    return callById(front.host(), id, args);
}

std::optional<int32_t> callDialogControl(HostedDialogControl& dialogs, com::DispId id, std::vector<com::Value>& args) {
    return callById(dialogs.host(), id, args);
}

std::unique_ptr<MediaForms> mediaForms(const MediaParts& parts) { return std::make_unique<Forms>(parts); }

}  // namespace yx::app
