// Internal state of the window layer, shared by its sources.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gui/backend.h"
#include "platform/sys/sync.h"

namespace yx::gui::detail {

struct Timer {
    HWND hwnd = 0;
    uintptr_t id = 0;
    uint32_t ms = 0;
    int64_t due = 0;
};

struct Sent {
    Msg msg;
    intptr_t result = 0;
    sys::Event done{true};
};

// Device input waiting to be routed on the user-interface thread.
struct InputEvent {
    enum Kind { Key, Char, MouseMove, MouseButton, Wheel, Drop, DragOver, Close, Moved } kind = Key;
    int a = 0, b = 0;  // vk/down, char, button/down, clicks
    int32_t x = 0, y = 0, w = 0, h = 0;
    int clicks = 1;
    int mods = 0;          // shift mask when the event happened
    uint32_t buttons = 0;  // mouse key mask when the event happened
    HWND hwnd = 0;
    DropData drop;
    // A press a popup menu closed on and handed back to the window under it: that menu's
    // number (0: none).
    uint32_t handedBackFrom = 0;
};

// Posted messages on their way to a queue: a bounded ring that any thread pushes to without a
// lock or an allocation (a sound thread posts here), and that only the queue's own thread
// takes from. A push that finds the ring full fails.
class PostRing {
  public:
    static constexpr size_t kCapacity = 1024;  // a power of two
    PostRing();
    bool push(const Msg& m);
    // The queue's own thread only: the oldest message whose push has completed.
    bool pop(Msg& m);
    bool empty() const;
    // The queue's own thread only: every place a push has claimed so far has been taken (a push
    // still writing its message holds up its place and every later one).
    bool drained() const;

