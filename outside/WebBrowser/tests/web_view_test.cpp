// The web view shows local pages of its folder as text, names https addresses and hands
// them to the desktop on a click, and refuses everything else.
#include <gtest/gtest.h>

#include "outside/WebBrowser/web_view.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

TEST(PageText, MarkupIsStrippedScriptsAndStylesDropped) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"<html><head><title>T</title><style>p{color:red}</style></head><body><h1>Head</h1><p>One &amp; two</p>"
         "<p>Three<br>four</p><script>alert('x<p>')</script>tail</body></html>",
         "T\r\nHead\r\nOne & two\r\nThree\r\nfour\r\ntail"},
        {"a\r\n  b", "a b"},
        {"<p>unterminated <b", "unterminated"},
        {"<SCRIPT>never</SCRIPT>shown", "shown"},
        {"<script>no end", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, pageText(c.html)) << c.html;
}

class WebViewTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        root_.writeNative("Yaxo/Yaxo/offline.htm", "<html><body><p>Not configured.</p></body></html>");
        root_.writeNative("secret.htm", "<p>secret</p>");
        sys::setHeadless(true);
        sys::clearRecordedOpenRequests();
        ASSERT_TRUE(hosted.start(com::makeRef<WebView>()));
        view().setFolder("c:\\Yaxo\\Yaxo\\");
        hosted.host->on("BeforeNavigate2", [&](std::span<com::Value>) { events.push_back("before"); });
        hosted.host->on("NavigateComplete2", [&](std::span<com::Value>) { events.push_back("complete"); });
    }
    void TearDown() override { hosted.stop(); }
    WebView& view() { return *hosted.ctrl; }
    com::testing::HostedControl<WebView> hosted;
    std::vector<std::string> events;
};

TEST_F(WebViewTest, ALocalPageShowsAsTextAndAWebAddressOpensOnAClick) {
    EXPECT_TRUE(view().SetURL("c:\\Yaxo\\Yaxo\\offline.htm"));
    EXPECT_EQ("Not configured.", view().text());
    EXPECT_EQ((std::vector<std::string>{"before", "complete"}), events);
    view().Click();
    EXPECT_TRUE(sys::recordedOpenRequests().empty());

    EXPECT_TRUE(view().SetURL("https://archive.example.org/software/int/soundarchive.hbs"));
    EXPECT_EQ("https://archive.example.org/software/int/soundarchive.hbs", view().text());
    view().Click();
    EXPECT_EQ((std::vector<std::string>{"https://archive.example.org/software/int/soundarchive.hbs"}),
              sys::recordedOpenRequests());
}

TEST_F(WebViewTest, OtherSchemesAndPathsAreRefused) {
    ASSERT_TRUE(view().SetURL("c:\\Yaxo\\Yaxo\\offline.htm"));
    events.clear();
    for (const char* url : {"http://example.org/", "file:///etc/passwd", "javascript:alert(1)", "c:\\secret.htm",
                            "c:\\Yaxo\\Yaxo\\..\\..\\secret.htm", "c:\\Yaxo\\Yaxo\\", "https://", "https://a b",
                            "c:\\Yaxo\\Yaxo\\missing.htm"}) {
        EXPECT_FALSE(view().SetURL(url)) << url;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ("Not configured.", view().text());
    view().Click();
    EXPECT_TRUE(sys::recordedOpenRequests().empty());
}

}  // namespace
}  // namespace yx::ctl
