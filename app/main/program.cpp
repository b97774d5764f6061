// The composition root: reads the program's own options, maps the root, picks the windows
// and sound backends, puts the program together and runs the start procedure.
#include "app/main/program.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/dialog_binding.h"
#include "app/ui/windows/program_look.h"
#include "platform/gui/widgets.h"
#include "platform/kit/required.h"
#include "app/main/dialog_library.h"
#include "app/main/arranger_wiring.h"
#include "app/main/controls_binding.h"
#include "app/main/engine_binding.h"
#include "app/main/feature_list.h"
#include "app/main/input_binding.h"
#include "app/main/installation_binding.h"
#include "app/main/library_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/media_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/text_binding.h"
#include "app/main/windows_binding.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_drag.h"
#include "app/ui/start/gui_window.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/program_options.h"
#include "platform/sys/session_end.h"

#ifndef YAXO_APP_TITLE
#define YAXO_APP_TITLE "Rilo Yaxo3"
#endif

namespace yx::app {
namespace {

// The running program's parts, made in the order they depend on each other and destroyed in
// the reverse order. A part that plugs into one made before it keeps the connection as a
// member declared after both, so it is unplugged before either goes: nothing is unbound by
// hand.
class Program {
  public:
    Program(const sys::ProgramOptions& o, const ProgramParts& parts, const ProgramHooks& hooks)
        : hooks_(hooks),
          parts_(complete(parts)),
          configured_(configure(k_, o)),
          mainWindow_([this] { ui::UnloadHandler(k_); }, [this] { ui::EndeMeldung(k_, 0); }),
          mainWindowSeat_(k_.mainWindow.seat(mainWindow_)),
          soundSeat_(k_.soundSvc.seat(sound_)),
          tables_(&k_.parameterStores.MixParameter, k_.config.ed),
          tablesSeat_(k_.tableSet.seat(tables_)),
          pages_(pageBinding(k_, tables_)),
          pagesSeat_(k_.pages.seat(*pages_)),
          dialogLibrary_(dialogLibrary()),
          dialogControl_(dialogBinding()),
          texts_(textBinding(k_, *pages_, *dialogLibrary_)),
          textsSeat_(k_.texts.seat(*texts_)),
          sampleList_(k_, tables_, *pages_),
          windows_(k_, tables_, sampleList_, *pages_),
          player_(playbackBinding({k_, tables_, *pages_, sampleList_, *dialogLibrary_, *dialogControl_,
                                   windows_.progressWindow()})),
          playerSeat_(k_.playbackServices.seat(*player_)),
          // The arranger view; its drag picture and frame are made once the engine has started,
          // when the main window exists.
          arranger_(arrangerWiring(k_, tables_, *pages_, sampleList_, *player_)),
          engine_(engineBinding([this] { player_->PlaybackStop(); },
                                [this] {
                                    player_->afterAInit();
                                    arranger_->createWindows();
                                })),
          engineSeat_(k_.engine.seat(*engine_)),
          mixCommands_(k_, tables_, *player_, *pages_, *arranger_, sampleList_,
                       parts_.mixDialogs(*dialogLibrary_, *dialogControl_), *dialogControl_),
          library_(libraryBinding(
              k_, tables_, sampleList_, *arranger_, [this](intptr_t routine) { return dialogLibrary_->VB_CallBack(routine); },
              &mixCommands_)),
          librarySeat_(k_.librarySvc.seat(*library_)),
          installation_(installationBinding(k_.config.ed)),
          installationSeat_(k_.installation.seat(*installation_)),
          sampleDrag_(k_, sampleList_, *pages_, *arranger_, *player_, mixCommands_, windows_),
          input_(InputParts{k_, tables_, tables_.context(), *pages_, sampleList_, *arranger_, windows_, mixCommands_,
                            sampleDrag_, *player_, *engine_, *dialogLibrary_, *dialogControl_}),
          commands_(commandBinding(input_, *pages_)),
          commandsSeat_(k_.commandSvc.seat(*commands_)),
          features_({k_.features, pages_->scene(), *player_, mixCommands_, input_.commands()}),
          // The later parts plugged into the earlier ones.
          startDrag_(sampleList_.startDrag.connect([this](int32_t tile) { sampleDrag_.SampiStarten(tile); })),
          renameWindow_(sampleList_.renameWindow.connect(
              [this](const std::string& text1, const std::string& text2, const std::string& label4) {
                  return windows_.rename(text1, text2, label4);
              })),
          debugWindow_(pages_->openDebugWindow.connect([this] { windows_.openDebugWindow(); })),
          dragStep_(player_->bindDragStep([this] { return sampleDrag_.timerStep(); })),
          sampleDragged_(player_->bindSampleDrag([this]() -> song::ui::SampleDrag& { return sampleDrag_.drag(); })),
          playerInput_(player_->bindInput([this]() -> InputBinding& { return input_; })),
          // The page engine reaches the player, the input's commands and the sample drag.
          playerToPages_(pages_->plugs().player.connect([this]() -> PlaybackBinding& { return *player_; })),
          inputToPages_(pages_->plugs().input.connect([this]() -> InputBinding& { return input_; })),
          sampiAus_(pages_->plugs().SampiAus.connect([this] { sampleDrag_.drag().SampiAus(); })),
          listCommands_(sampleList_.commands.connect(
              [this]() -> ui::commands::ObjectCommands& { return input_.commands(); })),
          sampiPressed_(pages_->drawing().sampiPressed.connect(
              [this](int32_t b, int32_t s, int32_t x, int32_t y) { sampleDrag_.Sampi_MouseDown(b, s, x, y); })),
          closeExternalDialog_(sampleDrag_.closeExternalDialog.connect([this] {
              ui::commands::ObjectCommands& c = input_.commands();
              if (!c.state.ExternerDialogOffen) return;
              c.state.ExternerDialogOffen = false;
              c.context().window.DLG_CloseExternal();
          })),
          // The main window's input: the mouse goes to the features first; what they leave,
          // and every drop, goes to the page routing and the object commands.
          mouse_(mainWindow_.routeMouse(
              [this](const core::MouseEvent& e) { return ui::MouseDown(k_, e) || input_.mouse(e); })),
          drops_(mainWindow_.routeDrops([this](const gui::DropData& d, bool dragOver) { return input_.drop(d, dragOver); })),
          // The key preview: keys and characters reach the keyboard routing before the
          // window's own steps; the keyboard routing offers each key to the features first.
          keyPreview_(mainWindow_.routeKeyPreview([this](int32_t& code, int32_t shift, bool character) {
              input_.keyPreview(code, shift, character);
          })) {
        // Observers a test subscribed; the program's own run has none.
        hooks.sampleList.notify(sampleList_);
        hooks.windows.notify(windows_);
        hooks.sampleDrag.notify(sampleDrag_);
        hooks.input.notify(input_);
        hooks.mixCommands.notify(mixCommands_);
        k_.onLoopPass = hooks.everyPass;
    }

