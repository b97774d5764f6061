// The arranger as the program binds it: the player's song port members move the view and
// the red bar; neighbours not plugged in are no-ops.
#include <gtest/gtest.h>

#include "app/main/arranger_binding.h"
#include "app/song/ui/tests/arranger_fakes.h"

namespace yx::app {
namespace {

using song::ui::testing::ArrangerFixture;
using song::ui::testing::FakeList;
using song::ui::testing::rowColour;

class ArrangerBindingTest : public ArrangerFixture {
  protected:
    ArrangerBindingTest() : bound(arrangerBinding(song, state, [] { return nullptr; })) {
        bound->setPage(&page);
        bound->setSampleList(&list);
        bound->SpurenAnsichtInit(view.trackView());
        clearScreen();
    }
    playback::PlaybackState state;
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

TEST_F(ArrangerBindingTest, WithoutPlayerOrPageNothingMovesAndNothingFails) {
    auto& v = bound->view();
    EXPECT_EQ(v.CursorTakt(), 0);
    v.setCursorTakt(12);
    EXPECT_EQ(v.CursorTakt(), 0);
    bound->setPage(nullptr);
    v.SpurenMausDown(song::ui::kLeftButton, 0, 170, 100, false);
    v.SpurenMausUp(song::ui::kLeftButton, 0, 170, 100, false);
    v.TaktVor();
    v.SelTa(0, 180, 25, 100, 10);
    EXPECT_TRUE(page.texts.empty());
}

}  // namespace
}  // namespace yx::app
