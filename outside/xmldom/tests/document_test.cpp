/*
 * Drives the XML document through its call-by-id interface, as the skin reader does. Each test
 * loads bytes with loadBytes and takes elements by tag through kIdGetElementsByTagName. It then
 * reads the lists and nodes through call, obj and names, which assert that every invocation
 * succeeds. The cases cover tag order and PARENT/CHILD pairs, attribute lookup and order, and
 * conversion to Windows-1252. They also cover failed and malformed loads that empty the document
 * while older lists keep their own tree, entity and CDATA decoding, long attribute lists, direct
 * answers against the generated table, and deep nesting.
 */
#include "outside/xmldom/document.h"

#include <gtest/gtest.h>

#include "outside/xmldom/xmldom_ids.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::xmldom {
namespace {

using com::Ref;
using com::Value;

// Calls a member by id the way the skin reader does.
Value call(com::Object& o, int32_t id, std::vector<Value> args = {}) {
    // Method and PropertyGet are asked for together, so one helper reaches both methods and
    // getters. A failed status is recorded with its id, and the untouched default result is still
    // returned.
    Value r;
    EXPECT_TRUE(o.invoke(id, com::Method | com::PropertyGet, args, &r).isOk()) << id;
    return r;
}
// Assumes the answer holds an object, so document, list and node calls can be chained.
Ref<com::Object> obj(com::Object& o, int32_t id, std::vector<Value> args = {}) { return call(o, id, args).object(); }
// Collects each item's baseName in list order. A Length that is not a Long reads as -1, so the
// loop does not run and the result is empty.
std::vector<std::string> names(com::Object& list) {
    std::vector<std::string> out;
    int32_t n = call(list, kIdLength).variant().longOr(-1);
    for (int32_t i = 0; i < n; ++i) out.push_back(call(*obj(list, kIdItem, {i}), kIdBaseName).variant().stringRef());
    return out;
}

class XmlDocument : public sys::testing::TestRootFixture {};

// BITMAP occurs three times in document order: under DEFAULT, under SKIN and under X. Item 1 is
// therefore the SKIN child, whose children are DEFAULT, knob and fader.
TEST_F(XmlDocument, TagQueriesFindDescendantsInOrderAndParentChildPairs) {
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes(
        "<SKIN><DEFAULT><BITMAP><t1/></BITMAP></DEFAULT><BITMAP><DEFAULT/><knob/><fader/></BITMAP>"
        "<X><BITMAP><deep/></BITMAP></X></SKIN>"));
    auto all = obj(*doc, kIdGetElementsByTagName, {"BITMAP"});
    ASSERT_EQ(call(*all, kIdLength).variant().longOr(-1), 3);
    EXPECT_EQ(names(*obj(*obj(*all, kIdItem, {1}), kIdChildNodes)), (std::vector<std::string>{"DEFAULT", "knob", "fader"}));
    // Only the first BITMAP has DEFAULT as its parent. The second BITMAP holds a DEFAULT child,
    // which the pair does not select.
    auto defaults = obj(*doc, kIdGetElementsByTagName, {"DEFAULT/BITMAP"});
    ASSERT_EQ(call(*defaults, kIdLength).variant().longOr(-1), 1);
    EXPECT_EQ(names(*obj(*obj(*defaults, kIdItem, {0}), kIdChildNodes)), std::vector<std::string>{"t1"});
    EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"bitmap"}), kIdLength).variant().longOr(-1), 0)
        << "tag names compare exactly";
    // Three items exist, so index 3 is one past the end.
    EXPECT_FALSE(call(*all, kIdItem, {3}).isObject()) << "past the end gives nothing";
}

TEST_F(XmlDocument, AttributesAreAbsentOrTextInOrder) {
    auto doc = com::makeRef<Document>();
    // The attribute order in the source (b before a) is kept below, and an empty value is text,
    // not absence.
    ASSERT_TRUE(doc->loadBytes("<A><e b=\"2\" a=\"1\" empty=\"\"/></A>"));
    auto e = obj(*obj(*doc, kIdGetElementsByTagName, {"e"}), kIdItem, {0});
    EXPECT_EQ(call(*e, kIdGetAttribute, {"a"}).variant(), kit::Variant::string("1"));
    EXPECT_EQ(call(*e, kIdGetAttribute, {"empty"}).variant(), kit::Variant::string(""));
    EXPECT_TRUE(call(*e, kIdGetAttribute, {"missing"}).variant().isEmpty());
    EXPECT_EQ(call(*e, kIdGetAttribute, {std::string("a\0b", 3)}).variant(), kit::Variant::string("1"))
        << "a name ends at its first NUL";
    auto attrs = obj(*e, kIdAttributes);
    // Attribute nodes keep document order rather than name order, so item 1 is a, whose nodeValue
    // is 1.
    EXPECT_EQ(names(*attrs), (std::vector<std::string>{"b", "a", "empty"}));
    EXPECT_EQ(call(*obj(*attrs, kIdItem, {1}), kIdNodeValue).variant(), kit::Variant::string("1"));
}

