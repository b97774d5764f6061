// The sample drag in the running program on the demo stage, headless: a tile of the
// sound-group page pressed, moved over track 3 and released there becomes a placement on
// track 3 at the bar under the picture's left edge, and Ctrl+Z takes a dropped placement back;
// a WAV file dropped on the window from outside (no drag-over before it, as SDL2 delivers
// drops) is imported into the own samples and placed on the track under the drop point; a
// tile released over a pad of the pad page gives that pad its sample. After a drop, Ctrl+Z
// takes back only the last step (a move, a paste, a cut) and nothing of another song or of an
// earlier run; a program killed after a drop brings the drop back at its next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/tile_drag.h"
#include "app/main/tests/playback_reach.h"
#include "app/song/arranger_editing.h"
#include "app/song/file_dialogs.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/eventually.h"
#include "app/song/testing/fake_dialogs.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// The placements of a sample on a track.
std::vector<int32_t> placed(const song::SongContext& song, int32_t track, int32_t sample) {
    std::vector<int32_t> v;
    const song::Spur& s = song.Spuren[static_cast<size_t>(track)];
    for (int32_t i = 0; i < s.Anzahl; ++i)
        if (s.Slots[static_cast<size_t>(i)].SampleNr == sample) v.push_back(s.Slots[static_cast<size_t>(i)].Pos);
    return v;
}

constexpr auto kDragPatience = std::chrono::seconds(120);

using Layout = std::vector<std::vector<song::Platzierung>>;

// Every placement of the song, without the marks (what a user sees of the arrangement).
Layout layoutOf(const song::SongContext& s) {
    Layout l(static_cast<size_t>(s.ed().LetzteSpur) + 1);
    for (int32_t t = 0; t <= s.ed().LetzteSpur; ++t)
        for (int32_t i = 0; i < s.Spuren[static_cast<size_t>(t)].Anzahl; ++i) {
            song::Platzierung p = s.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(i)];
            p.Markiert = false;
            l[static_cast<size_t>(t)].push_back(p);
        }
    return l;
}

class SampleDragProgram : public testing::StagedProgram {};

TEST_F(SampleDragProgram, ListTileAndOutsideFileLandOnTheirTracks) {
    SampleListBinding* listBinding = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    enum class Step { Setup, Dragging, Released, Dropped, Done } step = Step::Setup;
    testing::RunEnd end(kDragPatience);
    testing::TileDrag drag;
    int32_t dragged = 0;
    testing::StepWait wait;
    std::vector<int32_t> onTrack3, droppedOnTrack5;
    int32_t droppedRow = 0, droppedGroup = 0;
    bool sampiShownWhileDragging = false, sampiHiddenAfter = false;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step))) || !k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        song::ui::SampleList* list = listBinding ? &listBinding->list() : nullptr;
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        if (!list || !arranger) return end(k, "no list or arranger");
        song::ui::ArrangerView& view = arranger->view();
        const song::ui::SpurenAnsicht& a = view.trackView();
        const int32_t pitch = a.ZeilenHoehe + a.ZeilenAbstand;
        switch (step) {
            case Step::Setup: {
                testing::showGroupPage(k, *listBinding, a);
                if (list->geometry().tileHeight != testing::kSampleTileHeight)
                    return end(k, "tile height is not the page's");
                if (list->KachelAnzahl == 0) return end(k, "no tiles on the group page");
                dragged = list->KachelSample[0];
                // The picture's left edge 10 px into bar 4, its centre on track 3's row.
                const gui::Point corner{a.UrsprungX + 4 * a.TaktBreite + 10,
                                        a.UrsprungY + 3 * pitch + a.ZeilenHoehe / 2 - testing::kSampleTileHeight / 2};
                drag.start(k, *list, 0, testing::TileDrag::pointerFor(corner));
                step = Step::Dragging;
                return;
            }
            case Step::Dragging:
                sampiShownWhileDragging = sampiShownWhileDragging || (a.Sampi && a.Sampi->visible());
                if (drag.step()) step = Step::Released;
                return;
            case Step::Released: {
                // The release is served once the picture is hidden again.
                if (a.Sampi && a.Sampi->visible()) return;
                onTrack3 = placed(list->songContext(), view.ErsteSpur + 3, dragged);
                sampiHiddenAfter = a.Sampi && !a.Sampi->visible();
                // A file from outside, dropped on track 5 at bar 2.
                const std::vector<int16_t> sound(2 * 44100, 500);
                sys::createFolderTree("c:\\in\\");
                if (!snd::saveWave("c:\\in\\dropped.wav", sound, 44100, 2)) return end(k, "no test file");
                const std::string native = sys::toNative("c:\\in\\dropped.wav").value_or("");
                const int32_t sampiThird = a.Sampi ? a.Sampi->rect().height() / 3 : 0;
                const int32_t x = a.UrsprungX + 2 * a.TaktBreite + 10;
                const int32_t y = a.UrsprungY + 5 * pitch + a.ZeilenHoehe / 2 - sampiThird;
                gui::headless::drop(x, y, {native});
                step = Step::Dropped;
                wait.restart();
                return;
            }
            case Step::Dropped: {
                const song::SongContext& song = list->songContext();
                const song::Bibliothek& b = song.library;
                for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max() && droppedRow == 0; ++r)
                    if (b.zustand(r) != 0 && kit::equalText(b.Pfad[r], "c:\\in\\dropped.wav")) {
                        droppedRow = r;
                        droppedGroup = b.Gruppe[static_cast<size_t>(r)];
                    }
                if (droppedRow == 0)
                    return wait.outlasted() ? end(k, testing::StepWait::gaveUp("the dropped file was not imported")) : void();
                droppedOnTrack5 = placed(song, view.ErsteSpur + 5, droppedRow);
                step = Step::Done;
                return end(k, "");
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    EXPECT_TRUE(sampiShownWhileDragging);
    EXPECT_TRUE(sampiHiddenAfter);
    EXPECT_EQ(onTrack3, std::vector<int32_t>{4 * 128}) << "sample " << dragged;
    ASSERT_GT(droppedRow, 0) << "the dropped file is not in the library";
    EXPECT_EQ(droppedGroup, 12);
    EXPECT_EQ(droppedOnTrack5, std::vector<int32_t>{2 * 128});
}

