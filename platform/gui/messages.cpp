// Message queues, send-and-wait across threads, window timers, the pump and modal loops.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "platform/gui/layer.h"
#include "platform/gui/screen_state.h"
#include "platform/sys/clock.h"

namespace yx::gui {
namespace detail {

PostRing::PostRing() {
    for (size_t i = 0; i < kCapacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
}

// Each cell's sequence says whose turn it is: equal to a push's place, the cell is free for that
// push; one more, it holds the message for the pop at that place.
bool PostRing::push(const Msg& m) {
    size_t place = tail_.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells_[place & (kCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto lead = static_cast<std::ptrdiff_t>(sequence - place);
        if (lead == 0) {
            if (tail_.compare_exchange_weak(place, place + 1, std::memory_order_relaxed)) {
                cell.msg = m;
                cell.sequence.store(place + 1, std::memory_order_release);
                return true;
            }
        } else if (lead < 0) {
            return false;  // the cell still holds a message a whole ring ago: full
        } else {
            place = tail_.load(std::memory_order_relaxed);
        }
    }
}

bool PostRing::pop(Msg& m) {
    const size_t place = head_.load(std::memory_order_relaxed);
    Cell& cell = cells_[place & (kCapacity - 1)];
    if (cell.sequence.load(std::memory_order_acquire) != place + 1) return false;
    m = cell.msg;
    cell.sequence.store(place + kCapacity, std::memory_order_release);
    head_.store(place + 1, std::memory_order_release);
    return true;
}

bool PostRing::drained() const {
    return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
}

bool PostRing::empty() const {
    const size_t place = head_.load(std::memory_order_acquire);
    return cells_[place & (kCapacity - 1)].sequence.load(std::memory_order_acquire) != place + 1;
}

void PostBox::signal() {
    wake.set();
    if (const int fd = wakeFd.load(std::memory_order_acquire); fd >= 0) {
        const uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    }
}

namespace {
// The pool outlives every queue, the user-interface queue a static keeps included: it is never
// destroyed.
std::mutex& postBoxPoolLock() {
    static auto* m = new std::mutex;
    return *m;
}
// The boxes of queues that have ended. Never freed: a late post may still reach one.
std::vector<PostBox*>& freePostBoxes() {
    static auto* v = new std::vector<PostBox*>;
    return *v;
}
}  // namespace

PostBox& takePostBox() {
    std::lock_guard<std::mutex> g(postBoxPoolLock());
    std::vector<PostBox*>& free = freePostBoxes();
    if (free.empty()) return *new PostBox;  // kept for the whole run, as above
    PostBox* box = free.back();
    free.pop_back();
    return *box;
}

void returnPostBox(PostBox& box) {
    // What was posted to the ended queue is dropped; a post still under way lands later and is
    // dropped by the next queue, whose windows it does not name.
    Msg dropped;
    while (box.ring.pop(dropped)) {
    }
    {
        std::lock_guard<std::mutex> g(box.overflowLock);
        box.overflow.clear();
        box.overflowing.store(false, std::memory_order_release);
    }
    box.wake.reset();
    std::lock_guard<std::mutex> g(postBoxPoolLock());
    freePostBoxes().push_back(&box);
}

Queue::Queue() : box(takePostBox()), wake(box.wake), wakeFd(box.wakeFd) {}

Queue::~Queue() { returnPostBox(box); }

namespace {
std::atomic<uint64_t> g_activity{0};
std::atomic<uint64_t> g_uiPumps{0};
}  // namespace

void countActivity() { g_activity.fetch_add(1, std::memory_order_relaxed); }

namespace {
std::atomic<bool> g_quit{false};
std::atomic<int> g_quitCode{0};

// Moves what was posted to the queue's box into its list, in order: the ring, then what waits
// behind it. A message for a window that is gone, or that belongs to another queue (a post that
// raced with its window's end), is dropped. The queue's own thread only.
void takePosts(Queue& q) {
    Msg m;
    const auto keep = [&q](const Msg& msg) {
        const std::shared_ptr<Queue> target = queueOfWindow(msg.hwnd);
        if (target.get() == &q) q.posted.push_back(msg);
    };
    while (q.box.ring.pop(m)) keep(m);
    if (!q.box.overflowing.load(std::memory_order_acquire)) return;
    std::deque<Msg> behind;
    {
        std::lock_guard<std::mutex> g(q.box.overflowLock);
        // What waits behind the ring goes after everything that entered the ring before it. A
        // push another thread has not finished writing holds the ring up: the list waits for a
        // later pass (that push wakes the queue when it is done), or a thread's message behind
        // the ring would overtake its earlier one in the ring.
        while (q.box.ring.pop(m)) keep(m);
        if (!q.box.ring.drained()) return;
        behind.swap(q.box.overflow);
        q.box.overflowing.store(false, std::memory_order_release);
    }
    for (const Msg& msg : behind) keep(msg);
}

int serveSent(const std::shared_ptr<Queue>& q) {
    int n = 0;
    for (;;) {
        std::shared_ptr<Sent> s;
        {
            std::lock_guard<std::mutex> g(q->m);
            if (q->sent.empty()) break;
            s = q->sent.front();
            q->sent.pop_front();
        }
        s->result = callProc(s->msg.hwnd, s->msg.message, s->msg.wParam, s->msg.lParam);
        s->done.set();
        ++n;
    }
    return n;
}

int routeInputEvents(const std::shared_ptr<Queue>& q) {
    int n = 0;
    for (;;) {
        InputEvent e;
        {
            std::lock_guard<std::mutex> g(q->m);
            if (q->input.empty()) break;
            e = std::move(q->input.front());
            q->input.pop_front();
        }
        routeInput(e);
        serveSent(q);
        ++n;
    }
    return n;
}

int fireTimers(const std::shared_ptr<Queue>& q) {
    int n = 0;
    int64_t now = sys::nowMs();
    // Copy: a timer handler may set or kill timers.
    std::vector<Timer> due;
    for (Timer& t : q->timers)
        if (now >= t.due) {
            due.push_back(t);
            t.due = now + t.ms;
        }
    for (const Timer& t : due) {
        bool alive = std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& x) { return x.hwnd == t.hwnd && x.id == t.id; });
        if (!alive) continue;
        callProc(t.hwnd, WM_TIMER, static_cast<intptr_t>(t.id), 0);
        ++n;
    }
    return n;
}

// The wait until the next window timer is due (kInfinite: none).
int64_t timersDueInMs(const std::shared_ptr<Queue>& q) {
    int64_t timeout = sys::kInfinite;
    const int64_t now = sys::nowMs();
    for (const Timer& t : q->timers) {
        const int64_t d = std::max<int64_t>(t.due - now, 0);
        timeout = timeout == sys::kInfinite ? d : std::min(timeout, d);
    }
    return timeout;
}

void waitIdle(const std::shared_ptr<Queue>& q) {
    int64_t timeout = timersDueInMs(q);
    int slice = backend() ? backend()->pollSliceMs() : -1;
    if (slice >= 0) timeout = timeout == sys::kInfinite ? slice : std::min<int64_t>(timeout, slice);
    // A frame held back for the display's refresh is presented when it is due.
    const int64_t frame = presentDueInMs();
    if (frame != sys::kInfinite) timeout = timeout == sys::kInfinite ? frame : std::min(timeout, frame);
    if (timeout == 0) return;
    q->wake.wait(timeout);
}
}  // namespace

void pushInput(InputEvent e) {
    auto q = uiQueue();
    if (!q) return;
    {
        std::lock_guard<std::mutex> g(q->m);
        q->input.push_back(std::move(e));
    }
    q->signal();
}

void requeueInput(std::vector<InputEvent> events) {
    auto q = uiQueue();
    if (!q || events.empty()) return;
    {
        std::lock_guard<std::mutex> g(q->m);
        q->input.insert(q->input.begin(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    }
    q->signal();
}

void wakeUi() {
    if (auto q = uiQueue()) q->signal();
}

void dropTimers(HWND h) {
    for (auto q : {currentQueue(), uiQueue()}) {
        if (!q) continue;
        if (q->owner != std::this_thread::get_id()) continue;
        q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [h](const Timer& t) { return t.hwnd == h; }), q->timers.end());
    }
}

void completeSentTo(HWND h) {
    auto q = currentQueue();
    takePosts(*q);
    std::lock_guard<std::mutex> g(q->m);
    for (auto it = q->sent.begin(); it != q->sent.end();) {
        if ((*it)->msg.hwnd == h) {
            (*it)->result = 0;
            (*it)->done.set();
            it = q->sent.erase(it);
        } else {
            ++it;
        }
    }
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [h](const Msg& m) { return m.hwnd == h; }), q->posted.end());
}

}  // namespace detail

