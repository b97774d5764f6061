// Scripted input and recorded output of the headless screen, for tests and scripted runs.
// The input goes through the same routing as real device events (key state, focus,
// capture, key preview); the calls may come from any thread and wake the queue.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace yx::gui::headless {

void keyDown(int vk);
void keyUp(int vk);
void pressKey(int vk);        // down and up
void typeText(std::string_view cp1252);  // WM_CHAR per character
void mouseMove(int32_t x, int32_t y);     // screen pixels
void mouseButton(int button, bool down, int32_t x, int32_t y, int clicks = 1);  // 1 left, 2 right, 3 middle
void click(int32_t x, int32_t y);
void wheel(int32_t x, int32_t y, int delta);
// Pointer motion while relative mode is on (what takeRelativeMotion collects).
void relativeMotion(int32_t dx, int32_t dy);
void drop(int32_t x, int32_t y, const std::vector<std::string>& nativeFiles, const std::string& text = {});
// Files or text dragged over the window under (x, y), not dropped: WM_YX_DRAGOVER to the drop
// target (SDL2 reports only drops, so only the headless screen scripts this).
void dragOver(int32_t x, int32_t y, const std::vector<std::string>& nativeFiles, const std::string& text = {});
// The window manager's close button on a top-level window: WM_CLOSE to it, in input order.
void closeWindow(HWND topLevel);

// Answers for the next message boxes and popup menus (first in, first out); without an
// answer a message box takes its default button and a menu is cancelled. Once quit was
// requested, boxes and menus answer as cancelled without taking a scripted answer.
void answerMessageBox(int result);
// child: the submenu item chosen under item index (-1: the item itself).
void answerMenu(int index, int child = -1);
struct ShownBox {
    std::string text, caption;
    uint32_t type = 0;
    int result = 0;
};
std::vector<ShownBox> shownMessageBoxes();
std::vector<std::vector<MenuItem>> shownMenus();
std::vector<MenuStyle> shownMenuStyles();  // the style of each menu in shownMenus()
// Answers for the next choice dialogs (widgets::askChoice): the index chosen, -1 cancels.
void answerChoice(int index);
struct ShownChoice {
    std::string title;
    std::vector<std::string> choices;
    int preselected = 0;
    int result = -1;
};
std::vector<ShownChoice> shownChoices();
void clearRecords();
// Shows the layer's drawn message box and menu (answered by queued input) instead of
// answering from the script when no answer is queued.
void setDrawnDialogs(bool on);

// The screen size the headless screen reports (1024 x 768 until set).
void setScreenSize(int32_t width, int32_t height);

// The refresh period of the headless screen: frames of a window are presented at most once
// per period (0, the default at each start of the layer: every pass with a change presents).
void setRefreshPeriod(int ms);

// Full-screen depths the headless display cannot set (none until set, and again at each
// start of the layer): openFullScreen at such a depth fails.
void refuseFullScreenDepths(std::vector<int> bitCounts);

// The last frame presented for a top-level window, and how many were presented.
gdi::SurfacePtr presentedFrame(HWND topLevel);
int presentCount(HWND topLevel);
// The size of the icon last set on a top-level window (0 x 0: none).
gdi::Size windowIconSize(HWND topLevel);
gdi::SurfacePtr presentedFullScreen();

// What a window manager would know of a top-level window: whether it is mapped, whether it
// is one the manager leaves alone (menus, tooltips), the window it is transient for, and how
// often it was brought to the top with the input focus.
struct NativeWindow {
    bool exists = false;
    bool shown = false;
    bool noActivate = false;
    HWND owner = 0;
    int activations = 0;
};
NativeWindow nativeWindow(HWND topLevel);

}  // namespace yx::gui::headless
