// The mix commands and the arranger's editing in the running program, on a copy of the
// stage: the start mix comes in through MixLaden("start"); a band selection, Ctrl+C, Ctrl+V
// at the cursor bar, Ctrl+S to a new name with samples, Ctrl+O of the saved file, a drag of
// the selection and Ctrl+Z, Delete and Ctrl+N answered Yes, through the program's own key
// routing and arranger view. The save and open dialogs are the scripted stand-ins; the
// questions are answered in the program's own message box.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/text_slots.h"
#include "app/main/arranger_binding.h"
#include "app/main/input_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/main/tests/playback_reach.h"
#include "app/song/arranger_editing.h"
#include "app/song/file_dialogs.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_editing_commands.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/tests/view_geometry.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "app/song/testing/fake_dialogs.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

using Layout = std::vector<std::vector<song::Platzierung>>;

Layout layoutOf(const song::SongContext& s) {
    Layout l(static_cast<size_t>(s.ed().LetzteSpur) + 1);
    for (int32_t t = 0; t <= s.ed().LetzteSpur; ++t)
        for (int32_t i = 0; i < s.Spuren[t].Anzahl; ++i) {
            song::Platzierung p = s.Spuren[t].Slots[i];
            p.Markiert = false;
            l[static_cast<size_t>(t)].push_back(p);
        }
    return l;
}



size_t placements(const song::SongContext& s) {
    size_t n = 0;
    for (int32_t t = 0; t <= s.ed().LetzteSpur; ++t) n += static_cast<size_t>(s.Spuren[t].Anzahl);
    return n;
}

// The arranger's geometry as the page engine gives it: rows from (100, 50), 20 px high with
// 4 px between, 32 px per bar, the drum row at y 450; the drawing goes to memory surfaces.
struct Surfaces {
    gdi::HDC target = gdi::createSurfaceDC(gdi::makeSurface(1280, 600, 32));
    gdi::HDC background = gdi::createSurfaceDC(gdi::makeSurface(1280, 600, 32));
    gdi::HDC tile = gdi::createSurfaceDC(gdi::makeSurface(4096, 64, 32));
    ~Surfaces() {
        gdi::deleteDC(target);
        gdi::deleteDC(background);
        gdi::deleteDC(tile);
    }
    // The arranger tests' geometry; the binding brings its own drag picture and frame.
    song::ui::SpurenAnsicht record() const {
        return song::ui::testing::testGeometry(nullptr, nullptr, tile, target, background);
    }
};

// How long a run may take before it counts as stuck.
constexpr auto kRunPatience = std::chrono::seconds(120);

// The staged program put together with the scripted save and open dialogs in its mix
// commands, and the key routing the tests type into.

class MixCommandsProgram : public testing::StagedProgram {
  public:
    MixCommandsProgram() : StagedProgram(Needs::DemoLibrary) {
        hooks.input.subscribe([this](InputBinding& in) { input = &in; });
        hooks.mixCommands.subscribe([this](MixCommandsBinding& m) { mixes = &m; });
    }

  protected:
    song::FakeDialogLibrary saveDialog;
    song::FakeDialogControl openDialog;
    const ProgramParts parts = testing::partsWithMixDialogs(saveDialog, openDialog);
    MixCommandsBinding* mixes = nullptr;
    InputBinding* input = nullptr;
};

// A program put together without the dialogs its mix commands open does not start: it ends
// with exit code 1 naming the missing part, and nothing of the start runs.
TEST_F(MixCommandsProgram, ACompositionWithoutItsDialogsDoesNotStartAndNamesThem) {
    ProgramParts withoutDialogs = ownParts();
    withoutDialogs.mixDialogs = nullptr;
    bool started = false;
    hooks.beforeStart.subscribe([&started](ui::StartContext&) { started = true; });
    // A start that is not refused ends at its first pass.
    hooks.everyPass.subscribe([](ui::StartContext& k) { ui::Schluss(k); });

    ::testing::internal::CaptureStderr();
    const int rc = stage.run(withoutDialogs, hooks);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(said.find("ProgramParts.mixDialogs"), std::string::npos) << said;
    EXPECT_FALSE(started);
    EXPECT_EQ(mixes, nullptr) << "the mix commands were made without their dialogs";
}

