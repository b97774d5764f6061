// The web view shows local pages of its folder as text, names https addresses and hands
// them to the desktop on a click, and refuses everything else.
#include <gtest/gtest.h>

#include "outside/WebBrowser/web_view.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

// Closing tags break lines like opening ones. Title, style and script bodies vanish, including a
// "<p>" inside the script. Text after an unclosed "<" or "<script" is lost.
TEST(PageText, MarkupIsStrippedScriptsAndStylesDropped) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"<html><head><title>T</title><style>p{color:red}</style></head><body><h1>Head</h1><p>One &amp; two</p>"
         "<p>Three<br>four</p><script>alert('x<p>')</script>tail</body></html>",
         "Head\r\nOne & two\r\nThree\r\nfour\r\ntail"},
        {"a\r\n  b", "a b"},
        {"<p>unterminated <b", "unterminated"},
        {"<SCRIPT>never</SCRIPT>shown", "shown"},
        {"<script>no end", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, pageText(c.html)) << c.html;
}

// Each test starts with one page inside the view's folder, one page outside it, and no recorded
// open requests.
class WebViewTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        root_.writeNative("Yaxo/Yaxo/offline.htm", "<html><body><p>Not configured.</p></body></html>");
        root_.writeNative("secret.htm", "<p>secret</p>");
        sys::setHeadless(true);
        sys::clearRecordedOpenRequests();
        // The view is hosted before its folder is set, so the folder given here replaces the
        // default.
        ASSERT_TRUE(hosted.start(com::makeRef<WebView>()));
        view().setFolder("c:\\Yaxo\\Yaxo\\");
        // The handlers record event names in order, which the tests compare to the expected
        // sequences.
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
    // A click on a local page must open nothing.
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
    // The list covers other schemes, a file outside the folder, a ".." escape, the folder itself,
    // an https address with nothing after the scheme or with a space in it, and a missing file.
    for (const char* url : {"http://example.org/", "file:///etc/passwd", "javascript:alert(1)", "c:\\secret.htm",
                            "c:\\Yaxo\\Yaxo\\..\\..\\secret.htm", "c:\\Yaxo\\Yaxo\\", "https://", "https://a b",
                            "c:\\Yaxo\\Yaxo\\missing.htm"}) {
        EXPECT_FALSE(view().SetURL(url)) << url;
    }
    // Refused addresses raise no event and leave the earlier page's text and address in place.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ("Not configured.", view().text());
    view().Click();
    EXPECT_TRUE(sys::recordedOpenRequests().empty());
}

// The archive form moves the view in from outside the visible area once its page is loaded,
// then fits its size: the view stays where it was moved and shows the page's text on white.
TEST_F(WebViewTest, AViewMovedByItsHostStaysThereWhenResizedAndShowsThePage) {
    const gui::HWND window = static_cast<gui::HWND>(view().window());
    ASSERT_TRUE(window);
    // The view starts at x = 150 and the window is then moved directly. The size setters that
    // follow must keep x = 0, not the bounds set here.
    view().setBounds({150, 0, 10, 10});  // created outside the form's visible area
    ASSERT_TRUE(view().SetURL("c:\\Yaxo\\Yaxo\\offline.htm"));
    gui::moveWindow(window, 0, 0, 10, 10);  // the page loaded: in
    view().SetHeigth(60);
    view().SetWidth(180);
    const gui::Rect r = gui::windowRect(window);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(180, r.right - r.left);
    // A second SetURL repaints the page at the new size before the frame is composed.
    view().SetURL("c:\\Yaxo\\Yaxo\\offline.htm");
    gui::updateWindow(window);
    const gdi::SurfacePtr frame = gui::composeFrame(hosted.form);
    ASSERT_TRUE(frame);
    // Over the 180 by 60 area, pure white pixels must be more than half (5400) and pixels dark in
    // all three channels more than 20.
    int white = 0, dark = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 180; ++x) {
            const gdi::ColorRef c = frame->getColor(x, y);
            white += c == 0xFFFFFF ? 1 : 0;
            dark += gdi::redOf(c) < 128 && gdi::greenOf(c) < 128 && gdi::blueOf(c) < 128 ? 1 : 0;
        }
    EXPECT_GT(white, 180 * 60 / 2) << "the page's white ground";
    EXPECT_GT(dark, 20) << "the page's text";
}

}  // namespace
}  // namespace yx::ctl
