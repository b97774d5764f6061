/*
 * Checks ParameterStore, a key/value store serialised as one text of
 * key-separator-value-terminator entries. Keys compare with Windows-1252 case folding, and a
 * change moves its entry to the end. Values equal apart from case, and keys or values containing
 * the separator or terminator, leave the text as it was. The file also covers ParameterStores'
 * slider numbers and the ListenWert and SplitText text helpers.
 */
#include <gtest/gtest.h>

#include "app/playback/parameter_store.h"

using namespace yx::playback;

namespace {
std::string e(std::string_view k, std::string_view v) {
    return std::string(k) + "#\xB0_#" + std::string(v) + "%\xB0_%";
}
}  // namespace

TEST(ParameterStore, SetGetAndTheOrderOfLastChange) {
    ParameterStore s;
    s.Set("A", "1");
    s.Set("B", "2");
    EXPECT_EQ(s.text(), e("A", "1") + e("B", "2"));
    s.Set("a", "3");  // keys without case: the entry moves to the end
    EXPECT_EQ(s.text(), e("B", "2") + e("a", "3"));
    EXPECT_EQ(s.Get("A"), "3");
    s.Set("B", "2");  // equal value: nothing moves
    EXPECT_EQ(s.text(), e("B", "2") + e("a", "3"));
    s.Set("x", "Hallo");
    s.Set("X", "HALLO");  // differs only in case: unchanged
    EXPECT_EQ(s.Get("x"), "Hallo");
    EXPECT_EQ(s.Get("missing"), "");
    EXPECT_EQ(s.count(), 3u);
}

TEST(ParameterStore, NewKeepsExistingAndSetAlwaysMarksChanged) {
    ParameterStore s;
    int changes = 0;
    // Every Set, even one that changes nothing, notifies the subscribers; New does not.
    s.setWatchers.subscribe([&] { ++changes; });
    s.New("K", "1");
    s.New("k", "2");
    EXPECT_EQ(s.Get("K"), "1");
    EXPECT_EQ(changes, 0);
    s.Set("K", "1");
    EXPECT_EQ(changes, 1);
    s.Set("empty", "");
    EXPECT_EQ(s.Get("empty"), "");
    EXPECT_EQ(changes, 2);
}

TEST(ParameterStore, EntryWithoutTerminatorReadsEmpty) {
    ParameterStore s;
    s.setText("K#\xB0_#wert");
    EXPECT_EQ(s.Get("K"), "");
    s.Set("K", "neu");
    EXPECT_EQ(s.text(), e("K", "neu"));
}

TEST(ParameterStore, RulesTable) {
    struct Step {
        const char* was;
        std::string earlier;
        void (*todo)(ParameterStore&);
        std::string after;
    };
    // Each step starts a fresh store from its own earlier text, so no step depends on another.
    const std::vector<Step> tabelle = {
        {"setting an existing key moves it to the end", e("A", "1") + e("B", "2"),
         [](ParameterStore& s) { s.Set("A", "9"); }, e("B", "2") + e("A", "9")},
        {"a value differing only in case changes nothing", e("A", "wert") + e("B", "2"),
         [](ParameterStore& s) { s.Set("a", "WERT"); }, e("A", "wert") + e("B", "2")},
        {"Neu keeps the old value", e("A", "1"), [](ParameterStore& s) { s.New("A", "2"); }, e("A", "1")},
        {"an empty value for an absent key adds nothing", e("A", "1"), [](ParameterStore& s) { s.Set("B", ""); },
         e("A", "1")},
        {"EQ and DrumEQ stay independent", e("DrumEQ", "5"),
         [](ParameterStore& s) { s.Set("EQ", "7"); }, e("DrumEQ", "5") + e("EQ", "7")},
        {"setting DrumEQ leaves EQ", e("EQ", "7") + e("DrumEQ", "5"),
         [](ParameterStore& s) { s.Set("drumeq", "6"); }, e("EQ", "7") + e("drumeq", "6")},
        {"Neu of EQ beside DrumEQ adds it", e("DrumEQ", "5"), [](ParameterStore& s) { s.New("EQ", "1"); },
         e("DrumEQ", "5") + e("EQ", "1")},
        {"a separator inside a key is refused", e("A", "1"),
         [](ParameterStore& s) { s.Set("x#\xB0_#y", "2"); }, e("A", "1")},
        {"a terminator inside a value is refused", e("A", "1"),
         [](ParameterStore& s) { s.Set("A", "2%\xB0_%B#\xB0_#3"); }, e("A", "1")},
        {"a separator in Neu is refused", "", [](ParameterStore& s) { s.New("k", "a#\xB0_#b"); }, ""},
    };
    for (const auto& t : tabelle) {
        ParameterStore s;
        s.setText(t.earlier);
        t.todo(s);
        EXPECT_EQ(s.text(), t.after) << t.was;
    }
}

