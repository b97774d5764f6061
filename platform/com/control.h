// Controls: in-process objects that live on a host window. A control is windowed (it
// gets a child window of its own from the host) or windowless; the host sizes and shows
// it, routes its window's messages to it, and subscribes to its events.
//
// A control reaches the windows layer only through its ControlSite, which the hosting
// process implements (host/gui_site.h on the real windows layer), so the host decides how
// its windows are made and presented. The platform layers are shared libraries, one per
// process: a control library uses the host's path service, handle tables and registry.
//
// Threads: a control's methods and its window messages run on the user-interface thread.
// fire() raises an event on the calling thread (a worker thread's events run their sinks
// on that worker); fireOnUi() carries the event to the user-interface thread through the
// site's send-and-wait and returns when the sinks have run. A worker that must not block
// on the user-interface thread posts a message to its control's window instead.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/events.h"
#include "platform/com/object.h"
#include "platform/gui/draw/surface.h"

namespace yx::com {

using WindowId = int32_t;  // a window handle of the windows layer (0 = none)
struct Bounds {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

// Receives the messages of a control's own window.
class WindowHandler {
  public:
    // True when handled (result is then the message's result).
    virtual bool onWindowMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) = 0;

  protected:
    ~WindowHandler() = default;
};

// What a host offers its controls.
class ControlSite {
  public:
    virtual WindowId createChildWindow(WindowId parent, const Bounds& b, WindowHandler* handler) = 0;
    virtual void destroyWindow(WindowId w) = 0;
    virtual bool moveWindow(WindowId w, const Bounds& b) = 0;
    virtual bool showWindow(WindowId w, bool show) = 0;
    virtual bool invalidate(WindowId w) = 0;
    // Copies a picture the control drew (with its own drawing library) into its window's
    // persistent image at (x, y) and schedules a repaint.
    virtual bool present(WindowId w, const gdi::Surface& picture, int32_t x, int32_t y) = 0;
    virtual bool setCapture(WindowId w) = 0;
    virtual bool releaseCapture() = 0;
    virtual bool setTimer(WindowId w, uintptr_t id, uint32_t ms) = 0;
    virtual bool killTimer(WindowId w, uintptr_t id) = 0;
    virtual int shiftState() = 0;  // 1 Shift, 2 Ctrl, 4 Alt
    virtual void messageBox(std::string_view text, std::string_view caption) = 0;
    // Runs fn on the user-interface thread and waits until it returned (at once when
    // called there). False when the user-interface thread is gone.
    virtual bool sendToUi(const std::function<void()>& fn) = 0;
    // Queues a message for window w and returns at once (from any thread); the window's
    // handler sees it on the user-interface thread when that thread next pumps its queue.
    // False when the window is gone.
    virtual bool postMessage(WindowId w, uint32_t msg, intptr_t wp, intptr_t lp) = 0;

  protected:
    ~ControlSite() = default;
};

// Persisted properties by name (the framework's version stamp "_Version", the extent
// "_ExtentX"/"_ExtentY" in HIMETRIC, and the stock properties).
using PropertyBag = std::map<std::string, kit::Variant>;

class Control : public ObjectBase, private WindowHandler {
  public:
    Control* asControl() override { return this; }

    // Places the control on a host window. A windowed control creates its child window.
    Status attach(ControlSite* site, WindowId parent, const Bounds& b);
    void detach();
    bool setBounds(const Bounds& b);
    bool show(bool visible);
    const Bounds& bounds() const { return bounds_; }
    WindowId window() const { return window_; }
    ControlSite* site() const { return site_; }

    // Persistence: the base writes the version stamp, the extent and the stock properties.
    virtual void saveProperties(PropertyBag& bag) const;
    virtual Status loadProperties(const PropertyBag& bag);
    // The framework's version stamp (major in the high word): 1.0 unless a control says.
    virtual int32_t versionStamp() const { return 0x10000; }

    // The "about box" entry (stock dispatch id -552).
    virtual void aboutBox();
    virtual std::string aboutText() const { return "Control"; }

