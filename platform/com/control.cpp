/*
 * Implements both sides of embedded controls. Control binds to a ControlSite through attach and
 * detach, optionally owning a child window. It turns window messages into stock events fired
 * through its connection point before calling its own virtual handlers, and saves and loads its
 * extent, colours and enabled state as a property bag, with extents in HIMETRIC. ControlHost
 * creates an object by ProgID or takes one, attaches it when it is a Control, and connects an
 * EventSink that replays every handler registered through on, including ones registered before the
 * object existed.
 */
#include "platform/com/control.h"

#include <atomic>

#include "platform/com/classes.h"
#include "platform/gui/gui.h"  // message numbers and parameter packing only
#include "platform/kit/saturating_cast.h"

namespace yx::com {
namespace {
// HIMETRIC units per pixel at 96 dots per inch.
constexpr double kHimetricPerPixel = 2540.0 / 96.0;

// The stock events' button number: 1 left, 2 right, 4 middle.
int buttonOf(uint32_t msg) {
    // Any message that is not a left or right button message gives 4, so callers pass only button
    // messages.
    if (msg == gui::WM_LBUTTONDOWN || msg == gui::WM_LBUTTONUP) return 1;
    if (msg == gui::WM_RBUTTONDOWN || msg == gui::WM_RBUTTONUP) return 2;
    return 4;
}
}  // namespace

// Detaching here lets onDetach run and the site destroy the window before the object goes away.
Control::~Control() { detach(); }

Status Control::attach(ControlSite* site, WindowId parent, const Bounds& b) {
    if (!site) return Status::failed("no control site");
    // Attaching again first releases the previous site and window.
    detach();
    site_ = site;
    bounds_ = b;
    // A windowless control gets no window. A windowed one whose window comes back as 0 ends
    // unattached, with site_ cleared so a later detach does nothing.
    if (windowed()) {
        window_ = site->createChildWindow(parent, b, this);
        if (window_ == 0) {
            site_ = nullptr;
            return Status::failed("control window could not be created");
        }
    }
    // Both kinds get an initial onSize with the attached bounds.
    onSize(b.width, b.height);
    return Status::ok();
}

void Control::detach() {
    // onDetach runs only while attached, and before the window is destroyed.
    if (site_) onDetach();
    if (site_ && window_ != 0) site_->destroyWindow(window_);
    window_ = 0;
    site_ = nullptr;
}

bool Control::setBounds(const Bounds& b) {
    // Compares only width and height; a pure move does not count as a resize.
    bool sized = b.width != bounds_.width || b.height != bounds_.height;
    bounds_ = b;
    // Succeeds trivially when unattached or windowless; otherwise it is the site's move result.
    bool ok = !site_ || window_ == 0 || site_->moveWindow(window_, b);
    // A windowed control hears about its size through its window; a windowless one here.
    if (sized && window_ == 0) onSize(b.width, b.height);
    return ok;
}

// False for an unattached or windowless control.
bool Control::show(bool visible) { return site_ && window_ != 0 && site_->showWindow(window_, visible); }

void Control::saveProperties(PropertyBag& bag) const {
    bag["_Version"] = kit::Variant::fromLong(versionStamp());
    // Pixels to HIMETRIC, rounded to nearest and clamped to int32: a 100-pixel width gives 100 *
    // 2540 / 96 + 0.5 = 2646.3, stored as 2646.
    bag["_ExtentX"] =
        kit::Variant::fromLong(kit::saturatingCast<int32_t>(bounds_.width * kHimetricPerPixel + 0.5));
    bag["_ExtentY"] =
        kit::Variant::fromLong(kit::saturatingCast<int32_t>(bounds_.height * kHimetricPerPixel + 0.5));
    bag["BackColor"] = kit::Variant::fromLong(backColor_);
    bag["ForeColor"] = kit::Variant::fromLong(foreColor_);
    bag["Enabled"] = kit::Variant::boolean(enabled_.value);
}

Status Control::loadProperties(const PropertyBag& bag) {
    // Only properties present in the bag are applied, and a failed conversion leaves its field
    // unchanged while the others still load; each conversion's Status goes into steps, and
    // steps.first() gives the result.
    kit::Steps steps;
    auto read = [&](const char* name, auto apply) {
        auto it = bag.find(name);
        if (it != bag.end()) steps(apply(it->second));
    };
    read("_ExtentX", [&](const kit::Variant& v) {
        int32_t x = 0;
        Status st = v.toLong(x);
        // HIMETRIC back to pixels, rounded: 2646 / 26.458 + 0.5 = 100.5, truncated to 100, so the
        // save example round-trips.
        if (st) bounds_.width = static_cast<int32_t>(x / kHimetricPerPixel + 0.5);
        return st;
    });
    read("_ExtentY", [&](const kit::Variant& v) {
        int32_t y = 0;
        Status st = v.toLong(y);
        if (st) bounds_.height = static_cast<int32_t>(y / kHimetricPerPixel + 0.5);
        return st;
    });
    read("BackColor", [&](const kit::Variant& v) { return v.toLong(backColor_); });
    read("ForeColor", [&](const kit::Variant& v) { return v.toLong(foreColor_); });
    read("Enabled", [&](const kit::Variant& v) {
        kit::Boolean b = 0;
        Status st = v.toBoolean(b);
        // Any non-zero Boolean counts as enabled.
        if (st) enabled_ = b != 0;
        return st;
    });
    return steps.first();
}

void Control::aboutBox() {
    // Without a site no about box is shown.
    if (site_) site_->messageBox(aboutText(), "About");
}

Status Control::fireStock(DispId id, std::span<Value> args) {
    const TypeInfo* t = typeInfo();
    ConnectionPoint* cp = connectionPoint();
    // Events missing from the event map, or a control without type information or connection
    // point, are dropped as success, so message handling is never held up by them.
    if (!t || !cp || !t->events.find(id, Method)) return Status::ok();  // not in the event map
    return cp->fire(id, args);
}

Status Control::fireOnUi(DispId id, std::span<Value> args) {
    ConnectionPoint* cp = connectionPoint();
    if (!cp) return Status::ok();
    // An unattached control fires on the calling thread. Otherwise the fire goes through sendToUi
    // and its Status comes back in result, or a failure when the site cannot reach the
    // user-interface thread.
    if (!site_) return cp->fire(id, args);
    Status result;
    if (!site_->sendToUi([&] { result = cp->fire(id, args); })) return Status::failed("user-interface thread gone");
    return result;
}

Status Control::fireMouse(DispId id, int button, int shift, int32_t x, int32_t y) {
    // Stock mouse event arguments: button and shift as 16-bit values, then x and y.
    Value args[4] = {Value(static_cast<int16_t>(button)), Value(static_cast<int16_t>(shift)), Value(x), Value(y)};
    return fireStock(id, args);
}

bool Control::onWindowMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) {
    // Shift state comes from the site, 0 when unattached; the point is unpacked for every message
    // but used only by mouse cases.
    int shift = site_ ? site_->shiftState() : 0;
    auto pt = gui::pointFromParam(lp);
    result = 0;
    switch (msg) {
        case gui::WM_LBUTTONDOWN:
        case gui::WM_RBUTTONDOWN:
        case gui::WM_MBUTTONDOWN: {
            int button = buttonOf(msg);
            // The stock event fires before the control's own handler.
            fireMouse(kDispIdMouseDown, button, shift, pt.x, pt.y);
            onMouseDown(button, shift, pt.x, pt.y);
            return true;
        }
        case gui::WM_LBUTTONUP:
        case gui::WM_RBUTTONUP:
        case gui::WM_MBUTTONUP: {
            int button = buttonOf(msg);
            fireMouse(kDispIdMouseUp, button, shift, pt.x, pt.y);
            onMouseUp(button, shift, pt.x, pt.y);
            // Click fires only for the left button, after MouseUp.
            if (button == 1) fireStock(kDispIdClick, {});
            return true;
        }
        case gui::WM_LBUTTONDBLCLK:
            fireStock(kDispIdDblClick, {});
            onDoubleClick();
            return true;
        case gui::WM_MOUSEMOVE: {
            // MouseMove reports a mask of held buttons in the same 1, 2, 4 numbering: left and
            // middle held gives 5.
            int buttons = (wp & gui::MK_LBUTTON ? 1 : 0) | (wp & gui::MK_RBUTTON ? 2 : 0) | (wp & gui::MK_MBUTTON ? 4 : 0);
            fireMouse(kDispIdMouseMove, buttons, shift, pt.x, pt.y);
            onMouseMove(buttons, shift, pt.x, pt.y);
            return true;
        }
        case gui::WM_KEYDOWN:
        case gui::WM_KEYUP: {
            // The container may change the key code; 0 cancels the control's own handling.
            Value args[2] = {Value(static_cast<int16_t>(wp)), Value(static_cast<int16_t>(shift))};
            fireStock(msg == gui::WM_KEYDOWN ? kDispIdKeyDown : kDispIdKeyUp, args);
            int16_t key = 0;
            // args[0] is read back after the event fires. Only KeyDown reaches onKeyDown, and a
            // failed conversion also skips it; KeyUp only fires its event.
            if (msg == gui::WM_KEYDOWN && detail::fromValue(args[0], key).isOk() && key != 0) onKeyDown(key, shift);
            return true;
        }
        case gui::WM_CHAR: {
            Value args[1] = {Value(static_cast<int16_t>(wp))};
            // KeyPress is only fired; no control handler receives characters here.
            fireStock(kDispIdKeyPress, args);
            return true;
        }
        case gui::WM_TIMER:
            onTimer(static_cast<uintptr_t>(wp));
            return true;
        case gui::WM_SIZE:
            // lp packs width in the low 16 bits and height in the next 16: 0x00C80190 gives width
            // 400 and height 200.
            bounds_.width = static_cast<int32_t>(lp & 0xFFFF);
            bounds_.height = static_cast<int32_t>((lp >> 16) & 0xFFFF);
            onSize(bounds_.width, bounds_.height);
            return true;
        case gui::WM_MOVE: {
            // A host that moves the window directly: the bounds follow, so a later resize
            // through setBounds keeps the window where the host put it.
            const gui::Point at = gui::pointFromParam(lp);
            bounds_.x = at.x;
            bounds_.y = at.y;
            return onMessage(msg, wp, lp, result);
        }
        case gui::WM_PAINT:
            onPaint();
            return false;  // the layer still validates and presents
        default:
            // Messages not handled above go to onMessage, whose return decides whether the message
            // counts as handled.
            return onMessage(msg, wp, lp, result);
    }
}

