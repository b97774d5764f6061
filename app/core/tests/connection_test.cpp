// Slots and their connections: a plug fills a slot until its connection goes; the list of
// required plugs names the empty slots and forgets the ones whose part is gone; a call of an
// empty slot ends the process naming the slot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/connection.h"

namespace yx::core {
namespace {

TEST(RequiredPlugs, NamesTheEmptySlotsUntilTheyArePluggedAndForgetsTheGoneOnes) {
    RequiredPlugs plugs;
    Slot<int()> kept{"mixer: level"};
    auto gone = std::make_unique<Slot<void(int)>>("arranger: bar");
    plugs.require(kept);
    plugs.require(*gone);
    EXPECT_EQ(plugs.unplugged(), (std::vector<std::string>{"mixer: level", "arranger: bar"}));
    {
        Connection c = kept.connect([] { return 7; });
        EXPECT_EQ(kept(), 7);
        EXPECT_EQ(plugs.unplugged(), std::vector<std::string>{"arranger: bar"});
    }
    EXPECT_EQ(plugs.unplugged(), (std::vector<std::string>{"mixer: level", "arranger: bar"}));
    gone.reset();
    EXPECT_EQ(plugs.unplugged(), std::vector<std::string>{"mixer: level"});
}

TEST(SlotDeathTest, CallingAnEmptySlotEndsTheProcessNamingIt) {
    Slot<int(int)> slot{"sample list: rename window"};
    EXPECT_DEATH(slot(3), "slot \"sample list: rename window\" is called but nothing is plugged in");
}

}  // namespace
}  // namespace yx::core
