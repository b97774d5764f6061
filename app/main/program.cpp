// The composition root: reads the program's own options, maps the root, picks the windows
// and sound backends, binds the seams that have landed and runs the start procedure.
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
#include "app/main/dialog_library.h"
#include "app/main/arranger_wiring.h"
#include "app/main/controls_binding.h"
#include "app/main/engine_binding.h"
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
#include "app/ui/start/gui_window.h"
#include "app/ui/start/options.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/session_end.h"

#ifndef YAXO_APP_TITLE
#define YAXO_APP_TITLE "Rilo Yaxo3"
#endif

namespace yx::app {

int runProgram(const std::vector<std::string>& arguments, const ProgramHooks& hooks) {
    const ui::Options o = ui::ReadOptions(arguments);
    if (!o.error.empty()) {
        std::fprintf(stderr, "r_yaxo3d: %s\n%s", o.error.c_str(), ui::Call());
        return 2;
    }
    std::optional<std::string> rootFolder = o.rootFolder ? o.rootFolder : ui::RootFromProgramFolder(ui::ExecutableFolder());
    if (!rootFolder) {
        std::fprintf(stderr, "r_yaxo3d: the program is not in <root>/Yaxo/Yaxo/ and no --root was given\n%s",
                     ui::Call());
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
        std::fprintf(stderr, "r_yaxo3d: cannot use %s as the root\n%s", rootFolder->c_str(), ui::Call());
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

    int rc = 0;
    {
        ui::StartContext k;
        k.config.ApplicationTitle = o.titel ? *o.titel : YAXO_APP_TITLE;
        k.config.Kommandozeile = o.kommandozeile;
        k.config.QuitAfterMs = o.quitAfterMs;
        k.config.InstanceName = ui::InstanceNameFor(sys::configuredRoot());
        k.config.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
        auto window = std::make_unique<ui::GuiWindow>([&k] { ui::UnloadHandler(k); }, [&k] { ui::EndeMeldung(k, 0); });
        ui::GuiWindow& mainWindow = *window;
        k.mainWindow = std::move(window);
        k.soundSvc = std::make_unique<ui::SystemSound>();
        // The composition root owns the song tables (and through them the song context) and
        // the playback binding (and through it the player); the bindings get references.
        app::SongTables& songTables = app::installSongTables(k);
        auto playback = app::playbackBinding(k, songTables);
        app::PlaybackBinding& player = *playback;
        k.playbackServices = std::move(playback);
        k.engine = app::engineBinding([&player] { player.afterAInit(); });
        // The mix commands and the arranger's editing; the start loads its start mix with them.
        app::MixCommandsBinding mixCommands(k, songTables, player);
        auto library = app::libraryBinding(k, songTables,
                                           [&mixCommands](const std::string& file) { return mixCommands.loadStartMix(file); });
        app::LibraryBinding& libraryTables = *library;
        k.librarySvc = std::move(library);
        // The sample list: rebuilt, sorted and redrawn where the player asks for a new list.
        app::SampleListBinding sampleList(k, songTables);
        player.bindSampleListNew([&sampleList] { sampleList.SampleListeNeu(); });
        if (hooks.sampleList) hooks.sampleList(sampleList);
        libraryTables.setSampleList(&sampleList);
        mixCommands.setSampleList(&sampleList);
        k.installation = app::installationBinding(k.config.ed);
        // The page tables: the start-up reads them, the language texts give them help texts.
        auto pages = app::pageBinding(k, songTables);
        app::PageBinding& pageTables = *pages;
        k.seiten = std::move(pages);
        // The tool switch places its forms over elements and switches the scratch page.
        player.tools().bindPages({[&pageTables](int32_t onr) {
                                      const ui::pages::ElementEintrag* e = pageTables.pages().element(onr);
                                      return e ? playback::PixelRect{e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe()}
                                               : playback::PixelRect{};
                                  },
                                  [&pageTables](int32_t bit, bool shown) {
                                      if (shown) pageTables.scene().SPlus(bit);
                                      else pageTables.scene().SMinus(bit);
                                  }});
        // The sliders, meters, pan knobs and cursor line, made with the player at AInit.
        player.bindControls([&k, &pageTables](app::ControlsParts parts) {
            auto controls = app::controlsBinding(k, parts);
            controls->bindPages(&pageTables);
            return controls;
        });
        auto texts = app::textBinding(k);
        texts->setElements(&pageTables);
        // The dialog library for the song side; the language file's "DLG" keys go to it.
        auto dialogLib = app::dialogLibrary();
        texts->setDialogTexts(dialogLib.get());
        libraryTables.setDialogCallback([&dialogLib](intptr_t routine) { return dialogLib->VB_CallBack(routine); });
        player.bindDialogLibrary(dialogLib.get());
        k.texts = std::move(texts);
        // The main window's input: keys and mouse go to the features first; what they leave,
        // and every drop, goes to the page routing and the object commands.
        sampleList.pageShown = [&pageTables](int32_t bit) { return pageTables.scene().SeiteAktiv(bit); };
        sampleList.bindPages(&pageTables);
        // The arranger view (made by the player at the first AInit) on the page and the list.
        auto arranger = app::arrangerWiring(k, pageTables, sampleList, [&player] { return player.arranger(); });
        libraryTables.setArranger(arranger.get());
        arranger->mixName = [&mixCommands] {
            song::ui::MixCommands* c = mixCommands.commands();
            return c ? c->MixName : std::string();
        };
        // The small windows: the drag window, help, the disk and web menus, the tempo dialog,
        // the progress window and the debug window.
        app::WindowsBinding windows(k, songTables, sampleList, pageTables);
        pageTables.openDebugWindow = [&windows] { windows.openDebugWindow(); };
        sampleList.renameWindow = [&windows](const std::string& text1, const std::string& text2,
                                             const std::string& label4) { return windows.rename(text1, text2, label4); };
        player.bindProgressWindow(&windows.progressWindow());
        if (hooks.windows) hooks.windows(windows);
        auto input = app::inputBinding(k, songTables, pageTables, sampleList, arranger.get());
        input->setWindows(&windows);
        mainWindow.routeInput([&k](const core::KeyEvent& e) { return ui::KeyDown(k, e); },
                              [&k, &input](const core::MouseEvent& e) { return ui::MouseDown(k, e) || input->mouse(e); });
        mainWindow.routeDrops([&input](const gui::DropData& d, bool dragOver) { return input->drop(d, dragOver); });
        // The key preview: keys and characters reach the keyboard routing before the window's own steps.
        mainWindow.routeKeyPreview([&input](int32_t& code, int32_t shift, bool character) {
            input->keyPreview(code, shift, character);
        });
        input->setMixCommands(&mixCommands);
        // The sample drag: list presses arm it, the routing moves and drops it, the timer
        // finds the group button and pad under it, and the drag window's drops are imported
        // (web addresses through the download form).
        app::SampleDragBinding sampleDrag(k, sampleList, pageTables, *arranger, player);
        sampleDrag.attachTo(windows);
        sampleDrag.downloadFromWeb = [&player](const std::string& url, const std::string& folder) {
            playback::DownloadForm* form = player.media() ? player.media()->download() : nullptr;
            return form ? form->downloadFromWeb(url, folder) : std::string();
        };
        sampleList.startDrag = [&sampleDrag](int32_t tile) { sampleDrag.SampiStarten(tile); };
        player.bindDragStep([&sampleDrag] { return sampleDrag.timerStep(); });
        // The timer's group blink: a group page without a chosen group button gets the
        // current group's (the start's first pass chooses the start group), and the chosen
        // button blinks from its activation on.
        // Lit in its second active look, at the next step in the editions with the fastest redraw.
        player.bindPageLooks({[&pageTables] { pageTables.scene().reactivateGroup(); },
                              [&pageTables] { return pageTables.scene().state().BlinkStart; },
                              [&k, &pageTables](int32_t onr) {
                                  const core::Edition& ed = k.config.ed;
                                  if (ed.Vimsa() || ed.Kolbo() || ed.Special() || ed.Rilo4())
                                      pageTables.drawing().Plotaktiv2superschnell(onr);
                                  else
                                      pageTables.drawing().Plotaktiv2(onr);
                              }});
        input->setSampleDrag(&sampleDrag);
        // Presses on the picture box Sampi (the info picture) reach the drag's own handler.
        pageTables.drawing().sampiPressed = [&sampleDrag](int32_t b, int32_t s, int32_t x, int32_t y) {
            sampleDrag.Sampi_MouseDown(b, s, x, y);
        };
        sampleDrag.closeExternalDialog = [&input] {
            ui::commands::ObjectCommands* c = input->commands();
            if (!c || !c->state.ExternerDialogOffen) return;
            c->state.ExternerDialogOffen = false;
            c->context().window.DLG_CloseExternal();
        };
        sampleDrag.setMixCommands(&mixCommands);
        if (hooks.sampleDrag) hooks.sampleDrag(sampleDrag);
        if (hooks.input) hooks.input(*input);
        k.commandSvc = app::commandBinding(*input, pageTables);
        // The one dialog control of the program, for the song side's open command.
        auto dialogControl = app::dialogBinding();
        player.bindDialogControl(dialogControl.get());
        // The dialogs the open and save-as commands use (each may be missing from the build).
        song::DialogLibrary* mixDialogLibrary = nullptr;
        song::DialogControl* mixDialogControl = nullptr;
        mixDialogLibrary = dialogLib.get();
        mixDialogControl = dialogControl.get();
        mixCommands.setDialogs(mixDialogLibrary, mixDialogControl);
        if (hooks.mixCommands) hooks.mixCommands(mixCommands);
        k.onLoopPass = hooks.everyPass;
        if (hooks.beforeStart) hooks.beforeStart(k);
        // Without a sound card nothing else moves the virtual device: a started song would
        // stand still. The pacer moves it in real time (a test's virtual clock moves it too).
        snd::VirtualPacer ownPacer;
        snd::VirtualPacer& pacer = hooks.pacer ? *hooks.pacer : ownPacer;
        const bool paced = snd::selectedBackend() == snd::BackendKind::Virtual && pacer.start();
        rc = ui::Main(k);
        // A start jingle still sounding (or finished but holding its device) is let go, so
        // the sound device is free when the program ends.
        if (k.soundSvc) k.soundSvc->stopAll();
        if (paced) pacer.stop();
        if (hooks.afterRun) hooks.afterRun(k);
        player.bindSampleListNew({});  // the list goes before the player
        player.bindDragStep({});       // the drag goes before the player
        player.bindPageLooks({});      // the pages go before the player
        sampleList.startDrag = {};
        sampleList.renameWindow = {};
        player.tools().bindPages({});  // the pages go before the player
        player.bindDialogLibrary(nullptr);
        player.bindDialogControl(nullptr);
        if (app::MediaForms* media = player.media()) media->bindDialogControl(nullptr);
        mainWindow.routeInput({}, {});  // the routing goes before the window
        mainWindow.routeDrops({});
        mainWindow.routeKeyPreview({});
        libraryTables.setSampleList(nullptr);
        sampleList.bindPages(nullptr);
        libraryTables.setArranger(nullptr);
        libraryTables.setDialogCallback({});
        pageTables.openDebugWindow = {};
        pageTables.drawing().sampiPressed = {};
    }
    gui::shutdown();
    return rc;
}

}  // namespace yx::app
