// The observers of one event: each subscribed callable is called in the order it came. An
// event nobody watches tells nobody: "nobody listening" is an empty list, never a null
// callable. A listener that comes and goes (a page, a player, a tool) keeps the Subscription
// that watch() hands out; the subscription ends when it goes, so a gone listener is never
// called. The list is guarded by a lock that notify holds while it calls, so a subscription
// that ends waits for a call in progress: events raised on a worker or sound thread keep this
// lock only for the calls and subscribers take it only to add or remove themselves. An
// observer neither subscribes to nor leaves the event it is being told of. A copy of an event
// shares its list (a part rebuilt from an old one keeps the old one's listeners).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/kit/required.h"

namespace yx::kit {

namespace detail {
// What a subscription ends: one entry of one event's list.
class ObserverList {
  public:
    virtual void drop(uint64_t id) = 0;

  protected:
    ~ObserverList() = default;
};
}  // namespace detail

// A listener's hold on one event; the listener stops being called when this goes (or on
// reset()). Outliving the event is harmless.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ObserverList> list, uint64_t id) : list_(std::move(list)), id_(id) {}
    Subscription(Subscription&& other) noexcept
        : list_(std::exchange(other.list_, {})), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            list_ = std::exchange(other.list_, {});
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (std::shared_ptr<detail::ObserverList> list = std::exchange(list_, {}).lock()) list->drop(id_);
        id_ = 0;
    }

  private:
    std::weak_ptr<detail::ObserverList> list_;
    uint64_t id_ = 0;
};

template <class... Args>
class Observers {
  public:
    using Observer = std::function<void(Args...)>;

    // Subscribes for the event's whole life (set-up of the program's own parts). An empty
    // callable is refused: it would be called like the others.
    void subscribe(Observer observer) { (void)add(std::move(observer), "subscribe"); }
    // Subscribes until the returned subscription goes.
    Subscription watch(Observer observer) { return Subscription(list_, add(std::move(observer), "watch")); }

    void notify(Args... args) const {
        std::lock_guard<std::mutex> lock(list_->m);
        for (const auto& entry : list_->entries) entry.second(args...);
    }
    bool empty() const {
        std::lock_guard<std::mutex> lock(list_->m);
        return list_->entries.empty();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(list_->m);
        list_->entries.clear();
    }

  private:
    struct List final : detail::ObserverList {
        void drop(uint64_t id) override {
            std::lock_guard<std::mutex> lock(m);
            std::erase_if(entries, [id](const auto& entry) { return entry.first == id; });
        }
        std::mutex m;
        std::vector<std::pair<uint64_t, Observer>> entries;
        uint64_t next = 1;
    };

    uint64_t add(Observer observer, const char* how) {
        requireHook(observer, "Observers", how);
        std::lock_guard<std::mutex> lock(list_->m);
        const uint64_t id = list_->next++;
        list_->entries.emplace_back(id, std::move(observer));
        return id;
    }

    std::shared_ptr<List> list_ = std::make_shared<List>();
};

}  // namespace yx::kit
