// The scratch server over one module object of the scratch build.
#include "outside/Scratch_DLL/scratch_server.h"

#include <array>

#include "platform/com/classes.h"
#include "platform/gui/gui.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::scratchserver {

namespace {

// InstanzÜbergabe and EventAuslösen in Windows-1252.
constexpr std::string_view kInstanzUebergabe =
    "Instanz\xDC"
    "bergabe";
constexpr std::string_view kEventAusloesen = "EventAusl\xF6sen";

struct WordMap {
    std::string_view module, host;
};
// The module's commands the host has a word for (value2 passes unchanged).
constexpr std::array<WordMap, 5> kCommandWords = {{{"PlayWave", "PlayWave"},
                                                    {"SaveWave", "SaveWave"},
                                                    {"close", "CLOSE"},
                                                    {"playscratch", "PlayScratch"},
                                                    {"setturntable_r", "TurnTableR"}}};

int32_t longOf(const com::Value& v) {
    kit::Long n = 0;
    return v.variant().toLong(n).isOk() ? n : 0;
}

}  // namespace

std::optional<HostEvent> hostEventOf(std::string_view befehl, std::string_view value1, std::string_view value2) {
    if (kit::equalText(befehl, "YaxoKeyCode")) {
        if (value1 == "27") return HostEvent{"HyperKeyCode", "27", std::string(value2)};
        return std::nullopt;
    }
    if (!kit::equalText(befehl, "YaxoBefehl")) return std::nullopt;
    if (kit::equalText(value1, "scrollerchanged")) {
        if (kit::equalText(value2, "FADER_SCROLLER")) return HostEvent{"HyperBefehl", "ScrollerChanged", "FADER_SCROLLER"};
        return std::nullopt;
    }
    for (const WordMap& w : kCommandWords)
        if (kit::equalText(value1, w.module)) return HostEvent{"HyperBefehl", std::string(w.host), std::string(value2)};
    return std::nullopt;
}

// The module's com form: its EventFunction hands each report to the server while the server
// lives. The module keeps this small object, not the server, so neither keeps the other.
class EventRelay : public com::Dispatchable<EventRelay> {
  public:
    explicit EventRelay(ScratchServer* server) : server_(server) {}
    static void describe(com::ClassBuilder<EventRelay>& c) {
        c.names("_ScratchEvents");
        c.method<&EventRelay::EventFunction>(1, "EventFunction", {"befehl", "value1", "value2"});
    }
    // By value: the relay only reads a report, so nothing is handed back to the module.
    void EventFunction(const std::string& befehl, const std::string& value1, const std::string& value2) {
        if (server_) server_->relay(befehl, value1, value2);
    }
    void detach() { server_ = nullptr; }

  private:
    ScratchServer* server_;
};

ScratchServer::ScratchServer()
    : ScratchServer([](com::Ref<com::Object>& out) { return com::createObject(kModuleProgId, out); }) {}

ScratchServer::ScratchServer(ModuleFactory factory)
    : factory_(std::move(factory)), relay_(com::Ref<EventRelay>::adopt(new EventRelay(this))) {}

ScratchServer::~ScratchServer() { relay_->detach(); }

void ScratchServer::describe(com::ClassBuilder<ScratchServer>& c) {
    namespace D = hyper;
    c.names("_Hyper");
    c.method<&ScratchServer::InstanzUebergabe>(D::InstanzUebergabe, D::nameOf(D::InstanzUebergabe),
                                               {"Instanz"});
    c.method<&ScratchServer::SetComForm>(D::SetComForm, D::nameOf(D::SetComForm), {"ComForm"});
    c.method<&ScratchServer::HyperInit>(D::HyperInit, D::nameOf(D::HyperInit));
    c.method<&ScratchServer::HyperStart>(D::HyperStart, D::nameOf(D::HyperStart));
    c.method<&ScratchServer::SetHyperFenster>(D::SetHyperFenster, D::nameOf(D::SetHyperFenster), {"hWnd"});
    c.method<&ScratchServer::GetSizeX>(D::GetSizeX, D::nameOf(D::GetSizeX), {"scenename"});
    c.method<&ScratchServer::GetSizeY>(D::GetSizeY, D::nameOf(D::GetSizeY), {"scenename"});
    c.method<&ScratchServer::InitScratch>(
        D::InitScratch, D::nameOf(D::InitScratch),
        {"samplePath", "floFilePath", "tmpFile", "fadenPosition", "pitchSpeed"});
    c.method<&ScratchServer::SetSample>(D::SetSample, D::nameOf(D::SetSample), {"samplePath"});
    c.method<&ScratchServer::HyperSchleife>(D::HyperSchleife, D::nameOf(D::HyperSchleife));
    c.method<&ScratchServer::SetFocus>(D::SetFocus, D::nameOf(D::SetFocus));
    c.method<&ScratchServer::keyevent>(D::keyevent, D::nameOf(D::keyevent), {"code"});
    c.method<&ScratchServer::PlayLeft>(D::PlayLeft, D::nameOf(D::PlayLeft), {"speed"});
    c.method<&ScratchServer::StopLeft>(D::StopLeft, D::nameOf(D::StopLeft));
    c.method<&ScratchServer::SetPitchSpeed>(D::SetPitchSpeed, D::nameOf(D::SetPitchSpeed), {"pitchSpeed"});
    c.method<&ScratchServer::GetFaderValueL>(D::GetFaderValueL, D::nameOf(D::GetFaderValueL));
    c.method<&ScratchServer::HyperEnd>(D::HyperEnd, D::nameOf(D::HyperEnd));
}

