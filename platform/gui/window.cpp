/*
 * Keeps the tree of windows the layer draws itself: a handle table of Window records, the
 * top-level list in stacking order, the backend made by initialize and the user-interface thread's
 * queue. Each window owns a backing picture and a screen picture. WM_PAINT's default copies
 * invalid parts of the backing onto the screen, and any drawing on the screen's DC marks the
 * changed area on its top-level through markDirty. presentDirty later composes each marked
 * top-level with its visible children into a frame, at most once per refresh period, and hands it
 * to the backend. Tree changes hold the recursive tree lock, while posts find a window's post box
 * through a lock-free chunk table.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gui/layer.h"
#include "platform/gui/refresh.h"
#include "platform/gui/screen_state.h"
#include "platform/sys/clock.h"
#include "platform/sys/handles.h"
#include "platform/sys/log.h"

namespace yx::gui {
namespace detail {

namespace {
// Every window by handle; function-local statics are built on first use, so no global construction
// order is involved.
sys::HandleTable<Window>& windows() {
    static sys::HandleTable<Window> t;
    return t;
}
// Top-level handles from back to front: the last one is on top, and a window pushed at the end
// goes above the rest. Read and changed under the tree lock.
std::vector<HWND>& topList() {
    static std::vector<HWND> v;
    return v;
}
// Empty before initialize and after shutdown; backend() and initialized() read it.
std::unique_ptr<Backend>& backendSlot() {
    static std::unique_ptr<Backend> b;
    return b;
}
std::mutex& uiQueueLock() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Queue>& uiQueueRef() {
    static std::shared_ptr<Queue> q;
    return q;
}
// Read by input and worker threads: copied under its own lock.
std::shared_ptr<Queue> uiQueueSlot() {
    std::lock_guard<std::mutex> g(uiQueueLock());
    return uiQueueRef();
}
void setUiQueue(std::shared_ptr<Queue> q) {
    std::lock_guard<std::mutex> g(uiQueueLock());
    uiQueueRef() = std::move(q);
}
// Atomic because it is read without the tree lock; 0 when there is none. destroyWindow clears it
// when that window goes.
std::atomic<HWND> g_applicationWindow{0};
}  // namespace

// Recursive because functions that hold it call others that take it again, such as setWindowPos
// calling markDirty or setOwner calling topLevelOf.
std::recursive_mutex& treeLock() {
    static std::recursive_mutex m;
    return m;
}
// Null both for unknown handles and for records already marked destroyed. The returned pointer
// keeps the record alive while the caller uses it, even after it leaves the table.
std::shared_ptr<Window> window(HWND w) {
    auto p = windows().get(w);
    return p && !p->destroyed ? p : nullptr;
}
namespace {
// The post table: each window's post box by handle, read without a lock. Chunks are made as
// handles grow and never freed; a slot is set when its window enters the window table and
// cleared when it leaves.
constexpr size_t kPostChunkSlots = 4096;
// Handles are numbered from 1, so handle h lives in chunk (h - 1) / 4096 at slot (h - 1) % 4096;
// handle 5000, for example, is chunk 1, slot 903.
constexpr size_t kPostChunks = sys::HandleTable<Window>::kMax / kPostChunkSlots;
struct PostChunk {
    std::atomic<PostBox*> boxes[kPostChunkSlots] = {};
};
std::atomic<PostChunk*> g_postChunks[kPostChunks] = {};
std::mutex& postChunkLock() {
    static std::mutex m;
    return m;
}

// Handles of 0 or below, and handles past the last chunk, have no slot. With `make`, a missing
// chunk is created by double-checked locking: the second load under the lock stops two threads
// from both creating it.
std::atomic<PostBox*>* postSlot(HWND w, bool make) {
    if (w <= 0) return nullptr;
    const size_t index = static_cast<size_t>(w) - 1, chunk = index / kPostChunkSlots;
    if (chunk >= kPostChunks) return nullptr;
    PostChunk* c = g_postChunks[chunk].load(std::memory_order_acquire);
    if (!c && make) {
        std::lock_guard<std::mutex> g(postChunkLock());
        c = g_postChunks[chunk].load(std::memory_order_acquire);
        if (!c) {
            c = new PostChunk;  // kept for the whole run: a post may read it at any time
            g_postChunks[chunk].store(c, std::memory_order_release);
        }
    }
    return c ? &c->boxes[index % kPostChunkSlots] : nullptr;
}

// Clearing never creates a chunk: where no chunk exists, there is nothing to clear.
void setPostBox(HWND w, PostBox* box) {
    if (std::atomic<PostBox*>* slot = postSlot(w, box != nullptr)) slot->store(box, std::memory_order_release);
}
}  // namespace

// Lock-free: null for a window never added or already destroyed, so a post to it finds no box.
PostBox* postBoxOf(HWND w) {
    const std::atomic<PostBox*>* slot = postSlot(w, false);
    return slot ? slot->load(std::memory_order_acquire) : nullptr;
}

// Null only for a handle not in the table.
std::shared_ptr<Queue> queueOfWindow(HWND w) {
    // The queue is set before the window enters the table and never changes; a window leaves
    // the table in the same step that marks it destroyed.
    auto p = windows().get(w);
    return p ? p->queue : nullptr;
}
Backend* backend() { return backendSlot().get(); }
std::shared_ptr<Queue> uiQueue() { return uiQueueSlot(); }
// Returns a copy, so callers such as shutdown can destroy windows while they walk the list.
std::vector<HWND> topLevels() {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    return topList();
}

// The user-interface thread gets the shared queue; every other thread gets its own queue, made on
// its first call and kept for the thread's life. With no user-interface queue, before initialize
// or after shutdown, each thread gets its own.
std::shared_ptr<Queue> currentQueue() {
    auto ui = uiQueueSlot();
    if (ui && ui->owner == std::this_thread::get_id()) return ui;
    thread_local std::shared_ptr<Queue> own = std::make_shared<Queue>();
    return own;
}

namespace {

// A top-level keeps at most this many changed areas; more become their bounding rectangle.
constexpr size_t kMostChangedAreas = 16;

// The comparisons use <=, so rectangles that only share an edge count: {0,0,10,10} and
// {10,0,20,10} merge into {0,0,20,10}.
bool touches(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Adds r to a list of areas, merging every area it overlaps or touches, so the list stays
// short and its areas are composed and copied once each.
void addArea(std::vector<Rect>& areas, Rect r) {
    if (r.empty()) return;
    // The merged rectangle may now reach areas it missed before, so the scan starts over until a
    // whole pass merges nothing. The break is needed because erase invalidates the iterator.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = areas.begin(); it != areas.end(); ++it) {
            if (touches(*it, r)) {
                r = gdi::unite(*it, r);
                areas.erase(it);
                merged = true;
                break;
            }
        }
    }
    areas.push_back(r);
    // Once more than 16 disjoint areas are kept, the 17th collapses the list into one rectangle
    // that bounds them all.
    if (areas.size() > kMostChangedAreas) {
        Rect all{};
        for (const Rect& a : areas) all = gdi::unite(all, a);
        areas.assign(1, all);
    }
}

}  // namespace

// `local` is in the window's own coordinates, and null means the whole window. The area is moved
// into top-level coordinates by adding each window's offset and clipping to each parent's size: a
// child at (10,20) marking {0,0,5,5} gives {10,20,15,25} in its parent. Only a top-level's own
// null area stays "whole"; a child always ends up as a rectangle.
void markDirty(HWND h, const Rect* local) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w) return;
    const Rect own{0, 0, w->rect.width(), w->rect.height()};
    Rect area = local ? gdi::intersect(*local, own) : own;
    bool whole = local == nullptr;
    // Up to the top-level, clipped by every parent as the composition clips it.
    while (w->parent) {
        area = {area.left + w->rect.left, area.top + w->rect.top, area.right + w->rect.left,
                area.bottom + w->rect.top};
        auto p = window(w->parent);
        // A chain broken by a missing parent marks nothing.
        if (!p) return;
        area = gdi::intersect(area, Rect{0, 0, p->rect.width(), p->rect.height()});
        w = p;
        whole = false;
    }
    // A whole top-level is marked even when its size is zero.
    if (!whole && area.empty()) return;
    // The time of the first change since the last frame; presentDirty measures the wait from it,
    // and framePending reads it.
    if (w->dirtySinceMs < 0) w->dirtySinceMs = sys::nowMs();
    if (w->dirtyAll) return;
    if (whole) {
        w->dirtyAll = true;
        w->dirtyRects.clear();
        return;
    }
    addArea(w->dirtyRects, area);
}

namespace {

// Owner chains are short; the bound only guards against a cycle made by a caller.
constexpr int kOwnerChainBound = 32;

// The nearest shown window up the owner chain, else the application window: the window a
// native window is transient for (an owner that is hidden, such as a dialog's hidden host
// window, would leave it with nothing to stay above).
HWND shownOwnerOf(const Window& w) {
    // Hidden or minimized owners are skipped, and the id check passes over the window itself. The
    // application window is used only when `w` has some owner and the application window is a
    // shown top-level.
    int steps = 0;
    for (auto o = window(w.owner); o && steps < kOwnerChainBound; o = window(o->owner), ++steps)
        if (o->visible && !o->minimized && o->id != w.id) return o->id;
    auto a = window(g_applicationWindow.load(std::memory_order_acquire));
    if (w.owner && a && a->id != w.id && a->visible && !a->parent) return a->id;
    return 0;
}

// The window's state as the backend's native window needs it. The frame is bordered only when all
// WS_CAPTION bits are set.
NativeState nativeOf(const Window& w) {
    NativeState s;
    s.rect = w.rect;
    s.visible = w.visible;
    s.bordered = (w.style & WS_CAPTION) == WS_CAPTION;
    s.toolWindow = (w.exStyle & WS_EX_TOOLWINDOW) != 0;
    s.noActivate = (w.exStyle & WS_EX_NOACTIVATE) != 0;
    s.minimized = w.minimized;
    s.maximized = w.maximized;
    s.owner = shownOwnerOf(w);
    s.caption = w.caption;
    return s;
}

// True when `w` lies below `owner` in the owner chain (or is it).
bool ownedBy(HWND w, HWND owner) {
    int steps = 0;
    for (auto x = window(w); x && steps < kOwnerChainBound; x = window(x->owner), ++steps)
        if (x->id == owner) return true;
    return false;
}

// ---- tooltips ----

bool isTooltip(const Window& w) { return !w.parent && (w.exStyle & WS_EX_YX_TOOLTIP); }

// A window that covers the page its tooltips belong to when it shows: a top-level window that
// takes the focus (box, dialog) or a tool window, top-level or placed on the page.
bool coversTooltips(const Window& w) {
    // A tooltip never covers. A tool window covers unless it does not activate, whether it is a
    // top-level or placed on a page; any other window covers only as an activating top-level.
    if (isTooltip(w)) return false;
    if (w.exStyle & WS_EX_TOOLWINDOW) return !(w.exStyle & WS_EX_NOACTIVATE);
    return !w.parent && !(w.exStyle & WS_EX_NOACTIVATE);
}

// True when a shown tool window placed on the window w (or deeper) meets the screen area r;
// (x, y) is w's place on the screen.
bool toolFormMeets(const Window& w, int32_t x, int32_t y, const Rect& r) {
    for (HWND c : w.children) {
        auto cw = window(c);
        if (!cw || !cw->visible) continue;
        const int32_t cx = x + cw->rect.left, cy = y + cw->rect.top;
        if ((cw->exStyle & WS_EX_TOOLWINDOW) && !gdi::intersect(Rect{cx, cy, cx + cw->rect.width(), cy + cw->rect.height()}, r).empty())
            return true;
        if (toolFormMeets(*cw, cx, cy, r)) return true;
    }
    return false;
}

// True when the tooltip must not show at r: a modal window other than its owner runs, or a
// shown window of the program that takes the focus, other than its owner, lies there (boxes,
// dialogs and tool windows stay above the owner), or a tool window placed on the owner's page.
bool tooltipCovered(const Window& tip, const Rect& r) {
    // Shown top-levels other than the tip itself count unless minimized or non-activating. The
    // tip's owner counts only through tool windows placed on it, since the owner itself lies below
    // the tip.
    if (const HWND modal = modalWindow(); modal && modal != tip.owner) return true;
    for (HWND t : topList()) {
        auto o = window(t);
        if (!o || o->id == tip.id || !o->visible || o->minimized || (o->exStyle & WS_EX_NOACTIVATE)) continue;
        if (o->id == tip.owner) {
            if (toolFormMeets(*o, o->rect.left, o->rect.top, r)) return true;
            continue;
        }
        if (!gdi::intersect(o->rect, r).empty()) return true;
    }
    return false;
}

// Declared ahead because hideTooltipsOver uses it.
void syncNative(const Window& w);

// Finds the opened window's top-level and hides every shown tooltip except those owned by the
// opened window and that top-level itself when it is a tooltip; the backend is told of each one.
// Callers hold the tree lock.
void hideTooltipsOver(const Window& opened) {
    HWND top = opened.id;
    for (auto x = window(opened.parent); x; x = window(x->parent)) top = x->id;
    for (HWND t : topList()) {
        auto tip = window(t);
        if (!tip || !isTooltip(*tip) || !tip->visible || tip->owner == opened.id || tip->id == top) continue;
        tip->visible = false;
        syncNative(*tip);
    }
}

// Child windows have no native window, so only top-levels reach the backend, and nothing does
// before initialize.
void syncNative(const Window& w) {
    if (w.parent == 0 && backend()) backend()->updateNative(w.id, nativeOf(w));
}

// Gives the window pictures of the new size, keeping the old content at the top left.
void resizeImages(Window& w, int32_t cx, int32_t cy) {
    cx = std::max(cx, 1);
    cy = std::max(cy, 1);
    if (w.backing && w.backing->width == cx && w.backing->height == cy) return;
    auto nb = gdi::makeSurface(cx, cy, 32, true);
    auto ns = gdi::makeSurface(cx, cy, 32, true);
    if (!nb || !ns) return;
    if (w.backing) {
        Rect all{0, 0, w.backing->width, w.backing->height};
        gdi::copySurface(*nb, 0, 0, *w.backing, all);
        gdi::copySurface(*ns, 0, 0, *w.screen, all);
    }
    w.backing = nb;
    w.screen = ns;
    if (w.backingDc) gdi::setDCSurface(w.backingDc, nb);
    if (w.screenDc) gdi::setDCSurface(w.screenDc, ns);
}

// The parent must still be in the table when the window is a child.
void removeFromParentList(Window& w) {
    auto& list = w.parent ? window(w.parent)->children : topList();
    list.erase(std::remove(list.begin(), list.end(), w.id), list.end());
}

// A child whose parent is gone gets a shared empty list.
std::vector<HWND>& siblingList(const Window& w) {
    static std::vector<HWND> none;
    if (!w.parent) return topList();
    auto p = window(w.parent);
    return p ? p->children : none;
}

// (ox, oy) is the window's place in the frame and `clip` is in frame coordinates. Only the part
// inside the window, and inside its region when it has one, is copied from the screen picture.
// Children are composed within that part, in list order, so later children land on top and none
// draws outside its parent.
void composeInto(gdi::Surface& frame, const Window& w, int32_t ox, int32_t oy, const Rect& clip) {
    Rect area = gdi::intersect(clip, Rect{ox, oy, ox + w.rect.width(), oy + w.rect.height()});
    if (area.empty()) return;
    Rect src{0, 0, w.screen->width, w.screen->height};
    if (w.region) {
        for (const Rect& r : *w.region) {
            Rect rc = gdi::intersect(area, Rect{ox + r.left, oy + r.top, ox + r.right, oy + r.bottom});
            if (!rc.empty()) gdi::copySurface(frame, ox, oy, *w.screen, src, &rc);
        }
    } else {
        gdi::copySurface(frame, ox, oy, *w.screen, src, &area);
    }
    for (HWND c : w.children) {
        auto cw = window(c);
        if (!cw || !cw->visible) continue;
        composeInto(frame, *cw, ox + cw->rect.left, oy + cw->rect.top, area);
    }
}

}  // namespace

// Takes the tree lock around hideTooltipsOver; an unknown handle hides nothing.
void hideTooltipsBelow(HWND opened) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    if (auto w = window(opened)) hideTooltipsOver(*w);
}

// Hides every shown tooltip, whoever owns it.
void hideTooltipsOnPress() {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    for (HWND t : topList()) {
        auto tip = window(t);
        if (!tip || !isTooltip(*tip) || !tip->visible) continue;
        tip->visible = false;
        syncNative(*tip);
    }
}

// Runs only when a paint was asked for since the last call; the flag is cleared first, so a
// request made while painting sets it again for the next pass. Handles are gathered under the lock
// and painted after it, so window procedures run unlocked. The walk stops at hidden windows, so
// children of a hidden parent wait until it shows, and only windows of queue `q` are painted.
void paintPending(const std::shared_ptr<Queue>& q) {
    if (!q->paintAsked.exchange(false, std::memory_order_acq_rel)) return;
    std::vector<HWND> todo;
    {
        std::lock_guard<std::recursive_mutex> g(treeLock());
        std::function<void(HWND)> walk = [&](HWND h) {
            auto w = window(h);
            if (!w || !w->visible) return;
            if (w->queue == q && !w->invalid.empty()) todo.push_back(h);
            for (HWND c : w->children) walk(c);
        };
        for (HWND t : topList()) walk(t);
    }
    for (HWND h : todo) updateWindow(h);
}

namespace {

// Zeroes four bytes per pixel of `r`, clipped to the frame, so parts no window covers, such as
// gaps in a region, come out black instead of keeping old pixels.
void clearArea(gdi::Surface& f, const Rect& r) {
    const Rect c = gdi::intersect(r, Rect{0, 0, f.width, f.height});
    if (c.empty()) return;
    for (int32_t y = c.top; y < c.bottom; ++y)
        std::memset(f.row(y) + static_cast<size_t>(c.left) * 4, 0, static_cast<size_t>(c.width()) * 4);
}

// The next frame of a top-level: the last one with the changed areas composed again. Drawn
// over in place when nothing else holds the last frame (a backend or a caller may keep it
// for reading); else the frame before is brought up to date, or a fresh one starts as a copy
// of the last. Sets `all` when the whole frame was composed. Under the tree lock.
gdi::SurfacePtr composeChanges(Window& w, std::vector<Rect>& changed, bool& all) {
    const int32_t cw = std::max(w.rect.width(), 1), ch = std::max(w.rect.height(), 1);
    const Rect whole{0, 0, cw, ch};
    const auto fits = [&](const gdi::SurfacePtr& s) { return s && s->width == cw && s->height == ch; };
    // A frame of another size, or none, forces a whole composition.
    if (!fits(w.frame)) all = true;
    if (all) changed.assign(1, whole);
    gdi::SurfacePtr f;
    std::vector<Rect> areas = changed;
    bool drawAll = all;
    bool cleared = false;  // a surface just made is black already
    // Drawing in place leaves the spare further behind: by every changed area, or entirely when
    // the whole frame is drawn.
    if (fits(w.frame) && w.frame.use_count() == 1) {
        f = w.frame;
        if (all) {
            w.spareAll = true;
        } else if (!w.spareAll) {
            for (const Rect& r : changed) addArea(w.spareBehind, r);
        }
    } else {
        if (fits(w.spare) && w.spare.use_count() == 1) {
            f = std::move(w.spare);
            if (w.spareAll) drawAll = true;
            else
                for (const Rect& r : w.spareBehind) addArea(areas, r);
        } else {
            f = gdi::makeSurface(cw, ch, 32, true);
            if (!f) return nullptr;
            cleared = true;
            // A fresh surface starts as a copy of the last frame, so only the changed areas need
            // drawing; with `all` the copy is skipped.
            if (!all) gdi::copySurface(*f, 0, 0, *w.frame, whole);
        }
        w.spare = std::move(w.frame);
        w.spareBehind = changed;
        w.spareAll = all;
        w.frame = f;
    }
    if (drawAll) {
        // A reused surface still holds old pixels and must be zeroed; a freshly made one is black
        // already.
        if (!cleared) std::memset(f->bits, 0, f->byteSize());
        composeInto(*f, w, 0, 0, whole);
    } else {
        for (const Rect& r : areas) {
            clearArea(*f, r);
            composeInto(*f, w, 0, 0, r);
        }
    }
    return f;
}

// How long changes waited for their frame: one debug-log line per stretch of presenting.
constexpr int64_t kFrameReportMs = 10000;
// One stretch of the report: since is its start, frames and late are counts, longestWait is the
// longest wait of a change, period the last refresh period seen, lastPass the last pump pass,
// longestGap the longest time between passes.
struct FrameReport {
    int64_t since = 0;
    int frames = 0;
    int late = 0;
    int64_t longestWait = 0;
    int64_t period = 0;
    int64_t lastPass = -1;
    int64_t longestGap = 0;  // between two passes that present
};
FrameReport& frameReport() {  // the user-interface thread's
    static FrameReport r;
    return r;
}

// Logs nothing while no frames were counted; a non-final call also waits until the stretch lasts
// 10 s. Afterwards a new stretch begins, keeping lastPass so gaps across the boundary still count.
void reportFrames(bool final) {
    FrameReport& r = frameReport();
    if (r.frames == 0) return;
    const int64_t span = sys::nowMs() - r.since;
    if (!final && span < kFrameReportMs) return;
    sys::debugLog("window layer: " + std::to_string(r.frames) + " frames in " + std::to_string(span) +
                  " ms, the longest wait of a change for its frame " + std::to_string(r.longestWait) + " ms, " +
                  std::to_string(r.late) + " frames later than 1.5 refresh periods (a period of " +
                  std::to_string(r.period) + " ms), passes up to " + std::to_string(r.longestGap) + " ms apart");
    const int64_t lastPass = r.lastPass;
    r = FrameReport{};
    r.lastPass = lastPass;
}

// Each pass of the pump on the user-interface thread.
void countPass() {
    if (!sys::debugLogEnabled()) return;
    FrameReport& r = frameReport();
    const int64_t now = sys::nowMs();
    if (r.lastPass >= 0 && r.frames > 0) r.longestGap = std::max(r.longestGap, now - r.lastPass);
    r.lastPass = now;
}

void countFrame(int64_t waited, int64_t period) {
    // When the start reached the screen, on the steady clock an outside timer can compare. The
    // start turns the debug log on after its splash is shown: the time is kept until then.
    static int64_t firstUs = -1;
    static bool firstNoted = false;
    if (firstUs < 0)
        firstUs = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    if (!sys::debugLogEnabled()) return;
    if (!firstNoted) {
        firstNoted = true;
        sys::debugLog("window layer: first frame presented at " + std::to_string(firstUs) + " us of the steady clock");
    }
    FrameReport& r = frameReport();
    if (r.frames == 0) r.since = sys::nowMs();
    ++r.frames;
    r.period = period;
    r.longestWait = std::max(r.longestWait, waited);
    if (period > 0 && 2 * waited > 3 * period) ++r.late;
    reportFrames(false);
}

}  // namespace

// For each visible top-level of the calling thread's queue that has changes and whose last frame
// is a period old, it takes the changes, composes the frame under the lock and hands it to the
// backend after the lock. A period of 0 or less means no pacing. Only the user-interface thread
// counts passes.
void presentDirty() {
    Backend* b = backend();
    if (!b) return;
    const int64_t period = b->refreshPeriodMs();
    if (currentQueue() == uiQueue()) countPass();
    for (HWND t : topLevels()) {
        auto w = window(t);
        if (!w || !w->visible || w->queue != currentQueue()) continue;
        gdi::SurfacePtr f;
        std::vector<Rect> changed;
        bool all = false;
        int64_t waited = 0;
        {
            std::lock_guard<std::recursive_mutex> g(treeLock());
            if (w->dirtySinceMs < 0) continue;
            const int64_t now = sys::nowMs();
            // At most one frame per refresh: a later change waits for the next one.
            if (period > 0 && now - w->lastPresentMs < period) continue;
            changed.swap(w->dirtyRects);
            all = w->dirtyAll;
            w->dirtyAll = false;
            waited = now - w->dirtySinceMs;
            w->dirtySinceMs = -1;
            f = composeChanges(*w, changed, all);
            // When no frame could be made, the whole window is marked again with a fresh wait, so
            // a later pass retries.
            if (!f) {
                w->dirtyAll = true;
                w->dirtySinceMs = now;
                continue;
            }
            w->lastPresentMs = now;
        }
        // A render thread's blit that lands from here on marks the window again, so the next
        // frame shows it.
        b->present(t, f, changed, all);
        countFrame(waited, period);
    }
}

// The shortest wait until some changed top-level of this thread may present: 0 when one is due,
// kInfinite when none is changed or there is no backend. With a 16 ms period, a last frame at 100
// and now 110, it gives 6.
int64_t presentDueInMs() {
    Backend* b = backend();
    if (!b) return sys::kInfinite;
    const int64_t period = b->refreshPeriodMs();
    const int64_t now = sys::nowMs();
    int64_t due = sys::kInfinite;
    std::lock_guard<std::recursive_mutex> g(treeLock());
    for (HWND t : topList()) {
        auto w = window(t);
        if (!w || !w->visible || w->queue != currentQueue() || w->dirtySinceMs < 0) continue;
        const int64_t in = std::max<int64_t>(w->lastPresentMs + period - now, 0);
        due = due == sys::kInfinite ? in : std::min(due, in);
    }
    return due;
}

// The procedure is copied under the lock and called after it, so it may destroy or change windows,
// its own too. Unknown windows give 0; windows without a procedure go to defaultProc.
intptr_t callProc(HWND h, uint32_t msg, intptr_t wp, intptr_t lp) {
    WndProc p;
    {
        auto w = window(h);
        if (!w) return 0;
        std::lock_guard<std::recursive_mutex> g(treeLock());
        p = w->proc;
    }
    if (!p) return defaultProc(h, msg, wp, lp);
    return p(h, msg, wp, lp);
}

}  // namespace detail

using namespace detail;

// A second call keeps the backend it has. Auto picks the headless screen only when YX_HEADLESS is
// exactly "1"; a display that cannot open falls back to it too, so the call always returns true.
bool initialize(BackendKind kind) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    if (backendSlot()) return true;
    if (kind == BackendKind::Auto) {
        const char* h = std::getenv("YX_HEADLESS");
        kind = h && std::strcmp(h, "1") == 0 ? BackendKind::Headless : BackendKind::Sdl;
    }
    if (kind == BackendKind::Sdl) {
        backendSlot() = makeSdlBackend();
        if (!backendSlot()) sys::debugLog("window layer: no display, using the headless screen");
    }
    if (!backendSlot()) backendSlot() = makeHeadlessBackend();
    setUiQueue(std::make_shared<Queue>());
    return true;
}

// Top-levels are destroyed first, taking their children with them. Under the lock, every sender
// still waiting on the user-interface queue is released and its posts, input and timers are
// dropped. Clearing the queue and backend lets a later initialize start anew.
void shutdown() {
    reportFrames(true);
    for (HWND t : topLevels()) destroyWindow(t);
    closeFullScreen();
    std::lock_guard<std::recursive_mutex> g(treeLock());
    if (auto q = uiQueueSlot()) {
        std::lock_guard<std::mutex> qg(q->m);
        for (auto& s : q->sent) s->done.set();
        q->sent.clear();
        q->posted.clear();
        q->input.clear();
        q->timers.clear();
    }
    resetInputState();
    resetDialogs();
    backendSlot() = scaledScreen(std::move(backendSlot()), 1.0);
    backendSlot().reset();
    setUiQueue(nullptr);
    clearQuit();
}

bool initialized() { return backend() != nullptr; }
const char* backendName() { return backend() ? backend()->name() : "none"; }
bool isHeadless() { return !backend() || backend()->headless(); }

// Makes the layer on first use. A right or bottom edge before its left or top gives zero size. The
// pictures are made before the lock; 0 is returned when they cannot be made, the parent is unknown
// or the table is full. The window belongs to the calling thread's queue.
HWND createWindow(const CreateParams& p) {
    if (!backend()) initialize();
    auto w = std::make_shared<Window>();
    w->rect = p.rect;
    if (w->rect.right < w->rect.left) w->rect.right = w->rect.left;
    if (w->rect.bottom < w->rect.top) w->rect.bottom = w->rect.top;
    w->style = p.style;
    w->exStyle = p.exStyle;
    w->caption = p.caption;
    w->className = p.className;
    w->proc = p.proc;
    w->queue = currentQueue();
    w->visible = (p.style & WS_VISIBLE) != 0;
    w->enabled = (p.style & WS_DISABLED) == 0;
    resizeImages(*w, w->rect.width(), w->rect.height());
    if (!w->backing) return 0;
    HWND h;
    {
        std::lock_guard<std::recursive_mutex> g(treeLock());
        if (p.parent && !window(p.parent)) return 0;
        w->parent = p.parent;
        if (!p.parent) {
            // Owned by the window asked for, else by the application window of this thread.
            HWND o = p.owner ? topLevelOf(p.owner) : g_applicationWindow.load(std::memory_order_acquire);
            // An owner on another thread's queue is not kept.
            if (auto ow = window(o); ow && ow->queue == w->queue) w->owner = o;
        }
        h = windows().add(w);
        if (!h) return 0;
        w->id = h;
        setPostBox(h, &w->queue->box);
        w->backingDc = gdi::createSurfaceDC(w->backing);
        // Each drawing on the screen DC marks its area dirty, so frames follow what is drawn.
        w->screenDc = gdi::createWindowDC(w->screen, [h](const Rect& drawn) { markDirty(h, &drawn); });
        // Both filled alike: a copy would read the backing's megabytes again. The pictures
        // were just made, black.
        if (p.background != gdi::rgb(0, 0, 0)) {
            gdi::fillSolid(w->backingDc, {0, 0, w->backing->width, w->backing->height}, p.background);
            gdi::fillSolid(w->screenDc, {0, 0, w->screen->width, w->screen->height}, p.background);
        }
        // Pushed at the end, so the new window is on top of its siblings.
        siblingList(*w).push_back(h);
        if (w->visible && coversTooltips(*w)) hideTooltipsOver(*w);
        if (!p.parent) backend()->createNative(h, nativeOf(*w));
    }
    // WM_CREATE runs after the lock, then the whole window is invalidated and marked, so the first
    // paint and frame follow.
    callProc(h, WM_CREATE, 0, 0);
    invalidateRect(h);
    markDirty(h);
    return h;
}

// Focus is read before teardown, since the handle is gone afterwards. WM_DESTROY reaches the
// window before its children are destroyed, from a copy of the child list.
bool destroyWindow(HWND h) {
    auto w = window(h);
    if (!w) return false;
    const bool hadFocus = !w->parent && (foregroundWindow() == h || topLevelOf(getFocus()) == h);
    const HWND owner = w->owner;
    callProc(h, WM_DESTROY, 0, 0);
    for (HWND c : children(h)) destroyWindow(c);
    {
        std::lock_guard<std::recursive_mutex> g(treeLock());
        // A nested call from WM_DESTROY or a child's procedure may have finished it already; then
        // this call returns false.
        if (w->destroyed) return false;
        removeFromParentList(*w);
        w->destroyed = true;
        // A child's area in its parent is composed again; a top-level's native window goes.
        if (w->parent) markDirty(w->parent);
        else if (backend()) backend()->destroyNative(h);
        // The windows it owned belong to nobody now.
        for (HWND t : topList())
            if (auto o = window(t); o && o->owner == h) o->owner = 0;
        // Clears the application window only when it is this one.
        HWND app = h;
        g_applicationWindow.compare_exchange_strong(app, 0);
        gdi::deleteDC(w->backingDc);
        gdi::deleteDC(w->screenDc);
        // Holders of the record no longer reach the procedure, and posts find no box.
        w->proc = nullptr;
        setPostBox(h, nullptr);
        windows().remove(h);
    }
    // The layer's other tables are cleared after the lock; senders waiting on this window are
    // released, and focus passes to the owner when this top-level had it.
    forgetWindow(h);
    dropTimers(h);
    completeSentTo(h);
    if (hadFocus) handFocusOn(h, owner);
    return true;
}

bool isWindow(HWND w) { return window(w) != nullptr; }

void setProc(HWND h, WndProc proc) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    if (auto w = window(h)) w->proc = std::move(proc);
}

HWND getParent(HWND h) {
    auto w = window(h);
    return w ? w->parent : 0;
}

// 0 for an unknown handle, and also when a missing parent breaks the chain.
HWND topLevelOf(HWND h) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    while (w && w->parent) w = window(w->parent);
    return w ? w->id : 0;
}

// `np` 0 makes a top-level. Walking up from `np` refuses to make a window its own ancestor.
// Returns the old parent, which is 0 both on failure and for a former top-level.
HWND setParent(HWND h, HWND np) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w || (np && !window(np))) return 0;
    for (HWND a = np; a; a = getParent(a))
        if (a == h) return 0;  // no cycles
    HWND old = w->parent;
    if (old == np) return old;
    // The old parent is marked before the window leaves it, while the window's place still counts.
    if (old) markDirty(old);
    removeFromParentList(*w);
    // A top-level becoming a child loses its native window; a child becoming a top-level gets one.
    if (!old && backend()) backend()->destroyNative(h);
    w->parent = np;
    if (np) {
        w->style = (w->style | WS_CHILD) & ~WS_POPUP;
    } else {
        w->style &= ~WS_CHILD;
        backend()->createNative(h, nativeOf(*w));
    }
    siblingList(*w).push_back(h);  // on top of its new siblings
    invalidateRect(h);
    markDirty(h);
    return old ? old : 0;
}

std::vector<HWND> children(HWND h) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    return w ? w->children : std::vector<HWND>{};
}

HWND getOwner(HWND h) {
    auto w = window(h);
    return w ? w->owner : 0;
}

// Only top-levels take owners, and the owner is resolved to its top-level. It is refused when
// unknown or when it is already below `h` in the owner chain; 0 clears the owner.
bool setOwner(HWND h, HWND owner) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w || w->parent) return false;
    const HWND o = owner ? topLevelOf(owner) : 0;
    if (owner && (!o || ownedBy(o, h))) return false;  // no cycles
    w->owner = o;
    syncNative(*w);
    return true;
}

// A child or an unknown handle clears the application window.
void setApplicationWindow(HWND h) {
    auto w = window(h);
    g_applicationWindow.store(w && !w->parent ? h : 0, std::memory_order_release);
}

// 0 when the stored window no longer exists.
HWND applicationWindow() {
    const HWND a = g_applicationWindow.load(std::memory_order_acquire);
    return isWindow(a) ? a : 0;
}

// SWP_NOMOVE keeps the place and SWP_NOSIZE the size; a move shifts both edges so the size stays.
// Negative sizes become zero.
bool setWindowPos(HWND h, HWND after, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
    bool moved = false, sized = false;
    {
        std::lock_guard<std::recursive_mutex> g(treeLock());
        auto w = window(h);
        if (!w) return false;
        Rect r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            r.right = x + r.width();
            r.bottom = y + r.height();
            r.left = x;
            r.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(cx, 0);
            r.bottom = r.top + std::max(cy, 0);
        }
        moved = r.left != w->rect.left || r.top != w->rect.top;
        sized = r.width() != w->rect.width() || r.height() != w->rect.height();
        const bool wasVisible = w->visible;
        const Rect was = w->rect;
        const uint32_t exStyleWas = w->exStyle;
        bool restacked = false;
        // The sibling list runs bottom to top: HWND_BOTTOM goes first; HWND_TOP, HWND_TOPMOST and
        // HWND_NOTOPMOST go last. Another handle places the window just below it, and one not in
        // the list puts it on top.
        if (!(flags & SWP_NOZORDER)) {
            auto& list = siblingList(*w);
            const auto before = std::find(list.begin(), list.end(), h) - list.begin();
            list.erase(std::remove(list.begin(), list.end(), h), list.end());
            if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
            if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
            if (after == HWND_BOTTOM) {
                list.insert(list.begin(), h);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                list.push_back(h);
            } else {
                auto it = std::find(list.begin(), list.end(), after);
                list.insert(it, h);  // just below `after`
            }
            // Compared by index: in [a, b, h], HWND_TOP leaves h at index 2, so nothing is
            // restacked.
            restacked = std::find(list.begin(), list.end(), h) - list.begin() != before;
        }
        if (flags & SWP_SHOWWINDOW) w->visible = true;
        if (flags & SWP_HIDEWINDOW) w->visible = false;
        // A tooltip shown, moved or resized onto a covering window stays hidden.
        if (isTooltip(*w) && w->visible && ((flags & SWP_SHOWWINDOW) || moved || sized) && tooltipCovered(*w, r))
            w->visible = false;
        if (w->visible && !wasVisible && coversTooltips(*w)) hideTooltipsOver(*w);
        const bool shown = w->visible != wasVisible;
        // An area invalidated while it was hidden is painted now that it shows.
        if (shown && w->visible && w->queue) w->queue->paintAsked.store(true, std::memory_order_release);
        // A child's old and new places are composed again; a top-level's own frame changes
        // only with its size or when it is shown (the display moves and stacks it).
        if (w->parent && (moved || sized || restacked || shown)) {
            // markDirty reads the window's rect, so the old place is marked with the old rect,
            // then the new place with the new one.
            w->rect = was;
            markDirty(h);
            w->rect = r;
            markDirty(h);
        } else if (!w->parent && (sized || (shown && w->visible))) {
            w->rect = r;
            markDirty(h);
        }
        w->rect = r;
        // The pictures follow the new rect after it is set.
        if (sized) resizeImages(*w, r.width(), r.height());
        // A call that changes nothing (the main loop keeps the tooltip on top each pass) tells
        // the display nothing.
        if (moved || sized || restacked || shown || w->exStyle != exStyleWas) syncNative(*w);
    }
    // WM_MOVE and WM_SIZE go out after the lock; lParam packs (left, top) and (width, height).
    if (moved) {
        auto w = window(h);
        callProc(h, WM_MOVE, 0, makePointParam(w->rect.left, w->rect.top));
    }
    if (sized) {
        auto w = window(h);
        callProc(h, WM_SIZE, 0, makePointParam(w->rect.width(), w->rect.height()));
        // After a size change the whole window is painted again.
        invalidateRect(h);
    }
    return true;
}

bool moveWindow(HWND h, int32_t x, int32_t y, int32_t cx, int32_t cy, bool repaint) {
    // Keeps the stacking and changes place and size only.
    bool ok = setWindowPos(h, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (ok && repaint) invalidateRect(h);
    return ok;
}

// Any command but SW_HIDE shows. Each call sets minimized and maximized anew, so SW_SHOW clears
// both. Returns the visibility before the call.
bool showWindow(HWND h, int cmd) {
    bool was, topLevel;
    HWND owner;
    {
        std::lock_guard<std::recursive_mutex> g(treeLock());
        auto w = window(h);
        if (!w) return false;
        was = w->visible;
        topLevel = !w->parent;
        owner = w->owner;
        w->visible = cmd != SW_HIDE;
        if (w->visible && !was && isTooltip(*w) && tooltipCovered(*w, w->rect)) w->visible = false;
        if (w->visible && !was && coversTooltips(*w)) hideTooltipsOver(*w);
        w->minimized = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED;
        w->maximized = cmd == SW_MAXIMIZE;
        // A maximized top-level takes the whole screen from (0,0) and pictures of its size.
        if (w->maximized && !w->parent) {
            gdi::Size s = screenSize();
            w->rect = {0, 0, s.cx, s.cy};
            resizeImages(*w, s.cx, s.cy);
        }
        markDirty(h);
        syncNative(*w);
    }
    // WM_SHOWWINDOW goes out only when the asked visibility differs from the old; wParam is 1 for
    // show.
    if (was != (cmd != SW_HIDE)) callProc(h, WM_SHOWWINDOW, cmd != SW_HIDE, 0);
    if (cmd != SW_HIDE) invalidateRect(h);
    // Hiding the top-level that is foreground or holds the focus passes it on to the owner.
    if (topLevel && was && cmd == SW_HIDE && (foregroundWindow() == h || topLevelOf(getFocus()) == h))
        handFocusOn(h, owner);
    // A window that is the foreground window before it shows comes to the top as it shows.
    if (topLevel && !was && cmd != SW_HIDE && foregroundWindow() == h && backend() && !(getExStyle(h) & WS_EX_NOACTIVATE))
        backend()->activate(h);
    return was;
}

// True only when the window and every ancestor up to its top-level are visible; a chain broken by
// a missing parent gives false.
bool isVisible(HWND h) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    for (auto w = window(h); w; w = window(w->parent)) {
        if (!w->visible) return false;
        if (!w->parent) return true;
    }
    return false;
}

bool isMinimized(HWND h) {
    auto w = window(h);
    return w && w->minimized;
}
bool isMaximized(HWND h) {
    auto w = window(h);
    return w && w->maximized;
}

// Returns the old disabled state: enabling a disabled window returns true.
bool enableWindow(HWND h, bool enable) {
    auto w = window(h);
    if (!w) return false;
    bool wasDisabled = !w->enabled;
    w->enabled = enable;
    invalidateRect(h);
    return wasDisabled;
}
bool isEnabled(HWND h) {
    auto w = window(h);
    return w && w->enabled;
}

// A top-level's rect is in screen coordinates already; a child's place is added to its parent's
// screen origin.
Rect windowRect(HWND h) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w) return {};
    Point o = clientToScreen(w->parent, {w->rect.left, w->rect.top});
    if (!w->parent) o = {w->rect.left, w->rect.top};
    return {o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()};
}

Rect clientRect(HWND h) {
    auto w = window(h);
    return w ? Rect{0, 0, w->rect.width(), w->rect.height()} : Rect{};
}

// Adds the left and top of the window and each ancestor: for a child at (10,20) in a top-level at
// (100,50), (1,1) becomes (111,71). Handle 0 leaves the point as it is.
Point clientToScreen(HWND h, Point p) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    for (auto w = window(h); w; w = window(w->parent)) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

Point screenToClient(HWND h, Point p) {
    Point o = clientToScreen(h, {0, 0});
    return {p.x - o.x, p.y - o.y};
}

// Hidden windows and their subtrees are passed over; disabled windows can still be found.
HWND windowFromPoint(Point s) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto inside = [](const Window& w, Point local) {
        if (local.x < 0 || local.y < 0 || local.x >= w.rect.width() || local.y >= w.rect.height()) return false;
        if (!w.region) return true;
        for (const Rect& r : *w.region)
            if (local.x >= r.left && local.y >= r.top && local.x < r.right && local.y < r.bottom) return true;
        return false;
    };
    auto tops = topList();
    // A stable partition puts windows without WS_EX_TOPMOST first, keeping the stacking within
    // each group, so topmost windows are checked first from the end.
    std::stable_partition(tops.begin(), tops.end(), [](HWND t) { return !(window(t)->exStyle & WS_EX_TOPMOST); });
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        auto w = window(*it);
        // A tooltip is transparent to the mouse: what lies under it gets the press.
        if (!w || !w->visible || w->minimized || isTooltip(*w)) continue;
        Point local{s.x - w->rect.left, s.y - w->rect.top};
        if (!inside(*w, local)) continue;
        // Descend to the topmost visible child under the point.
        for (bool found = true; found;) {
            found = false;
            for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) {
                auto cw = window(*c);
                if (!cw || !cw->visible) continue;
                Point cl{local.x - cw->rect.left, local.y - cw->rect.top};
                if (inside(*cw, cl)) {
                    w = cw;
                    local = cl;
                    found = true;
                    break;
                }
            }
        }
        return w->id;
    }
    return 0;
}

uint32_t getStyle(HWND h) {
    auto w = window(h);
    return w ? w->style : 0;
}

// A window becomes visible when the new style has WS_VISIBLE, and stays visible when it was shown
// while its old style lacked the bit. Clearing WS_VISIBLE from a style that had it hides the
// window.
uint32_t setStyle(HWND h, uint32_t style) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w) return 0;
    uint32_t old = std::exchange(w->style, style);
    w->visible = (style & WS_VISIBLE) != 0 || (w->visible && !(old & WS_VISIBLE));
    syncNative(*w);
    markDirty(h);
    return old;
}

uint32_t getExStyle(HWND h) {
    auto w = window(h);
    return w ? w->exStyle : 0;
}

bool setCaption(HWND h, std::string_view text) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w) return false;
    w->caption = std::string(text);
    syncNative(*w);
    invalidateRect(h);
    return true;
}

std::string getCaption(HWND h) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    return w ? w->caption : std::string();
}

std::string className(HWND h) {
    auto w = window(h);
    return w ? w->className : std::string();
}

// nullopt means the whole rectangle; the region's rectangles are in window coordinates and govern
// both composition and hit testing. The parent is marked whole as well.
bool setWindowRegion(HWND h, std::optional<std::vector<Rect>> region) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w) return false;
    w->region = std::move(region);
    markDirty(h);
    if (w->parent) markDirty(w->parent);
    return true;
}

std::optional<std::vector<Rect>> windowRegion(HWND h) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    return w ? w->region : std::nullopt;
}

void setUserData(HWND h, intptr_t v) {
    if (auto w = window(h)) w->userData = v;
}
intptr_t userData(HWND h) {
    auto w = window(h);
    return w ? w->userData : 0;
}
void setKeyPreview(HWND h, bool on) {
    if (auto w = window(h)) w->keyPreview = on;
}

// 1024 by 768 when there is no backend.
gdi::Size screenSize() { return backend() ? backend()->screenSize() : gdi::Size{1024, 768}; }

void setScreenScale(double scale) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    // Nothing happens without a backend, at an unchanged scale or for scales below 1.0; the !(>=)
    // form turns away NaN too.
    if (!backendSlot() || !(scale >= 1.0) || scale == screenScale()) return;
    backendSlot() = scaledScreen(std::move(backendSlot()), scale);
    // The windows shown so far take their places on the display anew and show whole frames.
    for (HWND t : topList())
        if (auto w = window(t)) {
            syncNative(*w);
            markDirty(t);
        }
}
// Every picture the layer makes is 32 bits per pixel.
int colorDepth() { return 32; }

// ---- painting ----

gdi::HDC backingDC(HWND h) {
    auto w = window(h);
    return w ? w->backingDc : 0;
}
gdi::HDC screenDC(HWND h) {
    auto w = window(h);
    return w ? w->screenDc : 0;
}
// A persistent window draws into its backing, which the default WM_PAINT copies to the screen; any
// other draws straight onto the screen DC, marking its frame as it goes.
gdi::HDC getDC(HWND h) {
    auto w = window(h);
    return w ? (w->persistent ? w->backingDc : w->screenDc) : 0;
}
void setPersistent(HWND h, bool on) {
    if (auto w = window(h)) w->persistent = on;
}
bool isPersistent(HWND h) {
    auto w = window(h);
    return w && w->persistent;
}

// The invalid area is one bounding rectangle: {0,0,10,10} and then {20,20,30,30} give {0,0,30,30}.
// Null `r` means the whole window. The queue's flag is set and its thread woken, so paintPending
// paints it.
bool invalidateRect(HWND h, const Rect* r) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w) return false;
    Rect all{0, 0, w->rect.width(), w->rect.height()};
    w->invalid = gdi::unite(w->invalid, r ? gdi::intersect(*r, all) : all);
    if (!w->invalid.empty() && w->queue) {
        w->queue->paintAsked.store(true, std::memory_order_release);
        w->queue->signal();
    }
    return true;
}

// Only an `r` covering the whole invalid area clears it; validating part of it keeps all of it.
bool validateRect(HWND h, const Rect* r) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(h);
    if (!w) return false;
    if (!r || (r->left <= w->invalid.left && r->top <= w->invalid.top && r->right >= w->invalid.right &&
               r->bottom >= w->invalid.bottom))
        w->invalid = {};
    return true;
}

std::optional<Rect> invalidArea(HWND h) {
    auto w = window(h);
    if (!w || w->invalid.empty()) return std::nullopt;
    return w->invalid;
}

// WM_PAINT is called directly, not queued. Validating afterwards clears the area even when the
// procedure did not; then visible children with invalid areas are painted the same way, down the
// tree.
bool updateWindow(HWND h) {
    auto w = window(h);
    if (!w) return false;
    if (!w->invalid.empty()) {
        callProc(h, WM_PAINT, 0, 0);
        validateRect(h, nullptr);  // as the end of painting does
    }
    for (HWND c : children(h)) {
        auto cw = window(c);
        if (cw && cw->visible && !cw->invalid.empty()) updateWindow(c);
    }
    return true;
}

bool refresh(HWND h) {
    invalidateRect(h);
    return updateWindow(h);
}

// Fills only the backing; the screen gets the colour when WM_PAINT copies it after the
// invalidation.
void setBackColor(HWND h, gdi::ColorRef c) {
    auto w = window(h);
    if (!w) return;
    gdi::fillSolid(w->backingDc, {0, 0, w->backing->width, w->backing->height}, c);
    invalidateRect(h);
}

// A fresh surface with the whole tree composed, apart from the frames presentDirty keeps.
gdi::SurfacePtr composeFrame(HWND top) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(top);
    if (!w) return nullptr;
    int32_t cw = std::max(w->rect.width(), 1), ch = std::max(w->rect.height(), 1);
    gdi::SurfacePtr f = gdi::makeSurface(cw, ch, 32, true);
    if (!f) return nullptr;
    composeInto(*f, *w, 0, 0, Rect{0, 0, cw, ch});
    return f;
}

gdi::SurfacePtr screenshot(HWND top) { return backend() ? backend()->screenshot(top) : nullptr; }

// True while a visible top-level has changes not yet presented.
bool framePending(HWND top) {
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(top);
    return w && w->visible && w->dirtySinceMs >= 0;
}

// Also false while changes wait for a frame.
bool shownOnScreen(HWND top) {
    Backend* b = backend();
    return b && isVisible(top) && b->onScreen(top) && !framePending(top);
}

int64_t refreshPeriodMs() {
    Backend* b = backend();
    return b ? std::max<int64_t>(b->refreshPeriodMs(), 0) : 0;
}

// True when there is no pacing or the window is unknown.
bool frameDueNow(HWND h) {
    Backend* b = backend();
    const int64_t period = b ? b->refreshPeriodMs() : 0;
    if (period <= 0) return true;
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(topLevelOf(h));
    return !w || sys::nowMs() - w->lastPresentMs >= period;
}

// 0 when there is no pacing or the window is unknown.
int64_t frameDueInMs(HWND h) {
    Backend* b = backend();
    const int64_t period = b ? b->refreshPeriodMs() : 0;
    if (period <= 0) return 0;
    std::lock_guard<std::recursive_mutex> g(treeLock());
    auto w = window(topLevelOf(h));
    return w ? std::max<int64_t>(w->lastPresentMs + period - sys::nowMs(), 0) : 0;
}

// WM_PAINT copies the invalid area, or the whole window when none is invalid, from backing to
// screen, clears it and marks the area dirty. WM_CLOSE destroys the window; every other message
// gives 0.
intptr_t defaultProc(HWND h, uint32_t msg, intptr_t, intptr_t) {
    switch (msg) {
        case WM_PAINT: {
            std::lock_guard<std::recursive_mutex> g(treeLock());
            auto w = window(h);
            if (!w) return 0;
            Rect r = w->invalid.empty() ? Rect{0, 0, w->backing->width, w->backing->height} : w->invalid;
            gdi::copySurface(*w->screen, r.left, r.top, *w->backing, r);
            w->invalid = {};
            markDirty(h, &r);
            return 0;
        }
        case WM_CLOSE: destroyWindow(h); return 0;
        default: return 0;
    }
}

}  // namespace yx::gui
