/*
 * Tests the persistence strings: each category keeps one string of entries, each entry being a
 * name, a separator, the value and an end marker. SetEintrag and GetEintrag edit and read one such
 * string, while SetPersistenz and GetPersistenz choose the string from the element's PERSISTENT
 * attribute and report through the event log. WriteIniFile and ReadIniFile move all ten category
 * strings through a file, one string per line.
 */
#include <gtest/gtest.h>

#include "modules/skin/tests/skin_fixture.h"

namespace yx::skin::testing {
namespace {

// The encoded form of one entry, so that entry("knob", "1") gives knob, #\xB0_#, 1 and %\xB0_% in
// a row.
std::string entry(std::string_view name, std::string_view value) {
    return std::string(name) + "#\xB0_#" + std::string(value) + "%\xB0_%";
}

class Persistence : public SkinFixture {
  protected:
    // Elements of every category, so that GetPersistenz and SetPersistenz find them.
    void SetUp() override {
        // Elements for the Global category (one spelled in lower case), Preset, Mix twice and one
        // with no category; mastervol ends in vol, so prefix matching is tested.
        readScene(
            "<S><BUTTON><knob PERSISTENT=\"Global\"/><other PERSISTENT=\"global\"/><preset PERSISTENT=\"Preset\"/>"
            "<plain/><vol PERSISTENT=\"Mix\"/><mastervol PERSISTENT=\"Mix\"/></BUTTON></S>");
        // The scene read also logs calls; clearing the log keeps those out of each test's expected
        // log.
        log_.clear();
    }
};

// A changed entry is removed and appended anew, so that other now comes first; GetEintrag matches
// names in any case and returns an empty string for an absent name.
TEST_F(Persistence, SetEintragReplacesAnEntryByMovingItToTheEnd) {
    std::string s;
    store_.SetEintrag(s, "knob", "1");
    EXPECT_EQ(s, entry("knob", "1"));
    store_.SetEintrag(s, "other", "2");
    store_.SetEintrag(s, "knob", "3");
    EXPECT_EQ(s, entry("other", "2") + entry("knob", "3"));
    EXPECT_EQ(SkinStore::GetEintrag(s, "KNOB"), "3");
    EXPECT_EQ(SkinStore::GetEintrag(s, "none"), "");
}

// Values also compare case-insensitively, so ACTIVE leaves Active in place, and only the read of
// the stored value is reported.
TEST_F(Persistence, SameValueInOtherCaseChangesNothing) {
    store_.PersistenzGlobal = entry("knob", "Active") + entry("other", "1");
    const std::string before = store_.PersistenzGlobal;
    store_.SetPersistenz("knob", "ACTIVE");
    EXPECT_EQ(store_.PersistenzGlobal, before);
    EXPECT_EQ(log_, CallLog{"raise get|knob|Active"});
}

// vol must not match the tail of mastervol: it is added as its own entry and then replaced in
// place of itself.
TEST_F(Persistence, NamesMatchOnlyAtEntryStarts) {
    store_.SetPersistenz("mastervol", "90");
    EXPECT_EQ(store_.GetPersistenz("vol"), "") << "\"vol\" is not the tail of \"mastervol\"";
    store_.SetPersistenz("vol", "10");
    EXPECT_EQ(store_.PersistenzMix, entry("mastervol", "90") + entry("vol", "10"));
    store_.SetPersistenz("vol", "11");
    EXPECT_EQ(store_.PersistenzMix, entry("mastervol", "90") + entry("vol", "11"));
}

// A comma, a quote, a line break or either marker would break the ini line or the entry format, so
// each of these values is refused and the earlier entry stays.
TEST_F(Persistence, ValuesThatWouldNotSurviveTheIniFileAreRefused) {
    store_.SetPersistenz("knob", "1");
    for (const char* bad : {"1,5", "a\"b", "a\r\nb", "x#\xB0_#y", "x%\xB0_%"}) {
        store_.SetPersistenz("knob", bad);
        EXPECT_EQ(store_.PersistenzGlobal, entry("knob", "1")) << bad;
    }
}

// Each Preset call reports the new value before storing and then the read; the second read sees 7,
// and the entry is stored once because it replaces itself.
TEST_F(Persistence, PresetReportsEveryCallBeforeStoringAndNoCategoryStoresNothing) {
    store_.SetPersistenz("preset", "7");
    store_.SetPersistenz("preset", "7");
    EXPECT_EQ(log_, (CallLog{"raise preset|7|", "raise get|preset|", "raise preset|7|", "raise get|preset|7"}));
    EXPECT_EQ(store_.PersistenzPreset, entry("preset", "7"));

    log_.clear();
    store_.SetPersistenz("plain", "1");
    EXPECT_EQ(store_.GetPersistenz("plain"), "");
    EXPECT_EQ(log_, CallLog{"raise get|plain|"}) << "no category: nothing stored, the read still reported";
}

// Ten strings with two markers each give twenty \xB0 bytes, so the sign must be written as one
// byte; the reading path differs only in case, and is still expected to find the file.
TEST_F(Persistence, IniFileRoundTripKeepsTheDegreeSignAsOneByte) {
    std::string* strings[] = {&store_.PersistenzGlobal,  &store_.PersistenzMix,     &store_.PersistenzPreset,
                              &store_.PersistenzGruppe1, &store_.PersistenzGruppe2, &store_.PersistenzGruppe3,
                              &store_.PersistenzPresetSpecial, &store_.PersistenzEQ1, &store_.PersistenzEQ2,
                              &store_.PersistenzHyper};
    int n = 0;
    for (std::string* s : strings) {
        ++n;
        *s = entry("e" + std::to_string(n), std::to_string(n * 11));
    }
    EXPECT_TRUE(store_.WriteIniFile("C:\\Prog\\scene.ini"));
    const std::string file = readFile("C:\\Prog\\scene.ini");
    // The first line is the Global string followed by CRLF, hence the two extra characters.
    EXPECT_EQ(file.substr(0, entry("e1", "11").size() + 2), entry("e1", "11") + "\r\n");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\xB0'), 20);

    StandaloneStore fresh;
    fresh.ReadIniFile("c:\\prog\\SCENE.INI");
    EXPECT_EQ(fresh.PersistenzGlobal, store_.PersistenzGlobal);
    EXPECT_EQ(fresh.PersistenzEQ1, store_.PersistenzEQ1);
    EXPECT_EQ(fresh.PersistenzHyper, store_.PersistenzHyper);
    EXPECT_EQ(fresh.PersistenzPresetSpecial, store_.PersistenzPresetSpecial);
}

// Eight lines fill the first eight strings in write order, Global through EQ1, and leave EQ2 and
// Hyper as they were; a missing file changes nothing.
TEST_F(Persistence, ShortOrMissingIniFilesLeaveTheRestUnchanged) {
    writeFile("C:\\Prog\\short.ini", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    store_.PersistenzEQ2 = "eq2";
    store_.PersistenzHyper = "hyper";
    store_.ReadIniFile("C:\\Prog\\short.ini");
    EXPECT_EQ(store_.PersistenzGlobal, "1");
    EXPECT_EQ(store_.PersistenzEQ1, "8");
    EXPECT_EQ(store_.PersistenzEQ2, "eq2");
    EXPECT_EQ(store_.PersistenzHyper, "hyper");
    store_.ReadIniFile("C:\\Prog\\missing.ini");
    EXPECT_EQ(store_.PersistenzGlobal, "1");
}

}  // namespace
}  // namespace yx::skin::testing
