// The sample list in the running program on the demo stage: at start the list area of the
// page description shows the first group's tiles over the frame's page picture; the staged
// drawing library and textures draw a group page into the main window at the tiles'
// recorded places, a press on a tile makes it the current sample, and a row added to the
// library shows after the bound list rebuild (as a recording's end calls it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/input_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/page_stage.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/window_watcher.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/core/text_slots.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "app/ui/start/start_context.h"
#include "app/ui/windows/small_windows.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "app/ui/scene/page_scene.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"

namespace yx::app {
namespace {

// What the start left in the list area: its geometry, the tiles and the presented pixels.
struct StartListSeen {
    bool checked = false;
    song::ui::ListGeometry geometry;
    // Element 2's left, top and width; element 3's gap (ZielY) and height.
    int32_t areaX = 0, areaY = 0, areaWidth = 0, gap = 0, tileHeight = 0;
    int32_t tiles = 0, tilesOutside = 0;
    int64_t tilePixels = 0, pixelsLikeBackground = 0;
};

void lookAtStartList(const ui::StartContext& k, PageBinding& pages, SampleListBinding& binding,
                     const gdi::Surface& frame, StartListSeen& seen) {
    seen.checked = true;
    song::ui::SampleList* list = &binding.list();
    seen.geometry = list->geometry();
    const ui::pages::ElementEintrag* area =
        pages.pages().element(core::elementNumber(core::Element::SampleListArea));
    const ui::pages::ElementEintrag* tile =
        pages.pages().element(core::elementNumber(core::Element::TileTemplate));
    const ui::pages::ElementEintrag* frameElement =
        pages.pages().element(core::elementNumber(core::Element::SampleList));
    if (!area || !tile || !frameElement) return;
    seen.areaX = area->ZielX();
    seen.areaY = area->ZielY();
    seen.areaWidth = area->Breite();
    seen.gap = tile->ZielY();
    seen.tileHeight = tile->Hoehe();
    seen.tiles = list->KachelAnzahl;
    const int32_t lx = k.config.layout.LayoutX, ly = k.config.layout.LayoutY;
    const int32_t h = seen.tileHeight, gap = seen.gap;
    const int32_t left = seen.areaX, right = left + seen.areaWidth;
    const int32_t top = seen.areaY, bottom = top + 5 * (h + gap);
    // The frame's resting look in its picture set: what the list area shows without tiles.
    const gdi::HDC picture = pages.drawing().state().BildSaetze[frameElement->BildSatz == 1 ? 1 : 0].hdc;
    for (int32_t i = 0; i < seen.tiles; ++i) {
        const auto n = static_cast<size_t>(i);
        const int32_t x = list->KachelX[n], y = list->KachelY[n], w = list->tileWidth[n];
        if (w <= 0 || x < left || x + w > right || y < top || y + h > bottom) {
            ++seen.tilesOutside;
            continue;
        }
        for (int32_t py = y; py < y + h; py += 3)
            for (int32_t px = x; px < x + w; px += 3) {
                ++seen.tilePixels;
                const gdi::ColorRef background = gdi::getPixel(
                    picture, frameElement->AusschnittPassivX() + px - frameElement->ZielX(),
                    frameElement->AusschnittPassivY() + py - frameElement->ZielY());
                seen.pixelsLikeBackground += frame.getColor(px + lx, py + ly) == background;
            }
    }
}

TEST(SampleListProgram, AtStartTheListAreaShowsTheFirstGroupsTilesOverThePagePicture) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    SampleListBinding* binding = nullptr;
    StartListSeen seen;
    testing::PageRun run;
    run.checks.push_back([&](ui::StartContext& k, PageBinding& pages, const gdi::Surface& frame) {
        if (binding) lookAtStartList(k, pages, *binding, frame, seen);
    });
    ProgramHooks hooks = run.hooks();
    hooks.sampleList.subscribe([&](SampleListBinding& b) { binding = &b; });
    EXPECT_EQ(stage.run(hooks), 0);

