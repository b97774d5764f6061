/*
 * Tests a FeatureRegistry that holds features by reference, sorts them into four rank orders
 * (tick, input, shut-down, release) and calls each one only through the capability interfaces it
 * implements. Small test features write each call they get, with their name, into a vector of
 * strings that the test owns. Each test then compares that log with the sequence of calls it
 * expects. The tests cover ties in rank, activation, routing that stops at the first taker,
 * handlers that change the registry while it is calling them, view closing, key claims, typed
 * keys, and broadcast compared with routed commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/feature.h"

using namespace yx::core;
using V = std::vector<std::string>;

namespace {

// Logs activation, deactivation, ticks, keys and view closing under its name. Its answer to a key
// is fixed by takesInput. It knows a command only when the word equals its name, and it does not
// log commands.
class Recorder : public Feature, public OnSwitch, public OnTick, public OnKey, public OnCommand, public OnCloseView {
  public:
    Recorder(std::string name, V& log, bool takesInput = false)
        : name_(std::move(name)), log_(log), takesInput_(takesInput) {}
    std::string_view name() const override { return name_; }
    void activated() override { log_.push_back(name_ + " on"); }
    void deactivated() override { log_.push_back(name_ + " off"); }
    void tick() override { log_.push_back(name_ + " tick"); }
    bool key(const KeyEvent&) override {
        log_.push_back(name_ + " key");
        return takesInput_;
    }
    bool command(std::string_view word) override { return word == name_; }
    void closeView() override { log_.push_back(name_ + " view closed"); }

  private:
    std::string name_;
    // Refers to the test's vector, which each test declares before its features.
    V& log_;
    bool takesInput_;
};

}  // namespace

// Ties keep registration order. Tick ranks are a=20, b=10, c=20, giving b, a, c. Input ranks are
// c=0, a=1, b=1, giving c, a, b. Release ranks are all 1, so release order is simply a, b, c.
TEST(FeatureRegistry, OrdersByRankAndKeepsRegistrationOrderOnEqualRanks) {
    V log;
    Recorder a("a", log), b("b", log), c("c", log);
    FeatureRegistry r;
    r.add(a, {.tick = 20, .input = 1, .shutDown = 3, .release = 1});
    r.add(b, {.tick = 10, .input = 1, .shutDown = 2, .release = 1});
    r.add(c, {.tick = 20, .input = 0, .shutDown = 1, .release = 1});
    // Had this add been taken, a's tick rank of 0 would put it ahead of b.
    r.add(a, {.tick = 0});  // a second add is ignored
    EXPECT_EQ(r.tickOrder(), (V{"b", "a", "c"}));
    EXPECT_EQ(r.inputOrder(), (V{"c", "a", "b"}));
    EXPECT_EQ(r.shutDownOrder(), (V{"c", "b", "a"}));
    EXPECT_EQ(r.releaseOrder(), (V{"a", "b", "c"}));
}

TEST(FeatureRegistry, OnlyActiveFeaturesTickAndTakeKeysAndRoutingStopsAtTheFirstTaker) {
    V log;
    Recorder a("a", log, false), b("b", log, true), c("c", log, true);
    FeatureRegistry r;
    r.add(a, {.tick = 1, .input = 1});
    r.add(b, {.tick = 2, .input = 2});
    r.add(c, {.tick = 3, .input = 3});
    // Nothing has been activated yet, so neither the tick nor the key routing reaches any feature.
    r.tick();
    EXPECT_EQ(r.keyTaker({}), nullptr);
    EXPECT_TRUE(log.empty());

    r.activate(a);
    r.activate(c);
    r.activate(c);  // switching on twice tells the feature once
    r.tick();
    EXPECT_NE(r.keyTaker({}), nullptr);
    // a has input rank 1, so it is asked first and declines. c then takes the key, and b, being
    // inactive, is never asked.
    EXPECT_EQ(log, (V{"a on", "c on", "a tick", "c tick", "a key", "c key"}));

    log.clear();
    r.activate(b);
    r.deactivate(a);
    r.tick();
    EXPECT_NE(r.keyTaker({}), nullptr);
    // b, with input rank 2, now comes before c and takes the key, so c is not asked.
    EXPECT_EQ(log, (V{"b on", "a off", "b tick", "c tick", "b key"}));
    // The routing names the feature that took the key.
    EXPECT_EQ(r.keyTaker({}), &b);
    r.deactivate(b);
    // With b off, the key falls through to c, the next active taker.
    EXPECT_EQ(r.keyTaker({}), &c);
    r.activate(b);
    log.clear();
    EXPECT_FALSE(r.active(a));
    EXPECT_TRUE(r.active(b));

    // Only c knows the word "c", and no feature has the name "d".
    EXPECT_TRUE(r.routeCommand("c"));
    EXPECT_FALSE(r.routeCommand("d"));
    EXPECT_EQ(r.find("b"), &b);
    r.remove(b);
    EXPECT_EQ(r.find("b"), nullptr);
    log.clear();
    // a is off and b has been removed, so only c ticks.
    r.tick();
    EXPECT_EQ(log, (V{"c tick"}));
}

namespace {

// A feature whose handlers run a given action on the registry.
class Mutator : public Feature, public OnTick, public OnKey, public OnCommand, public OnShutDown {
  public:
    // Every handler logs its call and then runs the matching action if one is set. key and command
    // always decline, so routing moves on past every Mutator.
    Mutator(std::string name, V& log) : name_(std::move(name)), log_(log) {}
    std::string_view name() const override { return name_; }
    void tick() override { run("tick", onTick); }
    bool key(const KeyEvent&) override {
        run("key", onKey);
        return false;
    }
    bool command(std::string_view) override {
        run("command", onCommand);
        return false;
    }
    void shutDown() override { run("shutDown", onShutDown); }
    // These are public so a test can set them after registration. An empty action means the
    // handler only logs.
    std::function<void()> onTick, onKey, onCommand, onShutDown;

  private:
    // Logs before running the action, so the log shows the call even when the action changes the
    // registry.
    void run(const char* what, const std::function<void()>& action) {
        log_.push_back(name_ + " " + what);
        if (action) action();
    }
    std::string name_;
    V& log_;
};

}  // namespace

TEST(FeatureRegistry, HandlersMayChangeTheRegistryWhileItCallsThem) {
    // Many features, so that adding one moves whatever storage held the others.
    V log;
    std::vector<std::unique_ptr<Mutator>> many;
    // The features are held by unique_ptr, so their addresses stay fixed while the vector grows.
    for (int i = 0; i < 40; ++i) many.push_back(std::make_unique<Mutator>("f" + std::to_string(i), log));
    FeatureRegistry r;
    for (int i = 0; i < 40; ++i) {
        // Each rank equals the index, so both tick order and input order run f0 to f39.
        r.add(*many[i], {.tick = i, .input = i, .shutDown = i});
        r.activate(*many[i]);
    }
    Mutator late("late", log), early("early", log);

    // A tick adds a feature, removes the next one (whose owner then destroys it) and switches
    // a later one off and the added one on.
    many[0]->onTick = [&] {
        r.add(late, {.tick = 100});
        r.activate(late);
        // The feature is removed before reset destroys it, so the registry is never left holding a
        // destroyed object.
        r.remove(*many[1]);
        many[1].reset();
        r.deactivate(*many[2]);
        // A rank of -1 puts early ahead of f0 from the next pass on.
        r.add(early, {.tick = -1});
        r.activate(early);
    };
    log.clear();
    r.tick();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "f0 tick");
    EXPECT_EQ(log[1], "f3 tick") << "the removed and the switched-off feature are passed over";
    EXPECT_EQ(std::count(log.begin(), log.end(), "late tick"), 0) << "added during the pass: from the next one";
    EXPECT_EQ(std::count(log.begin(), log.end(), "early tick"), 0);
    // That is 40 features, less f1 (removed) and f2 (switched off), giving 38; late and early wait
    // for the next pass.
    EXPECT_EQ(log.size(), 38u);
    // The action must not run again, because a second run would use many[1], which has been reset.
    many[0]->onTick = nullptr;
    log.clear();
    r.tick();
    // early's tick rank of -1 sorts it first, and late's rank of 100 sorts it last.
    EXPECT_EQ(log.front(), "early tick");
    EXPECT_EQ(log.back(), "late tick");
    EXPECT_EQ(r.find("f1"), nullptr);

    // A key handler removes itself and every feature after it; a command adds many.
    many[5]->onKey = [&] {
        // This removes f5 itself and every higher index in one step, while the key pass is still
        // running.
        for (int i = 5; i < 40; ++i) r.remove(*many[i]);
    };
    log.clear();
    // Every Mutator declines, so no taker is found. f6 to f39 were removed during the pass and are
    // skipped.
    EXPECT_EQ(r.keyTaker({}), nullptr);
    EXPECT_EQ(log, (V{"f0 key", "f3 key", "f4 key", "f5 key", "late key", "early key"})) << "f2 is off";
    EXPECT_EQ(r.find("f6"), nullptr);
    std::vector<std::unique_ptr<Mutator>> more;
    early.onCommand = [&] {
        for (int i = 0; i < 100; ++i) {
            more.push_back(std::make_unique<Mutator>("m" + std::to_string(i), log));
            // Each m feature is added with default ranks and is never activated.
            r.add(*more.back());
        }
    };
    // The Mutator command declines the word, so the route reports false even though the handler
    // ran.
    EXPECT_FALSE(r.routeCommand("x"));
    EXPECT_NE(r.find("m99"), nullptr);
    // The m features count in the input order even though none is active.
    EXPECT_EQ(r.inputOrder().size(), 4u + 1u + 100u + 1u) << "f0, f2..f4, late, early, m0..m99";

    // The shut-down may remove features too; each is told once.
    early.onShutDown = [&] {
        // This removes every m feature from inside the shut-down pass.
        for (auto& m : more) r.remove(*m);
    };
    log.clear();
    r.shutDown();
    // m0 is never told, so the removal takes effect before the pass reaches the m features.
    EXPECT_EQ(std::count(log.begin(), log.end(), "m0 shutDown"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "early shutDown"), 1);
    EXPECT_EQ(r.shutDownOrder(), (V{"f0", "f2", "f3", "f4", "late", "early"}));
}

// Only active features have their views closed. Shut-down ranks put early (10) before late (20),
// and hidden, which is inactive, is skipped even though its rank is lowest.
TEST(FeatureRegistry, TheShutDownClosesTheViewsOfActiveFeaturesOnlyInShutDownOrder) {
    V log;
    Recorder shownLate("late", log), hidden("hidden", log), shownEarly("early", log);
    FeatureRegistry r;
    r.add(shownLate, {.shutDown = 20});
    r.add(hidden, {.shutDown = 5});
    r.add(shownEarly, {.shutDown = 10});
    r.activate(shownLate);
    r.activate(shownEarly);
    log.clear();
    r.closeViews();
    EXPECT_EQ(log, (V{"early view closed", "late view closed"}));
}

namespace {

// A feature with a tick and nothing else.
class TickOnly : public Feature, public OnTick {
  public:
    // Implements only OnTick, so the registry has nothing else to call on it.
    explicit TickOnly(V& log) : log_(log) {}
    std::string_view name() const override { return "tick only"; }
    void tick() override { log_.push_back("tick only tick"); }

  private:
    V& log_;
};

}  // namespace

TEST(FeatureRegistry, AFeatureIsCalledOnlyForTheCapabilitiesItHas) {
    V log;
    TickOnly ticker(log);
    Recorder taker("taker", log, true);
    FeatureRegistry r;
    r.add(ticker, {.tick = 1, .input = 1, .shutDown = 1, .release = 1});
    r.add(taker, {.tick = 2, .input = 2, .shutDown = 2, .release = 2});
    r.activate(ticker);
    r.activate(taker);
    log.clear();
    r.tick();
    // Neither feature implements OnMouse, so mouse routing finds nothing.
    EXPECT_EQ(r.keyTaker({}), &taker) << "the ticker has no keys: the key passes it";
    EXPECT_FALSE(r.routeMouse({}));
    EXPECT_TRUE(r.commandTo("taker", "taker"));
    EXPECT_FALSE(r.commandTo("tick only", "tick only")) << "no commands";
    EXPECT_FALSE(r.commandTo("nobody", "taker"));
    r.closeViews();
    r.shutDown();
    r.release();
    // Neither feature implements OnShutDown, so closeViews is the only one of the last three calls
    // that logs anything.
    EXPECT_EQ(log, (V{"tick only tick", "taker tick", "taker key", "taker view closed"}));
    // Both are in every order all the same, by their ranks.
    EXPECT_EQ(r.releaseOrder(), (V{"tick only", "taker"}));
    // A ticking feature wants the loop's every pass unless its tick keeps its own clock.
    EXPECT_TRUE(r.wantsSteadyTicks());
    r.deactivate(taker);
    r.remove(ticker);
    // The feature is removed first so that this add, with its new options, is not ignored as a
    // second add.
    r.add(ticker, {.ticksOnItsOwnClock = true});
    r.activate(ticker);
    // taker is off, and the only active ticker keeps its own clock.
    EXPECT_FALSE(r.wantsSteadyTicks());
}

namespace {

// Keeps one key from the program while its flag is up.
class Claimer : public Feature, public OnKeyClaim {
  public:
    Claimer(int32_t vk, bool& up) : vk_(vk), up_(up) {}
    std::string_view name() const override { return "claimer"; }
    // The claim depends on both the flag and the key code, and is read when the registry asks.
    bool claims(const KeyEvent& e) override { return up_ && e.vk == vk_; }

  private:
    int32_t vk_;
    bool& up_;
};

}  // namespace

// The four cases are unregistered with the flag up, registered with the flag down, a different
// key, and finally the claimed key with the flag up, which is the only one that is claimed.
TEST(FeatureRegistry, AKeyIsClaimedByARegisteredFeatureActiveOrNot) {
    constexpr int32_t kClaimedKey = 0x70, kOtherKey = 0x71;
    V log;
    bool up = false;
    Claimer claimer(kClaimedKey, up);
    Recorder taker("taker", log, true);
    FeatureRegistry r;
    r.add(taker);
    r.activate(taker);
    log.clear();
    struct Case {
        bool registered, up;
        int32_t vk;
        bool claimed;
    };
    for (const Case& c : {Case{false, true, kClaimedKey, false}, Case{true, false, kClaimedKey, false},
                          Case{true, true, kOtherKey, false}, Case{true, true, kClaimedKey, true}}) {
        SCOPED_TRACE(std::to_string(c.registered) + " " + std::to_string(c.up) + " " + std::to_string(c.vk));
        if (c.registered) r.add(claimer);
        up = c.up;
        EXPECT_EQ(r.keyClaimed({.vk = c.vk}), c.claimed);
        // Removing the claimer after every case means each case starts with it unregistered.
        r.remove(claimer);
    }
    EXPECT_TRUE(log.empty()) << "a claim is only asked, the key goes to no one";
}

namespace {

// Answers one typed character while its view shows, and notes what it answered.
class TypedKeyTaker : public Feature, public OnTypedKey {
  public:
    TypedKeyTaker(std::string name, int32_t character, bool& shows, V& log)
        : name_(std::move(name)), character_(character), shows_(shows), log_(log) {}
    std::string_view name() const override { return name_; }
    // Declines unless its view shows and the character matches, so only a taken key is logged.
    bool typed(int32_t character) override {
        if (!shows_ || character != character_) return false;
        log_.push_back(name_ + " took " + std::to_string(character));
        return true;
    }

  private:
    std::string name_;
    int32_t character_;
    bool& shows_;
    V& log_;
};

}  // namespace

TEST(FeatureRegistry, ATypedKeyGoesToTheFirstRegisteredFeatureThatAnswersItActiveOrNot) {
    constexpr int32_t kSelectAll = 1, kOther = 2;
    V log;
    bool firstShows = false, secondShows = false;
    TypedKeyTaker first("first", kSelectAll, firstShows, log), second("second", kSelectAll, secondShows, log);
    FeatureRegistry r;
    // second is registered first, but first has the lower input rank (10) and is asked first.
    r.add(second, {.input = 20});
    r.add(first, {.input = 10});
    struct Case {
        bool firstShows, secondShows;
        int32_t character;
        bool taken;
        V log;
    };
    // In the last case both answer the character, and only first's log line appears, so the search
    // stops at the first that takes it. Neither feature is ever activated.
    for (const Case& c : {Case{false, false, kSelectAll, false, {}}, Case{true, true, kOther, false, {}},
                          Case{false, true, kSelectAll, true, {"second took 1"}},
                          Case{true, true, kSelectAll, true, {"first took 1"}}}) {
        SCOPED_TRACE(std::to_string(c.firstShows) + " " + std::to_string(c.secondShows) + " " +
                     std::to_string(c.character));
        log.clear();
        firstShows = c.firstShows;
        secondShows = c.secondShows;
        EXPECT_EQ(r.typedKeyTaken(c.character), c.taken);
        EXPECT_EQ(log, c.log);
    }
    // A feature that left is asked no more.
    r.remove(first);
    log.clear();
    // With first gone, second takes the character even though it is now the only one asked.
    EXPECT_TRUE(r.typedKeyTaken(kSelectAll));
    EXPECT_EQ(log, (V{"second took 1"}));
}

namespace {

// Notes every word it hears; knows only its own name.
class Listener : public Feature, public OnCommand {
  public:
    Listener(std::string name, V& log) : name_(std::move(name)), log_(log) {}
    std::string_view name() const override { return name_; }
    // Logs every word it hears, then says it knows the word only when the word is its own name.
    bool command(std::string_view word) override {
        log_.push_back(name_ + " heard " + std::string(word));
        return word == name_;
    }

  private:
    std::string name_;
    V& log_;
};

}  // namespace

TEST(FeatureRegistry, ABroadcastReachesEveryFeatureWithCommandsActiveOrNotWhereARouteStopsAtTheFirstThatKnowsIt) {
    V log;
    Listener a("a", log), b("b", log);
    TickOnly ticker(log);
    FeatureRegistry r;
    // Input ranks put a first, ticker second and b third. Only b is active.
    r.add(a, {.input = 1});
    r.add(ticker, {.input = 2});
    r.add(b, {.input = 3});
    r.activate(b);
    struct Case {
        std::string word;
        bool broadcast;
        V heard;
    };
    // A broadcast reaches both listeners and skips ticker, which has no OnCommand, even after a
    // knows "a". A route to "a" stops at a. A route to "b" asks the inactive a first, which
    // declines, and then b.
    for (const Case& c : {Case{"a", true, {"a heard a", "b heard a"}}, Case{"a", false, {"a heard a"}},
                          Case{"b", false, {"a heard b", "b heard b"}}, Case{"x", true, {"a heard x", "b heard x"}}}) {
        SCOPED_TRACE(c.word + (c.broadcast ? " to all" : " routed"));
        log.clear();
        if (c.broadcast) r.broadcast(c.word);
        else r.routeCommand(c.word);
        EXPECT_EQ(log, c.heard);
    }
}
