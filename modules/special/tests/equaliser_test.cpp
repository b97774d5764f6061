// The Equilizer module and its view: band texts, EQ value strings, user slots, the three
// commands, the colours in VIMSA and the view's events.
#include <algorithm>

#include "modules/special/tests/special_fixture.h"

namespace yx::special::testing {
namespace {

// Ten band values of 500 joined by the field separator "$%$": the value string of an equaliser
// whose bands all stand at 0.5.
const std::string kFlat = "500$%$500$%$500$%$500$%$500$%$500$%$500$%$500$%$500$%$500";

// An equaliser element at 40,50 sized 200x100, with all ten bands at 500 and kept in the global
// persistence. LINECOLOR1 is not hexadecimal and LINECOLOR2 is empty, so both come out 0 in VIMSA.
// EQ4 and EQ5 choose the user slot that a slider move also fills, and Equalizer is the button the
// view's focus event lights.
class Equaliser : public SpecialFixture {
  protected:
    Equaliser() {
        ctx_.ModusWort = "HYPER";
        std::vector<std::pair<std::string, std::string>> values = {
            {"BACKCOLOR", "0000FF"}, {"FORECOLOR", "00FF00"}, {"LINECOLOR1", "xyz"}, {"LINECOLOR2", ""}};
        for (int i = 0; i < 10; ++i) values.emplace_back("value" + std::to_string(i), "500");
        addElement(ctx_.store, "YX_EQUILIZER", "Yx_Equilizer", 40, 50, 200, 100, values).persistent = "Global";
        addElement(ctx_.store, "EQ4", "onoff", 0, 0, 10, 10);
        addElement(ctx_.store, "EQ5", "onoff", 0, 0, 10, 10);
        addElement(ctx_.store, "Equalizer", "onoff", 0, 0, 10, 10);
    }
};

// Worked values: 0.05 gives 50, padded to "050"; 0.0625 gives 62.5 and 0.1875 gives 187.5, which
// round half to even to 62 and 188.
TEST(BandText, ThousandthsWithAtLeastThreeDigits) {
    const std::pair<float, const char*> cases[] = {{0.5f, "500"}, {0.05f, "050"}, {1.0f, "1000"},
                                                   {0.0f, "000"}, {0.0625f, "062"}, {0.1875f, "188"}};
    for (auto [v, text] : cases) EXPECT_EQ(bandText(v), text) << v;
}

// With the element kept globally, a slider move stores its ten values under the element's name. It
// also sends eqSliderChange with the values and the name, and reports the element to the host with
// the same text.
TEST_F(Equaliser, BandMoveStoresReportsAndWritesBack) {
    show("YX_EQUILIZER");
    ASSERT_NE(control_, nullptr);
    form_->events.clear();
    events_.sliderChanged();
    EXPECT_EQ(skin::SkinStore::GetEintrag(ctx_.store.PersistenzGlobal, "YX_EQUILIZER"), kFlat);
    const std::string whole = kFlat + "$%$YX_EQUILIZER";
    EXPECT_EQ(eventsLike("YaxoBefehl"), std::vector<std::string>{"YaxoBefehl|eqSliderChange|" + whole});
    EXPECT_EQ(eventsLike("YX_EQUILIZER"), std::vector<std::string>{"YX_EQUILIZER|" + whole + "|"});

    // A moved band comes back as whole thousandths in the values and the control.
    control_->bands[3] = 0.8126f;
    events_.sliderChanged();
    // 812.6 thousandths round to 813, so the element's value becomes 813 and the control's band
    // becomes 0.813.
    EXPECT_EQ(value("YX_EQUILIZER", "value3"), "813");
    EXPECT_FLOAT_EQ(control_->bands[3], 0.813f);
    EXPECT_EQ(value("YX_EQUILIZER", "value4"), "500");
}

// Ten values followed by the element name set every value and band and report once. A string of
// only nine fields is refused whole. EQWerteZuString gives the ten values without the name.
TEST_F(Equaliser, SetzeEQWerteAndShortStrings) {
    show("YX_EQUILIZER");
    control_->bands.fill(0.1f);
    form_->events.clear();
    windows_.SetzeEQWerte(kFlat + "$%$YX_EQUILIZER");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(value("YX_EQUILIZER", "value" + std::to_string(i)), "500");
        EXPECT_FLOAT_EQ(control_->bands[static_cast<std::size_t>(i)], 0.5f);
    }
    EXPECT_EQ(events(), std::vector<std::string>{"YX_EQUILIZER|" + kFlat + "$%$YX_EQUILIZER|"});
    form_->events.clear();
    windows_.SetzeEQWerte("1$%$2$%$3$%$4$%$5$%$6$%$7$%$8$%$9");
    EXPECT_TRUE(events().empty()) << "nine fields change and report nothing";
    EXPECT_EQ(value("YX_EQUILIZER", "value0"), "500");
    EXPECT_EQ(windows_.EQWerteZuString(*ctx_.store.ButtonCollection.item("YX_EQUILIZER")), kFlat);
}

// EQ4 active fills user slot 1 and EQ5 active fills slot 2; with both active only slot 1 is
// filled, and with neither, none. The slots are cleared before each case so that a slot filled
// earlier cannot pass.
TEST_F(Equaliser, UserSlotsFollowTheActiveButton) {
    show("YX_EQUILIZER");
    const std::string whole = kFlat + "$%$YX_EQUILIZER";
    struct Case {
        const char *eq4, *eq5;
        bool u1, u2;
    } cases[] = {{"active", "passive", true, false}, {"passive", "active", false, true}, {"active", "active", true, false},
                 {"passive", "passive", false, false}};
    for (const Case& c : cases) {
        ctx_.store.PersistenzEQ1.clear();
        ctx_.store.PersistenzEQ2.clear();
        element("EQ4").state = c.eq4;
        element("EQ5").state = c.eq5;
        events_.sliderChanged();
        EXPECT_EQ(ctx_.store.PersistenzEQ1, c.u1 ? whole : "") << c.eq4 << " " << c.eq5;
        EXPECT_EQ(ctx_.store.PersistenzEQ2, c.u2 ? whole : "") << c.eq4 << " " << c.eq5;
    }
}

TEST_F(Equaliser, CommandsAndPresetLoads) {
    show("YX_EQUILIZER");
    ctx_.store.PersistenzEQ2.clear();
    control_->bands.fill(0.2f);
    // With slot 2 empty, u2 leaves the element's own values and name in the slot and brings the
    // control back to the element's 0.5; u3 leaves the control at 0.2.
    command("GetEQPersistenz", "u2");
    EXPECT_EQ(ctx_.store.PersistenzEQ2, kFlat + "$%$YX_EQUILIZER");
    EXPECT_FLOAT_EQ(control_->bands[0], 0.5f);
    control_->bands.fill(0.2f);
    command("GetEQPersistenz", "u3");
    EXPECT_FLOAT_EQ(control_->bands[0], 0.2f);

    const std::string other = "100$%$100$%$100$%$100$%$100$%$100$%$100$%$100$%$100$%$100$%$YX_EQUILIZER";
    // SetEQPreset is held back while only PresetWirdGeladen is set, and applied once EQWirdGeladen
    // is set as well, which brings band 0 to 0.1.
    ctx_.PresetWirdGeladen = true;
    command("SetEQPreset", other);
    EXPECT_FLOAT_EQ(control_->bands[0], 0.2f) << "a preset load applies it only for the equaliser element";
    ctx_.EQWirdGeladen = true;
    command("SetEQPreset", other);
    EXPECT_FLOAT_EQ(control_->bands[0], 0.1f);
    ctx_.EQWirdGeladen = false;
    command("eqsliderchange", kFlat + "$%$YX_EQUILIZER");
    EXPECT_FLOAT_EQ(control_->bands[0], 0.5f) << "eqsliderchange acts during a preset load";
}

TEST_F(Equaliser, PresetLoadReachesTheWindowsThroughTheValueParts) {
    // The preset loader (value parts) applies the equaliser element through the store's
    // scene hooks, which pass it on to these windows, and names the list's chosen entry.
    element("YX_EQUILIZER").persistent = "preset";
    show("YX_EQUILIZER");
    addElement(ctx_.store, "YX_SAMPLELIST", "Yx_Samplelist", 300, 50, 100, 200);
    auto* list = dynamic_cast<SampleList*>(&show("YX_SAMPLELIST"));
    ASSERT_NE(list, nullptr);
    for (const char* e : {"kick", "snare"}) list->AddEntry(e);
    Long one = 1;
    list->SetListEntryActive(one);
    const std::string tenth = "100$%$100$%$100$%$100$%$100$%$100$%$100$%$100$%$100$%$100";
    // The file is saved with every band at 100 and the element then reset to 500, so bands of 0.1
    // after the load show that the file's values reached the control.
    ctx_.store.SetPersistenz("YX_EQUILIZER", tenth);
    const std::string file = std::string(kModuleFolder) + "\\chain.hyp";
    ASSERT_TRUE(values_.SpeicherePresetDatei(file));
    ctx_.store.SetPersistenz("YX_EQUILIZER", kFlat);
    control_->bands.fill(0.5f);
    std::vector<bool> equaliserLoading;
    // Records EQWirdGeladen at each report of the equaliser element during the load; every
    // recorded value must be true, and both flags must be cleared afterwards.
    form_->onEvent = [&](std::string& befehl, std::string&, std::string&) {
        if (befehl == "YX_EQUILIZER") equaliserLoading.push_back(ctx_.EQWirdGeladen);
    };
    form_->events.clear();
    values_.LadePresetDatei(file);
    form_->onEvent = nullptr;
    EXPECT_FLOAT_EQ(control_->bands[0], 0.1f);
    EXPECT_FLOAT_EQ(control_->bands[9], 0.1f);
    // The context's flag is set whenever the equaliser's values reach the host during the load.
    ASSERT_FALSE(equaliserLoading.empty());
    EXPECT_EQ(std::count(equaliserLoading.begin(), equaliserLoading.end(), false), 0);
    EXPECT_FALSE(ctx_.EQWirdGeladen);
    EXPECT_FALSE(ctx_.PresetWirdGeladen);
    // The SetzeName report names "snare", the entry chosen with index 1 before the file was saved.
    EXPECT_EQ(eventsLike("YaxoBefehl|SetzeName"), std::vector<std::string>{"YaxoBefehl|SetzeName|snare"});
}

TEST_F(Equaliser, ColoursOnlyInVimsaAndTheViewsEvents) {
    show("YX_EQUILIZER");
    EXPECT_EQ(log_, std::vector<std::string>{"place 200x100 shown"}) << "no colours outside VIMSA";
    log_.clear();
    ctx_.ModusWort = "VIMSA";
    // Values of 250 thousandths, which the next set-up turns into bands of 0.25.
    for (int i = 0; i < 10; ++i) ctx_.store.SetWert("YX_EQUILIZER", "value" + std::to_string(i), kit::Variant(Long{250}));
    show("YX_EQUILIZER");
    // In VIMSA the view prepares the colours (5) and then sets them (4): "0000FF" reads as 255 and
    // "00FF00" as 65280, while the non-hexadecimal and the empty line colours give 0.
    EXPECT_EQ(log_, (std::vector<std::string>{"place 200x100 shown", "5", "4 255 65280 0 0"}));
    EXPECT_FLOAT_EQ(control_->bands[9], 0.25f) << "the bands come from the element at each set-up";

    // With the Equalizer button's function name cleared, the control's focus event sets the button
    // active.
    element("Equalizer").functionname.clear();
    events_.gotFocus();
    EXPECT_EQ(element("Equalizer").state, "active");

    // A move at 7,9 in the view is offset by the element's place 40,50 to 47,59 in the scene, and
    // the element becomes the quick-tip element.
    windows_.equaliserView().mouseMoved(7, 9);
    EXPECT_FLOAT_EQ(scenes_.LetzteMausX, 47);
    EXPECT_FLOAT_EQ(scenes_.LetzteMausY, 59);
    EXPECT_EQ(scenes_.QuicktipElement, *ctx_.store.ButtonCollection.item("YX_EQUILIZER"));
}

}  // namespace
}  // namespace yx::special::testing