    ASSERT_TRUE(seen.checked);
    // The geometry is the page description's: element 2's area, element 3's gap and height.
    EXPECT_EQ(seen.geometry.areaX, seen.areaX);
    EXPECT_EQ(seen.geometry.areaY, seen.areaY);
    EXPECT_EQ(seen.geometry.areaWidth, seen.areaWidth);
    EXPECT_EQ(seen.geometry.gap, seen.gap);
    EXPECT_EQ(seen.geometry.tileHeight, seen.tileHeight);
    EXPECT_GT(seen.geometry.areaWidth, 0);
    EXPECT_GT(seen.geometry.tileHeight, 0);
    // The first group's tiles were drawn at start, inside the area, and cover its picture.
    EXPECT_GT(seen.tiles, 0);
    EXPECT_EQ(seen.tilesOutside, 0);
    EXPECT_GT(seen.tilePixels, 0);
    EXPECT_LT(seen.pixelsLikeBackground * 10, seen.tilePixels) << seen.pixelsLikeBackground << " of " << seen.tilePixels;
}

// Each main page over the sound-group overlay, reached with a click on its page button,
// shows the current group's tiles in the list area, not the bare page picture (the pad
// page shows its first kit group, and the pages after it keep that group).
TEST(SampleListProgram, AfterEachPageButtonTheListAreaShowsTiles) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    // The main pages over the sound-group overlay, in the tour's order.
    std::vector<testing::View> views;
    for (const testing::View& v : testing::pageViews())
        if (v.mustShow & core::pageBitNumber(core::PageBit::SoundGroups)) views.push_back(v);
    ASSERT_GT(views.size(), 1U);

    SampleListBinding* binding = nullptr;
    std::vector<StartListSeen> seen(views.size());
    std::vector<int32_t> masks(views.size(), 0), groups(views.size(), -1);
    std::vector<bool> clicked(views.size(), false);
    testing::PageRun run;
    for (size_t i = 0; i < views.size(); ++i) {
        run.checks.push_back([&, i](ui::StartContext& k, PageBinding& pages, const gdi::Surface& frame) {
            masks[i] = pages.scene().state().SeitenMaske;
            if (!binding) return;
            lookAtStartList(k, pages, *binding, frame, seen[i]);
            groups[i] = binding->list().currentPage;
        });
        if (i + 1 < views.size())
            run.steps.push_back([&, i](ui::StartContext& k, PageBinding&) {
                const gui::Point p = testing::elementCentre(k, views[i + 1].switches.front().button);
                if (p.x < 0) return;
                gui::headless::click(p.x, p.y);
                clicked[i + 1] = true;
            });
    }
    ProgramHooks hooks = run.hooks();
    hooks.sampleList.subscribe([&](SampleListBinding& b) { binding = &b; });
    EXPECT_EQ(stage.run(hooks), 0);

    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].file);
        if (i > 0) {
            EXPECT_TRUE(clicked[i]);
        }
        EXPECT_EQ(masks[i] & views[i].mustShow, views[i].mustShow) << masks[i];
        ASSERT_TRUE(seen[i].checked);
        EXPECT_GT(seen[i].tiles, 0) << "group " << groups[i];
        EXPECT_EQ(seen[i].tilesOutside, 0);
        EXPECT_GT(seen[i].tilePixels, 0);
        EXPECT_LT(seen[i].pixelsLikeBackground * 10, seen[i].tilePixels)
            << seen[i].pixelsLikeBackground << " of " << seen[i].tilePixels;
    }
}

