// The readers over file bytes: line reading, "pkonst", "seiten", the picture sets, the
// coordinate file, "fonts" and the loaded-picture list.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/ui/pages/graphics_pictures.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

using namespace yx::ui::pages;
using namespace yx::ui::pages::testing;
using yx::core::Element;
using yx::core::elementNumber;
using yx::core::PageBit;
using yx::core::pageBitNumber;

namespace {

// The 1280 class has factor 40 and font column 8, so coordinates written for it come back unscaled
// (400 stays 400) and its pictures resolve in that row's folder with letter J.
const yx::core::Layout kLayout1280 = layoutOf(1280);

// The numbers the tests' own pkonst texts give their elements: the tests' own, no elements the
// program names.
constexpr int32_t kFirst = 5, kSecond = 6, kThird = 7, kFourth = 8;

// A pkonst text: each name, then the number the test gives it.
std::string pkonstOf(std::initializer_list<std::pair<const char*, int32_t>> entries) {
    // Each entry becomes two lines, name then number; {{"B_A", 5}} gives "B_A\r\n5\r\n", the pair
    // layout readPkonst expects.
    std::vector<std::string> lines;
    for (const auto& [name, number] : entries) lines.insert(lines.end(), {name, std::to_string(number)});
    return crlf(lines);
}

}  // namespace

// ReadLine returns the next name with any parenthesised remark cut off and the ends trimmed,
// skipping comment and blank lines; a name found in pkonst sets the in/out number, any other name
// leaves it as it was, and the empty string marks the end of the input.
TEST(ReadLine, NamePartsCommentsLookUpsAndTheBracketMessage) {
    PagesSetup s;
    // Two known names, one of them bracketed, so a lookup can move the number from 61 to 62 during
    // the reading.
    s.pages.readPkonst(crlf({"B_PLAY", "61", "[B_KNOWN]", "62"}));
    struct Step {
        std::string name;
        int16_t nummer;
    };
    // The lines cover a trailing remark, a "(" comment line with no closing bracket, an empty
    // line, a blank line, an unknown plain name, an unknown bracketed name with a remark, a known
    // bracketed name and inner spaces that must survive trimming.
    yx::kit::TextInput in{crlf({"B_PLAY (remark)", "(comment", "", "   ", "NOT_KNOWN", "[X_NONE] (x)", "[B_KNOWN]",
                                "  spaced  name  "})};
    // Each step is the name one call returns and the number after it; "NOT_KNOWN" and "[X_NONE]"
    // keep 61 from "B_PLAY", "[B_KNOWN]" switches to 62, and the sixth call finds the end and
    // returns "" with 62 kept.
    const std::vector<Step> expected = {{"B_PLAY", 61},    {"NOT_KNOWN", 61},        {"[X_NONE]", 61},
                                        {"[B_KNOWN]", 62}, {"spaced  name", 62}, {"", 62}};
    // The number is carried across the calls, so each expected value depends on the step before
    // it.
    int16_t nummer = 0;
    for (const Step& step : expected) {
        EXPECT_EQ(s.pages.ReadLine(in, nummer), step.name);
        EXPECT_EQ(nummer, step.nummer) << step.name;
    }
    // Only the unknown bracketed name is reported, with buttons 0 and an empty title; the unknown
    // plain name passes without a message.
    EXPECT_EQ(s.box.shown, (std::vector<ShownMessage>{
                               {"Eintrag in Seitendatei: [X_NONE] kann nicht in pkonst gefunden werden", 0, ""}}));
}

// Traced pairs: 61 and 70 are both stored; -1 and 2001 lie outside the table and "abc" is no
// number, so those pairs are dropped; 2000 is the top slot; " 12.5 " is trimmed and rounded; "25"
// stands where a name belongs and is reported; "B_LAST" has no number line before the end.
TEST(Pkonst, PairsFillBothTablesAndNamesFirstKeyWinsBadNumbersAreSkipped) {
    constexpr int32_t kPlay = 61, kPlayOtherCase = 70;  // as this test's pkonst numbers them
    PagesSetup s;
    s.pages.readPkonst(crlf({"B_PLAY", "61", "b_play", "70", "B_STOP", "-1", "B_REC", "2001", "B_LOOP", "abc",
                             "B_HIGH", "2000", "B_FRACT", " 12.5 ", "25", "26", "B_LAST"}));
    EXPECT_EQ(s.pages.numberOf("B_PLAY"), 61);
    // The name lookup ignores case, and the second spelling "b_play" does not replace the first
    // key, though its number 70 still gets the name.
    EXPECT_EQ(s.pages.numberOf("B_Play"), 61);  // the first entry of a key wins, any case
    EXPECT_EQ(s.pages.nameOf("61"), "B_PLAY");
    EXPECT_EQ(s.pages.nameOf("70"), "b_play");
    EXPECT_EQ(s.pages.element(kPlay)->Name, "B_PLAY");
    EXPECT_EQ(s.pages.element(kPlayOtherCase)->Name, "b_play");
    // Numbers outside the table or no number at all: nothing is added anywhere.
    for (const char* skipped : {"B_STOP", "B_REC", "B_LOOP", "B_LAST"}) EXPECT_FALSE(s.pages.numberOf(skipped));
    EXPECT_FALSE(s.pages.nameOf("abc"));
    // The dropped "abc" pair must not have landed on the no-element slot, so that slot's name
    // stays empty.
    EXPECT_EQ(s.pages.element(elementNumber(Element::NoElement))->Name, "");
    EXPECT_EQ(s.pages.element(kHighestObject)->Name, "B_HIGH");
    // 12.5 lies halfway between 12 and 13 and goes to the even 12.
    EXPECT_EQ(s.pages.numberOf("B_FRACT"), 12);  // halves to even
    // The highest object number follows the largest accepted number, here 2000, not the file's
    // last line.
    EXPECT_EQ(s.pages.elements().HoechsteObjektNummer(), kHighestObject);
    // A number where a name belongs, with the number line before it.
    EXPECT_EQ(s.box.shown, (std::vector<ShownMessage>{{"Fehler in pkonst: 25  12.5 ", 0, ""}}));
    // Four notes are recorded for the pairs read; the one shown message does not stand in for
    // them.
    EXPECT_EQ(s.pages.notes().size(), 4u);
}