// A tile dropped on the arranger and then Ctrl+Z: the placement is gone and the song is as it
// was before the drop, whether the drop went to a free place or replaced the sample of a
// placement already there.
enum class DropPlace { Free, Occupied };
class SampleDragUndo : public SampleDragProgram, public ::testing::WithParamInterface<DropPlace> {};

TEST_P(SampleDragUndo, CtrlZTakesTheDroppedPlacementBack) {
    const DropPlace place = GetParam();
    SampleListBinding* listBinding = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    enum class Step { Setup, Dragging, Released, Undone, Done } step = Step::Setup;
    testing::RunEnd end(kDragPatience);
    testing::TileDrag drag;
    Layout before, afterDrop, afterUndo;
    int32_t dragged = 0, track = -1, tick = -1, replaced = 0, atTargetAfterDrop = 0, atTargetAfterUndo = 0;
    testing::StepWait wait;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step))) || !k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        song::ui::SampleList* list = listBinding ? &listBinding->list() : nullptr;
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        if (!list || !arranger) return end(k, "no list or arranger");
        song::ui::ArrangerView& view = arranger->view();
        const song::ui::SpurenAnsicht& a = view.trackView();
        song::SongContext& song = list->songContext();
        const int32_t pitch = a.ZeilenHoehe + a.ZeilenAbstand;
        auto sampleAt = [&] {
            const int32_t i = song.PlatzierungGenau(track, tick);
            return i < 0 ? 0 : int32_t{song.Spuren[static_cast<size_t>(track)].Slots[static_cast<size_t>(i)].SampleNr};
        };
        switch (step) {
            case Step::Setup: {
                testing::showGroupPage(k, *listBinding, a);
                if (list->KachelAnzahl == 0) return end(k, "no tiles on the group page");
                dragged = list->KachelSample[0];
                const int32_t firstBar = view.ErsterTakt;
                // The target: a bar of a shown track where a placement starts (of another
                // sample), or one where none does.
                for (int32_t row = 0; row < 16 && track < 0; ++row) {
                    const int32_t t = view.ErsteSpur + row;
                    for (int32_t bar = firstBar + 1; bar < firstBar + 18 && track < 0; ++bar) {
                        const int32_t i = song.PlatzierungGenau(t, bar * song::kTicksPerBar);
                        const bool occupied = i >= 0;
                        if (occupied != (place == DropPlace::Occupied)) continue;
                        if (occupied && song.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(i)].SampleNr == dragged)
                            continue;
                        if (!occupied && song.PlatzierungAn(t, bar * song::kTicksPerBar) >= 0) continue;
                        track = t;
                        tick = bar * song::kTicksPerBar;
                    }
                }
                if (track < 0) return end(k, "no such place on the shown tracks");
                replaced = sampleAt();
                before = layoutOf(song);
                const int32_t row = track - view.ErsteSpur, bar = tick / song::kTicksPerBar - firstBar;
                const gui::Point corner{a.UrsprungX + bar * a.TaktBreite + 10,
                                        a.UrsprungY + row * pitch + a.ZeilenHoehe / 2 - testing::kSampleTileHeight / 2};
                drag.start(k, *list, 0, testing::TileDrag::pointerFor(corner));
                step = Step::Dragging;
                return;
            }
            case Step::Dragging:
                if (!drag.step()) return;
                step = Step::Released;
                wait.restart();
                return;
            case Step::Released:
                if (sampleAt() != dragged)
                    return wait.outlasted() ? end(k, testing::StepWait::gaveUp("the drop placed nothing")) : void();
                wait.restart();
                afterDrop = layoutOf(song);
                atTargetAfterDrop = sampleAt();
                gui::headless::keyDown(gui::VK_CONTROL);
                gui::headless::pressKey('Z');
                gui::headless::keyUp(gui::VK_CONTROL);
                step = Step::Undone;
                return;
            case Step::Undone:
                if (layoutOf(song) == afterDrop)
                    return wait.outlasted() ? end(k, testing::StepWait::gaveUp("Ctrl+Z changed nothing")) : void();
                afterUndo = layoutOf(song);
                atTargetAfterUndo = sampleAt();
                step = Step::Done;
                return end(k, "");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    EXPECT_EQ(atTargetAfterDrop, dragged);
    EXPECT_NE(afterDrop, before);
    EXPECT_EQ(atTargetAfterUndo, replaced) << "track " << track << ", tick " << tick;
    EXPECT_TRUE(afterUndo == before) << "the song after Ctrl+Z is not the song before the drop";
}