// The rename window from the list's menu item: OK writes both names, cut to 250 characters
// and trimmed, and marks the library changed; Cancel leaves the names as they are.
TEST(SampleListProgram, TheMenusRenameOpensTheRenameWindowWhoseOkRenamesAndCancelKeeps) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    SampleListBinding* binding = nullptr;
    testing::WindowWatcher watcher;
    int32_t sample = 0;
    bool okSeen = false, cancelSeen = false, changed = false;
    std::string afterOk, afterOk2, afterCancel;
    const std::string longName = "  " + std::string(300, 'n');
    testing::PageRun run;
    run.checks.push_back([&](ui::StartContext&, PageBinding&, const gdi::Surface&) {
        song::ui::SampleList* list = binding ? &binding->list() : nullptr;
        if (!list || list->KachelAnzahl == 0) return;
        song::SongContext& ctx = list->songContext();
        sample = list->KachelSample[0];
        ctx.BibliothekGeaendert = false;
        using ui::windows::Msg;
        watcher.start("Msg", [&](gui::HWND w) {
            gui::widgets::setText(testing::childWithId(w, Msg::kText1), longName);
            gui::widgets::setText(testing::childWithId(w, Msg::kText2), " Second ");
            gui::sendMessage(w, gui::WM_COMMAND, Msg::kOk, testing::childWithId(w, Msg::kOk));
        });
        list->VorhoerSample = sample;
        list->menuItem("samplename");
        okSeen = watcher.done;
        afterOk = ctx.library.Name[static_cast<size_t>(sample)];
        afterOk2 = ctx.library.Name2[static_cast<size_t>(sample)];
        changed = ctx.BibliothekGeaendert;
        watcher.start("Msg", [&](gui::HWND w) {
            gui::widgets::setText(testing::childWithId(w, Msg::kText1), "not taken");
            gui::sendMessage(w, gui::WM_COMMAND, Msg::kAbb, testing::childWithId(w, Msg::kAbb));
        });
        list->VorhoerSample = sample;
        list->menuItem("samplename");
        cancelSeen = watcher.done;
        afterCancel = ctx.library.Name[static_cast<size_t>(sample)];
    });
    ProgramHooks hooks = run.hooks();
    hooks.sampleList.subscribe([&](SampleListBinding& b) { binding = &b; });
    EXPECT_EQ(stage.run(hooks), 0);

    ASSERT_GT(sample, 0);
    EXPECT_TRUE(okSeen);
    EXPECT_EQ(afterOk, std::string(248, 'n'));
    EXPECT_EQ(afterOk2, "Second");
    EXPECT_TRUE(changed);
    EXPECT_TRUE(cancelSeen);
    EXPECT_EQ(afterCancel, afterOk);
}

