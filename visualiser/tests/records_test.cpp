// Record files: the entry text, reading it back as user data, cleaning and merging.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/records.h"

namespace yx::vis {
namespace {

using Records = sys::testing::TestRootFixture;

// One entry per time with the time as its fade, so that the survivors can be told apart.
std::string takeOf(std::initializer_list<int64_t> times, int32_t tag) {
    std::string out;
    for (int64_t t : times) {
        RecordValues v;
        // Every entry of a take carries the tag as its fade, so after a clean or a merge each
        // survivor shows which take it came from.
        v.fade = tag;
        out += formatRecordEntry(t, v);
    }
    return out;
}

std::vector<std::pair<int64_t, std::string>> timesAndFades(std::string_view text) {
    std::vector<std::pair<int64_t, std::string>> out;
    for (const IndexedEntry& e : indexRecordText(text)) {
        // The fade is the text between the label line Fade and the next newline; 5 is the length
        // of the label with its newline.
        const size_t at = e.body.find("Fade\n") + 5;
        out.emplace_back(e.time, e.body.substr(at, e.body.find('\n', at) - at));
    }
    return out;
}

// Names in a folder, used to see that no temporary file is left behind.
std::vector<std::string> folderNames(const std::string& native) {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(native)) names.push_back(f.path().filename().string());
    return names;
}

TEST(RecordEntryText, AnEntryOfAKnownStateReadsAsItsGoldenText) {
    RecordValues v;
    v.motion = 10;
    v.style = 5;
    v.stereoscope = true;
    v.colourKey = ',';
    v.fade = 3883;
    v.pace = -1.234567;
    v.picture = "c:\\pics\\sun.bmp";
    v.click = RecordClick::Right;
    v.clickX = 5000;
    v.clickY = -3;
    // Values outside the range are clamped on writing: clickX 5000 becomes 4095 and clickY -3
    // becomes 0. Pace -1.234567 is written times 1000 as -1234.57.
    EXPECT_EQ(formatRecordEntry(12345, v),
              "Time\n12345\nFX\n10\nStyle\nA\nStereoscope\nOn\nColour\n,\nFade\n3883\nPace\n-1234.57\n"
              "Picture\nc:\\pics\\sun.bmp\nRightmouse\n4095 0\n\n");
    // A default RecordValues gives FX 1, Style Q, Colour S, fade 4000 and pace 1000, and writes no
    // mouse line when there is no click. A blank line ends every entry.
    RecordValues plain;
    EXPECT_EQ(formatRecordEntry(0, plain),
              "Time\n0\nFX\n1\nStyle\nQ\nStereoscope\nOff\nColour\nS\nFade\n4000\nPace\n1000\nPicture\n\n\n");
}

TEST_F(Records, TheReaderTakesCrLfSkipsWhatDoesNotReadAndStopsAtEnd) {
    const std::string longLine(100000, 'x');
    // CRLF endings are accepted and text before the first Time is skipped. The blank line between
    // Time and 500 is passed over, and the 100000-character picture is cut to kMaxRecordLine.
    root_.writeNative("rec.yxa",
                      "junk before\r\nTime\r\n\r\n500\r\nFX\r\nY\r\nStyle\r\nA\r\nColour\r\n,\r\nPace\r\n250\r\n"
                      "Leftmouse\r\n-7 9999\r\nPicture\r\n" + longLine + "\r\n\r\n"
                      "Time\nsoon\nFX\n3\n\n"                                  // an unreadable time: passed over
                      "Time\n900\nFX\n11\nStyle\nX\nFade\n1e9\nPace\nnan\nStereoscope\nOn\nRightmouse\n1 2 3\n\n"
                      "end\nTime\n1000\nFX\n2\n\n");
    RecordReader r;
    // The file was written as rec.yxa, so opening REC.yxa shows that names match regardless of
    // case.
    ASSERT_TRUE(r.open("c:\\REC.yxa"));
    EXPECT_EQ(r.readNextTime(), 500);
    RecordEntry a = r.readEntry();
    EXPECT_TRUE(a.complete);
    EXPECT_EQ(a.motion, 10);
    EXPECT_EQ(a.style, 5);
    EXPECT_EQ(a.colourKey, ',');
    EXPECT_DOUBLE_EQ(a.pace.value_or(0), 0.25);
    EXPECT_EQ(a.click, RecordClick::Left);
    // Leftmouse -7 9999 is clamped to 0 and 4095.
    EXPECT_EQ(a.clickX, 0);
    EXPECT_EQ(a.clickY, 4095);
    ASSERT_TRUE(a.picture);
    EXPECT_EQ(a.picture->size(), kMaxRecordLine);
    EXPECT_EQ(r.readNextTime(), 900);
    RecordEntry b = r.readEntry();
    // In the 900 entry, each unreadable value (FX 11, Style X, Fade 1e9, Pace nan) is left unset.
    // Rightmouse with three numbers gives no click, while Stereoscope On still counts.
    EXPECT_FALSE(b.motion || b.style || b.fade || b.pace);
    EXPECT_EQ(b.stereoscope, true);
    EXPECT_EQ(b.click, RecordClick::None);
    EXPECT_EQ(r.readNextTime(), std::nullopt);  // "end"
    EXPECT_EQ(r.readNextTime(), std::nullopt);

    root_.writeNative("cut.yxa", "Time\n7\nFX\n");
    ASSERT_TRUE(r.open("c:\\cut.yxa"));
    EXPECT_EQ(r.readNextTime(), 7);
    EXPECT_FALSE(r.readEntry().complete);  // the file ends inside the entry
    EXPECT_FALSE(r.open("c:\\missing.yxa"));
}

TEST_F(Records, CleaningKeepsOnlyEntriesThatNoLaterTakeOvertakes) {
    // Equal times: the later survives.
    root_.writeNative("same.yxa", takeOf({100, 200}, 1) + takeOf({200}, 2));
    ASSERT_EQ(cleanRecordFile("c:\\same.yxa"), 0);
    using P = std::vector<std::pair<int64_t, std::string>>;
    EXPECT_EQ(timesAndFades(root_.readNative("same.yxa")), (P{{100, "1"}, {200, "2"}}));
    // Recorded 0..30 s, rewound to 10 s, recorded to 20 s.
    root_.writeNative("rewind.yxa", takeOf({0, 5000, 10000, 15000, 25000, 30000}, 1) + takeOf({10000, 12000, 20000}, 2));
    ASSERT_EQ(cleanRecordFile("c:\\rewind.yxa"), 0);
    EXPECT_EQ(timesAndFades(root_.readNative("rewind.yxa")),
              (P{{0, "1"}, {5000, "1"}, {10000, "2"}, {12000, "2"}, {20000, "2"}}));
    EXPECT_EQ(cleanRecordFile("c:\\missing.yxa"), kRecordFirstUnreadable);
}

TEST_F(Records, ACleanWhoseWriteFailsLeavesTheOriginalAndNoTemporary) {
    // Times out of order and a trailing end line: the text that must come back unchanged.
    const std::string original = takeOf({300, 100}, 1) + "end\n";
    root_.writeNative("rec/song.yxa", original);
    int calls = 0;
    // A writer that writes half the bytes and reports failure, so the clean is left with a partial
    // write it must not keep.
    auto failing = [&](sys::FileHandle f, std::string_view bytes) {
        ++calls;
        plainRecordWrite(f, bytes.substr(0, bytes.size() / 2));
        return false;
    };
    EXPECT_EQ(cleanRecordFile("c:\\rec\\song.yxa", failing), kRecordReplaceFailed);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(root_.readNative("rec/song.yxa"), original);
    // Only the original name remains; the partly written file is gone.
    EXPECT_EQ(folderNames(root_.native("rec")), std::vector<std::string>{"song.yxa"});
}

TEST_F(Records, MergingPutsTheLateTakeInTheSpanItCovers) {
    using P = std::vector<std::pair<int64_t, std::string>>;
    // Late covers 20000..30000. Early's entries in that span (20000, 25000, 30000) give way to
    // late's, and early resumes at 45000.
    root_.writeNative("early.yxa", takeOf({0, 10000, 20000, 25000, 30000, 45000, 60000}, 1));
    root_.writeNative("late.yxa", takeOf({20000, 22000, 30000}, 2));
    ASSERT_EQ(mergeRecordFiles("c:\\early.yxa", "c:\\late.yxa", "c:\\out.yxa"), 0);
    EXPECT_EQ(timesAndFades(root_.readNative("out.yxa")),
              (P{{0, "1"}, {10000, "1"}, {20000, "2"}, {22000, "2"}, {30000, "2"}, {45000, "1"}, {60000, "1"}}));
    // An empty late take keeps early whole.
    root_.writeNative("none.yxa", "");
    ASSERT_EQ(mergeRecordFiles("c:\\early.yxa", "c:\\none.yxa", "c:\\out.yxa"), 0);
    EXPECT_EQ(indexRecordText(root_.readNative("out.yxa")).size(), 7u);

    // Each failure has its own code. EARLY.yxa names the early file in other case, and the late
    // file as destination is refused too; a folder that does not exist fails likewise.
    struct Case {
        const char *early, *late, *dest;
        int32_t code;
    } cases[] = {
        {"c:\\missing.yxa", "c:\\late.yxa", "c:\\out.yxa", kRecordFirstUnreadable},
        {"c:\\early.yxa", "c:\\missing.yxa", "c:\\out.yxa", kRecordSecondUnreadable},
        {"c:\\early.yxa", "c:\\late.yxa", "c:\\EARLY.yxa", kRecordDestinationFailed},
        {"c:\\early.yxa", "c:\\late.yxa", "c:\\late.yxa", kRecordDestinationFailed},
        {"c:\\early.yxa", "c:\\late.yxa", "c:\\no\\such\\folder\\out.yxa", kRecordDestinationFailed},
    };
    const std::string early = root_.readNative("early.yxa"), late = root_.readNative("late.yxa");
    for (const Case& c : cases) {
        EXPECT_EQ(mergeRecordFiles(c.early, c.late, c.dest), c.code) << c.dest;
        // A failed merge must leave both source files as they were.
        EXPECT_EQ(root_.readNative("early.yxa"), early);
        EXPECT_EQ(root_.readNative("late.yxa"), late);
    }
}

}  // namespace
}  // namespace yx::vis
