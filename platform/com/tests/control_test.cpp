// Controls on host windows of the (headless) windows layer: placement, size, mouse and
// keys through the layer, stock events to the host's handlers, the about box.
#include <gtest/gtest.h>

#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/com/tests/testctrl/testctrl.h"
#include "platform/gui/headless.h"
#include "platform/sys/clock.h"

namespace yx::com {
namespace {

// Each test gets a private root, the headless windows layer, a visible form window and a site. The
// site is built after the layer starts, on the same thread, as the site requires.
class HostedControl : public testing::ComRoot {
  protected:
    void SetUp() override {
        ComRoot::SetUp();
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        // Clears what earlier tests recorded, so that the count of shown message boxes starts from
        // this test.
        gui::headless::clearRecords();
        gui::CreateParams p;
        p.rect = {100, 100, 500, 400};
        p.style = gui::WS_VISIBLE;
        form_ = gui::createWindow(p);
        site_ = std::make_unique<GuiControlSite>();
    }
    void TearDown() override {
        // The site, and its hidden window, go away before the layer shuts down.
        site_.reset();
        gui::shutdown();
        gui::clearQuit();
        ComRoot::TearDown();
    }
    static void pump() {
        // Handles pending messages until a pass handles none.
        while (gui::pumpOnce() > 0) {
        }
    }
    int32_t read(ControlHost& h, const char* name) {
        Value r;
        EXPECT_TRUE(h.invokeName(name, {}, &r).isOk());
        // A result that is not a number reads as -1.
        return r.variant().longOr(-1);
    }

    gui::HWND form_ = 0;
    std::unique_ptr<GuiControlSite> site_;
};

TEST_F(HostedControl, ControlFromALibraryIsPlacedSizedAndRaisesStockMouseEvents) {
    // Copies the built library into the program folder as yx_testctrl.ocx and registers it, so
    // that create can find the class by its name.
    ASSERT_TRUE(registerLibrary(place(YX_TESTCTRL_LIBRARY, sys::programFolder(), "yx_testctrl")).isOk());
    ControlHost host(*site_, form_);
    std::vector<std::string> events;
    // MouseDown passes the button in a[0] and the client position in a[2] and a[3]; the click
    // below gives "down 1 15,25".
    host.on("MouseDown", [&](std::span<Value> a) {
        events.push_back("down " + std::to_string(a[0].variant().longOr(0)) + " " +
                         std::to_string(a[2].variant().longOr(0)) + "," + std::to_string(a[3].variant().longOr(0)));
    });
    host.on("Click", [&](std::span<Value>) { events.push_back("click"); });
    ASSERT_TRUE(host.create(test::kTestProgId, {20, 30, 120, 60}).isOk());
    Control* c = host.control();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->window(), 0);
    EXPECT_EQ(gui::getParent(c->window()), form_);
    // The child window's client width comes from the width of the create bounds.
    EXPECT_EQ(gui::clientRect(c->window()).width(), 120);

    ASSERT_TRUE(c->setBounds({10, 10, 200, 80}));
    pump();
    EXPECT_EQ(gui::clientRect(c->window()).width(), 200);
    EXPECT_EQ(c->bounds().height, 80);

    // Turns the client point into a screen point, so that the headless click lands on the control
    // at (15, 25).
    gui::Point p = gui::clientToScreen(c->window(), {15, 25});
    gui::headless::click(p.x, p.y);
    pump();
    EXPECT_EQ(events, (std::vector<std::string>{"down 1 15,25", "click"}));
    // The host's handlers ran first; the control's own click count follows.
    EXPECT_EQ(read(host, "Clicks"), 1) << "the control's own handling follows the event";

    // What the control draws itself reaches the host window's picture.
    Value colour[1] = {Value(0x00336699)};
    Value drawn;
    ASSERT_TRUE(host.invokeName("Fill", colour, &drawn).isOk());
    EXPECT_EQ(drawn.variant().longOr(0), 1);
    pump();
    gdi::SurfacePtr frame = gui::composeFrame(form_);
    ASSERT_TRUE(frame);
    // The control sits at 10,10 with a size of 200x80, so the form point (15, 15) lies in its fill
    // and (300, 250) lies outside it.
    EXPECT_EQ(frame->getRaw(10 + 5, 10 + 5) & 0xFFFFFF, 0x336699u);
    EXPECT_NE(frame->getRaw(300, 250) & 0xFFFFFF, 0x336699u);

