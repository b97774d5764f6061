// The program on a real display with the openbox window manager, used as a user uses it:
// menus by a click, a double click and press-drag-release, a box that stays above the main
// window and acts on its first click, Space after opening a mix with Ctrl+O, Ctrl+Z after a
// selection, keys typed into the robot voice's text field, an MP3 export chosen in the export
// dialog by mouse, a video export cancelled, a quick click on a button under the tooltip, the
// Rilo4 edition's start page, the layout on a wide screen, and the splash. Each run keeps its
// screenshots in the build folder's desktop_tests/. Run through xvfb_desktop.sh (Xvfb
// 1280 x 1024, 1920 x 1080 for the wide screen; openbox).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/xvfb_desktop.h"
#include "app/main/arranger_binding.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/tools/tool_switch.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/song_export.h"
#include "app/ui/draw/blend_queue.h"
#include "app/ui/msgbox/box_layout.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/widgets.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/eventually.h"

namespace yx::app::testing::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using yx::testing::eventually;

// A start under the sanitizers on a loaded machine can take long.
constexpr auto kStartBound = 180s;
// Items of a drawn menu: 20 pixels high below a 2-pixel border.
constexpr int32_t kMenuItemHeight = 20, kMenuBorder = 2;

gui::Point menuItem(const gdi::Rect& menu, int i) {
    return {menu.left + 24, menu.top + kMenuBorder + i * kMenuItemHeight + kMenuItemHeight / 2};
}

bool moveTo(gui::Point p) { return xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)}); }

// Brings the pointer to rest at `at` (coming from a few pixels to its left, as a hand does)
// and waits for the tooltip to show and be drawn over what `before` showed there; its
// rectangle, empty when none came or it was not drawn.
gdi::Rect restForTooltip(Desk& desk, gui::Point at, const Shot& before) {
    if (!moveTo({at.x - 5, at.y}) || !moveTo(at)) return {};
    gdi::Rect tip;
    const bool shown = eventually([&] {
        const std::vector<gdi::Rect> popups = desk.popups();
        if (popups.empty()) return false;
        tip = popups.front();
        return true;
    });
    if (!shown || !eventually([&] { return sameShare(desk.shot(), before, tip) < 0.9; })) return {};
    return tip;
}

// The main window: the client covering the screen.
std::optional<Client> mainWindow(Desk& desk, const Shot& screen) {
    for (const Client& c : desk.clients())
        if (c.rect.width() == screen.width && c.rect.height() == screen.height) return c;
    return std::nullopt;
}

std::optional<Client> clientNamed(Desk& desk, const std::string& name) {
    for (const Client& c : desk.clients())
        if (c.name == name) return c;
    return std::nullopt;
}

// The client on top of the stacking order that is not the main window.
std::optional<Client> boxOver(Desk& desk, unsigned long main) {
    const std::vector<Client> all = desk.clients();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->id != main && it->rect.width() > 20) return *it;
    return std::nullopt;
}

size_t stackIndex(Desk& desk, unsigned long id) {
    const std::vector<Client> all = desk.clients();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == id) return i;
    return SIZE_MAX;
}

// The program as the probe sees it.
struct Program {
    DesktopRun& run;
    ui::StartContext& k() { return *run.program; }
    bool started() {
        return eventually([&] { return run.probe.ask<bool>([&] { return k().startup.StartFertig; }).value_or(false); }, kStartBound);
    }
    bool playing() {
        return run.probe.ask<bool>([&] { return k().playbackState.playing(); }).value_or(false);
    }
    gui::Point element(int32_t onr) {
        return run.probe.ask<gui::Point>([&] {
                   return gui::clientToScreen(k().mainWindow->handle(), elementCentre(k(), onr));
               }).value_or(gui::Point{-1, -1});
    }
    gdi::Rect elementRect(int32_t onr) {
        return run.probe.ask<gdi::Rect>([&] {
                   auto* pages = dynamic_cast<PageBinding*>(&k().pages.get());
                   const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
                   if (!e) return gdi::Rect{};
                   const core::Layout& l = k().config.layout;
                   return gdi::rectAt(l.LayoutX + e->ZielX(), l.LayoutY + e->ZielY(), e->Breite(), e->Hoehe());
               }).value_or(gdi::Rect{});
    }
    song::SongContext* song() {
        auto* tables = dynamic_cast<SongTables*>(&k().tableSet.get());
        return tables ? &tables->context() : nullptr;
    }
    // The placements selected in the song; -1 without a song.
    int32_t selectedPlacements() {
        song::SongContext* s = song();
        if (!s) return -1;
        int32_t n = 0;
        for (const song::Spur& track : s->Spuren)
            for (int32_t i = 0; i < track.Anzahl && i < static_cast<int32_t>(track.Slots.size()); ++i)
                n += track.Slots[static_cast<size_t>(i)].Markiert;
        return n;
    }
    song::ui::ArrangerView* arranger() {
        auto* binding = dynamic_cast<PlaybackBinding*>(&k().playbackServices.get());
        ArrangerBinding* a = partsMade(binding) ? &reach(binding).arranger() : nullptr;
        return a ? &a->view() : nullptr;
    }
};

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!run.ready(why)) GTEST_SKIP() << why;
        ASSERT_TRUE(desk.open());
    }
    // The screen rectangle of a file listed in the focused dialog's list, empty when none is.
    gdi::Rect listedFile(const std::string& name) {
        return run.probe
            .ask<gdi::Rect>([name] {
                const gui::HWND dialog = gui::topLevelOf(gui::getFocus());
                for (gui::HWND c : gui::children(dialog)) {
                    if (gui::className(c) != "ListBox") continue;
                    for (int i = 0; i < gui::widgets::itemCount(c); ++i)
                        if (gui::widgets::itemText(c, i) == name) {
                            const gdi::Rect r = gui::widgets::itemRect(c, i);
                            const gui::Point o = gui::clientToScreen(c, {r.left, r.top});
                            return gdi::rectAt(o.x, o.y, r.width(), r.height());
                        }
                }
                return gdi::Rect{};
            })
            .value_or(gdi::Rect{});
    }
    // The screen rectangle of the focused dialog's first control of this class (and caption,
    // when one is given); empty when it has none.
    gdi::Rect dialogControl(const std::string& kind, const std::string& caption = {}) {
        return run.probe
            .ask<gdi::Rect>([kind, caption] {
                const gui::HWND dialog = gui::topLevelOf(gui::getFocus());
                for (gui::HWND c : gui::children(dialog)) {
                    if (gui::className(c) != kind || (!caption.empty() && gui::widgets::text(c) != caption)) continue;
                    const gdi::Rect r = gui::clientRect(c);
                    const gui::Point o = gui::clientToScreen(c, {0, 0});
                    return gdi::rectAt(o.x, o.y, r.width(), r.height());
                }
                return gdi::Rect{};
            })
            .value_or(gdi::Rect{});
    }
    // True once the song holds the mix of this file name.
    bool songIs(const std::string& file) {
        return run.probe.ask<bool>([&] {
                   song::SongContext* s = program.song();
                   return s && sys::fileNameOf(s->currentMixFile) == file;
               }).value_or(false);
    }
    // A screenshot kept under the test's name and step.
    Shot keep(const std::string& step) {
        Shot s = desk.shot();
        s.save(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + step);
        return s;
    }
    DesktopRun run;
    Desk desk;
    Program program{run};
};