    int run() {
        // The mix commands are made before the start, so a song service the composition left out
        // stops the start, named.
        mixCommands_.commands();
        hooks_.beforeStart.notify(k_);
        // Without a sound card nothing else moves the virtual device: a started song would
        // stand still. The pacer moves it in real time (a test's virtual clock moves it too).
        snd::VirtualPacer ownPacer;
        snd::VirtualPacer& pacer = hooks_.pacer ? *hooks_.pacer : ownPacer;
        const bool paced = snd::selectedBackend() == snd::BackendKind::Virtual && pacer.start();
        const int rc = ui::Main(k_);
        // A quit that arrives while the sound starts runs the shut-down before the engine is
        // ready, and that shut-down leaves the engine alone: it is ended here, while the
        // services it uses still live, never from its library's unload at process exit.
        k_.engine->AEnd();
        // A start jingle still sounding (or finished but holding its device) is let go, so
        // the sound device is free when the program ends.
        k_.soundSvc->stopAll();
        if (paced) pacer.stop();
        hooks_.afterRun.notify(k_);
        return rc;
    }

  private:
    // The caller's parts, refused before anything is made when one is missing.
    static const ProgramParts& complete(const ProgramParts& parts) {
        kit::requireHook(parts.mixDialogs, "ProgramParts", "mixDialogs");
        return parts;
    }
    // The command line's part of the configuration, before any part is made.
    static bool configure(ui::StartContext& k, const sys::ProgramOptions& o) {
        k.config.ApplicationTitle = o.title ? *o.title : YAXO_APP_TITLE;
        // The start procedure chooses the edition from the title again; the parts need it now.
        k.config.ed = ui::ChooseEdition(k.config.ApplicationTitle);
        k.config.Kommandozeile = o.commandLine;
        k.config.QuitAfterMs = o.quitAfterMs;
        k.config.InstanceName = sys::instanceNameFor(sys::configuredRoot());
        k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
        return true;
    }

