// The download form's HTTP object as the registered component "DartWeb.dll", created by
// its ProgID and called through its dispatch table; its events come back through a sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/playback/http_object.h"
#include "platform/com/events.h"
#include "platform/com/object.h"

namespace yx::playback {

class ComponentHttpObject : public HttpObject {
  public:
    // Creates the registered object; created() is false (and every call does nothing)
    // when it is not registered or does not load.
    ComponentHttpObject();
    ~ComponentHttpObject() override;
    ComponentHttpObject(const ComponentHttpObject&) = delete;
    ComponentHttpObject& operator=(const ComponentHttpObject&) = delete;

    bool created() const { return static_cast<bool>(object_); }
    const com::Status& creation() const { return creation_; }

    // The download form's handlers; each is required (a transfer nobody hears is refused).
    void setEvents(Events events) override;
    void reset() override;
    void setAddress(const std::string& url) override;
    bool keepRedirectsOn(const std::string& httpsHost) override;
    void startGet() override;
    void abort() override;
    int32_t state() override;
    int32_t statusCode() override;
    const std::vector<uint8_t>& body() override;
    void deliverEvents() override;
    bool workerAlive();

  private:
    int32_t getLong(com::DispId id);

    com::Status creation_;
    com::Ref<com::Object> object_;
    com::Ref<com::EventSink> sink_;
    uint32_t cookie_ = 0;
    Events events_;
    std::vector<uint8_t> body_;
};

}  // namespace yx::playback