TEST_F(Desktop, TheDiskMenuOpensOnAClickAndChoosesByAClickOrByPressDragRelease) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        const gui::Point disk = program.element(core::elementNumber(core::Element::DiskButton));
        ASSERT_GE(disk.x, 0);
        const size_t clientsBefore = desk.clients().size();

        // A click opens the menu; its release chooses nothing: the menu is still there when the
        // pointer moves on, and the item under the pointer lights up.
        ASSERT_TRUE(click(disk));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "no menu after a click";
        const gdi::Rect menu = desk.popups().front();
        const Shot opened = keep("menu_open_after_click");
        ASSERT_TRUE(moveTo(menuItem(menu, 2)));
        const gdi::Rect third = gdi::rectAt(menu.left, menuItem(menu, 2).y - 8, menu.width(), 16);
        EXPECT_TRUE(eventually([&] { return sameShare(desk.shot(), opened, third) < 0.7; })) << "the menu did not follow the pointer";
        EXPECT_FALSE(desk.popups().empty()) << "the menu closed on the release of the click that opened it";
        EXPECT_EQ(desk.clients().size(), clientsBefore) << "the click chose an item";
        keep("menu_item_lit");

        // A click on an item chooses it: "Open song".
        ASSERT_TRUE(click(menuItem(menu, 0)));
        ASSERT_TRUE(eventually([&] { return clientNamed(desk, "Load mix").has_value(); })) << "Open song did not open";
        EXPECT_TRUE(desk.popups().empty());
        keep("open_song_chosen");
        // The dialog the menu opened takes the mouse at once: a double click on a listed mix
        // opens it (the capture stayed with the disk button once, and the clicks went to the
        // arranger under the dialog).
        gdi::Rect listed;
        ASSERT_TRUE(eventually([&] { return !(listed = listedFile("NightDrive.mix")).empty(); }))
            << "the mix folder's NightDrive.mix is not listed";
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(listed.left + 20), std::to_string((listed.top + listed.bottom) / 2),
                             "click", "--repeat", "2", "--delay", "60", "1"}));
        ASSERT_TRUE(eventually([&] { return songIs("NightDrive.mix"); })) << "the dialog did not take the double click";
        ASSERT_TRUE(eventually([&] { return !clientNamed(desk, "Load mix"); }));

        // Press on the button, drag onto "Import sample", let go there.
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(disk.x), std::to_string(disk.y), "mousedown", "1"}));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "no menu while the button is held";
        const gdi::Rect held = desk.popups().front();
        const gui::Point import = menuItem(held, 2);
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(import.x), std::to_string(import.y - 4), "mousemove",
                             std::to_string(import.x), std::to_string(import.y), "mouseup", "1"}));
        ASSERT_TRUE(eventually([&] { return clientNamed(desk, "Import samples").has_value(); }))
            << "press-drag-release did not choose";
        keep("import_chosen_by_drag");
        ASSERT_TRUE(key("Escape"));
        ASSERT_TRUE(eventually([&] { return !clientNamed(desk, "Import samples"); }));

        // Escape, and a click beside it, close the menu without a choice. Each opening click
        // follows a click on the empty band below the page, so it is never the second of a
        // double click.
        ASSERT_TRUE(click({disk.x + 600, 1016}));
        ASSERT_TRUE(click(disk));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); }));
        ASSERT_TRUE(key("Escape"));
        EXPECT_TRUE(eventually([&] { return desk.popups().empty(); })) << "Escape left the menu open";
        ASSERT_TRUE(click({disk.x + 600, 1016}));
        ASSERT_TRUE(click(disk));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); }));
        ASSERT_TRUE(click({disk.x + 600, disk.y + 600}));
        EXPECT_TRUE(eventually([&] { return desk.popups().empty(); })) << "a click beside the menu left it open";
        EXPECT_EQ(desk.clients().size(), clientsBefore);

        // A double click on the button leaves the menu open as a click does: a click on
        // "Import sample" then chooses it, and the double click itself chose nothing.
        ASSERT_TRUE(click({disk.x + 600, 1016}));
        const Shot closed = desk.shot();
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(disk.x), std::to_string(disk.y), "click", "--repeat", "2", "--delay",
                             "80", "1"}));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "no menu after a double click";
        const gdi::Rect again = desk.popups().front();
        EXPECT_TRUE(eventually([&] { return sameShare(desk.shot(), closed, again) < 0.5; })) << "the menu is not drawn";
        keep("menu_open_after_double_click");
        const gui::Point importAgain = menuItem(again, 2);
        ASSERT_TRUE(moveTo(importAgain));
        ASSERT_TRUE(click(importAgain));
        ASSERT_TRUE(eventually([&] { return clientNamed(desk, "Import samples").has_value(); }))
            << "the menu did not stay open after the double click";
        EXPECT_FALSE(clientNamed(desk, "Load mix")) << "the double click chose Open song";
        ASSERT_TRUE(key("Escape"));
        ASSERT_TRUE(eventually([&] { return !clientNamed(desk, "Import samples"); }));
    });
    EXPECT_EQ(code, 0);
}

TEST_F(Desktop, ABoxStaysAboveTheMainWindowAfterAClickThereAndItsFirstClickActs) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        const Shot screen = desk.shot();
        const std::optional<Client> main = mainWindow(desk, screen);
        ASSERT_TRUE(main);
        // Escape asks whether to quit.
        ASSERT_TRUE(key("Escape"));
        std::optional<Client> box;
        ASSERT_TRUE(eventually([&] {
            box = boxOver(desk, main->id);
            return box.has_value();
        })) << "no quit question";
        EXPECT_EQ(box->transientFor, main->id) << "the box does not belong to the main window";
        // The box drawn where it stands: its place no longer shows the page.
        ASSERT_TRUE(eventually([&] { return sameShare(desk.shot(), screen, box->rect) < 0.5; })) << "the box is not drawn";
        const Shot shown = keep("quit_question");

        // A click on the main window (the black band below the layout) brings the box forward.
        ASSERT_TRUE(click({screen.width / 2, screen.height - 8}));
        EXPECT_TRUE(eventually([&] { return desk.active() == box->id && stackIndex(desk, box->id) > stackIndex(desk, main->id); }))
            << "the box fell behind the main window";
        const Shot after = keep("after_click_on_main");
        EXPECT_GT(sameShare(after, shown, box->rect), 0.98) << "the box is not shown where it was";

        // One click on "No" answers it.
        const int32_t row = ui::msgbox::Knopfzeile(gui::kTwipsPerPixel) + ui::msgbox::kButtonHeight / 2;
        ASSERT_TRUE(click({box->rect.left + box->rect.width() / 2 + 30, box->rect.top + row}));
        EXPECT_TRUE(eventually([&] { return !boxOver(desk, main->id); })) << "the first click on No did not act";
        keep("answered");
        // The program goes on, and its keys are back: Space plays.
        ASSERT_TRUE(key("space"));
        EXPECT_TRUE(eventually([&] { return program.playing(); })) << "Space after the box";
    });
    EXPECT_EQ(code, 0);
}

TEST_F(Desktop, SpacePlaysAfterAMixIsOpenedWithCtrlOAndADoubleClick) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(key("ctrl+o"));
        ASSERT_TRUE(eventually([&] { return clientNamed(desk, "Load mix").has_value(); })) << "Ctrl+O opened nothing";
        // The dialog starts in the mix folder: the demo's mixes are listed.
        const std::optional<gdi::Rect> item = run.probe.ask<gdi::Rect>([] {
            const gui::HWND dialog = gui::topLevelOf(gui::getFocus());
            for (gui::HWND c : gui::children(dialog)) {
                if (gui::className(c) != "ListBox") continue;
                for (int i = 0; i < gui::widgets::itemCount(c); ++i)
                    if (gui::widgets::itemText(c, i) == "NightDrive.mix") {
                        const gdi::Rect r = gui::widgets::itemRect(c, i);
                        const gui::Point o = gui::clientToScreen(c, {r.left, r.top});
                        return gdi::rectAt(o.x, o.y, r.width(), r.height());
                    }
            }
            return gdi::Rect{};
        });
        ASSERT_TRUE(item && !item->empty()) << "the mix folder's NightDrive.mix is not listed";
        keep("open_dialog_in_the_mix_folder");
        const gui::Point centre{item->left + 20, (item->top + item->bottom) / 2};
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "--repeat", "2",
                             "--delay", "60", "1"}));
        ASSERT_TRUE(eventually([&] {
            return run.probe.ask<bool>([&] {
                       song::SongContext* s = program.song();
                       return s && sys::fileNameOf(s->currentMixFile) == "NightDrive.mix";
                   }).value_or(false);
        })) << "the double click did not open the mix";
        EXPECT_FALSE(clientNamed(desk, "Load mix"));
        // The double click's release stayed in the dialog: no band over the arranger.
        EXPECT_FALSE(run.probe.ask<bool>([&] {
                        song::ui::ArrangerView* v = program.arranger();
                        return v && v->trackView().Rahmen && v->trackView().Rahmen->visible();
                    }).value_or(true));
        keep("mix_opened");
        ASSERT_TRUE(key("space"));
        EXPECT_TRUE(eventually([&] { return program.playing(); })) << "Space did not play";
        keep("playing");
    });
    EXPECT_EQ(code, 0);
}

