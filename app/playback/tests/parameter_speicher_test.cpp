/*
 * Checks ParameterSpeicher, a key/value store held as one text of entries. Keys match without
 * regard to case, a changed entry moves to the end, and a value differing only in case counts as
 * equal. Neu adds only absent keys without calling beiSet, while every Set calls beiSet.
 */
#include <gtest/gtest.h>

#include "app/playback/parameter_speicher.h"

using namespace yx::playback;

namespace {
// One entry as it appears in text(): key, separator, value, terminator.
std::string e(std::string_view k, std::string_view v) {
    return std::string(k) + "#\xB0_#" + std::string(v) + "%\xB0_%";
}
}  // namespace

TEST(ParameterSpeicher, SetGetAndTheOrderOfLastChange) {
    ParameterSpeicher s;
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
    EXPECT_EQ(s.anzahl(), 3u);
}

TEST(ParameterSpeicher, NeuKeepsExistingAndSetAlwaysMarksChanged) {
    ParameterSpeicher s;
    int markiert = 0;
    s.beiSet = [&] { ++markiert; };
    s.Neu("K", "1");
    s.Neu("k", "2");
    EXPECT_EQ(s.Get("K"), "1");
    EXPECT_EQ(markiert, 0);
    s.Set("K", "1");
    EXPECT_EQ(markiert, 1);
    s.Set("leer", "");
    EXPECT_EQ(s.Get("leer"), "");
    EXPECT_EQ(markiert, 2);
}

// A value with no terminator reads empty, and Set then replaces the whole entry.
TEST(ParameterSpeicher, EntryWithoutTerminatorReadsEmpty) {
    ParameterSpeicher s;
    s.setText("K#\xB0_#wert");
    EXPECT_EQ(s.Get("K"), "");
    s.Set("K", "neu");
    EXPECT_EQ(s.text(), e("K", "neu"));
}
