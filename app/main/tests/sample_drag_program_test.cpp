// The sample drag in the running program on the demo stage, headless: a tile of the
// sound-group page pressed, moved over track 3 and released there becomes a placement on
// track 3 at the bar under the picture's left edge, and Ctrl+Z takes a dropped placement back;
// a WAV file dropped on the window from outside (no drag-over before it, as SDL2 delivers
// drops) is imported into the own samples and placed on the track under the drop point; a
// tile released over a pad of the pad page gives that pad its sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/main/tests/tile_drag.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

// The placements of a sample on a track.
std::vector<int32_t> placed(const song::SongContext& song, int32_t track, int32_t sample) {
    std::vector<int32_t> v;
    const song::Spur& s = song.Spuren[static_cast<size_t>(track)];
    for (int32_t i = 0; i < s.Anzahl; ++i)
        if (s.Slots[static_cast<size_t>(i)].SampleNr == sample) v.push_back(s.Slots[static_cast<size_t>(i)].Pos);
    return v;
}

// What the page engine hands the list, then the first sound-group page's tiles. The textures and the bar width; the list area and tile height are the page description's
// (elements 2 and 3), which the binding takes itself.
void showGroupPage(ui::StartContext& k, SampleListBinding& binding, const song::ui::SpurenAnsicht& a) {
    song::ui::SampleList& list = *binding.list();
    const auto& t = k.audio.textureSetHandles;
    list.setTextureSets({t[0], t[1], t[2]});
    list.setTaktBreite(a.TaktBreite);
    list.currentPage = 0;
    binding.rebuildGroupPage();
}

constexpr auto kDragPatience = std::chrono::seconds(120);
// Passes a scripted step may take to be served before the run counts it as lost.
constexpr int kPassBound = 400;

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
    hooks.sampleList = [&](SampleListBinding& b) { listBinding = &b; };
    enum class Step { Setup, Dragging, Released, Dropped, Done } step = Step::Setup;
    testing::RunEnd end(kDragPatience);
    testing::TileDrag drag;
    int32_t dragged = 0, passes = 0;
    std::vector<int32_t> onTrack3, droppedOnTrack5;
    int32_t droppedRow = 0, droppedGroup = 0;
    bool sampiShownWhileDragging = false, sampiHiddenAfter = false;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step))) || !k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(k.playbackServices);
        song::ui::SampleList* list = listBinding ? listBinding->list() : nullptr;
        ArrangerBinding* arranger = player ? player->arranger() : nullptr;
        if (!list || !arranger) return end(k, "no list or arranger");
        song::ui::ArrangerView& view = arranger->view();
        const song::ui::SpurenAnsicht& a = view.trackView();
        const int32_t pitch = a.ZeilenHoehe + a.ZeilenAbstand;
        switch (step) {
            case Step::Setup: {
                showGroupPage(k, *listBinding, a);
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
                if (droppedRow == 0) return ++passes < kPassBound ? void() : end(k, "the dropped file was not imported");
                droppedOnTrack5 = placed(song, view.ErsteSpur + 5, droppedRow);
                step = Step::Done;
                return end(k, "");
            }
            case Step::Done: return;
        }
    };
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
    hooks.sampleList = [&](SampleListBinding& b) { listBinding = &b; };
    enum class Step { Setup, Dragging, Released, Undone, Done } step = Step::Setup;
    testing::RunEnd end(kDragPatience);
    testing::TileDrag drag;
    Layout before, afterDrop, afterUndo;
    int32_t dragged = 0, track = -1, tick = -1, replaced = 0, atTargetAfterDrop = 0, atTargetAfterUndo = 0, passes = 0;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step))) || !k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(k.playbackServices);
        song::ui::SampleList* list = listBinding ? listBinding->list() : nullptr;
        ArrangerBinding* arranger = player ? player->arranger() : nullptr;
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
                showGroupPage(k, *listBinding, a);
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
                if (drag.step()) step = Step::Released;
                return;
            case Step::Released:
                if (sampleAt() != dragged) return ++passes < kPassBound ? void() : end(k, "the drop placed nothing");
                passes = 0;
                afterDrop = layoutOf(song);
                atTargetAfterDrop = sampleAt();
                gui::headless::keyDown(gui::VK_CONTROL);
                gui::headless::pressKey('Z');
                gui::headless::keyUp(gui::VK_CONTROL);
                step = Step::Undone;
                return;
            case Step::Undone:
                if (layoutOf(song) == afterDrop) return ++passes < kPassBound ? void() : end(k, "Ctrl+Z changed nothing");
                afterUndo = layoutOf(song);
                atTargetAfterUndo = sampleAt();
                step = Step::Done;
                return end(k, "");
            case Step::Done: return;
        }
    };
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
    hooks.sampleList = [&](SampleListBinding& b) { listBinding = &b; };
    hooks.sampleDrag = [&](SampleDragBinding& b) { dragBinding = &b; };
    enum class Step { Setup, PadPage, PlayBefore, Drag, Dragging, Released, PlayAfter, Done } step = Step::Setup;
    testing::RunEnd end(kDragPatience);
    testing::TileDrag drag;
    int32_t dragged = 0, tile = -1, passes = 0;
    size_t target = 0;
    std::array<int16_t, 17> original{};
    std::vector<std::array<int16_t, 17>> afterDrops;
    std::vector<int16_t> hovered;
    // The first pad's rendered sound, played before the drops and after them.
    std::optional<std::vector<uint8_t>> soundBefore, soundAfter;
    bool pressed = false;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step)) + " at pad " +
                                 std::to_string(kTargets[std::min(target, kTargets.size() - 1)])) ||
            !k.startup.StartFertig)
            return;
        auto* player = dynamic_cast<PlaybackBinding*>(k.playbackServices);
        song::ui::SampleList* list = listBinding ? listBinding->list() : nullptr;
        ArrangerBinding* arranger = player ? player->arranger() : nullptr;
        song::ui::SampleDrag* d = dragBinding ? dragBinding->drag() : nullptr;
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
                passes = 0;
                return false;
            }
            if ((pad.Gerendert != -1 || pad.RenderPath.empty()) && ++passes < kPassBound) return false;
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
                showGroupPage(k, *listBinding, a);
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
                passes = 0;
                step = Step::Dragging;
                return;
            }
            case Step::Dragging:
                // Released once the main loop's timer step has marked a pad under the pointer.
                if (drag.step([&] { return d->PadHover == 0 && ++passes < kPassBound; })) {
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
    };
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
    int wait = 0;
    bool shownAfterButton = false, windowShown = false, stillShown = true, windowStillShown = true;
    int buttonValue = -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up");
        if (!k.startup.StartFertig || !k.mainWindow) return;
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
                return;
            }
            case Step::Shown: {
                if (++wait < 3) return;
                wait = 0;
                shownAfterButton = drawing.state().InfoBildAn;
                windowShown = gui::isVisible(drawing.Sampi());
                if (!shownAfterButton || !windowShown) return end("the info picture did not show");
                const gdi::Rect r = gui::windowRect(drawing.Sampi());
                const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
                gui::headless::mouseMove(x, y);
                gui::headless::mouseButton(1, true, x, y);
                gui::headless::mouseButton(1, false, x, y);
                step = Step::Pressed;
                return;
            }
            case Step::Pressed: {
                if (++wait < 3) return;
                stillShown = drawing.state().InfoBildAn;
                windowStillShown = gui::isVisible(drawing.Sampi());
                buttonValue = pages.elementValue(core::elementNumber(core::Element::InfoButton));
                step = Step::Done;
                return end("");
            }
            case Step::Done: return;
        }
    };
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