TEST_F(Desktop, CtrlZBringsBackAPlacementDeletedAfterItWasSelected) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        struct Target {
            gui::Point at{-1, -1};
            int32_t track = -1, count = 0;
        };
        // The first placement in view on the first track that has one.
        const Target target = run.probe.ask<Target>([&] {
            Target t;
            song::ui::ArrangerView* v = program.arranger();
            song::SongContext* s = program.song();
            if (!v || !s) return t;
            const song::ui::SpurenAnsicht& a = v->trackView();
            for (int32_t track = v->ErsteSpur; track < v->ErsteSpur + 16 && t.track < 0; ++track) {
                const song::Spur& lane = s->Spuren[static_cast<size_t>(track)];
                if (lane.Anzahl == 0 || lane.Slots[0].Pos / song::kTicksPerBar >= v->ErsterTakt + 16) continue;
                const int32_t x = a.UrsprungX + static_cast<int32_t>((lane.Slots[0].Pos - a.LinkerTick) * v->p()) + 12;
                const int32_t y = a.UrsprungY + (track - v->ErsteSpur) * (a.ZeilenHoehe + a.ZeilenAbstand) + a.ZeilenHoehe / 2;
                t.at = gui::clientToScreen(program.k().mainWindow->handle(), {x, y});
                t.track = track;
                t.count = lane.Anzahl;
            }
            return t;
        }).value_or(Target{});
        ASSERT_GE(target.track, 0) << "no placement in view";
        auto count = [&] {
            return run.probe.ask<int32_t>([&] { return program.song()->Spuren[static_cast<size_t>(target.track)].Anzahl; }).value_or(-1);
        };
        const Shot screen = desk.shot();
        const std::optional<Client> main = mainWindow(desk, screen);
        ASSERT_TRUE(main);

        ASSERT_TRUE(click(target.at));
        ASSERT_TRUE(eventually([&] {
            return run.probe.ask<bool>([&] { return program.song()->Spuren[static_cast<size_t>(target.track)].Slots[0].Markiert; })
                .value_or(false);
        })) << "the click did not select the placement";
        const Shot selected = keep("selected");
        ASSERT_TRUE(key("Delete"));
        std::optional<Client> box;
        ASSERT_TRUE(eventually([&] {
            box = boxOver(desk, main->id);
            return box.has_value();
        })) << "Delete did not ask";
        // A user answers the box once it is drawn: the window manager lists it before it is mapped.
        ASSERT_TRUE(eventually([&] { return sameShare(desk.shot(), selected, box->rect) < 0.5; })) << "the box is not drawn";
        keep("delete_question");
        const int32_t row = ui::msgbox::Knopfzeile(gui::kTwipsPerPixel) + ui::msgbox::kButtonHeight / 2;
        ASSERT_TRUE(click({box->rect.left + box->rect.width() / 2 - 30, box->rect.top + row}));  // Yes
        ASSERT_TRUE(eventually([&] { return count() == target.count - 1; })) << "Yes did not delete";
        keep("deleted");
        ASSERT_TRUE(key("ctrl+z"));
        EXPECT_TRUE(eventually([&] { return count() == target.count; })) << "Ctrl+Z brought nothing back";
        keep("undone");
    });
    EXPECT_EQ(code, 0);
}

// A list tile dragged by the mouse onto an empty track row, as a user drags it: pressed,
// moved in steps with the button held, let go over the row.
TEST_F(Desktop, AKeyRightAfterADropActsCtrlZTakesThePlacementBackAndSpacePlays) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        struct Drag {
            gui::Point from{-1, -1}, to{-1, -1};
            int32_t track = -1;
        };
        const Drag drag = run.probe.ask<Drag>([&] {
            Drag d;
            auto* pages = dynamic_cast<PageBinding*>(&program.k().pages.get());
            song::ui::SampleList* list = pages ? &pages->sampleList() : nullptr;
            song::ui::ArrangerView* v = program.arranger();
            song::SongContext* s = program.song();
            if (!list || !v || !s || list->KachelAnzahl <= 0) return d;
            const gui::HWND main = program.k().mainWindow->handle();
            const core::Layout& l = program.k().config.layout;
            const auto tile = static_cast<size_t>(list->KachelAnzahl - 1);
            d.from = gui::clientToScreen(main, {l.LayoutX + list->KachelX[tile] + 10, l.LayoutY + list->KachelY[tile] + 15});
            const song::ui::SpurenAnsicht& a = v->trackView();
            for (int32_t track = v->ErsteSpur; track < v->ErsteSpur + 16 && d.track < 0; ++track) {
                if (s->Spuren[static_cast<size_t>(track)].Anzahl != 0) continue;
                const int32_t y = a.UrsprungY + (track - v->ErsteSpur) * (a.ZeilenHoehe + a.ZeilenAbstand) + a.ZeilenHoehe / 2;
                d.to = gui::clientToScreen(main, {a.UrsprungX + 100, y});
                d.track = track;
            }
            return d;
        }).value_or(Drag{});
        ASSERT_GE(drag.track, 0) << "no empty track in view";
        auto count = [&] {
            return run.probe.ask<int32_t>([&] { return program.song()->Spuren[static_cast<size_t>(drag.track)].Anzahl; })
                .value_or(-1);
        };
        auto dragTile = [&] {
            ASSERT_TRUE(xdotool({"mousemove", std::to_string(drag.from.x), std::to_string(drag.from.y), "mousedown", "1"}));
            constexpr int kSteps = 8;
            for (int i = 1; i <= kSteps; ++i) {
                const int32_t x = drag.from.x + (drag.to.x - drag.from.x) * i / kSteps;
                const int32_t y = drag.from.y + (drag.to.y - drag.from.y) * i / kSteps;
                ASSERT_TRUE(xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
            }
            ASSERT_TRUE(xdotool({"mousemove", std::to_string(drag.to.x), std::to_string(drag.to.y + 1), "mouseup", "1"}));
            ASSERT_TRUE(eventually([&] { return count() == 1; })) << "the drop placed nothing";
        };

        dragTile();
        keep("dropped");
        ASSERT_TRUE(key("ctrl+z"));
        EXPECT_TRUE(eventually([&] { return count() == 0; })) << "the first Ctrl+Z after the drop did not take it back";
        keep("undone");

        dragTile();
        ASSERT_TRUE(key("space"));
        EXPECT_TRUE(eventually([&] { return program.playing(); })) << "Space right after the drop did not play";
        keep("playing");
    });
    EXPECT_EQ(code, 0);
}

double pictureShare(const Shot& s, const gdi::Surface& picture, gdi::Rect r, gui::Point layout);

// The first shown text box in the window or below it.
gui::HWND shownTextField(gui::HWND w) {
    for (gui::HWND c : gui::children(w)) {
        if (!gui::isVisible(c)) continue;
        if (gui::className(c) == "Edit") return c;
        if (gui::HWND inner = shownTextField(c)) return inner;
    }
    return 0;
}

TEST_F(Desktop, KeysTypedIntoTheRobotVoicesTextFieldStayThereUntilAClickOnThePage) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(run.probe.run([&] { program.k().playbackServices->WerkzeugBefehl(core::tool_word::RobotOn); }));
        // The field, emptied of the start speech.
        gdi::Rect field;
        ASSERT_TRUE(eventually([&] {
            field = run.probe.ask<gdi::Rect>([&] {
                                 const gui::HWND edit = shownTextField(program.k().mainWindow->handle());
                                 if (!edit) return gdi::Rect{};
                                 gui::widgets::setText(edit, "");
                                 const gdi::Rect r = gui::clientRect(edit);
                                 const gui::Point o = gui::clientToScreen(edit, {0, 0});
                                 return gdi::rectAt(o.x, o.y, r.width(), r.height());
                             }).value_or(gdi::Rect{});
            return !field.empty();
        })) << "the robot voice shows no text field";
        struct Seen {
            std::string text;
            std::pair<int, int> selection{-1, -1};
            int32_t selected = -1;
            bool playing = true;
        };
        auto seen = [&] {
            return run.probe.ask<Seen>([&] {
                       Seen v;
                       if (const gui::HWND edit = shownTextField(program.k().mainWindow->handle())) {
                           v.text = gui::widgets::text(edit);
                           v.selection = gui::widgets::selection(edit);
                       }
                       v.selected = program.selectedPlacements();
                       v.playing = program.k().playbackState.playing();
                       return v;
                   }).value_or(Seen{});
        };
        ASSERT_EQ(seen().selected, 0) << "placements are selected at start";
        ASSERT_TRUE(click({field.left + 6, field.top + 6}));
        const std::string typed = "ed 1";
        ASSERT_TRUE(xdotool({"type", "--delay", "40", typed}));
        ASSERT_TRUE(key("ctrl+a"));
        Seen v;
        ASSERT_TRUE(eventually([&] {
            v = seen();
            return v.text == typed && v.selection.second == static_cast<int>(typed.size());
        })) << "the field shows \"" << v.text << "\"";
        keep("typed");
        EXPECT_EQ(v.selection.first, 0) << "Ctrl+A selects the field's text";
        EXPECT_EQ(v.selected, 0) << "Ctrl+A in the field selected placements";
        EXPECT_FALSE(v.playing) << "Space in the field played the song";
        // A click on the page (the band below it) takes the keys back.
        ASSERT_TRUE(click({640, 1016}));
        ASSERT_TRUE(key("ctrl+a"));
        EXPECT_TRUE(eventually([&] { return seen().selected > 0; })) << "Ctrl+A after a click on the page";
        keep("shortcut_after_click");
    });
    EXPECT_EQ(code, 0);
}

// The files of a native folder.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code e;
    for (const fs::directory_entry& f : fs::directory_iterator(folder, e))
        if (f.is_regular_file()) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A command's standard output and its exit status.
std::pair<std::string, int> commandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {out, -1};
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    return {out, pclose(p)};
}

