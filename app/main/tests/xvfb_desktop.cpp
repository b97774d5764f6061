/*
 * Drives a real X display for desktop tests: a private Xlib connection lists the window manager's
 * clients, the active window and unmanaged popups and grabs the screen, xdotool sends input, and
 * shots are compared pixel by pixel. UiProbe lets the driver thread run jobs on the program's GUI
 * thread through the timer of a hidden window: run queues a job and waits until serve counts it,
 * while post queues jobs that are run but never waited for. DesktopRun::ready checks what a run
 * needs, then run starts the staged program with the SDL layer and runs the driver on a second
 * thread. The probe starts before the program's start and stops after its run; when the driver
 * returns, a quit is posted.
 */
#include "app/main/tests/xvfb_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/ui/start/start_context.h"
#include "platform/sys/tests/eventually.h"

// Handed to posix_spawnp so xdotool gets this process's environment, DISPLAY included.
extern char** environ;

namespace yx::app::testing::desktop {
namespace {

namespace fs = std::filesystem;

// The window proc compares the timer id with this one, so any other timer on the probe window goes
// to the default proc.
constexpr uintptr_t kProbeTimer = 0x7D51;
constexpr uint32_t kProbeMs = 15;

::Display* dpy(void* d) { return static_cast<::Display*>(d); }

// Reads a window-typed property of at most 4096 items; it returns empty when the atom does not
// exist, the read fails or the format is not 32. Xlib hands back format-32 items as longs, hence
// unsigned long.
std::vector<unsigned long> windowList(::Display* d, ::Window w, const char* property) {
    std::vector<unsigned long> out;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True asks only for an existing atom, so a property that no one ever set gives None and not a
    // new atom.
    const Atom a = XInternAtom(d, property, True);
    if (a == None) return out;
    if (XGetWindowProperty(d, w, a, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success && data) {
        if (format == 32) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            out.assign(ids, ids + count);
        }
        XFree(data);
    }
    return out;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME through XFetchName; it is empty when
// neither is set.
std::string windowName(::Display* d, ::Window w) {
    std::string name;
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
        name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(d, w, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

// The size comes from the attributes and the origin from translating the window's (0,0) to root
// coordinates; a window at (100,50) that is 300x200 gives {100,50,400,250}. A failed query gives
// an empty rect.
gdi::Rect screenRect(::Display* d, ::Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return {};
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, x + a.width, y + a.height};
}

// A non-empty environment value overrides the folder built in at compile time.
fs::path shotFolder() {
    if (const char* out = std::getenv("YX_DESKTOP_SHOTS"); out && *out) return out;
    return YX_DESKTOP_SHOTS;
}

}  // namespace

// An empty shot writes nothing, and a folder that cannot be made is ignored here, so the PNG write
// fails quietly. Rows are copied one at a time because cairo's stride may be wider than width
// times four.
void Shot::save(const std::string& name) const {
    if (empty()) return;
    std::error_code ec;
    fs::create_directories(shotFolder(), ec);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo requires a flush before its pixel data is touched directly, and mark_dirty once the
    // touching is done.
    cairo_surface_flush(s);
    auto* bits = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width,
                    reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * stride));
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (shotFolder() / (name + ".png")).c_str());
    cairo_surface_destroy(s);
}

// The rect is clipped to the size both shots share; if a 10x10 rect holds 25 differing pixels the
// result is 0.75, and an empty clip gives 0.
double sameShare(const Shot& a, const Shot& b, gdi::Rect r) {
    r = gdi::intersect(r, gdi::Rect{0, 0, std::min(a.width, b.width), std::min(a.height, b.height)});
    if (r.empty()) return 0;
    int64_t same = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) same += a.at(x, y) == b.at(x, y);
    return static_cast<double>(same) / (static_cast<double>(r.width()) * r.height());
}

// Lit means any nonzero colour in the low 24 bits, so pure black alone counts as dark.
double litShare(const Shot& s, gdi::Rect r) {
    r = gdi::intersect(r, gdi::Rect{0, 0, s.width, s.height});
    if (r.empty()) return 0;
    int64_t lit = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) lit += (s.at(x, y) & 0xFFFFFF) != 0;
    return static_cast<double>(lit) / (static_cast<double>(r.width()) * r.height());
}

namespace {
// A window listed a moment ago may be gone when it is asked about: the driver's requests on
// such a window fail quietly instead of ending the process (Xlib's default handler exits).
int ignoreGoneWindows(::Display*, XErrorEvent*) { return 0; }
}  // namespace

// XSetErrorHandler sets one handler for the whole process, not only for this connection.
Desk::Desk() : display_(XOpenDisplay(nullptr)) {
    if (display_) XSetErrorHandler(ignoreGoneWindows);
}
Desk::~Desk() {
    if (display_) XCloseDisplay(dpy(display_));
}

// Clients come in the stacking order the window manager reports; transientFor is filled only when
// the window carries the hint.
std::vector<Client> Desk::clients() {
    std::vector<Client> out;
    if (!display_) return out;
    ::Display* d = dpy(display_);
    for (unsigned long id : windowList(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING")) {
        Client c;
        c.id = id;
        c.name = windowName(d, id);
        c.rect = screenRect(d, id);
        ::Window owner = 0;
        if (XGetTransientForHint(d, id, &owner)) c.transientFor = owner;
        out.push_back(c);
    }
    return out;
}

// 0 when there is no display or no active window is set.
unsigned long Desk::active() {
    if (!display_) return 0;
    ::Display* d = dpy(display_);
    const std::vector<unsigned long> a = windowList(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
    return a.empty() ? 0 : a.front();
}

// Takes the root's override-redirect children (windows the manager does not manage, such as menus)
// that are viewable, larger than 4x4 and not wholly past the top or left edge; a 100-wide window
// at x = -100 is left out.
std::vector<gdi::Rect> Desk::popups() {
    std::vector<gdi::Rect> out;
    if (!display_) return out;
    ::Display* d = dpy(display_);
    ::Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a)) continue;
        if (a.override_redirect && a.map_state == IsViewable && a.width > 4 && a.height > 4 && a.x > -a.width && a.y > -a.height)
            out.push_back({a.x, a.y, a.x + a.width, a.y + a.height});
    }
    if (children) XFree(children);
    return out;
}