TEST(SampleListProgram, AGroupPageShowsItsTilesWhereTheListRecordedThem) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    SampleListBinding* binding = nullptr;
    ProgramHooks hooks;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { binding = &b; });
    int passes = 0;
    int32_t tiles = 0, mismatches = 0, pressed = 0, expectedPressed = 0, sets = 0;
    bool shownAfterAdd = false;
    int32_t checkedPixels = 0;
    song::ui::SampleList* list = nullptr;
    gdi::HDC tileDc = 0;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        ++passes;
        if (passes == 2) {
            list = &binding->list();
            if (!list) return ui::Schluss(k);
            // The page engine's page mask: the sound-group page alone is shown.
            dynamic_cast<PageBinding&>(*k.pages).scene().state().SeitenMaske =
                core::pageBitNumber(core::PageBit::SoundGroups);
            // The sound-group page is shown: the arranger's pan knobs are hidden, as a page
            // switch hides them.
            mixerControlsOf(k).PanReglerAufbauen("main nein");
            // The first activation made the tile context and the three texture sets; the
            // test's tile height is asked of the same context.
            tileDc = GFX_SampleInit(testing::kSampleTileHeight, 2560, 3, 2, 0, "Arial", 8);
            EXPECT_EQ(tileDc, k.audio.sampleTileDc);
            const auto& t = k.audio.textureSetHandles;
            sets = (t[0] != 0) + (t[1] != 0) + (t[2] != 0);
            list->setTextureSets({t[0], t[1], t[2]});
            // The list area and tile height are the page description's (elements 2 and 3).
            EXPECT_EQ(list->geometry().tileHeight, testing::kSampleTileHeight);
            // The element table's bar width (the page engine hands it over); widths follow.
            list->setBarWidth(48);
            list->currentPage = 0;
            binding->rebuildGroupPage();
            tiles = list->KachelAnzahl;
            return;
        }
        if (passes == 3 && list && tiles > 0) {
            // Each tile's picture lies in the presented frame at KachelX/KachelY.
            auto frame = gui::headless::presentedFrame(k.mainWindow->handle());
            for (int32_t i = 0; i < tiles && frame; ++i) {
                const auto n = static_cast<size_t>(i);
                list->SampleToHdc(list->KachelSample[n], 0);
                for (int32_t x : {2, 15}) {
                    // Tiles lie at page points; the frame is the window's.
                    const int32_t px = list->KachelX[n] + x + k.config.layout.LayoutX;
                    const int32_t py =
                        list->KachelY[n] + testing::kSampleTileHeight - 3 + k.config.layout.LayoutY;
                    if (!frame->contains(px, py)) continue;
                    ++checkedPixels;
                    mismatches +=
                        frame->getColor(px, py) != gdi::getPixel(tileDc, x, testing::kSampleTileHeight - 3);
                }
            }
            // A press on the second tile makes it the current sample.
            const size_t t = tiles > 1 ? 1 : 0;
            expectedPressed = list->KachelSample[t];
            list->SampleKlick(1, 0, list->KachelX[t] + 3, list->KachelY[t] + 3);
            pressed = list->VorhoerSample;
            // A new own sample of the page's group, then the player's list rebuild.
            song::SongContext& ctx = list->songContext();
            ctx.library.Name[12999] = "new take";
            ctx.library.Gruppe[12999] = 1;
            ctx.library.Takte[12999] = 2;
            ctx.library.Breite[12999] = 2 * ctx.TaktBreite;
            ctx.library.setLibraryState(12999, 99);
            binding->rebuildGroupPage();
            for (int32_t i = 0; i < list->KachelAnzahl; ++i)
                if (list->KachelSample[static_cast<size_t>(i)] == 12999) shownAfterAdd = true;
            return;
        }
        if (passes == 4) ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(sets, 3);
    EXPECT_GT(tiles, 0);
    EXPECT_GT(checkedPixels, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(pressed, expectedPressed);
    EXPECT_TRUE(shownAfterAdd);
}

class SampleListMenu : public testing::StagedProgram {};