INSTANTIATE_TEST_SUITE_P(Places, SampleDragUndo, ::testing::Values(DropPlace::Free, DropPlace::Occupied),
                         [](const ::testing::TestParamInfo<DropPlace>& i) {
                             return i.param == DropPlace::Free ? std::string("FreePlace") : std::string("OccupiedPlace");
                         });

// ---- undo belongs to one song ----

// Ctrl with a letter, as a user types it.
void pressCtrl(int letter) {
    gui::headless::keyDown(gui::VK_CONTROL);
    gui::headless::pressKey(letter);
    gui::headless::keyUp(gui::VK_CONTROL);
}

// A run of steps over the main-loop passes: a step answers false to be called again on the next
// pass (each waits at most kStepPatience), true when it is done; the run ends after the last
// unless it is to go on.
class UserSteps {
  public:
    using Step = std::function<bool(ui::StartContext&)>;
    void add(std::string what, Step step) { steps_.push_back({std::move(what), std::move(step)}); }
    bool done() const { return at_ >= steps_.size(); }
    // The hook's pass: nothing until the start is done.
    void pass(ui::StartContext& k, testing::RunEnd& end) {
        if (end.outlasted(k, "in step " + where()) || !k.startup.StartFertig) return;
        if (done()) {
            if (endsAfterLast) end(k, "");
            return;
        }
        try {
            if (!steps_[at_].second(k)) {
                if (wait_.outlasted()) end(k, testing::StepWait::gaveUp("step " + where() + " did not hold"));
                return;
            }
        } catch (const std::exception& e) {
            return end(k, where() + ": " + e.what());
        }
        wait_.restart();
        if (++at_ == steps_.size() && endsAfterLast) end(k, "");
    }
    bool endsAfterLast = true;

  private:
    std::string where() const { return at_ < steps_.size() ? steps_[at_].first : "the end"; }
    std::vector<std::pair<std::string, Step>> steps_;
    size_t at_ = 0;
    testing::StepWait wait_;
};

void requireThat(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

bool allMarked(const song::SongContext& s) {
    for (int32_t t = 0; t <= s.ed().LetzteSpur; ++t)
        for (int32_t i = 0; i < s.Spuren[static_cast<size_t>(t)].Anzahl; ++i)
            if (!s.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(i)].Markiert) return false;
    return true;
}

std::vector<uint8_t> nativeBytes(const fs::path& file) { return sys::readNativeFile(file.string()).value_or(std::vector<uint8_t>{}); }

// Ctrl+Z, then a key whose effect shows that the keys before it were served: Ctrl+A marks every
// placement. The song as it is then goes to `undone`.
void addUndo(UserSteps& run, Layout& undone) {
    run.add("Ctrl+Z", [](ui::StartContext&) {
        pressCtrl('Z');
        pressCtrl('A');
        return true;
    });
    run.add("served", [&undone](ui::StartContext& k) {
        const song::SongContext& s = dynamic_cast<SongTables&>(*k.tableSet).context();
        if (!allMarked(s)) return false;
        undone = layoutOf(s);
        return true;
    });
}

// What a user does to the song in a run of the program, step by step: a mix opened with Ctrl+O,
// a tile of the first sound group dropped on an empty shown track at bar kDropBar, and what a
// case adds. The program is put together with scripted open and save dialogs (scriptParts);
// its questions are answered in its own box.
class SongScript {
  public:
    static constexpr int32_t kDropBar = 2;

    ProgramHooks scriptHooks() {
        ProgramHooks h;
        h.sampleList.subscribe([this](SampleListBinding& b) { listBinding = &b; });
        h.mixCommands.subscribe([this](MixCommandsBinding& m) { mixes = &m; });
        h.everyPass.subscribe([this](ui::StartContext& k) { run.pass(k, end); });
        return h;
    }
    // The program's parts with the scripted dialogs in its mix commands.
    ProgramParts scriptParts() { return testing::partsWithMixDialogs(saveDialog, openDialog); }

    // Ctrl+O of mix; Yes to the question when the song has unsaved changes.
    void addOpen(const std::string& mix, bool songChanged) {
        run.add("open", [this, mix, songChanged](ui::StartContext&) {
            openDialog.chosenItem = {mix};
            if (songChanged) boxes.answerNext(gui::VK_RETURN);
            pressCtrl('O');
            return true;
        });
        run.add("opened", [this, mix](ui::StartContext& k) {
            if (!kit::equalText(mixes->commands().MixName, sys::fileNameOf(mix))) return false;
            opened = layoutOf(song(k));
            return true;
        });
    }