  private:
    struct Cell {
        std::atomic<size_t> sequence{0};
        Msg msg;
    };
    Cell cells_[kCapacity];
    alignas(64) std::atomic<size_t> tail_{0};  // the next push's place
    alignas(64) std::atomic<size_t> head_{0};  // the next pop's place (written by the taker only)
};

// What a thread posting to a window reaches without a lock: the ring, the overflow behind it
// and the wake. Boxes are never freed (a queue that ends hands its box back for the next queue),
// so a post racing with its window's destruction always lands in memory that is still a box; the
// taker drops what is not for a window of its own.
struct PostBox {
    PostRing ring;
    // Behind a full ring: messages wait here under a short lock, and while any do, later posts
    // queue behind them, so each thread's posts keep their order.
    std::mutex overflowLock;
    std::deque<Msg> overflow;
    std::atomic<bool> overflowing{false};
    sys::LockFreeWake wake;
    // The wake as a file descriptor (an eventfd, made when a wait first needs one), so a
    // wait can also watch the display connection; -1 until then.
    std::atomic<int> wakeFd{-1};
    // Wakes a wait on the queue: the wake, and the descriptor when there is one. Neither takes
    // a lock, so a post never waits on whatever the queue's thread holds.
    void signal();
    // Any thread: a posted message waits (in the ring or behind it).
    bool holdsPosts() const { return !ring.empty() || overflowing.load(std::memory_order_acquire); }
};
// A box for a new queue (a free one again, or a new one) and its return when the queue ends.
PostBox& takePostBox();
void returnPostBox(PostBox& box);

struct Queue {
    Queue();
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    std::mutex m;
    // Posted messages taken from the box, in order: the queue's own thread only.
    std::deque<Msg> posted;
    std::deque<std::shared_ptr<Sent>> sent;
    std::deque<InputEvent> input;
    std::vector<Timer> timers;  // UI thread only
    PostBox& box;
    sys::LockFreeWake& wake;
    std::atomic<int>& wakeFd;
    // Wakes a wait on this queue.
    void signal() { box.signal(); }
    // Set when a window of this queue may need painting (invalidated, or shown with an
    // invalid area kept while hidden); the pump's paint pass walks the tree only then.
    std::atomic<bool> paintAsked{true};
    std::thread::id owner = std::this_thread::get_id();
};

// Counts what the pump handled on the user-interface thread (input routed, messages,
// timers): a count that stands still says nothing came from outside.
void countActivity();

struct Window {
    HWND id = 0;
    HWND parent = 0;
    HWND owner = 0;  // top-level only: the window it belongs to
    std::vector<HWND> children;  // bottom to top
    Rect rect;                   // parent client coordinates (screen for top-level windows)
    uint32_t style = 0, exStyle = 0;
    std::string caption, className;
    WndProc proc;
    std::shared_ptr<Queue> queue;
    gdi::SurfacePtr backing, screen;
    gdi::HDC backingDc = 0, screenDc = 0;
    bool persistent = true;
    Rect invalid;
    bool visible = false, enabled = true, minimized = false, maximized = false;
    bool keyPreview = false, dropTarget = false, destroyed = false;
    std::optional<std::vector<Rect>> region;
    intptr_t userData = 0;
    // Top-level only, under the tree lock (any thread marks): the areas that changed since
    // the last presented frame, in the top-level's client coordinates (dirtyAll: the whole
    // window), and when the first of them changed (0: nothing waits).
    std::vector<Rect> dirtyRects;
    bool dirtyAll = true;
    int64_t dirtySinceMs = -1;
    int64_t lastPresentMs = INT64_MIN / 4;
    gdi::SurfacePtr frame;  // top-level only: the last presented frame
    // The frame before, composed again once nothing holds it, and where it differs from the
    // last one (spareAll: possibly anywhere).
    gdi::SurfacePtr spare;
    std::vector<Rect> spareBehind;
    bool spareAll = true;
};

std::recursive_mutex& treeLock();
std::shared_ptr<Window> window(HWND w);
// The queue of a live window, or null, without the tree lock: what a post from any thread
// needs, a sound thread's among them, while the user-interface thread composes a frame
// under that lock.
std::shared_ptr<Queue> queueOfWindow(HWND w);
// The post box of a window, found without a lock; null for a window not (or no longer) there.
PostBox* postBoxOf(HWND w);
std::shared_ptr<Queue> currentQueue();
std::shared_ptr<Queue> uiQueue();
std::vector<HWND> topLevels();  // bottom to top
// A window that covers its owner's page opens: the tooltips it does not own hide.
void hideTooltipsBelow(HWND opened);
// A mouse button went down: every shown tooltip hides, wherever the press lands.
void hideTooltipsOnPress();
// The window's area (or `local`, in the window's client coordinates) must be presented again.
void markDirty(HWND w, const Rect* local = nullptr);
void presentDirty();
// How long a waiting loop may sleep before a deferred frame is due (sys::kInfinite: none waits).
int64_t presentDueInMs();
void paintPending(const std::shared_ptr<Queue>& q);
intptr_t callProc(HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
void routeInput(InputEvent& e);  // on the UI thread
void pushInput(InputEvent e);
void forgetWindow(HWND w);      // focus, capture and foreground lose a destroyed window
// The top-level window `gone` was hidden or destroyed while it had the focus: the focus goes
// to its owner (or the modal window, or the application window) when one is shown.
void handFocusOn(HWND gone, HWND owner);
// A window takes input when it and every window above it in the tree are enabled.
bool takesInput(HWND w);
// A press on a window that takes no input while a modal window runs brings that forward.
void bringModalForward();
// The mouse buttons held (MK_ bits) and the screen point as of the mouse event being routed
// now (or last): what a window opened from that event's handler sees, even when later input
// already waits in the queue.
uint32_t routedMouseButtons();
Point routedMousePoint();
// The mouse event being routed now, or null (user-interface thread only).
const InputEvent* routedMouseEvent();
// Puts events back at the head of the input queue, in their order, to be routed next.
void requeueInput(std::vector<InputEvent> events);
// Counts a popup menu shown and returns its number.
uint32_t countMenuShown();
void dropTimers(HWND w);
void completeSentTo(HWND w);
void resetInputState();
void resetDialogs();

}  // namespace yx::gui::detail