// The menu of an own sample's tile (a right click on it) names every item, and each item does
// what it says: the three sorts order the list by name, by length and back by import, the
// rename renames the sample and the delete removes it from the library after asking.
TEST_F(SampleListMenu, EveryItemIsNamedAndDoesItsJob) {
    using core::TextSlot;
    // The list's items, in the order of `wanted` (the language file's texts).
    enum Item { kSortImport, kSortName, kSortLength, kRename, kDelete };
    constexpr int16_t kByImport = 1, kByName = 2, kByLength = 8;
    SampleListBinding* binding = nullptr;
    InputBinding* input = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { binding = &b; });
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    enum class Step { Import, Shown, ByName, ByLength, ByImport, Renamed, Deleted, Done } step = Step::Import;
    testing::RunEnd end(std::chrono::seconds(120));
    testing::WindowWatcher watcher;
    std::unique_ptr<testing::BoxAnswers> boxes;
    std::vector<gui::MenuItem> shown;
    std::vector<std::string> wanted;
    int32_t row = 0;
    testing::StepWait wait;
    std::vector<int16_t> modes;
    std::string renamed;
    bool deleted = false;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step))) || !testing::startSettled(k)) return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        song::ui::SampleList* list = binding ? &binding->list() : nullptr;
        if (!list || !input || !player || !partsMade(player)) return end(k, "no list, input or takes");
        song::SongContext& song = list->songContext();
        // A right click on the own sample's tile, choosing the item whose caption is the text
        // of `item` (none: the menu is cancelled).
        auto menuOnTile = [&](std::optional<Item> item) {
            input->commands().OKlick(core::elementNumber(core::Element::FilesGroup));
            for (int32_t i = 0; i < list->KachelAnzahl; ++i)
                if (list->KachelSample[static_cast<size_t>(i)] == row) {
                    if (item) {
                        const auto at = std::find_if(shown.begin(), shown.end(), [&](const gui::MenuItem& m) {
                            return m.caption == wanted[static_cast<size_t>(*item)];
                        });
                        if (at == shown.end()) return false;
                        gui::headless::answerMenu(static_cast<int>(at - shown.begin()));
                    }
                    const int32_t x = k.config.layout.LayoutX + list->KachelX[static_cast<size_t>(i)] + 10;
                    const int32_t y = k.config.layout.LayoutY + list->KachelY[static_cast<size_t>(i)] + testing::kSampleTileHeight / 2;
                    gui::headless::mouseButton(2, true, x, y);
                    gui::headless::mouseButton(2, false, x, y);
                    wait.restart();
                    return true;
                }
            return false;
        };
        auto served = [&](bool done, const char* what) {
            if (done) return true;
            if (wait.outlasted()) end(k, testing::StepWait::gaveUp(what));
            return false;
        };
        switch (step) {
            case Step::Import: {
                const std::vector<int16_t> sound(2 * 44100, 700);
                sys::createFolderTree("c:\\in\\");
                if (!snd::saveWave("c:\\in\\mine.wav", sound, 44100, 2)) return end(k, "no test file");
                row = reach(player).sampleTakes().SampleImportieren("c:\\in\\mine.wav", "mine", "c:\\in\\", 0, 12);
                if (row <= 0) return end(k, "the file was not imported");
                list->SampleListeAufbauen(0);
                list->sorting(-1);
                for (TextSlot t : {TextSlot::SortByImport, TextSlot::SortByName, TextSlot::SortByLength,
                                   TextSlot::RenameSample, TextSlot::DeleteSample})
                    wanted.push_back(k.texts->textSlot(core::slotNumber(t)));
                gui::headless::clearRecords();
                if (!menuOnTile(std::nullopt)) return end(k, "no tile of the own sample under Files");
                step = Step::Shown;
                return;
            }
            case Step::Shown:
                if (!served(!gui::headless::shownMenus().empty(), "the right click showed no menu")) return;
                shown = gui::headless::shownMenus().back();
                if (!menuOnTile(kSortName)) return end(k, "an item is missing from the menu");
                step = Step::ByName;
                return;
            case Step::ByName:
            case Step::ByLength:
            case Step::ByImport: {
                const int16_t want = step == Step::ByName ? kByName : step == Step::ByLength ? kByLength : kByImport;
                if (!served(list->SortierModus == want, "a sort item did not sort")) return;
                modes.push_back(list->SortierModus);
                if (step == Step::ByName) {
                    if (!menuOnTile(kSortLength)) return end(k, "an item is missing from the menu");
                    step = Step::ByLength;
                } else if (step == Step::ByLength) {
                    if (!menuOnTile(kSortImport)) return end(k, "an item is missing from the menu");
                    step = Step::ByImport;
                } else {
                    using ui::windows::Msg;
                    watcher.start("Msg", [&](gui::HWND w) {
                        gui::widgets::setText(testing::childWithId(w, Msg::kText1), "Renamed");
                        gui::sendMessage(w, gui::WM_COMMAND, Msg::kOk, testing::childWithId(w, Msg::kOk));
                    });
                    if (!menuOnTile(kRename)) return end(k, "an item is missing from the menu");
                    step = Step::Renamed;
                }
                return;
            }
            case Step::Renamed:
                if (!served(song.library.Name[static_cast<size_t>(row)] == "Renamed", "the rename renamed nothing")) return;
                renamed = song.library.Name[static_cast<size_t>(row)];
                boxes = std::make_unique<testing::BoxAnswers>();
                boxes->answerNext(gui::VK_RETURN);
                if (!menuOnTile(kDelete)) return end(k, "an item is missing from the menu");
                step = Step::Deleted;
                return;
            case Step::Deleted:
                if (!served(song.library.zustand(row) == 0, "the delete removed nothing")) return;
                deleted = !boxes->pending();
                boxes.reset();
                step = Step::Done;
                return end(k, "");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(end.failure(), "");
    // Every item is named, and the list's five by the language file's texts.
    for (const std::string& w : wanted) EXPECT_FALSE(w.empty());
    for (const gui::MenuItem& i : shown) EXPECT_FALSE(i.caption.empty());
    std::vector<std::string> captions;
    for (const gui::MenuItem& i : shown) captions.push_back(i.caption);
    for (const std::string& w : wanted) EXPECT_NE(std::find(captions.begin(), captions.end(), w), captions.end()) << w;
    EXPECT_EQ(modes, (std::vector<int16_t>{kByName, kByLength, kByImport}));
    EXPECT_EQ(renamed, "Renamed");
    EXPECT_TRUE(deleted) << "the delete did not ask first";
}

