// The main window hands mouse buttons to the features' routing before its own handling (a
// page registered in a test gets them from scripted input on the headless screen), and every
// key and character to its key preview, the program's key route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/start/testing/recording_context.h"
#include "app/ui/start/gui_window.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/kit/required.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ui {
namespace {

class InputPage : public core::Feature, public core::OnMouse {
  public:
    std::string_view name() const override { return "InputPage"; }
    bool mouse(const core::MouseEvent& e) override {
        rows.push_back("mouse " + (e.button == 0 ? std::string("move ") : std::to_string(e.button) + (e.down ? " down " : " up ")) +
                       std::to_string(e.x) + "," + std::to_string(e.y) + (e.doubleClick ? " double" : "") +
                       (e.held ? " held " + std::to_string(e.held) : ""));
        return true;
    }
    std::vector<std::string> rows;
};

TEST(MainWindowInput, ButtonsReachTheActiveFeatures) {
    sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        RecordingStartContext k;
        InputPage page;
        k.features.add(page);
        auto window = std::make_unique<GuiWindow>([] {});
        const core::Connection mouse = window->routeMouse([&k](const core::MouseEvent& e) { return MouseDown(k, e); });
        ASSERT_TRUE(window->laden());
        window->reveal();

        // Not active: nothing reaches the page.
        gui::headless::click(20, 20);
        for (int i = 0; i < 20; ++i) window->messageQueue();
        EXPECT_TRUE(page.rows.empty());

        k.features.activate(page);
        gui::headless::click(30, 40);
        gui::headless::mouseButton(1, true, 31, 41);
        gui::headless::mouseMove(35, 45);
        gui::headless::mouseButton(1, false, 35, 45);
        gui::headless::mouseButton(1, true, 35, 45, 2);
        for (int i = 0; i < 200 && page.rows.size() < 7; ++i) window->messageQueue();
        // Moves and double clicks reach the features too, with the buttons held.
        EXPECT_EQ(page.rows, (std::vector<std::string>{"mouse move 30,40",
                                                       "mouse 1 down 30,40 held 1", "mouse 1 up 30,40",
                                                       "mouse 1 down 31,41 held 1", "mouse move 35,45 held 1",
                                                       "mouse 1 up 35,45", "mouse 1 down 35,45 double held 1"}));
    }
    gui::shutdown();
}

// A press on the window keeps the mouse there until the release, even when the release
// lies over a child window (as a drag picture under the mouse does); a press on the child
// alone afterwards stays the child's.
TEST(MainWindowInput, ThePressKeepsTheMouseUntilEveryButtonIsUp) {
    sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        RecordingStartContext k;
        InputPage page;
        k.features.add(page);
        auto window = std::make_unique<GuiWindow>([] {});
        const core::Connection mouse = window->routeMouse([&k](const core::MouseEvent& e) { return MouseDown(k, e); });
        ASSERT_TRUE(window->laden());
        window->reveal();
        k.features.activate(page);
        gui::CreateParams c;
        c.parent = window->handle();
        c.rect = gdi::Rect{100, 100, 150, 120};
        c.style = gui::WS_CHILD | gui::WS_VISIBLE;
        const gui::HWND child = gui::createWindow(c);
        ASSERT_NE(child, 0);
        const gui::Point on = gui::clientToScreen(window->handle(), {90, 105});
        const gui::Point over = gui::clientToScreen(window->handle(), {110, 105});

        gui::headless::mouseButton(1, true, on.x, on.y);
        gui::headless::mouseButton(2, true, on.x, on.y);
        gui::headless::mouseButton(1, false, over.x, over.y);
        gui::headless::mouseMove(over.x + 1, over.y);
        gui::headless::mouseButton(2, false, over.x + 1, over.y);
        gui::headless::click(over.x, over.y);
        for (int i = 0; i < 200 && page.rows.size() < 5; ++i) window->messageQueue();
        for (int i = 0; i < 20; ++i) window->messageQueue();
        EXPECT_EQ(page.rows, (std::vector<std::string>{"mouse 1 down 90,105 held 1", "mouse 2 down 90,105 held 3",
                                                       "mouse 1 up 110,105 held 2", "mouse move 111,105 held 2",
                                                       "mouse 2 up 111,105"}));
        EXPECT_NE(gui::getCapture(), window->handle());
        gui::destroyWindow(child);
    }
    gui::shutdown();
}