    void addDrop() {
        run.add("drop", [this](ui::StartContext& k) {
            song::ui::SampleList* list = listBinding ? &listBinding->list() : nullptr;
            requireThat(list && arranger(k) && mixes, "no list, arranger or mix commands");
            song::ui::ArrangerView& view = arranger(k)->view();
            testing::showGroupPage(k, *listBinding, view.trackView());
            requireThat(list->KachelAnzahl > 0, "no tiles on the group page");
            dragged = list->KachelSample[0];
            for (int32_t row = 0; row < 16 && track < 0; ++row)
                if (song(k).Spuren[static_cast<size_t>(view.ErsteSpur + row)].Anzahl == 0) track = view.ErsteSpur + row;
            requireThat(track >= 0, "no empty track shown");
            before = layoutOf(song(k));
            const gui::Point corner = rowPoint(view, kDropBar * song::kTicksPerBar, 0);
            drag.start(k, *list, 0,
                       testing::TileDrag::pointerFor({corner.x + 10, corner.y - testing::kSampleTileHeight / 2}));
            return true;
        });
        run.add("dragging", [this](ui::StartContext&) { return drag.step(); });
        run.add("dropped", [this](ui::StartContext& k) {
            if (placed(song(k), track, dragged) != std::vector<int32_t>{kDropBar * song::kTicksPerBar}) return false;
            afterDrop = layoutOf(song(k));
            return true;
        });
    }

    ArrangerBinding* arranger(ui::StartContext& k) {
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        return partsMade(player) ? &reach(player).arranger() : nullptr;
    }
    song::SongContext& song(ui::StartContext&) { return listBinding->list().songContext(); }
    // The window point on the dropped track's row at tick, dx pixels right of its bar's start.
    gui::Point rowPoint(const song::ui::ArrangerView& view, int32_t tick, int32_t dx) const {
        const song::ui::SpurenAnsicht& a = view.trackView();
        return {a.UrsprungX + (tick / song::kTicksPerBar - view.ErsterTakt) * a.TaktBreite + dx,
                a.UrsprungY + (track - view.ErsteSpur) * (a.ZeilenHoehe + a.ZeilenAbstand) + a.ZeilenHoehe / 2};
    }
    testing::RunEnd end{kDragPatience};
    UserSteps run;
    testing::TileDrag drag;
    testing::BoxAnswers boxes;
    song::FakeDialogLibrary saveDialog;
    song::FakeDialogControl openDialog;
    SampleListBinding* listBinding = nullptr;
    MixCommandsBinding* mixes = nullptr;
    int32_t dragged = 0, track = -1;
    Layout before, opened, afterDrop, undone;
};

// The start mix with a tile dropped on it, then the steps a case adds.
class OneSongUndo : public SampleDragProgram, protected SongScript {
  protected:
    OneSongUndo() {
        hooks = scriptHooks();
        addDrop();
    }
};

// A move, a paste or a cut after the drop, then Ctrl+Z: only that step is taken back, and the
// dropped placement is at the place it was dropped.
enum class EditAfterDrop { Move, Paste, Cut };
class EachStepUndone : public OneSongUndo, public ::testing::WithParamInterface<EditAfterDrop> {};

