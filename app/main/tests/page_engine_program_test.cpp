// The running program shows its pages: after the start the arranger page, centred with its
// lit elements in their looks, and the mixer over it once switched; every element of the
// pages shown is checked in the presented frame against the look its Wert asks for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/playback/song_player.h"
#include "app/main/tests/page_stage.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/ui/draw/testing/sheet_pictures.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;
using ui::pages::testing::crlf;

constexpr gdi::ColorRef kGrey = gdi::rgb(90, 90, 90), kGreen = gdi::rgb(0, 200, 0), kRed = gdi::rgb(200, 0, 0);
constexpr gdi::ColorRef kYellow = gdi::rgb(200, 200, 0), kCyan = gdi::rgb(0, 200, 200);
constexpr gdi::ColorRef kMagenta = gdi::rgb(200, 0, 200);

using testing::PageCoord;
using testing::PageRun;
using testing::writePicture;

// The mismatches between the frame and the looks of the elements of the shown pages: a
// lit button shows its active or second active look (the second for roll-over buttons and
// the page buttons of open pages), a passive one the passive look of its
// picture set (which the page's background shows too). Types drawn by other parts (areas,
// sliders, help rectangles) are not looked at.
std::vector<std::string> elementsNotInTheirLooks(PageBinding& pages, const ui::StartContext& k, const gdi::Surface& frame) {
    std::vector<std::string> wrong;
    const ui::pages::ElementTabelle& t = pages.pages().elements();
    const int32_t mask = pages.scene().state().SeitenMaske;
    const core::Layout& l = k.config.layout;
    for (int32_t onr = 1; onr <= t.HoechsteObjektNummer(); ++onr) {
        const ui::pages::ElementEintrag* e = t.at(onr);
        const bool button = e->Typ == 4 || e->Typ == 5 || e->Typ == 6 || e->Typ == 7 || e->Typ == 9;
        if (!button || (e->Seiten & mask) == 0 || e->Breite() <= 2 || e->Hoehe() <= 2) continue;
        // Main-page elements under the overlay band are covered by the overlay.
        if (e->BildSatz == 0 && (e->Seiten & (2 | 8 | 16 | 512)) == 0 && (mask & ~(1 | 4 | 32 | 64 | 1024)) != 0) {
            bool underOverlay = false;
            for (int32_t area : {917, 746, 918, 934}) {
                const ui::pages::ElementEintrag* a = t.at(area);
                if (a && (a->Seiten & mask) && e->ZielY() + e->Hoehe() > a->ZielY() && e->ZielY() < a->ZielY() + a->Hoehe() &&
                    e->ZielX() + e->Breite() > a->ZielX() && e->ZielX() < a->ZielX() + a->Breite())
                    underOverlay = true;
            }
            if (underOverlay) continue;
        }
        const ui::draw::PictureSet& set = pages.drawing().state().BildSaetze[e->BildSatz == 1 ? 1 : 0];
        if (set.hdc == 0) continue;
        // Roll-over buttons and the page buttons of open pages show their second look.
        const bool rollOver = e->Typ == 4 || e->Typ == 5;
        const bool pageButton = onr == core::elementNumber(core::Element::MixerButton) || onr == core::elementNumber(core::Element::EffectButton) || onr == core::elementNumber(core::Element::OutputStageButton) || onr == core::elementNumber(core::Element::PadsButton) || onr == core::elementNumber(core::Element::MatrixButton) || onr == core::elementNumber(core::Element::TimeStretchButton) || onr == core::elementNumber(core::Element::VisualiserButton);
        int32_t lx = e->AusschnittPassivX(), ly = e->AusschnittPassivY();
        if (((rollOver || pageButton) && e->Wert != 0) || e->Wert == 2) {
            lx = e->AusschnittAktiv2X(), ly = e->AusschnittAktiv2Y();
        } else if (e->Wert == 1) {
            lx = e->AusschnittAktivX(), ly = e->AusschnittAktivY();
        } else if (e->Wert != 0) {
            continue;
        }
        const int32_t dx = e->Breite() / 2, dy = e->Hoehe() / 2;
        const gdi::ColorRef want = gdi::getPixel(set.hdc, lx + dx, ly + dy);
        const int32_t fx = l.LayoutX + e->ZielX() + dx, fy = l.LayoutY + e->ZielY() + dy;
        const gdi::ColorRef got = frame.contains(fx, fy) ? frame.getColor(fx, fy) : 0xFFFFFFFF;
        // The chosen group button blinks between its second active look and its passive one.
        if (onr == pages.scene().state().BlinkGruppe && e->Wert == 1) {
            if (got == gdi::getPixel(set.hdc, e->AusschnittAktiv2X() + dx, e->AusschnittAktiv2Y() + dy) ||
                got == gdi::getPixel(set.hdc, e->AusschnittPassivX() + dx, e->AusschnittPassivY() + dy))
                continue;
            wrong.push_back("blinking group button " + std::to_string(onr) + ": frame " + std::to_string(got));
            continue;
        }
        if (got != want)
            wrong.push_back("element " + std::to_string(onr) + " Wert " + std::to_string(e->Wert) + ": frame " +
                            std::to_string(got) + ", look " + std::to_string(want));
    }
    return wrong;
}

class PageEngineProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied());
        program = fs::path(stage.root()) / "Yaxo" / "Yaxo";
    }
    // Small page files over generated sheets in the 1280 layout's picture folder.
    void writeTestPages() {
        std::ofstream(program / "pkonst", std::ios::binary)
            << crlf({"B_MIXER", "22", "B_PLAY", "61", "B_LIT", "685", "L_AREA", "917", "M_AREA", "746", "M_LIT", "702"});
        std::ofstream(program / "seiten", std::ios::binary)
            << crlf({"(test pages)", ":Hauptbild", "tmain", "tlooks", ":Soundgruppen", "tlist", "", ":Mixer", "tmixer", "",
                     ":Hauptbild", "B_MIXER", "OnOffButton", "B_PLAY", "OnOffButton", "B_LIT", "OnOffButton",
                     ":Soundgruppen", "L_AREA", "Animation", ":Mixer", "M_AREA", "Animation", "M_LIT", "OnOffButton"});
        testing::writeCoordinates(program, {PageCoord{"B_MIXER", 0, 0, 8, 8}, PageCoord{"B_PLAY", 8, 0, 8, 8},
                                            PageCoord{"B_LIT", 16, 0, 8, 8}, PageCoord{"L_AREA", 0, 24, 64, 24},
                                            PageCoord{"M_AREA", 0, 24, 64, 24}, PageCoord{"M_LIT", 8, 30, 8, 8}});
        testing::removeStagedPictures(program);
        const fs::path g = program / "grafikj";
        fs::create_directories(g);
        using ui::draw::testing::flatPicture;
        using ui::draw::testing::stackedSheet;
        writePicture(g / "tmainJ", flatPicture(64, 48, kGrey));
        writePicture(g / "tlooksJ", stackedSheet(64, 48, kGrey, kGreen, kRed));
        writePicture(g / "tlistJ", stackedSheet(64, 48, kYellow, kGreen, kRed));
        writePicture(g / "tmixerJ", stackedSheet(64, 48, kCyan, kGreen, kRed));
        // The splash: a mask (AND) and a picture (OR), both 40 x 20.
        writePicture(g / "yaxo35J", flatPicture(40, 20, gdi::rgb(255, 255, 255)));
        writePicture(g / "yaxo34J", flatPicture(40, 20, kMagenta));
    }

    testing::StageCopy stage;
    fs::path program;
};

TEST_F(PageEngineProgram, TheArrangerShowsAtStartAndTheMixerOverIt) {
    writeTestPages();
    PageRun run;
    core::Layout layout;
    std::vector<std::string> atStart, withMixer;
    gdi::ColorRef litAtStart = 0, listArea = 0, mixerLit = 0, mixerArea = 0, mixerButton = 0;
    gdi::ColorRef splashCentre = 0, besideSplash = 0;
    run.checks.push_back([&](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
        layout = k.config.layout;
        // The page covers only its 64 x 48 corner: the splash stays visible in the middle.
        splashCentre = f.getColor(f.width / 2, f.height / 2);
        besideSplash = f.getColor(f.width / 2 - 25, f.height / 2);
        atStart = elementsNotInTheirLooks(p, k, f);
        litAtStart = f.getColor(layout.LayoutX + 20, layout.LayoutY + 4);
        listArea = f.getColor(layout.LayoutX + 40, layout.LayoutY + 44);
    });
    run.steps.push_back([](ui::StartContext& k, PageBinding& p) {
        // What the mouse routing does for the mixer button.
        p.setValue(22, 1);
        k.pages->SzeneAktivieren("Mixerbild", 0);
    });
    run.checks.push_back([&](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
        withMixer = elementsNotInTheirLooks(p, k, f);
        mixerLit = f.getColor(layout.LayoutX + 12, layout.LayoutY + 34);
        mixerArea = f.getColor(layout.LayoutX + 40, layout.LayoutY + 44);
        mixerButton = f.getColor(layout.LayoutX + 4, layout.LayoutY + 4);
    });
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(run.checked, 2);
    EXPECT_EQ(layout.LayoutBuchstabe, "J");
    EXPECT_TRUE(atStart.empty()) << atStart.front();
    EXPECT_TRUE(withMixer.empty()) << withMixer.front();
    EXPECT_EQ(litAtStart, kRed) << "685 starts in its second look";
    EXPECT_EQ(listArea, kYellow) << "the sample list's area";
    EXPECT_EQ(mixerLit, kRed);
    EXPECT_EQ(mixerArea, kCyan);
    EXPECT_EQ(mixerButton, kRed) << "the mixer button in its second look";
    EXPECT_EQ(splashCentre, kMagenta) << "the splash picture, centred";
    EXPECT_EQ(besideSplash, gdi::rgb(0, 0, 0));
}