// ---- host side ----

Status ControlHost::create(std::string_view progId, const Bounds& b) {
    Ref<Object> obj;
    // A failed creation returns before destroy, so any object already hosted stays in place.
    if (Status st = createObject(progId, obj); st.isFailed()) return st;
    return host(std::move(obj), b);
}

Status ControlHost::host(Ref<Object> obj, const Bounds& b) {
    // The previous object is released even when the new one is null or fails to attach; after a
    // failed attach obj_ stays empty.
    destroy();
    if (!obj) return Status::failed(kNotAnObject);
    if (Control* c = obj->asControl()) {
        if (Status st = c->attach(&site_, hostWindow_, b); st.isFailed()) return st;
    }
    obj_ = std::move(obj);
    if (ConnectionPoint* cp = obj_->connectionPoint()) {
        sink_ = makeRef<EventSink>(cp->events());
        // Handlers registered earlier through on are replayed into the new sink, by id when one
        // was given and otherwise by name, so they survive re-hosting.
        for (const PendingHandler& p : pending_) {
            if (p.id != kDispIdUnknown)
                sink_->on(p.id, p.handler);
            else
                sink_->on(p.name, p.handler);
        }
        // The cookie is kept so destroy can unadvise.
        cookie_ = cp->advise(sink_);
    }
    return Status::ok();
}