// 5000 is out of range and dropped, and the later, smaller 12 does not lower the highest number,
// so it stays 40.
TEST(Pkonst, HighestNumberIsTheLargestAccepted) {
    PagesSetup s;
    s.pages.readPkonst(crlf({"A", "40", "B", "5000", "C", "12"}));
    EXPECT_EQ(s.pages.elements().HoechsteObjektNummer(), 40);
}

namespace {

// pkonst must be read before the pages, because SzenenEinlesen resolves each element name through
// the name table that readPkonst fills.
PagesSetup& withFixture(PagesSetup& s) {
    s.pages.readPkonst(fixturePkonst());
    s.pages.SzenenEinlesen(fixturePages(), kLayout1280);
    return s;
}

}  // namespace

// Traced type words: Special 1, Help 3, Regler 2, Animation none checked here, OnOffButton 6,
// QRegler 10, RadioButton 7, Button 9, RollOverButton 4; group words Soundgruppe 3, Drumgruppe 2,
// Aufnahmegruppe 1, and lowercase "radiobutton" with Stilgruppe reads as type 7 with group 0.
TEST(Seiten, FixtureGivesPagesTypesGroupsSlidersAndPageLines) {
    PagesSetup s;
    withFixture(s);
    // The fixture is meant to read without a single error message.
    EXPECT_TRUE(s.box.shown.empty());
    struct Row {
        int onr;
        int32_t seiten;
        int16_t typ, gruppe;
        std::string help;
    };
    using E = Element;
    // The arranger slider appears on the main page as "Regler" and again under the mixer as
    // "Platzhalter"; the second entry only adds the mixer's page bit and keeps type 2.
    const std::vector<Row> rows = {
        {elementNumber(E::SampleList), pageBitNumber(PageBit::Main), 1, 0, ""},
        {elementNumber(E::TileTemplate), pageBitNumber(PageBit::Main), 3, 0, ""},
        {elementNumber(E::PlayButton), pageBitNumber(PageBit::Main), 6, 0, ""},
        {elementNumber(E::ArrangerSlider), pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Mixer), 2, 0,
         ""},
        {kFixtureQuickSlider, pageBitNumber(PageBit::Main), 10, 0, ""},
        {elementNumber(E::SoundGroupFirst), pageBitNumber(PageBit::Main), 7, 3, "Loops"},
        {elementNumber(E::MixerButton), pageBitNumber(PageBit::Mixer), 9, 0, ""},
        {elementNumber(E::MixerArea), pageBitNumber(PageBit::Mixer), 4, 0, ""},
        {elementNumber(E::DrumGroupFirst), pageBitNumber(PageBit::SoundGroups), 7, 2, "Kicks"},
        {kFixtureRecordGroup, pageBitNumber(PageBit::SoundGroups), 7, 1, ""},
        {elementNumber(E::WaveStyleFirst), pageBitNumber(PageBit::Main), 7, 0, ""}};
    for (const Row& r : rows) {
        const ElementEintrag& e = *s.pages.element(r.onr);
        EXPECT_EQ(e.Seiten, r.seiten) << r.onr;
        EXPECT_EQ(e.Typ, r.typ) << r.onr;
        EXPECT_EQ(e.GruppenArt, r.gruppe) << r.onr;
        EXPECT_EQ(e.Hilfe, r.help) << r.onr;
    }
    // "Regler" with 16383.5: the value rounds to even; its picture is the first loaded.
    const ElementEintrag& slider = *s.pages.element(elementNumber(Element::ArrangerSlider));
    // 16383.5 lies halfway and rounds to the even 16384; its picture "knob" is the first name
    // loaded, so it gets list index 0.
    EXPECT_EQ(slider.Wert, 16384);
    EXPECT_EQ(slider.Bild, 0);
    EXPECT_EQ(s.pages.element(kFixtureQuickSlider)->Wert, 100);
    // "qknob" is the second distinct picture, so the quick slider gets index 1.
    EXPECT_EQ(s.pages.element(kFixtureQuickSlider)->Bild, 1);
    // The "(master)" remark on the name line is cut off before the name is stored.
    EXPECT_EQ(slider.Name, "S_VOLUME");
    // Page lines are addressed by page index and line: main page 1, sound groups 2, mixer 4; each
    // header's following lines become that page's lines until an element name starts the elements.
    EXPECT_EQ(s.pages.pageLine(1, 0), "yaxo01");
    EXPECT_EQ(s.pages.pageLine(1, 1), "yaxo02");
    EXPECT_EQ(s.pages.pageLine(4, 0), "yaxo10");
    EXPECT_EQ(s.pages.pageLine(2, 1), "yaxo21");
    // The highest number comes from pkonst, so the mixer area carries the largest number the
    // fixture's pkonst gives.
    EXPECT_EQ(s.pages.elements().HoechsteObjektNummer(), elementNumber(Element::MixerArea));
}