TEST_F(MixCommandsProgram, EditSaveOpenDragAndUndo) {
    Surfaces surfaces;
    testing::BoxAnswers boxes;
    testing::RunEnd end(kRunPatience);

    hooks.beforeStart.subscribe([](ui::StartContext&) { gui::headless::clearRecords(); });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "before the first step") || !k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        song::ui::MixCommands* commands = mixes ? &mixes->commands() : nullptr;
        song::ArrangerEditor* editor = mixes ? &mixes->editor() : nullptr;
        song::ui::ArrangerEditingCommands* editing = mixes ? &mixes->editing() : nullptr;
        if (!arranger || !tables || !commands || !editor || !editing || !input) {
            return end(k, "the program's arranger, song or commands are missing");
        }
        song::SongContext& s = tables->context();
        auto key = [&](int32_t code, bool character) {
            int32_t c = code;
            input->keyPreview(c, 0, character);
        };
        // The first failure ends the run (a later step could wait on a question nobody answers).
        auto check = [&](bool ok, const std::string& what) {
            if (!ok) throw std::runtime_error(what);
        };
        try {

        // The song at start is the start mix: reading the file again changes nothing.
        {
            const std::string loaded = commands->LadeDatei;
            check(commands->MixName == "Start.mix", "start mix name " + commands->MixName);
            check(!s.MixGeaendert, "the start mix is marked changed");
            const Layout atStart = layoutOf(s);
            const song::ReadResult r = song::MixDateiLesen(s, loaded, sys::folderOf(loaded));
            check(r.status == song::ReadStatus::Complete, "Start.mix does not read again");
            check(layoutOf(s) == atStart, "the song at start is not " + loaded);
            check(placements(s) >= 2, "the start mix has fewer than two placements");
        }
        // The view as the page engine sets it up.
        if (arranger->view().trackView().ZeilenHoehe == 0) {
            arranger->createWindows(k.mainWindow->handle());
            arranger->SpurenAnsichtInit(surfaces.record());
        }
        const song::ArrangerGeometry g = editing->geometry();

        // A band over the first two placements of the first track that has two.
        int32_t track = -1;
        for (int32_t t = 0; t < 16 && track < 0; ++t)
            if (s.Spuren[t].Anzahl >= 2) track = t;
        check(track >= 0, "no track with two placements in the first rows");
        const int32_t first = s.Spuren[track].Slots[0].Pos, second = s.Spuren[track].Slots[1].Pos;
        const auto xOf = [&](int32_t tick) { return g.UrsprungX + static_cast<int32_t>((tick - g.T) * g.p); };
        const int32_t rowY = g.UrsprungY + track * (g.ZeilenHoehe + g.ZeilenAbstand) + 5;
        editor->AuswahlAufheben();
        editing->MarkierenImRechteck(xOf(first), rowY, xOf(second), rowY + 5, true);
        check(s.Spuren[track].Slots[0].Markiert && s.Spuren[track].Slots[1].Markiert,
              "the band did not mark both placements");

        key(3, true);  // Ctrl+C
        arranger->view().setCursorBar(10);
        const int32_t offset = input->commands().context().view.CursorTakt() * song::kTicksPerBar;
        key(22, true);  // Ctrl+V
        check(s.PlatzierungGenau(track, ((offset + 4) & ~7)) >= 0, "the paste did not land at the cursor bar");
        const Layout edited = layoutOf(s);

        // Ctrl+S to a new name, with samples; store B goes into the file.
        k.parameterStores.SetMixParameter("EditTest", "7");
        saveDialog.reply = "";
        saveDialog.outcome = "c:\\mix\\edited";
        saveDialog.mitSamples = -1;
        key(19, true);
        check(sys::fileExists("c:\\mix\\edited.mix"), "Ctrl+S wrote nothing");
        check(commands->MixName == "edited.mix", "the saved song's name " + commands->MixName);

        // Ctrl+O of the saved file (the song is unchanged, so nothing is asked): the edited
        // song and its store come back.
        k.parameterStores.SetMixParameter("EditTest", "8");
        openDialog.chosenItem = {"c:\\mix\\edited.mix"};
        openDialog.MixFileIsSelected = [&](const std::string& f) { commands->mixFileSelected(f); };
        check(!s.MixGeaendert, "the saved song is marked changed");
        key(15, true);
        check(layoutOf(s) == edited, "Ctrl+O did not bring back the edited song");
        check(k.parameterStores.GetMixParameter("EditTest") == "7", "store B was not loaded with the song");
        check(openDialog.infos.size() == 1 && openDialog.infos[0].kind != "", "the open dialog showed no mix info");

        // A drag of a selection one row down and two bars right.
        editor->AuswahlAufheben();
        s.Spuren[track].Slots[0].Markiert = true;
        s.Spuren[track].Slots[1].Markiert = true;
        song::ui::ArrangerView& view = arranger->view();
        view.setFirstBar(first / song::kTicksPerBar);
        const song::ArrangerGeometry v = editing->geometry();
        const int32_t fromX = v.UrsprungX + static_cast<int32_t>((first + 8 - v.T) * v.p);
        const int32_t toX = fromX + 2 * 32, toY = rowY + (v.ZeilenHoehe + v.ZeilenAbstand);
        const int32_t below = track + 1;
        const size_t belowBefore = static_cast<size_t>(s.Spuren[below].Anzahl);
        view.SpurenMausDown(1, 0, fromX, rowY, false);
        view.SpurenMausMove(1, 0, toX, toY);
        view.followDrag(toX, toY);
        view.SpurenMausMove(1, 0, toX, toY);
        view.SpurenMausUp(1, 0, toX, toY, false);
        check(static_cast<size_t>(s.Spuren[below].Anzahl) >= belowBefore + 1, "the drag moved nothing down");
        check(s.PlatzierungGenau(track, first) < 0, "the dragged placement stayed");

        // Ctrl+Z: the copy the drop took brings back the song from before the drag.
        check(sys::fileExists(song::undoPath(s)), "the drag took no undo copy");
        key(26, true);
        check(layoutOf(s) == edited, "Ctrl+Z did not restore the song from before the drag");
        check(s.MixGeaendert, "the song after undo is marked unchanged");

        // Delete asks first; Yes takes the undo copy and removes the marked placement.
        constexpr int32_t kDeleteKey = 46;
        editor->AuswahlAufheben();
        s.Spuren[track].Slots[0].Markiert = true;
        const Layout beforeDelete = layoutOf(s);
        const int32_t deleted = s.Spuren[track].Slots[0].Pos;
        boxes.answerNext(gui::VK_RETURN);
        key(kDeleteKey, false);
        check(!boxes.pending(), "Delete asked nothing");
        check(s.PlatzierungGenau(track, deleted) < 0, "Delete answered Yes left the marked placement");
        key(26, true);
        check(layoutOf(s) == beforeDelete, "Ctrl+Z did not bring back the deleted placement");

        // Ctrl+N asks first; Yes empties the song and its name.
        boxes.answerNext(gui::VK_RETURN);
        key(14, true);
        check(!boxes.pending(), "Ctrl+N asked nothing");
        check(placements(s) == 0, "Ctrl+N answered Yes left " + std::to_string(placements(s)) + " placements");
        check(commands->MixName.empty(), "the new song keeps the name " + commands->MixName);
        check(boxes.answered().size() == 2, "not two questions answered");
        } catch (const std::exception& e) {
            return end(k, e.what());
        }
        end(k, "");
    });
    EXPECT_EQ(stage.run(parts, hooks), 0);
    EXPECT_TRUE(end.failure().empty()) << end.failure();
}

