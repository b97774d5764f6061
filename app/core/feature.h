// A feature of the main program (a page, a tool host, a view, the editor host, the effect
// rack...) and the registry the main loop, the input routing and the shut-down
// iterate. A feature registers itself with its place in each of those orders; nothing in
// the loop names it.
#pragma once

#include <concepts>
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

// A feature has a name and the capabilities below it implements; the registry calls only
// those a feature has (it learns them when the feature is added), so a feature writes no
// handler it has no use for.
class Feature {
  public:
    virtual ~Feature() = default;
    virtual std::string_view name() const = 0;
};

// Told when the registry switches the feature on or off.
class OnSwitch {
  public:
    virtual ~OnSwitch() = default;
    virtual void activated() = 0;
    virtual void deactivated() = 0;
};

// One pass of the main loop's tick (only while active).
class OnTick {
  public:
    virtual ~OnTick() = default;
    virtual void tick() = 0;
};

// Input routed while active; true when the feature took it (routing stops there).
class OnKey {
  public:
    virtual ~OnKey() = default;
    virtual bool key(const KeyEvent&) = 0;
};

class OnMouse {
  public:
    virtual ~OnMouse() = default;
    virtual bool mouse(const MouseEvent&) = 0;
};

// A key a feature keeps from the program's own use of it (every registered feature is asked,
// active or not): the visualiser keeps F1 from the help while its page or its take runs.
class OnKeyClaim {
  public:
    virtual ~OnKeyClaim() = default;
    virtual bool claims(const KeyEvent&) = 0;
};

// A key typed, as the character the keyboard makes of it (Ctrl with a letter makes 1..26),
// which the program would act on itself: every registered feature is asked first, active or
// not, and one that answers it acts instead of the program (true): a view with a selection of
// its own takes the select-all key while it shows.
class OnTypedKey {
  public:
    virtual ~OnTypedKey() = default;
    virtual bool typed(int32_t character) = 0;
};

// A command word for the feature (every registered feature is asked, active or not); true
// when it knew the word.
class OnCommand {
  public:
    virtual ~OnCommand() = default;
    virtual bool command(std::string_view) = 0;
};

// Shut-down's first step, before anything stops: an active feature that shows a view of its
// own switches it off.
class OnCloseView {
  public:
    virtual ~OnCloseView() = default;
    virtual void closeView() = 0;
};

// Shut-down: first every feature ends what it started (its modules, its files), the engine
// stops, then every feature releases its objects.
class OnShutDown {
  public:
    virtual ~OnShutDown() = default;
    virtual void shutDown() = 0;
};

class OnRelease {
  public:
    virtual ~OnRelease() = default;
    virtual void release() = 0;
};

// The command word of the quit keys (Esc, Alt+F4): a feature whose window is up closes it
// and knows the word; when none does, the program asks whether to quit.
inline constexpr std::string_view kCloseWindowCommand = "close window";
// The stop button's word, which every feature hears once the song has stopped: a feature
// ends what runs with the song (the visualiser its take).
inline constexpr std::string_view kStopButtonCommand = "stop button";
// The disk menu's video export: the feature that makes videos starts one.
inline constexpr std::string_view kVideoExportCommand = "video export";

// The effect page's sample is ready in its work file (every feature hears it): a view that
// shows it on the effect page loads it.
inline constexpr std::string_view kEffectSampleReadyCommand = "effect sample ready";

// Where a feature stands in each order; lower runs first, equal ranks keep the order of
// registration.
struct FeatureOrder {
    int tick = 100;
    int input = 100;
    int shutDown = 100;
    int release = 100;
    // True when the feature's tick keeps its own time (it only looks at the clock), so the
    // loop may tick it less often while nothing moves; a tool's loop wants every tick.
    bool ticksOnItsOwnClock = false;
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

    // The registry does not own the feature; its owner outlives the registry's use. The
    // feature's capabilities are taken from its type.
    template <std::derived_from<Feature> F>
    void add(F& f, FeatureOrder order = {}) {
        Handlers h{.feature = &f};
        if constexpr (std::derived_from<F, OnSwitch>) h.onSwitch = &f;
        if constexpr (std::derived_from<F, OnTick>) h.onTick = &f;
        if constexpr (std::derived_from<F, OnKey>) h.onKey = &f;
        if constexpr (std::derived_from<F, OnMouse>) h.onMouse = &f;
        if constexpr (std::derived_from<F, OnKeyClaim>) h.onKeyClaim = &f;
        if constexpr (std::derived_from<F, OnTypedKey>) h.onTypedKey = &f;
        if constexpr (std::derived_from<F, OnCommand>) h.onCommand = &f;
        if constexpr (std::derived_from<F, OnCloseView>) h.onCloseView = &f;
        if constexpr (std::derived_from<F, OnShutDown>) h.onShutDown = &f;
        if constexpr (std::derived_from<F, OnRelease>) h.onRelease = &f;
        addHandlers(h, order);
    }
    void remove(Feature& f);

    void activate(Feature& f);
    void deactivate(Feature& f);
    bool active(const Feature& f) const;

    // The loop's tick: every active feature in tick order.
    void tick();
    // Whether an active feature wants every tick of the loop (see ticksOnItsOwnClock).
    bool wantsSteadyTicks() const;
    // A key to the active features in input order, until one takes it: the feature that took
    // it (nullptr when none did).
    Feature* keyTaker(const KeyEvent& e);
    bool routeMouse(const MouseEvent& e);
    // Whether a registered feature keeps the key from the program's own use of it.
    bool keyClaimed(const KeyEvent& e);
    // The typed character to every registered feature in input order, until one answers it;
    // true when one did (the program then leaves it alone).
    bool typedKeyTaken(int32_t character);
    bool routeCommand(std::string_view word);
    // The word to every feature with commands, active or not (none takes it from the others).
    void broadcast(std::string_view word);
    // The word to the named feature only; true when it knew the word.
    bool commandTo(std::string_view name, std::string_view word);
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
    // What the feature has, as given at add (a capability it lacks is absent: the feature
    // joins no order of that capability).
    struct Handlers {
        Feature* feature;
        OnSwitch* onSwitch = nullptr;
        OnTick* onTick = nullptr;
        OnKey* onKey = nullptr;
        OnMouse* onMouse = nullptr;
        OnKeyClaim* onKeyClaim = nullptr;
        OnTypedKey* onTypedKey = nullptr;
        OnCommand* onCommand = nullptr;
        OnCloseView* onCloseView = nullptr;
        OnShutDown* onShutDown = nullptr;
        OnRelease* onRelease = nullptr;
    };
    void addHandlers(const Handlers& h, FeatureOrder order);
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
    // byInput_'s features that take command words, claim keys, take typed keys.
    std::vector<Entry*> byCommand_, byKeyClaim_, byTypedKey_;
    int passes_ = 0;  // passes running (a handler may start another)
    bool removedDuringPass_ = false;
};

}  // namespace yx::core
