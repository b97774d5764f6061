// The page context over the files of a program folder: reading, missing files, the layout
// constants, the queries and the debug-log summary.
#include <gtest/gtest.h>

#include "app/core/element_ids.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/tests/testroot_support.h"

using namespace yx::ui::pages;
using namespace yx::ui::pages::testing;
using yx::core::Element;
using yx::core::elementNumber;
using yx::core::PageBit;
using yx::core::pageBitNumber;
using yx::sys::testing::ScopedTestRoot;

namespace {

// The program folder as the readers get it; the files written under Yaxo/Yaxo in the test root are
// found through this path.
const std::string kProgram = "C:\\Yaxo\\Yaxo\\";

// The fixture's files, their names in other letter cases than the program asks for.
void writeFixture(const ScopedTestRoot& r, const std::string& coordinateFile = "K_1280") {
    r.writeNative("Yaxo/Yaxo/FONTS", fixtureFonts());
    r.writeNative("Yaxo/Yaxo/Pkonst", fixturePkonst());
    r.writeNative("Yaxo/Yaxo/seiten", fixturePages());
    r.writeNative("Yaxo/Yaxo/" + coordinateFile, fixtureCoordinates());
}

// Reads the four files of the program folder, as the start-up does.
void readProgramFolder(PagesSetup& s, const yx::core::Layout& layout) {
    // The page files come first because the coordinate reader looks each name up in the pkonst
    // table. Read the other way round, every coordinate record would go to object 0.
    s.pages.readPageFiles(kProgram, layout);
    s.pages.readCoordinates(kProgram, layout);
}

std::string debugLogText() {
    const auto bytes = yx::sys::readWholeFile("c:\\log\\vdebug.txt");
    // A missing log gives an empty text, so later searches fail and the assertion prints the empty
    // log.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

TEST(PageFiles, ProgramFolderFilesAreReadInAnyLetterCase) {
    ScopedTestRoot r;
    writeFixture(r);
    PagesSetup s;
    readProgramFolder(s, layoutOf(1280));
    EXPECT_TRUE(s.box.shown.empty());
    EXPECT_EQ(s.pages.font(1, 9)->SchriftName, "Face1_9");
    EXPECT_TRUE(s.pages.font(1, 9)->SchriftFett);
    EXPECT_EQ(s.pages.fonts().fontsRead(), 2);
    // Font 2 is not read, but the tooltip call still comes, with an empty face and no size, which
    // the fake writes as "/-".
    EXPECT_EQ(s.tooltip.calls, (std::vector<std::string>{"/-"}));  // font 2 is not in the fixture
    EXPECT_EQ(s.pages.numberOf("s_volume"), elementNumber(Element::ArrangerSlider));
    EXPECT_EQ(s.pages.element(elementNumber(Element::ArrangerSlider))->Typ, 2);
    // At 1280 the fixture's coordinate passes through scaling as 400.
    EXPECT_EQ(s.pages.element(elementNumber(Element::ArrangerSlider))->Koord[9], 400);
    EXPECT_EQ(s.pages.element(elementNumber(Element::TileTemplate))->Breite(), 400);
    // The file on disk is "K_1280", yet the name reported is the lower-case one the program asks
    // for.
    EXPECT_EQ(s.pages.coordinateFile(), "k_1280");
    // The picture key is lower-cased and carries the 1280 class's letter "j" plus the trailing "."
    // added by pictureFile.
    EXPECT_EQ(s.pictures.loads.count("c:\\yaxo\\yaxo\\grafikj\\knobj."), 1u);
}

TEST(PageFiles, MissingFilesLeaveEachTableEmptyWithoutAMessage) {
    ScopedTestRoot r;
    PagesSetup s;
    // With no files at all, each of the four readers leaves one note, in reading order, and no box
    // is shown.
    readProgramFolder(s, layoutOf(1024));
    EXPECT_TRUE(s.box.shown.empty());
    EXPECT_TRUE(s.tooltip.calls.empty());
    EXPECT_EQ(s.pages.names().NameZuNummer.count(), 0);
    EXPECT_EQ(s.pages.elements().HoechsteObjektNummer(), 0);
    EXPECT_EQ(s.pages.fonts().fontsRead(), 0);
    EXPECT_EQ(s.pages.pageLine(1, 0), "");
    EXPECT_EQ(s.pages.pictures().BildAnzahl(), 0);
    // An empty table still answers for NoElement, with zero coordinates.
    EXPECT_EQ(s.pages.element(elementNumber(Element::NoElement))->ZielX(), 0);
    EXPECT_EQ(s.pages.notes(), (std::vector<std::string>{"fonts: missing or unreadable", "pkonst: missing or unreadable",
                                                         "seiten: missing or unreadable", "k_1024: missing or unreadable"}));
}

TEST(PageFiles, FileLargerThanAnyPageDescriptionIsLeftUnread) {
    ScopedTestRoot r;
    writeFixture(r);
    // One byte past 16 MiB. pkonst is still read, so B_PLAY gets its number, but its Typ stays 0
    // because seiten is skipped.
    r.writeNative("Yaxo/Yaxo/seiten", std::string((16u << 20) + 1, 'x'));
    PagesSetup s;
    s.pages.readPageFiles(kProgram, layoutOf(1280));
    EXPECT_EQ(s.pages.numberOf("B_PLAY"), elementNumber(Element::PlayButton));
    EXPECT_EQ(s.pages.element(elementNumber(Element::PlayButton))->Typ, 0);
    EXPECT_EQ(s.pages.notes(), (std::vector<std::string>{"seiten: larger than a page description, not read"}));
}

TEST(PageFiles, CoordinateFileOfEachLayoutWidth) {
    // Widths outside the five classes, including 1600, 1000 and 0, read "k_1280".
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {640, "k_640"}, {800, "k_800"}, {1024, "k_1024"}, {1152, "k_1152"},
        {1280, "k_1280"}, {1600, "k_1280"}, {1000, "k_1280"}, {0, "k_1280"}};
    for (const auto& [breite, name] : cases) EXPECT_EQ(coordinateFileName(breite), name) << breite;

    // The 1600 class reads "k_1280" and scales it by its own factor.
    ScopedTestRoot r;
    writeFixture(r);
    PagesSetup s;
    readProgramFolder(s, layoutOf(1600));
    // The same fixture width that reads as 400 at 1280 becomes 500 after scaling with the 1600
    // class's factor.
    EXPECT_EQ(s.pages.element(elementNumber(Element::TileTemplate))->Breite(), 500);
}

TEST(LayoutConstants, BarWidthRowHeightArrangerCopiesAndQAbstandPerClass) {
    struct Case {
        int32_t breite;
        int32_t taktBreite, zeilenHoehe, qAbstand;
    };
    const std::vector<Case> cases = {{640, 200, 100, 4},  {800, 250, 125, 5},  {1024, 320, 160, 6},
                                     {1152, 360, 180, 7}, {1280, 400, 200, 8}, {1600, 500, 250, 10}};
    for (const Case& c : cases) {
        ScopedTestRoot r;
        writeFixture(r, yx::ui::pages::coordinateFileName(c.breite));
        PagesSetup s;
        const auto layout = layoutOf(c.breite);
        readProgramFolder(s, layout);
        const ArrangerLayout& a = s.pages.layoutConstants(layout);
        EXPECT_EQ(a.TaktBreite, c.taktBreite) << c.breite;
        EXPECT_EQ(a.ZeilenHoehe, c.zeilenHoehe) << c.breite;
        // The arranger view is always 22 bars wide.
        EXPECT_EQ(a.viewWidth, 22 * c.taktBreite) << c.breite;
        EXPECT_EQ(a.QAbstand, c.qAbstand) << c.breite;
        EXPECT_EQ(s.pages.QAbstand(), c.qAbstand) << c.breite;
        // QAbstand follows from the conversion factor alone, without the files.
        EXPECT_EQ(quickSliderInsetOf(layout.Umrechnungsfaktor), c.qAbstand);
        // The copies for the arranger view: the same fields of the same elements.
        const ElementEintrag& emptyRow = *s.pages.element(elementNumber(Element::ArrangerEmptyRow));
        EXPECT_EQ(a.element97.passiveX, emptyRow.AusschnittPassivX());
        EXPECT_EQ(a.element97.hoehe, emptyRow.Hoehe());
        EXPECT_EQ(a.element1.x, s.pages.element(elementNumber(Element::SampleList))->ZielX());
        EXPECT_EQ(a.element99.breite, s.pages.element(elementNumber(Element::TrackArea))->Breite());
        EXPECT_EQ(a.element3.y, s.pages.element(elementNumber(Element::TileTemplate))->ZielY());
    }
}

TEST(Queries, RectanglesPagesLooksAndNames) {
    // The numbers the test's own pkonst gives its elements: B_DUP twice, once in another case.
    constexpr int32_t kA = 5, kDup = 6, kDupOtherCase = 4;
    PagesSetup s;
    s.pages.readPkonst(crlf({"B_A", std::to_string(kA), "B_DUP", std::to_string(kDup), "b_dup",
                             std::to_string(kDupOtherCase), "B_LAST", std::to_string(kHighestObject)}));
    // The ten values after B_A are read in order: x and y, passive x/y, active x/y, second active
    // x/y, width, height. At 1280 they are stored unchanged.
    s.pages.readCoordinateText(crlf({"B_A", "10", "20", "30", "31", "40", "41", "50", "51", "60", "70"}),
                               layoutOf(1280));
    s.pages.elements().at(kA)->Seiten = pageBitNumber(PageBit::Mixer) | pageBitNumber(PageBit::Main);
    auto layout = layoutOf(1280);
    layout.LayoutX = 100;
    layout.LayoutY = 7;
    EXPECT_EQ(s.pages.pageRect(kA)->x, 10);
    EXPECT_EQ(s.pages.pageRect(kA)->hoehe, 70);
    // Window coordinates add the layout offset: 100 + 10 = 110 for x and 7 + 20 = 27 for y.
    EXPECT_EQ(s.pages.windowRect(kA, layout)->x, 110);
    EXPECT_EQ(s.pages.windowRect(kA, layout)->y, 27);
    EXPECT_EQ(s.pages.windowRect(kA, layout)->breite, 60);
    // The element is on the shown page when any of its page bits is among those asked for.
    EXPECT_TRUE(s.pages.onShownPage(kA, pageBitNumber(PageBit::Mixer)));
    EXPECT_TRUE(s.pages.onShownPage(kA, pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Visualiser)));
    EXPECT_FALSE(s.pages.onShownPage(kA, pageBitNumber(PageBit::SoundGroups) | pageBitNumber(PageBit::Pads)));
    const LookPositions l = *s.pages.looks(kA);
    EXPECT_EQ(l.passive.x, 30);
    EXPECT_EQ(l.active.y, 41);
    EXPECT_EQ(l.active2.x, 50);
    // Numbers below 0 or above the table give no rectangle, no looks, false and a null element
    // instead of an out-of-range read.
    for (int32_t bad : {-1, 2001, 40000}) {
        EXPECT_FALSE(s.pages.pageRect(bad));
        EXPECT_FALSE(s.pages.looks(bad));
        EXPECT_FALSE(s.pages.onShownPage(bad, -1));
        EXPECT_EQ(s.pages.element(bad), nullptr);
    }
    EXPECT_EQ(s.pages.pageLine(13, 0), "");
    EXPECT_EQ(s.pages.pageLine(1, 8), "");
    // Help texts go to the lowest element of that name, objects 0..1999 only.
    EXPECT_EQ(s.pages.elementNamed("B_DUP"), kDupOtherCase);
    EXPECT_EQ(s.pages.elementNamed("b_a"), kA);
    EXPECT_FALSE(s.pages.elementNamed("B_LAST"));
    EXPECT_FALSE(s.pages.elementNamed(""));
    EXPECT_EQ(s.pages.numberOf("B_DUP"), kDup);
}