// Ctrl+O of a damaged mix (the start mix cut to 1500 bytes) says so and leaves the song the
// user had, with its name; Ctrl+S onto a read-only mix says it was not written and leaves
// the file as it was.
TEST_F(MixCommandsProgram, ADamagedMixLeavesTheSongAndAFailedSaveLeavesTheFile) {
    std::unique_ptr<testing::BoxAnswers> boxes;
    std::string damagedTitle, saveTitle;
    std::vector<std::string> captions;
    testing::RunEnd end(kRunPatience);

    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "before the first step") || !k.startup.StartFertig) return;
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        song::ui::MixCommands* commands = mixes ? &mixes->commands() : nullptr;
        if (!tables || !commands || !input) {
            return end(k, "the program's song or commands are missing");
        }
        song::SongContext& s = tables->context();
        auto key = [&](int32_t code) { input->keyPreview(code, 0, true); };
        damagedTitle = k.texts->textSlot(core::slotNumber(core::TextSlot::ProgramTitle));
        saveTitle = k.texts->textSlot(56);
        boxes = std::make_unique<testing::BoxAnswers>();
        const Layout before = layoutOf(s);
        const std::string name = commands->MixName;

        std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(commands->LadeDatei);
        if (!bytes || bytes->size() <= 1500) return end(k, "no start mix to cut");
        bytes->resize(1500);
        sys::writeFileAtomic("c:\\mix\\cut.mix", bytes->data(), bytes->size());
        openDialog.chosenItem = {"c:\\mix\\cut.mix"};
        openDialog.MixFileIsSelected = [&](const std::string& f) { commands->mixFileSelected(f); };
        boxes->answerNext(gui::VK_RETURN);
        key(15);  // Ctrl+O
        std::string found;
        if (layoutOf(s) != before) found += "the damaged mix replaced the song; ";
        if (commands->MixName != name) found += "the song lost its name " + name + "; ";

        const std::string locked = "a mix the user keeps";
        sys::writeFileAtomic("c:\\mix\\locked.mix", locked.data(), locked.size());
        sys::setFileAttributes("c:\\mix\\locked.mix", sys::kAttrReadOnly);
        saveDialog.reply = "";
        saveDialog.outcome = "c:\\mix\\locked.mix";
        boxes->answerNext(gui::VK_RETURN);
        key(19);  // Ctrl+S
        const auto after = sys::readWholeFile("c:\\mix\\locked.mix");
        if (!after || std::string(after->begin(), after->end()) != locked) found += "the read-only mix changed; ";
        if (boxes->pending()) found += "a box was not shown; ";
        captions = boxes->answered();
        boxes.reset();
        end(k, found);
    });
    EXPECT_EQ(stage.run(parts, hooks), 0);
    EXPECT_TRUE(end.failure().empty()) << end.failure();
    EXPECT_EQ(captions, (std::vector<std::string>{damagedTitle, saveTitle}));
}

