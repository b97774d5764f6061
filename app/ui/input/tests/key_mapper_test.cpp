// The key mapper of the pad-key poll over the headless screen's shared key state.
#include "app/ui/input/key_mapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/kit/required.h"

namespace yx::ui::input {
namespace {

// Starts the headless backend before each test and shuts it down after, so no test sees another's
// pressed keys. The ASSERT in SetUp ends the test if the backend fails to start.
struct KeyMapperTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless)); }
    void TearDown() override { gui::shutdown(); }
    KeyMapper keys;
};

// Each case holds one key code down, asks the mapper by name, then releases it. Both codes listed
// for a digit report. For "+" and "-" only one of their two codes reports. Names the mapper has no
// keys for, such as ENTER and Q, never report.
TEST_F(KeyMapperTest, NamesMapToMainAndKeypadKeysAndUnknownNamesNeverReport) {
    struct Case {
        const char* name;
        int vk;
        bool reported;
    } cases[] = {
        {"5", 53, true},  {"5", 101, true}, {"0", 96, true},    {"e", 69, true},   {"V", 86, true},
        {"+", 107, true}, {"+", 187, false}, {"-", 109, true},  {"-", 189, false}, {"/", 111, true},
        {"*", 106, true}, {"ENTER", 13, false}, {"enter", 13, false}, {"Q", 81, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.vk));
        gui::headless::keyDown(c.vk);
        EXPECT_EQ(keys.TasteGedrueckt(c.name), c.reported);
        gui::headless::keyUp(c.vk);
        (void)gui::getAsyncKeyState(c.vk);  // leaves no pressed-since bit behind
    }
    // An unknown name gives zero for both its codes.
    EXPECT_EQ(namedKey("ENTER").mainKey, 0);
    EXPECT_EQ(namedKey("ENTER").keypadKey, 0);
}

// A held key reports on every poll, and stops once it is released. A press-and-release between
// polls is reported once. The pressed-since bit lives in the shared key state, so a second
// KeyMapper takes it first and `keys` then sees nothing.
TEST_F(KeyMapperTest, HeldKeyReportsOnEveryPollAPressOnlyOnceAndCallersShareTheOnceBit) {
    gui::headless::keyDown(51);
    EXPECT_TRUE(keys.TasteGedrueckt("3"));
    EXPECT_TRUE(keys.TasteGedrueckt("3"));
    gui::headless::keyUp(51);
    EXPECT_FALSE(keys.TasteGedrueckt("3"));

    gui::headless::pressKey(103);  // keypad 7, down and up between two polls
    KeyMapper other;
    EXPECT_TRUE(other.TasteGedrueckt("7"));
    EXPECT_FALSE(keys.TasteGedrueckt("7"));  // the first caller took the press

    // Asking one name consumes both keys' bits.
    gui::headless::pressKey(52);
    gui::headless::pressKey(100);
    // Two presses, yet only the first ask reports.
    EXPECT_TRUE(keys.TasteGedrueckt("4"));
    EXPECT_FALSE(keys.TasteGedrueckt("4"));
}

// This mapper logs each key code that ClearTasten reads before it passes the read on to the shared
// key state.
TEST_F(KeyMapperTest, ClearTastenAsksEveryPadKeyInOrderSoEarlierPressesAreNotSeen) {
    std::vector<int> asked;
    KeyMapper recording([&asked](int vk) {
        asked.push_back(vk);
        return gui::getAsyncKeyState(vk);
    });
    for (int vk : {48, 57, 69, 86, 105, 107}) gui::headless::pressKey(vk);
    recording.ClearTasten();
    // The sixteen pad keys, then the keypad's / * - +.
    const std::vector<int> expected = {48, 96, 49, 97, 50, 98, 51, 99,  52, 100, 53, 101, 54, 102,
                                       55, 103, 56, 104, 57, 105, 69, 68, 67, 82, 70, 86, 111, 106, 109, 107};
    EXPECT_EQ(asked, expected);
    // ClearTasten used up the shared pressed-since bits, so another mapper no longer sees those
    // presses.
    for (const char* name : {"0", "9", "E", "V", "+"}) EXPECT_FALSE(keys.TasteGedrueckt(name)) << name;
}

// An empty AsyncKeyState is refused when the mapper is built, and the error names the member.
TEST(KeyMapperRefusal, AKeyStateLeftEmptyIsRefusedByName) {
    try {
        KeyMapper mapper{AsyncKeyState{}};
        // Reached only if the constructor took the empty state.
        ADD_FAILURE() << "an empty key state was taken";
    } catch (const kit::UnboundHook& e) {
        EXPECT_EQ(std::string(e.what()), "KeyMapper.state is not connected");
    }
}

}  // namespace
}  // namespace yx::ui::input
