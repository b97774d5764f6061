#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/feature.h"

using namespace yx::core;
using V = std::vector<std::string>;

namespace {

class Recorder : public Feature {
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
    V& log_;
    bool takesInput_;
};

}  // namespace

TEST(FeatureRegistry, OrdersByRankAndKeepsRegistrationOrderOnEqualRanks) {
    V log;
    Recorder a("a", log), b("b", log), c("c", log);
    FeatureRegistry r;
    r.add(a, {.tick = 20, .input = 1, .shutDown = 3, .release = 1});
    r.add(b, {.tick = 10, .input = 1, .shutDown = 2, .release = 1});
    r.add(c, {.tick = 20, .input = 0, .shutDown = 1, .release = 1});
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
    r.tick();
    EXPECT_FALSE(r.routeKey({}));
    EXPECT_TRUE(log.empty());

    r.activate(a);
    r.activate(c);
    r.activate(c);  // switching on twice tells the feature once
    r.tick();
    EXPECT_TRUE(r.routeKey({}));
    EXPECT_EQ(log, (V{"a on", "c on", "a tick", "c tick", "a key", "c key"}));

    log.clear();
    r.activate(b);
    r.deactivate(a);
    r.tick();
    EXPECT_TRUE(r.routeKey({}));
    EXPECT_EQ(log, (V{"b on", "a off", "b tick", "c tick", "b key"}));
    EXPECT_FALSE(r.active(a));
    EXPECT_TRUE(r.active(b));

    EXPECT_TRUE(r.routeCommand("c"));
    EXPECT_FALSE(r.routeCommand("d"));
    EXPECT_EQ(r.find("b"), &b);
    r.remove(b);
    EXPECT_EQ(r.find("b"), nullptr);
    log.clear();
    r.tick();
    EXPECT_EQ(log, (V{"c tick"}));
}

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
