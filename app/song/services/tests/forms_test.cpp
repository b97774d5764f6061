/*
 * Checks the form layout helpers on a screen given as 1280 by 1024 pixels with 15 units per pixel
 * each way: centring, sizing and placing relative to a parent, bar widths and rescaling.
 */
#include <gtest/gtest.h>

#include "app/song/services/forms.h"

using namespace yx::song;

TEST(Formen, CentreAndRelative) {
    Control f;
    f.Width = 6000;
    f.Height = 4500;
    // Left is (1280 × 15 − 6000) / 2 = 6600; a form larger than the screen is pinned at 0 rather
    // than going negative.
    FormZentrieren(f, {1280, 1024, 15, 15});
    EXPECT_EQ(*f.Left, 6600);
    EXPECT_EQ(*f.Top, 5310);
    Control huge;
    huge.Width = 40000;
    huge.Height = 40000;
    FormZentrieren(huge, {1280, 1024, 15, 15});
    EXPECT_EQ(*huge.Left, 0);
    EXPECT_EQ(*huge.Top, 0);

    Control c;
    // Sizes come out in pixels: 3000 × 0.5 / 15 = 100 and 1500 × 0.25 / 15 = 25.
    GroesseRelativ(c, 3000, 1500, {1280, 1024, 15, 15}, 0.5, 0.25);
    EXPECT_EQ(*c.Width, 100);
    EXPECT_EQ(*c.Height, 25);
    // The expected values fit offset = extent × factor − size × factor: 300 × 0.5 − 100 × 0.5 =
    // 100 and 100 × 1.0 − 25 × 1.0 = 75.
    PositionRelativ(c, 300, 100, 0.5, 1.0);
    EXPECT_EQ(*c.Left, 100);
    EXPECT_EQ(*c.Top, 75);
    Control balken, rahmen;
    rahmen.Width = 301;
    BalkenSetzen(balken, rahmen, 0.5);
    EXPECT_EQ(*balken.Width, 150);  // 150.5 to even
}

TEST(Formen, ScaleKeepsPixelsAndSkipsMissingProperties) {
    std::vector<Control> cs(2);
    cs[0] = {120, 240, 1200, 360, 12, true};
    cs[1].Left = 120;
    cs[1].Width = 240;  // no Top, Height, FontSize
    // Every set property scales by 15 / 12, e.g. 120 becomes 150 and font size 12 becomes 15;
    // properties left empty stay empty.
    FormSkalieren(cs, {1280, 1024, 15, 15});
    EXPECT_EQ(*cs[0].Left, 150);
    EXPECT_EQ(*cs[0].Top, 300);
    EXPECT_EQ(*cs[0].Width, 1500);
    EXPECT_EQ(*cs[0].Height, 450);
    EXPECT_EQ(*cs[0].FontSize, 15);
    EXPECT_EQ(*cs[1].Left, 150);
    EXPECT_EQ(*cs[1].Width, 300);
    EXPECT_FALSE(cs[1].Top);
    EXPECT_FALSE(cs[1].FontSize);
    EXPECT_FALSE(cs[1].Height);
}