TEST_F(Desktop, TheStartMixExportsAsMp3ThroughTheDialogByMouse) {
    const std::string mp3Type = "MP3 Normal-Quality 128kbit/s";
    struct Folders {
        std::string mixes, temp;
        double seconds = 0;
    };
    Folders folders;
    std::vector<std::string> mixesBefore, tempBefore;
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        folders = run.probe.ask<Folders>([&] {
                      Folders f;
                      f.mixes = sys::toNative(program.k().config.MixOrdner).value_or("");
                      f.temp = sys::toNative(sys::tempFolder()).value_or("");
                      if (song::SongContext* s = program.song())
                          f.seconds = static_cast<double>(song::ui::songExportBars(*s)) * s->ed().TaktBytes / 176400.0;
                      return f;
                  }).value_or(Folders{});
        ASSERT_FALSE(folders.mixes.empty());
        ASSERT_GT(folders.seconds, 1.0);
        mixesBefore = filesIn(folders.mixes);
        tempBefore = filesIn(folders.temp);

        // Disk > Export song.
        const gui::Point disk = program.element(core::elementNumber(core::Element::DiskButton));
        ASSERT_TRUE(click(disk));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "no disk menu";
        const gdi::Rect menu = desk.popups().front();
        ASSERT_TRUE(moveTo(menuItem(menu, 3)));
        ASSERT_TRUE(click(menuItem(menu, 3)));
        gdi::Rect types;
        ASSERT_TRUE(eventually([&] { return !(types = dialogControl("ComboBox")).empty(); }, kStartBound))
            << "Export song opened no dialog with a type list";
        keep("export_dialog");

        // The type list opens under a click; a click on the MP3 type chooses it.
        const int mp3Index = run.probe.ask<int>([&] {
                                 const gui::HWND dialog = gui::topLevelOf(gui::getFocus());
                                 for (gui::HWND c : gui::children(dialog)) {
                                     if (gui::className(c) != "ComboBox") continue;
                                     for (int i = 0; i < gui::widgets::itemCount(c); ++i)
                                         if (gui::widgets::itemText(c, i) == mp3Type) return i;
                                 }
                                 return -1;
                             }).value_or(-1);
        ASSERT_GE(mp3Index, 0) << "the type list has no \"" << mp3Type << "\"";
        ASSERT_TRUE(click({(types.left + types.right) / 2, (types.top + types.bottom) / 2}));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "a click did not open the type list";
        const gdi::Rect list = desk.popups().front();
        keep("type_list_open");
        ASSERT_TRUE(moveTo(menuItem(list, mp3Index)));
        ASSERT_TRUE(click(menuItem(list, mp3Index)));
        ASSERT_TRUE(eventually([&] { return desk.popups().empty(); }));
        keep("mp3_chosen");

        const gdi::Rect save = dialogControl("Button", "Save");
        ASSERT_FALSE(save.empty()) << "the dialog has no Save button";
        ASSERT_TRUE(click({(save.left + save.right) / 2, (save.top + save.bottom) / 2}));
        std::optional<Client> finished;
        ASSERT_TRUE(eventually(
            [&] {
                finished = clientNamed(desk, "Export finished");
                return finished.has_value();
            },
            kStartBound))
            << "no finish box";
        // The box drawn: the screen shows the program's own picture of it.
        EXPECT_TRUE(eventually([&] {
            const gdi::SurfacePtr box = run.probe.ask<gdi::SurfacePtr>([] { return gui::composeFrame(gui::topLevelOf(gui::getFocus())); })
                                            .value_or(nullptr);
            return box && pictureShare(desk.shot(), *box, finished->rect, {finished->rect.left, finished->rect.top}) > 0.9;
        })) << "the finish box is not drawn";
        keep("finished");
        const int32_t row = ui::msgbox::Knopfzeile(gui::kTwipsPerPixel) + ui::msgbox::kButtonHeight / 2;
        ASSERT_TRUE(click({finished->rect.left + finished->rect.width() / 2, finished->rect.top + row}));  // OK
        EXPECT_TRUE(eventually([&] { return !clientNamed(desk, "Export finished"); })) << "one click on OK";
    });
    EXPECT_EQ(code, 0);

    // One new file beside the mixes, an MP3; no WAV and no part file left there or in the temp folder.
    std::vector<std::string> added;
    const std::vector<std::string> mixesAfter = filesIn(folders.mixes);
    std::set_difference(mixesAfter.begin(), mixesAfter.end(), mixesBefore.begin(), mixesBefore.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u) << "new files: " << ::testing::PrintToString(added);
    const std::string mp3 = (fs::path(folders.mixes) / added.front()).string();
    EXPECT_TRUE(sys::endsWithNoCase(mp3, ".mp3")) << mp3;
    std::vector<std::string> tempAdded;
    const std::vector<std::string> tempAfter = filesIn(folders.temp);
    std::set_difference(tempAfter.begin(), tempAfter.end(), tempBefore.begin(), tempBefore.end(), std::back_inserter(tempAdded));
    for (const std::string& f : tempAdded) EXPECT_FALSE(sys::endsWithNoCase(f, ".wav")) << "a WAV was left in the temp folder: " << f;

    // mpg123 decodes it whole, and it lasts as long as the song.
    const auto [tested, testStatus] = commandOutput("mpg123 -t -q '" + mp3 + "' 2>&1");
    EXPECT_EQ(testStatus, 0) << tested;
    const auto [samples, decodeStatus] = commandOutput("mpg123 -q -s '" + mp3 + "' 2>/dev/null");
    EXPECT_EQ(decodeStatus, 0);
    const double seconds = static_cast<double>(samples.size()) / 176400.0;  // 44.1 kHz, stereo, 16 bits
    EXPECT_NEAR(seconds, folders.seconds, 0.2) << "decoded " << samples.size() << " bytes";
}

// A video export cancelled while its video is written: neither the hidden part file beside
// the video nor the song's sound in the private temp folder stays on the disk.
TEST_F(Desktop, AVideoExportCancelledLeavesNoPartFileAndNoSoundBehind) {
    struct Folders {
        std::string out, temp;
    };
    Folders folders;
    std::vector<std::string> tempBefore;
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        folders = run.probe.ask<Folders>([&] {
                      Folders f;
                      sys::createFolderTree("c:\\out\\");
                      f.out = sys::toNative("c:\\out\\").value_or("");
                      f.temp = sys::toNative(sys::tempFolder()).value_or("");
                      return f;
                  }).value_or(Folders{});
        ASSERT_FALSE(folders.out.empty());
        ASSERT_FALSE(folders.temp.empty());
        tempBefore = filesIn(folders.temp);

        // Disk > Export video; the video's name typed into its save dialog.
        ASSERT_TRUE(click(program.element(core::elementNumber(core::Element::DiskButton))));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "no disk menu";
        const gdi::Rect menu = desk.popups().front();
        ASSERT_TRUE(moveTo(menuItem(menu, 4)));
        ASSERT_TRUE(click(menuItem(menu, 4)));
        ASSERT_TRUE(eventually([&] { return !dialogControl("Edit").empty(); }, kStartBound)) << "no save dialog";
        keep("video_dialog");
        ASSERT_TRUE(xdotool({"key", "ctrl+a"}));
        ASSERT_TRUE(xdotool({"type", "--delay", "20", "c:\\out\\clip.avi"}));
        ASSERT_TRUE(key("Return"));
        // The song's sound is exported first; then the video starts with the question of its
        // format, answered with the one offered first.
        std::optional<Client> question;
        ASSERT_TRUE(eventually([&] { return (question = clientNamed(desk, "Video format of the AVI file")).has_value(); },
                               kStartBound * 2))
            << "no question for the video format";
        ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(question->id)}));
        ASSERT_TRUE(key("Return"));
        ASSERT_TRUE(eventually([&] { return !clientNamed(desk, "Video format of the AVI file").has_value(); }))
            << "the question did not close";

        // The video is being written into its part file: Cancel in the progress window.
        const auto partFile = [&] {
            for (const std::string& f : filesIn(folders.out))
                if (f.rfind(".clip.avi.", 0) == 0) return true;
            return false;
        };
        ASSERT_TRUE(partFile()) << "the video has no part file";
        const std::optional<Client> progress = clientNamed(desk, "Export Avi...");
        ASSERT_TRUE(progress) << "no progress window while the video is written";
        // Its Cancel button: 80 x 24, centred across the window, at 80 % of the height left below it.
        const gdi::Rect w = progress->rect;
        const gui::Point cancel{w.left + (w.width() - 80) / 2 + 40, w.top + (w.height() - 24) * 4 / 5 + 12};
        ASSERT_TRUE(click(cancel));
        keep("video_cancelled");
        ASSERT_TRUE(eventually([&] { return !clientNamed(desk, "Export Avi...").has_value(); }, kStartBound))
            << "Cancel did not end the export";
        EXPECT_FALSE(clientNamed(desk, "Export finished").has_value() || clientNamed(desk, "Export stopped").has_value())
            << "a cancel is neither a finished nor a failed export";
        // Nothing of the export stays: no part file, no video, no sound in the temp folder.
        EXPECT_TRUE(eventually([&] { return filesIn(folders.out).empty(); }, kStartBound))
            << "left beside the video: " << ::testing::PrintToString(filesIn(folders.out));
        std::vector<std::string> tempAdded;
        EXPECT_TRUE(eventually(
            [&] {
                tempAdded.clear();
                const std::vector<std::string> after = filesIn(folders.temp);
                std::set_difference(after.begin(), after.end(), tempBefore.begin(), tempBefore.end(), std::back_inserter(tempAdded));
                return std::none_of(tempAdded.begin(), tempAdded.end(), [](const std::string& f) { return sys::endsWithNoCase(f, ".wav"); });
            },
            kStartBound))
            << "left in the temp folder: " << ::testing::PrintToString(tempAdded);
        keep("cancelled");
    });
    EXPECT_EQ(code, 0);
}

