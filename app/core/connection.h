// A callback that a later part of the program plugs into an earlier one. The slot belongs to
// the earlier part; connect() hands the later part a Connection, which empties the slot again
// when it goes. A part that keeps its connections as members is unplugged by its own
// destruction, whichever of the two goes first: nothing is unbound by hand.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace yx::core {

class Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            reset();
            disconnect_ = std::exchange(other.disconnect_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }
    void reset() {
        if (disconnect_) std::exchange(disconnect_, {})();
    }

  private:
    std::function<void()> disconnect_;
};

template <class Signature>
class Slot;

template <class R, class... Args>
class Slot<R(Args...)> {
  public:
    using Function = std::function<R(Args...)>;

    // Fills the slot (a slot holds one callback; a second connect replaces the first).
    [[nodiscard]] Connection connect(Function f) {
        state_->f = std::move(f);
        const auto generation = ++state_->generation;
        return Connection([weak = std::weak_ptr<State>(state_), generation] {
            if (auto s = weak.lock(); s && s->generation == generation) s->f = nullptr;
        });
    }
    bool connected() const { return static_cast<bool>(state_->f); }
    explicit operator bool() const { return connected(); }
    // Calls the callback; the slot must be connected.
    R operator()(Args... args) const { return state_->f(std::forward<Args>(args)...); }

  private:
    struct State {
        Function f;
        unsigned generation = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace yx::core
