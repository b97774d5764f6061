// A feature of the main program (a page, a tool host, a view, the editor host, the effect
// rack...) and the registry the main loop, the input routing and the shut-down
// iterate. A feature registers itself with its place in each of those orders; nothing in
// the loop names it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yx::core {

// A key as the windows layer reports it.
struct KeyEvent {
    int32_t vk = 0;
    bool down = true;
    bool shift = false, control = false;
};

// A mouse button or move over the main window, in window pixels.
struct MouseEvent {
    int32_t x = 0, y = 0;
    int32_t button = 0;  // 1 left, 2 right, 4 middle; 0 for a move
    bool down = true;
    int32_t shift = 0;         // 1 Shift, 2 Ctrl, 4 Alt
    int32_t held = 0;          // buttons held: 1 left, 2 right, 4 middle
    bool doubleClick = false;  // the second press of a double click (no press of its own)
};

class Feature {
  public:
    virtual ~Feature() = default;
    virtual std::string_view name() const = 0;
    // Called by the registry when the feature is switched on or off.
    virtual void activated() {}
    virtual void deactivated() {}
    // One pass of the main loop's tick (only while active).
    virtual void tick() {}
    // Input routed while active; true when the feature took it (routing stops there).
    virtual bool key(const KeyEvent&) { return false; }
    virtual bool mouse(const MouseEvent&) { return false; }
    // A command word for the feature (every registered feature is asked, active or not);
    // true when it knew the word.
    virtual bool command(std::string_view) { return false; }
    // Shut-down's first step, before anything stops: an active feature that shows a view of
    // its own switches it off.
    virtual void closeView() {}
    // Shut-down: first every feature ends what it started (its modules, its files), the engine
    // stops, then every feature releases its objects.
    virtual void shutDown() {}
    virtual void release() {}
};

// The command word of the quit keys (Esc, Alt+F4): a feature whose window is up closes it
// and knows the word; when none does, the program asks whether to quit.
inline constexpr std::string_view kCloseWindowCommand = "close window";

// Where a feature stands in each order; lower runs first, equal ranks keep the order of
// registration.
struct FeatureOrder {
    int tick = 100;
    int input = 100;
    int shutDown = 100;
    int release = 100;
};

// Handlers may change the registry while it calls them (add, remove, switch features on or
// off, from a tick, a key, a command or the shut-down): each pass walks the order as it
// stood when the pass began, skips a feature removed or switched off on the way, and calls
// a feature added or switched on in a later pass (a tick also in this one, when it is
// switched on before its turn comes).
class FeatureRegistry {
  public:
    FeatureRegistry();
    ~FeatureRegistry();
    FeatureRegistry(const FeatureRegistry&) = delete;
    FeatureRegistry& operator=(const FeatureRegistry&) = delete;
    // Never while a pass runs.
    FeatureRegistry(FeatureRegistry&&) noexcept;
    FeatureRegistry& operator=(FeatureRegistry&&) noexcept;

    // The registry does not own the feature; its owner outlives the registry's use.
    void add(Feature& f, FeatureOrder order = {});
    void remove(Feature& f);

    void activate(Feature& f);
    void deactivate(Feature& f);
    bool active(const Feature& f) const;

    // The loop's tick: every active feature in tick order.
    void tick();
    // A key to the active features in input order, until one takes it: the feature that took
    // it (nullptr when none did).
    Feature* keyTaker(const KeyEvent& e);
    bool routeMouse(const MouseEvent& e);
    bool routeCommand(std::string_view word);
    // closeView of every active feature, in shut-down order.
    void closeViews();
    void shutDown();
    void release();

    Feature* find(std::string_view name) const;
    // The names in each order (for tests and the log).
    std::vector<std::string> tickOrder() const;
    std::vector<std::string> inputOrder() const;
    std::vector<std::string> shutDownOrder() const;
    std::vector<std::string> releaseOrder() const;

  private:
    struct Entry;
    class Pass;
    // Calls f on each registered entry of the order as it stood at the call, until f is true.
    template <class F>
    bool walk(const std::vector<Entry*>& order, F&& f);
    Entry* entryOf(const Feature& f) const;
    void rebuildOrders();

    // Entries live apart from the lists, so a pass's copy of an order stays valid; a removed
    // entry is only freed when no pass runs.
    std::vector<std::unique_ptr<Entry>> entries_;  // registration order
    std::vector<Entry*> byTick_, byInput_, byShutDown_, byRelease_;
    int passes_ = 0;  // passes running (a handler may start another)
    bool removedDuringPass_ = false;
};

}  // namespace yx::core
