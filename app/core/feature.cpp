/*
 * Keeps each feature's handlers in an entry the registry owns, and after every add or remove
 * rebuilds one sorted list of entry pointers per order, plus input-ordered lists of the features
 * that take commands, claim keys or take typed keys. Every routing call goes through walk, which
 * copies the list it walks and counts itself as a running pass. A handler can therefore add,
 * remove or switch features while it is being called. During a pass, removal only marks the entry,
 * and the last pass to end erases it.
 */
#include "app/core/feature.h"

#include <algorithm>
#include <iterator>

namespace yx::core {

// Held through unique_ptr in entries_, so its address stays fixed as entries_ changes; the order
// lists and the copies a pass holds point at it.
struct FeatureRegistry::Entry {
    Handlers handlers;
    FeatureOrder order;
    bool active = false;
    bool registered = true;  // false once removed: a pass that still holds it skips it
};

// Counts a running pass; the last one to end frees what was removed meanwhile.
class FeatureRegistry::Pass {
  public:
    explicit Pass(FeatureRegistry& r) : r_(r) { ++r_.passes_; }
    ~Pass() {
        // Nested passes each count down, and only the outermost one, reaching zero, sweeps, and
        // only when remove flagged something meanwhile.
        if (--r_.passes_ > 0 || !r_.removedDuringPass_) return;
        r_.removedDuringPass_ = false;
        std::erase_if(r_.entries_, [](const std::unique_ptr<Entry>& e) { return !e->registered; });
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

  private:
    FeatureRegistry& r_;
};

FeatureRegistry::FeatureRegistry() = default;
FeatureRegistry::~FeatureRegistry() = default;
FeatureRegistry::FeatureRegistry(FeatureRegistry&&) noexcept = default;
FeatureRegistry& FeatureRegistry::operator=(FeatureRegistry&&) noexcept = default;

template <class F>
bool FeatureRegistry::walk(const std::vector<Entry*>& order, F&& f) {
    // The Pass lives until walk returns, so an entry that f removes stays allocated while the loop
    // can still reach it through the copy.
    const Pass pass(*this);
    // A copy: a handler may add or remove features, which rebuilds the order.
    const std::vector<Entry*> snapshot = order;
    for (Entry* e : snapshot)
        if (e->registered && f(*e)) return true;
    return false;
}

void FeatureRegistry::addHandlers(const Handlers& h, FeatureOrder order) {
    // A feature already registered is ignored, so adding it twice keeps its first order and
    // handlers.
    if (entryOf(*h.feature) != nullptr) return;
    // Entry{h, order} leaves active false, so a feature starts switched off until activate.
    entries_.push_back(std::make_unique<Entry>(Entry{h, order}));
    rebuildOrders();
}

void FeatureRegistry::remove(Feature& f) {
    Entry* e = entryOf(f);
    if (e == nullptr) return;
    // Marked first so that a pass still holding the entry skips it; it is freed here only when no
    // pass runs, and otherwise by the last Pass to end.
    e->registered = false;
    e->active = false;
    if (passes_ > 0)
        removedDuringPass_ = true;
    else
        std::erase_if(entries_, [e](const std::unique_ptr<Entry>& x) { return x.get() == e; });
    rebuildOrders();
}

void FeatureRegistry::activate(Feature& f) {
    Entry* e = entryOf(f);
    if (e == nullptr || e->active) return;
    e->active = true;
    // A feature implements only the capabilities it has; one without OnSwitch has nothing to do.
    if (e->handlers.onSwitch) e->handlers.onSwitch->activated();
}

void FeatureRegistry::deactivate(Feature& f) {
    Entry* e = entryOf(f);
    if (e == nullptr || !e->active) return;
    e->active = false;
    // A feature without OnSwitch has nothing to do (see activate).
    if (e->handlers.onSwitch) e->handlers.onSwitch->deactivated();
}

bool FeatureRegistry::active(const Feature& f) const {
    const Entry* e = entryOf(f);
    return e != nullptr && e->active;
}

void FeatureRegistry::tick() {
    walk(byTick_, [](Entry& e) {
        if (e.active && e.handlers.onTick) e.handlers.onTick->tick();
        return false;
    });
}

// Reads entries_ directly, not through walk, since it calls no handler; registered skips removed
// entries that still wait for the sweep.
bool FeatureRegistry::wantsSteadyTicks() const {
    for (const auto& e : entries_)
        if (e->registered && e->active && e->handlers.onTick && !e->order.ticksOnItsOwnClock) return true;
    return false;
}

Feature* FeatureRegistry::keyTaker(const KeyEvent& k) {
    Feature* taker = nullptr;
    walk(byInput_, [&k, &taker](Entry& e) {
        // Returning true stops the walk at the first active feature whose key handler took the
        // key, and records that feature.
        if (!e.active || !e.handlers.onKey || !e.handlers.onKey->key(k)) return false;
        taker = e.handlers.feature;
        return true;
    });
    return taker;
}

bool FeatureRegistry::routeMouse(const MouseEvent& m) {
    return walk(byInput_,
                [&m](Entry& e) { return e.active && e.handlers.onMouse && e.handlers.onMouse->mouse(m); });
}

bool FeatureRegistry::keyClaimed(const KeyEvent& e) {
    // byKeyClaim_ holds only features with onKeyClaim, so the pointer is set here, and active is
    // not checked.
    return walk(byKeyClaim_, [&e](Entry& entry) { return entry.handlers.onKeyClaim->claims(e); });
}

bool FeatureRegistry::typedKeyTaken(int32_t character) {
    return walk(byTypedKey_, [character](Entry& e) { return e.handlers.onTypedKey->typed(character); });
}

bool FeatureRegistry::routeCommand(std::string_view word) {
    return walk(byCommand_, [word](Entry& e) { return e.handlers.onCommand->command(word); });
}

void FeatureRegistry::broadcast(std::string_view word) {
    // Returning false every time makes the walk visit all of byCommand_, whatever each feature
    // answers.
    walk(byCommand_, [word](Entry& e) {
        e.handlers.onCommand->command(word);
        return false;
    });
}

bool FeatureRegistry::commandTo(std::string_view name, std::string_view word) {
    bool known = false;
    walk(byCommand_, [name, word, &known](Entry& e) {
        // Stops at the first feature with that name; a named feature without OnCommand is not in
        // byCommand_, so the result stays false.
        if (e.handlers.feature->name() != name) return false;
        known = e.handlers.onCommand->command(word);
        return true;
    });
    return known;
}

void FeatureRegistry::closeViews() {
    walk(byShutDown_, [](Entry& e) {
        if (e.active && e.handlers.onCloseView) e.handlers.onCloseView->closeView();
        return false;
    });
}

void FeatureRegistry::shutDown() {
    walk(byShutDown_, [](Entry& e) {
        // Every feature is in the order; only one with OnShutDown has something to end.
        if (e.handlers.onShutDown) e.handlers.onShutDown->shutDown();
        return false;
    });
}

void FeatureRegistry::release() {
    walk(byRelease_, [](Entry& e) {
        // Every feature is in the order; only one with OnRelease holds something to let go.
        if (e.handlers.onRelease) e.handlers.onRelease->release();
        return false;
    });
}

Feature* FeatureRegistry::find(std::string_view name) const {
    for (const auto& e : entries_)
        if (e->registered && e->handlers.feature->name() == name) return e->handlers.feature;
    return nullptr;
}

namespace {

std::vector<std::string> namesOf(const auto& list) {
    std::vector<std::string> names;
    for (const auto* e : list) names.emplace_back(e->handlers.feature->name());
    return names;
}

}  // namespace

std::vector<std::string> FeatureRegistry::tickOrder() const { return namesOf(byTick_); }
std::vector<std::string> FeatureRegistry::inputOrder() const { return namesOf(byInput_); }
std::vector<std::string> FeatureRegistry::shutDownOrder() const { return namesOf(byShutDown_); }
std::vector<std::string> FeatureRegistry::releaseOrder() const { return namesOf(byRelease_); }

// Unregistered entries are skipped, so a removed feature is unknown even before it is freed, and
// adding it again makes a new entry.
FeatureRegistry::Entry* FeatureRegistry::entryOf(const Feature& f) const {
    for (const auto& e : entries_)
        if (e->registered && e->handlers.feature == &f) return e.get();
    return nullptr;
}

void FeatureRegistry::rebuildOrders() {
    // Takes a pointer to one FeatureOrder rank; stable_sort keeps registration order among equal
    // ranks, so tick ranks 100, 50, 100 for A, B, C give B, A, C.
    auto sortedBy = [this](int FeatureOrder::*rank) {
        std::vector<Entry*> list;
        for (const auto& e : entries_)
            if (e->registered) list.push_back(e.get());
        std::stable_sort(list.begin(), list.end(),
                         [rank](const Entry* a, const Entry* b) { return a->order.*rank < b->order.*rank; });
        return list;
    };
    byTick_ = sortedBy(&FeatureOrder::tick);
    byInput_ = sortedBy(&FeatureOrder::input);
    // The features that answer a capability everyone is asked for, in input order.
    auto answering = [this](auto Handlers::*capability) {
        std::vector<Entry*> list;
        std::copy_if(byInput_.begin(), byInput_.end(), std::back_inserter(list),
                     [capability](const Entry* e) { return e->handlers.*capability != nullptr; });
        return list;
    };
    byCommand_ = answering(&Handlers::onCommand);
    byKeyClaim_ = answering(&Handlers::onKeyClaim);
    byTypedKey_ = answering(&Handlers::onTypedKey);
    byShutDown_ = sortedBy(&FeatureOrder::shutDown);
    byRelease_ = sortedBy(&FeatureOrder::release);
}

}  // namespace yx::core
