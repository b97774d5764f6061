// Events: a source object keeps a connection point; hosts subscribe sinks (objects whose
// invoke receives the event's dispatch id). Events are raised synchronously on the thread
// that raises them; no lock is held while a sink runs, so a sink may call back into the
// source, raise further events, subscribe or unsubscribe.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/object.h"

namespace yx::com {

class ConnectionPoint {
  public:
    explicit ConnectionPoint(const InterfaceInfo* events = nullptr) : events_(events) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    // The event interface the sinks receive.
    const InterfaceInfo* events() const { return events_; }
    // Subscribes a sink; the cookie (never 0) unsubscribes it.
    uint32_t advise(Ref<Object> sink);
    bool unadvise(uint32_t cookie);
    size_t sinkCount() const;
    // Calls every sink in subscription order. A sink's failure is absorbed; the others
    // still run. by-reference arguments carry the sinks' changes back to the raiser.
    Status fire(DispId id, std::span<Value> args);

  private:
    const InterfaceInfo* events_;
    mutable std::mutex mutex_;
    std::vector<std::pair<uint32_t, Ref<Object>>> sinks_;
    uint32_t next_ = 1;
};

// A sink that forwards events to handler functions, by dispatch id or by event name.
class EventSink : public ObjectBase {
  public:
    using Handler = std::function<void(std::span<Value> args)>;
    explicit EventSink(const InterfaceInfo* events = nullptr) : events_(events) {}

    void on(DispId id, Handler h);
    // False when the event interface has no event of that name.
    bool on(std::string_view eventName, Handler h);
    // Unhandled events are accepted and ignored, as a container does.
    Status invoke(DispId id, unsigned kind, std::span<Value> args, Value* result) override;

  private:
    const InterfaceInfo* events_;
    std::mutex mutex_;
    std::unordered_map<DispId, Handler> handlers_;
};

}  // namespace yx::com
