// The window layer: a window tree of our own on SDL2 (one SDL window per top-level
// window, children composited by the layer) or on a headless in-memory screen.
//
// Threads: windows belong to the thread that created them (the user-interface thread);
// its message queue serves them. Other threads may post and send messages to them and
// read the key state; everything else is called on the user-interface thread.
//
// Painting: every window has a backing image (the persistent picture) and a screen image.
// Drawing through backingDC() lands in the backing image and becomes visible where the
// window is invalidated and repainted; screenDC() draws straight into the screen image
// and is overwritten by the next repaint from the backing image. getDC() gives one or the
// other by the window's persistent setting.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/draw/gdi.h"

namespace yx::gui {

using HWND = int32_t;
using HCURSOR = int32_t;
using Rect = gdi::Rect;
struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// ---- messages (Windows numbering) ----
enum : uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SHOWWINDOW = 0x0018,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_DROPFILES = 0x0233,
    WM_USER = 0x0400,
    // Our own: key preview on the window's top-level form before the key reaches the
    // focused control. wParam points to the int32 key code (or character); setting it to 0
    // swallows the key. lParam holds the shift mask (1 Shift, 2 Ctrl, 4 Alt).
    WM_YX_PREVIEW_KEYDOWN = 0xBF01,
    WM_YX_PREVIEW_CHAR = 0xBF02,
    // Our own: files or text dragged over a drop target (scripted on the headless screen
    // only; SDL reports drops alone). lParam points to the DropData; the handler sets its
    // effect to 0 to refuse the drag.
    WM_YX_DRAGOVER = 0xBF03,
};
// Mouse message wParam bits.
enum : uint32_t { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 0x10 };
// Mouse message lParam: client x in the low 16 bits, y in the high 16 bits, both signed.
inline intptr_t makePointParam(int32_t x, int32_t y) {
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
inline Point pointFromParam(intptr_t lp) {
    return {static_cast<int16_t>(lp & 0xFFFF), static_cast<int16_t>((lp >> 16) & 0xFFFF)};
}

// ---- styles ----
enum : uint32_t {
    WS_POPUP = 0x80000000u,
    WS_CHILD = 0x40000000u,
    WS_MINIMIZE = 0x20000000u,
    WS_VISIBLE = 0x10000000u,
    WS_DISABLED = 0x08000000u,
    WS_MAXIMIZE = 0x01000000u,
    WS_CAPTION = 0x00C00000u,
    WS_BORDER = 0x00800000u,
    WS_VSCROLL = 0x00200000u,
    WS_HSCROLL = 0x00100000u,
    WS_TABSTOP = 0x00010000u,
};
// WS_EX_NOACTIVATE: a top-level window that never takes the focus and that the window manager
// leaves alone (menus, tooltips, drag pictures): shown where it is put, above the others.
// WS_EX_YX_TOOLTIP: a tooltip of its owner's page. A box, dialog or tool window that opens
// over the owner hides it, and it does not show while a modal window other than its owner
// runs or where a box, dialog or other window of the program that takes the focus lies. It
// is transparent to the mouse (a press over it reaches the window under it) and any press
// hides it.
enum : uint32_t {
    WS_EX_TOPMOST = 0x8,
    WS_EX_ACCEPTFILES = 0x10,
    WS_EX_TOOLWINDOW = 0x80,
    WS_EX_NOACTIVATE = 0x08000000,
    WS_EX_YX_TOOLTIP = 0x40000000,
};
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_MAXIMIZE = 3, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9 };
enum : uint32_t {
    SWP_NOSIZE = 0x1,
    SWP_NOMOVE = 0x2,
    SWP_NOZORDER = 0x4,
    SWP_NOACTIVATE = 0x10,
    SWP_SHOWWINDOW = 0x40,
    SWP_HIDEWINDOW = 0x80,
};
inline constexpr HWND HWND_TOP = 0, HWND_BOTTOM = 1, HWND_TOPMOST = -1, HWND_NOTOPMOST = -2;

using WndProc = std::function<intptr_t(HWND, uint32_t, intptr_t, intptr_t)>;

