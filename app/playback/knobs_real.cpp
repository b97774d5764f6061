/*
 * Hosts the pan-knob controls and two hidden picture-strip controls on a window. All state lives
 * in `Inside`: knobs are kept by array index in a map, and each one's ValueChanged event forwards
 * (index, value) to the `changed` hook. The strip hosts are made lazily on first use and read
 * through `read`, which gives 0 on any failure. Without a GUI control site (GUI not initialized or
 * window 0), no knob or strip can be created, and every call that needs one does nothing or
 * returns false, 0 or an empty strip.
 */
#include "app/playback/knobs_real.h"

#include <map>
#include <string>

#include "app/core/panbitmaps_dispatch.h"
#include "app/core/panctrl_dispatch.h"
#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/gui/gui.h"
#include "platform/kit/required.h"
#include "platform/sys/log.h"

namespace yx::playback {

// The event lambdas hold a raw pointer to this object. It stays valid because the destructor
// destroys every host before `i_` is freed.
struct PanKnobArray::Inside {
    explicit Inside(GraphicsFilesPort& graphicsFiles) : graphicsFiles(graphicsFiles) {}
    int32_t window = 0;
    std::string knobProgId, stripProgId;
    std::unique_ptr<com::GuiControlSite> site;
    struct Member {
        std::unique_ptr<com::ControlHost> host;
        bool visible = false;
    };
    std::map<int32_t, Member> knobs;
    std::array<std::unique_ptr<com::ControlHost>, 2> strips;
    ValueChanged changed;
    GraphicsFilesPort& graphicsFiles;