// What share of the rectangle r of the screen shows the page picture there.
double pictureShare(const Shot& s, const gdi::Surface& picture, gdi::Rect r, gui::Point layout) {
    r = gdi::intersect(r, gdi::Rect{0, 0, s.width, s.height});
    if (r.empty()) return 0;
    int64_t same = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            if (!picture.contains(x - layout.x, y - layout.y)) continue;
            const gdi::ColorRef c = picture.getColor(x - layout.x, y - layout.y);
            same += s.at(x, y) == ((static_cast<uint32_t>(gdi::redOf(c)) << 16) | (static_cast<uint32_t>(gdi::greenOf(c)) << 8) | static_cast<uint32_t>(gdi::blueOf(c)));
        }
    return static_cast<double>(same) / (static_cast<double>(r.width()) * r.height());
}

// The page's tooltip, shown while the pointer rests on the tracks, lies under a box that
// opens by itself (as the export's finish box does): the box's face shows where it was.
TEST_F(Desktop, ATooltipOverThePageLiesUnderABoxThatOpens) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        const Shot screen = desk.shot();
        const std::optional<Client> main = mainWindow(desk, screen);
        ASSERT_TRUE(main);
        // The point of the tracks nearest the screen's centre, where the box will open.
        const gdi::Rect tracks = program.elementRect(core::elementNumber(core::Element::TrackArea));
        ASSERT_FALSE(tracks.empty());
        const gui::Point at{std::clamp(screen.width / 2, tracks.left + 20, tracks.right - 20),
                            std::clamp(screen.height / 2 + 30, tracks.top + 20, tracks.bottom - 20)};
        const gdi::Rect tip = restForTooltip(desk, at, screen);
        ASSERT_FALSE(tip.empty()) << "no tooltip drawn while the pointer rests on the tracks";
        keep("tooltip");

        // A box opens over the page while the pointer stays where it is.
        run.probe.post([&] {
            program.k().texts->ask(core::TextSlot::RecordingEnded, core::kExclamationOk, core::TextSlot::RecordingEndedTitle);
        });
        std::optional<Client> box;
        ASSERT_TRUE(eventually([&] {
            box = boxOver(desk, main->id);
            return box.has_value();
        })) << "no box";
        const gdi::Rect covered = gdi::intersect(tip, box->rect);
        ASSERT_FALSE(covered.empty()) << "the box does not open where the tooltip was";
        // The box drawn: the screen shows the program's own picture of it there.
        double share = 0;
        EXPECT_TRUE(eventually([&] {
            const gdi::SurfacePtr face =
                run.probe.ask<gdi::SurfacePtr>([] { return gui::composeFrame(gui::topLevelOf(gui::getFocus())); }).value_or(nullptr);
            share = face ? pictureShare(desk.shot(), *face, covered, {box->rect.left, box->rect.top}) : 0;
            return share > 0.95;
        })) << "where the tooltip was the box shows only " << share;
        for (const gdi::Rect& r : desk.popups()) EXPECT_TRUE(gdi::intersect(r, box->rect).empty()) << "a popup lies over the box";
        keep("box_over_tooltip");

        const int32_t row = ui::msgbox::Knopfzeile(gui::kTwipsPerPixel) + ui::msgbox::kButtonHeight / 2;
        ASSERT_TRUE(click({box->rect.left + box->rect.width() / 2, box->rect.top + row}));  // OK
        EXPECT_TRUE(eventually([&] { return !boxOver(desk, main->id); })) << "one click on OK";
    });
    EXPECT_EQ(code, 0);
}

// A quick click on a button that the tooltip covers acts the first time: the pointer rests
// near the bottom of the first group button, its tooltip shows over the next one, and one
// move-and-click there chooses that group (the press passes through the tooltip).
TEST_F(Desktop, AClickOnAButtonUnderTheTooltipActsTheFirstTime) {
    // The group buttons in their order: the first, chosen at the start, and the one below it.
    const auto groupButton = [](int32_t i) { return core::elementNumber(core::Element::SoundGroupFirst) + i; };
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        auto chosenGroup = [&] {
            return run.probe
                .ask<int32_t>([&] {
                    auto* pages = dynamic_cast<PageBinding*>(&program.k().pages.get());
                    return pages ? pages->scene().state().BlinkGruppe : 0;
                })
                .value_or(0);
        };
        ASSERT_TRUE(eventually([&] { return chosenGroup() == groupButton(0); })) << "the start's group is not chosen";
        const gdi::Rect first = program.elementRect(groupButton(0)), next = program.elementRect(groupButton(1));
        ASSERT_FALSE(first.empty());
        ASSERT_GT(next.top, first.top) << "no group button below the first one";
        const gui::Point rest{next.left + 6, first.bottom - 2};
        const Shot before = desk.shot();
        const gdi::Rect tip = restForTooltip(desk, rest, before);
        ASSERT_FALSE(tip.empty()) << "no tooltip drawn while the pointer rests on the group button";
        const gdi::Rect under = gdi::intersect(tip, next);
        ASSERT_FALSE(under.empty()) << "the tooltip does not lie over the next group button";
        keep("tooltip_over_button");
        ASSERT_TRUE(click({under.left + under.width() / 2, under.top + under.height() / 2}));
        EXPECT_TRUE(eventually([&] { return chosenGroup() == groupButton(1); })) << "the first click chose nothing";
        EXPECT_TRUE(eventually([&] { return desk.popups().empty(); })) << "the tooltip stayed after the press";
        keep("clicked");
    });
    EXPECT_EQ(code, 0);
}

// An open top-bar menu hangs below its button and leaves the other buttons free: one click on
// the mixer button closes the web menu and opens the mixer; a click on the disk button while
// the web menu is open opens the disk menu; a click on a menu's own button only closes it.
TEST_F(Desktop, AClickBesideAnOpenTopBarMenuClosesItAndActsOnWhatItClicked) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        const int32_t web = core::elementNumber(core::Element::WebButton), disk = core::elementNumber(core::Element::DiskButton);
        const gdi::Rect globe = program.elementRect(web), diskButton = program.elementRect(disk);
        const gdi::Rect mixer = program.elementRect(core::elementNumber(core::Element::MixerButton));
        ASSERT_GT(std::min(mixer.width(), mixer.height()), 24) << "the mixer button is too small for two places";
        ASSERT_FALSE(globe.empty());
        auto mixerShown = [&] {
            return run.probe.ask<bool>([&] { return program.k().pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Mixer)); })
                .value_or(false);
        };
        ASSERT_FALSE(mixerShown());
        const Shot before = keep("start");

        ASSERT_TRUE(click({globe.left + 12, globe.top + 12}));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "no web menu";
        const gdi::Rect menu = desk.popups().front();
        EXPECT_GE(menu.top, globe.bottom) << "the menu covers the top bar";
        EXPECT_EQ(menu.left, globe.left);
        keep("web_menu_open");
        ASSERT_TRUE(click({mixer.left + 10, mixer.top + 10}));
        EXPECT_TRUE(eventually([&] { return desk.popups().empty(); })) << "the menu stayed open";
        EXPECT_TRUE(eventually([&] { return mixerShown(); })) << "one click on the mixer button did not open the mixer";
        // The mixer lies over the band below the page, which showed the sound list before.
        const gdi::Rect band = program.elementRect(core::elementNumber(core::Element::SoundGroupFirst));
        EXPECT_TRUE(eventually([&] { return sameShare(desk.shot(), before, band) < 0.5; })) << "the mixer is not drawn";
        keep("mixer_open");
        // The closing click lands away from the opening one: at the same place and within the
        // double-click time it would be the second half of a double click, which presses nothing.
        ASSERT_TRUE(click({mixer.left + 24, mixer.top + 24}));
        ASSERT_TRUE(eventually([&] { return !mixerShown(); })) << "the mixer did not close";

        // The web menu open, one click on the disk button: the disk menu, under its button.
        ASSERT_TRUE(click({globe.left + 12, globe.top + 12}));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); }));
        ASSERT_TRUE(click({diskButton.left + 10, diskButton.top + 10}));
        EXPECT_TRUE(eventually([&] {
            const std::vector<gdi::Rect> shown = desk.popups();
            return shown.size() == 1 && shown.front().left == diskButton.left;
        })) << "the disk menu did not open in the web menu's place";
        keep("disk_menu_open");
        // A click on the disk button again, away from where it was opened: the menu closes and
        // does not open again.
        ASSERT_TRUE(click({diskButton.left + 24, diskButton.top + 24}));
        EXPECT_TRUE(eventually([&] { return desk.popups().empty(); })) << "the disk menu stayed open";
        ASSERT_TRUE(run.probe.run([] {}));  // everything the click brought has been handled
        EXPECT_TRUE(desk.popups().empty()) << "the click on its own button opened the menu again";
        keep("disk_menu_closed");
        // Another menu (a sound's context menu) open, one click on the disk button: the disk
        // menu, although the disk menu was the last one its button closed.
        const gdi::Rect list = program.elementRect(core::elementNumber(core::Element::SampleList));
        ASSERT_TRUE(click({list.left + 30, list.top + 16}, 3));
        ASSERT_TRUE(eventually([&] { return !desk.popups().empty(); })) << "no context menu on the sound";
        ASSERT_TRUE(click({diskButton.left + 10, diskButton.top + 10}));
        EXPECT_TRUE(eventually([&] {
            const std::vector<gdi::Rect> shown = desk.popups();
            return shown.size() == 1 && shown.front().left == diskButton.left;
        })) << "the disk menu did not open in the context menu's place";
        keep("disk_menu_after_context_menu");
        ASSERT_TRUE(key("Escape"));
        EXPECT_TRUE(eventually([&] { return desk.popups().empty(); }));
    });
    EXPECT_EQ(code, 0);
}

