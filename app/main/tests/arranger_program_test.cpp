// The staged program's song player moves the arranger view: a play start from a bar left of
// the view brings the view back to that bar. A placement pressed and dragged with the
// scripted mouse is drawn where the mouse is before the release.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/song/mix_file.h"
#include "app/song/ui/tests/view_geometry.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

// Memory surfaces for a view the page engine has not set up (a stage without sheets).
struct ViewSurfaces {
    const gdi::HDC target = gdi::createSurfaceDC(gdi::makeSurface(1280, 600, 32));
    const gdi::HDC background = gdi::createSurfaceDC(gdi::makeSurface(1280, 600, 32));
    const gdi::HDC tile = gdi::createSurfaceDC(gdi::makeSurface(4096, 64, 32));
    ~ViewSurfaces() {
        gdi::deleteDC(target);
        gdi::deleteDC(background);
        gdi::deleteDC(tile);
    }
    // The arranger's windows and geometry over these surfaces, once.
    void setUp(ArrangerBinding& arranger, gui::HWND main) const {
        if (arranger.view().trackView().ZeilenHoehe != 0) return;
        arranger.createWindows(main);
        arranger.SpurenAnsichtInit(song::ui::testing::testGeometry(nullptr, nullptr, tile, target, background));
    }
};

TEST(ArrangerProgram, PlayStartMovesTheViewToTheCursorBar) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    bool checked = false;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (checked || !k.audio.AudioBereit) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ASSERT_NE(binding, nullptr);
        if (!partsMade(binding)) return;
        checked = true;
        ArrangerBinding* arranger = &reach(binding).arranger();
        ASSERT_NE(arranger, nullptr);
        song::ui::ArrangerView& view = arranger->view();
        // The start mix, as the start page will load it.
        ASSERT_TRUE(song::MixDateiLesen(arranger->song(), "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd);
        view.setFirstBar(10);
        reach(binding).songPlayer().placeRedBar(3);
        reach(binding).songPlayer().PlayInit("Normal");
        EXPECT_EQ(view.ErsterTakt, 0);
        EXPECT_EQ(view.trackView().LinkerTick, 0.0);
        EXPECT_EQ(view.CursorTakt(), reach(binding).songPlayer().state().RotTakt);
        reach(binding).songPlayer().AllStop(core::stop_word::Normal);
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(checked);
}

// A press on a placement and a move of the mouse, through the main window's input: the
// housekeeping step moves the drag picture to the mouse on its own, and the presented frame
// shows it there while the button is still held; the release then moves the placement.
TEST(ArrangerProgram, DragPictureFollowsTheMouseBeforeTheRelease) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!std::filesystem::exists(std::filesystem::path(stage.root()) / "mix" / "Start.mix"))
        GTEST_SKIP() << "the demo library is not generated";
    const ViewSurfaces surfaces;
    enum class Step { Start, Pressed, Dragging, Released, Done } step = Step::Start;
    int32_t track = -1, pos = -1;
    testing::StepWait wait;
    gui::Point pressed{};  // screen pixels
    gdi::Rect wanted{}, seen{};
    int32_t framePixels = 0, frameMismatches = 0, moved = -1;
    std::string failure;
    int32_t dx = 0;  // two bars right, in the same row
    const int32_t dy = 0;

    ProgramHooks hooks;
    hooks.beforeStart.subscribe([](ui::StartContext&) { gui::headless::clearRecords(); });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ArrangerBinding* arranger = partsMade(binding) ? &reach(binding).arranger() : nullptr;
        const gui::HWND main = k.mainWindow->handle();
        auto finish = [&](const std::string& why) {
            failure = why;
            step = Step::Done;
            ui::Schluss(k);
        };
        if (arranger == nullptr) return finish("the program has no arranger");
        song::ui::ArrangerView& view = arranger->view();
        song::SongContext& s = arranger->song();
        if (step == Step::Start) {
            surfaces.setUp(*arranger, main);
            const song::ui::SpurenAnsicht& a = view.trackView();
            // A placement whose start lies in the view, on a row below the edge-scroll band.
            track = -1;
            for (int32_t t = view.ErsteSpur + 2; t < view.ErsteSpur + 14 && track < 0; ++t)
                for (int32_t i = 0; i < s.Spuren[t].Anzahl && track < 0; ++i) {
                    const int32_t p = s.Spuren[t].Slots[i].Pos;
                    const int32_t bar = p / song::kTicksPerBar;
                    if (bar >= view.ErsterTakt && bar < view.ErsterTakt + 16) {
                        track = t;
                        pos = p;
                    }
                }
            if (track < 0) return finish("no placement in the view");
            const int32_t x = a.UrsprungX + static_cast<int32_t>((pos - a.LinkerTick) * view.p()) + 4;
            const int32_t y = a.UrsprungY + (track - view.ErsteSpur) * (a.ZeilenHoehe + a.ZeilenAbstand) + a.ZeilenHoehe / 2;
            dx = 2 * a.TaktBreite;
            const gui::Point at = gui::clientToScreen(main, {x, y});
            gui::headless::mouseMove(at.x, at.y);
            gui::headless::mouseButton(1, true, at.x, at.y);
            pressed = at;
            step = Step::Pressed;
            wait.restart();
            return;
        }
        const song::ui::SpurenAnsicht& a = view.trackView();
        if (step == Step::Pressed) {
            // The press placed the picture over the placement, hidden until the mouse moves.
            if (wait.outlasted()) return finish(testing::StepWait::gaveUp("the press did not reach the arranger"));
            if (view.DragX == -1 || !a.Sampi) return;
            if (a.Sampi->visible()) return finish("the drag picture shows before the mouse moved");
            const gdi::Rect r = a.Sampi->rect();
            wanted = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            gui::headless::mouseMove(pressed.x + dx / 2, pressed.y + dy);
            gui::headless::mouseMove(pressed.x + dx, pressed.y + dy);
            step = Step::Dragging;
            wait.restart();
            return;
        }
        if (step == Step::Dragging) {
            if (wait.outlasted()) {
                const gdi::Rect r = a.Sampi ? a.Sampi->rect() : gdi::Rect{};
                return finish(testing::StepWait::gaveUp("the drag picture did not reach the mouse") + ": mode " + std::to_string(view.Modus) +
                              ", drag from " + std::to_string(view.DragX) + "," + std::to_string(view.DragY) +
                              ", picture at " + std::to_string(r.left) + "," + std::to_string(r.top) +
                              (a.Sampi && a.Sampi->visible() ? " shown" : " hidden"));
            }
            if (!a.Sampi || !a.Sampi->visible() || !(a.Sampi->rect() == wanted)) return;
            // Wait for a frame presented with the picture at its new place.
            const gdi::SurfacePtr frame = gui::headless::presentedFrame(main);
            if (!frame) return;
            seen = a.Sampi->rect();
            int32_t pixels = 0, mismatches = 0;
            for (int32_t y = 2; y < seen.height() - 2; y += 3)
                for (int32_t x = 2; x < seen.width() - 2; x += 5) {
                    if (!frame->contains(seen.left + x, seen.top + y)) continue;
                    ++pixels;
                    mismatches += frame->getColor(seen.left + x, seen.top + y) != gdi::getPixel(a.Sampi->dc(), x, y);
                }
            // Not presented yet: waited for; a frame that never shows it is told below.
            if (mismatches != 0 && !wait.outlasted()) return;
            framePixels = pixels;
            frameMismatches = mismatches;
            gui::headless::mouseButton(1, false, pressed.x + dx, pressed.y + dy);
            step = Step::Released;
            wait.restart();
            return;
        }
        if (step == Step::Released) {
            if (view.Modus == song::ui::kDragging && !wait.outlasted()) return;
            moved = s.PlatzierungGenau(track, pos + 2 * song::kTicksPerBar) >= 0 && s.PlatzierungGenau(track, pos) < 0;
            step = Step::Done;
            ui::Schluss(k);
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(seen, wanted) << "the drag picture is not where the mouse is";
    EXPECT_GT(framePixels, 0);
    EXPECT_EQ(frameMismatches, 0) << "the presented frame does not show the drag picture at the mouse";
    EXPECT_EQ(moved, 1) << "the release did not move the placement two bars right";
}

