#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/gui/backend.h"
#include "platform/gui/gui.h"
#include "platform/gui/screen_state.h"
#include "platform/sys/tests/eventually.h"

namespace yx::gui {
namespace {

// The real backend. The test environment selects SDL's dummy video driver; under Xvfb the
// same test opens real X windows.
class SdlScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(initialize(BackendKind::Sdl));
        if (isHeadless()) GTEST_SKIP() << "SDL video could not start";
    }
    void TearDown() override { shutdown(); }
};

// The display is loaded from its own library beside the window layer at the first window
// layer start that asks for it; one that is missing gives no display (the window layer then
// opens the headless screen), never a crash.
TEST(DisplayLibrary, FoundBesideTheWindowLayerAndAMissingOneGivesNone) {
    EXPECT_EQ(detail::makeSdlBackend("/nonexistent/libyx_gui_sdl.so"), nullptr);
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::unique_ptr<detail::Backend> display = detail::makeSdlBackend();
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->name(), "sdl");
}

TEST_F(SdlScreen, PresentsAComposedFrameThatTheScreenshotShows) {
    EXPECT_STREQ(backendName(), "sdl");
    CreateParams p;
    p.rect = {40, 30, 200, 150};
    p.style = WS_VISIBLE | WS_CAPTION;
    p.caption = "Yx \xB0";
    HWND top = createWindow(p);
    ASSERT_NE(top, 0);
    setBackColor(top, gdi::rgb(0, 0, 255));
    CreateParams c;
    c.parent = top;
    c.rect = {10, 20, 60, 50};
    c.style = WS_VISIBLE | WS_CHILD;
    HWND child = createWindow(c);
    setBackColor(child, gdi::rgb(255, 0, 0));
    pumpOnce();
    auto shot = screenshot(top);
    ASSERT_TRUE(shot);
    ASSERT_GE(shot->width, 160);
    ASSERT_GE(shot->height, 120);
    EXPECT_EQ(shot->getColor(5, 5), gdi::rgb(0, 0, 255));
    EXPECT_EQ(shot->getColor(15, 25), gdi::rgb(255, 0, 0));
    // Resizing and hiding go through to the native window without faults.
    moveWindow(top, 0, 0, 320, 240);
    pumpOnce();
    auto bigger = screenshot(top);
    ASSERT_TRUE(bigger);
    EXPECT_EQ(bigger->width, 320);
    showWindow(top, SW_HIDE);
    pumpOnce();
    setCursor(loadCursor(IDC_WAIT));
    setClipboardText("text");
    EXPECT_GT(screenSize().cx, 0);
}

// A shown window comes on the screen with what it draws: on a real display once the display
// has asked for its paint and the frame is presented after that. Hidden, it is not there.
TEST_F(SdlScreen, AShownWindowComesOnTheScreenWithItsFrame) {
    CreateParams p;
    p.rect = {40, 30, 200, 150};
    p.style = WS_VISIBLE | WS_CAPTION;
    HWND top = createWindow(p);
    ASSERT_NE(top, 0);
    setBackColor(top, gdi::rgb(0, 200, 0));
    EXPECT_TRUE(yx::testing::eventually([&] {
        pumpOnce();
        return shownOnScreen(top);
    })) << "the shown window never came on the screen";
    auto shot = screenshot(top);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getColor(5, 5), gdi::rgb(0, 200, 0));
    showWindow(top, SW_HIDE);
    pumpOnce();
    EXPECT_FALSE(shownOnScreen(top));
}

// Frames go to the window surface only where they changed: after any run of small changes
// the display shows the whole composition.
TEST_F(SdlScreen, ChangedAreasReachTheDisplayAsTheWholeFrame) {
    CreateParams p;
    p.rect = {0, 0, 120, 90};
    p.style = WS_VISIBLE;
    HWND top = createWindow(p);
    ASSERT_NE(top, 0);
    setBackColor(top, gdi::rgb(10, 10, 10));
    CreateParams c;
    c.parent = top;
    c.rect = {20, 20, 60, 50};
    c.style = WS_VISIBLE | WS_CHILD;
    HWND child = createWindow(c);
    setBackColor(child, gdi::rgb(200, 0, 0));
    pumpOnce();
    for (int i = 0; i < 40; ++i) {
        gdi::fillSolid(screenDC(top), {i * 3 % 110, i * 2 % 80, i * 3 % 110 + 4, i * 2 % 80 + 3},
                       gdi::rgb(uint8_t(i * 6), 255, 0));
        if (i % 7 == 0) moveWindow(child, 20 + i, 20 + i / 2, 40, 30);
        pumpOnce();
    }
    // The last changes reach the display with the next refresh.
    const gdi::SurfacePtr whole = composeFrame(top);
    ASSERT_TRUE(whole);
    size_t differing = 0;
    EXPECT_TRUE(yx::testing::eventually([&] {
        pumpOnce();
        const gdi::SurfacePtr shot = screenshot(top);
        if (!shot || shot->width < whole->width || shot->height < whole->height) return false;
        differing = 0;
        for (int32_t y = 0; y < whole->height; ++y)
            for (int32_t x = 0; x < whole->width; ++x) differing += shot->getColor(x, y) != whole->getColor(x, y);
        return differing == 0;
    })) << differing << " pixels differ";
}

TEST_F(SdlScreen, TheSystemsQuitRequestBecomesTheLayersQuit) {
    clearQuit();
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    pumpOnce();
    EXPECT_TRUE(quitRequested());
    EXPECT_FALSE(runModal([] { return false; })) << "the quit ends modal loops";
    clearQuit();
}

TEST_F(SdlScreen, FullScreenSurfaceOpensAndPresents) {
    if (!openFullScreen(640, 480, 32)) GTEST_SKIP() << "no full-screen mode on this driver";
    FullScreenLock lk;
    ASSERT_TRUE(lockFullScreen(lk));
    EXPECT_EQ(lk.width, 640);
    EXPECT_GE(lk.pitch, 640 * 4);
    std::fill(lk.bits, lk.bits + static_cast<size_t>(lk.pitch) * 480, uint8_t(0x40));
    unlockFullScreen();
    EXPECT_TRUE(presentFullScreen());
    closeFullScreen();
}

// The keypad without Num Lock is the navigation block, its 5 and the Clear key are Clear (12);
// with Num Lock the keypad gives digits.
TEST_F(SdlScreen, KeypadWithoutNumLockGivesNavigationKeysAndClear) {
    struct Case {
        SDL_Scancode scan;
        SDL_Keycode sym;
        Uint16 mod;
        int vk;
    } cases[] = {
        {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, 12},       {SDL_SCANCODE_CLEAR, SDLK_CLEAR, KMOD_NONE, 12},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, 101},       {SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, VK_NEXT},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, VK_PRIOR}, {SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, VK_LEFT},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, VK_DELETE},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, VK_ADD},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = c.scan;
        e.key.keysym.sym = c.sym;
        e.key.keysym.mod = c.mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        pumpOnce();
        EXPECT_TRUE(isKeyDown(c.vk)) << c.vk;
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        pumpOnce();
        EXPECT_FALSE(isKeyDown(c.vk)) << c.vk;
    }
}

}  // namespace
}  // namespace yx::gui