// ---- set-up ----
enum class BackendKind { Auto, Sdl, Headless };
// Starts the layer on the calling thread (the user-interface thread). Auto picks headless
// when YX_HEADLESS=1, else SDL, falling back to headless when no display can be opened.
bool initialize(BackendKind kind = BackendKind::Auto);
void shutdown();  // destroys every window
bool initialized();
const char* backendName();
bool isHeadless();

// ---- windows ----
struct CreateParams {
    HWND parent = 0;
    // A top-level window's owner: it stays above its owner and hands the focus back to it
    // when it goes. 0 takes the application window (see setApplicationWindow).
    HWND owner = 0;
    Rect rect;  // in the parent's client coordinates; screen coordinates for top-level windows
    uint32_t style = WS_VISIBLE;
    uint32_t exStyle = 0;
    std::string caption;
    std::string className;
    WndProc proc;  // may be empty: defaultProc handles everything
    // The colour the window's pictures start in. Black costs nothing: new pictures are black,
    // so a screen-sized black window is made without writing its megabytes.
    gdi::ColorRef background = 0xC8D0D4;
};
HWND createWindow(const CreateParams& p);
bool destroyWindow(HWND w);
bool isWindow(HWND w);
intptr_t defaultProc(HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
void setProc(HWND w, WndProc proc);
HWND getParent(HWND w);
HWND topLevelOf(HWND w);
// Re-parents w (0 = make it a top-level window); returns the previous parent.
HWND setParent(HWND w, HWND newParent);
std::vector<HWND> children(HWND w);  // bottom to top
// The owner of a top-level window (0: none).
HWND getOwner(HWND w);
bool setOwner(HWND w, HWND owner);
// The program's main window: every top-level window created afterwards on its thread without
// an owner of its own is owned by it (so message boxes, dialogs and tool windows stay above
// it), and it takes the focus back when the window that had it goes. 0 forgets it.
void setApplicationWindow(HWND w);
HWND applicationWindow();
bool moveWindow(HWND w, int32_t x, int32_t y, int32_t cx, int32_t cy, bool repaint = true);
bool setWindowPos(HWND w, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);
bool showWindow(HWND w, int cmd);
bool isVisible(HWND w);  // the window and all its ancestors are shown
bool isMinimized(HWND w);
bool isMaximized(HWND w);
bool enableWindow(HWND w, bool enable);
bool isEnabled(HWND w);
bool setForegroundWindow(HWND w);
HWND foregroundWindow();
Rect windowRect(HWND w);  // screen coordinates
Rect clientRect(HWND w);  // (0, 0, width, height)
Point clientToScreen(HWND w, Point p);
Point screenToClient(HWND w, Point p);
HWND windowFromPoint(Point screen);
uint32_t getStyle(HWND w);
uint32_t setStyle(HWND w, uint32_t style);  // caption removal applies at once
uint32_t getExStyle(HWND w);
bool setCaption(HWND w, std::string_view text);
std::string getCaption(HWND w);
std::string className(HWND w);
// A window region as a union of rectangles (client coordinates); nullopt removes it.
bool setWindowRegion(HWND w, std::optional<std::vector<Rect>> region);
std::optional<std::vector<Rect>> windowRegion(HWND w);
void setUserData(HWND w, intptr_t v);
intptr_t userData(HWND w);
void setKeyPreview(HWND w, bool on);

// Screen facts.
gdi::Size screenSize();
// Shows everything `scale` (at least 1) times larger on the display than it is drawn: the
// screen the program sees shrinks by the scale, windows keep their place and proportions
// on the display, and input is mapped back. 1 shows the display as it is (the default at
// each start of the layer).
void setScreenScale(double scale);
int colorDepth();                  // 32
inline constexpr int kTwipsPerPixel = 15;

// ---- painting ----
gdi::HDC backingDC(HWND w);
gdi::HDC screenDC(HWND w);
gdi::HDC getDC(HWND w);  // backing DC when persistent, else screen DC
void setPersistent(HWND w, bool on);
bool isPersistent(HWND w);
bool invalidateRect(HWND w, const Rect* r = nullptr);  // no erase
bool validateRect(HWND w, const Rect* r = nullptr);
std::optional<Rect> invalidArea(HWND w);
bool updateWindow(HWND w);  // paints now when something is invalid
bool refresh(HWND w);       // invalidate everything, then update
void setBackColor(HWND w, gdi::ColorRef c);  // fills the backing image
// The composed picture of a top-level window with its children (32-bit, top-down).
gdi::SurfacePtr composeFrame(HWND topLevel);
// What the screen shows of a top-level window now (read back from the display surface
// in the real backend, the last presented frame headless); null when nothing was shown.
gdi::SurfacePtr screenshot(HWND topLevel);
// Whether a change of the top-level window still waits to be presented: frames are presented
// at most once per refresh of the display, so a screenshot just after a change may show the
// frame before it.
bool framePending(HWND topLevel);
// Whether a change drawn into the window now reaches the display with the next pass: false
// while the frame presented last is younger than a refresh period (the change would wait for
// the next refresh, and a change drawn meanwhile would cover it before it is seen).
bool frameDueNow(HWND w);
// Milliseconds until frameDueNow(w) turns true (0 when it is now).
int64_t frameDueInMs(HWND w);

// ---- messages ----
struct Msg {
    HWND hwnd = 0;
    uint32_t message = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
};
bool postMessage(HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
// Calls the window procedure and returns its result. From another thread the call waits
// until the window's thread has handled it (in any pump or modal loop); 0 when the window
// does not exist or is destroyed meanwhile.
intptr_t sendMessage(HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
bool peekMessage(Msg& out, bool remove = true);
intptr_t dispatchMessage(const Msg& m);
// Yields to window messages once: sent messages, posted messages, due timers, input,
// paints and presentation. Returns the number of messages handled.
int pumpOnce();
// On the user-interface thread: waits up to timeoutMs for something a pump would handle
// (display input, a message or input from another thread, a due window timer, a frame held
// for the refresh). Elsewhere it sleeps timeoutMs.
void waitForInput(int64_t timeoutMs);
// Grows with everything the pump handled on the user-interface thread: input routed,
// messages handled, timers fired.
uint64_t activityCount();
// Pumps (waiting when idle) until done() is true or quit was requested. Sent messages and
// timers keep being served. Returns false when quit ended the loop.
bool runModal(const std::function<bool()>& done);
// runModal for the modal window `box`: while it runs every other shown top-level window of
// the thread is disabled (a press on one brings the box forward instead), the box takes the
// focus, and afterwards the windows are enabled again and the focus goes back where it was.
bool runModalWindow(HWND box, const std::function<bool()>& done);
// The innermost modal window running now (0: none).
HWND modalWindow();
// Quit: the program is asked to end (WM_QUIT, the system's quit request SDL_QUIT, or a
// session end the program forwards here). It ends every modal loop; message boxes and
// popup menus open while it is set answer as cancelled. Any thread may post it;
// shutdown() clears it.
void postQuitMessage(int code);
bool quitRequested();
int quitCode();
void clearQuit();
// Window timers (WM_TIMER with wParam = id).
bool setTimer(HWND w, uintptr_t id, uint32_t ms);
bool killTimer(HWND w, uintptr_t id);

// ---- keyboard and mouse ----
// Windows virtual-key codes.
enum : int {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
    VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
    VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
};
// High bit (0x8000) while held; low bit when pressed since the previous query, cleared by
// this query. One state shared by every caller and thread.
int16_t getAsyncKeyState(int vk);
// The held bit only, without touching the pressed-since bit.
bool isKeyDown(int vk);
int shiftMask();  // 1 Shift, 2 Ctrl, 4 Alt (as the key events report it)
HWND setFocus(HWND w);
HWND getFocus();
// The keys go to a shown, enabled text box (an edit control): it takes the typing keys itself.
bool textFieldHasKeys();
Point cursorPos();
bool setCursorPos(int32_t x, int32_t y);
HWND setCapture(HWND w);
bool releaseCapture();
HWND getCapture();
// Relative mode (the live scratch): the pointer is hidden and held, motion accumulates.
bool setRelativeMouse(bool on);
Point takeRelativeMotion();

// ---- cursors ----
enum : int32_t { IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_APPSTARTING = 32650, IDC_HAND = 32649 };
HCURSOR loadCursor(int32_t id);  // a stock cursor handle
HCURSOR loadCursorFromFile(std::string_view windowsPath);  // ".cur"; 0 when unreadable
// A cursor from pixels drawn in code: width x height 32-bit pixels, rows top-down, alpha in
// the top byte; 0 when the sizes are not positive or the pixels do not fill them.
HCURSOR createCursor(int32_t width, int32_t height, const std::vector<uint32_t>& argb, int32_t hotX, int32_t hotY);
// The top-level window's icon from an ".ico" file; false when the file is unreadable (the
// icon stays as it was).
bool setWindowIcon(HWND w, std::string_view windowsPath);
HCURSOR setCursor(HCURSOR c);  // returns the previous cursor
HCURSOR currentCursor();
int showCursor(bool show);  // display counter; the pointer shows while it is >= 0

// ---- menus and message boxes ----
struct MenuItem {
    std::string caption;  // "-" = separator; "&" marks the access key
    bool checked = false;
    bool enabled = true;
    // A submenu (one level): choosing the item opens these; the item itself is not a result.
    std::vector<MenuItem> children = {};
};
// How a popup menu is drawn; the defaults are the layer's own look. A skinned menu passes
// its skin's colours and font.
struct MenuStyle {
    gdi::ColorRef fill = 0xC8D0D4;
    gdi::ColorRef text = 0;
    gdi::ColorRef highlight = gdi::rgb(10, 36, 106);
    gdi::ColorRef highlightText = 0xFFFFFF;
    gdi::ColorRef border = gdi::rgb(64, 64, 64);
    std::string fontFace = "MS Sans Serif";
    double fontPoints = 8;
    bool bold = false;
    // A heading drawn above the items (not a choice); empty: none.
    std::string title = {};
    // The checked item is highlighted when the menu opens, so Return chooses it.
    bool startOnChecked = false;
    bool operator==(const MenuStyle&) const = default;
};
// Modal popup menu at a screen position, drawn in the given style; the chosen item's index,
// or -1. Everything a menu shows travels in its items and its style. For an item with a
// submenu the result is the item's index and *child the chosen submenu item (-1 when the
// menu has no submenu path; a submenu left without a choice cancels the whole menu).
int popupMenu(HWND owner, const std::vector<MenuItem>& items, Point screen, const MenuStyle& style = {},
              int* child = nullptr);
enum : uint32_t { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4, MB_RETRYCANCEL = 5, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200 };
enum : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };
// The system message box, drawn by the layer; modal, keeps serving messages and timers.
int messageBox(HWND owner, std::string_view text, std::string_view caption, uint32_t type);

// ---- drag and drop, clipboard ----
struct DropData {
    std::vector<std::string> files;  // Windows paths
    std::string text;
    Point screen;
    int32_t effect = 1;  // a drag-over's answer: 0 none, 1 accepted
};
// Drops on a window arrive as WM_DROPFILES with lParam = const DropData*.
bool setDropTarget(HWND w, bool accept);
bool setClipboardText(std::string_view text);  // Windows-1252
std::string clipboardText();

// ---- full screen (the visualiser's exclusive mode) ----
struct FullScreenLock {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int32_t width = 0, height = 0;
    int bitCount = 0;
};
// Opens a 640x480 (or given) full-screen surface of 32 bits, 24 as fallback.
bool openFullScreen(int32_t width = 640, int32_t height = 480, int bitCount = 32);
// The surface's pixels for writing, held (presents wait, a close keeps them alive) until
// the same thread calls unlockFullScreen; call that after every lockFullScreen, failed or not.
bool lockFullScreen(FullScreenLock& out);
void unlockFullScreen();
bool presentFullScreen();
void closeFullScreen();
bool fullScreenOpen();

}  // namespace yx::gui
