// The message box's layout rules and result codes.
#include <gtest/gtest.h>

#include "app/ui/msgbox/box_layout.h"

namespace yx::ui::msgbox {
namespace {

TEST(BoxLayout, ButtonRowAndBoxWidth) {
    EXPECT_EQ(Knopfzeile(15), 140);
    // 7000/15 = 466.67 truncates to 466, because four buttons of 50 need only 390 of the 426.67
    // usable pixels.
    EXPECT_EQ(boxWidthFor(4, 50, 15), 466) << "the standard 7000 twips";
    EXPECT_EQ(boxWidthFor(4, 80, 15), 4 * 130 + 70);
    // A single 400-pixel button needs 440, more than 426.67 usable, so the width is 450+70 = 520.
    EXPECT_EQ(boxWidthFor(1, 400, 15), 520);
    struct Case {
        int count;
        std::array<int32_t, 4> lefts;
    };
    const Case cases[] = {
        {1, {183, 5000, 5000, 5000}},
        {2, {128, 238, 5000, 5000}},
        {3, {73, 183, 293, 5000}},
        {4, {18, 128, 238, 348}},
    };
    // s = 233 is half of the 466-pixel box.
    for (const Case& c : cases) EXPECT_EQ(buttonLefts(c.count, 233, 100), c.lefts) << c.count << " buttons";
    EXPECT_EQ(titlePieceWidth(466, 12, 12, 100), 131);
    // 0.5*(466-12-12-101) - 40 = 130.5, which rounds to 130.
    EXPECT_EQ(titlePieceWidth(466, 12, 12, 101), 130) << "halves round to even";
}

TEST(BoxLayout, CaptionsCountsAndTheLongest) {
    const ButtonTexts t{"OK", "Cancel", "Yes", "No"};
    EXPECT_EQ(captionsFor(0, t), (std::array<std::string, 4>{"OK", "", "", ""}));
    // 49 & 7 = 1, so the code shows OK/Cancel.
    EXPECT_EQ(captionsFor(49, t), (std::array<std::string, 4>{"OK", "Cancel", "", ""}));
    EXPECT_EQ(captionsFor(3, t), (std::array<std::string, 4>{"Yes", "No", "Cancel", ""}));
    // 260 & 7 = 4, so the code shows Yes/No.
    EXPECT_EQ(captionsFor(260, t), (std::array<std::string, 4>{"Yes", "No", "", ""}));
    for (int code : {2, 5, 6, 7}) EXPECT_EQ(captionsFor(code, t), (std::array<std::string, 4>{})) << code;
    // The empty second caption ends the count even though a third follows.
    EXPECT_EQ(KnopfAnzahl({"a", "", "c", ""}), 1);
    EXPECT_EQ(KnopfAnzahl({"a", "b", "c", ""}), 3);
    EXPECT_EQ(KnopfAnzahl({"a", "b", "c", "d"}), 4);
    EXPECT_EQ(FindLaengster({"abc", "abcdefgh", "12345678", ""}, 3), 2) << "the first wins a tie";
    EXPECT_EQ(FindLaengster({"abc", "abcdefgh", "", "much longer one"}, 2), 2) << "only the buttons in use";
}

TEST(BoxLayout, Results) {
    struct Case {
        int code, pressed, result;
    };
    // Code 48 has low bits 0, so the press passes through. For codes 3 and 4, press 0 and any
    // unknown code give 0.
    const Case cases[] = {{0, 1, 1}, {48, 1, 1}, {1, 1, 1}, {49, 2, 2}, {3, 1, 6}, {3, 2, 7}, {3, 3, 2},
                          {4, 1, 6}, {260, 2, 7}, {4, 0, 0}, {3, 0, 0}, {1, 0, 0}, {5, 1, 0}, {2, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(resultFor(c.code, c.pressed), c.result) << c.code << "/" << c.pressed;
}

}  // namespace
}  // namespace yx::ui::msgbox
