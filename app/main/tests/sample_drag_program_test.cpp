// The sample drag in the running program on the demo stage, headless: a tile of the
// sound-group page pressed, moved over track 3 and released there becomes a placement on
// track 3 at the bar under the picture's left edge; a WAV file dropped on the window from
// outside (no drag-over before it, as SDL2 delivers drops) is imported into the own samples
// and placed on the track under the drop point.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/main/arranger_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tests/program_harness.h"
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
    const auto& t = k.audio.TexturSaetze;
    list.setTextureSets({t[0], t[1], t[2]});
    list.setTaktBreite(a.TaktBreite);
    list.AktuelleSeite = 0;
    binding.SampleListeNeu();
}

TEST(SampleDragProgram, ListTileAndOutsideFileLandOnTheirTracks) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    SampleListBinding* listBinding = nullptr;
    ProgramHooks hooks;
    hooks.sampleList = [&](SampleListBinding& b) { listBinding = &b; };
    enum class Step { Setup, Moved, OverTrack, Released, Dropped, Done } step = Step::Setup;
    std::string failure;
    int32_t dragged = 0, pressX = 0, pressY = 0, targetX = 0, targetY = 0, wait = 0;
    std::vector<int32_t> onTrack3, droppedOnTrack5;
    int32_t droppedRow = 0, droppedGroup = 0;
    bool sampiShownWhileDragging = false, sampiHiddenAfter = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up");
        if (!k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(k.playbackServices);
        song::ui::SampleList* list = listBinding ? listBinding->list() : nullptr;
        ArrangerBinding* arranger = player ? player->arranger() : nullptr;
        if (!list || !arranger) return end("no list or arranger");
        song::ui::ArrangerView& view = arranger->view();
        const song::ui::SpurenAnsicht& a = view.ansicht();
        const int32_t pitch = a.ZeilenHoehe + a.ZeilenAbstand;
        switch (step) {
            case Step::Setup: {
                showGroupPage(k, *listBinding, a);
                if (list->geometry().tileHeight != testing::kSampleTileHeight)
                    return end("tile height is not the page's");
                if (list->KachelAnzahl == 0) return end("no tiles on the group page");
                dragged = list->KachelSample[0];
                pressX = k.config.layout.LayoutX + list->KachelX[0] + 10;
                pressY = k.config.layout.LayoutY + list->KachelY[0] + testing::kSampleTileHeight / 2;
                // The picture's left edge 10 px into bar 4, its centre on track 3's row.
                const int32_t left = a.UrsprungX + 4 * a.TaktBreite + 10;
                const int32_t top =
                    a.UrsprungY + 3 * pitch + a.ZeilenHoehe / 2 - testing::kSampleTileHeight / 2;
                targetX = pressX + left - (k.config.layout.LayoutX + list->KachelX[0]);
                targetY = pressY + top - (k.config.layout.LayoutY + list->KachelY[0]);
                gui::headless::mouseButton(1, true, pressX, pressY);
                gui::headless::mouseMove(pressX + 40, pressY);
                step = Step::Moved;
                return;
            }
            case Step::Moved:
                sampiShownWhileDragging = a.Sampi && a.Sampi->visible();
                gui::headless::mouseMove(targetX, targetY);
                step = Step::OverTrack;
                return;
            case Step::OverTrack:
                // One more pass: the timer's step runs with the picture over the rows.
                gui::headless::mouseButton(1, false, targetX, targetY);
                step = Step::Released;
                return;
            case Step::Released: {
                if (++wait < 3) return;
                wait = 0;
                onTrack3 = placed(list->songContext(), view.ErsteSpur + 3, dragged);
                sampiHiddenAfter = a.Sampi && !a.Sampi->visible();
                // A file from outside, dropped on track 5 at bar 2.
                const std::vector<int16_t> sound(2 * 44100, 500);
                sys::createFolderTree("c:\\in\\");
                if (!snd::saveWave("c:\\in\\dropped.wav", sound, 44100, 2)) return end("no test file");
                const std::string native = sys::toNative("c:\\in\\dropped.wav").value_or("");
                const int32_t sampiThird = a.Sampi ? a.Sampi->rect().height() / 3 : 0;
                const int32_t x = a.UrsprungX + 2 * a.TaktBreite + 10;
                const int32_t y = a.UrsprungY + 5 * pitch + a.ZeilenHoehe / 2 - sampiThird;
                gui::headless::drop(x, y, {native});
                step = Step::Dropped;
                return;
            }
            case Step::Dropped: {
                if (++wait < 2) return;
                const song::SongContext& song = list->songContext();
                const song::Bibliothek& b = song.Bib;
                for (int32_t r = song::kUserFrom; r <= song::kUserTo && r <= b.max(); ++r)
                    if (b.zustand(r) != 0 && kit::equalText(b.Pfad[r], "c:\\in\\dropped.wav")) {
                        droppedRow = r;
                        droppedGroup = b.Gruppe[static_cast<size_t>(r)];
                        break;
                    }
                if (droppedRow > 0) droppedOnTrack5 = placed(song, view.ErsteSpur + 5, droppedRow);
                step = Step::Done;
                return end("");
            }
            case Step::Done: return;
        }
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(sampiShownWhileDragging);
    EXPECT_TRUE(sampiHiddenAfter);
    EXPECT_EQ(onTrack3, std::vector<int32_t>{4 * 128}) << "sample " << dragged;
    ASSERT_GT(droppedRow, 0) << "the dropped file is not in the library";
    EXPECT_EQ(droppedGroup, 12);
    EXPECT_EQ(droppedOnTrack5, std::vector<int32_t>{2 * 128});
}