// New after a song was loaded and played shows a new song: the mix name field empty (and it
// stays empty when the vocoder opens), the tempo slider and the status back where a song at
// the base tempo has them (as the start mix at 140 BPM shows them). In the visualiser's full
// screen the first Esc leaves the full screen, and asks nothing.
TEST_F(Desktop, NewShowsANewSongAndTheFirstEscLeavesFullScreen) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        const gdi::Rect name = program.elementRect(core::elementNumber(core::Element::MixNameField));
        const gdi::Rect status = program.elementRect(core::elementNumber(core::Element::StatusField));
        const gdi::Rect tempo = program.elementRect(core::elementNumber(core::Element::TempoSlider));
        ASSERT_FALSE(name.empty());
        const Shot start = keep("start_mix_at_140");
        // An empty field shows one colour inside its frame.
        auto blank = [&](const Shot& s) {
            const gdi::Rect inner{name.left + 4, name.top + 4, name.right - 4, name.bottom - 4};
            for (int32_t y = inner.top; y < inner.bottom; ++y)
                for (int32_t x = inner.left; x < inner.right; ++x)
                    if (s.at(x, y) != s.at(inner.left, inner.top)) return false;
            return true;
        };
        EXPECT_FALSE(blank(start)) << "the start mix's name is not shown";

        // Open NightDrive (128 BPM) and play it a while.
        ASSERT_TRUE(key("ctrl+o"));
        gdi::Rect listed;
        ASSERT_TRUE(eventually([&] { return !(listed = listedFile("NightDrive.mix")).empty(); }, kStartBound));
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(listed.left + 20), std::to_string((listed.top + listed.bottom) / 2),
                             "click", "--repeat", "2", "--delay", "60", "1"}));
        ASSERT_TRUE(eventually([&] { return songIs("NightDrive.mix"); }));
        ASSERT_TRUE(eventually([&] { return sameShare(desk.shot(), start, tempo) < 0.95; })) << "the tempo slider did not move";
        ASSERT_TRUE(key("space"));
        ASSERT_TRUE(eventually([&] { return program.playing(); }));
        ASSERT_TRUE(eventually([&] { return sameShare(desk.shot(), start, status) < 0.9; })) << "the status shows no play time";
        ASSERT_TRUE(key("space"));
        ASSERT_TRUE(eventually([&] { return !program.playing(); }));
        keep("night_drive_played");

        // New: the song has not changed, so no question.
        ASSERT_TRUE(key("ctrl+n"));
        EXPECT_TRUE(eventually([&] { return songIs(""); })) << "New kept the mix's file";
        Shot fresh;
        EXPECT_TRUE(eventually([&] {
            fresh = desk.shot();
            return blank(fresh) && sameShare(fresh, start, tempo) > 0.98 && sameShare(fresh, start, status) > 0.98;
        })) << "name blank " << blank(fresh) << ", tempo as at 140 BPM " << sameShare(fresh, start, tempo)
            << ", status as at 140 BPM " << sameShare(fresh, start, status);
        fresh.save("Desktop_NewShowsANewSongAndTheFirstEscLeavesFullScreen_new_song");
        // The vocoder opens and closes; the name stays blank.
        const gui::Point vocoder = program.element(core::elementNumber(core::Element::VocoderButton));
        auto vocoderOpen = [&] {
            return run.probe.ask<bool>([&] { return program.k().tools.active(playback::Tool::Vocoder); }).value_or(false);
        };
        ASSERT_TRUE(click(vocoder));
        ASSERT_TRUE(eventually(vocoderOpen)) << "the vocoder did not open";
        keep("vocoder_open");
        ASSERT_TRUE(key("Escape"));
        ASSERT_TRUE(eventually([&] { return !vocoderOpen(); })) << "Esc did not close the vocoder";
        EXPECT_TRUE(eventually([&] { return blank(desk.shot()); })) << "the old mix name came back with the vocoder";
        keep("vocoder_closed");

        // The visualiser's full screen: the first Esc, after the pointer moved, leaves it.
        ASSERT_TRUE(click(program.element(core::elementNumber(core::Element::VisualiserButton))));
        const gui::Point full = program.element(core::elementNumber(core::Element::VisualiserFullScreen));
        ASSERT_TRUE(eventually([&] {
            return run.probe.ask<bool>([&] { return program.k().pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)); })
                .value_or(false);
        }));
        const Shot page = keep("visualiser_page");
        ASSERT_TRUE(click(full));
        auto fullScreen = [&] { return run.probe.ask<bool>([] { return gui::fullScreenOpen(); }).value_or(false); };
        ASSERT_TRUE(eventually(fullScreen)) << "no full screen";
        const gdi::Rect diskButton = program.elementRect(core::elementNumber(core::Element::DiskButton));
        const gdi::Rect topBar{0, diskButton.top, page.width, diskButton.bottom};
        ASSERT_TRUE(eventually([&] { return sameShare(desk.shot(), page, topBar) < 0.5; })) << "the full screen is not shown";
        keep("full_screen");
        ASSERT_TRUE(moveTo({300, 300}));
        ASSERT_TRUE(moveTo({420, 360}));
        ASSERT_TRUE(key("Escape"));
        EXPECT_TRUE(eventually([&] { return !fullScreen(); })) << "the first Esc did not leave the full screen";
        EXPECT_TRUE(eventually([&] { return sameShare(desk.shot(), page, topBar) > 0.9; })) << "the page is not back";
        ASSERT_TRUE(run.probe.run([] {}));
        const Shot back = keep("after_first_esc");
        EXPECT_FALSE(boxOver(desk, mainWindow(desk, back) ? mainWindow(desk, back)->id : 0)) << "the first Esc asked to quit";
    });
    EXPECT_EQ(code, 0);
}

// The keypad's / * - + play pads 1 to 4 of the start mix without any page shown: each key
// brings sound where there was silence (what the program plays, as the sound device got it).
TEST_F(Desktop, TheKeypadOperatorKeysPlayTheirPads) {
    struct Heard {
        std::string key;
        double before = 0, after = 0;  // RMS of the output before and after the key
    };
    std::vector<Heard> heard;
    constexpr size_t kQuarterSecond = 44100 / 4 * 2;  // stereo samples
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        // What the device played since the last look.
        auto take = [&] { return run.probe.ask<std::vector<int16_t>>([] { return snd::virtualBackend().takeRecorded(); }).value_or(std::vector<int16_t>{}); };
        auto rms = [](const std::vector<int16_t>& v) {
            double sum = 0;
            for (int16_t x : v) sum += static_cast<double>(x) * x;
            return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
        };
        // Listens until at least `samples` have come, or the bound has passed.
        auto listen = [&](size_t samples) {
            std::vector<int16_t> got;
            (void)eventually([&] {
                const std::vector<int16_t> more = take();
                got.insert(got.end(), more.begin(), more.end());
                return got.size() >= samples;
            });
            return got;
        };
        // The pad keys sound once the main loop has made its first hundred passes.
        ASSERT_TRUE(eventually([&] { return run.probe.ask<int32_t>([&] { return int32_t{program.k().loop.SchleifenZaehler}; }).value_or(0) >= 100; }));
        for (const char* k : {"KP_Divide", "KP_Multiply", "KP_Subtract", "KP_Add"}) {
            SCOPED_TRACE(k);
            // The last pad rings out; a quarter second of what the device plays before the key.
            (void)eventually([&] { return rms(listen(kQuarterSecond)) < 30; });
            const std::vector<int16_t> before = listen(kQuarterSecond);
            ASSERT_TRUE(key(k));
            const std::vector<int16_t> after = listen(4 * kQuarterSecond);
            ASSERT_GE(after.size(), 4 * kQuarterSecond) << "the device played nothing after the key";
            heard.push_back({k, rms(before), rms(after)});
        }
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(heard.size(), 4u);
    for (const Heard& h : heard) {
        EXPECT_LT(h.before, 30) << h.key << ": not silent before the key";
        EXPECT_GT(h.after, 300) << h.key << " played nothing";
    }
}