// Both inputs must come out as the same bytes. Each UTF-8 sequence of the first case gives the
// Windows-1252 byte at the same place in the second case. The sequence with no Windows-1252 byte
// gives ?, and the second case's declared encoding takes its bytes as they stand.
TEST_F(XmlDocument, TextArrivesAsWindows1252) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a t=\"\xC2\xB0 \xE2\x82\xAC \xE4\xB8\x80\"/>"},
        {"declared windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t=\"\xB0 \x80 ?\"/>"},
    };
    for (const Case& c : cases) {
        auto doc = com::makeRef<Document>();
        ASSERT_TRUE(doc->loadBytes(c.bytes)) << c.what;
        auto a = obj(*obj(*doc, kIdGetElementsByTagName, {"a"}), kIdItem, {0});
        EXPECT_EQ(call(*a, kIdGetAttribute, {"t"}).variant().stringRef(), "\xB0 \x80 ?") << c.what;
    }
}

// The list taken before the failed loads must still report its one b after the document has been
// emptied twice.
TEST_F(XmlDocument, FailedLoadsLeaveAnEmptyDocument) {
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes("<a><b/></a>"));
    auto kept = obj(*doc, kIdGetElementsByTagName, {"b"});
    // A load of a path with no file answers false and removes the earlier tree from the document.
    EXPECT_FALSE(call(*doc, kIdLoad, {"c:\\missing.xml"}).variant().longOr(0));
    EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"b"}), kIdLength).variant().longOr(-1), 0);
    EXPECT_FALSE(doc->loadBytes("<a><b></a>"));
    EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"a"}), kIdLength).variant().longOr(-1), 0);
    EXPECT_EQ(call(*kept, kIdLength).variant().longOr(-1), 1) << "a list keeps its own tree";
    // The file is written as Skin/Main.xml under the test root and loaded by a path of other case.
    // The load is expected to find it.
    root_.writeNative("Skin/Main.xml", "<a><b/></a>");
    EXPECT_TRUE(call(*doc, kIdLoad, {"C:\\skin\\main.XML"}).variant().longOr(0));
}

// Standard and numeric references are decoded in attribute values, while an unknown reference
// stays as written. &#176; and &#x41; become the bytes in the num case below.
TEST_F(XmlDocument, EntitiesAndCdataAreDecodedOnlyWhereTheyStand) {
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes(
        "<a><e plain=\"a&amp;b\" lt=\"&lt;x&gt;\" num=\"&#176;&#x41;\" quote=\"&quot;&apos;\" "
        "raw=\"no entity\" unknown=\"&nope;\"/><![CDATA[<e cdata=\"1\"/>]]><f/></a>"));
    auto list = obj(*doc, kIdGetElementsByTagName, {"e"});
    // The CDATA section holds an e start tag as plain text, so only the real e counts.
    ASSERT_EQ(call(*list, kIdLength).variant().longOr(-1), 1) << "markup inside CDATA is text";
    auto e = obj(*list, kIdItem, {0});
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {{"plain", "a&b"}, {"lt", "<x>"}, {"num", "\xB0" "A"}, {"quote", "\"'"},
                 {"raw", "no entity"}, {"unknown", "&nope;"}};
    for (const Case& c : cases)
        EXPECT_EQ(call(*e, kIdGetAttribute, {c.name}).variant(), kit::Variant::string(c.text)) << c.name;
    EXPECT_EQ(names(*obj(*obj(*obj(*doc, kIdGetElementsByTagName, {"a"}), kIdItem, {0}), kIdChildNodes)),
              (std::vector<std::string>{"e", "f"}))
        << "a CDATA section is no element";
}

