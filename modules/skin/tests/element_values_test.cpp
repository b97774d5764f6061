/*
 * Checks GetWert and SetWert over the element records, and UebertragePersistenz as the element
 * completion runs it while readScene reads a scene. log_ collects the recorded host events and
 * scene hooks in order, so counting its "raise get|" lines shows how often a transfer asked the
 * host.
 */
#include <gtest/gtest.h>

#include "modules/skin/tests/skin_fixture.h"

namespace yx::skin::testing {
namespace {

class ElementValues : public SkinFixture {
  protected:
    // Record 1 is "slider" (STARTWERT 40, MIN 3, LEFT 7) with the free SPECIAL keys LEFT and
    // value3. Record 2 is "plain" with LEFT 9. Record 0 stays empty, so there are three records.
    void SetUp() override {
        readScene(
            "<S><BUTTON><slider SUBTYP=\"slider\"><VALUES STARTWERT=\"40\" MIN=\"3\"/><POSITION LEFT=\"7\"/>"
            "<SPECIAL LEFT=\"free\" value3=\"x\"/></slider><plain><POSITION LEFT=\"9\"/></plain></BUTTON></S>");
    }
};

// Names and keys are matched without case, and the text "55" is stored as the number 55. Setting
// "left" changes only the free key, so Buttons[1].left stays 7. MIN cannot be changed, font is
// empty, and state defaults to "passive".
TEST_F(ElementValues, FreeKeysFirstThenFixedFields) {
    EXPECT_EQ(store_.GetWert("SLIDER", "startwert"), kit::Variant::fromLong(40));
    store_.SetWert("slider", "startwert", kit::Variant("55"));
    EXPECT_EQ(store_.GetWert("slider", "StartWert"), kit::Variant::fromLong(55));
    EXPECT_EQ(store_.GetWert("slider", "left"), kit::Variant::string("free")) << "the free key shadows the position";
    store_.SetWert("slider", "left", kit::Variant(Long{1}));
    EXPECT_EQ(store_.GetWert("slider", "LEFT"), kit::Variant::string("1"));
    EXPECT_EQ(store_.Buttons[1].left, 7);
    EXPECT_EQ(store_.GetWert("slider", "MIN"), kit::Variant::fromLong(3));
    store_.SetWert("slider", "min", kit::Variant(Long{9}));
    EXPECT_EQ(store_.GetWert("slider", "min"), kit::Variant::fromLong(3)) << "min cannot be set";
    EXPECT_TRUE(store_.GetWert("slider", "font").isEmpty());
    EXPECT_EQ(store_.GetWert("slider", "state"), kit::Variant::string("passive"));
}

// SetWert never creates a free key or an element, so an unknown name leaves the table at three
// records.
TEST_F(ElementValues, FreeKeysExistOnlyWhereDeclared) {
    store_.SetWert("slider", "value3", kit::Variant("y"));
    EXPECT_EQ(store_.GetWert("slider", "VALUE3"), kit::Variant::string("y"));
    store_.SetWert("plain", "value3", kit::Variant("y"));
    EXPECT_TRUE(store_.GetWert("plain", "value3").isEmpty());
    store_.SetWert("nobody", "left", kit::Variant(Long{1}));
    EXPECT_TRUE(store_.GetWert("nobody", "left").isEmpty());
    EXPECT_EQ(store_.Buttons.size(), 3u);
    EXPECT_FALSE(store_.ButtonCollection.exists("nobody"));
}

// Halves round to even (12.5 gives 12, 13.5 gives 14). Text that is not a number leaves the 12 set
// by the case before it, so the order of the cases matters.
TEST_F(ElementValues, NumbersRoundHalvesToEvenAndBadTextChangesNothing) {
    struct Case {
        kit::Variant value;
        Long expected;
    } cases[] = {{kit::Variant(12.5), 12}, {kit::Variant(13.5), 14}, {kit::Variant("12.5"), 12}, {kit::Variant("x"), 12}};
    for (const Case& c : cases) {
        store_.SetWert("plain", "left", c.value);
        EXPECT_EQ(store_.GetWert("plain", "left"), kit::Variant::fromLong(c.expected));
    }
}

class Transfer : public SkinFixture {
  protected:
    // One element of the given kind in the "Global" category, stored value `stored`.
    void readWith(const std::string& element, const std::string& stored) {
        // An entry is "e" + kValueStart + value + kValueEnd; an empty stored value means no entry
        // at all.
        store_.PersistenzGlobal = stored.empty() ? "" : "e#\xB0_#" + stored + "%\xB0_%";
        log_.clear();
        readScene("<S><BUTTON>" + element + "</BUTTON></S>");
    }
    // Counts how many times a transfer asked the host for a value.
    Long gets() const { return std::count_if(log_.begin(), log_.end(), [](const std::string& l) { return l.rfind("raise get|", 0) == 0; }); }
    static constexpr const char* kSlider =
        "<e SUBTYP=\"slider\" PERSISTENT=\"Global\"><VALUES MIN=\"0\" MAX=\"100\" STARTWERT=\"50\"/></e>";
};

// With nothing stored, 50 is written. A stored 130 is kept in the string but gives a startwert of
// 100 (MAX), -5 gives 0 (MIN), and "abc" leaves 50.
TEST_F(Transfer, SliderStoresItsValueOrTakesTheStoredOneWithinItsRange) {
    struct Case {
        const char* stored;
        Long startwert;
        const char* after;
        Long reports;
    } cases[] = {{"", 50, "50", 2}, {"130", 100, "130", 2}, {"-5", 0, "-5", 2}, {"abc", 50, "abc", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        readWith(kSlider, c.stored);
        EXPECT_EQ(store_.Buttons[1].startwert, c.startwert);
        EXPECT_EQ(SkinStore::GetEintrag(store_.PersistenzGlobal, "e"), c.after);
        EXPECT_EQ(gets(), c.reports) << "a store reads once more in SetEintrag; applying reads twice";
    }
}

TEST_F(Transfer, ButtonsMatrixAndOtherKinds) {
    // A stored state is applied. With nothing stored the default "passive" is written, and the
    // kind name matches regardless of case.
    readWith("<e SUBTYP=\"onoff\" PERSISTENT=\"Global\"/>", "active");
    EXPECT_EQ(store_.Buttons[1].state, "active");
    readWith("<e SUBTYP=\"OnOff\" PERSISTENT=\"Global\"/>", "");
    EXPECT_EQ(SkinStore::GetEintrag(store_.PersistenzGlobal, "e"), "passive");
    // Matrix and gadget elements ask the host once and leave the stored string as it was.
    for (const char* kind : {"matrix", "gadget"}) {
        for (const char* stored : {"", "7"}) {
            readWith(std::string("<e SUBTYP=\"") + kind + "\" PERSISTENT=\"Global\"/>", stored);
            EXPECT_EQ(gets(), 1) << kind << " " << stored;
            EXPECT_EQ(SkinStore::GetEintrag(store_.PersistenzGlobal, "e"), stored);
        }
    }
    // Category "Mystery" is not a known one, so reading the scene transfers nothing; a direct call
    // for record 1 only reports and leaves PersistenzGlobal empty.
    readWith("<e SUBTYP=\"slider\" PERSISTENT=\"Mystery\"/>", "");
    EXPECT_EQ(gets(), 0) << "the completion transfers only the known categories";
    store_.UebertragePersistenz("global", store_.PersistenzGlobal, 1);
    EXPECT_EQ(gets(), 1) << "an unknown category only reports";
    EXPECT_EQ(store_.PersistenzGlobal, "");
}

TEST_F(Transfer, EqualiserAndSampleListGoThroughTheSceneHooks) {
    // The text from EQWerteZuString is stored. A stored value is applied through SetzeEQWerte with
    // "$%$" and the element's name appended.
    hooks_.eqValuesText = "1$%$2";
    readWith("<e SUBTYP=\"Yx_Equilizer\" PERSISTENT=\"Global\"/>", "");
    EXPECT_EQ(SkinStore::GetEintrag(store_.PersistenzGlobal, "e"), "1$%$2");
    readWith("<e SUBTYP=\"yx_equilizer\" PERSISTENT=\"Global\"/>", "3$%$4");
    EXPECT_NE(std::find(log_.begin(), log_.end(), "SetzeEQWerte 3$%$4$%$e"), log_.end());

    // Special control 0 receives the stored entry number.
    RecordingSpecialControl list(log_);
    hooks_.controls[0] = &list;
    readWith("<e SUBTYP=\"Yx_Samplelist\" PERSISTENT=\"Global\"/>", "3");
    EXPECT_NE(std::find(log_.begin(), log_.end(), "SetListEntryActive 3"), log_.end());
    readWith("<e SUBTYP=\"Yx_Samplelist\" PERSISTENT=\"Global\"/>", "");
    EXPECT_EQ(store_.PersistenzGlobal, "") << "a sample list is applied only, never stored";
}

// A turn element in presetSpecial stores its startwert 4. Index 99 lies beyond the table and
// record 0 is empty, so neither call logs anything.
TEST_F(Transfer, PresetSpecialTransfersTwiceAndAnIndexOutsideTheTableDoesNothing) {
    store_.PersistenzPresetSpecial = "";
    log_.clear();
    readScene("<S><BUTTON><e SUBTYP=\"turn\" PERSISTENT=\"presetSpecial\"><VALUES MAX=\"9\" STARTWERT=\"4\"/></e></BUTTON></S>");
    EXPECT_EQ(SkinStore::GetEintrag(store_.PersistenzPresetSpecial, "e"), "4");
    log_.clear();
    store_.UebertragePersistenz("global", store_.PersistenzGlobal, 99);
    store_.UebertragePersistenz("global", store_.PersistenzGlobal, 0);
    EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace yx::skin::testing