TEST_F(Desktop, TheRilo4StartPageShowsItsTopBarAndTracks) {
    const int code = run.run(
        [&] {
            ASSERT_TRUE(program.started());
            struct Page {
                std::string background;
                gui::Point layout;
            };
            const Page page = run.probe.ask<Page>([&] {
                auto* pages = dynamic_cast<PageBinding*>(&program.k().pages.get());
                const core::Layout& l = program.k().config.layout;
                return Page{l.GrafikPfad + pages->pages().pageLine(1, 0) + l.LayoutBuchstabe, {l.LayoutX, l.LayoutY}};
            }).value_or(Page{});
            const gdi::SurfacePtr picture = gdi::loadPictureFile(page.background);
            ASSERT_TRUE(picture) << page.background;
            const gdi::Rect tracks = program.elementRect(core::elementNumber(core::Element::TrackArea));
            const gdi::Rect play = program.elementRect(core::elementNumber(core::Element::PlayButton));
            ASSERT_FALSE(tracks.empty());
            // The top bar: the layout's width from its top to the play button's bottom.
            const gdi::Rect bar{page.layout.x, page.layout.y, page.layout.x + picture->width, play.bottom};
            Shot s;
            const bool drawn = eventually([&] {
                s = desk.shot();
                // Drawn, not black (the placements and displays cover parts of the picture).
                return litShare(s, bar) > 0.9 && litShare(s, tracks) > 0.9;
            });
            s.save("Desktop_TheRilo4StartPageShowsItsTopBarAndTracks_start_page");
            EXPECT_TRUE(drawn) << "top bar " << litShare(s, bar) << ", tracks " << litShare(s, tracks) << " drawn";
            // And what is drawn there is the page: its picture shows wherever nothing lies on it.
            EXPECT_GT(pictureShare(s, *picture, bar, page.layout), 0.3);
            EXPECT_GT(pictureShare(s, *picture, tracks, page.layout), 0.3);
        },
        {"--title", "Rilo Yaxo4"});
    EXPECT_EQ(code, 0);
}

// The screen rectangle of a tool's window while the tool is shown; empty while it is not.
gdi::Rect toolWindow(Program& program, playback::Tool tool, playback::ToolForm form) {
    return program.run.probe
        .ask<gdi::Rect>([&] {
            auto* binding = dynamic_cast<PlaybackBinding*>(&program.k().playbackServices.get());
            if (!binding || !program.k().tools.active(tool)) return gdi::Rect{};
            const gui::HWND w = binding->tools().tools().form(form).frameWindow();
            return w && gui::isVisible(w) ? gui::windowRect(w) : gdi::Rect{};
        })
        .value_or(gdi::Rect{});
}

bool drag(gui::Point from, gui::Point to) {
    return xdotool({"mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "mousemove",
                    std::to_string((from.x + to.x) / 2), std::to_string((from.y + to.y) / 2), "mousemove",
                    std::to_string(to.x), std::to_string(to.y), "mouseup", "1"});
}

// The Rilo4 edition's Hyper opens below the top bar, moves where its title bar is dragged,
// and its own top-bar button closes it again.
TEST_F(Desktop, TheRilo4HyperOpensBelowTheTopBarMovesByItsTitleBarAndItsOwnButtonClosesIt) {
    const int code = run.run(
        [&] {
            ASSERT_TRUE(program.started());
            const int32_t hyperButton = core::elementNumber(core::Element::MatrixButtonRilo4);
            const gui::Point button = program.element(hyperButton);
            const gdi::Rect play = program.elementRect(core::elementNumber(core::Element::PlayButton));
            ASSERT_GE(button.x, 0);
            ASSERT_TRUE(click(button));
            gdi::Rect opened;
            ASSERT_TRUE(eventually([&] {
                return !(opened = toolWindow(program, playback::Tool::Hyper, playback::ToolForm::Hyper)).empty();
            })) << "the Hyper did not open";
            keep("hyper_open");
            EXPECT_GE(opened.top, play.bottom) << "the Hyper lies over the top bar";

            const gui::Point grab{opened.left + 50, opened.top + playback::HostForm::kTitleBarHeight / 2};
            const gui::Point by{-120, 60};
            ASSERT_TRUE(drag(grab, {grab.x + by.x, grab.y + by.y}));
            gdi::Rect moved;
            EXPECT_TRUE(eventually([&] {
                moved = toolWindow(program, playback::Tool::Hyper, playback::ToolForm::Hyper);
                return moved.left == opened.left + by.x && moved.top == opened.top + by.y;
            })) << "dragged by its title bar, the Hyper went to " << moved.left << "," << moved.top;
            keep("hyper_moved");

            // A click away from the Hyper first, so the closing click is no double click.
            ASSERT_TRUE(click({button.x + 600, 1016}));
            ASSERT_TRUE(click(button));
            EXPECT_TRUE(eventually([&] {
                return toolWindow(program, playback::Tool::Hyper, playback::ToolForm::Hyper).empty();
            })) << "the Hyper's own button did not close it";
            keep("hyper_closed");
        },
        {"--title", "Rilo Yaxo4"});
    EXPECT_EQ(code, 0);
}

// While a tool is open the top bar's page buttons act: in the Vimsa edition the matrix button
// opens the Hyper, and the time-stretch and visualiser buttons then open their pages; the
// scratch turntables leave the time-stretch button as reachable.
TEST_F(Desktop, WhileAToolIsOpenThePageButtonsOpenTheirPages) {
    const int code = run.run(
        [&] {
            ASSERT_TRUE(program.started());
            // The page's fades have ended (but the chosen group button's blink, which never ends).
            auto pageDrawn = [&] {
                return run.probe.ask<bool>([&] {
                           auto* pages = dynamic_cast<PageBinding*>(&program.k().pages.get());
                           if (!pages) return false;
                           const std::vector<int32_t>& fading = pages->drawing().queue().BlendWarteschlange();
                           return std::all_of(fading.begin(), fading.end(), [](int32_t onr) { return core::isGroupButton(onr); });
                       }).value_or(false);
            };
            auto pageShown = [&](core::PageBit page) {
                return run.probe.ask<bool>([&] {
                           auto* pages = dynamic_cast<PageBinding*>(&program.k().pages.get());
                           return pages && (pages->scene().state().SeitenMaske & core::pageBitNumber(page)) != 0;
                       }).value_or(false);
            };
            const gdi::Rect play = program.elementRect(core::elementNumber(core::Element::PlayButton));
            struct Case {
                core::Element opener;
                playback::Tool tool;
                playback::ToolForm form;
                core::Element pageButton;
                core::PageBit page;
                core::Element pageArea;  // an area the page draws
            };
            const Case cases[] = {
                {core::Element::MatrixButton, playback::Tool::Hyper, playback::ToolForm::Hyper,
                 core::Element::TimeStretchButton, core::PageBit::TimeStretch, core::Element::StretchArea},
                {core::Element::MatrixButton, playback::Tool::Hyper, playback::ToolForm::Hyper,
                 core::Element::VisualiserButton, core::PageBit::Visualiser, core::Element::VisualiserArea},
                {core::Element::ScratchButton, playback::Tool::Scratch, playback::ToolForm::Scratch,
                 core::Element::TimeStretchButton, core::PageBit::TimeStretch, core::Element::StretchArea},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(core::elementNumber(c.pageButton));
                // Each case starts on the arranger with no tool open.
                ASSERT_TRUE(run.probe.run([&] {
                    for (std::string_view off : {core::tool_word::HyperOff, core::tool_word::ScratchOff})
                        program.k().playbackServices->WerkzeugBefehl(off);
                    program.k().pages->SzeneAktivieren("Hauptbild", 0);
                }));
                ASSERT_TRUE(eventually([&] { return toolWindow(program, c.tool, c.form).empty(); }));
                ASSERT_TRUE(eventually([&] { return !pageShown(c.page) && pageDrawn(); }));
                ASSERT_TRUE(click({640, 1016}));
                ASSERT_TRUE(click(program.element(core::elementNumber(c.opener))));
                gdi::Rect tool;
                ASSERT_TRUE(eventually([&] { return !(tool = toolWindow(program, c.tool, c.form)).empty(); }))
                    << "the tool did not open";
                EXPECT_GE(tool.top, play.bottom) << "the tool lies over the top bar";
                // What the page draws, where the tool leaves it in sight.
                gdi::Rect area = program.elementRect(core::elementNumber(c.pageArea));
                if (area.left < tool.right && tool.left < area.right) {
                    if (tool.left - area.left >= area.right - tool.right)
                        area.right = tool.left;
                    else
                        area.left = tool.right;
                }
                ASSERT_GT(area.width(), 20);
                ASSERT_TRUE(eventually([&] { return pageDrawn(); }));
                const Shot before = desk.shot();
                ASSERT_TRUE(click(program.element(core::elementNumber(c.pageButton))));
                EXPECT_TRUE(eventually([&] { return pageShown(c.page) && pageDrawn(); })) << "the page button did not act";
                EXPECT_TRUE(eventually([&] { return sameShare(desk.shot(), before, area) < 0.7; }))
                    << "the page is not drawn";
                keep("page_" + std::to_string(core::elementNumber(c.pageButton)) + "_with_tool_" +
                     std::to_string(core::elementNumber(c.opener)));
            }
        },
        {"--title", "Vimsa Yaxo"});
    EXPECT_EQ(code, 0);
}

