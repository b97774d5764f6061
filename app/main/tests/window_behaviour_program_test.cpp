// How the running program's windows behave, headless on a copy of the stage: the list
// tile's context menu names its commands, the sliders show their values after the start
// and after a load, the open, save and
// import dialogs start in the user's folders, and the first Esc after the visualiser's full
// screen only ends that.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/input_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/song/arranger_editing.h"
#include "app/song/mix_file.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// The character codes Ctrl+O and Ctrl+S produce (the letter's code less 64, e.g. 'O' is 79, giving
// 15). They go through keyPreview as characters, with no shift.
constexpr int32_t kCtrlO = 15, kCtrlS = 19;

// Runs the program on a fresh copy; `started` runs once on its thread when the start is done.
// Returns the failure text ("" when the run went through).
std::string runOnce(testing::StageCopy& stage, ProgramHooks hooks, const std::function<void(ui::StartContext&)>& started,
                    const std::vector<std::string>& options = {}) {
    // everyPass fires on every pass of the program, so this flag keeps `started` to a single call.
    bool done = false;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // Passes before the start is finished are skipped, so `started` always sees a finished
        // start.
        if (done || !k.startup.StartFertig) return;
        done = true;
        started(k);
        // A failed ASSERT inside `started` only returns from `started`. Schluss still ends the
        // program, and gtest keeps that failure.
        ui::Schluss(k);
    });
    // A non-zero exit is reported first, even if the start did finish.
    if (stage.run(hooks, options) != 0) return "the program did not end normally";
    // If `done` is still false, the program ended before any pass saw a finished start.
    return done ? std::string() : "the start did not finish";
}

class WindowBehaviour : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied()) << stage.root();
        // Every test here works on the running program's start page after the start mix was
        // loaded, so a stage without the generated demo library is skipped instead of failed.
        if (!fs::exists(fs::path(stage.root()) / "mix" / "Start.mix")) GTEST_SKIP() << "the demo library is not generated";
    }
    testing::StageCopy stage;
};