// A click (press and release without a move) on a placement while the song is stopped: the
// housekeeping step opens the sample edit view over that placement a few passes later, with
// its volume and trims.
TEST(ArrangerProgram, ClickedPlacementOpensItsSampleEditViewAfterADelay) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!std::filesystem::exists(std::filesystem::path(stage.root()) / "mix" / "Start.mix"))
        GTEST_SKIP() << "the demo library is not generated";
    const ViewSurfaces surfaces;
    enum class Step { Start, Clicked, Done } step = Step::Start;
    // The edit view's delay is counted in main-loop passes: so is the gap measured here.
    int32_t passes = 0, delaySeenAt = -1, openedAt = -1, volume = 0, links = 0;
    testing::StepWait wait;
    std::string failure;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ArrangerBinding* arranger = partsMade(binding) ? &reach(binding).arranger() : nullptr;
        ui::widgets::Grafik_FX* widgets = &k.pages->widgetObject();
        const gui::HWND main = k.mainWindow->handle();
        auto finish = [&](const std::string& why) {
            failure = why;
            step = Step::Done;
            ui::Schluss(k);
        };
        if (arranger == nullptr || widgets == nullptr) return finish("the program has no arranger or widget object");
        song::ui::ArrangerView& view = arranger->view();
        song::SongContext& s = arranger->song();
        ++passes;
        if (step == Step::Start) {
            surfaces.setUp(*arranger, main);
            const song::ui::SpurenAnsicht& a = view.trackView();
            for (int32_t t = view.ErsteSpur + 2; t < view.ErsteSpur + 14; ++t)
                for (int32_t i = 0; i < s.Spuren[t].Anzahl; ++i) {
                    song::Platzierung& pl = s.Spuren[t].Slots[i];
                    const int32_t bar = pl.Pos / song::kTicksPerBar;
                    if (bar < view.ErsterTakt || bar >= view.ErsterTakt + 16) continue;
                    pl.Volume = 777;
                    pl.Links = 16;
                    volume = pl.Volume;
                    links = pl.Links;
                    const int32_t x = a.UrsprungX + static_cast<int32_t>((pl.Pos - a.LinkerTick) * view.p()) + 4;
                    const int32_t y = a.UrsprungY + (t - view.ErsteSpur) * (a.ZeilenHoehe + a.ZeilenAbstand) + a.ZeilenHoehe / 2;
                    const gui::Point at = gui::clientToScreen(main, {x, y});
                    gui::headless::mouseMove(at.x, at.y);
                    gui::headless::mouseButton(1, true, at.x, at.y);
                    gui::headless::mouseButton(1, false, at.x, at.y);
                    step = Step::Clicked;
                    wait.restart();
                    return;
                }
            return finish("no placement in the view");
        }
        if (wait.outlasted()) return finish(testing::StepWait::gaveUp("the sample edit view did not open"));
        if (delaySeenAt < 0 && view.SEVerzoegerung > 0) delaySeenAt = passes;
        if (widgets->SEGetVolume() != volume) return;
        openedAt = passes;
        EXPECT_EQ(widgets->SEGetLinks(), links);
        EXPECT_EQ(view.SEVerzoegerung, 0);
        step = Step::Done;
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_GE(delaySeenAt, 0) << "the click did not ask for the edit view";
    EXPECT_GE(openedAt - delaySeenAt, 10) << "the edit view opened without its delay";
}