// Keys and values compare with the program's Windows-1252 folding, so "\xDC" (U umlaut) and
// "\xFC" (u umlaut) are one letter; an ASCII-only fold would treat them as two.
TEST(ParameterStore, KeysAndValuesFoldWindows1252Letters) {
    struct Case {
        const char* what;
        std::string before;
        void (*step)(ParameterStore&);
        std::string after;
        std::string key, value;
    };
    const std::vector<Case> cases = {
        {"Set finds the key whatever the case of its umlaut", e("Gr\xFCn", "1"),
         [](ParameterStore& s) { s.Set("GR\xDCN", "2"); }, e("GR\xDCN", "2"), "gr\xFCn", "2"},
        {"a value differing only in the case of an umlaut changes nothing", e("A", "\xFC") + e("B", "2"),
         [](ParameterStore& s) { s.Set("A", "\xDC"); }, e("A", "\xFC") + e("B", "2"), "a", "\xFC"},
        {"New does not add a key that differs only in the case of an umlaut", e("\xC4rger", "1"),
         [](ParameterStore& s) { s.New("\xE4RGER", "2"); }, e("\xC4rger", "1"), "\xE4rger", "1"},
        {"accented letters fold too", e("Caf\xE9", "x"), [](ParameterStore&) {}, e("Caf\xE9", "x"), "CAF\xC9", "x"},
    };
    for (const auto& c : cases) {
        ParameterStore s;
        s.setText(c.before);
        c.step(s);
        EXPECT_EQ(s.text(), c.after) << c.what;
        EXPECT_EQ(s.Get(c.key), c.value) << c.what;
    }
}

TEST(ParameterStore, EqAndDrumEqReadIndependently) {
    ParameterStore s;
    s.Set("DrumEQ", "5");
    EXPECT_EQ(s.Get("EQ"), "");
    s.Set("EQ", "7");
    EXPECT_EQ(s.Get("EQ"), "7");
    EXPECT_EQ(s.Get("DrumEQ"), "5");
    // Set returns false for a key holding the terminator, and no entry is added: the count stays
    // 2.
    EXPECT_FALSE(s.Set("k%\xB0_%", "1"));
    EXPECT_EQ(s.count(), 2u);
}

TEST(ParameterStore, DegreeSignIsOneByteAndAFileTextRoundTrips) {
    EXPECT_EQ(kSeparator.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(kSeparator[1]), 0xB0);
    // As read from a file: bytes above 0x7F in keys and values, entries in any order.
    const std::string fileText = e("Bild1", "C:\\Yaxo\\gr\xFC\xDF.bmp") + e("K_SFX_ECHOTIME", "16000") + e("\xC4rger", "");
    ParameterStore s;
    s.setText(fileText);
    EXPECT_EQ(s.Get("bild1"), "C:\\Yaxo\\gr\xFC\xDF.bmp");
    EXPECT_EQ(s.Get("K_SFX_ECHOTIME"), "16000");
    s.Set("K_SFX_ECHOTIME", "16000");
    s.New("Bild1", "x");
    EXPECT_EQ(s.text(), fileText);
}

TEST(ParameterStore, SlidersTakeTheStoredNumber) {
    ParameterStores sp;
    // Settings take a leading number: "123.5abc" reads 123.5 and rounds half to even, giving 124.
    sp.SetEinstellung("A", "123.5abc");  // leading number, halves to even
    sp.SetEinstellung("B", "x");
    sp.SetMixParameter("C", "124.5");
    // Mix parameters need the whole text to be a number: "124.5" rounds to even, giving 124, while
    // "12abc" and a missing key give 0.
    sp.SetMixParameter("D", "12abc");  // not a number as a whole
    EXPECT_EQ(sp.sliderNumberOfSetting("A"), 124);
    EXPECT_EQ(sp.sliderNumberOfSetting("B"), 0);
    EXPECT_EQ(sp.sliderNumberOfMixParameter("C"), 124);
    EXPECT_EQ(sp.sliderNumberOfMixParameter("D"), 0);
    EXPECT_EQ(sp.sliderNumberOfMixParameter("fehlt"), 0);
}

TEST(TextHelper, ListenWertAndSplitText) {
    // Each field is three characters and a space, read as a percentage: "050" at index 0 gives
    // 0.5. An index outside the list gives 0.
    EXPECT_DOUBLE_EQ(ListenWert("050 100 075 ", 0), 0.5);
    EXPECT_DOUBLE_EQ(ListenWert("050 100 075 ", 1), 1.0);
    EXPECT_DOUBLE_EQ(ListenWert("050 100 075 ", 2), 0.75);
    EXPECT_DOUBLE_EQ(ListenWert("050 100 075 ", 3), 0.0);
    EXPECT_DOUBLE_EQ(ListenWert("050 100 075 ", -1), 0.0);

    using V = std::vector<std::string>;
    // SplitText(text, separator, limit, compare): a limit of -1 means no limit, and compare 1
    // matches the separator without regard to case.
    struct F {
        const char* text;
        const char* sep;
        int32_t limit, compare;
        V parts;
    };
    const F tabelle[] = {
        {"a,b,", ",", -1, 0, {"a", "b"}},             // no empty last piece
        {"a,,b", ",", -1, 0, {"a", "", "b"}},         // doubled separator
        {"a,b,c,d", ",", 2, 0, {"a", "b"}},           // the limit stops early without the rest
        {"", ",", -1, 0, {}},                         // empty text
        {"aXbxc", "x", -1, 1, {"a", "b", "c"}},       // text compare
        {"aXbxc", "x", -1, 0, {"aXb", "c"}},          // binary compare
        {"abc", ",", -1, 0, {"abc"}},
    };
    for (const auto& f : tabelle) EXPECT_EQ(SplitText(f.text, f.sep, f.limit, f.compare), f.parts) << f.text;
}