void ControlHost::destroy() {
    if (!obj_) return;
    // Order: unadvise, drop the sink, detach the control, then release the object.
    if (ConnectionPoint* cp = obj_->connectionPoint(); cp && cookie_) cp->unadvise(cookie_);
    cookie_ = 0;
    sink_.reset();
    if (Control* c = obj_->asControl()) c->detach();
    obj_.reset();
}

bool ControlHost::on(DispId eventId, EventSink::Handler h) {
    // Every handler is recorded for replay even when it cannot be bound now. Before any object is
    // hosted this returns true; with an object but no connection point it returns false.
    pending_.push_back({eventId, {}, h});
    if (!sink_) return !obj_;
    const InterfaceInfo* events = obj_->connectionPoint()->events();
    // When the object publishes event information, an id it does not list is rejected, though the
    // handler stays in pending_.
    if (events && !events->find(eventId, Method)) return false;
    sink_->on(eventId, std::move(h));
    return true;
}

bool ControlHost::on(std::string_view eventName, EventSink::Handler h) {
    pending_.push_back({kDispIdUnknown, std::string(eventName), h});
    if (!sink_) return !obj_;
    return sink_->on(eventName, std::move(h));
}

Status ControlHost::invoke(DispId id, std::span<Value> args, Value* result) {
    if (!obj_) return Status::failed(kNotAnObject);
    // The flags let the id name either a method or a property to read.
    return obj_->invoke(id, Method | PropertyGet, args, result);
}

Status ControlHost::invokeName(std::string_view name, std::span<Value> args, Value* result) {
    if (!obj_) return Status::failed(kNotAnObject);
    return callByName(*obj_, name, args, result);
}

}  // namespace yx::com