TEST_F(XmlDocument, LongAttributeListsFindEveryNameExactly) {
    // More attributes than the usual element, with names that share a length or a first
    // letter, so every stage of the comparison decides somewhere.
    std::string xml = "<a><e";
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) {
        // Odd i give K<i> and even i give KEY<i>. For example, KEY0 and KEY2 share length 4 and
        // first letter and differ only in their last byte, while K1 and K3 share length 2.
        keys.push_back((i % 2 ? "K" : "KEY") + std::to_string(i));
        xml += " " + keys.back() + "=\"v" + std::to_string(i) + "\"";
    }
    xml += " POINTERMIN=\"min\" POINTERMAX=\"max\"/></a>";
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes(xml));
    auto e = obj(*obj(*doc, kIdGetElementsByTagName, {"e"}), kIdItem, {0});
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(call(*e, kIdGetAttribute, {keys[static_cast<std::size_t>(i)]}).variant(),
                  kit::Variant::string("v" + std::to_string(i)))
            << keys[static_cast<std::size_t>(i)];
    EXPECT_EQ(call(*e, kIdGetAttribute, {"POINTERMAX"}).variant(), kit::Variant::string("max"));
    EXPECT_EQ(call(*e, kIdGetAttribute, {"POINTERMIN"}).variant(), kit::Variant::string("min"));
    // Each name fails at a different point. They are empty, a bare prefix K or KEY, KEY1 (1 is
    // odd, so only K1 exists), K40 past the 40 made, POINTERMED with the same length and letter as
    // two present names, a case change, one byte too many, and a non-ASCII byte.
    for (const char* absent : {"", "K", "KEY", "KEY1", "K40", "POINTERMED", "pointermin", "POINTERMINX", "\xB0"})
        EXPECT_TRUE(call(*e, kIdGetAttribute, {absent}).variant().isEmpty()) << absent;
    // 40 generated attributes plus POINTERMIN and POINTERMAX.
    EXPECT_EQ(call(*obj(*e, kIdAttributes), kIdLength).variant().longOr(-1), 42);
}

TEST_F(XmlDocument, MalformedInputIsRefusedAndLeavesNothing) {
    const char* cases[] = {
        "",                                // no element at all
        "<a><b></a>",                      // mismatched end tag
        "<a b=1/>",                        // unquoted value
        "<a b=\"1/>",                      // unterminated value
        "<a b=\"1\" c/>",                  // attribute without a value
        "<a><![CDATA[open</a>",            // unterminated CDATA
        "<a><!-- open</a>",                // unterminated comment
        "<a",                              // cut off in the start tag
    };
    // Each case starts from a good document, so a count of 0 for "*" shows that the refused load
    // also dropped the earlier tree.
    for (const char* bytes : cases) {
        auto doc = com::makeRef<Document>();
        ASSERT_TRUE(doc->loadBytes("<a><b x=\"1\"/></a>"));
        EXPECT_FALSE(doc->loadBytes(bytes)) << bytes;
        EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"*"}), kIdLength).variant().longOr(-1), 0) << bytes;
    }
}

// What a call answers: its status and its result, with an object result shown by its name.
struct Answer {
    // The reason text of the status, so a refused call compares by why it failed.
    std::string status;
    kit::Variant value;
    // An object result is compared by what it answers (its name, or "list of" and its Length), not
    // by identity.
    bool object = false;
    std::string objectName;
    bool operator==(const Answer&) const = default;
};

template <class T>
Answer answer(T& target, bool throughTable, int32_t id, unsigned kind, std::vector<Value> args) {
    // A result left as missing is told apart from one set to Empty.
    Value r = Value::missing();  // a result slot the call must overwrite
    // Either the generated dispatch table for T or the class's own invoke override answers the
    // same call.
    kit::Status st = throughTable
                         ? com::invokeTable(com::typeInfoOf<T>().dispatch, &target, id, kind, args, &r)
                         : target.invoke(id, kind, args, &r);
    Answer a{std::string(st.reason()), r.variant(), r.isObject(), {}};
    if (r.isObject()) {
        Value name;
        // Nodes answer baseName. Lists do not, so Length is tried next.
        if (r.object()->invoke(kIdBaseName, com::PropertyGet, {}, &name).isOk()) a.objectName = name.variant().textOr("");
        else if (r.object()->invoke(kIdLength, com::PropertyGet, {}, &name).isOk())
            a.objectName = "list of " + name.variant().textOr("");
    }
    return a;
}

