// The observers of one event: each subscribed callable is called in the order it came. An
// event nobody watches tells nobody: the program's own run subscribes none, tests subscribe
// what they watch. Subscribing is part of the set-up, before the event's thread runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/kit/required.h"

namespace yx::kit {

template <class... Args>
class Observers {
  public:
    using Observer = std::function<void(Args...)>;

    // An empty callable is refused: it would be called like the others.
    void subscribe(Observer observer) {
        requireHook(observer, "Observers", "subscribe");
        list_.push_back(std::move(observer));
    }
    void notify(Args... args) const {
        for (const Observer& o : list_) o(args...);
    }
    bool empty() const { return list_.empty(); }
    void clear() { list_.clear(); }

  private:
    std::vector<Observer> list_;
};

}  // namespace yx::kit