// Traced: ":MIXER" still names page 4 because headers ignore case; nine lines follow but only
// kPageLines are kept; "B_ONE" ends the block as an element; ":Matrix" (page 6) and ":Effect"
// (page 7) open blocks of their own; type words ignore case too ("button", "BUTTON" give 9).
TEST(Seiten, PageBlocksEndAtElementAndHeaderLinesAndKeepEightLines) {
    PagesSetup s;
    s.pages.readPkonst(pkonstOf({{"B_ONE", kFirst}, {"B_TWO", kSecond}}));
    std::vector<std::string> lines{":MIXER"};  // headers compare without regard to case
    for (int j = 0; j < 9; ++j) lines.push_back("line" + std::to_string(j));
    lines.insert(lines.end(), {"B_ONE", "button", ":Matrix", "m0", ":Effect", "e0", "B_TWO", "BUTTON", "x"});
    s.pages.SzenenEinlesen(crlf(lines), kLayout1280);
    for (int j = 0; j < kPageLines; ++j) EXPECT_EQ(s.pages.pageLine(4, j), "line" + std::to_string(j));
    EXPECT_EQ(s.pages.pageLine(6, 0), "m0");
    EXPECT_EQ(s.pages.pageLine(6, 1), "");  // ":Effect" ended the matrix block
    EXPECT_EQ(s.pages.pageLine(7, 0), "e0");
    // An element gets the page bit of the header it was read under: B_ONE under the mixer, B_TWO
    // under the effect page.
    EXPECT_EQ(s.pages.element(kFirst)->Seiten, pageBitNumber(PageBit::Mixer));
    EXPECT_EQ(s.pages.element(kFirst)->Typ, 9);
    EXPECT_EQ(s.pages.element(kSecond)->Seiten, pageBitNumber(PageBit::Effect));
    // The ninth page line was dropped silently; the stray last line counts as an error only.
    EXPECT_TRUE(s.box.shown.empty());
}

// Traced errors: ":Nirgends" is reported as an unknown page name, then each "Knopf" as an unknown
// type word; the type messages show the word after ": ", and both kinds use buttons 48 and a title
// naming the kind.
TEST(Seiten, UnknownHeaderAndTypeWordsAreReportedAndTheFifthErrorStops) {
    PagesSetup s;
    s.pages.readPkonst(pkonstOf({{"B_A", kFirst}, {"B_B", kSecond}, {"B_C", kThird}}));
    s.pages.SzenenEinlesen(crlf({":Hauptbild", "main0", ":Nirgends", "lost0", "B_A", "Knopf", "stray", "B_A", "Knopf",
                                 "B_B", "Knopf", "B_C", "Knopf", "B_C", "Button"}),
                           kLayout1280);
    const ShownMessage header{"Fehler im Text ''seiten'' bei :Nirgends", 48, "Unbekannte Seitenbezeichnung"};
    const ShownMessage type{"Fehler im Text ''seiten'' bei : Knopf", 48, "Unbekannter Konstantentyp"};
    // Exactly five messages: one header and four type words, with reading stopping after the
    // fifth.
    EXPECT_EQ(s.box.shown, (std::vector<ShownMessage>{header, type, type, type, type}));
    // An unknown page's lines go to no real page, its elements get no page bit.
    EXPECT_EQ(s.pages.pageLine(1, 0), "main0");
    EXPECT_EQ(s.pages.pageLine(1, 1), "");
    // B_A was read under the unknown page, so it gets no page bit at all.
    EXPECT_EQ(s.pages.element(kFirst)->Seiten, 0);
    EXPECT_EQ(s.pages.element(kSecond)->Name, "B_B");
    EXPECT_EQ(s.pages.element(kSecond)->Typ, 0);
    // Reading stopped at the fifth error: the last element was never read.
    EXPECT_EQ(s.pages.element(kThird)->Typ, 0);
    EXPECT_EQ(s.pages.element(kThird)->Name, "B_C");
}

TEST(Seiten, FileEndingInsideARecordKeepsWhatWasRead) {
    // Each case cuts the file off at a later point inside one slider record: after the type word,
    // after the value, and after a comment line where the picture name belongs.
    for (const auto& [lines, wert, bild] : std::vector<std::tuple<std::vector<std::string>, int32_t, int32_t>>{
             {{":Hauptbild", "S_X", "Regler"}, 0, 0},
             {{":Hauptbild", "S_X", "Regler", "77"}, 77, 0},
             {{":Hauptbild", "S_X", "Regler", "77", "(no picture)"}, 77, 0},
         }) {
        PagesSetup s;
        s.pages.readPkonst(pkonstOf({{"S_X", kFourth}}));
        s.pages.SzenenEinlesen(crlf(lines), kLayout1280);
        // The type word was read in every case, so type 2 stands even when the value and picture
        // are missing.
        EXPECT_EQ(s.pages.element(kFourth)->Typ, 2);
        EXPECT_EQ(s.pages.element(kFourth)->Wert, wert);
        EXPECT_EQ(s.pages.element(kFourth)->Bild, bild);
        // No case reaches a picture name, so the loader is never asked and Bild keeps its starting
        // 0.
        EXPECT_EQ(s.pictures.total, 0);
        EXPECT_TRUE(s.box.shown.empty());
    }
}