    // Stock properties, for addStockProperties().
    int32_t backColor_ = 0xFFFFFF;
    int32_t foreColor_ = 0;
    VBool enabled_ = true;
    int32_t hwndProperty() { return window_; }

  protected:
    Control() = default;
    ~Control() override;
    virtual bool windowed() const { return true; }

    // Raises a stock event when the control's event interface declares it.
    Status fireStock(DispId id, std::span<Value> args);
    // Raises an event on the user-interface thread through the site, waiting for the sinks.
    Status fireOnUi(DispId id, std::span<Value> args);

    // Hooks after the framework's own handling of the window's messages.
    virtual void onMouseDown(int button, int shift, int32_t x, int32_t y) {}
    virtual void onMouseUp(int button, int shift, int32_t x, int32_t y) {}
    virtual void onMouseMove(int buttons, int shift, int32_t x, int32_t y) {}
    virtual void onKeyDown(int16_t keyCode, int shift) {}
    // A left double click, after the stock DblClick event.
    virtual void onDoubleClick() {}
    virtual void onTimer(uintptr_t id) {}
    virtual void onSize(int32_t width, int32_t height) {}
    virtual void onPaint() {}
    // Any other message; true when handled.
    virtual bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) { return false; }
    // The host is about to take the control off its site: site() and window() are still
    // valid. A control whose own threads use them stops those threads here.
    virtual void onDetach() {}

  private:
    bool onWindowMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;
    Status fireMouse(DispId id, int button, int shift, int32_t x, int32_t y);

    ControlSite* site_ = nullptr;
    WindowId window_ = 0;
    Bounds bounds_;
};

// Declares the stock properties (BackColor, ForeColor, Enabled, hWnd) and the AboutBox
// entry in a control's dispatch table.
template <class T>
void addStockProperties(ClassBuilder<T>& c) {
    c.template property<&T::backColor_>(kDispIdBackColor, "BackColor");
    c.template property<&T::foreColor_>(kDispIdForeColor, "ForeColor");
    c.template property<&T::enabled_>(kDispIdEnabled, "Enabled");
    c.template getter<&T::hwndProperty>(kDispIdHwnd, "hWnd");
    c.template method<&T::aboutBox>(kDispIdAboutBox, "AboutBox");
}

// The host side of one control: creates it by ProgID on a host window, forwards its
// events to handler functions, and calls it by dispatch id or by name.
class ControlHost {
  public:
    ControlHost(ControlSite& site, WindowId hostWindow) : site_(site), hostWindow_(hostWindow) {}
    ~ControlHost() { destroy(); }
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    Status create(std::string_view progId, const Bounds& b);
    // Hosts an object created some other way.
    Status host(Ref<Object> obj, const Bounds& b);
    void destroy();

    // Handler for an event by the id its control publishes, or by name (valid before or
    // after create); false when the created control has no such event.
    bool on(DispId eventId, EventSink::Handler h);
    bool on(std::string_view eventName, EventSink::Handler h);

    template <class... A>
    Status call(DispId id, Value* result, A&&... a) {
        if (!obj_) return Status::failed(kNotAnObject);
        return com::call(*obj_, id, result, std::forward<A>(a)...);
    }
    Status invoke(DispId id, std::span<Value> args, Value* result = nullptr);
    Status invokeName(std::string_view name, std::span<Value> args, Value* result = nullptr);

    Object* object() const { return obj_.get(); }
    Control* control() const { return obj_ ? obj_->asControl() : nullptr; }

  private:
    ControlSite& site_;
    WindowId hostWindow_;
    Ref<Object> obj_;
    Ref<EventSink> sink_;
    uint32_t cookie_ = 0;
    // The handlers given so far, each bound to every control this host holds.
    struct PendingHandler {
        DispId id;         // the event's id, or kDispIdUnknown when bound by name
        std::string name;  // the event's name when bound by name
        EventSink::Handler handler;
    };
    std::vector<PendingHandler> pending_;
};

}  // namespace yx::com