using namespace detail;

// Posting takes no lock and allocates nothing while the window's queue keeps up: the box is
// found in the post table and the message goes into its ring (a sound thread posts this way).
// Only behind a full ring does a message wait in the overflow, under a lock that the queue's
// thread holds just to swap that list out.
bool postMessage(HWND h, uint32_t msg, intptr_t wp, intptr_t lp) {
    PostBox* box = postBoxOf(h);
    if (!box) return false;
    const Msg m{h, msg, wp, lp};
    if (box->overflowing.load(std::memory_order_acquire) || !box->ring.push(m)) {
        std::lock_guard<std::mutex> g(box->overflowLock);
        // The queue's thread may have emptied the list meanwhile: the ring is tried again
        // before the message queues behind it.
        if (box->overflowing.load(std::memory_order_relaxed) || !box->ring.push(m)) {
            box->overflow.push_back(m);
            box->overflowing.store(true, std::memory_order_release);
        }
    }
    box->signal();
    return true;
}

intptr_t sendMessage(HWND h, uint32_t msg, intptr_t wp, intptr_t lp) {
    auto q = queueOfWindow(h);
    if (!q) return 0;
    if (q->owner == std::this_thread::get_id()) return callProc(h, msg, wp, lp);
    auto s = std::make_shared<Sent>();
    s->msg = Msg{h, msg, wp, lp};
    {
        std::lock_guard<std::mutex> g(q->m);
        q->sent.push_back(s);
    }
    q->signal();
    s->done.wait(sys::kInfinite);
    return s->result;
}