// In every edition the largest sound group has more rows than the list shows at once, and a
// click on the list's down button shows it one row further, a click on the up button back at
// its top.
class SampleListScroll : public testing::StagedProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(SampleListScroll, TheLargestGroupScrollsDownAndUpWithTheListButtons) {
    using core::Element;
    using core::elementNumber;
    SampleListBinding* binding = nullptr;
    InputBinding* input = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { binding = &b; });
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    enum class Step { Measure, Down, Up, Done } step = Step::Measure;
    testing::RunEnd end(std::chrono::seconds(120));
    int32_t group = -1, rows = 0, afterDown = -1, afterUp = -1;
    testing::StepWait wait;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step))) || !testing::startSettled(k)) return;
        song::ui::SampleList* list = binding ? &binding->list() : nullptr;
        if (!list || !input) return end(k, "no list or input");
        switch (step) {
            case Step::Measure:
                // The group buttons of the list, as a user chooses them; the largest is kept.
                for (int32_t g = elementNumber(Element::SoundGroupFirst); g < elementNumber(Element::SoundGroupLast); ++g) {
                    input->commands().OKlick(g);
                    if (list->ZeilenAnzahl > rows) {
                        rows = list->ZeilenAnzahl;
                        group = g;
                    }
                }
                if (group < 0) return end(k, "no sound group");
                input->commands().OKlick(group);
                if (list->ErsteZeile != 0) return end(k, "the group does not start at its top");
                if (!testing::clickElement(k, elementNumber(Element::ListDownButton))) return end(k, "no down button");
                step = Step::Down;
                wait.restart();
                return;
            case Step::Down:
                if (list->ErsteZeile == 0)
                    return wait.outlasted() ? end(k, testing::StepWait::gaveUp("the down button moved nothing")) : void();
                afterDown = list->ErsteZeile;
                wait.restart();
                if (!testing::clickElement(k, elementNumber(Element::ListUpButton))) return end(k, "no up button");
                step = Step::Up;
                return;
            case Step::Up:
                if (list->ErsteZeile != 0)
                    return wait.outlasted() ? end(k, testing::StepWait::gaveUp("the up button moved nothing")) : void();
                afterUp = list->ErsteZeile;
                step = Step::Done;
                return end(k, "");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks, {"--title", GetParam()}), 0);
    EXPECT_GT(rows, song::ui::kShownRows) << "the largest group (" << group << ") fits the list's page";
    ASSERT_EQ(end.failure(), "") << "group " << group << " of " << rows << " rows";
    EXPECT_EQ(afterDown, 1);
    EXPECT_EQ(afterUp, 0);
}

INSTANTIATE_TEST_SUITE_P(Editions, SampleListScroll,
                         ::testing::Values("Rilo Yaxo3", "Vimsa Yaxo", "Rilo Yaxo4", "Kolbo Yaxo", "Yaxo Special Edition2"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string name;
                             for (const char* c = i.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace yx::app
