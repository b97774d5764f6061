// The HTTP object the download form holds (Http1): one GET at a time into memory, its
// events delivered on the thread that calls deliverEvents (the user-interface thread,
// from the progress window's tick).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace yx::playback {

class HttpObject {
  public:
    struct Events {
        std::function<void(int64_t count, int64_t size)> progress;
        std::function<void(int32_t number, const std::string& description)> error;
        std::function<void()> state;
    };

    virtual ~HttpObject() = default;
    virtual void setEvents(Events events) = 0;
    // Clears the transfer settings before a new transfer.
    virtual void reset() = 0;
    virtual void setAddress(const std::string& url) = 0;
    // The next transfers follow a redirect only when it stays on https and on this host
    // (the update's); any other is an error. reset() lifts the rule. False when the object
    // cannot keep to it: then nothing may be fetched that relies on it.
    virtual bool keepRedirectsOn(const std::string& httpsHost) = 0;
    // Starts the GET; the body collects in body().
    virtual void startGet() = 0;
    virtual void abort() = 0;
    // 0 when no transfer runs (it ended, failed or was aborted).
    virtual int32_t state() = 0;
    virtual int32_t statusCode() = 0;
    virtual const std::vector<uint8_t>& body() = 0;
    // Runs the events that arrived since the last call.
    virtual void deliverEvents() = 0;
};

}  // namespace yx::playback