TEST_F(WindowBehaviour, AListTilesContextMenuNamesItsCommands) {
    ProgramHooks hooks;
    InputBinding* input = nullptr;
    SampleListBinding* list = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    hooks.sampleList.subscribe([&](SampleListBinding& b) { list = &b; });
    std::vector<gui::MenuItem> shown;
    const std::string failure = runOnce(stage, hooks, [&](ui::StartContext& k) {
        song::ui::SampleList* l = list ? &list->list() : nullptr;
        ASSERT_TRUE(l && input);
        ASSERT_GT(l->KachelAnzahl, 0) << "no tile on the start page";
        // This drops menus recorded earlier, so `shownMenus` holds only what this click opened.
        gui::headless::clearRecords();
        core::MouseEvent e;
        // Tile coordinates are page-relative, so the layout's offset is added. The extra 5 pixels
        // put the click inside the first tile rather than on its corner.
        e.x = k.config.layout.LayoutX + l->KachelX[0] + 5;
        e.y = k.config.layout.LayoutY + l->KachelY[0] + 5;
        // A right-button press (button 2, held 2) followed by the same event as a release with
        // nothing held. The menu comes from this press and release pair.
        e.button = 2;
        e.held = 2;
        input->mouse(e);
        e.down = false;
        e.held = 0;
        input->mouse(e);
        const auto menus = gui::headless::shownMenus();
        ASSERT_EQ(menus.size(), 1u) << "a right click on a tile shows its menu";
        shown = menus.front();
    });
    ASSERT_EQ(failure, "");
    std::vector<std::string> captions;
    for (const gui::MenuItem& m : shown) captions.push_back(m.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Sort by import order", "Sort by name", "Sort by length"}));
    ASSERT_FALSE(shown.empty());
    // Only the first item, import order, is checked here.
    EXPECT_TRUE(shown.front().checked) << "the list is sorted by import order at start";
}

TEST_F(WindowBehaviour, SlidersShowTheirValuesAfterTheStartAndAfterALoad) {
    ProgramHooks hooks;
    MixCommandsBinding* mixes = nullptr;
    hooks.mixCommands.subscribe([&](MixCommandsBinding& m) { mixes = &m; });
    struct Knob {
        // The two defaults differ, so a knob that was never read fails the shown == value checks.
        int32_t shown = -1, value = -2;
    };
    Knob master, tempoAtStart, tempoLoaded;
    // Another distinct default, so neither `tempoLoaded` field can match it by accident.
    int32_t wanted = -3;
    const std::string failure = runOnce(stage, hooks, [&](ui::StartContext& k) {
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        ui::widgets::Grafik_FX* widgets = &k.pages->widgetObject();
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        song::ui::MixCommands* commands = mixes ? &mixes->commands() : nullptr;
        ASSERT_TRUE(pages && widgets && tables && commands);
        // What the knob shows (the value it reads back) beside the element's value.
        auto knob = [&](int32_t onr) {
            // ReglerNr counts from 1 and 0 means the element has no slider. A missing slider gives
            // shown -1, and a missing element gives value -2.
            const ui::pages::ElementEintrag* e = pages->pages().elements().at(onr);
            return Knob{e && e->ReglerNr > 0 ? widgets->ReglerGetWert(e->ReglerNr - 1) : -1, e ? e->Wert : -2};
        };
        master = knob(core::elementNumber(core::Element::MasterVolume));
        tempoAtStart = knob(core::elementNumber(core::Element::TempoSlider));
        // The start mix again at 150 BPM, loaded as a user opens it.
        song::SongContext& s = tables->context();
        // The tempo is changed in the loaded song and written as a new mix. Loading that file must
        // then move the tempo slider.
        s.Header.Tempo = 150;
        ASSERT_TRUE(song::MixDateiSchreiben(s, "c:\\mix\\Faster.mix", 0));
        // The slider value expected for 150 BPM under this edition's base tempo, worked out with
        // the same mapping the program uses.
        wanted = song::tempoMapping(150, k.config.ed.BasisTempo).s;
        ASSERT_TRUE(commands->loadFile("c:\\mix\\Faster.mix"));
        tempoLoaded = knob(core::elementNumber(core::Element::TempoSlider));
    });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(master.shown, master.value) << "the master volume's knob";
    EXPECT_GT(master.value, 0);
    EXPECT_EQ(tempoAtStart.shown, tempoAtStart.value) << "the tempo knob at start";
    EXPECT_EQ(tempoLoaded.value, wanted);
    EXPECT_EQ(tempoLoaded.shown, wanted) << "the tempo knob after a load";
}

TEST_F(WindowBehaviour, OpenAndSaveStartInTheMixFolderAndImportInTheLastImportFolderElseAtHome) {
    // The user's home, as the desktop gives it.
    const fs::path home = fs::path(stage.root()) / "home-of-the-user";
    fs::create_directories(home / "Music");
    const char* oldHome = std::getenv("HOME");
    // The old HOME is copied now, because the pointer getenv returned may not survive setenv.
    const std::string keptHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    std::vector<std::string> folders;
    // Each dialog in this script records the folder it opens in and is then cancelled, so nothing
    // is opened or saved.
    auto lookAndCancel = [&] {
        return std::vector<filedialog::Step>{
            filedialog::Step::look([&](filedialog::Dialog& d) { folders.push_back(d.folder()); }), filedialog::Step::cancel()};
    };
    ProgramHooks hooks;
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    std::string mixFolder, homeFolder;
    const std::string failure = runOnce(stage, hooks, [&](ui::StartContext& k) {
        ASSERT_TRUE(input);
        mixFolder = sys::withTrailingBackslash(k.config.MixOrdner);
        homeFolder = sys::homeFolder();
        // The scripted backend is set only after the start, so any dialog during the start is not
        // scripted.
        filedialog::setBackend(script);
        auto key = [&](int32_t code, int32_t shift, bool character) { input->keyPreview(code, shift, character); };
        // Each script is queued before its key, because the key opens the dialog synchronously
        // within keyPreview.
        script->expect(lookAndCancel());
        key(kCtrlO, 0, true);
        script->expect(lookAndCancel());
        key(kCtrlS, 0, true);
        // The first import starts at home; the user imports a sound from Music.
        const std::vector<int16_t> sound(302400, 1000);  // two bars of stereo
        ASSERT_TRUE(snd::saveWave(homeFolder + "Music\\tone.wav", sound, 44100, 2));
        // This import is confirmed from Music, so Music becomes the last import folder that the
        // next import must start in.
        script->expect({filedialog::Step::look([&](filedialog::Dialog& d) { folders.push_back(d.folder()); }),
                        filedialog::Step::changeFolder("Music"), filedialog::Step::select({"tone.wav"}),
                        filedialog::Step::ok()});
        key('I', 2, false);
        script->expect(lookAndCancel());
        key('I', 2, false);
        // The backend is cleared so later dialogs do not run against a script that has ended.
        filedialog::setBackend(nullptr);
    });
    // HOME is restored, or unset if it had none, before any ASSERT below can leave the test.
    if (oldHome) setenv("HOME", keptHome.c_str(), 1);
    else unsetenv("HOME");
    ASSERT_EQ(failure, "");
    // Four folders are recorded, in order: open, save, the first import and the second import.
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_TRUE(kit::equalText(folders[0], mixFolder)) << "open: " << folders[0];
    EXPECT_TRUE(kit::equalText(folders[1], mixFolder)) << "save: " << folders[1];
    EXPECT_TRUE(kit::equalText(folders[2], homeFolder)) << "first import: " << folders[2];
    EXPECT_TRUE(kit::equalText(folders[3], homeFolder + "Music\\")) << "second import: " << folders[3];
}

TEST_F(WindowBehaviour, TheFirstEscapeAfterTheVisualisersFullScreenOnlyEndsThat) {
    ProgramHooks hooks;
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    testing::BoxAnswers boxes;
    // The value 99 is a sentinel that shows whether the counts were ever taken.
    size_t askedAfterFirst = 99, askedAfterSecond = 99;
    const std::string failure = runOnce(stage, hooks, [&](ui::StartContext&) {
        ASSERT_TRUE(input);
        // The visualiser is shown first, then switched to full screen, as through its two buttons.
        input->commands().OKlick(core::elementNumber(core::Element::VisualiserButton));
        input->commands().OKlick(core::elementNumber(core::Element::VisualiserFullScreen));
        // If a quit question appears, this Esc answers it, and `answered()` counts each box that
        // was answered.
        boxes.answerNext(gui::VK_ESCAPE);  // No, should the quit question come
        int32_t esc = gui::VK_ESCAPE;
        input->keyPreview(esc, 0, false);
        askedAfterFirst = boxes.answered().size();
        // The code is set again because keyPreview takes it as a variable, so the second press
        // sends Esc again.
        esc = gui::VK_ESCAPE;
        input->keyPreview(esc, 0, false);
        askedAfterSecond = boxes.answered().size();
    });
    ASSERT_EQ(failure, "");
    EXPECT_EQ(askedAfterFirst, 0u) << "the first Esc after the full screen asked to quit";
    EXPECT_EQ(askedAfterSecond, 1u) << "the next Esc asks as ever";
}

}  // namespace
}  // namespace yx::app