bool peekMessage(Msg& out, bool remove) {
    auto q = currentQueue();
    serveSent(q);
    takePosts(*q);
    if (q->posted.empty()) return false;
    out = q->posted.front();
    if (remove) q->posted.pop_front();
    return true;
}

intptr_t dispatchMessage(const Msg& m) {
    if (m.message == WM_QUIT) {
        postQuitMessage(static_cast<int>(m.wParam));
        return 0;
    }
    return callProc(m.hwnd, m.message, m.wParam, m.lParam);
}

int pumpOnce() {
    auto q = currentQueue();
    int n = 0;
    bool ui = q == uiQueue();
    if (ui) g_uiPumps.fetch_add(1, std::memory_order_relaxed);
    if (ui && backend()) backend()->pollEvents();
    n += serveSent(q);
    if (ui) n += routeInputEvents(q);
    takePosts(*q);
    const size_t count = q->posted.size();  // messages posted while handling wait for the next pass
    for (size_t i = 0; i < count; ++i) {
        Msg m;
        if (!peekMessage(m, true)) break;
        dispatchMessage(m);
        ++n;
    }
    n += serveSent(q);
    n += fireTimers(q);
    if (ui && n > 0) countActivity();
    paintPending(q);
    presentDirty();
    return n;
}

uint64_t activityCount() { return g_activity.load(std::memory_order_relaxed); }
uint64_t uiPumpCount() { return g_uiPumps.load(std::memory_order_relaxed); }