// Grabs the whole root window, one XGetPixel per pixel with each value masked to 24 bits; on any
// failure the shot stays empty.
Shot Desk::shot() {
    Shot s;
    if (!display_) return s;
    ::Display* d = dpy(display_);
    const ::Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, root, &a)) return s;
    XImage* img = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return s;
    s.width = a.width;
    s.height = a.height;
    s.pixels.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
    XDestroyImage(img);
    return s;
}

// Uses a connection of its own and counts a manager as running when the root has the
// _NET_SUPPORTING_WM_CHECK window set.
bool windowManagerRunning() {
    ::Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const bool running = !windowList(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").empty();
    XCloseDisplay(d);
    return running;
}

// argv points into all, which lives until the spawn is done; the call is true only when xdotool is
// found through PATH and exits with 0.
bool xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A single xdotool call moves the pointer and then clicks, so nothing can move the pointer between
// the two.
bool click(gui::Point at, int button) {
    return xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", std::to_string(button)});
}

bool key(const std::string& keys) { return xdotool({"key", keys}); }

// Runs on the GUI thread: the 1x1 popup is never shown, and its timer calls serve every kProbeMs.
void UiProbe::start() {
    gui::CreateParams p;
    p.rect = {0, 0, 1, 1};
    p.style = gui::WS_POPUP;  // never shown
    p.className = "YxTestProbe";
    p.proc = [this](gui::HWND h, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == gui::WM_TIMER && static_cast<uintptr_t>(wp) == kProbeTimer) {
            serve();
            return 0;
        }
        return gui::defaultProc(h, msg, wp, lp);
    };
    window_ = gui::createWindow(p);
    gui::setTimer(window_, kProbeTimer, kProbeMs);
    std::lock_guard<std::mutex> g(m_);
    running_ = true;
}

// Serves once more so that jobs queued late still run, then sets ended_, which wakes waiters;
// after this, run returns false and post drops its jobs.
void UiProbe::stop() {
    serve();
    if (window_ && gui::isWindow(window_)) gui::destroyWindow(window_);
    window_ = 0;
    std::lock_guard<std::mutex> g(m_);
    running_ = false;
    ended_ = true;
    done_.notify_all();
}

// Swaps both queues out under the lock, so jobs run without it and may queue further jobs. Only
// jobs from run are added to served_, because run waits on that count.
void UiProbe::serve() {
    std::deque<std::function<void()>> now, posted;
    {
        std::lock_guard<std::mutex> g(m_);
        now.swap(jobs_);
        posted.swap(posted_);
    }
    for (auto& job : now) job();
    {
        std::lock_guard<std::mutex> g(m_);
        served_ += now.size();
        done_.notify_all();
    }
    // Last and uncounted: a posted job may run a modal loop, inside which this probe serves
    // the jobs that come meanwhile.
    for (auto& job : posted) job();
}

void UiProbe::post(std::function<void()> job) {
    std::lock_guard<std::mutex> g(m_);
    if (!ended_) posted_.push_back(std::move(job));
}

// Each job gets a ticket: if queued_ was 4, mine is 5, and the wait ends once serve brings served_
// to 5. On a timeout or after stop it returns false, and a job still queued may yet run later.
bool UiProbe::run(std::function<void()> job, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> g(m_);
    if (ended_) return false;
    jobs_.push_back(std::move(job));
    const uint64_t mine = ++queued_;
    return done_.wait_for(g, bound, [&] { return served_ >= mine || ended_; }) && served_ >= mine;
}

// Sets why to the first missing need and is true only if none is missing. XInitThreads must come
// before other Xlib calls, and the static makes it run once, on the first call.
bool DesktopRun::ready(std::string& why) const {
    // The driver's connection and the window layer's live on two threads.
    static const bool threads = XInitThreads() != 0;
    if (!threads) why = "Xlib cannot be used from two threads";
    else if (!stage.staged()) why = "no stage in this build";
    else if (!stage.copied()) why = "the stage copy is incomplete";
    else if (!std::getenv("DISPLAY")) why = "no display (run through xvfb_desktop.sh)";
    else if (!windowManagerRunning()) why = "no window manager on the display";
    return why.empty();
}

// The program runs on this thread and the driver on user; join follows the program's end, which
// the quit posted after the driver helps bring about.
int DesktopRun::run(const std::function<void()>& driver, const std::vector<std::string>& extraOptions) {
    ProgramHooks hooks;
    hooks.beforeStart.subscribe([this](ui::StartContext& k) {
        program = &k;
        probe.start();
    });
    hooks.afterRun.subscribe([this](ui::StartContext&) { probe.stop(); });
    // The real window layer on the display (the program keeps a layer already started).
    gui::initialize(gui::BackendKind::Sdl);
    started = std::chrono::steady_clock::now();
    std::thread user([&] {
        driver();
        gui::postQuitMessage(0);  // as the session's end asks the program to end
    });
    const int code = stage.run(hooks, extraOptions);
    user.join();
    return code;
}

}  // namespace yx::app::testing::desktop