// "B_UNKNOWN" is not in pkonst, so ReadLine keeps kFirst as the number; its name and type then
// overwrite B_A's entry, and one note is recorded.
TEST(Seiten, ElementLinesOfUnknownNamesApplyToTheCurrentNumber) {
    PagesSetup s;
    s.pages.readPkonst(pkonstOf({{"B_A", kFirst}}));
    s.pages.SzenenEinlesen(crlf({":Mixer", "B_A", "Button", "B_UNKNOWN", "OnOffButton"}), kLayout1280);
    EXPECT_EQ(s.pages.element(kFirst)->Name, "B_UNKNOWN");
    EXPECT_EQ(s.pages.element(kFirst)->Typ, 6);
    ASSERT_EQ(s.pages.notes().size(), 1u);
}

// Traced rule: set 1 when the element is on the mixer (alone or with any page), or on the output
// stage or time stretch alone; either of these two paired with the sound groups gives 0, as do the
// main page, the sound groups and no page.
TEST(JustageObjekte, PictureSetFollowsTheOverlayPages) {
    struct Case {
        int32_t seiten;
        int16_t pictureSet;
    };
    const std::vector<Case> cases = {
        {pageBitNumber(PageBit::Mixer), 1},
        {pageBitNumber(PageBit::Mixer) | pageBitNumber(PageBit::Main), 1},
        {pageBitNumber(PageBit::OutputStage), 1},
        {pageBitNumber(PageBit::OutputStage) | pageBitNumber(PageBit::SoundGroups), 0},
        {pageBitNumber(PageBit::TimeStretch), 1},
        {pageBitNumber(PageBit::TimeStretch) | pageBitNumber(PageBit::SoundGroups), 0},
        {pageBitNumber(PageBit::Main), 0},
        {pageBitNumber(PageBit::SoundGroups), 0},
        {pageBitNumber(PageBit::Mixer) | pageBitNumber(PageBit::SoundGroups), 1},
        {0, 0},  // on no page
    };
    PagesSetup s;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Elements 10 to 19 take the cases in order; set 7 is seeded first, so a 0 in the result
        // shows the set was rewritten, not left alone.
        ElementEintrag& e = *s.pages.elements().at(static_cast<int32_t>(i) + 10);
        e.Seiten = static_cast<int16_t>(cases[i].seiten);
        e.BildSatz = 7;
    }
    // The sample list is placed on all three overlay pages so the test can show that it keeps set
    // 0 however its page bits read.
    s.pages.elements().at(elementNumber(Element::SampleList))->Seiten =
        static_cast<int16_t>(pageBitNumber(PageBit::Mixer) | pageBitNumber(PageBit::OutputStage) |
                             pageBitNumber(PageBit::TimeStretch));
    // The highest number is raised to 19 (10 cases + 9), the last case's element, so that
    // JustageObjekte covers all the seeded elements.
    s.pages.elements().raiseHighest(static_cast<int32_t>(cases.size()) + 9);
    s.pages.JustageObjekte();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(s.pages.element(static_cast<int32_t>(i) + 10)->BildSatz, cases[i].pictureSet)
            << cases[i].seiten;
    EXPECT_EQ(s.pages.element(elementNumber(Element::SampleList))->BildSatz, 0)
        << "the sample list keeps set 0";
}

// SzenenEinlesen ends by running JustageObjekte, so the fixture's sets follow its page bits: the
// slider is on the mixer, the play button only on the main page, the mixer area on the mixer.
TEST(JustageObjekte, RunsAtTheEndOfSeiten) {
    PagesSetup s;
    withFixture(s);
    EXPECT_EQ(s.pages.element(elementNumber(Element::ArrangerSlider))->BildSatz, 1);  // main page and mixer
    EXPECT_EQ(s.pages.element(elementNumber(Element::PlayButton))->BildSatz, 0);
    EXPECT_EQ(s.pages.element(elementNumber(Element::MixerArea))->BildSatz, 1);
}

// Expected values follow the class factor over the 1280 class's 40: 400 × 20 / 40 = 200 at 640,
// 400 × 50 / 40 = 500 at 1600; the record has only four of its fields.
TEST(Coordinates, ScaledByTheLayoutClass) {
    struct Case {
        int32_t breite;
        int16_t scaled;
    };
    for (const Case& c : {Case{640, 200}, Case{800, 250}, Case{1024, 320}, Case{1152, 360}, Case{1280, 400},
                          Case{1600, 500}}) {
        PagesSetup s;
        s.pages.readPkonst(pkonstOf({{"B_A", kFirst}}));
        s.pages.readCoordinateText(crlf({"B_A", "400", "-400", "1", "0"}), layoutOf(c.breite));
        EXPECT_EQ(s.pages.element(kFirst)->ZielX(), c.scaled) << c.breite;
        EXPECT_EQ(s.pages.element(kFirst)->ZielY(), 1 - c.scaled) << c.breite;  // truncated toward zero
    }
}