TEST_P(EachStepUndone, CtrlZTakesBackTheLastStepOnly) {
    const EditAfterDrop edit = GetParam();
    constexpr int32_t kBarsMoved = 3, kCursorBar = 8;
    const int32_t dropTick = kDropBar * song::kTicksPerBar;
    // The placement marked by a Shift+click, as the paste and the cut need it.
    auto markDropped = [this, dropTick](ui::StartContext& k) {
        const gui::Point at = rowPoint(arranger(k)->view(), dropTick, 5);
        gui::headless::keyDown(gui::VK_SHIFT);
        gui::headless::mouseButton(1, true, at.x, at.y);
        gui::headless::mouseButton(1, false, at.x, at.y);
        gui::headless::keyUp(gui::VK_SHIFT);
        return true;
    };
    auto dropMarked = [this, dropTick](ui::StartContext& k) {
        const song::SongContext& s = song(k);
        const int32_t i = s.PlatzierungGenau(track, dropTick);
        return i >= 0 && s.Spuren[static_cast<size_t>(track)].Slots[static_cast<size_t>(i)].Markiert;
    };
    switch (edit) {
        case EditAfterDrop::Move:
            // Pressed, then dragged three bars right (the drag picture follows), then released.
            run.add("press", [&](ui::StartContext& k) {
                song::ui::ArrangerView& view = arranger(k)->view();
                const gui::Point at = rowPoint(view, dropTick, 5);
                gui::headless::mouseButton(1, true, at.x, at.y);
                gui::headless::mouseMove(at.x + 4, at.y);
                return true;
            });
            run.add("drag", [&](ui::StartContext& k) {
                song::ui::ArrangerView& view = arranger(k)->view();
                const gui::Point to = rowPoint(view, dropTick + kBarsMoved * song::kTicksPerBar, 5);
                gui::headless::mouseMove(to.x, to.y);
                return true;
            });
            run.add("release", [&](ui::StartContext& k) {
                song::ui::ArrangerView& view = arranger(k)->view();
                const int32_t width = view.trackView().TaktBreite;
                if (view.ZiehX < rowPoint(view, dropTick + kBarsMoved * song::kTicksPerBar, 0).x - width / 4)
                    return false;
                const gui::Point to = rowPoint(view, dropTick + kBarsMoved * song::kTicksPerBar, 5);
                gui::headless::mouseButton(1, false, to.x, to.y);
                return true;
            });
            run.add("moved", [&](ui::StartContext& k) {
                return placed(song(k), track, dragged) ==
                       std::vector<int32_t>{dropTick + kBarsMoved * song::kTicksPerBar};
            });
            break;
        case EditAfterDrop::Paste:
            run.add("mark", markDropped);
            run.add("copy", [&](ui::StartContext& k) {
                if (!dropMarked(k)) return false;
                pressCtrl('C');
                arranger(k)->view().setCursorBar(kCursorBar);
                pressCtrl('V');
                return true;
            });
            run.add("pasted", [&](ui::StartContext& k) {
                return placed(song(k), track, dragged) ==
                       std::vector<int32_t>{dropTick, kCursorBar * song::kTicksPerBar};
            });
            break;
        case EditAfterDrop::Cut:
            run.add("mark", markDropped);
            run.add("cut", [&](ui::StartContext& k) {
                if (!dropMarked(k)) return false;
                pressCtrl('X');
                return true;
            });
            run.add("gone", [&](ui::StartContext& k) { return placed(song(k), track, dragged).empty(); });
            break;
    }
    addUndo(run, undone);
    EXPECT_EQ(stage.run(scriptParts(), hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    EXPECT_NE(afterDrop, before);
    EXPECT_TRUE(undone == afterDrop) << "Ctrl+Z did not bring back the song as it was right after the drop";
}

INSTANTIATE_TEST_SUITE_P(Edits, EachStepUndone,
                         ::testing::Values(EditAfterDrop::Move, EditAfterDrop::Paste, EditAfterDrop::Cut),
                         [](const ::testing::TestParamInfo<EditAfterDrop>& i) {
                             switch (i.param) {
                                 case EditAfterDrop::Move: return std::string("Move");
                                 case EditAfterDrop::Paste: return std::string("Paste");
                                 case EditAfterDrop::Cut: return std::string("Cut");
                             }
                             return std::string();
                         });

// A drop on the start mix, then another mix opened (Yes to the question about the changed
// song), Ctrl+Z and Ctrl+S to the name the save dialog proposes: the undo copy was the start
// mix's, so Ctrl+Z changes nothing; the window shows the other mix with its name and tempo, and
// its file is written back byte for byte as it was.
TEST_F(OneSongUndo, AfterOpeningAnotherMixCtrlZAndCtrlSLeaveThatMixAsItWas) {
    const std::string other = "c:\\mix\\NightDrive.mix";
    const fs::path otherNative = fs::path(stage.root()) / "mix" / "NightDrive.mix";
    ASSERT_TRUE(fs::exists(otherNative));
    const std::vector<uint8_t> otherBytes = nativeBytes(otherNative);
    // The tempo as the file stores it (a 32-bit field at byte 10).
    ASSERT_GE(otherBytes.size(), 14u);
    const int32_t otherTempo = static_cast<int32_t>(otherBytes[10] | otherBytes[11] << 8 | otherBytes[12] << 16 |
                                                    static_cast<uint32_t>(otherBytes[13]) << 24);
    std::string nameAfter;
    int32_t tempoKnob = -1, tempoWanted = -2;
    addOpen(other, true);
    run.add("undo and save", [&](ui::StartContext&) {
        saveDialog.reply = "";
        saveDialog.outcome = other;
        pressCtrl('Z');
        pressCtrl('S');
        return true;
    });
    run.add("saved", [&](ui::StartContext& k) {
        if (saveDialog.proposal.empty()) return false;
        nameAfter = mixes->commands().MixName;
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        const ui::pages::ElementEintrag* e = pages->pages().elements().at(core::elementNumber(core::Element::TempoSlider));
        tempoKnob = e && e->ReglerNr > 0 ? k.pages->widgetObject().ReglerGetWert(e->ReglerNr - 1) : -1;
        tempoWanted = song::tempoMapping(otherTempo, k.config.ed.BasisTempo).s;
        undone = layoutOf(song(k));
        return true;
    });
    EXPECT_EQ(stage.run(scriptParts(), hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    EXPECT_EQ(boxes.answered().size(), 1u) << "the changed song was not given up through the question";
    EXPECT_NE(opened, afterDrop);
    EXPECT_TRUE(undone == opened) << "Ctrl+Z brought another song's arrangement into the opened mix";
    EXPECT_EQ(nameAfter, "NightDrive.mix");
    EXPECT_EQ(saveDialog.proposal, "NightDrive.mix");
    EXPECT_EQ(tempoKnob, tempoWanted) << "the tempo slider does not show the file's " << otherTempo << " BPM";
    EXPECT_TRUE(nativeBytes(otherNative) == otherBytes) << "Ctrl+S changed the other mix's file";
}

// An undo copy left by a run that ended without its shut-down (a killed program) is gone at
// the next start: Ctrl+Z there changes nothing.
TEST_F(SampleDragProgram, AnUndoCopyOfAnEarlierRunIsGoneAtTheStart) {
    const fs::path temp = fs::path(stage.root()) / ("tmp-" + std::to_string(getuid()));
    fs::create_directories(temp);
    fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path left = temp / "R3JUNDO.TMP";
    const fs::path otherMix = fs::path(stage.root()) / "mix" / "NightDrive.mix";
    if (!fs::exists(otherMix)) GTEST_SKIP() << "the demo library is not generated";
    fs::copy_file(otherMix, left);
    bool leftAtStart = true;
    Layout atStart, undone;
    testing::RunEnd end(kDragPatience);
    UserSteps run;
    run.add("start", [&](ui::StartContext& k) {
        leftAtStart = fs::exists(left);
        atStart = layoutOf(dynamic_cast<SongTables&>(*k.tableSet).context());
        return true;
    });
    addUndo(run, undone);
    hooks.everyPass.subscribe([&](ui::StartContext& k) { run.pass(k, end); });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    EXPECT_FALSE(leftAtStart) << "the earlier run's undo copy is still there";
    EXPECT_FALSE(atStart.empty());
    EXPECT_TRUE(undone == atStart) << "Ctrl+Z brought back the earlier run's song";
}

// ---- a killed program keeps the song ----

// The run the recovery test kills names its stage copy here; the run writes where it dropped
// its tile, and the file it keeps its song in, into this file of the copy.
constexpr const char* kKilledRunRoot = "YX_KILLED_RUN_ROOT";
constexpr const char* kKilledRunDrop = "killed-run-drop.txt";

// The program the recovery test kills, started by it as a process of its own on its stage
// copy: the user opens NightDrive, drops a tile and works on; the test kills the process
// once the song is kept. Without the test's root it does nothing.
TEST(KilledRun, DISABLED_OpensAMixDropsATileAndRunsOn) {
    const char* root = std::getenv(kKilledRunRoot);
    if (!root) GTEST_SKIP() << "started only by the recovery test";
    const pid_t parent = getppid();
    SongScript script;
    script.addOpen("c:\\mix\\NightDrive.mix", false);
    script.addDrop();
    script.run.add("report", [&](ui::StartContext& k) {
        std::ofstream(fs::path(root) / kKilledRunDrop)
            << script.track << " " << SongScript::kDropBar * song::kTicksPerBar << " " << script.dragged << "\n"
            << sys::toNative(ui::keptSongPath(k.config)).value_or("") << "\n";
        return true;
    });
    script.run.endsAfterLast = false;
    ProgramHooks hooks = script.scriptHooks();
    // After the report the program runs on until it is killed; it ends by itself only when the
    // test that started it is gone.
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (script.run.done() && getppid() != parent && !k.loop.EndeAngefordert) ui::Schluss(k);
    });
    runProgram({"--root", root, "--headless"}, script.scriptParts(), hooks);
    ADD_FAILURE() << "the run was not killed: " << script.end.failure();
}

// This test program again, as a process of its own that runs only the killed run on root.
pid_t startKilledRun(const std::string& root) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v(*e);
        if (v.starts_with("GTEST_TOTAL_SHARDS=") || v.starts_with("GTEST_SHARD_INDEX=") || v.starts_with("GTEST_OUTPUT="))
            continue;
        env.emplace_back(v);
    }
    env.push_back(std::string(kKilledRunRoot) + "=" + root);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--gtest_filter=KilledRun.*", "--gtest_also_run_disabled_tests",
                                     "--gtest_brief=1"};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

