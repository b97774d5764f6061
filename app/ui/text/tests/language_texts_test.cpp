// The language file's two passes, "r2inf" and the lookups, over small fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ui/text/language_texts.h"
#include "app/ui/text/tests/fake_elements.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ui::text {
namespace {

using testing::FakeElements;

// Lines joined with CR LF, as the shipped file has them.
std::string lines(std::initializer_list<std::string_view> l) {
    std::string s;
    // Every line, the last one included, gets its CR LF, so a file built here always ends in a
    // line end; a test that needs a value running to the end of the bytes writes them by hand.
    for (std::string_view x : l) (s += x) += "\r\n";
    return s;
}

// Records each DLG_SetKey call in the order it came, so a test can check both what the second pass
// handed on and the order of the keys.
struct RecordedDialogs : DialogTexts {
    void DLG_SetKey(std::string_view key, std::string_view text) override { calls.emplace_back(key, text); }
    std::vector<std::pair<std::string, std::string>> calls;
};

TEST(LanguageFile, ValueCollectionAndFirstPassFillKeysAndSlots) {
    struct Case {
        const char* name;
        std::string r2inf;
        std::string file;
        std::map<int, std::string> slots;            // expected slot texts
        std::map<std::string, std::string> keys;     // expected key texts
        // Keys the first pass must not have added, such as a key cut from its remark or text that
        // stands before the first key line.
        std::vector<std::string> absentKeys;
    };
    // Traced: with S_T numbered 10, the lines "a##", "##b##", "##c" store "a" in slot 10, "b" in
    // 11 and "c" in 12; numbered 74 instead, the middle piece goes to slot 100 and slot 75 takes
    // "c". A key written twice keeps its first text in the key table, while its slot ends with the
    // second.
    const std::vector<Case> cases = {
        {"two lines then an empty line", "\"M_A\",5\r\n", lines({"M_A", "l1", "l2", "", "M_B", "x"}),
         {{5, "l1\r\nl2\r\n"}}, {{"M_A", "l1\r\nl2\r\n"}}, {}},
        {"empty lines before the first text are skipped", "\"M_A\",5\r\n", lines({"M_A", "", "", "t"}),
         {{5, "t"}}, {{"m_a", "t"}}, {}},
        {"product marker", "\"S_T\",7\r\n", lines({"S_T", "##PRODUCT##Yaxo Player"}), {{7, "Yaxo Player"}}, {}, {}},
        {"three slots from four markers, whole tail", "\"S_T\",10\r\n", lines({"S_T", "a##", "##b##", "##c"}),
         {{10, "a"}, {11, "b"}, {12, "c"}}, {}, {}},
        {"two markers only", "\"S_T\",10\r\n", lines({"S_T", "a##", "##bb"}), {{10, "a"}, {11, "bb"}, {12, ""}}, {}, {}},
        {"one marker stores the head only", "\"S_T\",10\r\n", lines({"S_T", "a## b"}), {{10, "a"}, {11, ""}}, {}, {}},
        {"slot 74 hands slot 75's text to 100", "\"S_T\",74\r\n", lines({"S_T", "a##", "##b##", "##c"}),
         {{74, "a"}, {75, "c"}, {100, "b"}, {76, ""}}, {}, {}},
        {"a key written twice keeps its first value", "\"M_A\",5\r\n", lines({"M_A", "first", "M_A", "second"}),
         {{5, "second"}}, {{"M_A", "first"}}, {}},
        {"P_ECARD after a value is a key of its own", "", lines({"M_A", "text", "P_ECARD", "card"}), {},
         {{"M_A", "text"}, {"P_ECARD", "card"}}, {}},
        {"help and dialog keys fill no slot", "\"H_X\",5\r\n\"DLG_X\",6\r\n",
         lines({"H_X", "help", "DLG_X", "dialog"}), {{5, ""}, {6, ""}},
         {{"H_X", "help"}, {"DLG_X", "dialog"}}, {}},
        {"a remark on a key line stays part of the key", "\"M_X\",5\r\n", lines({"M_X (remark)", "t"}),
         {{5, ""}}, {{"M_X (remark)", "t"}}, {"M_X"}},
        {"DISK_ and DLG_ keys and text before the first key", "", lines({"stray", "DISK_A", "d", "DLG_B", "e"}), {},
         {{"DISK_A", "d"}, {"DLG_B", "e"}}, {"stray"}},
        {"the value running to the end of the file", "\"M_LAST\",9\r\n", "M_A\r\nx\r\nM_LAST\r\nend",
         {{9, "end"}}, {{"M_LAST", "end"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextTabelle t;
        LanguageFileReader r(t);
        // The slot numbers must be in place before the first pass, which fills a slot only for a
        // key that has a number; an empty r2inf string gives no numbers, so no slot is filled.
        r.readR2Inf(c.r2inf);
        r.firstPass(c.file);
        for (const auto& [n, text] : c.slots) EXPECT_EQ(t.Slot(n), text) << "slot " << n;
        // Text looks keys up without regard to case, so the expectation "m_a" finds the file's
        // "M_A".
        for (const auto& [k, text] : c.keys) EXPECT_EQ(t.Text(k), text) << k;
        for (const auto& k : c.absentKeys) EXPECT_FALSE(t.hasKey(k)) << k;
    }
}

TEST(LanguageFile, TheContentGeneratorsMarkerPlacementKeepsTailsWhole) {
    // A blank after a marker stays part of the tail; the generated file writes none.
    TextTabelle t;
    LanguageFileReader r(t);
    r.readR2Inf("\"S_T\",20\r\n");
    // With S_T numbered 20 the three pieces go to slots 20, 21 and 22; the inner blank of "two
    // words" stays as well.
    r.firstPass(lines({"S_T", "one##", "##two words##", "## three"}));
    EXPECT_EQ(t.Slot(21), "two words");
    EXPECT_EQ(t.Slot(22), " three");
}

TEST(LanguageFile, SecondPassTrimsCutsRemarksAndHandsOnHelpAndDialogTexts) {
    // Element 9 repeats element 3's name to show that the first in number order wins, element 7 is
    // named in lower case, and element 2000 lies one past kLastHelpElement.
    FakeElements elements({{3, "H_PLAY"}, {7, "h_stop"}, {2000, "H_BEYOND"}, {9, "H_PLAY"}});
    RecordedDialogs dialogs;
    TextTabelle t;
    LanguageFileReader r(t);
    const std::string file = lines({
        "  M_X (remark)  ", "   spaced   ", "", "M_Y", "a", "   ", "b  ",
        "H_PLAY", "Starts the song", "H_STOP", "Stops it", "H_BEYOND", "too far",
        "DLG_LI_FILEFILTER", "Songs (*.ZUL, *.wav)|*.zul;*.WAV|Others (*.zul,*.wav)|*.zul;*.wav",
        "DLG_SE_FILEFILTER", "Wave (*.wav)|*.wav",
        "DLG_PLAIN (note)", "plain text",
    });
    SecondPassTargets targets{&elements, &dialogs, false};
    // The appended key's value has no closing line end, so the value running to the end of the
    // bytes is trimmed as well.
    r.secondPass(file + "M_END\r\n   at the end   ", targets);

    EXPECT_EQ(t.Text("M_X"), "spaced\r\n") << "spaces are trimmed, line ends are not";
    EXPECT_EQ(t.Text("M_Y"), "a\r\n\r\nb") << "trimmed after each appended line";
    EXPECT_EQ(t.Text("M_END"), "at the end");
    EXPECT_EQ(elements.help(3), "Starts the song");
    EXPECT_EQ(elements.help(9), "") << "the first element with the name takes the help";
    EXPECT_EQ(elements.help(7), "Stops it") << "names compare without regard to case";
    EXPECT_EQ(elements.help(2000), "") << "only objects 0..1999 get help";
    // Three DLG_ keys give three calls in file order; the remark on "DLG_PLAIN (note)" is cut
    // before the key is handed on.
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[0].first, "DLG_LI_FILEFILTER");
    // The LI filter comes back in lower case, with ", " between the names in each description and
    // *.mp3 added to every description and pattern list, although mp3Present is false here.
    EXPECT_EQ(dialogs.calls[0].second,
              "Songs (*.zul, *.wav, *.mp3)|*.zul;*.wav;*.mp3|Others (*.zul, *.wav, *.mp3)|*.zul;*.wav;*.mp3");
    EXPECT_EQ(dialogs.calls[1], std::make_pair(std::string("DLG_SE_FILEFILTER"), std::string("Wave (*.wav)|*.wav")))
        << "no MP3 entries without the MP3 libraries";
    EXPECT_EQ(dialogs.calls[2], std::make_pair(std::string("DLG_PLAIN"), std::string("plain text")));
    EXPECT_EQ(t.Text("DLG_SE_FILEFILTER"), "Wave (*.wav)|*.wav") << "the key table keeps the text as written";

    // A second run with the MP3 libraries present; the fresh table t2 keeps the first run's keys
    // out, and the reader can be a temporary since only the recorded calls are checked.
    dialogs.calls.clear();
    targets.mp3Present = true;
    TextTabelle t2;
    LanguageFileReader(t2).secondPass(lines({"DLG_SE_FILEFILTER", "Wave (*.wav)|*.wav"}), targets);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    // With mp3Present the SE filter keeps its own entry and gains four MP3 entries after it.
    EXPECT_EQ(dialogs.calls[0].second,
              "Wave (*.wav)|*.wav|MP3 HighQuality 256kbit/s|*.ma3|MP3 Normal-Quality 128kbit/s|*.mb3"
              "|MP3 Half-Quality 64kbit/s|*.mc3|MP3 Low-Quality 32kbit/s|*.md3");
}

TEST(LanguageFile, OneCounterLimitsBothPasses) {
    std::string file;
    for (int i = 1; i <= 1300; ++i) file += lines({"M_K" + std::to_string(i), "v" + std::to_string(i)});
    TextTabelle t;
    LanguageFileReader r(t);
    // The shared counter stops the first pass at 1200 offers, so M_K1..M_K1200 enter and
    // M_K1201..M_K1300 are never offered.
    r.firstPass(file);
    EXPECT_EQ(t.offered(), 1200);
    EXPECT_TRUE(t.hasKey("M_K1200"));
    EXPECT_FALSE(t.hasKey("M_K1201"));
    // Empty targets drop help and dialog texts. The pass continues the counter from 1200 up to
    // 2200, offering 2200 - 1200 = 1000 entries, which are M_K1..M_K1000 again; as the first entry
    // wins, none of them changes and no later key gets in.
    r.secondPass(file, {});
    EXPECT_EQ(t.offered(), 2200);
    EXPECT_EQ(t.Text("M_K1100"), "v1100");
    EXPECT_FALSE(t.hasKey("M_K1250")) << "the second pass re-offers the first 1000 entries";
}

TEST(LanguageFile, R2InfNumbersOutsideTheSlotTableStoreNothing) {
    TextTabelle t;
    LanguageFileReader r(t);
    // Traced: M_A keeps 12 over the later 13; -3, 99999 and 2.5e9 lie outside the slot table;
    // "abc" reads as 0; 2.5 rounds to 2; 300 is the last slot; and 299 is used below with a
    // three-way split.
    r.readR2Inf(
        "\"M_A\",12.0\r\n\"M_A\",13\r\n\"M_NEG\",-3\r\n\"M_BIG\",99999\r\n\"M_ABC\",\"abc\"\r\n"
        "\"M_HUGE\",2.5e9\r\n\"M_HALF\",2.5\r\n\"M_EDGE\",300\r\n\"M_299\",299\r\n");
    EXPECT_EQ(t.slotNumber("m_a"), 12.0) << "an existing key keeps its first number";
    std::string file;
    for (const char* k : {"M_A", "M_NEG", "M_BIG", "M_ABC", "M_HUGE", "M_HALF", "M_EDGE"})
        file += lines({k, std::string("text of ") + k});
    file += lines({"M_299", "a##", "##b##", "##c"});  // n + 2 = 301 lies outside
    // File order matters: M_EDGE's text reaches slot 300 first, and the later M_299 split
    // overwrites it with its second piece.
    r.firstPass(file);
    EXPECT_EQ(t.Slot(12), "text of M_A");
    EXPECT_EQ(t.Slot(2), "text of M_HALF") << "halves round to even";
    EXPECT_EQ(t.Slot(300), "b") << "the split's second part overwrote slot 300";
    EXPECT_EQ(t.Slot(299), "a");
    EXPECT_EQ(t.Slot(0), "") << "a non-numeric number reads as 0, which names no slot";
    for (int n : {-3, 99999, 301}) EXPECT_EQ(t.Slot(n), "");
    EXPECT_FALSE(t.setSlot(301, "x"));
    EXPECT_FALSE(t.setSlot(-1, "x"));
}

class LanguageFiles : public sys::testing::TestRootFixture {};

TEST_F(LanguageFiles, MissingFilesLeaveTheTablesEmptyAndAnyByteIsRead) {
    TextTabelle t;
    LanguageFileReader r(t);
    // Nothing is written yet, so both reads answer false and the key table stays empty.
    EXPECT_FALSE(r.readR2InfFile("c:\\prog\\r2inf"));
    EXPECT_FALSE(r.firstPassFile("c:\\prog\\english"));
    EXPECT_EQ(t.keyCount(), 0);

    // The length 13 is given so the NUL is kept: 7 bytes for "M_NUL\r\n", 4 for "a\0b\xff" and 2
    // for the line end.
    std::string nul("M_NUL\r\na\0b\xff\r\n", 13);
    const std::string longLine(200000, 'z');
    root_.writeNative("prog/r2inf", "\"M_NUL\",3\r\n\"M_LONG\",4\r\n");
    // Lines here end in LF alone, in a lone CR and in no line end at all, and the 200000-byte line
    // is taken whole, as slot 4 shows; the upper-case path below still reaches prog/r2inf.
    root_.writeNative("prog/english", nul + "M_LONG\n" + longLine + "\rM_LF\nx");
    EXPECT_TRUE(r.readR2InfFile("c:\\PROG\\R2INF"));
    EXPECT_TRUE(r.firstPassFile("c:\\prog\\english"));
    EXPECT_EQ(t.Slot(3), std::string("a\0b\xff", 4));
    EXPECT_EQ(t.Slot(4), longLine);
    EXPECT_EQ(t.Text("M_LF"), "x");
}

// A language file or "r2inf" that is a link out of the program folder is not followed: the
// tables stay empty, as for a missing file.
TEST_F(LanguageFiles, AFileThatIsALinkOutOfItsFolderIsReadAsMissing) {
    const std::string file = lines({"M_ONE", "one", "DLG_ONE", "one"});
    const std::string r2inf = "\"M_ONE\",3\r\n";
    // What a reader answered, and whether anything of the file reached the tables.
    struct Outcome {
        bool read, took;
    };
    struct Case {
        const char* what;
        const char* name;
        const std::string& bytes;
        std::function<Outcome(const std::string& path)> read;
    } cases[] = {
        {"r2inf", "r2inf", r2inf,
         [&file](const std::string& p) {
             TextTabelle t;
             LanguageFileReader r(t);
             const bool read = r.readR2InfFile(p);
             // The first pass reads the in-memory file either way, so took tells only whether the
             // r2inf file gave M_ONE its slot 3.
             r.firstPass(file);  // a slot number read from the file puts the text in slot 3
             return Outcome{read, t.Slot(3) == "one"};
         }},
        {"first pass", "english", file,
         [](const std::string& p) {
             TextTabelle t;
             const bool read = LanguageFileReader(t).firstPassFile(p);
             return Outcome{read, t.keyCount() > 0};
         }},
        {"second pass", "english", file,
         [](const std::string& p) {
             TextTabelle t;
             FakeElements elements({});
             RecordedDialogs dialogs;
             // The file's DLG_ONE key makes one dialog call when the file is read, so an empty
             // call list means nothing was taken.
             const bool read = LanguageFileReader(t).secondPassFile(p, {&elements, &dialogs, true});
             return Outcome{read, !dialogs.calls.empty()};
         }},
    };
    for (const Case& c : cases) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (linked ? ", a link" : ", a file"));
            // Clearing prog removes the previous round's file or link, so each round starts with
            // only what it sets up.
            std::filesystem::remove_all(root_.native("prog"));
            // The real file always lies in home, outside prog; prog then gets either a copy of it
            // or a link to it.
            root_.writeNative(std::string("home/") + c.name, c.bytes);
            std::filesystem::create_directories(root_.native("prog"));
            if (linked)
                std::filesystem::create_symlink(root_.native(std::string("home/") + c.name),
                                                root_.native(std::string("prog/") + c.name));
            else
                root_.writeNative(std::string("prog/") + c.name, c.bytes);
            const Outcome o = c.read(std::string("c:\\prog\\") + c.name);
            EXPECT_EQ(o.read, !linked);
            EXPECT_EQ(o.took, !linked) << "nothing is taken from outside";
        }
    }
}

}  // namespace
}  // namespace yx::ui::text
