// A callback that a later part of the program plugs into an earlier one. The slot belongs to
// the earlier part; connect() hands the later part a Connection, which empties the slot again
// when it goes. A part that keeps its connections as members is unplugged by its own
// destruction, whichever of the two goes first: nothing is unbound by hand.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// What every slot answers, whatever it carries: its name and whether it is plugged.
class SlotBase {
  public:
    virtual ~SlotBase() = default;
    virtual const std::string& name() const = 0;
    virtual bool connected() const = 0;
    // Expires when the slot goes.
    virtual std::weak_ptr<const void> lifetime() const = 0;
};

// A call of a slot nothing is plugged into: the composition left it out. It names the slot
// on the error stream and ends the process, so the gap is found, never skipped.
[[noreturn]] void slotUnplugged(const std::string& name);

template <class Signature>
class Slot;

template <class R, class... Args>
class Slot<R(Args...)> : public SlotBase {
  public:
    using Function = std::function<R(Args...)>;

    // The name says whose slot it is and what plugs in ("page engine: arranger"); a missing
    // plug is reported by it.
    explicit Slot(std::string name) : name_(std::move(name)) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    // Fills the slot (a slot holds one callback; a second connect replaces the first).
    [[nodiscard]] Connection connect(Function f) {
        state_->f = std::move(f);
        const auto generation = ++state_->generation;
        return Connection([weak = std::weak_ptr<State>(state_), generation] {
            if (auto s = weak.lock(); s && s->generation == generation) s->f = nullptr;
        });
    }
    const std::string& name() const override { return name_; }
    bool connected() const override { return static_cast<bool>(state_->f); }
    std::weak_ptr<const void> lifetime() const override { return state_; }
    // Calls the callback; an empty slot ends the process naming it.
    R operator()(Args... args) const {
        if (!state_->f) slotUnplugged(name_);
        return state_->f(std::forward<Args>(args)...);
    }

  private:
    struct State {
        Function f;
        unsigned generation = 0;
    };
    std::string name_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A service reached without one in its seat: the composition left it out or it is gone. It
// names the seat on the error stream and ends the process, never a null dereference.
[[noreturn]] void seatEmpty(const std::string& name);

// A service an earlier part of the program reaches in a later one that is made after it: the
// later part takes its seat when it is made (seat() hands back the Connection that empties it
// when the part goes), and the earlier one reaches it through the seat. There is no "is it
// there?": the start refuses to run while a seat is empty, naming it, and a service reached
// outside the run through an empty seat stops the program with its name.
template <class Service>
class Seat {
  public:
    explicit Seat(std::string name) : name_(std::move(name)) {}
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // Seats service until the connection goes.
    [[nodiscard]] Connection seat(Service& service) {
        service_ = &service;
        return Connection([this, &service] {
            if (service_ == &service) service_ = nullptr;
        });
    }
    // Seats service for as long as the seat lives (the owner outlives the seat's users).
    void put(Service& service) { service_ = &service; }
    // Empties the seat (a composition that leaves the service out).
    void clear() { service_ = nullptr; }

    Service& operator*() const { return get(); }
    Service* operator->() const { return &get(); }
    Service& get() const {
        if (!service_) seatEmpty(name_);
        return *service_;
    }
    const std::string& name() const { return name_; }
    // For the start's check of the composition only.
    bool seated() const { return service_ != nullptr; }

  private:
    std::string name_;
    Service* service_ = nullptr;
};

// The slots a composition must plug before its program starts. Each part that owns such a
// slot lists it here when it is made; the start asks for the unplugged ones and refuses to
// run while any is. A slot that is gone (its part was destroyed) is no longer asked about.
class RequiredPlugs {
  public:
    void require(const SlotBase& slot);
    // The names of the listed slots that are still empty, in the order they were listed.
    std::vector<std::string> unplugged() const;

  private:
    struct Entry {
        std::weak_ptr<const void> alive;
        const SlotBase* slot;
    };
    std::vector<Entry> entries_;
};

}  // namespace yx::core
