// Text fitting, tooltip placement, colour words and the named text fields.
#include <gtest/gtest.h>

#include "app/ui/draw/layout_rules.h"

namespace yx::ui::draw {
namespace {

// A measure of 5 px per character, so a width in pixels is a count of characters: 100 px holds 20.
int32_t fiveEach(std::string_view s) {
    return static_cast<int32_t>(s.size()) * 5;
}

TEST(TextFitting, LongTextsGetDotsAndFitShortOnesStay) {
    const std::string thirty(30, 'x');
    const std::string fitted = fitText(thirty, 100, fiveEach);
    EXPECT_LE(fiveEach(fitted), 100);
    // 100 px holds 20 characters: 17 x's and the three dots.
    EXPECT_EQ(fitted, std::string(17, 'x') + "...");
    EXPECT_EQ(fitText("abcd", 1, fiveEach), "abcd") << "4 characters are never cut";
    // Longer than 4, "abcdef" is cut down to one letter and the dots, even though that is still
    // wider than 1 px.
    EXPECT_EQ(fitText("abcdef", 1, fiveEach), "a...");
    // A text ending in "..." loses 4 at a time.
    EXPECT_EQ(fitText("abcdefgh...", 50, fiveEach), "abcdefg...");
    EXPECT_EQ(fitText("short", 100, fiveEach), "short");
}

TEST(TextFitting, NamesOfSeveralWordsAreCutBetweenWords) {
    struct Row {
        const char* text;
        int32_t breite;
        const char* shown;
    };
    // At 5 px a character 70 px holds 14, 60 holds 12, 50 holds 10, 39 holds 7 and 30 holds 6; in
    // these rows the cut lands before a space, '.', '_' or '-', and "..leading", with no such cut
    // that fits, is cut inside the word.
    for (const Row& r : {Row{"my holiday picture", 70, "my holiday..."}, Row{"my holiday picture", 60, "my..."},
                         Row{"gold.bmp", 39, "gold..."}, Row{"dance_floor-remix", 70, "dance_floor..."},
                         Row{"dance_floor-remix", 50, "dance..."}, Row{"..leading", 30, "..l..."},
                         Row{"a b", 1, "a b"}}) {
        const std::string fitted = fitText(r.text, r.breite, fiveEach);
        EXPECT_EQ(fitted, r.shown) << r.text << " in " << r.breite;
    }
}

TEST(TooltipPlacement, BelowRightOfThePointerTurnedBackInsideTheLayout) {
    struct Row {
        int32_t x, y, w, h, left, top;
    };
    constexpr int32_t kBelow = kTooltipBelowPointer;
    // With a 640 x 480 layout and a 40 x 16 box: at x 630 the box's left moves to 640 - 2 - 40 =
    // 598; at y 470 it cannot go below, and 452 puts its bottom at 468, above the pointer.
    for (const Row& r : {Row{300, 200, 40, 16, 300, 200 + kBelow},  // below-right of the pointer
                         Row{300, 0, 40, 16, 300, kBelow},           // at the top edge: still below
                         Row{630, 200, 40, 16, 598, 200 + kBelow},   // right edge: 2 inside it
                         Row{0, 200, 40, 16, 0, 200 + kBelow},       // left edge
                         Row{300, 470, 40, 16, 300, 452},            // bottom edge: above the pointer
                         Row{630, 470, 40, 16, 598, 452},            // the corner: above and left
                         Row{300, 100, 700, 16, 2, 100 + kBelow},    // wider than the layout: at its left
                         Row{300, 10, 40, 500, 300, 2}}) {           // taller than the layout: at its top
        const TooltipPlace p = tooltipPlace(r.x, r.y, r.w, r.h, 640, 480);
        EXPECT_EQ(p.left, r.left) << r.x << "," << r.y;
        EXPECT_EQ(p.top, r.top) << r.x << "," << r.y;
        // The pointer's hot spot never lies inside the box.
        const bool covered = r.x >= p.left && r.x < p.left + r.w && r.y >= p.top && r.y < p.top + r.h;
        // Boxes as wide as the layout, or too tall to fit below or above the pointer (480 - 44),
        // are pinned to a margin and may cover it.
        if (r.w < 640 && r.h < 480 - 2 * kBelow) {
            EXPECT_FALSE(covered) << r.x << "," << r.y;
        }
    }
}

TEST(ColourWords, KnownWordsAndTheEditionsWhite) {
    // Matching ignores case.
    EXPECT_EQ(colourOfWord("ROT", false), gdi::rgb(255, 0, 0));
    EXPECT_EQ(colourOfWord("gr\xDCN", false), gdi::rgb(0, 255, 0));
    EXPECT_EQ(colourOfWord("schwarz", true), gdi::rgb(0, 0, 0));
    EXPECT_EQ(colourOfWord("weiss", false), gdi::rgb(255, 255, 255));
    // Any other word gives white, but 255, 216, 0 in Vimsa.
    EXPECT_EQ(colourOfWord("weiss", true), gdi::rgb(255, 216, 0));
}

TEST(TooltipColours, PlainRgbByEdition) {
    EXPECT_EQ(tooltipColours(core::BuildEdition(core::EditionKind::Vimsa)).back, gdi::rgb(255, 220, 0));
    const TooltipColours rilo4 = tooltipColours(core::BuildEdition(core::EditionKind::Rilo4));
    EXPECT_EQ(rilo4.back, gdi::rgb(0x1C, 0x5B, 0xFE));
    EXPECT_EQ(rilo4.text, gdi::rgb(0x47, 0xDE, 0xC8));
    EXPECT_EQ(tooltipColours(core::BuildEdition(core::EditionKind::Kolbo)).text, gdi::rgb(255, 255, 255));
}

TEST(TextFields, EachFieldItsElementFontAndShaping) {
    const core::Edition rilo3 = core::BuildEdition(core::EditionKind::Rilo3);
    const core::Edition vimsa = core::BuildEdition(core::EditionKind::Vimsa);
    FieldInputs in{.edition = rilo3};
    // The slots hold the base tempo 140, which the fields replace with the source tempo 120 and
    // the target tempo 95.
    in.slot191 = "Source tempo 140 BPM";
    in.slot192 = "Target tempo 140 BPM";
    in.sourceTempo = 120;
    in.targetTempo = 95;
    struct Row {
        const char* ziel;
        std::string text;
        int32_t num;
        int32_t element;
        int16_t schrift;
        std::string shown;
    };
    const std::string name10 = "Kick drums";
    // Mix keeps 27 characters, EffektSample 40, pad names 8 plus dots; picture names take element
    // 731 plus their number and lose their folder and only their last extension.
    const Row rows[] = {
        {"Mix", std::string(30, 'm'), 0, 69, 0, std::string(27, 'm')},
        {"status", "120 BPM", 0, 38, 0, "120 BPM"},
        {"EffektSample", std::string(45, 'e'), 0, 1111, 4, std::string(40, 'e')},
        {"PadNamen", name10, 3, 608, 6, "Kick dru..."},
        {"MatrixNamen", "Snare", 15, 656, 6, "Snare"},
        {"SpurNum", "7", 2, 112, 7, "7"},
        {"BildNamen", "sky", 4, 735, 7, "sky"},
        {"BildNamen", "c:\\Yaxo\\Yaxo\\animator\\gold.bmp", 0, 731, 7, "gold"},
        {"BildNamen", "sun.rise.jpg", 1, 732, 7, "sun.rise"},
        {"TimeStretchZiel", "", 0, 921, 9, "Target tempo 95 BPM"},
        {"TimeStretchOrginal", "", 0, 919, 9, "Source tempo 120 BPM"},
    };
    for (const Row& r : rows) {
        const auto f = fieldFor(r.ziel, r.text, r.num, in);
        ASSERT_TRUE(f) << r.ziel;
        EXPECT_EQ(f->element, r.element) << r.ziel;
        EXPECT_EQ(f->schrift, r.schrift) << r.ziel;
        EXPECT_EQ(f->text, r.shown) << r.ziel;
        EXPECT_EQ(f->farbe, "weiss") << r.ziel;
    }
    // Number 5 is the sixth picture name: absent in Rilo3, element 1318 in Vimsa.
    EXPECT_FALSE(fieldFor("BildNamen", "x", 5, in)) << "Rilo3 shows no sixth picture name";
    EXPECT_FALSE(fieldFor("Nirgends", "x", 0, in));
    // NamenRot turns the field's colour word to red.
    in.NamenRot = true;
    EXPECT_EQ(fieldFor("PadNamen", "a", 0, in)->farbe, "rot");
    EXPECT_EQ(fieldFor("BildNamen", "x", 5, FieldInputs{.edition = vimsa})->element, 1318);
    // Without a sample under time-stretch the field says how to choose one.
    in.stretchHint = "Drop a sample on the time-stretch button";
    EXPECT_EQ(fieldFor("TimeStretchOrginal", "", 0, in)->text, in.stretchHint);
    in.stretchSample = std::string(60, 's');
    const auto orig = fieldFor("TimeStretchOrginal", "", 0, in);
    // 60 characters of sample name are shown as 58 and the dots.
    EXPECT_EQ(orig->text.size(), 61u);
    EXPECT_EQ(orig->text.substr(58), "...");
    EXPECT_EQ(withTempo("no number", 140, 95), "no number");
    // With base 90 only the first "90" becomes 45; without the base digits the text stays as it
    // is.
    EXPECT_EQ(withTempo("at 90 bpm, 90", 90, 45), "at 45 bpm, 90");
}

}  // namespace
}  // namespace yx::ui::draw
