/*
 * Exposes the HTTP client as a dispatch component. `describe` maps each member and event id to a
 * name. The constructor routes the client's three handlers to `raise`, so events fire only while a
 * host thread runs `DeliverEvents`.
 */
#include "outside/DartWeb/web_object.h"

#include <algorithm>
#include <limits>

#include "platform/com/component.h"

namespace yx::dartweb {
namespace {

// Event arguments are 32-bit, so 64-bit counts are clamped. 3000000000 becomes 2147483647, and any
// negative value becomes 0.
int32_t clampedCount(int64_t n) {
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void WebObject::describe(com::ClassBuilder<WebObject>& c) {
    c.names("IDartWeb", "IDartWebEvents");
    c.method<&WebObject::reset>(kWebReset, "Reset");
    c.getter<&WebObject::url>(kWebUrl, "URL");
    // The getter and setter share one id; the setter takes a single argument named "value".
    c.setter<&WebObject::setUrl>(kWebUrl, "URL", {"value"});
    c.getter<&WebObject::redirectHost>(kWebRedirectHost, "RedirectHost");
    c.setter<&WebObject::setRedirectHost>(kWebRedirectHost, "RedirectHost", {"value"});
    c.method<&WebObject::getAsync>(kWebGetAsync, "GetAsync");
    c.method<&WebObject::abort>(kWebAbort, "Abort");
    c.getter<&WebObject::state>(kWebState, "State");
    c.getter<&WebObject::statusCode>(kWebStatusCode, "StatusCode");
    c.getter<&WebObject::body>(kWebBody, "Body");
    c.method<&WebObject::deliverEvents>(kWebDeliverEvents, "DeliverEvents");
    c.getter<&WebObject::workerAlive>(kWebWorkerAlive, "WorkerAlive");
    // All three events are declared for the user-interface thread, matching the thread that calls
    // `DeliverEvents`.
    c.event(kWebProgressEvent, "Progress", {{"count", com::VarType::I4}, {"size", com::VarType::I4}})
        .raisedOn(com::EventThread::UserInterface);
    c.event(kWebErrorEvent, "Error", {{"number", com::VarType::I4}, {"description", com::VarType::Bstr}})
        .raisedOn(com::EventThread::UserInterface);
    c.event(kWebStateEvent, "State").raisedOn(com::EventThread::UserInterface);
}

// The handlers are given in the order progress, error, state, the order the client's handler set
// expects.
WebObject::WebObject() {
    // The client runs its handlers inside deliverEvents, on the caller's thread.
    client_.setHandlers({[this](int64_t count, int64_t size) {
                             raise(kWebProgressEvent, clampedCount(count), clampedCount(size));
                         },
                         [this](int32_t number, const std::string& text) { raise(kWebErrorEvent, number, text); },
                         [this] { raise(kWebStateEvent); }});
}

}  // namespace yx::dartweb

// Registers the class under its prog id, with the type library name hosts see.
YX_COM_CLASS(yx::dartweb::WebObject, {.progId = yx::dartweb::kWebProgId,
                                      .name = "DartWeb",
                                      .description = "DartWeb HTTP object",
                                      .typeLibName = "DartWebLib"});
YX_COM_LIBRARY();