// Traced: B_A's ten values land as written; "1234" stands where a name belongs, is reported, and
// its record goes to object 0; "UNKNOWN" is not in pkonst, so the number stays 0 and object 0 is
// overwritten (x 7); B_B's record then hits the end after four values.
TEST(Coordinates, UnknownNamesOverflowAndShortRecords) {
    PagesSetup s;
    s.pages.readPkonst(pkonstOf({{"B_A", kFirst}, {"B_B", kSecond}}));
    // The preset 11 shows that a value which does not fit leaves the field unchanged instead of
    // zeroing it.
    s.pages.elements().at(kSecond)->Koord[1] = 11;
    std::vector<std::string> lines{"B_A (first)"};
    for (int k = 0; k < 10; ++k) lines.push_back(std::to_string(k + 1));
    lines.insert(lines.end(), {"1234", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",     // object 0
                               "UNKNOWN", "7", "8", "3", "4", "5", "6", "7", "8", "9", "10",  // object 0 again
                               "B_B", "99999", "-99999", "1e300", "12"});                     // then the end
    s.pages.readCoordinateText(crlf(lines), kLayout1280);
    // The "(first)" remark is cut from the name, so B_A's record is read.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(s.pages.element(kFirst)->Koord[static_cast<size_t>(k)], k + 1);
    EXPECT_EQ(s.pages.element(elementNumber(Element::NoElement))->ZielX(), 7);
    EXPECT_EQ(s.pages.element(kSecond)->Koord[0], 0);   // 99999 does not fit: the old value stays
    EXPECT_EQ(s.pages.element(kSecond)->Koord[1], 11);  // likewise
    EXPECT_EQ(s.pages.element(kSecond)->Koord[2], 0);   // not a Long
    EXPECT_EQ(s.pages.element(kSecond)->Koord[3], 12);  // read before the end of the file
    // "1234" stood where a name belongs.
    EXPECT_EQ(s.box.shown, (std::vector<ShownMessage>{{"Fehler in k_xxxx:     1234", 0, ""}}));
    // Coordinates add no elements; the highest number is still kSecond from pkonst.
    EXPECT_EQ(s.pages.elements().HoechsteObjektNummer(), 6);
}

// Records fill the font table ten columns per font: record r goes to font r / 10, column r % 10,
// so 25 records give fonts 0 and 1 in full and columns 0 to 4 of font 2.
TEST(Fonts, RecordsFillColumnsThenTheNextFontAndTheTooltipTakesFontTwo) {
    std::vector<std::string> lines;
    for (int r = 0; r < 25; ++r)
        lines.insert(lines.end(), {"Face" + std::to_string(r), r == 21 ? "bold" : "thin", std::to_string(r % 3),
                                   "1.5", "-2", "70000"});
    PagesSetup s;
    // The 800 class reads font column 2, which selects the tooltip's font from font 2.
    s.pages.readFonts(crlf(lines), layoutOf(800));  // column 2
    EXPECT_EQ(s.pages.font(0, 0)->SchriftName, "Face0");
    EXPECT_EQ(s.pages.font(0, 9)->SchriftName, "Face9");
    EXPECT_EQ(s.pages.font(1, 9)->SchriftName, "Face19");
    EXPECT_EQ(s.pages.font(2, 4)->SchriftName, "Face24");
    EXPECT_EQ(s.pages.font(2, 5)->SchriftName, "");
    EXPECT_TRUE(s.pages.font(2, 1)->SchriftFett);
    EXPECT_FALSE(s.pages.font(2, 0)->SchriftFett);
    EXPECT_EQ(s.pages.font(0, 0)->SchriftX, 2);   // 1.5 rounds to even
    EXPECT_EQ(s.pages.font(0, 0)->SchriftY, -2);
    // A value outside the Integer range is stored as 0.
    EXPECT_EQ(s.pages.font(0, 0)->SchriftWert6, 0);  // 70000 is no Integer
    EXPECT_EQ(s.pages.fonts().fontsRead(), 3);
    // Three fonts were read, yet the table's count stays at kAlwaysPresent.
    EXPECT_EQ(s.pages.fonts().count(), SchriftTabelle::kAlwaysPresent);
    // Font 2, column 2 is record 22 with size 1: the face only.
    EXPECT_EQ(s.tooltip.calls, (std::vector<std::string>{"Face22/-"}));

    // Traced tooltips: at 1280 font 2's column 8 was never read, so the face is empty with size 0;
    // at 1024 it is record 24 with size 0; sizes 0 and 1 reach the tooltip as no size.
    PagesSetup t;
    t.pages.readFonts(crlf(lines), layoutOf(1280));  // column 8: none read, size 0
    PagesSetup u;
    u.pages.readFonts(crlf(lines), layoutOf(1024));  // column 4: record 24, size 0
    // Index 6 × 20 + 2 is record 20's size line; t and u have already read the unchanged text.
    lines[6 * 20 + 2] = "2";                         // record 20: font 2 column 0
    PagesSetup v;
    // At 640 column 0 picks record 20, whose size is now 2 and is passed on as 2.
    v.pages.readFonts(crlf(lines), layoutOf(640));
    EXPECT_EQ(t.tooltip.calls, (std::vector<std::string>{"/-"}));
    EXPECT_EQ(u.tooltip.calls, (std::vector<std::string>{"Face24/-"}));
    EXPECT_EQ(v.tooltip.calls, (std::vector<std::string>{"Face20/2"}));
}