TEST_F(XmlDocument, DirectAnswersEqualTheGeneratedTable) {
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<A><e a=\"1\" x:a=\"p\" empty=\"\" n\xC3\xA9=\"\xC2\xB0\"><k/>t<m/></e></A>"));
    auto e = obj(*obj(*doc, kIdGetElementsByTagName, {"e"}), kIdItem, {0});
    auto attrs = obj(*e, kIdAttributes);
    // Attributes come in document order a, x:a, empty, then the UTF-8 name, so item 1 is the x:a
    // attribute node.
    auto attr = obj(*attrs, kIdItem, {1});
    auto& element = static_cast<Node&>(*e);
    auto& attribute = static_cast<Node&>(*attr);
    auto& list = static_cast<NodeList&>(*attrs);
    // get is only a property read, method is only a call, and both allows either, as the reader
    // passes it.
    const unsigned get = com::PropertyGet, method = com::Method, both = com::Method | com::PropertyGet;
    struct Case {
        const char* what;
        int32_t id;
        unsigned kind;
        std::vector<Value> args;
    };
    const std::vector<Case> nodeCases = {
        {"present", kIdGetAttribute, both, {"a"}},
        {"prefixed names are whole names", kIdGetAttribute, both, {"x:a"}},
        {"empty", kIdGetAttribute, both, {"empty"}},
        {"absent", kIdGetAttribute, both, {"b"}},
        {"Windows-1252 name", kIdGetAttribute, both, {"n\xE9"}},
        {"a NUL ends the name", kIdGetAttribute, both, {std::string("a\0zz", 4)}},
        {"a number argument becomes text", kIdGetAttribute, method, {int32_t{12}}},
        {"no argument", kIdGetAttribute, method, {}},
        {"a left-out argument", kIdGetAttribute, method, {Value::missing()}},
        {"an object argument", kIdGetAttribute, method, {Value(e)}},
        {"two arguments", kIdGetAttribute, method, {"a", "b"}},
        {"not a property", kIdGetAttribute, get, {"a"}},
        {"baseName", kIdBaseName, get, {}},
        {"baseName with an argument", kIdBaseName, get, {"a"}},
        {"childNodes", kIdChildNodes, both, {}},
        {"Attributes", kIdAttributes, get, {}},
        {"nodeValue of an element", kIdNodeValue, get, {}},
        {"a getter called as a method only", kIdChildNodes, method, {}},
        {"an unknown id", 99, both, {}},
    };
    for (const Case& c : nodeCases) {
        // Every node case runs on the element and on the attribute node. Most answers differ
        // between the two, since an attribute node has no attributes or children.
        for (Node* n : {&element, &attribute}) {
            EXPECT_EQ(answer(*n, false, c.id, c.kind, c.args), answer(*n, true, c.id, c.kind, c.args))
                << c.what << (n == &attribute ? " (attribute node)" : "");
        }
    }
    // Four attributes exist, so the text index "3" names the last one and 99 lies past the end.
    const std::vector<Case> listCases = {
        {"Length", kIdLength, get, {}},
        {"Length with an argument", kIdLength, get, {int32_t{1}}},
        {"first", kIdItem, both, {int32_t{0}}},
        {"an Integer index", kIdItem, method, {int16_t{2}}},
        {"a text index", kIdItem, method, {"3"}},
        {"a bad text index", kIdItem, method, {"x"}},
        {"past the end", kIdItem, method, {int32_t{99}}},
        {"negative", kIdItem, method, {int32_t{-1}}},
        {"no index", kIdItem, method, {}},
        {"not a property", kIdItem, get, {int32_t{0}}},
    };
    for (const Case& c : listCases)
        EXPECT_EQ(answer(list, false, c.id, c.kind, c.args), answer(list, true, c.id, c.kind, c.args)) << c.what;
}

// 200000 levels deep. The parser may refuse that depth, so the leaf count is checked only when the
// load succeeds.
TEST_F(XmlDocument, DeepNestingIsWalkedWithoutRecursion) {
    std::string s;
    for (int i = 0; i < 200000; ++i) s += "<n>";
    s += "<leaf/>";
    for (int i = 0; i < 200000; ++i) s += "</n>";
    auto doc = com::makeRef<Document>();
    if (doc->loadBytes(s)) {
        EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"leaf"}), kIdLength).variant().longOr(-1), 1);
    }
}

}  // namespace
}  // namespace yx::xmldom