// The program on a screen larger than its largest layout that fits (run by xvfb_desktop.sh
// with a 1920 x 1080 screen): the 1280 x 960 layout is shown enlarged to the screen's full
// height with its proportions kept, black bands at the sides, and the screen shows the page's
// own picture so enlarged.
class DesktopWideScreen : public Desktop {};

TEST_F(DesktopWideScreen, TheLayoutFillsTheScreensHeightWithItsProportionsKept) {
    const int code = run.run([&] {
        ASSERT_TRUE(program.started());
        struct Page {
            int32_t width = 0, height = 0;
            gdi::SurfacePtr picture;  // the arranger page's picture of the layout class
        };
        const Page page = run.probe.ask<Page>([&] {
                              const core::Layout& l = program.k().config.layout;
                              return Page{l.LayoutBreite, l.LayoutHoehe,
                                          gdi::loadPictureFile(l.GrafikPfad + "arranger" + l.LayoutBuchstabe)};
                          }).value_or(Page{});
        ASSERT_TRUE(page.picture) << "no arranger picture";
        // Enlarged to the full height, centred: 1440 x 1080 from x = 240.
        constexpr int32_t kScreenWidth = 1920, kScreenHeight = 1080;
        const double scale = static_cast<double>(kScreenHeight) / page.height;
        const int32_t shownWidth = static_cast<int32_t>(std::lround(page.width * scale));
        const int32_t left = (kScreenWidth - shownWidth) / 2;
        EXPECT_NEAR(scale * page.width / (scale * page.height), 4.0 / 3.0, 1e-9);
        // The page's picture, enlarged by the scale, is what the screen shows there: at the
        // picture's edges (where neighbouring pixels differ) the screen shows the picture's
        // colour at the enlarged place (the song's tiles and lit controls aside); laid unscaled
        // in the middle, the edges would not meet.
        const auto distance = [](gdi::ColorRef a, uint32_t screen) {
            return std::abs(gdi::redOf(a) - static_cast<int>((screen >> 16) & 255)) +
                   std::abs(gdi::greenOf(a) - static_cast<int>((screen >> 8) & 255)) +
                   std::abs(gdi::blueOf(a) - static_cast<int>(screen & 255));
        };
        const auto share = [&](const Shot& shot, double factor, double x0, double y0) {
            const gdi::Surface& pic = *page.picture;
            int64_t same = 0, all = 0;
            for (int32_t py = 0; py < pic.height; py += 2)
                for (int32_t px = 0; px + 2 < pic.width; px += 2) {
                    const gdi::ColorRef c = pic.getColor(px, py), next = pic.getColor(px + 2, py);
                    const uint32_t nextAsScreen = (static_cast<uint32_t>(gdi::redOf(next)) << 16) |
                                                  (static_cast<uint32_t>(gdi::greenOf(next)) << 8) |
                                                  static_cast<uint32_t>(gdi::blueOf(next));
                    if (distance(c, nextAsScreen) < 90) continue;
                    const int32_t x = static_cast<int32_t>(x0 + (px + 0.5) * factor);
                    const int32_t y = static_cast<int32_t>(y0 + (py + 0.5) * factor);
                    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
                    same += distance(c, shot.at(x, y)) < 60;
                    ++all;
                }
            return all ? static_cast<double>(same) / static_cast<double>(all) : 0.0;
        };
        // The start page once it is drawn enlarged (the screen keeps changing in places, the
        // active group's button blinks, so the wait is for the page, not for a still screen).
        Shot shot;
        double enlarged = 0.0, asItIs = 0.0;
        const bool filled = eventually(
            [&] {
                shot = desk.shot();
                if (shot.width != kScreenWidth || shot.height != kScreenHeight) return false;
                enlarged = share(shot, scale, left, 0);
                asItIs = share(shot, 1.0, (shot.width - page.width) / 2.0, (shot.height - page.height) / 2.0);
                return enlarged > 0.5 && enlarged > asItIs + 0.15;
            },
            kStartBound);
        shot.save("DesktopWideScreen_start_page");
        RecordProperty("page picture share enlarged", std::to_string(enlarged));
        RecordProperty("page picture share unscaled", std::to_string(asItIs));
        ASSERT_EQ(shot.width, kScreenWidth);
        ASSERT_EQ(shot.height, kScreenHeight);
        EXPECT_TRUE(filled) << "the page's picture is not shown enlarged: share enlarged " << enlarged << ", unscaled "
                            << asItIs;
        EXPECT_LT(litShare(shot, {0, 0, left - 4, shot.height}), 0.01) << "the left band is not black";
        EXPECT_LT(litShare(shot, {left + shownWidth + 4, 0, shot.width, shot.height}), 0.01) << "the right band is not black";
        EXPECT_GT(litShare(shot, {left + 8, 0, left + shownWidth - 8, 6}), 0.5) << "the top rows are not the page's";
        EXPECT_GT(litShare(shot, {left + 8, shot.height - 6, left + shownWidth - 8, shot.height}), 0.5)
            << "the bottom rows are not the page's";
    });
    EXPECT_EQ(code, 0);
}

class DesktopSplash : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!run.ready(why)) GTEST_SKIP() << why;
        ASSERT_TRUE(desk.open());
    }
    // This run keeps the start jingle, which the splash stays on the screen for.
    DesktopRun run{Jingle::Kept};
    Desk desk;
};

TEST_F(DesktopSplash, ComesOnTheScreenAndStaysAtLeast300Milliseconds) {
    const fs::path folder = fs::path(run.stage.root()) / "Yaxo" / "Yaxo" / "grafiki";
    std::ifstream file(folder / "yaxo34I", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << "the 1280 class's splash picture";
    const gdi::SurfacePtr splash = gdi::readBmp(bytes.data(), bytes.size());
    ASSERT_TRUE(splash);
    auto showsSplash = [&](const Shot& s) {
        const gui::Point centred{(s.width - splash->width) / 2, (s.height - splash->height) / 2};
        return mainWindow(desk, s) && pictureShare(s, *splash, gdi::rectAt(centred.x, centred.y, splash->width, splash->height), centred) > 0.9;
    };
    // How long the splash stays is read from shots, each taking a while on a loaded machine:
    // it came after the last shot without it was asked for and left before the first shot
    // without it was read back. A splash that leaves early shows a span shorter than its time
    // between those two; a slow observer only makes the span longer, never shorter.
    Shot first;
    std::chrono::steady_clock::time_point askedBefore = std::chrono::steady_clock::now(), goneSeen;
    const int code = run.run([&] {
        ASSERT_TRUE(eventually(
            [&] {
                const auto asked = std::chrono::steady_clock::now();
                Shot s = desk.shot();
                if (!showsSplash(s)) {
                    askedBefore = asked;
                    return false;
                }
                first = std::move(s);
                return true;
            },
            kStartBound))
            << "the splash never came on the screen";
        EXPECT_TRUE(eventually(
            [&] {
                if (showsSplash(desk.shot())) return false;
                goneSeen = std::chrono::steady_clock::now();
                return true;
            },
            kStartBound))
            << "the splash stayed on the screen";
    });
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(first.empty());
    first.save("DesktopSplash_ComesOnTheScreenAndStaysAtLeast300Milliseconds");
    EXPECT_GE(goneSeen - askedBefore, 300ms) << "the splash left the screen soon after it came";
}

}  // namespace
}  // namespace yx::app::testing::desktop
