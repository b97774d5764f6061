// The sample list in the running program on the demo stage: the staged drawing library and
// textures draw a group page into the main window at the tiles' recorded places, a press on
// a tile makes it the current sample, and a row added to the library shows after the bound
// SampleListeNeu (as a recording's end calls it).
#include <gtest/gtest.h>

#include <string>

#include "app/main/sample_list_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/start/start_context.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

constexpr int32_t kTileHeight = 30;

TEST(SampleListProgram, AGroupPageShowsItsTilesWhereTheListRecordedThem) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    SampleListBinding* binding = nullptr;
    ProgramHooks hooks;
    hooks.sampleList = [&](SampleListBinding& b) {
        binding = &b;
        // The page engine's page mask: the sound-group page is shown.
        b.pageShown = [](int32_t bit) { return bit == 2; };
    };
    int passes = 0;
    int32_t tiles = 0, mismatches = 0, pressed = 0, expectedPressed = 0, sets = 0;
    bool shownAfterAdd = false;
    int32_t checkedPixels = 0;
    song::ui::SampleList* list = nullptr;
    gdi::HDC tileDc = 0;
    hooks.everyPass = [&](ui::StartContext& k) {
        ++passes;
        if (passes == 2) {
            list = binding->list();
            if (!list) return ui::Schluss(k);
            // The sound-group page is shown: the arranger's pan knobs are hidden, as a page
            // switch hides them.
            k.playbackServices->PanReglerAufbauen("main nein");
            // The first activation made the tile context and the three texture sets; the
            // test's tile height is asked of the same context.
            tileDc = GFX_SampleInit(kTileHeight, 2560, 3, 2, 0, "Arial", 8);
            EXPECT_EQ(tileDc, k.audio.SampleKontext);
            const auto& t = k.audio.TexturSaetze;
            sets = (t[0] != 0) + (t[1] != 0) + (t[2] != 0);
            list->setTextureSets({t[0], t[1], t[2]});
            list->setGeometry({20, 400, 1100, 4, kTileHeight, 0, 0});
            // The element table's bar width (the page engine hands it over); widths follow.
            list->setTaktBreite(48);
            list->AktuelleSeite = 0;
            binding->SampleListeNeu();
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
                    const int32_t px = list->KachelX[n] + x, py = list->KachelY[n] + kTileHeight - 3;
                    if (!frame->contains(px, py)) continue;
                    ++checkedPixels;
                    mismatches += frame->getColor(px, py) != gdi::getPixel(tileDc, x, kTileHeight - 3);
                }
            }
            // A press on the second tile makes it the current sample.
            const size_t t = tiles > 1 ? 1 : 0;
            expectedPressed = list->KachelSample[t];
            list->SampleKlick(1, 0, list->KachelX[t] + 3, list->KachelY[t] + 3);
            pressed = list->VorhoerSample;
            // A new own sample of the page's group, then the player's SampleListeNeu.
            song::SongContext& ctx = list->songContext();
            ctx.Bib.Name[12999] = "new take";
            ctx.Bib.Gruppe[12999] = 1;
            ctx.Bib.Takte[12999] = 2;
            ctx.Bib.Breite[12999] = 2 * ctx.TaktBreite;
            ctx.Bib.setZustand(12999, 99);
            binding->SampleListeNeu();
            for (int32_t i = 0; i < list->KachelAnzahl; ++i)
                if (list->KachelSample[static_cast<size_t>(i)] == 12999) shownAfterAdd = true;
            return;
        }
        if (passes == 4) ui::Schluss(k);
    };
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(sets, 3);
    EXPECT_GT(tiles, 0);
    EXPECT_GT(checkedPixels, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(pressed, expectedPressed);
    EXPECT_TRUE(shownAfterAdd);
}

}  // namespace
}  // namespace yx::app