    const ProgramHooks& hooks_;
    const ProgramParts& parts_;
    ui::StartContext k_;
    [[maybe_unused]] const bool configured_;
    ui::GuiWindow mainWindow_;
    ui::SystemSound sound_;
    core::Connection mainWindowSeat_, soundSeat_;
    SongTables tables_;
    core::Connection tablesSeat_;
    std::unique_ptr<PageBinding> pages_;
    core::Connection pagesSeat_;
    std::unique_ptr<DialogLibrary> dialogLibrary_;
    std::unique_ptr<HostedDialogControl> dialogControl_;
    std::unique_ptr<TextBinding> texts_;
    core::Connection textsSeat_;
    SampleListBinding sampleList_;
    WindowsBinding windows_;
    std::unique_ptr<PlaybackBinding> player_;
    core::Connection playerSeat_;
    std::unique_ptr<ArrangerWiring> arranger_;
    std::unique_ptr<ui::EngineServices> engine_;
    core::Connection engineSeat_;
    MixCommandsBinding mixCommands_;
    std::unique_ptr<ui::LibraryServices> library_;
    core::Connection librarySeat_;
    std::unique_ptr<ui::InstallationServices> installation_;
    core::Connection installationSeat_;
    SampleDragBinding sampleDrag_;
    InputBinding input_;
    std::unique_ptr<ui::CommandServices> commands_;
    core::Connection commandsSeat_;
    FeatureList features_;
    core::Connection startDrag_, renameWindow_, debugWindow_, dragStep_, sampleDragged_, playerInput_, playerToPages_,
        inputToPages_, sampiAus_, listCommands_, sampiPressed_, closeExternalDialog_;
    core::Connection mouse_, drops_, keyPreview_;
};

// The program put together and run; a part built without one of its hooks stops it before
// the start, named.
int composeAndRun(const sys::ProgramOptions& o, const ProgramParts& parts, const ProgramHooks& hooks) {
    std::optional<Program> program;
    try {
        program.emplace(o, parts, hooks);
    } catch (const kit::UnboundHook& gap) {
        sys::debugLog(std::string("start: the program is incomplete: ") + gap.what());
        std::fprintf(stderr, "r_yaxo3d: the program is incomplete: %s\n", gap.what());
        return 1;
    }
    return program->run();
}

}  // namespace

ProgramParts ownParts() {
    return {.mixDialogs = [](DialogLibrary& own, HostedDialogControl& ownControl) {
        return MixDialogs{own, ownControl};
    }};
}

int runProgram(const std::vector<std::string>& arguments, const ProgramHooks& hooks) {
    return runProgram(arguments, ownParts(), hooks);
}

int runProgram(const std::vector<std::string>& arguments, const ProgramParts& parts, const ProgramHooks& hooks) {
    const sys::ProgramOptions o = sys::readProgramOptions(arguments);
    if (!o.error.empty()) {
        std::fprintf(stderr, "r_yaxo3d: %s\n%s", o.error.c_str(), sys::programUsage());
        return 2;
    }
    std::optional<std::string> rootFolder =
        o.rootFolder ? o.rootFolder : sys::rootFromProgramFolder(sys::executableFolder());
    if (!rootFolder) {
        std::fprintf(stderr, "r_yaxo3d: the program is not in <root>/Yaxo/Yaxo/ and no --root was given\n%s",
                     sys::programUsage());
        return 2;
    }
    // SIGTERM, SIGHUP and SIGINT end the session: the windows layer's quit closes open boxes
    // and the main loop runs the shut-down without a question. Taken before SDL starts.
    sys::SessionEndSignals sessionEnd([](int) { gui::postQuitMessage(0); }, {.exitAtOnce = hooks.exitAtOnce});
    // The platform layers are shared libraries, one per process: every library loaded later
    // uses this path service and this backend choice. Only programs started from here are
    // other processes; they inherit the root and the mode through the environment.
    setenv("YX_ROOT", rootFolder->c_str(), 1);
    if (o.headless) setenv("YX_HEADLESS", "1", 1);
    if (!sys::configureRoot(*rootFolder)) {
        std::fprintf(stderr, "r_yaxo3d: cannot use %s as the root\n%s", rootFolder->c_str(), sys::programUsage());
        return 2;
    }
    if (o.libraryRoot && !sys::mapDrive('d', *o.libraryRoot, sys::DriveType::CdRom)) {
        std::fprintf(stderr, "r_yaxo3d: cannot use %s as the library root\n", o.libraryRoot->c_str());
        return 2;
    }
    if (o.headless) {
        sys::setHeadless(true);
        snd::selectBackend(snd::BackendKind::Virtual);
    }
    if (!gui::initialize(o.headless ? gui::BackendKind::Headless : gui::BackendKind::Auto)) {
        std::fprintf(stderr, "r_yaxo3d: no window can be opened\n");
        return 1;
    }
    if (gui::isHeadless()) gui::headless::setScreenSize(1280, 1024);
    // The program's dialogs wear its own colours and font.
    const gui::widgets::Look previousLook = gui::widgets::look();
    gui::widgets::setLook(ui::windows::programLook());

    const int rc = composeAndRun(o, parts, hooks);
    gui::widgets::setLook(previousLook);
    gui::shutdown();
    return rc;
}

}  // namespace yx::app