// The key preview is the main window's key route (the program's keyboard routing hangs on
// it): it sees every key and the characters that come with them, and a key it swallows goes
// no further, so no character follows it.
TEST(MainWindowInput, KeyPreviewSeesKeysAndCtrlLettersFirstAndMaySwallowThem) {
    sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        std::vector<std::string> seen;
        int escapes = 0;
        auto window = std::make_unique<GuiWindow>([] {});
        const core::Connection preview =
            window->routeKeyPreview([&seen, &escapes](int32_t& code, int32_t shift, bool character) {
                seen.push_back((character ? "char " : "key ") + std::to_string(code) + " shift " + std::to_string(shift));
                if (!character && code == gui::VK_ESCAPE && ++escapes == 1) code = 0;  // the first one swallowed
            });
        ASSERT_TRUE(window->laden());
        window->reveal();
        gui::headless::pressKey(gui::VK_ESCAPE);
        gui::headless::pressKey(gui::VK_ESCAPE);
        gui::headless::keyDown(gui::VK_LCONTROL);
        gui::headless::pressKey('S');
        gui::headless::keyUp(gui::VK_LCONTROL);
        for (int i = 0; i < 200 && seen.size() < 6; ++i) window->messageQueue();
        for (int i = 0; i < 20; ++i) window->messageQueue();
        EXPECT_EQ(seen, (std::vector<std::string>{"key 27 shift 0", "key 27 shift 0", "char 27 shift 0",
                                                  "key 17 shift 2", "key 83 shift 2", "char 19 shift 2"}));
    }
    gui::shutdown();
}

TEST(MainWindowClose, TheCloseButtonAsksTheTimedCloseUnloadsAndTheLayersQuitEndsTheSession) {
    sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        std::vector<std::string> rows;
        GuiWindow window([&] { rows.push_back("unload"); }, [&] { rows.push_back("ask"); });
        ASSERT_TRUE(window.laden());
        window.reveal();
        gui::headless::closeWindow(window.handle());
        for (int i = 0; i < 200 && rows.empty(); ++i) window.messageQueue();
        EXPECT_EQ(rows, std::vector<std::string>{"ask"});
        EXPECT_TRUE(gui::isWindow(window.handle())) << "the question decides; the window stays";

        window.closeAfter(1);
        EXPECT_TRUE(yx::testing::eventually([&] {
            window.messageQueue();
            return rows.size() >= 2;
        }));
        EXPECT_EQ(rows, (std::vector<std::string>{"ask", "unload"})) << "the timed close asks nothing";

        EXPECT_FALSE(window.sessionEnds());
        gui::postQuitMessage(0);
        EXPECT_TRUE(window.sessionEnds());
    }
    gui::shutdown();
}

}  // namespace
}  // namespace yx::ui

namespace yx::ui {
namespace {

// A 2 x 2 32-bit icon file: header, one directory entry, the image and its AND mask.
std::string tinyIcon() {
    std::string f(6 + 16, '\0');
    f[2] = 1;  // type 1: icon
    f[4] = 1;  // one image
    f[6] = 2;
    f[7] = 2;
    std::string dib(40, '\0');
    dib[0] = 40;
    dib[4] = 2;   // width
    dib[8] = 4;   // height: image and mask
    dib[12] = 1;  // planes
    dib[14] = 32; // bits
    dib += std::string(2 * 2 * 4, '\x7F');
    dib += std::string(2 * 4, '\0');  // mask rows, 4 bytes each
    const auto size = static_cast<uint32_t>(dib.size());
    for (int i = 0; i < 4; ++i) f[14 + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    f[18] = 22;
    return f + dib;
}

TEST(MainWindowLooks, TheIconFileBecomesTheWindowIconAndMaxFillsTheScreen) {
    sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        root.writeNative("icon.ico", tinyIcon());
        root.writeNative("bad.ico", "not an icon");
        GuiWindow window([] {});
        ASSERT_TRUE(window.laden());
        window.setIcon("c:\\bad.ico");
        EXPECT_EQ(gui::headless::windowIconSize(window.handle()), (gdi::Size{0, 0}));
        window.setIcon("c:\\icon.ico");
        EXPECT_EQ(gui::headless::windowIconSize(window.handle()), (gdi::Size{2, 2}));
        // What the window shows (the start page, drawn before, in the image it repaints from)
        // stays.
        const gdi::ColorRef page = gdi::rgb(40, 90, 160);
        gdi::fillSolid(gui::backingDC(window.handle()), {0, 0, 64, 48}, page);
        window.FensterStil("max");
        const auto r = gui::windowRect(window.handle());
        EXPECT_EQ(r.width(), gui::screenSize().cx);
        EXPECT_EQ(r.height(), gui::screenSize().cy);
        EXPECT_EQ(gdi::getPixel(gui::backingDC(window.handle()), 10, 10), page);
    }
    gui::shutdown();
}

// A main window without its unload step would leave the timed close and the close button
// doing nothing: it is refused when built, by name.
TEST(GuiWindowTest, RefusesAnEmptyUnloadStep) {
    try {
        GuiWindow window{nullptr};
        ADD_FAILURE() << "an empty closeOn was accepted";
    } catch (const kit::UnboundHook& e) {
        EXPECT_STREQ(e.what(), "GuiWindow.closeOn is not connected");
    }
}

}  // namespace
}  // namespace yx::ui
