// The controls the robot voice calls, hosted as the program hosts controls: each on a hidden
// form window of its own through a control site, created by its ProgID, called by dispatch id.
#include <memory>
#include <vector>

#include "modules/voices/voice_tools.h"
#include "outside/DirectSS/speech_dispatch.h"
#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/gui/gui.h"
#include "platform/sys/log.h"

namespace yx::voices {

namespace {

constexpr const char* kSpeechProgId = "YX_DIRECTSSLib.DirectSS";
constexpr const char* kDialogProgId = "YXAVIEXPORTDLG.YxAviExportDlgCtrl.1";

class HostedCalls : public ControlCalls {
  public:
    // Null when the control cannot be created; `audioStop` (may be empty) runs on AudioStop.
    static std::unique_ptr<HostedCalls> create(const char* progId, std::function<void()> audioStop) {
        auto h = std::unique_ptr<HostedCalls>(new HostedCalls());
        gui::CreateParams p;
        p.rect = {0, 0, 10, 10};
        p.style = 0;  // never shown
        h->form_ = gui::createWindow(p);
        if (!h->form_) return nullptr;
        h->host_ = std::make_unique<com::ControlHost>(h->site_, h->form_);
        if (audioStop)
            h->host_->on(ctl::directss::AudioStop, [f = std::move(audioStop)](std::span<com::Value>) { f(); });
        if (Status st = h->host_->create(progId, {0, 0, 0, 0}); !st.isOk()) {
            sys::debugLog(std::string("control not created: ") + progId + " " + std::string(st.reason()));
            return nullptr;
        }
        return h;
    }
    ~HostedCalls() override {
        host_.reset();  // the control goes before its site and window
        if (form_) gui::destroyWindow(form_);
    }
    Status call(int id, std::span<kit::Variant> args, kit::Variant* result) override {
        std::vector<com::Value> v(args.begin(), args.end());
        com::Value r;
        com::Object* o = host_->object();
        if (!o) return Status::failed("no control");
        Status st = o->invoke(id, com::Method | com::PropertyGet, v, &r);
        if (result) *result = r.variant();
        return st;
    }
    Status put(int id, const kit::Variant& value) override {
        com::Object* o = host_->object();
        if (!o) return Status::failed("no control");
        com::Value v = value;
        return o->invoke(id, com::PropertyPut, std::span<com::Value>(&v, 1), nullptr);
    }

  private:
    HostedCalls() = default;
    com::GuiControlSite site_;
    gui::HWND form_ = 0;
    std::unique_ptr<com::ControlHost> host_;
};

}  // namespace

RobotVoiceParts hostedRobotVoiceParts() {
    RobotVoiceParts p;
    p.speechForm = [](std::function<void()> audioStop) -> std::unique_ptr<ControlCalls> {
        return HostedCalls::create(kSpeechProgId, std::move(audioStop));
    };
    p.dialogControl = []() -> std::unique_ptr<ControlCalls> { return HostedCalls::create(kDialogProgId, {}); };
    return p;
}

}  // namespace yx::voices