// On the pad page a tile dragged over pad 2 and released there gives the pad that sample,
// to be rendered again before it plays.
TEST(SampleDragProgram, ListTileDroppedOnPadTwoGivesThePadItsSample) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    SampleListBinding* listBinding = nullptr;
    SampleDragBinding* dragBinding = nullptr;
    ProgramHooks hooks;
    hooks.sampleList = [&](SampleListBinding& b) { listBinding = &b; };
    hooks.sampleDrag = [&](SampleDragBinding& b) { dragBinding = &b; };
    enum class Step { Setup, PadPage, Moved, OverPad, Released, Done } step = Step::Setup;
    std::string failure;
    int32_t dragged = 0, tile = -1, pressX = 0, pressY = 0, moveX = 0, moveY = 0, wait = 0;
    int16_t hovered = 0;
    song::Pad pad2;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up");
        if (!k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(k.playbackServices);
        song::ui::SampleList* list = listBinding ? listBinding->list() : nullptr;
        ArrangerBinding* arranger = player ? player->arranger() : nullptr;
        if (!list || !arranger || !dragBinding) return end("no list, arranger or drag");
        auto& pages = static_cast<PageBinding&>(*k.seiten);
        const song::ui::SpurenAnsicht& a = arranger->view().ansicht();
        const int32_t lx = k.config.layout.LayoutX, ly = k.config.layout.LayoutY;
        switch (step) {
            case Step::Setup:
                // The pads button (element 28) pressed in.
                pages.setValue(28, 1);
                k.seiten->SzeneAktivieren("Padbild", 0);
                step = Step::PadPage;
                return;
            case Step::PadPage: {
                if (!pages.scene().SeiteAktiv(song::ui::kPadPage)) return end("the pad page is not shown");
                showGroupPage(k, *listBinding, a);
                // A tile that is no drum loop (those the pads refuse).
                const song::Bibliothek& b = list->songContext().Bib;
                for (int32_t i = 0; i < list->KachelAnzahl && tile < 0; ++i) {
                    const int32_t s = list->KachelSample[static_cast<size_t>(i)];
                    if (b.valid(s) && b.Gruppe[static_cast<size_t>(s)] != 2 && s != pad2.Sample) tile = i;
                }
                if (tile < 0) return end("no tile to drag");
                dragged = list->KachelSample[static_cast<size_t>(tile)];
                pad2 = list->songContext().PadTabelle[2];
                if (pad2.Sample == dragged) return end("pad 2 holds the sample already");
                pressX = lx + list->KachelX[static_cast<size_t>(tile)] + 10;
                pressY = ly + list->KachelY[static_cast<size_t>(tile)] + testing::kSampleTileHeight / 2;
                gui::headless::mouseButton(1, true, pressX, pressY);
                gui::headless::mouseMove(pressX + 40, pressY);
                moveX = pressX + 40;
                moveY = pressY;
                step = Step::Moved;
                return;
            }
            case Step::Moved: {
                if (!a.Sampi || !a.Sampi->visible()) return end("the drag picture is not shown");
                // The picture's centre onto pad 2's button.
                const ui::pages::ElementEintrag* e = pages.pages().element(384 + 2);
                if (!e) return end("no pad 2");
                const gdi::Rect r = a.Sampi->rect();
                moveX += lx + e->ZielX() + e->Breite() / 2 - (r.left + r.width() / 2);
                moveY += ly + e->ZielY() + e->Hoehe() / 2 - (r.top + r.height() / 2);
                gui::headless::mouseMove(moveX, moveY);
                step = Step::OverPad;
                return;
            }
            case Step::OverPad: {
                // The timer's step marks the pad under the picture.
                song::ui::SampleDrag* d = dragBinding->drag();
                hovered = d ? d->PadHover : 0;
                if (hovered == 0 && ++wait < 200) return;
                wait = 0;
                gui::headless::mouseButton(1, false, moveX, moveY);
                step = Step::Released;
                return;
            }
            case Step::Released:
                if (++wait < 3) return;
                pad2 = list->songContext().PadTabelle[2];
                step = Step::Done;
                return end("");
            case Step::Done: return;
        }
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(hovered, 2);
    EXPECT_EQ(pad2.Sample, dragged);
    EXPECT_EQ(pad2.Gerendert, 0);
    EXPECT_FALSE(pad2.Name.empty());
}

// The info button (object 8) shows the centred info picture in the picture box Sampi, over
// the main window; a press on the picture itself reaches the drag's own handler, which hides
// it again and shows the button passive.
TEST(SampleDragProgram, PressOnTheInfoPictureHidesIt) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    ProgramHooks hooks;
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
        auto& pages = static_cast<PageBinding&>(*k.seiten);
        ui::draw::ElementDrawing& drawing = pages.drawing();
        switch (step) {
            case Step::Setup: {
                const ui::pages::ElementEintrag* e = pages.pages().element(8);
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
                buttonValue = pages.elementValue(8);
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
