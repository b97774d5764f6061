// The HTTP object as a component ("DartWeb.dll"): the HttpClient behind a dispatch table,
// its progress, error and state events raised on the thread that calls DeliverEvents
// (the user-interface thread of its host).
#pragma once

#include <cstdint>
#include <string>

#include "outside/DartWeb/http_client.h"
#include "platform/com/dispatch.h"
#include "platform/com/events.h"

namespace yx::dartweb {

inline constexpr const char* kWebProgId = "DartWeb.Http";

// Dispatch ids of the members and the events, for hosts that call by id.
enum WebMember : com::DispId {
    kWebReset = 1,
    kWebUrl = 2,
    kWebGetAsync = 3,
    kWebAbort = 4,
    kWebState = 5,
    kWebStatusCode = 6,
    kWebBody = 7,
    kWebDeliverEvents = 8,
    kWebWorkerAlive = 9,
    kWebRedirectHost = 10,
};
enum WebEvent : com::DispId { kWebProgressEvent = 1, kWebErrorEvent = 2, kWebStateEvent = 3 };

class WebObject : public com::Dispatchable<WebObject> {
  public:
    static void describe(com::ClassBuilder<WebObject>& c);
    WebObject();

    void reset() {
        client_.reset();
        redirectHost_.clear();
    }
    std::string url() { return url_; }
    void setUrl(const std::string& u) {
        url_ = u;
        client_.setAddress(u);
    }
    std::string redirectHost() { return redirectHost_; }
    void setRedirectHost(const std::string& host) {
        redirectHost_ = host;
        client_.setRedirectHost(host);
    }
    com::Bool32 getAsync() { return client_.startGet(); }
    void abort() { client_.abort(); }
    int32_t state() { return client_.state(); }
    int32_t statusCode() { return client_.statusCode(); }
    std::string body() {
        const auto& b = client_.body();
        return {b.begin(), b.end()};
    }
    void deliverEvents() { client_.deliverEvents(); }
    com::Bool32 workerAlive() { return client_.workerAlive(); }

  private:
    std::string url_;
    std::string redirectHost_;
    HttpClient client_;
};

}  // namespace yx::dartweb
