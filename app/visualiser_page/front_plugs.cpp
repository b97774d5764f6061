/*
 * Wraps the player's visualiser front for the Animator form and for the AVI export's video step.
 * FrontOnForm moves the front's window onto the form and returns a FrontCalls object for the tool
 * switch to call by name or id. FrontCalls answers the four placement names itself by reading or
 * writing the hosted control's bounds, sends start and stop of the animation through the front,
 * and passes every other name and id to the control's own object. VideoExport forwards its calls
 * either to front methods or, through callFront, by dispatch id, fetching the front afresh from
 * FrontOfPlayer on every call.
 */
#include "app/visualiser_page/front_plugs.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "app/core/animator_dispatch.h"
#include "app/core/element_ids.h"
#include "platform/com/control.h"
#include "platform/kit/text.h"

namespace yx::visualiser_page {
namespace {

// By name on the one control; the form's placement of it (in pixels) moves and sizes the
// front's window, and so the picture the animation draws.
class FrontCalls : public com::ObjectBase {
  public:
    FrontCalls(playback::VisualiserFrontControl& front, com::Ref<com::Object> control)
        : front_(front), control_(std::move(control)) {}
    // Placement names get ids counting down from kPlacementId by their index: "Left" -4100, "Top"
    // -4101, "Width" -4102, "Height" -4103; any other name is looked up on the control.
    kit::Status idOfName(std::string_view name, com::DispId& out) const override {
        for (size_t i = 0; i < std::size(kPlacement); ++i)
            if (kit::equalText(name, kPlacement[i])) return out = kPlacementId - com::DispId(i), kit::Status::ok();
        return control_->idOfName(name, out);
    }
    kit::Status invoke(com::DispId id, unsigned kind, std::span<com::Value> args,
                       com::Value* result) override {
        // The range check admits exactly -4103 through -4100, the ids idOfName hands out for
        // placement.
        if (id <= kPlacementId && id > kPlacementId - com::DispId(std::size(kPlacement))) {
            // The host and its control are looked up on every call, so a placement call before the
            // control exists fails instead of touching stale bounds.
            com::Control* c = front_.host() ? front_.host()->control() : nullptr;
            if (c == nullptr) return kit::Status::failed("no visualiser control");
            com::Bounds b = c->bounds();
            int32_t* field[] = {&b.x, &b.y, &b.width, &b.height};
            // Index is kPlacementId minus id: -4102 gives 2, so the width field of the copied
            // bounds.
            int32_t& v = *field[size_t(kPlacementId - id)];
            // A put needs both the PropertyPut bit and an argument; anything else is answered as a
            // get. Negative values are clamped to 0, so Left = -20 places the control at x 0.
            if ((kind & com::PropertyPut) != 0 && !args.empty()) {
                v = std::max<int32_t>(0, static_cast<int32_t>(args[0].variant().longOr(0)));
                // The whole bounds are written back with the one field changed, so the other three
                // stay where they were.
                return c->setBounds(b) ? kit::Status::ok() : kit::Status::failed("not placed");
            }
            if (result) *result = com::Value(kit::Variant::fromLong(v));
            return kit::Status::ok();
        }
        // Start and stop go through the front rather than the control so the player's adapter sees
        // them.
        if (id == core::animator::StartAnimation)
            return front_.StartAnimation() ? kit::Status::ok() : kit::Status::failed("not started");
        if (id == core::animator::StopAnimation)
            return front_.StopAnimation() ? kit::Status::ok() : kit::Status::failed("not stopped");
        return control_->invoke(id, kind, args, result);
    }

  private:
    static constexpr const char* kPlacement[] = {"Left", "Top", "Width", "Height"};
    static constexpr com::DispId kPlacementId = -4100;
    playback::VisualiserFrontControl& front_;
    com::Ref<com::Object> control_;
};

// A member of the front called by its dispatch id; its answer as a whole number, none when the
// control is missing or the call fails.
std::optional<int32_t> callFront(playback::VisualiserFrontControl& front, core::animator::Dispatch id,
                                 std::vector<com::Value> args) {
    com::ControlHost* host = front.host();
    com::Value r;
    // A missing host and a failed call both become no value; a successful call whose result is not
    // a number gives 0 through longOr.
    if (host == nullptr || host->invoke(id, args, &r).isFailed()) return std::nullopt;
    return static_cast<int32_t>(r.variant().longOr(0));
}

}  // namespace

FrontOnForm::FrontOnForm(FrontOfPlayer front) : front_(std::move(front)) {}

FrontOnForm::~FrontOnForm() {
    // The window goes home to the adapter that owns it, so it is not destroyed with the form.
    if (window_ && gui::isWindow(window_)) gui::setParent(window_, home_);
}

com::Ref<com::Object> FrontOnForm::takeOnto(gui::HWND form) {
    playback::VisualiserFrontControl& front = front_();
    // Without a host or its object the form gets an empty reference and the window stays where it
    // is.
    if (!front.host() || !front.host()->object()) return {};
    if (front.window() && form) {
        window_ = front.window();
        // setParent returns the previous parent, kept in home_ so the destructor can return the
        // window there.
        home_ = gui::setParent(window_, form);
    }
    return com::makeRef<FrontCalls>(front, com::Ref<com::Object>(front.host()->object()));
}

VideoExport::VideoExport(FrontOfPlayer front, const ui::scene::PageScene& scene,
                         std::function<std::string()> animatorFolder)
    : front_(std::move(front)), scene_(scene), animatorFolder_(std::move(animatorFolder)) {}

void VideoExport::SetSongInfo(const std::string& info) { front_().SetSongInfo(info); }

void VideoExport::SetSoundPointer(intptr_t address, int32_t length) { front_().SetSoundPointer(address, length); }

void VideoExport::StartWavExport(const std::string& avi, int32_t w, int32_t h, int32_t fps, bool sound,
                                 const std::string& wav) {
    // The call's outcome is ignored; a missing front makes the start a no-op.
    callFront(front_(), core::animator::StartWavExport,
              {com::Value(avi), com::Value(w), com::Value(h), com::Value(fps),
               com::Value(static_cast<int32_t>(sound ? 1 : 0)), com::Value(wav)});
}

// -1 stands for no host or a failed call, in both status and result.
int32_t VideoExport::GetExportStatus() { return callFront(front_(), core::animator::GetExportStatus, {}).value_or(-1); }

int32_t VideoExport::GetExportResult() { return callFront(front_(), core::animator::GetExportResult, {}).value_or(-1); }

void VideoExport::CancelExport() { callFront(front_(), core::animator::CancelExport, {}); }

bool VideoExport::drawingPageShown() {
    // True only while the visualiser page's bit is active in the scene.
    return scene_.SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser));
}

}  // namespace yx::visualiser_page
