/*
 * Keeps event subscribers and delivers events to them. ConnectionPoint holds a locked list of
 * cookie and sink pairs: advise appends to the list, unadvise removes an entry by its cookie, and
 * fire copies the list under the lock and then calls each sink with no lock held. EventSink is a
 * sink that maps dispatch ids to handler functions and resolves event names through its event
 * interface.
 */
#include "platform/com/events.h"

#include <algorithm>

#include "platform/com/dispatch.h"

namespace yx::com {

uint32_t ConnectionPoint::advise(Ref<Object> sink) {
    // A null sink is refused with cookie 0, which advise never hands to a subscription.
    if (!sink) return 0;
    std::lock_guard lock(mutex_);
    // The cookie is taken before the counter moves on, and a wrap to 0 is skipped: next_ =
    // 0xFFFFFFFF hands out that value and leaves next_ at 1.
    uint32_t cookie = next_++;
    if (next_ == 0) next_ = 1;
    sinks_.emplace_back(cookie, std::move(sink));
    return cookie;
}

bool ConnectionPoint::unadvise(uint32_t cookie) {
    // Declared before the lock, so it is destroyed after the lock is released.
    Ref<Object> dropped;  // released after the lock, in case its destructor calls back
    std::lock_guard lock(mutex_);
    auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
    if (it == sinks_.end()) return false;
    dropped = std::move(it->second);
    sinks_.erase(it);
    return true;
}

size_t ConnectionPoint::sinkCount() const {
    std::lock_guard lock(mutex_);
    return sinks_.size();
}

Status ConnectionPoint::fire(DispId id, std::span<Value> args) {
    std::vector<Ref<Object>> targets;
    {
        std::lock_guard lock(mutex_);
        // The snapshot holds its own references. A sink that unsubscribes during this round still
        // gets its call in this round. A sink subscribed during the round waits for the next fire.
        targets.reserve(sinks_.size());
        for (const auto& s : sinks_) targets.push_back(s.second);
    }
    Status first;
    for (const Ref<Object>& sink : targets) {
        Status st = sink->invoke(id, Method, args, nullptr);
        // Every sink runs; only the earliest failure is kept and returned.
        if (st.isFailed() && first.isOk()) first = st;
    }
    return first;
}

void EventSink::on(DispId id, Handler h) {
    std::lock_guard lock(mutex_);
    handlers_[id] = std::move(h);
}

bool EventSink::on(std::string_view eventName, Handler h) {
    // Without an event interface, every name is refused.
    DispId id = events_ ? events_->idOfName(eventName) : kDispIdUnknown;
    if (id == kDispIdUnknown) return false;
    on(id, std::move(h));
    return true;
}

Status EventSink::invoke(DispId id, unsigned, std::span<Value> args, Value*) {
    Handler h;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(id);
        // An id with no handler succeeds without doing anything.
        if (it == handlers_.end()) return Status::ok();
        // The handler is copied so that it runs with the lock released; it may call on() or raise
        // events again without deadlocking.
        h = it->second;
    }
    h(args);
    return Status::ok();
}

}  // namespace yx::com