// The program is killed (SIGKILL) a few seconds after a drop on the mix the user had opened,
// NightDrive, once it has kept the song (the test waits for the kept file, not for a time).
// The next start offers the kept song over that mix: No leaves NightDrive as its file holds it,
// Yes brings back the song with the drop, unnamed and marked changed. Either way the kept song
// is gone afterwards.
TEST_F(SampleDragProgram, AKilledProgramsDropComesBackAtTheNextStart) {
    const fs::path root(stage.root());
    if (!fs::exists(root / "mix" / "NightDrive.mix")) GTEST_SKIP() << "the demo library is not generated";
    const pid_t child = startKilledRun(stage.root());
    ASSERT_NE(child, 0) << "the run to kill did not start";
    // The run's report of its drop, with the kept song's file.
    int32_t track = -1, tick = -1, sample = 0;
    fs::path kept;
    auto report = [&] {
        std::ifstream in(root / kKilledRunDrop);
        std::string file;
        if (!(in >> track >> tick >> sample) || !std::getline(in >> std::ws, file)) return false;
        kept = file;
        return true;
    };
    int status = 0;
    bool ended = false;
    const bool keptInTime = yx::testing::eventually(
        [&] {
            ended = ended || waitpid(child, &status, WNOHANG) == child;
            if (ended) return true;
            if (kept.empty()) (void)report();
            return !kept.empty() && fs::exists(kept);
        },
        std::chrono::seconds(240));
    if (!ended) {
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(keptInTime && !kept.empty() && fs::exists(kept)) << "the killed run kept no song";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended by itself: " << status;
    ASSERT_GE(track, 0);
    const fs::path record = fs::path(kept).replace_extension(".source");
    ASSERT_TRUE(fs::exists(record));
    const std::vector<uint8_t> keptBytes = nativeBytes(kept), recordBytes = nativeBytes(record);

    struct Case {
        const char* what;
        int answer;
        std::vector<int32_t> dropped;  // the placements of the dropped sample on its track
        std::string name;
        bool changed;
    };
    const Case cases[] = {
        {"No", gui::VK_ESCAPE, {}, "NightDrive.mix", false},
        {"Yes", gui::VK_RETURN, {tick}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(kept, std::ios::binary).write(reinterpret_cast<const char*>(keptBytes.data()),
                                                     static_cast<std::streamsize>(keptBytes.size()));
        std::ofstream(record, std::ios::binary).write(reinterpret_cast<const char*>(recordBytes.data()),
                                                      static_cast<std::streamsize>(recordBytes.size()));
        testing::RunEnd end(kDragPatience);
        std::unique_ptr<testing::BoxAnswers> boxes;
        MixCommandsBinding* mixes = nullptr;
        std::vector<std::string> asked;
        std::vector<int32_t> dropped = {-1};
        std::string name = "?";
        bool changed = !c.changed, keptAfter = true;
        ProgramHooks h;
        h.beforeStart.subscribe([&](ui::StartContext&) {
            boxes = std::make_unique<testing::BoxAnswers>();
            boxes->answerNext(c.answer);
        });
        h.mixCommands.subscribe([&](MixCommandsBinding& m) { mixes = &m; });
        h.everyPass.subscribe([&](ui::StartContext& k) {
            if (end.outlasted(k, "at the start") || !k.startup.StartFertig || !k.startup.keptSongAnswered) return;
            const song::SongContext& s = dynamic_cast<SongTables&>(*k.tableSet).context();
            dropped = placed(s, track, sample);
            name = mixes ? mixes->commands().MixName : "?";
            changed = s.MixGeaendert;
            keptAfter = fs::exists(kept) || fs::exists(record);
            asked = boxes->answered();
            boxes.reset();
            end(k, "");
        });
        EXPECT_EQ(stage.run(h), 0);
        ASSERT_TRUE(end.failure().empty()) << end.failure();
        EXPECT_EQ(asked, std::vector<std::string>{"Unsaved song"}) << "the kept song was not offered";
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(changed, c.changed);
        EXPECT_FALSE(keptAfter) << "the kept song stays after the answer";
    }
}

// On the pad page the pads stand in four rows of four. A tile dragged over a pad and released
// there gives that pad its sample, in every row and column, and leaves every other pad as it
// was. The first pad, played before and after the drops, then plays the new sample: its
// rendered sound is made again from it.
TEST_F(SampleDragProgram, ListTileDroppedOnAPadGivesThatPadItsSample) {
    // Pads in each row and each column: the corners, the diagonal and two more.
    constexpr std::array<int16_t, 7> kTargets{1, 6, 11, 16, 4, 13, 7};
    constexpr int32_t kFirstPad = 384;
    SampleListBinding* listBinding = nullptr;
    SampleDragBinding* dragBinding = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    hooks.sampleDrag.subscribe([&](SampleDragBinding& b) { dragBinding = &b; });
    enum class Step { Setup, PadPage, PlayBefore, Drag, Dragging, Released, PlayAfter, Done } step = Step::Setup;
    testing::RunEnd end(kDragPatience);
    testing::TileDrag drag;
    int32_t dragged = 0, tile = -1;
    testing::StepWait wait;
    size_t target = 0;
    std::array<int16_t, 17> original{};
    std::vector<std::array<int16_t, 17>> afterDrops;
    std::vector<int16_t> hovered;
    // The first pad's rendered sound, played before the drops and after them.
    std::optional<std::vector<uint8_t>> soundBefore, soundAfter;
    bool pressed = false;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step)) + " at pad " +
                                 std::to_string(kTargets[std::min(target, kTargets.size() - 1)])) ||
            !k.startup.StartFertig)
            return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        song::ui::SampleList* list = listBinding ? &listBinding->list() : nullptr;
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        song::ui::SampleDrag* d = dragBinding ? &dragBinding->drag() : nullptr;
        if (!list || !arranger || !d) return end(k, "no list, arranger or drag");
        auto& pages = static_cast<PageBinding&>(*k.pages);
        const song::ui::SpurenAnsicht& a = arranger->view().trackView();
        song::SongContext& song = list->songContext();
        auto padSamples = [&] {
            std::array<int16_t, 17> v{};
            for (size_t p = 1; p <= 16; ++p) v[p] = song.PadTabelle[p].Sample;
            return v;
        };
        // A press on the first target pad, then its rendered sound once the press has played
        // it (a pad is rendered before it plays).
        auto playFirstPad = [&](std::optional<std::vector<uint8_t>>& sound) {
            const song::Pad& pad = song.PadTabelle[static_cast<size_t>(kTargets[0])];
            if (!pressed) {
                const gui::Point at = testing::elementCentre(k, kFirstPad + kTargets[0]);
                gui::headless::mouseButton(1, true, at.x, at.y);
                gui::headless::mouseButton(1, false, at.x, at.y);
                pressed = true;
                wait.restart();
                return false;
            }
            // A pad that is not rendered in time leaves no sound: the checks below tell it.
            if ((pad.Gerendert != -1 || pad.RenderPath.empty()) && !wait.outlasted()) return false;
            pressed = false;
            sound = sys::readWholeFile(pad.RenderPath);
            return true;
        };
        switch (step) {
            case Step::Setup:
                pages.setValue(core::elementNumber(core::Element::PadsButton), 1);
                k.pages->SzeneAktivieren("Padbild", 0);
                step = Step::PadPage;
                return;
            case Step::PadPage: {
                if (!pages.scene().SeiteAktiv(song::ui::kPadPage)) return end(k, "the pad page is not shown");
                testing::showGroupPage(k, *listBinding, a);
                original = padSamples();
                // A tile that is no drum loop (those the pads refuse) and no pad's sound yet.
                const song::Bibliothek& b = song.library;
                for (int32_t i = 0; i < list->KachelAnzahl && tile < 0; ++i) {
                    const int32_t s = list->KachelSample[static_cast<size_t>(i)];
                    if (b.valid(s) && b.Gruppe[static_cast<size_t>(s)] != 2 &&
                        std::find(original.begin(), original.end(), s) == original.end())
                        tile = i;
                }
                if (tile < 0) return end(k, "no tile to drag");
                dragged = list->KachelSample[static_cast<size_t>(tile)];
                step = Step::PlayBefore;
                return;
            }
            case Step::PlayBefore:
                if (playFirstPad(soundBefore)) step = Step::Drag;
                return;
            case Step::Drag: {
                const gui::Point pad = testing::elementCentre(k, kFirstPad + kTargets[target]);
                if (pad.x < 0) return end(k, "no pad " + std::to_string(kTargets[target]));
                if (!drag.start(k, *list, tile, pad)) return end(k, "the tile is gone");
                wait.restart();
                step = Step::Dragging;
                return;
            }
            case Step::Dragging:
                // Released once the main loop's timer step has marked a pad under the pointer
                // (or it has not within the bound: the pad lit is checked below).
                if (drag.step([&] { return d->PadHover == 0 && !wait.outlasted(); })) {
                    hovered.push_back(d->PadHover);
                    step = Step::Released;
                }
                return;
            case Step::Released:
                if (a.Sampi && a.Sampi->visible()) return;
                afterDrops.push_back(padSamples());
                step = ++target == kTargets.size() ? Step::PlayAfter : Step::Drag;
                return;
            case Step::PlayAfter:
                if (!playFirstPad(soundAfter)) return;
                step = Step::Done;
                return end(k, "");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    ASSERT_EQ(afterDrops.size(), kTargets.size());
    std::array<int16_t, 17> want = original;
    for (size_t i = 0; i < kTargets.size(); ++i) {
        const int16_t pad = kTargets[i];
        SCOPED_TRACE(::testing::Message() << "pad " << pad << " (row " << (pad - 1) / 4 + 1 << ", column "
                                          << (pad - 1) % 4 + 1 << ")");
        want[static_cast<size_t>(pad)] = static_cast<int16_t>(dragged);
        EXPECT_EQ(hovered[i], pad) << "the pad lit under the pointer";
        EXPECT_EQ(afterDrops[i], want) << "the sample went to another pad";
    }
    ASSERT_TRUE(soundBefore && soundAfter) << "the first pad's rendered sound was not there";
    EXPECT_GT(soundAfter->size(), size_t{44});
    EXPECT_NE(*soundBefore, *soundAfter) << "the pad still plays the sound of its old sample";
}

