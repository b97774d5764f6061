// The program on a real display with a window manager, driven as a user drives it: the
// program runs in-process on the window layer's SDL backend (under Xvfb with openbox, started
// by xvfb_desktop.sh), a driver thread moves the pointer and presses keys with xdotool,
// reads what the window manager knows (stacking order, transient owners, the active window)
// and takes screenshots of the whole screen. What the program itself knows is asked on its
// user-interface thread through a probe that also answers while a modal box runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/main/tests/program_harness.h"
#include "platform/gui/gui.h"

namespace yx::app::testing::desktop {

// The screen as the X server shows it: 0x00RRGGBB pixels, rows top-down.
struct Shot {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    bool empty() const { return pixels.empty(); }
    // Writes the shot as a PNG into the build folder's desktop_tests/ (kept for a look).
    void save(const std::string& name) const;
};
// The share of the pixels in r (clipped to both shots) that are the same in a and b.
double sameShare(const Shot& a, const Shot& b, gdi::Rect r);
// The share of the pixels in r that are not black.
double litShare(const Shot& s, gdi::Rect r);

// A top-level client window as the window manager lists it.
struct Client {
    unsigned long id = 0;
    std::string name;
    gdi::Rect rect;             // on the screen
    unsigned long transientFor = 0;
};

// The X display, over a connection of its own (used by the driver thread only).
class Desk {
  public:
    Desk();
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    bool open() const { return display_ != nullptr; }
    // The managed windows bottom to top (_NET_CLIENT_LIST_STACKING).
    std::vector<Client> clients();
    // The window with the input focus as the window manager names it (_NET_ACTIVE_WINDOW).
    unsigned long active();
    // Shown windows the window manager leaves alone (menus, tooltips), larger than a few pixels.
    std::vector<gdi::Rect> popups();
    Shot shot();

  private:
    void* display_ = nullptr;
};

// The window manager is running on the display.
bool windowManagerRunning();

// Runs xdotool with these arguments and waits for it; false when it could not run or failed.
bool xdotool(const std::vector<std::string>& args);
bool click(gui::Point at, int button = 1);
bool key(const std::string& keys);

// Jobs for the program's user-interface thread, run from a window timer there: the timer
// fires in the main loop and in every modal loop alike.
class UiProbe {
  public:
    // On the user-interface thread, once the window layer runs.
    void start();
    // On the user-interface thread, before the window layer ends.
    void stop();
    // Runs job there and returns its result; nullopt when the program did not answer in time
    // or has ended.
    template <class R>
    std::optional<R> ask(std::function<R()> job, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
        std::optional<R> result;
        if (!run([&] { result = job(); }, bound)) return std::nullopt;
        return result;
    }
    bool run(std::function<void()> job, std::chrono::milliseconds bound = std::chrono::seconds(60));
    // Queues job there without waiting for it: a job that opens a modal box, which the user
    // then answers while the probe goes on answering inside the box's loop.
    void post(std::function<void()> job);

  private:
    void serve();
    std::mutex m_;
    std::condition_variable done_;
    std::deque<std::function<void()>> jobs_, posted_;
    uint64_t queued_ = 0, served_ = 0;
    bool running_ = false, ended_ = false;
    gui::HWND window_ = 0;
};

// One run of the program on the display: a stage copy, the probe, and a driver thread that
// plays the user; the program ends when the driver returns (a quit request, as the session's
// end sends it).
class DesktopRun {
  public:
    explicit DesktopRun(Jingle jingle = Jingle::Left) : stage(StartKind::Installed, jingle) {}
    // Skips the test when there is no stage or no display; true when the run can go ahead.
    bool ready(std::string& why) const;
    // Runs the program with extra options while driver runs on its own thread; the exit code.
    int run(const std::function<void()>& driver, const std::vector<std::string>& extraOptions = {});

    StageCopy stage;
    UiProbe probe;
    ui::StartContext* program = nullptr;  // read only through the probe
    std::chrono::steady_clock::time_point started;
};

}  // namespace yx::app::testing::desktop
