// The document wrapper reaches our own document in two ways: through its typed interface
// and by dispatch id. Both must answer alike on every document, down to conversions,
// missing names and refused input.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "modules/skin/tests/skin_fixture.h"
#include "modules/skin/xml_document.h"

namespace yx::skin::testing {
namespace {

using namespace std::string_literals;

// Names written in the source are checked while compiling, as a name given at run time is.
static_assert(xmldom::AttributeName("WIDTH").text() == "WIDTH" && xmldom::AttributeName("WIDTH").ascii());
// A literal with an embedded NUL ends at it, so the name held is just A.
static_assert(xmldom::AttributeName("A\0B").text() == "A");
// A byte above 0x7F makes the name non-ASCII, which the converted lookups depend on.
static_assert(!xmldom::AttributeName("\xC4").ascii());

// Everything the reader can ask of a node, as one text: name, node value, each probed
// attribute (present or not, and its text), each attribute node, then the children.
void describeNode(const XmlNode& n, const std::vector<std::string>& probes, int depth, std::string& out) {
    // An empty node converts to false, yet it must still answer its name and value, marked "
    // (none)". The loops below hand this function such nodes on purpose.
    out += std::string(static_cast<std::size_t>(depth), ' ') + "<" + n.baseName() +
           "> value=" + n.nodeValue() + (n ? "" : " (none)") + "\n";
    for (const std::string& p : probes) {
        auto a = n.attribute(p);
        std::string buffer;
        // attributeText with a caller buffer must agree with attribute() on both presence and
        // text. Any mismatch is written as a DIFFERS marker, which the table test rejects.
        auto view = n.attributeText(xmldom::AttributeName(p), buffer);
        out += "  @" + p + (a ? "=" + *a : " absent"s) +
               (view.has_value() == a.has_value() ? "" : " VIEW DIFFERS") +
               (n.nonEmpty(p) ? " nonempty" : "") + "\n";
        if (a && view && *view != *a) out += "  VIEW TEXT DIFFERS\n";
    }
    XmlNodeList attrs = n.attributes();
    for (int32_t i = 0; i < attrs.length(); ++i) {
        XmlNode a = attrs.item(i);
        // Attribute nodes report their own child and attribute counts, and whether they carry an
        // attribute named like themselves. For x:A the base name drops the prefix, giving "attr
        // A=1 kids=0 attrs=0".
        out += "  attr " + a.baseName() + "=" + a.nodeValue() +
               " kids=" + std::to_string(a.childNodes().length()) +
               " attrs=" + std::to_string(a.attributes().length()) +
               (a.attribute(a.baseName()) ? " has" : "") + "\n";
    }
    // Indexes at the length and at -1 must both yield empty nodes, written as 0 for each.
    out += "  past the end: " + std::to_string(static_cast<bool>(attrs.item(attrs.length()))) +
           std::to_string(static_cast<bool>(attrs.item(-1))) + "\n";
    XmlNodeList kids = n.childNodes();
    // Children are listed but not descended past depth 12, so the 60-deep document stays short.
    // Its query still counts all 60 elements.
    if (depth > 12) return;  // deep documents: the first levels say enough
    // The bound is <= on purpose. The item one past the end is described too, and it must come out
    // as the empty node.
    for (int32_t i = 0; i <= kids.length(); ++i) describeNode(kids.item(i), probes, depth + 1, out);
}

// Opens the file through the given reach and records in typed whether the typed interface was
// taken. For each query it writes the count, every node found, and whether the item past the end
// is non-empty.
std::string describeDocument(const std::string& path, DocumentReach reach,
                             const std::vector<std::string>& queries, const std::vector<std::string>& probes,
                             bool& typed) {
    XmlDocument doc;
    EXPECT_TRUE(XmlDocument::create(inProcessDocuments(), doc, reach).isOk());
    typed = doc.typed();
    std::string out = "loaded=" + std::to_string(doc.load(path)) + "\n";
    for (const std::string& q : queries) {
        XmlNodeList list = doc.elementsByTagName(q);
        out += "query " + q + ": " + std::to_string(list.length()) + "\n";
        for (int32_t i = 0; i < list.length(); ++i) describeNode(list.item(i), probes, 1, out);
        out += " beyond: " + std::to_string(static_cast<bool>(list.item(list.length()))) + "\n";
    }
    return out;
}

// One document with its queries and attribute probes. Both reaches must describe it identically.
struct ReachCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> queries;
    std::vector<std::string> probes;
    // A line the description must hold, so that both ways cannot be wrong alike.
    std::string mustHold;
};

// 200 distinct attributes A0..A199 and then a second A7. The case expects A7 to read v7, so the
// first occurrence wins, and A200 to be absent.
std::string manyAttributes() {
    std::string xml = "<R><E";
    for (int i = 0; i < 200; ++i) xml += " A" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    return xml + " A7=\"second\"/></R>";
}

// 60 nested E elements, each with A set to its depth index 0..59.
std::string deepNesting() {
    std::string xml;
    for (int i = 0; i < 60; ++i) xml += "<E A=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < 60; ++i) xml += "</E>";
    return xml;
}

std::vector<ReachCase> reachCases() {
    // The queries cover paths, the wildcard, an unknown name, the empty name and "E/F". Whatever
    // each one returns, both reaches must return the same.
    const std::vector<std::string> q = {"R", "E", "R/E", "F", "*", "NONE", "", "E/F"};
    // The mustHold lines pin single results. Character references become single-byte text, with ?
    // for a character the text cannot hold. The UTF-8 attribute name is found by its single-byte
    // probe. Text declared windows-1252 keeps its byte. The F inside CDATA is not an element, so
    // E/F finds nothing. Malformed, truncated and empty files load as 0 and answer every query
    // with 0 nodes.
    return {
        {"entities",
         "<R><E A=\"a &amp; b &lt;c&gt; &#233; &#x20AC; &#x4E2D;\" B='&quot;q&quot;' C=\"\"/></R>",
         q,
         {"A", "B", "C", "D", "a", ""},
         "  @A=a & b <c> \xE9 \x80 ? nonempty\n  @B=\"q\" nonempty\n  @C=\n"},
        {"CDATA and text between elements",
         "<R>text<E A=\"1\"><![CDATA[<F X=\"no\"/>]]></E><!-- note --><F X=\"yes\">t<E A=\"2\"/></F><?pi "
         "x?></R>",
         q,
         {"A", "X"},
         "query E/F: 0\n"},
        {"a long attribute list",
         manyAttributes(),
         q,
         {"A0", "A7", "A199", "A200", "A19", "A1"},
         "  @A7=v7 nonempty\n  @A199=v199 nonempty\n  @A200 absent\n"},
        {"missing and odd names",
         "<R><E A=\"1\" AB=\"2\" \xC3\x84=\"umlaut\"/><E/></R>",
         q,
         {"A", "AB", "A\0B"s, "\0"s, "ab", "ABC", "B", "\xC4", "\xC3\x84"},
         "  @\xC4=umlaut nonempty\n"},
        {"declared windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><R><E A=\"20\xB0\"/></R>",
         q,
         {"A"},
         "  @A=20\xB0 nonempty\n"},
        {"namespace prefixes",
         "<x:R xmlns:x=\"u\"><x:E x:A=\"1\" A=\"2\"/><E A=\"3\"/></x:R>",
         {"x:R", "x:E", "E", "x:R/x:E", "x:R/E", "R/E"},
         {"A", "x:A", "xmlns:x"},
         "  attr A=1 kids=0 attrs=0\n"},
        {"malformed input is refused", "<R><E A=\"1\"></R>", q, {"A"}, "loaded=0\nquery R: 0\n"},
        {"truncated input is refused", "<R><E A=\"1", q, {"A"}, "loaded=0\n"},
        {"an empty file is refused", "", q, {"A"}, "loaded=0\n"},
        {"deep nesting", deepNesting(), {"E", "E/E"}, {"A"}, "query E: 60\n"},
    };
}

// Fixture that reads one whole skin through a chosen reach, so two stores can be compared.
class XmlDocumentReach : public SkinFixture {
  protected:
    // Reads the skin of C:\Prog (its data\app.xml and the scenes it names) through the reach.
    static void readSkin(SkinStore& s, DocumentReach reach) {
        // Factory and reach are set before any read, because the reads below open their documents
        // with them.
        s.setDocumentFactory(inProcessDocuments());
        s.setDocumentReach(reach);
        s.AppPfad = "C:\\Prog";
        // With this unit the tests expect source values such as 40 to read as 25 and -10 to read
        // as -5.
        s.SkinEinheit = 25;
        s.ReadXmlApplicationFile("C:\\Prog\\data\\app.xml");
        s.ReadXmlFile();
    }
};

// Reads the same file both ways for every case. Only the typed reach may report typed. Both
// descriptions must match exactly, contain mustHold, and carry no DIFFERS marker.
TEST_F(XmlDocumentReach, TypedAndDispatchAnswerAlikeOnATableOfDocuments) {
    for (const ReachCase& c : reachCases()) {
        SCOPED_TRACE(c.what);
        writeFile("C:\\Prog\\doc.xml", c.bytes);
        bool typed = false, dispatchTyped = true;
        const std::string viaTyped =
            describeDocument("C:\\Prog\\doc.xml", DocumentReach::Typed, c.queries, c.probes, typed);
        const std::string viaDispatch = describeDocument("C:\\Prog\\doc.xml", DocumentReach::Dispatch,
                                                         c.queries, c.probes, dispatchTyped);
        EXPECT_TRUE(typed);
        EXPECT_FALSE(dispatchTyped);
        EXPECT_EQ(viaTyped, viaDispatch);
        EXPECT_NE(viaTyped.find(c.mustHold), std::string::npos) << viaTyped;
        EXPECT_EQ(viaTyped.find("DIFFERS"), std::string::npos) << viaTyped;
    }
}

// In both reaches, a failed load leaves a document that answers queries with no nodes. A node
// taken before a reload or a failed load keeps answering from its own tree.
TEST_F(XmlDocumentReach, AMissingFileAndAReloadAnswerAlike) {
    writeFile("C:\\Prog\\a.xml", "<R><E A=\"first\"/></R>");
    writeFile("C:\\Prog\\b.xml", "<R><E A=\"second\"/><E/></R>");
    for (DocumentReach reach : {DocumentReach::Typed, DocumentReach::Dispatch}) {
        XmlDocument doc;
        ASSERT_TRUE(XmlDocument::create(inProcessDocuments(), doc, reach).isOk());
        EXPECT_FALSE(doc.load("C:\\Prog\\missing.xml"));
        EXPECT_EQ(doc.elementsByTagName("E").length(), 0);
        ASSERT_TRUE(doc.load("C:\\Prog\\a.xml"));
        XmlNode first = doc.elementsByTagName("E").item(0);
        // A second load gives new answers; a node of the first tree keeps its own.
        ASSERT_TRUE(doc.load("C:\\Prog\\b.xml"));
        EXPECT_EQ(doc.elementsByTagName("E").length(), 2);
        EXPECT_EQ(doc.elementsByTagName("E").item(0).attribute("A"), "second");
        EXPECT_EQ(first.attribute("A"), "first");
        EXPECT_FALSE(doc.load("C:\\Prog\\missing.xml"));
        EXPECT_EQ(doc.elementsByTagName("R").length(), 0);
        EXPECT_EQ(first.attribute("A"), "first");
    }
}

// The whole reader over one skin, both ways: the same tables.
TEST_F(XmlDocumentReach, TheReaderBuildsTheSameTablesEitherWay) {
    // The scene has template t, with WIDTH 40 under DEFAULT, and bitmap b1 that names it. Button
    // e1 sets most fields, and the empty e2 exercises the defaults.
    const std::string scene =
        "<SCENE><DEFAULT><BITMAP><t><SOURCEPOSITION WIDTH=\"40\"/></t></BITMAP></DEFAULT>"
        "<BITMAP><b1 TEMPLATE=\"t\"><SOURCEPOSITION LEFT=\"100\" PATH=\"k\\p.bmp\"/><TEXT FONT=\"Arial\" "
        "SIZE=\"12\"/></b1></BITMAP>"
        "<BUTTON><e1 SUBTYP=\"onoff\" QUICKTIP=\"q\xC3\xA9\" QUICKTIPWAIT=\"1000\"><SOURCE ACTIVE=\"a\" "
        "PASSIVE=\"p\"/>"
        "<POSITION LEFT=\"-10\" TOP=\"2\"/><VALUES MIN=\"0\" MAX=\"100\" STARTWERT=\"5\"/>"
        "<SPECIAL k1=\"1\" k2=\"2\"/><SHORTCUT KEY1=\"x\"/></e1><e2/></BUTTON></SCENE>";
    writeFile(
        "C:\\Prog\\data\\app.xml",
        "<APPLICATION TITLE=\"t\"/><SCENES><Main PATH=\"scenes\\main.xml\"><FIRSTELEMENTS a=\"e1\" b=\"e2\"/>"
        "</Main></SCENES>");
    writeFile("C:\\Prog\\scenes\\main.xml", scene);
    SkinStore typed(events_, hooks_, linkedPictures_), dispatch(events_, hooks_, linkedPictures_);
    readSkin(typed, DocumentReach::Typed);
    readSkin(dispatch, DocumentReach::Dispatch);
    // Record 0 is the empty record, so two buttons give a size of 3.
    ASSERT_EQ(typed.Buttons.size(), 3u);  // record 0 is empty
    const SkinElement& e1 = typed.Buttons[1];
    // The UTF-8 quick tip comes out in single-byte text.
    EXPECT_EQ(e1.quicktip, "q\xE9");
    EXPECT_EQ(e1.left, -5);
    // The first attribute name under SPECIAL is filed in cell (1,1).
    EXPECT_EQ(e1.values.cell(1, 1), "k1");
    const Long* b1 = typed.BitmapCollection.item("b1");
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(typed.Bitmaps[static_cast<std::size_t>(*b1)].size, 7);
    EXPECT_EQ(typed.Bitmaps[static_cast<std::size_t>(*b1)].width, 25);  // the template's 40, scaled once
    // Slot 0 stays empty, and the FIRSTELEMENTS values follow in document order.
    EXPECT_EQ(typed.Szenen[1].firstelements, (NameList{"", "e1", "e2"}));
    // After the spot checks, the whole tables of both stores must be equal.
    EXPECT_TRUE(typed.SkinApp[1] == dispatch.SkinApp[1]);
    EXPECT_TRUE(typed.Szenen == dispatch.Szenen);
    EXPECT_TRUE(typed.Bitmaps == dispatch.Bitmaps);
    EXPECT_TRUE(typed.Buttons == dispatch.Buttons);
}

// Odd attribute lists on one element, read both ways: the one-pass reader must file every
// field as a lookup of each name would, and as the rules say.
TEST_F(XmlDocumentReach, OddAttributeListsFillTheSameFieldsEitherWay) {
    // One element record with a check on the fields read from it. Records are renamed e0, e1…
    // before writing.
    struct Case {
        const char* what;
        std::string element;  // the element record, named "e"
        void (*check)(const SkinElement&);
    };
    const Case cases[] = {
        {"a repeated name gives its first value", "<e SUBTYP=\"first\" QUICKTIP=\"q\" SUBTYP=\"second\"/>",
         [](const SkinElement& e) {
             EXPECT_EQ(e.subtyp, "first");
             EXPECT_EQ(e.quicktip, "q");
         }},
        {"missing names keep the defaults", "<e/>",
         [](const SkinElement& e) {
             // With no attributes, these defaults hold: state passive, order last, quick tip wait
             // 600.
             EXPECT_EQ(e.state, "passive");
             EXPECT_EQ(e.order, "last");
             EXPECT_EQ(e.quicktipwait, 600);
         }},
        {"empty values count as missing",
         "<e STATE=\"\" QUICKTIPWAIT=\"\" SUBTYP=\"\"><POSITION LEFT=\"\" TOP=\"40\"/></e>",
         [](const SkinElement& e) {
             EXPECT_EQ(e.state, "passive");
             EXPECT_EQ(e.quicktipwait, 600);
             // An empty LEFT counts as missing and stays 0, while TOP 40 is scaled to 25.
             EXPECT_EQ(e.left, 0);
             EXPECT_EQ(e.top, 25);
         }},
        {"unknown names between known ones", "<e FOO=\"x\" SUBTYP=\"s\" S=\"y\" SUBTYPE=\"z\" CURSOR=\"c\"/>",
         [](const SkinElement& e) {
             EXPECT_EQ(e.subtyp, "s");
             EXPECT_EQ(e.cursor, "c");
         }},
        {"names match in their exact case only",
         "<e subtyp=\"lower\" Subtyp=\"mixed\"><POSITION left=\"8\" LEFT=\"40\" Top=\"8\"/></e>",
         [](const SkinElement& e) {
             EXPECT_EQ(e.subtyp, "");
             // Lower- or mixed-case names are ignored. So only LEFT="40" counts and reads as 25,
             // and Top leaves top at 0.
             EXPECT_EQ(e.left, 25);
             EXPECT_EQ(e.top, 0);
         }},
        {"a prefixed name is another name", "<e x:SUBTYP=\"p\" xmlns:x=\"u\"/>",
         [](const SkinElement& e) { EXPECT_EQ(e.subtyp, ""); }},
        {"names sharing a beginning",
         "<e><SOURCE SCROLLERHEADLT=\"lt\" SCROLLERHEAD=\"h\" SCROLLERHEADRB=\"rb\" ACTIVEROLLOVER=\"ar\" "
         "ACTIVE=\"a\"/><VALUES MINX=\"5\" MIN=\"1\" MAXIMUM=\"7\"/></e>",
         [](const SkinElement& e) {
             EXPECT_EQ(e.scrollerheadlt, "lt");
             EXPECT_EQ(e.scrollerhead, "h");
             EXPECT_EQ(e.scrollerheadrb, "rb");
             EXPECT_EQ(e.activerollover, "ar");
             EXPECT_EQ(e.active, "a");
             // MINX and MAXIMUM match neither MIN nor MAX by prefix, so max stays 0.
             EXPECT_EQ(e.min, 1);
             EXPECT_EQ(e.max, 0);
         }},
        {"a converted value", "<e QUICKTIP=\"q\xC3\xA9\" \xC3\xA4=\"x\"/>",
         [](const SkinElement& e) { EXPECT_EQ(e.quicktip, "q\xE9"); }},
        {"shortcut keys need their marker",
         "<e><SHORTCUT KEY1=\"x\" CHANGE=\"1\" CHANGE1=\"c\"/><SHORTCUT KEY=\"1\" KEY1=\"y\"/></e>",
         [](const SkinElement& e) {
             // Each SHORTCUT makes one column. KEY1 is filed only when KEY="1" is present, so
             // column 1 has no key but still has its CHANGE1 in row 2.
             ASSERT_EQ(e.shortcuts.lastColumn(), 2);
             EXPECT_EQ(e.shortcuts.cell(1, 1), "");
             EXPECT_EQ(e.shortcuts.cell(2, 1), "c");
             EXPECT_EQ(e.shortcuts.cell(1, 2), "y");
         }},
    };
    // Whole numbers: the plain ones and those only the general parse takes.
    struct Number {
        const char* text;
        Long expected;  // 77: refused, the field keeps its earlier value
    };
    // The earlier VALUES sets 77, and the tested text follows it, so a refused text leaves 77.
    // Halves round to the even neighbour, 12.5 to 12 and 13.5 to 14. 2147483648 is one past the
    // 32-bit maximum and is refused.
    const Number numbers[] = {{"-10", -10},
                              {"+5", 5},
                              {" 7 ", 7},
                              {"007", 7},
                              {"12.5", 12},
                              {"13.5", 14},
                              {"1e2", 100},
                              {"999999999", 999999999},
                              {"2147483647", 2147483647},
                              {"2147483648", 77},
                              {"x", 77},
                              {"-", 77},
                              {"5x", 77},
                              {"&H10", 16}};
    std::string scene = "<SCENE><BUTTON>";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string element = cases[i].element;
        // This replaces the e after '<'. For example, case 1 "<e/>" becomes "<e1/>".
        element.replace(1, 1, "e" + std::to_string(i));  // each record its own name
        // In a closing "</e>" the e is the second-to-last character. So case 2 ends in "</e2>".
        if (element.ends_with("</e>")) element.replace(element.size() - 2, 1, "e" + std::to_string(i));
        scene += element;
    }
    // Number records follow the cases. Case i is record i+1, and number i is record
    // size(cases)+i+1.
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        scene += "<n" + std::to_string(i) + "><VALUES STARTWERT=\"77\"/><VALUES STARTWERT=\"" +
                 numbers[i].text + "\"/></n" + std::to_string(i) + ">";
    scene += "</BUTTON></SCENE>";
    writeFile("C:\\Prog\\data\\app.xml", "<APPLICATION/><SCENES><Main PATH=\"scenes\\main.xml\"/></SCENES>");
    writeFile("C:\\Prog\\scenes\\main.xml", scene);
    SkinStore typed(events_, hooks_, linkedPictures_), dispatch(events_, hooks_, linkedPictures_);
    readSkin(typed, DocumentReach::Typed);
    readSkin(dispatch, DocumentReach::Dispatch);
    // One empty record 0, plus one record per case and one per number.
    ASSERT_EQ(typed.Buttons.size(), std::size(cases) + std::size(numbers) + 1);
    EXPECT_TRUE(typed.Buttons == dispatch.Buttons);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        cases[i].check(typed.Buttons[i + 1]);
    }
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(typed.Buttons[std::size(cases) + i + 1].startwert, numbers[i].expected) << numbers[i].text;
}

}  // namespace
}  // namespace yx::skin::testing