// Clicks in the top bar are no arranger clicks: a click on the output meter leaves the play
// cursor where it is, and a click on the bar ruler at the same x moves it to that bar.
TEST(ArrangerProgram, AClickOnTheTopBarsMeterLeavesThePlayCursorAndTheRulerMovesIt) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    enum class Step { Start, MeterClicked, RulerClicked, Done } step = Step::Start;
    int32_t barBefore = -1, barAfterMeter = -1, barAfterRuler = -1, passes = 0;
    std::string failure = "the program never started";
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        playback::SongPlayer* player = partsMade(binding) ? &reach(binding).songPlayer() : nullptr;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (player == nullptr) return;
        if (++passes < 3) return;  // the last click's messages are handled
        passes = 0;
        const gui::Point meter = testing::elementCentre(k, static_cast<int32_t>(core::VuPicture::OutputLeft));
        const gui::Point ruler = testing::elementCentre(k, core::elementNumber(core::Element::BarRuler));
        if (meter.x < 0 || ruler.x < 0) return end("no meter or ruler on the start page");
        switch (step) {
            case Step::Start:
                barBefore = player->state().RotTakt;
                gui::headless::click(meter.x, meter.y);
                step = Step::MeterClicked;
                return;
            case Step::MeterClicked:
                barAfterMeter = player->state().RotTakt;
                gui::headless::click(meter.x, ruler.y);
                step = Step::RulerClicked;
                return;
            case Step::RulerClicked:
                barAfterRuler = player->state().RotTakt;
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(barAfterMeter, barBefore) << "a click on the output meter moved the play cursor";
    EXPECT_NE(barAfterRuler, barBefore) << "a click on the ruler below the meter did not move the play cursor";
    EXPECT_GT(barAfterRuler, 0);
}

