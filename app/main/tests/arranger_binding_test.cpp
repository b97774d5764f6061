// The arranger as the program binds it: the player's song port members move the view and
// the red bar.
#include <gtest/gtest.h>

#include "app/main/arranger_binding.h"
#include "app/playback/song_player.h"
#include "app/playback/testing/fakes.h"
#include "app/song/ui/tests/arranger_fakes.h"

namespace yx::app {
namespace {

using song::ui::testing::ArrangerFixture;
using song::ui::testing::FakeList;
using song::ui::testing::rowColour;

class ArrangerBindingTest : public ArrangerFixture {
  protected:
    ArrangerBindingTest()
        : player(song, state,
                 {fakes.engine, fakes.endstufe, fakes.visualiser, fakes.effectStudio, fakes.songPage, fakes.ui,
                  fakes.routines, fakes.routines, fakes.routines, fakes.routines, fakes.routines},
                 fakes.unwatchedCursor.neighbours()),
          bound(arrangerBinding(
              song, state, [this]() -> playback::SongPlayer& { return player; },
              ArrangerPorts{page, editing, list, editView, groove})) {
        bound->SpurenAnsichtInit(view.trackView());
        clearScreen();
    }
    playback::PlaybackState state;
    playback::fake::AllCalls fakes;
    playback::SongPlayer player;
    std::unique_ptr<ArrangerBinding> bound;
};

TEST_F(ArrangerBindingTest, LeftBarFromThePlayerRedrawsFromThatBar) {
    place(3, 31 * 128, song::ui::testing::kOtherSample);
    bound->setLeftBar(30);
    bound->arrangerNew();
    EXPECT_EQ(bound->leftBar(), 30);
    EXPECT_EQ(bound->view().trackView().LinkerTick, 30 * 128.0);
    ASSERT_NE(page.cell(1), nullptr);
    EXPECT_EQ(page.cell(1)->text, "31 ");
    const int32_t y = 50 + 3 * 24 + 5;
    EXPECT_EQ(pixel(120, y), rowColour(3));
    EXPECT_EQ(pixel(140, y), FakeList::colourOf(song::ui::testing::kOtherSample, false));
    EXPECT_EQ(pixel(170, y), rowColour(3));
    EXPECT_EQ(pixel(170, 50 + 2 * 24 + 5), rowColour(2));  // the bar-2 placement scrolled away
    EXPECT_EQ(bound->sichtbareTakte(), 22);
    EXPECT_EQ(bound->trackOffset(), 0);
}

TEST_F(ArrangerBindingTest, RedBarShownRedrawsTheTwoCells) {
    bound->redBarShown(2, 5);
    ASSERT_EQ(page.texts.size(), 2u);
    EXPECT_EQ(page.cell(3)->colour, "weiss");
    EXPECT_EQ(page.cell(6)->colour, "rot");
}

// The cursor bar the view moves is the player's red bar, and the editing the view runs is
// the one it was made with.
TEST_F(ArrangerBindingTest, TheCursorBarIsThePlayersRedBar) {
    auto& v = bound->view();
    EXPECT_EQ(v.CursorTakt(), 0);
    v.setCursorBar(12);
    EXPECT_EQ(player.state().RotTakt, 12);
    player.placeRedBar(7);
    EXPECT_EQ(v.CursorTakt(), 7);
    editing.removedMark = true;
    EXPECT_TRUE(bound->AuswahlAufheben());
    EXPECT_EQ(editing.log, (song::ui::testing::Log{"AuswahlAufheben"}));
}

}  // namespace
}  // namespace yx::app
