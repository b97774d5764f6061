// The shared engine library shows its busy cursor through the window layer and gives the
// previous cursor back.
#include <gtest/gtest.h>

#include "engine/zul32d5.h"
#include "platform/gui/gui.h"

namespace {

namespace gui = yx::gui;

TEST(EngineLibraryCursor, StartingCursorIsShownOnceAndThePreviousOneComesBack) {
    const gui::HCURSOR hand = gui::loadCursor(gui::IDC_HAND);
    gui::setCursor(hand);
    EXPECT_EQ(ASetCur(0), 1);
    EXPECT_EQ(gui::currentCursor(), gui::loadCursor(gui::IDC_APPSTARTING));
    // Shown already: a second call neither shows it again nor forgets the remembered one.
    gui::setCursor(gui::loadCursor(gui::IDC_WAIT));
    EXPECT_EQ(ASetCur(0), 1);
    EXPECT_EQ(gui::currentCursor(), gui::loadCursor(gui::IDC_WAIT));
    EXPECT_EQ(ASetCur(1), 1);
    EXPECT_EQ(gui::currentCursor(), hand);
    // Nothing left to restore.
    gui::setCursor(gui::loadCursor(gui::IDC_ARROW));
    EXPECT_EQ(ASetCur(1), 1);
    EXPECT_EQ(gui::currentCursor(), gui::loadCursor(gui::IDC_ARROW));
}

}  // namespace
