/*
 * Drives OutputStageSettings::BoostEinstellen with element numbers given as strings. RackWorld and
 * the fake output stage write into one call log, so each test checks the stage calls and their
 * order, and reads back what is kept in the mix-parameter store. The fixture shows the
 * output-stage page, which BoostEQSetzen needs before it moves the visible band controls.
 */
#include "app/playback/output_stage_settings.h"

#include <gtest/gtest.h>

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/playback/tests/rack_fixture.h"

namespace yx::playback {
namespace {

using core::Element;
using core::elementNumber;
using core::testing::callRow;
using testing::RackWorld;

class BoosterTest : public ::testing::Test {
  protected:
    BoosterTest() { w.pages = core::pageBitNumber(core::PageBit::OutputStage); }
    std::string b(const std::string& k) { return stores.GetMixParameter(k); }

    RackWorld w;
    fake::Endstufe stage{&w.log};
    ParameterStores stores;
    OutputStageSettings booster{w, stage, stores};
};

TEST_F(BoosterTest, SlidersEnableTheirEffectAndSwitchItOn) {
    // Slider state 16384 is sent as 500 and 32767 as 1000, while the store keeps the raw slider
    // state.
    w.states[elementNumber(Element::OutputStereoWidth)] = 16384;
    booster.BoostEinstellen("953");
    EXPECT_EQ(w.log.lineList(),
              (std::vector<std::string>{"EnableStereoWide(1)", "SetStereoWide(500)",
                                        callRow("setElement", Element::OutputStereoSwitch, 2)}));
    EXPECT_EQ(b("BoostStereoWide"), "16384");
    EXPECT_EQ(b("BoostStereoLED"), "1");

    w.states[elementNumber(Element::OutputCompressorGain)] = 32767;
    booster.BoostEinstellen("947");
    EXPECT_TRUE(w.called("SetCompressorGain(1000)"));
    EXPECT_EQ(b("BoostCompressorGain"), "32767");
    EXPECT_EQ(w.states[core::elementNumber(Element::OutputCompressorSwitch)], 2);
    w.log.clearAll();
    // Only a switch that was off is set to 2; a second change leaves it alone.
    booster.BoostEinstellen("949");  // the switch is on now: it stays as it is
    EXPECT_FALSE(w.called(callRow("setElement", Element::OutputCompressorSwitch, 2)));
}

TEST_F(BoosterTest, EqualiserChangesPresetsAndUserPresets) {
    // BOOU picks user preset 2, so band 0 at 0.25 is stored as "25" in BOOU2_0 and BoostEQ_0, and
    // preset 1 is untouched.
    stores.SetMixParameter("BOOU", "2");
    w.bands[0] = 0.25;
    booster.BoostEinstellen("EQ");
    EXPECT_EQ(b("BOOU2_0"), "25");
    EXPECT_EQ(b("BoostEQ_0"), "25");
    EXPECT_EQ(b("BOOU1_0"), "");
    EXPECT_TRUE(w.called("EnableEqualizer(1)"));
    EXPECT_EQ(b("BoostEQ"), "1");
    EXPECT_EQ(w.states[elementNumber(Element::OutputEqSwitch)], 2);

    // The preset text is a list of three-digit numbers: "100" gives gain 1 and "050" gives 50. A
    // band past the end of the list reads 0.
    w.texts["S_EQ2"] = "100 050 ";
    booster.BoostEinstellen("938");
    EXPECT_TRUE(w.called("SetEqualizerGain(0,1)"));
    EXPECT_DOUBLE_EQ(w.bands[0], 1.0);
    EXPECT_EQ(b("BoostEQ_0"), "100");
    EXPECT_EQ(b("BoostEQ_1"), "50");
    EXPECT_EQ(b("BoostEQ_2"), "0");

    // Loading user preset 1: the unreadable "-" at band 1 takes band 0's value 60.
    stores.SetMixParameter("BOOU1_0", "60");
    stores.SetMixParameter("BOOU1_1", "-");
    w.log.clearAll();
    booster.BoostEinstellen("940");
    EXPECT_EQ(b("BOOU"), "1");
    EXPECT_TRUE(w.called("SetEqualizerGain(1,0.6)"));
    EXPECT_EQ(b("BoostEQ_1"), "60");
}

TEST_F(BoosterTest, SwitchesSendTheStoredValuesTheyCanRead) {
    stores.SetMixParameter("BoostCompressorSpeed", "16384");
    // The unreadable gain "abc" is skipped. The speed and drive are sent, and only after them the
    // enable call.
    stores.SetMixParameter("BoostCompressorGain", "abc");
    stores.SetMixParameter("BoostCompressorDrive", "32767");
    w.states[elementNumber(Element::OutputCompressorSwitch)] = 1;
    booster.BoostEinstellen("49");
    EXPECT_EQ(w.log.lineList(), (std::vector<std::string>{"SetCompressorSpeed(500)", "SetCompressorDrive(1000)",
                                                          "EnableCompressor(1)"}));
    EXPECT_EQ(b("BoostCompressorLED"), "1");
    w.states[elementNumber(Element::OutputCompressorSwitch)] = 0;
    booster.BoostEinstellen("49");
    EXPECT_TRUE(w.called("EnableCompressor(0)"));
    EXPECT_EQ(b("BoostCompressorLED"), "0");

    // The equaliser switch: an unreadable band keeps its gain.
    stores.SetMixParameter("BoostEQ_0", "80");
    w.log.clearAll();
    w.states[elementNumber(Element::OutputEqSwitch)] = 1;
    booster.BoostEinstellen("47");
    EXPECT_EQ(w.count("SetEqualizerGain"), 1u);
    EXPECT_TRUE(w.called("SetEqualizerGain(0,0.8)"));

    w.log.clearAll();
    // These numbers, an empty string and non-numeric text cause no call at all.
    for (const char* onr : {"46", "950", "", "x"}) booster.BoostEinstellen(onr);
    EXPECT_TRUE(w.log.lineList().empty());
}

TEST_F(BoosterTest, BoostEQSetzenRepeatsThePreviousBandAndShowsOnlyOnTheBoosterPage) {
    // BoostEQ_1 is missing, so band 1 repeats band 0's 40. Bands 3 to 9 are missing and repeat
    // band 2's 90.
    stores.SetMixParameter("BoostEQ_0", "40");
    stores.SetMixParameter("BoostEQ_2", "90");
    booster.BoostEQSetzen();
    EXPECT_TRUE(w.called("SetEqualizerGain(1,0.4)"));
    EXPECT_TRUE(w.called("SetEqualizerGain(2,0.9)"));
    EXPECT_TRUE(w.called("SetEqualizerGain(9,0.9)"));
    EXPECT_EQ(w.count("eqBand"), 10u);
    // On another page the gains are still sent to all ten bands, but no band controls are moved.
    w.pages = core::pageBitNumber(core::PageBit::Effect);
    w.log.clearAll();
    booster.BoostEQSetzen();
    EXPECT_EQ(w.count("eqBand"), 0u);
    EXPECT_EQ(w.count("SetEqualizerGain"), 10u);
}

}  // namespace
}  // namespace yx::playback