    // A member counts as a knob only when its host exists and holds a created object. An index
    // whose control failed to create therefore reads as absent.
    com::ControlHost* knob(int32_t index) {
        auto it = knobs.find(index);
        return it != knobs.end() && it->second.host && it->second.host->object() ? it->second.host.get() : nullptr;
    }
    // Made at most once per strip: after a failed create the host is destroyed but kept, so later
    // calls find it, make no second attempt, and return null while it holds no object.
    com::ControlHost* stripHost(int which) {
        if (which < 0 || which > 1 || !site) return nullptr;
        auto& h = strips[size_t(which)];
        if (!h) {
            h = std::make_unique<com::ControlHost>(*site, window);
            if (h->create(stripProgId, {0, 0, 1, 1}).isFailed()) {
                if (sys::debugLogEnabled()) sys::debugLog("pan-knob strips could not be created: " + stripProgId);
                h->destroy();
            }
        }
        return h->object() ? h.get() : nullptr;
    }
    int32_t read(int which, int32_t id) {
        com::ControlHost* h = stripHost(which);
        com::Value r;
        if (!h || h->call(id, &r).isFailed()) return 0;
        int32_t v = 0;
        (void)com::detail::fromValue(r, v);
        return v;
    }
};

PanKnobArray::PanKnobArray(int32_t window, std::string_view knobProgId, std::string_view stripProgId,
                           ValueChanged valueChanged, GraphicsFilesPort& graphicsFiles)
    : i_(std::make_unique<Inside>(graphicsFiles)) {
    kit::requireHook(valueChanged, "PanKnobArray", "valueChanged");
    i_->changed = std::move(valueChanged);
    i_->window = window;
    i_->knobProgId = knobProgId;
    i_->stripProgId = stripProgId;
    // Without this site, `create` refuses every index.
    if (gui::initialized() && window != 0) i_->site = std::make_unique<com::GuiControlSite>();
    // Knob 0's result is ignored; if it fails, `exists(0)` is simply false.
    create(0);
}

PanKnobArray::~PanKnobArray() {
    for (auto& [index, m] : i_->knobs)
        // A knob whose control could not be created has no host.
        if (m.host) m.host->destroy();
    for (auto& h : i_->strips)
        if (h) h->destroy();  // likewise a strip whose control could not be created
}

bool PanKnobArray::create(int32_t index) {
    // A failed create still leaves its map entry, so that index is refused from then on and can
    // never be retried.
    if (!i_->site || i_->knobs.count(index) != 0) return false;
    Inside::Member& m = i_->knobs[index];
    m.host = std::make_unique<com::ControlHost>(*i_->site, i_->window);
    Inside* inside = i_.get();
    m.host->on(core::panctrl::kValueChanged, [inside, index](std::span<com::Value> args) {
        float v = 0;
        // An event with no argument sets the knob to 0.
        if (!args.empty()) (void)com::detail::fromValue(args[0], v);
        inside->changed(index, v);
    });
    if (com::Status st = m.host->create(i_->knobProgId, {0, 0, 1, 1}); st.isFailed()) {
        if (sys::debugLogEnabled())
            sys::debugLog("pan knob " + std::to_string(index) + " could not be created: " + std::string(st.reason()));
        return false;
    }
    // New knobs start hidden, which matches the member's default `visible = false`.
    if (com::Control* c = m.host->control()) c->show(false);
    return true;
}

bool PanKnobArray::exists(int32_t index) { return i_->knob(index) != nullptr; }

void PanKnobArray::setValue(int32_t index, double value) {
    // The control takes a float, so the double is narrowed.
    if (com::ControlHost* h = i_->knob(index)) (void)h->call(core::panctrl::SetValue, nullptr, static_cast<float>(value));
}

void PanKnobArray::setFormat(int32_t index, int32_t rowsBottomUp, int32_t bytesPerPixel) {
    if (com::ControlHost* h = i_->knob(index))
        (void)h->call(core::panctrl::SetFormat, nullptr, static_cast<int16_t>(rowsBottomUp),
                      static_cast<int16_t>(bytesPerPixel), com::Value::boolean(true));
}

void PanKnobArray::setStrip(int32_t index, int32_t width, int32_t height, int32_t count, intptr_t pixels) {
    // Sizes are narrowed to 16 bits, and the pixel address goes over as a pointer variant.
    if (com::ControlHost* h = i_->knob(index))
        (void)h->call(core::panctrl::SetStrip, nullptr, static_cast<int16_t>(width), static_cast<int16_t>(height),
                      static_cast<int16_t>(count), kit::Variant::pointer(pixels));
}

void PanKnobArray::place(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (com::ControlHost* h = i_->knob(index))
        if (com::Control* c = h->control()) c->setBounds({left, top, width, height});
}

void PanKnobArray::setVisible(int32_t index, bool on) {
    com::ControlHost* h = i_->knob(index);
    if (!h) return;
    if (com::Control* c = h->control()) c->show(on);
    // This line is reached only after `knob()` found the entry, so operator[] here never inserts a
    // new one.
    i_->knobs[index].visible = on;
}

// Checking `knob()` first keeps operator[] from inserting an empty entry, which would make a later
// `create` refuse that index.
bool PanKnobArray::visible(int32_t index) { return i_->knob(index) != nullptr && i_->knobs[index].visible; }

// False when the strip host is missing, when readBeneath refuses the file, or when the control's
// LoadBitmap fails or answers 0.
bool PanKnobArray::LoadBitmap(int which, const std::string& fileName, int32_t frames) {
    com::ControlHost* h = i_->stripHost(which);
    if (!h) return false;
    // The control reads the very file opened beneath the graphics folder; a strip reached
    // through a link is not read, and the graphics files tell the user at their next message.
    return i_->graphicsFiles.readBeneath(fileName, [h, frames](const std::string& opened) {
        com::Value r;
        if (h->call(core::panbitmaps::LoadBitmap, &r, opened, static_cast<int16_t>(frames)).isFailed()) return false;
        int32_t ok = 0;
        (void)com::detail::fromValue(r, ok);
        return ok != 0;
    });
}

// Each size field is 0 when the strip cannot be read, and pixels keeps its default when GetBuffer
// fails. rowsBottomUp is set to 1 exactly when IsTopDown answers nonzero.
PanKnobPort::Strip PanKnobArray::strip(int which) {
    Strip s;
    namespace D = core::panbitmaps;
    s.width = i_->read(which, D::GetSizeX);
    s.height = i_->read(which, D::GetSizeY);
    s.rowsBottomUp = i_->read(which, D::IsTopDown) != 0 ? 1 : 0;
    s.bytesPerPixel = i_->read(which, D::GetBytePerPixel);
    com::ControlHost* h = i_->stripHost(which);
    com::Value r;
    if (h && h->call(D::GetBuffer, &r).isOk()) {
        std::intptr_t p = 0;
        (void)com::detail::fromValue(r, p);
        s.pixels = p;
    }
    return s;
}

}  // namespace yx::playback