// A changed song saved with Ctrl+S keeps its "unchanged" mark while the program runs on, so
// Ctrl+N right after the save asks nothing (there is nothing to discard) and gives a fresh,
// empty song.
TEST_F(MixCommandsProgram, NewRightAfterASaveAsksNothingAndEmptiesTheSong) {
    // Main-loop passes the program runs between the save and Ctrl+N.
    constexpr int kPassesAfterSave = 30;
    std::unique_ptr<testing::BoxAnswers> boxes;
    enum class Step { Change, Saved, Done } step = Step::Change;
    testing::RunEnd end(kRunPatience);
    int passes = 0;
    bool changedBeforeSave = false, savedFile = false, changedAfterPasses = true, asked = true;
    size_t placementsAfterNew = 1;
    std::string nameAfterNew = "?";
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step))) || !k.startup.StartFertig) return;
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        song::ui::MixCommands* commands = mixes ? &mixes->commands() : nullptr;
        if (!tables || !commands || !input) return end(k, "the program's song or commands are missing");
        song::SongContext& s = tables->context();
        auto key = [&](int32_t code) { input->keyPreview(code, 0, true); };
        switch (step) {
            case Step::Change:
                // A placement of the first sample at bar 20 of track 0.
                if (s.PlatzierungEinfuegen(0, 20 * song::kTicksPerBar, s.Spuren[0].Anzahl > 0 ? s.Spuren[0].Slots[0].SampleNr : 1) < 0)
                    return end(k, "nothing to change");
                changedBeforeSave = s.MixGeaendert;
                saveDialog.reply = "";
                saveDialog.outcome = "c:\\mix\\changed";
                key(19);  // Ctrl+S
                savedFile = sys::fileExists("c:\\mix\\changed.mix");
                step = Step::Saved;
                return;
            case Step::Saved:
                if (++passes < kPassesAfterSave) return;
                changedAfterPasses = s.MixGeaendert;
                // A question now would be answered No, keeping the song.
                boxes = std::make_unique<testing::BoxAnswers>();
                boxes->answerNext(gui::VK_ESCAPE);
                key(14);  // Ctrl+N
                asked = !boxes->pending();
                placementsAfterNew = placements(s);
                nameAfterNew = commands->MixName;
                boxes.reset();
                step = Step::Done;
                return end(k, "");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(parts, hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    EXPECT_TRUE(changedBeforeSave);
    EXPECT_TRUE(savedFile) << "Ctrl+S wrote nothing";
    EXPECT_FALSE(changedAfterPasses) << "the saved song was marked changed again";
    EXPECT_FALSE(asked) << "Ctrl+N asked to discard the changes of a saved song";
    EXPECT_EQ(placementsAfterNew, 0u);
    EXPECT_EQ(nameAfterNew, "");
}

}  // namespace
}  // namespace yx::app