// An element of a hidden page that changes state (the pad page's LEDs when a mix is loaded)
// keeps its state but is not drawn: its looks would be cut from the shown page's picture set
// and paint over that page. Its page shows the state once activated.
TEST_F(PageEngineProgram, AHiddenPagesElementChangesStateWithoutDrawing) {
    writeTestPages();
    PageRun run;
    core::Layout layout;
    gdi::ColorRef before = 0, afterSet = 0, mixerLit = 0;
    int value = -1;
    run.checks.push_back([&](ui::StartContext& k, PageBinding&, const gdi::Surface& f) {
        layout = k.config.layout;
        before = f.getColor(layout.LayoutX + 12, layout.LayoutY + 34);
    });
    run.steps.push_back([](ui::StartContext& k, PageBinding&) {
        k.pages->setElementNow(core::elementNumber(core::Element::PictureEffectFirst), 1);
    });
    run.checks.push_back([&](ui::StartContext&, PageBinding& p, const gdi::Surface& f) {
        afterSet = f.getColor(layout.LayoutX + 12, layout.LayoutY + 34);
        value = p.elementValue(core::elementNumber(core::Element::PictureEffectFirst));
    });
    run.steps.push_back([](ui::StartContext& k, PageBinding& p) {
        p.setValue(22, 1);
        k.pages->SzeneAktivieren("Mixerbild", 0);
    });
    run.checks.push_back([&](ui::StartContext&, PageBinding&, const gdi::Surface& f) {
        mixerLit = f.getColor(layout.LayoutX + 12, layout.LayoutY + 34);
    });
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(run.checked, 3);
    EXPECT_EQ(before, kYellow) << "the sample list's area under the mixer's LED";
    EXPECT_EQ(afterSet, kYellow) << "the hidden mixer's LED painted over the list";
    EXPECT_EQ(value, 1);
    EXPECT_EQ(mixerLit, kGreen) << "the LED in its lit look once the mixer shows";
}

TEST_F(PageEngineProgram, ThePlayButtonLightsThroughTheSongPlayersSurface) {
    if (!fs::exists(fs::path(stage.root()) / "mix" / "Start.mix")) GTEST_SKIP() << "the demo library is not generated";
    writeTestPages();
    PageRun run;
    core::Layout layout;
    gdi::ColorRef before = 0, restarted = 0;
    bool played = false, pageActive = false;
    int playValue = -1;
    run.checks.push_back([&](ui::StartContext& k, PageBinding&, const gdi::Surface& f) {
        layout = k.config.layout;
        before = f.getColor(layout.LayoutX + 12, layout.LayoutY + 4);
    });
    run.steps.push_back([&](ui::StartContext& k, PageBinding&) {
        if (partsMade(k)) reach(k).songPlayer().PlayInit("Normal");
    });
    run.checks.push_back([&](ui::StartContext& k, PageBinding&, const gdi::Surface&) { played = k.playbackState.playing(); });
    // A jump of the red bar while the song plays restarts it and lights play in its second look.
    run.steps.push_back([&](ui::StartContext& k, PageBinding&) {
        if (partsMade(k)) reach(k).songPlayer().SetRot(reach(k).songPlayer().state().RotTakt + 1);
    });
    run.checks.push_back([&](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
        restarted = f.getColor(layout.LayoutX + 12, layout.LayoutY + 4);
        playValue = p.elementValue(core::elementNumber(core::Element::PlayButton));
        pageActive = k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Main)) &&
                     !k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Pads));
        k.playbackServices->AllStop(core::stop_word::Normal);
    });
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(run.checked, 3);
    EXPECT_EQ(before, kGrey);
    EXPECT_TRUE(played);
    EXPECT_EQ(playValue, 2);
    EXPECT_EQ(restarted, kRed) << "61 in its second look";
    EXPECT_TRUE(pageActive);
}

