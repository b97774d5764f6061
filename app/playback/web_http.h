// The download form's HTTP object over DartWeb.
#pragma once

#include "app/playback/http_object.h"
#include "outside/DartWeb/http_client.h"

namespace yx::playback {

// Forwards each HttpObject call to one dartweb::HttpClient held by value, so the client lives and
// dies with this object.
class WebHttpObject : public HttpObject {
  public:
    explicit WebHttpObject(dartweb::Limits limits = {}) : client_(limits) {}
    // The three callbacks are moved into the client in the order progress, error, state.
    void setEvents(Events e) override { client_.setHandlers({std::move(e.progress), std::move(e.error), std::move(e.state)}); }
    void reset() override { client_.reset(); }
    void setAddress(const std::string& url) override { client_.setAddress(url); }
    // Returns true whatever the client does with the host.
    bool keepRedirectsOn(const std::string& httpsHost) override {
        client_.setRedirectHost(httpsHost);
        return true;
    }
    void startGet() override { client_.startGet(); }
    void abort() override { client_.abort(); }
    int32_t state() override { return client_.state(); }
    int32_t statusCode() override { return client_.statusCode(); }
    const std::vector<uint8_t>& body() override { return client_.body(); }
    void deliverEvents() override { client_.deliverEvents(); }
    // Declared without override, so callers need the WebHttpObject itself to ask whether the
    // client's worker is alive.
    bool workerAlive() const { return client_.workerAlive(); }

  private:
    dartweb::HttpClient client_;
};

}  // namespace yx::playback