// The info button (object 8) shows the centred info picture in the picture box Sampi, over
// the main window; a press on the picture itself reaches the drag's own handler, which hides
// it again and shows the button passive.
TEST_F(SampleDragProgram, PressOnTheInfoPictureHidesIt) {
    enum class Step { Setup, Shown, Pressed, Done } step = Step::Setup;
    std::string failure;
    testing::StepWait wait;
    bool shownAfterButton = false, windowShown = false, stillShown = true, windowStillShown = true;
    int buttonValue = -1;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (step == Step::Done) return;
        if (wait.outlasted()) return end(testing::StepWait::gaveUp("step " + std::to_string(int(step)) + " did not hold"));
        if (!k.startup.StartFertig) return;
        auto& pages = static_cast<PageBinding&>(*k.pages);
        ui::draw::ElementDrawing& drawing = pages.drawing();
        switch (step) {
            case Step::Setup: {
                const ui::pages::ElementEintrag* e =
                    pages.pages().element(core::elementNumber(core::Element::InfoButton));
                if (!e) return end("no info button");
                const gui::Point at = gui::clientToScreen(
                    k.mainWindow->handle(), {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2,
                                             k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2});
                gui::headless::mouseMove(at.x, at.y);
                gui::headless::mouseButton(1, true, at.x, at.y);
                gui::headless::mouseButton(1, false, at.x, at.y);
                step = Step::Shown;
                wait.restart();
                return;
            }
            case Step::Shown: {
                shownAfterButton = drawing.state().InfoBildAn;
                windowShown = gui::isVisible(drawing.Sampi());
                if (!shownAfterButton || !windowShown) return;
                const gdi::Rect r = gui::windowRect(drawing.Sampi());
                const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
                gui::headless::mouseMove(x, y);
                gui::headless::mouseButton(1, true, x, y);
                gui::headless::mouseButton(1, false, x, y);
                step = Step::Pressed;
                wait.restart();
                return;
            }
            case Step::Pressed: {
                stillShown = drawing.state().InfoBildAn;
                windowStillShown = gui::isVisible(drawing.Sampi());
                buttonValue = pages.elementValue(core::elementNumber(core::Element::InfoButton));
                if (stillShown || windowStillShown || buttonValue != 0) return;
                return end("");
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(shownAfterButton);
    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(stillShown);
    EXPECT_FALSE(windowStillShown);
    EXPECT_EQ(buttonValue, 0);
}

}  // namespace
}  // namespace yx::app