// The demo stage's own pages and sheets: the arranger page shows at the start with every
// element in its look. Skipped until the stage carries the picture sheets.
TEST_F(PageEngineProgram, TheDemoStageShowsTheArrangerPage) {
    if (!fs::exists(program / "grafiki" / "arrangerI")) GTEST_SKIP() << "the demo stage has no picture sheets";
    PageRun run;
    std::vector<std::string> atStart;
    int32_t mask = 0;
    run.checks.push_back([&](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
        mask = p.scene().state().SeitenMaske;
        atStart = elementsNotInTheirLooks(p, k, f);
    });
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(run.checked, 1);
    EXPECT_EQ(mask, core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::SoundGroups))
        << "the arranger with the sample list";
    EXPECT_TRUE(atStart.empty()) << atStart.size() << " elements, the first: " << atStart.front();
}

// After the start the chosen group's button (group 0, the Drums, on the demo stage) is
// drawn chosen and blinks from its activation on: lit in the first 601 ms of every 1200 ms,
// passive in the rest; the other group buttons stay unchosen. Frames are read well inside
// each phase, after its fade has ended, by the program's own clock.
TEST_F(PageEngineProgram, TheStartGroupsButtonIsDrawnChosenAndBlinks) {
    if (!fs::exists(program / "grafiki" / "arrangerI"))
        GTEST_SKIP() << "the demo stage has no picture sheets";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int32_t chosen = 0, litFrames = 0, darkFrames = 0, settled = 0;
    bool ended = false, lastPhaseLit = false;
    std::vector<std::string> wrong;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto& pages = static_cast<PageBinding&>(*k.pages);
        const ui::scene::SceneState& s = pages.scene().state();
        if (ended) return;
        if (std::chrono::steady_clock::now() > giveUp || (litFrames >= 2 && darkFrames >= 2)) {
            ended = true;
            return ui::Schluss(k);
        }
        if (!k.startup.StartFertig || s.BlinkGruppe == 0 || !pages.drawing().queue().BlendWarteschlange().empty()) {
            settled = 0;
            return;
        }
        // A pass shows the frame its start presented, drawn by the pass before: a pass counts
        // once the one before it ran in the same phase with no fade left, so the timer and the
        // fade had drawn the phase's final look.
        const bool litPhase = (k.clockSvc->now() - s.BlinkStart) % 1200 < 601;
        if (litPhase != lastPhaseLit) settled = 0;
        lastPhaseLit = litPhase;
        if (++settled < 2) return;
        chosen = s.BlinkGruppe;
        for (int32_t onr = core::elementNumber(core::Element::SoundGroupFirst);
             onr <= core::elementNumber(core::Element::SoundGroupLast); ++onr)
            if (pages.elementValue(onr) != (onr == chosen ? 1 : 0))
                wrong.push_back("group button " + std::to_string(onr) + " Wert " + std::to_string(pages.elementValue(onr)));
        const int64_t inCycle = (k.clockSvc->now() - s.BlinkStart) % 1200;
        const bool lit = inCycle >= 200 && inCycle < 560, dark = inCycle >= 1080 && inCycle < 1180;
        if (!lit && !dark) return;
        const ui::pages::ElementEintrag* e = pages.pages().element(chosen);
        const ui::draw::PictureSet& set = pages.drawing().state().BildSaetze[e && e->BildSatz == 1 ? 1 : 0];
        const gdi::SurfacePtr frame = gui::headless::presentedFrame(k.mainWindow->handle());
        if (!e || set.hdc == 0 || !frame) return wrong.push_back("no element, picture set or frame");
        const int32_t dx = e->Breite() / 2, dy = e->Hoehe() / 2;
        const gdi::ColorRef want = lit ? gdi::getPixel(set.hdc, e->AusschnittAktiv2X() + dx, e->AusschnittAktiv2Y() + dy)
                                       : gdi::getPixel(set.hdc, e->AusschnittPassivX() + dx, e->AusschnittPassivY() + dy);
        const core::Layout& l = k.config.layout;
        const gdi::ColorRef got = frame->getColor(l.LayoutX + e->ZielX() + dx, l.LayoutY + e->ZielY() + dy);
        if (got != want)
            wrong.push_back(std::string(lit ? "lit" : "dark") + " phase at " + std::to_string(inCycle) + " ms: frame " +
                            std::to_string(got) + ", look " + std::to_string(want));
        ++(lit ? litFrames : darkFrames);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(chosen, core::elementNumber(core::Element::SoundGroupFirst)) << "the Drums group's button";
    EXPECT_GE(litFrames, 2);
    EXPECT_GE(darkFrames, 2);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " mismatches, the first: " << wrong.front();
}

}  // namespace
}  // namespace yx::app