    Value hwnd;
    ASSERT_TRUE(host.call(kDispIdHwnd, &hwnd).isOk());
    EXPECT_EQ(hwnd.variant().longOr(0), c->window());
}

TEST_F(HostedControl, KeyDownCarriesTheKeyCodeByReference) {
    ControlHost host(*site_, form_);
    std::vector<int> seen;
    host.on("KeyDown", [&](std::span<Value> a) {
        seen.push_back(a[0].variant().longOr(0));
        // Writing 0 into the by-reference key code makes the control see 0 for 'A'. Only 'B' is
        // counted.
        if (a[0].variant().longOr(0) == 'A') a[0] = Value(int16_t{0});  // the container swallows "A"
    });
    ASSERT_TRUE(host.host(makeRef<test::TestCtrl>(), {0, 0, 50, 50}).isOk());
    gui::setFocus(host.control()->window());
    gui::headless::pressKey('A');
    gui::headless::pressKey('B');
    pump();
    EXPECT_EQ(seen, (std::vector<int>{'A', 'B'}));
    EXPECT_EQ(read(host, "Keys"), 1) << "a key code set to 0 cancels the control's key handling";
}

// Handlers bound by the ids a control publishes for its events: given before the control is
// hosted or after, and again for a control hosted anew; an id the control has no event for
// is refused.
TEST_F(HostedControl, HandlersBoundByEventIdReachTheHostBeforeAndAfterItHoldsAControl) {
    ControlHost host(*site_, form_);
    std::vector<std::string> seen;
    // A handler bound by id is accepted before any control is hosted.
    EXPECT_TRUE(host.on(kDispIdKeyDown, [&](std::span<Value> a) {
        seen.push_back("key " + std::to_string(a[0].variant().longOr(0)));
    }));
    ASSERT_TRUE(host.host(makeRef<test::TestCtrl>(), {0, 0, 50, 50}).isOk());
    EXPECT_TRUE(host.on(kDispIdClick, [&](std::span<Value>) { seen.push_back("click"); }));
    // 4711 is no event of the control, so the binding is refused.
    EXPECT_FALSE(host.on(DispId{4711}, [&](std::span<Value>) { seen.push_back("unknown"); }));
    gui::setFocus(host.control()->window());
    gui::headless::pressKey('B');
    const gui::Point p = gui::clientToScreen(host.control()->window(), {5, 5});
    gui::headless::click(p.x, p.y);
    pump();
    // 66 is 'B'; the click follows the key in the order the input was given.
    EXPECT_EQ(seen, (std::vector<std::string>{"key 66", "click"}));

    seen.clear();
    // Hosting a new control keeps the handlers bound so far; 'C' arrives as 67.
    ASSERT_TRUE(host.host(makeRef<test::TestCtrl>(), {0, 0, 50, 50}).isOk());
    gui::setFocus(host.control()->window());
    gui::headless::pressKey('C');
    pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"key 67"}));
}

TEST_F(HostedControl, DoubleClicksRaiseTheStockEventThenReachTheControl) {
    ControlHost host(*site_, form_);
    std::vector<std::string> order;
    // The handler reads the control's count while the event runs; 0 shows that the event comes
    // before the control's own handling.
    host.on("DblClick", [&](std::span<Value>) { order.push_back("event " + std::to_string(read(host, "DoubleClicks"))); });
    ASSERT_TRUE(host.host(makeRef<test::TestCtrl>(), {10, 10, 50, 50}).isOk());
    const gui::Point p = gui::clientToScreen(host.control()->window(), {5, 5});
    gui::headless::click(p.x, p.y);  // the first click of the two
    // A second press and release at the same point follow the first click and make up the double
    // click.
    gui::headless::mouseButton(1, true, p.x, p.y, 2);
    gui::headless::mouseButton(1, false, p.x, p.y, 2);
    pump();
    EXPECT_EQ(order, (std::vector<std::string>{"event 0"}));
    EXPECT_EQ(read(host, "DoubleClicks"), 1);
}

TEST_F(HostedControl, TimersAndMouseCaptureGoThroughTheWindowsLayer) {
    // The virtual clock, starting at 1000, lets timers fire only when the test advances it.
    sys::VirtualClock clock(1000);
    ControlHost host(*site_, form_);
    ASSERT_TRUE(host.host(makeRef<test::TestCtrl>(), {10, 10, 50, 50}).isOk());
    Value ok;
    Value ms[1] = {Value(100)};
    ASSERT_TRUE(host.invokeName("StartTimer", ms, &ok).isOk());
    EXPECT_EQ(ok.variant().longOr(0), 1);
    pump();
    EXPECT_EQ(read(host, "Ticks"), 0);
    clock.advance(100);
    pump();
    clock.advance(100);
    pump();
    // Each 100 ms step fires the 100 ms timer once, so two steps give 2 ticks.
    EXPECT_EQ(read(host, "Ticks"), 2);

    // With the capture, moves far outside the control still reach it.
    Value on[1] = {Value::boolean(true)};
    ASSERT_TRUE(host.invokeName("Capture", on, &ok).isOk());
    EXPECT_EQ(ok.variant().longOr(0), 1);
    // This point is far outside the control's 50x50 area; only the capture routes the move to the
    // control.
    gui::headless::mouseMove(450, 390);
    pump();
    EXPECT_EQ(read(host, "Moves"), 1);
    Value off[1] = {Value::boolean(false)};
    ASSERT_TRUE(host.invokeName("Capture", off, &ok).isOk());
    gui::headless::mouseMove(460, 395);
    pump();
    // Once the capture is released, the move no longer reaches the control, so the count stays 1.
    EXPECT_EQ(read(host, "Moves"), 1);
}

TEST_F(HostedControl, AboutBoxAndDestroyedControlsLeaveNoWindow) {
    ControlHost host(*site_, form_);
    ASSERT_TRUE(host.host(makeRef<test::TestCtrl>(), {0, 0, 50, 50}).isOk());
    // The stock AboutBox id shows a message box through the site.
    ASSERT_TRUE(host.call(kDispIdAboutBox, nullptr).isOk());
    auto boxes = gui::headless::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Test control");

    gui::HWND w = host.control()->window();
    host.destroy();
    EXPECT_FALSE(gui::isWindow(w));
    // After destroy, the host holds no object, so a call fails with the "object required" reason.
    EXPECT_EQ(host.call(1, nullptr, 1).reason(), kNotAnObject);
    // An unregistered class name fails to create.
    EXPECT_FALSE(host.create("Not.Registered", {0, 0, 1, 1}).isOk());
}

}  // namespace
}  // namespace yx::com