// The 1600 class reads the 1280 class's column and draws its text larger by the factor its
// coordinates grow (50 / 40; halves toward zero, never larger than the grown field): sizes and
// offsets of that column, the tooltip's font with them; the other columns and the 1280 class
// read as written.
TEST(Fonts, The1600ClassScalesThe1280ColumnAsItsCoordinates) {
    // Record r has size 8 + r % 3, x 4, y -2 and sixth value 7, so the scaled column-8 values can
    // be traced per font.
    std::vector<std::string> lines;
    for (int r = 0; r < 30; ++r)
        lines.insert(lines.end(), {"Face" + std::to_string(r), "regular", std::to_string(8 + r % 3), "4", "-2", "7"});
    PagesSetup large, normal;
    // The 1600 class reads column 8 like the 1280 class.
    large.pages.readFonts(crlf(lines), layoutOf(1600));
    normal.pages.readFonts(crlf(lines), layoutOf(1280));
    struct Row {
        int font, column;
        int16_t size, x, y;
    };
    // Traced: font 0 column 8 is record 8, size 10 → 12.5 → 12; font 1 is record 18, size 8 → 10;
    // font 2 is record 28, size 9 → 11.25 → 11; x 4 → 5; y -2 → -2.5 → -2.
    for (const Row& r : {Row{0, 8, 12, 5, -2}, Row{1, 8, 10, 5, -2}, Row{2, 8, 11, 5, -2}}) {
        const FontEntry* e = large.pages.font(r.font, r.column);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->SchriftGroesse, r.size) << "font " << r.font;
        EXPECT_EQ(e->SchriftX, r.x);
        EXPECT_EQ(e->SchriftY, r.y);
        EXPECT_EQ(e->SchriftWert6, 7) << "handed to the sample drawing as it stands";
        const FontEntry* n = normal.pages.font(r.font, r.column);
        EXPECT_EQ(n->SchriftGroesse, 8 + (r.font * 10 + r.column) % 3);
        EXPECT_EQ(n->SchriftX, 4);
    }
    EXPECT_EQ(large.pages.font(0, 9)->SchriftGroesse, 8 + 9 % 3) << "another column";
    // The tooltip takes font 2 column 8, size 9 scaled to 11 at 1600 and left at 9 at 1280.
    EXPECT_EQ(large.tooltip.calls, (std::vector<std::string>{"Face28/11"}));
    EXPECT_EQ(normal.tooltip.calls, (std::vector<std::string>{"Face28/9"}));
}

// 700 records would fill 70 fonts; the table stops at kMaxFonts, record 639 is the last kept (font
// 63, column 9), the rest are dropped with a single note.
TEST(Fonts, TableGrowsToSixtyFourFontsAndIgnoresTheRest) {
    std::vector<std::string> lines;
    for (int r = 0; r < 700; ++r)
        lines.insert(lines.end(), {"F" + std::to_string(r), "x", "9", "0", "0", "0"});
    // Cutting two lines leaves the last record without its last two values; it lies past font 63
    // anyway, so nothing more is reported.
    lines.resize(lines.size() - 2);  // the last record ends early
    PagesSetup s;
    s.pages.readFonts(crlf(lines), kLayout1280);
    EXPECT_EQ(s.pages.fonts().count(), SchriftTabelle::kMaxFonts);
    EXPECT_EQ(s.pages.font(63, 9)->SchriftName, "F639");
    EXPECT_EQ(s.pages.font(64, 0), nullptr);
    EXPECT_EQ(s.pages.notes(), (std::vector<std::string>{"fonts: records past font 63 ignored"}));
}

// "(end)" is a comment line, so the record ends after x; the name, the bold word, the size and x
// are kept and y keeps 0.
TEST(Fonts, FileEndingInsideARecordKeepsItsFirstValues) {
    PagesSetup s;
    s.pages.readFonts(crlf({"Alpha", "bold", "12", "3", "(end)"}), kLayout1280);
    EXPECT_EQ(s.pages.font(0, 0)->SchriftName, "Alpha");
    EXPECT_TRUE(s.pages.font(0, 0)->SchriftFett);
    EXPECT_EQ(s.pages.font(0, 0)->SchriftGroesse, 12);
    EXPECT_EQ(s.pages.font(0, 0)->SchriftX, 3);
    EXPECT_EQ(s.pages.font(0, 0)->SchriftY, 0);
}

// Traced: "Knob" gets index 0 and "KNOB" reuses it; "broken" gets 1 though its load fails; "other"
// gets 2; "Broken" finds entry 1 again, so each name is loaded once.
TEST(PictureList, FirstIndexZeroSameNameAnyCaseLoadsOnceFailedLoadsKeepTheirEntry) {
    PagesSetup s;
    const auto layout = layoutOf(1024);
    // The loader sees the layout's folder, the name, the layout letter and a trailing dot, all in
    // lower case; this path makes "broken" fail.
    s.pictures.failing["c:\\yaxo\\yaxo\\grafikf\\brokenf."] = true;
    EXPECT_EQ(s.pages.LadepublicBild("Knob", layout), 0);
    EXPECT_EQ(s.pages.LadepublicBild("KNOB", layout), 0);
    EXPECT_EQ(s.pages.LadepublicBild("broken", layout), 1);
    EXPECT_EQ(s.pages.LadepublicBild("other", layout), 2);
    EXPECT_EQ(s.pages.LadepublicBild("Broken", layout), 1);
    EXPECT_EQ(s.pictures.loads, (std::map<std::string, int>{{"c:\\yaxo\\yaxo\\grafikf\\knobf.", 1},
                                                            {"c:\\yaxo\\yaxo\\grafikf\\brokenf.", 1},
                                                            {"c:\\yaxo\\yaxo\\grafikf\\otherf.", 1}}));
    EXPECT_EQ(s.pages.pictures().BildAnzahl(), 3);
    // A failed load keeps its entry with device context 0, and an index past the count gives null.
    EXPECT_EQ(s.pages.pictures().at(1)->picture.hdc, 0);
    EXPECT_NE(s.pages.pictures().at(0)->picture.hdc, 0);
    EXPECT_EQ(s.pages.pictures().at(3), nullptr);
    // Only the two pictures with a device context are closed, and the list is emptied.
    s.pages.releasePictures();
    EXPECT_EQ(s.pictures.closed.size(), 2u);
    EXPECT_EQ(s.pages.pictures().BildAnzahl(), 0);
}

