/*
 * Writes XML files under the fixture's test root, runs the store's application reader and then its
 * scene reader, and checks the resulting tables and name collections. Slot 0 of every table is a
 * placeholder, so a store that read nothing still holds one record in each. The tests cover
 * scaling by SkinEinheit against a base of 40, paths kept inside their folders, duplicate names,
 * paint-order lists and the scene hooks fired once reading completes.
 */
#include <gtest/gtest.h>

#include "modules/skin/tests/skin_fixture.h"

namespace yx::skin::testing {
namespace {

// Scene paths and ini files resolve against AppPfad rather than the application file's folder, and
// skinfile is stored relative to AppPfad. Szenen has three slots: the placeholder, Main and Fx.
TEST_F(SkinFixture, ApplicationFileGivesRecordsScenesAndConfinedPaths) {
    writeFile("C:\\Prog\\data\\hyper1024.xml",
              "<SKIN><APPLICATION TITLE=\"Hyper\" TEXTPATH=\"texts.txt\" QUICKTIPFONT=\"Arial\" QUICKTIPFONTSIZE=\"9\" "
              "QUICKTIPBACKCOLOR=\"&amp;H80000018\"/>"
              "<SCENES><Main PATH=\"scenes\\main.xml\" INIFILE=\"main.ini\">"
              "<FIRSTELEMENTS a=\"knob1\" b=\"knob2\"/><WINDOW LEFT=\"5\" TOP=\"6\" WIDTH=\"7\" HEIGHT=\"8\" "
              "MASK=\"m.bmp\" WINDOWNAME=\"w\"/></Main>"
              "<Fx PATH=\"fx.xml\" INIFILE=\"..\\..\\x.ini\"/></SCENES></SKIN>");
    store_.ReadXmlApplicationFile("C:\\Prog\\data\\hyper1024.xml");
    const SkinApplikation& app = store_.SkinApp[1];
    EXPECT_EQ(app.title, "Hyper");
    EXPECT_EQ(app.skinfile, "data\\hyper1024.xml");
    EXPECT_EQ(app.quicktipfontsize, 9);
    EXPECT_EQ(app.quicktipbackcolor, "&H80000018");
    ASSERT_EQ(store_.Szenen.size(), 3u);
    // Scene lookup ignores case, and 0 means not found.
    EXPECT_EQ(store_.SzenenIndex("fx"), 2);
    EXPECT_EQ(store_.SzenenIndex("nothing"), 0);
    const SkinSzene& main = store_.Szenen[1];
    EXPECT_EQ(main.path, "C:\\Prog\\scenes\\main.xml");
    EXPECT_EQ(main.inifile, "C:\\Prog\\main.ini");
    EXPECT_EQ(main.mask, "C:\\Prog\\m.bmp");
    // Each FIRSTELEMENTS attribute value becomes one entry, after the placeholder entry.
    EXPECT_EQ(main.firstelements, (NameList{"", "knob1", "knob2"}));
    EXPECT_TRUE(main.secondelements.empty());
    EXPECT_EQ(std::vector<Long>({main.left, main.top, main.width, main.height}), std::vector<Long>({5, 6, 7, 8}));
    EXPECT_EQ(store_.Szenen[2].inifile, "") << "an ini file outside the module folder is refused";
    EXPECT_EQ(store_.Szenen[2].width, 0) << "no WINDOW keeps the geometry at 0";
}

TEST_F(SkinFixture, MissingOrBrokenFilesGiveEmptyTables) {
    // The three inputs are an empty file, XML cut off mid-tag, and bytes that are not valid XML.
    for (const char* text : {"", "<SKIN><APPLICATION TITLE=\"x\"", "\xFF\xFE<\x00"}) {
        writeFile("C:\\Prog\\bad.xml", text);
        // A fresh StandaloneStore each round, so no table carries over from an earlier input.
        StandaloneStore s;
        s.setDocumentFactory(inProcessDocuments());
        s.AppPfad = "C:\\Prog";
        s.ReadXmlApplicationFile("C:\\Prog\\bad.xml");
        s.ReadXmlFile();
        EXPECT_EQ(s.SkinApp[1].title, "");
        EXPECT_EQ(s.Szenen.size(), 1u);
        EXPECT_EQ(s.Buttons.size(), 1u);
    }
}

// Every picture path gets the graphics folder, and the skin unit is 32.
class Bitmaps : public SkinFixture {
  protected:
    void SetUp() override {
        store_.GrafikOrdner = "grafike\\";
        store_.SkinEinheit = 32;
    }
};

// knob shows the scaling: LEFT 100 at unit 32 becomes 100 * 32 / 40 = 80. The graphics folder goes
// between a path's folder and its file name. tpl's template width of 40 reaches plain already
// scaled to 32, not scaled a second time.
TEST_F(Bitmaps, GeometryScalesOnceAndPathsGetTheGraphicsFolder) {
    readScene(
        "<S><DEFAULT><BITMAP><tpl><SOURCEPOSITION WIDTH=\"40\" PATH=\"t\\tpl.bmp\"/></tpl></BITMAP></DEFAULT>"
        "<BITMAP><DEFAULT/><knob SUBTYP=\"k\"><SOURCEPOSITION LEFT=\"100\" TOP=\"50\" WIDTH=\"40\" HEIGHT=\"-10\" "
        "PATH=\"knobs\\knob1.bmp\"/></knob>"
        "<fader><SOURCEPOSITION PATH=\"knob1.bmp\"/></fader><plain><SOURCEPOSITION LEFT=\"1\"/></plain>"
        "<evil><SOURCEPOSITION PATH=\"..\\..\\etc\\x.bmp\"/></evil></BITMAP>"
        "<CURSOR><arrow/></CURSOR></S>");
    // The plain section tag lists the DEFAULT's section too, so tpl is a record as well;
    // the child named DEFAULT is skipped.
    ASSERT_EQ(store_.Bitmaps.size(), 7u);
    EXPECT_EQ(store_.Bitmaps[1].name, "tpl");
    const SkinBitmap& knob = bitmap("knob");
    EXPECT_EQ(std::vector<Long>({knob.left, knob.top, knob.width, knob.height}), std::vector<Long>({80, 40, 32, -7}));
    EXPECT_EQ(knob.path, "knobs\\grafike\\knob1.bmp");
    EXPECT_EQ(knob.scene, "Main");
    EXPECT_EQ(bitmap("fader").path, "grafike\\knob1.bmp");
    EXPECT_EQ(bitmap("plain").path, "t\\grafike\\tpl.bmp") << "no PATH keeps the template's path";
    EXPECT_EQ(bitmap("plain").width, 32) << "an inherited width is not scaled again (26 before the mend)";
    EXPECT_EQ(bitmap("evil").path, "") << "a picture path leaving the graphics folder is refused";
    EXPECT_EQ(bitmap("arrow").path, "") << "a CURSOR section without its own default starts empty";
}

// At unit 25 a TEXT SIZE of 12 becomes 7. "same" in scene One and "SAME" in scene Two are both
// stored as records, but the collection, whose names ignore case, keeps only the first.
TEST_F(Bitmaps, TextSizeScalesAndDuplicateNamesKeepTheFirst) {
    store_.SkinEinheit = 25;
    writeFile("C:\\Prog\\data\\app.xml",
              "<A><SCENES><One PATH=\"one.xml\"/><Two PATH=\"two.xml\"/></SCENES></A>");
    writeFile("C:\\Prog\\one.xml", "<S><BITMAP><same><TEXT SIZE=\"12\" FONT=\"Arial\"/></same></BITMAP></S>");
    writeFile("C:\\Prog\\two.xml", "<S><BITMAP><SAME/></BITMAP></S>");
    store_.ReadXmlApplicationFile("C:\\Prog\\data\\app.xml");
    store_.ReadXmlFile();
    ASSERT_EQ(store_.Bitmaps.size(), 3u);
    EXPECT_EQ(bitmap("same").scene, "One");
    EXPECT_EQ(bitmap("same").size, 7);
    EXPECT_EQ(store_.Bitmaps[2].scene, "Two");
    // Rebuilding the collection from the table gives the same answer: the first record wins again.
    store_.BitmapCollection.clear();
    store_.FillUpBitmapColl();
    EXPECT_EQ(*store_.BitmapCollection.item("same"), 1);
}

// One hundred distinct names repeated a thousand times: every sibling is stored, and only the
// first of each name is indexed.
TEST_F(Bitmaps, HundredThousandSiblingsAreRead) {
    std::string xml = "<S><BITMAP>";
    for (int i = 0; i < 100000; ++i) xml += "<b" + std::to_string(i % 100) + "/>";
    readScene(xml + "</BITMAP></S>");
    EXPECT_EQ(store_.Bitmaps.size(), 100001u);
    EXPECT_EQ(store_.BitmapCollection.count(), 100);
}

// One table-driven case: the skin unit to read at, the element's XML, and the checks to run on
// Buttons[1].
struct ElementCase {
    const char* what;
    Long skinUnit;
    const char* xml;  // one element "e" inside a BUTTON section
    std::function<void(const SkinElement&)> check;
};

TEST_F(SkinFixture, ElementFieldsFromAttributesAndSubNodes) {
    const ElementCase cases[] = {
        {"bare element", 40, "<e/>",
         [](const SkinElement& e) {
             // An element with no attributes gets these defaults.
             EXPECT_EQ(e.state, "passive");
             EXPECT_EQ(e.order, "last");
             EXPECT_EQ(e.quicktipwait, 600);
             EXPECT_EQ(e.left, 0);
             EXPECT_EQ(e.values.lastColumn(), 0);
             EXPECT_EQ(e.shortcuts.lastColumn(), 0);
         }},
        {"quicktipwait 1000", 40, "<e QUICKTIPWAIT=\"1000\"/>", [](const SkinElement& e) { EXPECT_EQ(e.quicktipwait, 1000); }},
        {"quicktipwait empty", 40, "<e QUICKTIPWAIT=\"\"/>", [](const SkinElement& e) { EXPECT_EQ(e.quicktipwait, 600); }},
        {"quicktipwait not a number", 40, "<e QUICKTIPWAIT=\"x\"/>", [](const SkinElement& e) { EXPECT_EQ(e.quicktipwait, 0); }},
        {"left at 25", 25, "<e><POSITION LEFT=\"100\"/></e>", [](const SkinElement& e) { EXPECT_EQ(e.left, 62); }},
        {"left at 40", 40, "<e><POSITION LEFT=\"100\"/></e>", [](const SkinElement& e) { EXPECT_EQ(e.left, 100); }},
        {"left at 20", 20, "<e><position left=\"100\"/></e>", [](const SkinElement& e) { EXPECT_EQ(e.left, 0); }},
        {"sub-node names ignore case", 20, "<e><position LEFT=\"100\"/></e>", [](const SkinElement& e) { EXPECT_EQ(e.left, 50); }},
        {"negative left at 25", 25, "<e><POSITION LEFT=\"-10\"/></e>", [](const SkinElement& e) { EXPECT_EQ(e.left, -5); }},
        {"overflowing left stays", 50, "<e><POSITION LEFT=\"2147483647\" TOP=\"3\"/></e>",
         [](const SkinElement& e) {
             EXPECT_EQ(e.left, 0) << "the field stays as it was";
             EXPECT_EQ(e.top, 4);
         }},
        {"vertical scroller", 40,
         "<e SUBTYP=\"Scroller\"><POSITION TOP=\"100\" HEIGHT=\"200\"/><VALUES ORIENTATION=\"VERTICAL\" "
         "POINTERHEIGHT=\"20\" STARTWERT=\"30\" POINTERMIN=\"1\" POINTERMAX=\"2\"/></e>",
         [](const SkinElement& e) {
             EXPECT_EQ(e.pointerposition, 130);
             EXPECT_EQ(e.pointermin, 10);
             EXPECT_EQ(e.pointermax, 190);
         }},
        {"two SPECIAL sub-nodes", 40, "<e><SPECIAL a=\"1\" b=\"\"/><special c=\"3\" d=\"4\" f=\"5\"/></e>",
         [](const SkinElement& e) {
             ASSERT_EQ(e.values.lastColumn(), 5);
             EXPECT_EQ(e.values.cell(1, 1), "a");
             EXPECT_EQ(e.values.cell(2, 1), "1");
             EXPECT_EQ(e.values.cell(1, 2), "b");
             EXPECT_EQ(e.values.cell(2, 2), "");
             EXPECT_EQ(e.values.cell(1, 5), "f");
         }},
        {"shortcut without KEY", 40, "<e><SHORTCUT KEY1=\"a\" CHANGE=\"1\" CHANGE1=\"b\"/><SHORTCUT KEY=\"1\" KEY1=\"c\"/></e>",
         [](const SkinElement& e) {
             ASSERT_EQ(e.shortcuts.lastColumn(), 2);
             EXPECT_EQ(e.shortcuts.cell(1, 1), "");
             EXPECT_EQ(e.shortcuts.cell(2, 1), "b");
             EXPECT_EQ(e.shortcuts.cell(1, 2), "c");
         }},
    };
    // One fixture serves every case. Each readScene rewrites the files and reads again, and
    // Buttons keeps exactly two slots, so each read replaces the records of the one before.
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.what);
        store_.SkinEinheit = c.skinUnit;
        readScene(std::string("<S><BUTTON>") + c.xml + "</BUTTON></S>");
        ASSERT_EQ(store_.Buttons.size(), 2u);
        c.check(store_.Buttons[1]);
    }
}

