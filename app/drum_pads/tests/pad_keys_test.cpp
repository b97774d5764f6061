// The pad-key poll: which key plays which pad, one change per pass, the conditions that hold
// the playback, and a pad rendered before it plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/testing/refused_hooks.h"
#include "app/drum_pads/pad_keys.h"
#include "app/drum_pads/tests/drum_fixture.h"

namespace yx::drum_pads::test {
namespace {


// Index 16 has no key and maps to pad 0. The keypad's four keys play pads 1 to 4 again.
TEST(PadKeys, KeyIndexesMapToPads) {
    // "0".."9", E D C R F V, none, then the keypad's / * - +.
    const int expected[kPadKeyCount] = {16, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4};
    for (int i = 0; i < kPadKeyCount; ++i) EXPECT_EQ(padOfKey(i), expected[i]) << i;
}

// Marks every pad as rendered (Gerendert -1), with a temp file and a name, and shows the pad page,
// so a key press plays at once.
struct KeysFixture : RecordingFixture {
    explicit KeysFixture(song::EditionKind art = song::EditionKind::Rilo3) : RecordingFixture(art) {
        for (int pad = 1; pad <= 16; ++pad) {
            auto& p = song.PadTabelle[size_t(pad)];
            p.Gerendert = -1;
            p.Second = "c:\\temp\\pad" + std::to_string(pad);
            p.Name = "pad " + std::to_string(pad);
        }
        f.ui.seiten = int32_t(core::PageBit::Pads);
    }
    std::vector<std::string> played() const { return rowsWith("DPlayFile("); }
    // 100 passes lets pads play. The condition test shows that at 99 a hit is still recorded but
    // not played.
    int32_t passes = 100;
    bool scratch = false, robot = false;
    bool pageTakesKeys = false;
    int pagePasses = 0;
    // The conditions read the fixture's fields through this at call time, so a test can change
    // passes, scratch, robot or pageTakesKeys after construction. keys is declared last, so drums,
    // rec and n already exist when it is built.
    PadKeys keys{drums, rec, n,
                 PadKeys::Conditions{[this] { return passes; }, [this] { return scratch; },
                                     [this] { return robot; },
                                     [this] {
                                         // Counts only the passes in which the page took the keys.
                                         if (pageTakesKeys) ++pagePasses;
                                         return pageTakesKeys;
                                     }}};
};

TEST(PadKeys, OneChangePerPassLowerIndexFirstAndAHeldKeyPlaysOnce) {
    KeysFixture x;
    x.desk.held["E"] = true;
    x.desk.held["1"] = true;
    // Both keys are held. Index 1 ("1", pad 7) comes before index 10 ("E", pad 1), so only pad 7
    // plays in this pass. The third argument here is pad + 9: 16 for pad 7.
    x.keys.TastenAbfrage();
    EXPECT_EQ(x.played(), std::vector<std::string>{"DPlayFile(c:\\temp\\pad7,0,16)"});
    x.keys.TastenAbfrage();
    EXPECT_EQ(x.played().size(), 2u);
    EXPECT_EQ(x.played()[1], "DPlayFile(c:\\temp\\pad1,0,10)");
    // Both keys are still held, so nothing plays again.
    x.keys.TastenAbfrage();
    EXPECT_EQ(x.played().size(), 2u);
    EXPECT_EQ(x.drums.AktuellesPad, 1);
    x.desk.held["1"] = false;
    // Releasing "1" draws pad 7 passive, element 384 + 7 = 391. "E" stays held.
    x.keys.TastenAbfrage();
    EXPECT_EQ(x.rowsWith("passive 391").size(), 1u);
    EXPECT_FALSE(x.keys.held(1));
    EXPECT_TRUE(x.keys.held(10));
    // A press and release between two polls still plays once, then draws the pad passive.
    x.desk.pressedOnce["0"] = true;
    x.keys.TastenAbfrage();
    x.keys.TastenAbfrage();
    EXPECT_EQ(x.rowsWith("pad16,0,25").size(), 1u);
    EXPECT_EQ(x.rowsWith("passive 400").size(), 1u);
}

TEST(PadKeys, TheKeypadOperatorsPlayTheFirstFourPads) {
    struct Case {
        const char* key;
        int pad;
    };
    for (const Case c : {Case{"/", 1}, Case{"*", 2}, Case{"-", 3}, Case{"+", 4}}) {
        SCOPED_TRACE(c.key);
        KeysFixture x;
        x.desk.held[c.key] = true;
        x.keys.TastenAbfrage();
        const std::string pad = std::to_string(c.pad);
        // Pad c.pad plays with third argument c.pad + 9, as for the number keys.
        EXPECT_EQ(x.played(), std::vector<std::string>{"DPlayFile(c:\\temp\\pad" + pad + ",0," + std::to_string(c.pad + 9) + ")"});
        EXPECT_EQ(x.drums.AktuellesPad, c.pad);
        x.desk.held[c.key] = false;
        x.keys.TastenAbfrage();
        EXPECT_EQ(x.rowsWith("passive " + std::to_string(384 + c.pad)).size(), 1u);
    }
}

TEST(PadKeys, ConditionsThatHoldThePlayBack) {
    struct Case {
        const char* what;
        int32_t passes;
        bool scratch, minimised;
        bool recorded, played;
    };
    // At 99 passes, or while scratching, the hit is still recorded but nothing plays. Minimised,
    // neither happens.
    for (const Case c : {Case{"normal", 100, false, false, true, true}, Case{"start-up", 99, false, false, true, false},
                         Case{"scratch", 100, true, false, true, false},
                         Case{"minimised", 100, false, true, false, false}}) {
        KeysFixture x;
        x.passes = c.passes;
        x.scratch = c.scratch;
        x.desk.isMinimised = c.minimised;
        x.f.engine.agetTime = 1000;
        x.desk.held["D"] = true;
        x.keys.TastenAbfrage();
        SCOPED_TRACE(c.what);
        // The hit at engine time 1000 should fill exactly one bar.
        EXPECT_EQ(x.barsWithHits() == 1, c.recorded);
        EXPECT_EQ(x.played().size(), c.played ? 1u : 0u);
    }
    KeysFixture robot;
    robot.robot = true;
    robot.desk.held["D"] = true;
    // In robot mode the key is not taken up.
    robot.keys.TastenAbfrage();
    EXPECT_FALSE(robot.keys.held(11));
    KeysFixture vimsa(song::EditionKind::Vimsa);
    vimsa.desk.held["D"] = true;
    // The Vimsa edition does not take up the key either.
    vimsa.keys.TastenAbfrage();
    EXPECT_FALSE(vimsa.keys.held(11));
    // A page that reads the keys itself takes the pass: no pad plays.
    KeysFixture page;
    page.pageTakesKeys = true;
    page.desk.held["D"] = true;
    page.keys.TastenAbfrage();
    EXPECT_FALSE(page.keys.held(11));
    EXPECT_TRUE(page.played().empty());
    // The page is asked once in the pass, and the pass ends there.
    EXPECT_EQ(page.pagePasses, 1);
}

TEST(PadKeys, AnUnrenderedPadIsRenderedBeforeItPlays) {
    KeysFixture x;
    x.padSound(2, 10001, padBytes(400));
    // Gerendert 0 and an empty second file mark pad 2 as not rendered yet.
    x.song.PadTabelle[2].Gerendert = 0;
    x.song.PadTabelle[2].Second.clear();
    x.desk.held["D"] = true;
    x.keys.TastenAbfrage();
    EXPECT_EQ(x.song.PadTabelle[2].Gerendert, -1);
    ASSERT_EQ(x.played().size(), 1u);
    // By their positions in the call log, the render call comes before the play call.
    EXPECT_LT(x.index(x.rowsWith("RWavToTemp(")[0]), x.index(x.played()[0]));
}

// A composition that forgets one of the pad keys' conditions fails when the keys are built,
// naming the member.
TEST(BoundHooks, PadKeysRefuseAnEmptyConditionByName) {
    using Case = core::testing::RefusalCase<KeysFixture>;
    // Builds conditions with every member set, empties the one given, and constructs PadKeys from
    // them. Each case expects that construction to be refused under the member's name.
    const auto keysWithout = [](void (*empty)(PadKeys::Conditions&)) {
        return [empty](KeysFixture& x) {
            PadKeys::Conditions c{[] { return 100; }, [] { return false; }, [] { return false; }, [] { return false; }};
            empty(c);
            PadKeys{x.drums, x.rec, x.n, c};
        };
    };
    const Case cases[] = {
        {"PadKeys::Conditions.passes", keysWithout([](PadKeys::Conditions& c) { c.passes = nullptr; })},
        {"PadKeys::Conditions.pageKeyPass",
         keysWithout([](PadKeys::Conditions& c) { c.pageKeyPass = nullptr; })},
    };
    core::testing::expectEachRefusedByName(cases);
}

}  // namespace
}  // namespace yx::drum_pads::test