// A loader that reads the file it is given, as the engine's does.
class ReadingPictures : public PictureLoaderPort {
  public:
    LoadedPicture ALoad(const std::string& path) override {
        const auto bytes = yx::sys::readWholeFile(path);
        read.push_back(bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>"));
        return bytes ? LoadedPicture{int32_t(100 + read.size()), 16, 16, 0, 0} : LoadedPicture{};
    }
    void AClose(int32_t) override {}
    std::vector<std::string> read;
};

class PictureLinks : public yx::sys::testing::TestRootFixture {};

// The graphics folder may hold links: a picture that is one is not read (the file it names
// stays as it was), and the user is told once which; a missing picture is no news, and a plain
// file is read as ever. Names hold no separators, so the only folder on their way is the
// graphics folder itself, which may be a link the user made.
TEST_F(PictureLinks, APagePictureThatIsALinkIsNotReadAndTheUserIsToldOnce) {
    namespace fs = std::filesystem;
    enum class Link { None, File, Missing, GraphicsFolder };
    const struct Case {
        const char* what;
        Link link;
    } cases[] = {{"a plain picture", Link::None},
                 {"the picture a link to a file outside", Link::File},
                 {"the picture missing", Link::Missing},
                 {"the graphics folder a link the user made", Link::GraphicsFolder}};
    const auto layout = layoutOf(1024);
    const std::string picture = "BM picture bytes", outside = "the user's own";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty program and home folders, so links from the case before
        // cannot leak into it.
        fs::remove_all(root_.native("Yaxo"));
        fs::remove_all(root_.native("home"));
        // The outside file a link may point to; it must still hold these bytes after every case.
        root_.writeNative("home/knobF", outside);
        fs::create_directories(root_.native("Yaxo/Yaxo"));
        switch (c.link) {
            case Link::None: root_.writeNative("Yaxo/Yaxo/grafikf/knobF", picture); break;
            case Link::File:
                fs::create_directories(root_.native("Yaxo/Yaxo/grafikf"));
                fs::create_symlink(root_.native("home/knobF"), root_.native("Yaxo/Yaxo/grafikf/knobF"));
                break;
            case Link::Missing: fs::create_directories(root_.native("Yaxo/Yaxo/grafikf")); break;
            case Link::GraphicsFolder:
                root_.writeNative("elsewhere/knobF", picture);
                // The whole graphics folder is a directory link to "elsewhere", which holds the
                // picture; this case loads.
                fs::create_directory_symlink(root_.native("elsewhere"), root_.native("Yaxo/Yaxo/grafikf"));
                break;
        }
        // The program folder's page files: two sliders name the same picture, looked at once.
        root_.writeNative("Yaxo/Yaxo/pkonst", pkonstOf({{"B_ONE", kFirst}, {"B_TWO", kFirst + 1}}));
        root_.writeNative("Yaxo/Yaxo/seiten",
                          crlf({"B_ONE", "Regler", "100", "knob", "B_TWO", "Regler", "100", "knob"}));
        RecordingMessageBox box;
        ReadingPictures loader;
        RecordingTooltip tooltip;
        PageContext pages{box, loader, tooltip};
        pages.readPageFiles("c:\\Yaxo\\Yaxo\\", layout);
        const bool loads = c.link == Link::None || c.link == Link::GraphicsFolder;
        // The loader gets the bytes for a plain picture or a linked folder, is asked and finds
        // nothing for a missing picture, and is not called at all for a linked picture file.
        EXPECT_EQ(loader.read, loads ? std::vector<std::string>{picture}
                               : c.link == Link::Missing ? std::vector<std::string>{"<none>"}
                                                         : std::vector<std::string>{})
            << "a link is not handed to the loader";
        // Entry 0 exists in every case, even when its picture was refused or missing.
        ASSERT_NE(pages.pictures().at(0), nullptr);
        EXPECT_EQ(pages.pictures().at(0)->picture.hdc != 0, loads);
        EXPECT_EQ(pages.element(kFirst + 1)->Bild, 0);
        EXPECT_EQ(root_.readNative("home/knobF"), outside);
        if (c.link != Link::File) {
            EXPECT_TRUE(box.shown.empty());
            continue;
        }
        // The linked picture is named by two sliders, yet only one message is shown.
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].prompt,
                  "A picture of the program's pages was not loaded because it is a symbolic link, which may lead "
                  "outside the graphics folder. The page is shown without it:\r\nc:\\yaxo\\yaxo\\grafikf\\knobf.");
        // The notice uses the exclamation mark with an OK button.
        EXPECT_EQ(box.shown[0].buttons, static_cast<int>(yx::core::kExclamationOk));
        EXPECT_EQ(box.shown[0].titel, "Program") << "the notice bears the program's title";
    }
}