TEST(StartStates, ElementStartsPerEditionAndTheHelpSuffix) {
    const int32_t middleTranspose = elementNumber(Element::TransposeFirst) + 2 * 12;
    for (bool rilo3 : {true, false}) {
        PagesSetup s;
        s.pages.elementStarts(rilo3);
        for (Element first : {Element::WaveStyleFirst, Element::PictureEffectFirst, Element::ColourSetFirst})
            EXPECT_EQ(s.pages.element(elementNumber(first))->Wert, 2);
        EXPECT_EQ(s.pages.element(elementNumber(Element::PictureFirst))->Wert, rilo3 ? 1 : 0);
        // The middle transpose button and its label.
        EXPECT_EQ(s.pages.element(middleTranspose)->Wert, rilo3 ? 0 : 1);
        EXPECT_EQ(s.pages.element(middleTranspose + 1)->Wert, rilo3 ? 0 : 1);
        s.pages.appendHelpText(elementNumber(Element::HelpVersion), "  v. 1.2");
        // One past the highest object is ignored and does not overwrite anything.
        s.pages.appendHelpText(kHighestObject + 1, "ignored");
        EXPECT_EQ(s.pages.element(elementNumber(Element::HelpVersion))->Hilfe, "  v. 1.2");
    }
}

TEST(DebugLog, SkippedRecordsThenOneSummaryLine) {
    ScopedTestRoot r;
    writeFixture(r);
    // An extra pair whose number is negative is skipped by the range check, with a note naming the
    // rejected value.
    r.writeNative("Yaxo/Yaxo/pkonst", fixturePkonst() + crlf({"B_BAD", "-1"}));
    yx::sys::setDebugLog(true);
    PagesSetup s;
    readProgramFolder(s, layoutOf(1280));
    yx::sys::setDebugLog(false);
    const std::string log = debugLogText();
    const size_t skipped = log.find("pages: pkonst: 'B_BAD' with number '-1' outside 0..2000 skipped");
    // The summary counts 14 elements and 2 fonts and names the coordinate file read. It must come
    // after the skipped-record note.
    const size_t summary = log.find("pages: 14 elements, 2 fonts, k_1280");
    EXPECT_NE(skipped, std::string::npos) << log;
    EXPECT_NE(summary, std::string::npos) << log;
    EXPECT_LT(skipped, summary);
}