void waitForInput(int64_t timeoutMs) {
    auto q = currentQueue();
    if (q != uiQueue()) {
        sys::sleepMs(timeoutMs);
        return;
    }
    int64_t timeout = timeoutMs;
    for (const int64_t due : {timersDueInMs(q), presentDueInMs()})
        if (due != sys::kInfinite) timeout = std::min(timeout, due);
    if (timeout <= 0) return;
    if (q->wakeFd.load(std::memory_order_acquire) < 0) {
        const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd >= 0) q->wakeFd.store(fd, std::memory_order_release);
    }
    const int fd = q->wakeFd.load(std::memory_order_acquire);
    uint64_t count = 0;
    if (fd >= 0) (void)!::read(fd, &count, sizeof count);  // what the passes before saw already
    // Wakes so far stand for what the queue holds now, which is looked at instead: the pump's
    // own paints set the wake too, and must not end every wait.
    (void)q->wake.wait(0);
    if (q->paintAsked.load(std::memory_order_acquire) || quitRequested()) return;
    if (!q->posted.empty() || q->box.holdsPosts()) return;
    {
        std::lock_guard<std::mutex> g(q->m);
        if (!q->sent.empty() || !q->input.empty()) return;
    }
    if (fd < 0 || !backend() || !backend()->waitForDisplay(timeout, fd)) {
        q->wake.wait(timeout);
        return;
    }
    (void)!::read(fd, &count, sizeof count);
    (void)q->wake.wait(0);
}

bool runModal(const std::function<bool()>& done) {
    auto q = currentQueue();
    while (!done()) {
        if (quitRequested()) return false;
        int n = pumpOnce();
        if (done()) break;
        if (n == 0) waitIdle(q);
    }
    return true;
}

namespace {
// The modal windows running on the user-interface thread, innermost last.
std::vector<HWND>& modalWindows() {
    static std::vector<HWND> v;
    return v;
}
}  // namespace

HWND modalWindow() {
    if (currentQueue() != uiQueue()) return 0;
    const std::vector<HWND>& m = modalWindows();
    for (auto it = m.rbegin(); it != m.rend(); ++it)
        if (isWindow(*it)) return *it;
    return 0;
}

bool runModalWindow(HWND box, const std::function<bool()>& done) {
    const HWND top = topLevelOf(box);
    if (!top) return runModal(done);
    // Every other shown window of this thread waits, but those the box owns (its own menus
    // and questions).
    std::vector<HWND> disabled;
    for (HWND t : topLevels()) {
        auto w = window(t);
        if (!w || t == top || !w->visible || !w->enabled || w->queue != currentQueue()) continue;
        bool ownedByBox = false;
        for (HWND o = w->owner; o && !ownedByBox; o = getOwner(o)) ownedByBox = o == top;
        if (ownedByBox) continue;
        enableWindow(t, false);
        disabled.push_back(t);
    }
    const HWND before = getFocus();
    if (topLevelOf(before) != top) setFocus(top);
    modalWindows().push_back(top);
    // The page's tooltip lies under the box from now on.
    hideTooltipsBelow(top);
    const bool finished = runModal(done);
    auto& m = modalWindows();
    if (auto it = std::find(m.rbegin(), m.rend(), top); it != m.rend()) m.erase(std::next(it).base());
    for (HWND t : disabled)
        if (isWindow(t)) enableWindow(t, true);
    if (before && isWindow(before) && isVisible(before) && topLevelOf(before) != top) setFocus(before);
    return finished;
}

void postQuitMessage(int code) {
    g_quitCode.store(code, std::memory_order_relaxed);
    g_quit.store(true, std::memory_order_release);
    wakeUi();
}
bool quitRequested() { return g_quit.load(std::memory_order_acquire); }
int quitCode() { return g_quitCode.load(std::memory_order_relaxed); }
void clearQuit() { g_quit.store(false, std::memory_order_release); }

bool setTimer(HWND h, uintptr_t id, uint32_t ms) {
    auto w = window(h);
    if (!w || w->queue != currentQueue()) return false;
    auto& ts = w->queue->timers;
    int64_t due = sys::nowMs() + std::max<uint32_t>(ms, 1);
    for (Timer& t : ts)
        if (t.hwnd == h && t.id == id) {
            t.ms = std::max<uint32_t>(ms, 1);
            t.due = due;
            return true;
        }
    ts.push_back(Timer{h, id, std::max<uint32_t>(ms, 1), due});
    return true;
}

bool killTimer(HWND h, uintptr_t id) {
    auto q = currentQueue();
    auto before = q->timers.size();
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == h && t.id == id; }),
                    q->timers.end());
    return q->timers.size() != before;
}

}  // namespace yx::gui