// The pages' other pictures (a page's background and looks, the splash, the info picture, the
// quick slider's knob) are loaded by their path in the graphics folder: a picture reached
// through a link there, the file itself or a folder on its way, is not read, and the user is
// told once a run which; a missing picture is no news; a path outside the graphics folder is
// one the user named and goes to the loader as it is.
TEST_F(PictureLinks, APagesOtherPictureThatIsALinkIsNotReadAndTheUserIsToldOnce) {
    namespace fs = std::filesystem;
    const auto layout = layoutOf(1024);
    const std::string picture = "BM picture bytes", outside = "the user's own";
    // Fixtures: mainF is a plain picture, backF a link to the home file, sub a link to the home
    // folder, and mine/ownF a picture outside the graphics folder.
    root_.writeNative("home/backF", outside);
    root_.writeNative("Yaxo/Yaxo/grafikf/mainF", picture);
    fs::create_symlink(root_.native("home/backF"), root_.native("Yaxo/Yaxo/grafikf/backF"));
    fs::create_directory_symlink(root_.native("home"), root_.native("Yaxo/Yaxo/grafikf/sub"));
    root_.writeNative("mine/ownF", picture);
    const struct Case {
        const char* what;
        const char* path;
        const char* read;  // what the loader read; nullptr: it was not asked
        bool told;
    } cases[] = {
        {"a plain picture", "c:\\Yaxo\\Yaxo\\grafikf\\mainF", "BM picture bytes", false},
        {"the picture a link to a file outside", "c:\\yaxo\\yaxo\\GRAFIKF\\backF", nullptr, true},
        {"the same link again", "c:\\yaxo\\yaxo\\grafikf\\backF", nullptr, false},
        {"a folder on its way a link", "c:\\yaxo\\yaxo\\grafikf\\sub\\backF", nullptr, true},
        {"a name climbing out", "c:\\yaxo\\yaxo\\grafikf\\..\\..\\..\\home\\backF", nullptr, true},
        {"the picture missing", "c:\\yaxo\\yaxo\\grafikf\\goneF", "<none>", false},
        {"a picture the user named elsewhere", "c:\\mine\\ownF", "BM picture bytes", false},
    };
    RecordingMessageBox box;
    ReadingPictures loader;
    // GraphicsFolderPictures screens each path before the wrapped loader sees it; the refusals are
    // collected and shown when tellRefused is called, so each case calls ALoad first, then
    // tellRefused.
    GraphicsFolderPictures pictures{loader, layout, box};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both recorders are cleared per case, so "told" and "read" reflect only the current path.
        loader.read.clear();
        box.shown.clear();
        // A path already reported, even in another case of letters (GRAFIKF before grafikf), is
        // refused again but not reported again.
        const LoadedPicture loaded = pictures.ALoad(c.path);
        EXPECT_EQ(loaded.hdc != 0, c.read && std::string(c.read) == picture);
        EXPECT_EQ(loader.read, c.read ? std::vector<std::string>{c.read} : std::vector<std::string>{})
            << "a link is not handed to the loader";
        pictures.tellRefused();
        ASSERT_EQ(box.shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            // The prompt is the fixed notice, CR LF, and the path exactly as it was passed in.
            EXPECT_EQ(box.shown[0].prompt, std::string(kPictureIsALink) + "\r\n" + c.path);
            EXPECT_EQ(box.shown[0].buttons, static_cast<int>(yx::core::kExclamationOk));
            EXPECT_EQ(box.shown[0].titel, "Program");
        }
        EXPECT_EQ(root_.readNative("home/backF"), outside);
    }
}

// Refused names climb out with "..", reach into a subfolder, or are absolute with a drive, rooted,
// or in slash form; each is rejected before any file is opened.
TEST(PictureList, NamesThatLeaveTheGraphicsFolderAreRefusedWherePageFilesNameThem) {
    PagesSetup s;
    const auto layout = layoutOf(1024);
    // (".." alone is no escape: the layout letter makes it the name "..F.")
    const std::vector<std::string> refused = {"..\\..\\Mixes\\song", "..\\x", "sub\\knob", "c:\\Mixes\\x",
                                              "\\Mixes\\x", "/etc/x"};
    // A slider's picture line, and the two picture lines of a page.
    s.pages.readPkonst(pkonstOf({{"B_ONE", kFirst}}));
    std::vector<std::string> seiten;
    // Under ":Mixer" each refused name fills both of the page's picture lines.
    for (const std::string& name : refused) seiten.insert(seiten.end(), {":Mixer", name, name});
    seiten.insert(seiten.end(), {"B_ONE", "Regler", "100", refused[0]});
    s.pages.SzenenEinlesen(crlf(seiten), layout);
    // A slider whose picture is refused gets -1, no index of the list.
    EXPECT_EQ(s.pages.element(kFirst)->Bild, -1) << "no picture of the list";
    EXPECT_EQ(s.pages.pageLine(4, 0), "");
    EXPECT_EQ(s.pages.pageLine(4, 1), "");
    for (const std::string& name : refused) {
        EXPECT_EQ(s.pages.LadepublicBild(name, layout), -1) << name;
        EXPECT_FALSE(BildListe::pictureFile(name, layout)) << name;
    }
    EXPECT_TRUE(s.pictures.loads.empty()) << "no file outside the graphics folder was opened";
    EXPECT_EQ(s.pages.pictures().BildAnzahl(), 0);
    // Notes: two per refused page block, one for the slider, and one for each LadepublicBild call
    // below.
    EXPECT_EQ(s.pages.notes().size(), 2 * refused.size() + 1 + refused.size());
    // A plain name still loads.
    EXPECT_EQ(s.pages.LadepublicBild("knob", layout), 0);
    // pictureFile gives the layout's folder, the name, letter F and a dot, in the layout's own
    // case.
    EXPECT_EQ(BildListe::pictureFile("knob", layout), "C:\\Yaxo\\Yaxo\\grafikf\\knobF.");
}
