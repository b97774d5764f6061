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
    Value r;
    EXPECT_TRUE(o.invoke(id, com::Method | com::PropertyGet, args, &r).isOk()) << id;
    return r;
}
Ref<com::Object> obj(com::Object& o, int32_t id, std::vector<Value> args = {}) { return call(o, id, args).object(); }
std::vector<std::string> names(com::Object& list) {
    std::vector<std::string> out;
    int32_t n = call(list, kIdLength).variant().longOr(-1);
    for (int32_t i = 0; i < n; ++i) out.push_back(call(*obj(list, kIdItem, {i}), kIdBaseName).variant().stringRef());
    return out;
}

class XmlDocument : public sys::testing::TestRootFixture {};

TEST_F(XmlDocument, TagQueriesFindDescendantsInOrderAndParentChildPairs) {
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes(
        "<SKIN><DEFAULT><BITMAP><t1/></BITMAP></DEFAULT><BITMAP><DEFAULT/><knob/><fader/></BITMAP>"
        "<X><BITMAP><deep/></BITMAP></X></SKIN>"));
    auto all = obj(*doc, kIdGetElementsByTagName, {"BITMAP"});
    ASSERT_EQ(call(*all, kIdLength).variant().longOr(-1), 3);
    EXPECT_EQ(names(*obj(*obj(*all, kIdItem, {1}), kIdChildNodes)), (std::vector<std::string>{"DEFAULT", "knob", "fader"}));
    auto defaults = obj(*doc, kIdGetElementsByTagName, {"DEFAULT/BITMAP"});
    ASSERT_EQ(call(*defaults, kIdLength).variant().longOr(-1), 1);
    EXPECT_EQ(names(*obj(*obj(*defaults, kIdItem, {0}), kIdChildNodes)), std::vector<std::string>{"t1"});
    EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"bitmap"}), kIdLength).variant().longOr(-1), 0)
        << "tag names compare exactly";
    EXPECT_FALSE(call(*all, kIdItem, {3}).isObject()) << "past the end gives nothing";
}

TEST_F(XmlDocument, AttributesAreAbsentOrTextInOrder) {
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes("<A><e b=\"2\" a=\"1\" empty=\"\"/></A>"));
    auto e = obj(*obj(*doc, kIdGetElementsByTagName, {"e"}), kIdItem, {0});
    EXPECT_EQ(call(*e, kIdGetAttribute, {"a"}).variant(), kit::Variant::string("1"));
    EXPECT_EQ(call(*e, kIdGetAttribute, {"empty"}).variant(), kit::Variant::string(""));
    EXPECT_TRUE(call(*e, kIdGetAttribute, {"missing"}).variant().isEmpty());
    auto attrs = obj(*e, kIdAttributes);
    EXPECT_EQ(names(*attrs), (std::vector<std::string>{"b", "a", "empty"}));
    EXPECT_EQ(call(*obj(*attrs, kIdItem, {1}), kIdNodeValue).variant(), kit::Variant::string("1"));
}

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

TEST_F(XmlDocument, FailedLoadsLeaveAnEmptyDocument) {
    auto doc = com::makeRef<Document>();
    ASSERT_TRUE(doc->loadBytes("<a><b/></a>"));
    auto kept = obj(*doc, kIdGetElementsByTagName, {"b"});
    EXPECT_FALSE(call(*doc, kIdLoad, {"c:\\missing.xml"}).variant().longOr(0));
    EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"b"}), kIdLength).variant().longOr(-1), 0);
    EXPECT_FALSE(doc->loadBytes("<a><b></a>"));
    EXPECT_EQ(call(*obj(*doc, kIdGetElementsByTagName, {"a"}), kIdLength).variant().longOr(-1), 0);
    EXPECT_EQ(call(*kept, kIdLength).variant().longOr(-1), 1) << "a list keeps its own tree";
    root_.writeNative("Skin/Main.xml", "<a><b/></a>");
    EXPECT_TRUE(call(*doc, kIdLoad, {"C:\\skin\\main.XML"}).variant().longOr(0));
}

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