// The bar-step buttons of the top bar (and their doubles) move the play cursor a bar, the
// view staying where it is, as their quick help says; at the first bar "back" keeps it there.
TEST(ArrangerProgram, TheBarStepButtonsMoveThePlayCursorAsTheirHelpSays) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    using core::Element;
    struct Click {
        Element button;
        int32_t cursorAfter;
    };
    const Click clicks[] = {{Element::BarForwardButton, 1}, {Element::BarForwardButton2, 2}, {Element::BarForwardButton, 3},
                            {Element::BarBackButton, 2},     {Element::BarBackButton2, 1},     {Element::BarBackButton, 0},
                            {Element::BarBackButton, 0}};
    struct Seen {
        int32_t cursor = -1, firstBar = -1;
    };
    std::vector<Seen> seen;
    std::vector<std::string> help;
    size_t next = 0;
    int32_t passes = 0;
    std::string failure = "the program never started";
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (next > std::size(clicks) || !k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        playback::SongPlayer* player = partsMade(binding) ? &reach(binding).songPlayer() : nullptr;
        ArrangerBinding* arranger = partsMade(binding) ? &reach(binding).arranger() : nullptr;
        if (!player || !arranger) return;
        if (++passes < 3) return;  // the last click's messages are handled
        passes = 0;
        if (next == 0) {
            // The quick help of each: its help element's text in the language file.
            for (const char* name : {"T_BarBack", "T_BarForward", "T_BarForward2", "T_BarBack2"})
                help.push_back(k.texts->text(std::string("H_") + name));
            arranger->view().setCursorBar(0);
            arranger->view().HPositionBegrenzen();
        } else {
            seen.push_back({player->state().RotTakt, arranger->view().ErsterTakt});
        }
        if (next == std::size(clicks)) {
            ++next;
            failure.clear();
            ui::Schluss(k);
            return;
        }
        const gui::Point p = testing::elementCentre(k, core::elementNumber(clicks[next].button));
        if (p.x < 0) {
            failure = "no bar-step button " + std::to_string(core::elementNumber(clicks[next].button));
            next = std::size(clicks) + 1;
            ui::Schluss(k);
            return;
        }
        gui::headless::click(p.x, p.y);
        ++next;
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(seen.size(), std::size(clicks));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i + 1) + " on " + std::to_string(core::elementNumber(clicks[i].button)));
        EXPECT_EQ(seen[i].cursor, clicks[i].cursorAfter);
        EXPECT_EQ(seen[i].firstBar, 0) << "the view moved instead";
    }
    ASSERT_EQ(help.size(), 4u);
    for (const std::string& h : help) EXPECT_NE(h.find("play cursor"), std::string::npos) << h;
}

}  // namespace
}  // namespace yx::app
