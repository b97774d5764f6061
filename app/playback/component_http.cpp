/*
 * Wraps a COM web object as an HttpObject. The constructor creates the object and subscribes an
 * event sink whose progress, error and state events go to the handlers given by setEvents. If
 * creation fails or the object offers no connection point, the reason is logged and the object
 * dropped; from then on commands do nothing, reads give 0 or false and body returns the buffer as
 * it is. startGet checks that all three handlers are set before it starts a transfer.
 */
#include "app/playback/component_http.h"

#include "outside/DartWeb/web_object.h"
#include "platform/com/classes.h"
#include "platform/kit/required.h"
#include "platform/sys/log.h"

namespace yx::playback {

ComponentHttpObject::ComponentHttpObject() {
    creation_ = com::createObject(dartweb::kWebProgId, object_);
    if (!creation_.isOk() || !object_ || !object_->connectionPoint()) {
        // A created object without events is turned into a failure so the log line names a reason.
        if (creation_.isOk()) creation_ = com::Status::failed("the HTTP object raises no events");
        sys::debugLog("download: the HTTP object is not available: " + std::string(creation_.reason()));
        object_.reset();
        return;
    }
    sink_ = com::makeRef<com::EventSink>();
    // Events come only from a transfer, and no transfer starts before the form's handlers
    // are given (startGet), so each event has its handler.
    sink_->on(dartweb::kWebProgressEvent, [this](std::span<com::Value> a) {
        // Events with other than two arguments are ignored; a value that is not a number reads as
        // 0.
        if (a.size() == 2) events_.progress(a[0].variant().longOr(0), a[1].variant().longOr(0));
    });
    sink_->on(dartweb::kWebErrorEvent, [this](std::span<com::Value> a) {
        if (a.size() == 2) events_.error(a[0].variant().longOr(0), a[1].variant().stringRef());
    });
    sink_->on(dartweb::kWebStateEvent, [this](std::span<com::Value>) { events_.state(); });
    cookie_ = object_->connectionPoint()->advise(sink_);
}

ComponentHttpObject::~ComponentHttpObject() {
    if (!object_) return;
    // Any running transfer is stopped before the sink, which captures this, is detached.
    abort();
    object_->connectionPoint()->unadvise(cookie_);
}

int32_t ComponentHttpObject::getLong(com::DispId id) {
    com::Value r;
    // A failed property read gives 0, so state, statusCode and workerAlive read 0 or false without
    // an object.
    if (!object_ || !object_->invoke(id, com::PropertyGet, {}, &r).isOk()) return 0;
    return r.variant().longOr(0);
}

void ComponentHttpObject::reset() {
    // The local body is cleared even when there is no object.
    body_.clear();
    if (object_) com::call(*object_, dartweb::kWebReset, nullptr);
}

void ComponentHttpObject::setAddress(const std::string& url) {
    if (!object_) return;
    com::Value v(url);
    object_->invoke(dartweb::kWebUrl, com::PropertyPut, std::span<com::Value>(&v, 1), nullptr);
}

bool ComponentHttpObject::keepRedirectsOn(const std::string& httpsHost) {
    if (!object_) return false;
    com::Value v(httpsHost);
    // Returns whether the object took the host.
    return object_->invoke(dartweb::kWebRedirectHost, com::PropertyPut, std::span<com::Value>(&v, 1), nullptr).isOk();
}

namespace {
void requireEvents(const HttpObject::Events& e) {
    kit::requireAll("ComponentHttpObject.events", {{"progress", e.progress}, {"error", e.error}, {"state", e.state}});
}
}  // namespace

void ComponentHttpObject::setEvents(Events events) {
    requireEvents(events);
    events_ = std::move(events);
}

void ComponentHttpObject::startGet() {
    requireEvents(events_);
    // The previous transfer's body is dropped before the new one starts.
    body_.clear();
    if (object_) com::call(*object_, dartweb::kWebGetAsync, nullptr);
}

void ComponentHttpObject::abort() {
    if (object_) com::call(*object_, dartweb::kWebAbort, nullptr);
}

int32_t ComponentHttpObject::state() { return getLong(dartweb::kWebState); }

int32_t ComponentHttpObject::statusCode() { return getLong(dartweb::kWebStatusCode); }

const std::vector<uint8_t>& ComponentHttpObject::body() {
    com::Value r;
    // If the read fails, the buffer from the last good read is returned, empty after reset or
    // startGet.
    if (object_ && object_->invoke(dartweb::kWebBody, com::PropertyGet, {}, &r).isOk()) {
        const std::string& bytes = r.variant().stringRef();
        body_.assign(bytes.begin(), bytes.end());
    }
    return body_;
}

void ComponentHttpObject::deliverEvents() {
    if (object_) com::call(*object_, dartweb::kWebDeliverEvents, nullptr);
}

bool ComponentHttpObject::workerAlive() { return getLong(dartweb::kWebWorkerAlive) != 0; }

}  // namespace yx::playback