const com::Ref<com::Object>& ScratchServer::module() {
    if (module_ || creationTried_) return module_;
    creationTried_ = true;
    com::Ref<com::Object> obj;
    if (!factory_ || factory_(obj).isFailed() || !obj) {
        std::string line = "scratch server: ";
        line.append(kModuleProgId).append(" could not be created");
        sys::debugLog(line);
        return module_;
    }
    module_ = std::move(obj);
    // The module reports through its own object and to this server's relay.
    com::Ref<com::Object> self = module_;
    com::Ref<com::Object> form(relay_.get());
    (void)moduleCallWith(kInstanzUebergabe, self);
    (void)moduleCallWith("SetComForm", form);
    return module_;
}

com::Status ScratchServer::moduleCall(std::string_view member, std::span<com::Value> args, com::Value* result) {
    const com::Ref<com::Object>& m = module();
    if (!m) return com::Status::failed(com::kMemberNotFound);
    com::Ref<com::Object> keep = m;  // a report may end the host's use of this server
    return com::callByName(*keep, member, args, result);
}

template <class... A>
com::Status ScratchServer::moduleCallWith(std::string_view member, A&&... a) {
    com::Value args[sizeof...(A) + 1] = {com::Value(std::forward<A>(a))..., com::Value()};
    return moduleCall(member, std::span<com::Value>(args, sizeof...(A)));
}

// ---- the host's members ----

// The host hands over the server itself; keeping it would keep the server alive for ever.
void ScratchServer::InstanzUebergabe(com::Ref<com::Object>&) {}

void ScratchServer::SetComForm(com::Ref<com::Object>& form) {
    hostForm_ = form;
    // Every report goes to this one member: its id is looked up once per form.
    hostEventId_ = com::kDispIdUnknown;
    if (hostForm_ && hostForm_->idOfName("EventFunction", hostEventId_).isFailed()) hostEventId_ = com::kDispIdUnknown;
}

void ScratchServer::HyperInit() {
    const std::string P = sys::programFolder();
    (void)moduleCallWith("SetPath", P);
    (void)moduleCallWith("YaxoInit", P + kIniName);
}

void ScratchServer::HyperStart() {
    ended_ = false;
    (void)moduleCallWith("YaxoStart");
    // The module's reports are off until its scene is made visible.
    (void)moduleCallWith("ModulBefehl", std::string("Visible"), std::string());
}

void ScratchServer::SetHyperFenster(int32_t& hWnd) {
    (void)moduleCallWith("SetYaxoWindow", hWnd);
    (void)moduleCallWith("FormVisible");
}

int32_t ScratchServer::GetSizeX(std::string& scenename) {
    com::Value args[1] = {scenename}, r;
    return moduleCall("GetSizeX", args, &r).isOk() ? longOf(r) : 0;
}

int32_t ScratchServer::GetSizeY(std::string& scenename) {
    com::Value args[1] = {scenename}, r;
    return moduleCall("GetSizeY", args, &r).isOk() ? longOf(r) : 0;
}

void ScratchServer::InitScratch(std::string& samplePath, std::string& floFilePath, std::string& tmpFile,
                                int32_t& fadenPosition, int32_t& pitchSpeed) {
    (void)moduleCallWith("InitScratch", samplePath, floFilePath, tmpFile, fadenPosition, pitchSpeed);
}

void ScratchServer::SetSample(std::string& samplePath) { (void)moduleCallWith("SetSample", samplePath); }

void ScratchServer::HyperSchleife() { (void)moduleCallWith("YaxoLoop"); }

void ScratchServer::SetFocus() {
    com::Value r;
    if (moduleCall("GetHwnd", {}, &r).isFailed()) return;
    const auto hwnd = static_cast<gui::HWND>(longOf(r));
    if (hwnd != 0 && gui::getFocus() != hwnd) gui::setFocus(hwnd);
}

void ScratchServer::keyevent(int32_t& code) {
    // The same way in as a key pressed in the scene window: the module's key map of its
    // SCRATCH mode, and the report that lets the host close on Escape.
    (void)moduleCallWith(kEventAusloesen, std::string("YaxoKeyCode"), kit::cstr(code),
                         std::string("0"));
}

void ScratchServer::PlayLeft(int32_t& speed) { (void)moduleCallWith("PlayLeft", speed); }

void ScratchServer::StopLeft() { (void)moduleCallWith("StopLeft"); }

void ScratchServer::SetPitchSpeed(int32_t& pitchSpeed) { (void)moduleCallWith("SetPitchSpeed", pitchSpeed); }

int32_t ScratchServer::GetFaderValueL() {
    com::Value r;
    return moduleCall("GetFaderValueL", {}, &r).isOk() ? longOf(r) : 0;
}

void ScratchServer::HyperEnd() {
    if (ended_ || !module_) return;
    ended_ = true;
    (void)moduleCallWith("YaxoEnd");
}

void ScratchServer::relay(const std::string& befehl, const std::string& value1, const std::string& value2) {
    if (!hostForm_ || hostEventId_ == com::kDispIdUnknown) return;
    std::optional<HostEvent> e = hostEventOf(befehl, value1, value2);
    if (!e) return;
    com::Ref<com::Object> keep = hostForm_;  // the host may drop its form while it handles the event
    com::Value args[3] = {std::move(e->befehl), std::move(e->value1), std::move(e->value2)};
    (void)keep->invoke(hostEventId_, com::Method | com::PropertyGet, args, nullptr);
}

}  // namespace yx::scratchserver