// Scene One gives a, b and c (slots 1 to 3), and scene Two gives A, e, f and g (slots 4 to 7).
// ORDER "First" puts an element in the first list, "second" in the second, and no ORDER in the
// last. The unknown "middle" puts c in none of them.
TEST_F(SkinFixture, PaintListsIndexesAndCounting) {
    writeFile("C:\\Prog\\data\\app.xml",
              "<A><SCENES><One PATH=\"one.xml\"><LASTELEMENTS x=\"A\"/></One><Two PATH=\"two.xml\"/></SCENES></A>");
    writeFile("C:\\Prog\\one.xml",
              "<S><BUTTON><DEFAULT/><a/><b ORDER=\"First\"/></BUTTON><SCROLLER><c ORDER=\"middle\"/></SCROLLER></S>");
    writeFile("C:\\Prog\\two.xml", "<S><SPECIAL><A ORDER=\"second\"/><e/><f/><g/></SPECIAL></S>");
    store_.ReadXmlApplicationFile("C:\\Prog\\data\\app.xml");
    store_.ReadXmlFile();
    ASSERT_EQ(store_.Buttons.size(), 8u) << "3 + 4 elements; the child named DEFAULT is skipped";
    EXPECT_EQ(*store_.ButtonCollection.item("a"), 1);
    EXPECT_EQ(*store_.ButtonCollection.item("c"), 3) << "an unknown ORDER is found by name";
    EXPECT_EQ(store_.Buttons[4].scene, "Two");
    EXPECT_EQ(*store_.ButtonCollection.item("g"), 7);
    EXPECT_EQ(store_.Buttons[4].name, "A") << "a duplicate name is stored";
    EXPECT_EQ(*store_.ButtonCollection.item("a"), 1) << "but not indexed";
    const NameList firstOne = {"", "b"};
    const NameList lastOne = {"", "A"};
    EXPECT_EQ(store_.Szenen[1].firstelements, firstOne);
    // The app file's LASTELEMENTS already lists "A", so "a", which would default to last, is not
    // added again, because names here ignore case.
    EXPECT_EQ(store_.Szenen[1].lastelements, lastOne) << "\"a\" is already listed as \"A\"";
    EXPECT_EQ(store_.Szenen[2].secondelements, (NameList{"", "A"}));
    // Reading again with the same files keeps the table at eight slots and adds no repeated list
    // entries.
    store_.ReadXmlFile();
    EXPECT_EQ(store_.Buttons.size(), 8u);
    EXPECT_EQ(store_.Szenen[1].firstelements, firstOne) << "a second read adds no duplicates";
    EXPECT_EQ(store_.Szenen[2].lastelements, (NameList{"", "e", "f", "g"}));
}

// PERSISTENT="HYPER" runs the matrix hooks with PersistenzHyper. Subtypes "slider" and "Turn" each
// set a pointer for their slot (2 and 3). Only the first volume slider, in slot 4, is indexed;
// collection names ignore case, so "V" finds it.
TEST_F(SkinFixture, CompletionCallsTheSceneHooks) {
    store_.PersistenzHyper = "m";
    readScene(
        "<S><BUTTON><h PERSISTENT=\"HYPER\"/><s SUBTYP=\"slider\"/><t SUBTYP=\"Turn\"/>"
        "<v SUBTYP=\"volumeslider\"/><v SUBTYP=\"VolumeSlider\"/></BUTTON></S>");
    EXPECT_EQ(log_, (CallLog{"MatrixAusString m", "LeseMatrixGeometrie Hyperfeld", "ZeigeMatrixView",
                             "SetzeReglerZeiger 2", "SetzeReglerZeiger 3"}));
    ASSERT_EQ(store_.VolumeSliderCollection.count(), 1);
    EXPECT_EQ(*store_.VolumeSliderCollection.item("V"), 4);
}

}  // namespace
}  // namespace yx::skin::testing
