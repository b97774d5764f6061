/*
 * Checks the langinfo reader against hand-made texts, and the flag-grid geometry against tables
 * built directly. Each reader case gives a text, whether it must be judged corrupt, and a check
 * that runs only on results that are not corrupt. The geometry tests fill a LangInfo by hand, so
 * hitCell and flagRect are tested apart from parsing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "language/langinfo.h"
#include "language/tests/chooser_fixture.h"

namespace yx::language {
namespace {

// One reader case. check is empty for the corrupt cases, since nothing of a corrupt result is
// inspected.
struct ParserCase {
    const char* name;
    std::string text;
    bool corrupt;
    std::function<void(const LangInfoResult&)> check;
};

// A COLOUMS and ROWS header with CR LF line ends, so a flag list after it fills a columns × rows
// table; grid(2, 2) gives four cells.
std::string grid(int columns, int rows) {
    return "#COLOUMS#\r\n" + std::to_string(columns) + "\r\n#ROWS#\r\n" + std::to_string(rows) + "\r\n";
}

TEST(LangInfoReader, Cases) {
    const std::vector<ParserCase> cases = {
        {"keys in any order and case", "#rows#\n2\n#Coloums#\n3\n#formWidth#\n400\n#flags&languages#\nen\nf.bmp\n",
         false,
         [](const LangInfoResult& r) {
             EXPECT_EQ(r.info.columns, 3);
             EXPECT_EQ(r.info.rows, 2);
             EXPECT_EQ(r.info.formWidth, 400);
             ASSERT_NE(r.info.cell(0, 0), nullptr);
             EXPECT_EQ(r.info.cell(0, 0)->id, "en");
             EXPECT_EQ(r.info.cell(0, 0)->picture, "f.bmp");
         }},
        {"a later value wins", "#FORMWIDTH#\r\n100\r\n#WINDOWTITLE#\r\nA\r\n#FORMWIDTH#\r\n200\r\n#WINDOWTITLE#\r\nB\r\n",
         false,
         [](const LangInfoResult& r) {
             EXPECT_EQ(r.info.formWidth, 200);
             EXPECT_EQ(r.info.windowTitle, "B");
         }},
        {"a value line starting with # is corrupt", "#FORMWIDTH#\n400\n#WINDOWTITLE#\n#Title\n", true, {}},
        {"a key as the value of another key is corrupt", "#BACKGROUND#\n#FORMWIDTH#\n400\n", true, {}},
        {"a read-only key is tested too", "#WINDOWTOWAITFOR3#\n#x\n", true, {}},
        {"a key on the last line is corrupt", "#FORMWIDTH#\n400\n#ROWS#", true, {}},
        {"a key on the last line with its line end is corrupt", "#FORMWIDTH#\r\n400\r\n#PICTURE#\r\n", true, {}},
        {"the flag list on the last line is no fault", grid(2, 2) + "#FLAGS&LANGUAGES#\r\n", false,
         [](const LangInfoResult& r) {
             EXPECT_EQ(r.info.cells.size(), 4u);
             // A key with no value on the last line is accepted for the flag list alone: the four
             // cells exist, but none holds an entry, so none is usable.
             EXPECT_FALSE(r.info.cell(0, 0)->usable());
         }},
        {"unknown lines are skipped, keys match as whole lines",
         "hello\n#FORMWIDTH# \n7\n#COLUMNS#\n#SOMETHING#\n#FORMWIDTH#\n300\n", false,
         [](const LangInfoResult& r) { EXPECT_EQ(r.info.formWidth, 300); }},
        {"a number that does not convert keeps its setting",
         "#FORMWIDTH#\n300\n#FORMWIDTH#\nabc\n#FORMHEIGHT#\n12abc\n#FLAGSIZE_X#\n 40.5 \n#DISTANCE_X#\n-3\n", false,
         [](const LangInfoResult& r) {
             // "abc" does not convert, so the earlier 300 stays; "12abc" is refused as a whole,
             // leaving FORMHEIGHT at its starting 0.
             EXPECT_EQ(r.info.formWidth, 300);
             EXPECT_EQ(r.info.formHeight, 0);
             EXPECT_EQ(r.info.flagWidth, 40);  // halves to even
             // A negative distance is taken, unlike the negative window size that makes a case
             // below corrupt.
             EXPECT_EQ(r.info.distanceX, -3);
         }},
        {"the flag list before ROWS or COLOUMS leaves the table empty",
         "#COLOUMS#\n3\n#FLAGS&LANGUAGES#\nen\nflag_en.bmp\n#ROWS#\n2\n", false,
         [](const LangInfoResult& r) {
             // The table is sized when the flag list is read; with ROWS still unset there are no
             // cells, and the later ROWS 2 changes rows but adds none.
             EXPECT_TRUE(r.info.cells.empty());
             EXPECT_EQ(r.info.rows, 2);
             EXPECT_EQ(r.info.cell(0, 0), nullptr);
             EXPECT_EQ(hitCell(r.info, 1, 1), -1);
         }},
        {"fewer entries than cells leave empty cells", testing::standardLangInfo(), false,
         [](const LangInfoResult& r) {
             // The standard file describes a 3 × 2 table with four entries; cells are stored row
             // by row, so cell(column, row) is index row * 3 + column.
             ASSERT_EQ(r.info.cells.size(), 6u);
             EXPECT_EQ(r.info.cell(2, 0)->id, "fr");
             EXPECT_EQ(r.info.cell(0, 1)->id, "it");
             EXPECT_FALSE(r.info.cell(1, 1)->usable());
             EXPECT_FALSE(r.info.cell(2, 1)->usable());
             // With a 10, 20 start, 40 × 30 flags and steps of 45 across and 35 down, x 75 falls
             // in column 1 and y 70 in row 1; x 30 falls in column 0, which is index 3.
             EXPECT_EQ(hitCell(r.info, 10 + 45 + 20, 20 + 35 + 15), -1);  // the middle of cell (1, 1)
             EXPECT_EQ(hitCell(r.info, 10 + 20, 20 + 35 + 15), 3);        // "it"
         }},
        {"an entry without its picture line is never hit", grid(2, 1) + "#FLAGS&LANGUAGES#\nen\nf.bmp\nde", false,
         [](const LangInfoResult& r) {
             EXPECT_EQ(r.info.cell(1, 0)->id, "de");
             // The entry keeps its id, but without a picture it cannot be chosen.
             EXPECT_FALSE(r.info.cell(1, 0)->usable());
         }},
        {"ROWS 40 is corrupt", "#ROWS#\n40\n", true, {}},
        {"COLOUMS 0 is corrupt", "#COLOUMS#\n0\n", true, {}},
        {"ROWS beyond 16 bits is corrupt", "#ROWS#\n70000\n", true, {}},
        {"a 10 000 px window is corrupt", "#FORMWIDTH#\n10000\n", true, {}},
        {"a negative window is corrupt", "#FORMHEIGHT#\n-1\n", true, {}},
        {"a 2 MiB file is corrupt", "#FORMWIDTH#\n400\n" + std::string(2 * 1024 * 1024, '\n'), true, {}},
        {"a line over 4 KiB is corrupt", "#WINDOWTITLE#\n" + std::string(4097, 'x') + "\n", true, {}},
        {"ids that could leave their folder are ignored",
         grid(3, 2) + "#FLAGS&LANGUAGES#\n../x\nflag.bmp\nde\nflag_de.bmp\na\\b\nf.bmp\nc:x\nf.bmp\n"
                      "abcdefghijklmnopq\nf.bmp\n\nf.bmp\n",
         false,
         [](const LangInfoResult& r) {
             // A refused id is cleared rather than kept; each of the five bad entries ("../x",
             // "a\b", "c:x", a 17-character id, an empty id) adds one note.
             EXPECT_FALSE(r.info.cell(0, 0)->usable());
             EXPECT_TRUE(r.info.cell(0, 0)->id.empty());
             EXPECT_EQ(r.info.cell(1, 0)->id, "de");
             EXPECT_TRUE(r.info.cell(1, 0)->usable());
             // Indices 2 to 5 are the four entries after "de".
             for (int c = 2; c < 6; ++c) EXPECT_FALSE(r.info.cells[size_t(c)].usable()) << c;
             EXPECT_EQ(r.notes.size(), 5u);
         }},
    };
    for (const ParserCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is parsed on its own, and the reason is printed when the corrupt verdict
        // differs.
        const LangInfoResult r = readLangInfo(c.text);
        EXPECT_EQ(r.corrupt, c.corrupt) << r.reason;
        if (c.check && !r.corrupt) c.check(r);
    }
}

TEST(LangInfoReader, LanguageIds) {
    // An id is 1 to 16 letters, digits, "_" or "-"; dots, slashes, backslashes, colons, spaces and
    // bytes outside ASCII are all refused.
    for (const char* ok : {"en", "de_CH", "pt-BR", "x1", "abcdefghijklmnop"}) EXPECT_TRUE(isLanguageId(ok)) << ok;
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "c:", "a b", "abcdefghijklmnopq", "\xE9t\xE9", "a.b"})
        EXPECT_FALSE(isLanguageId(bad)) << bad;
}

// A full 3 × 2 table at 10, 20 with 40 × 30 flags and every cell usable; the distance is the gap
// between flags in both directions, and a negative one makes neighbours overlap.
LangInfo gridOf(kit::Long distance) {
    LangInfo i;
    i.startX = 10;
    i.startY = 20;
    i.flagWidth = 40;
    i.flagHeight = 30;
    i.distanceX = i.distanceY = distance;
    i.tableColumns = 3;
    i.tableRows = 2;
    for (int k = 0; k < 6; ++k) i.cells.push_back({"l" + std::to_string(k), "f.bmp"});
    return i;
}

TEST(FlagGeometry, RectanglesEdgesAndOverlaps) {
    const LangInfo i = gridOf(5);
    // For column 2, row 1 with distance 5: x = 10 + 2 × 45 = 100 to 140, and y = 20 + 35 = 55 to
    // 85.
    EXPECT_EQ(flagRect(i, 2, 1), (FlagRect{100, 55, 140, 85}));
    const int cell21 = 1 * 3 + 2;
    // A hit must lie strictly inside: 101, 56 and 139, 84 hit, while the points checked below on
    // each of the four edges miss.
    EXPECT_EQ(hitCell(i, 101, 56), cell21);
    EXPECT_EQ(hitCell(i, 139, 84), cell21);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 70}, {140, 70}, {120, 55}, {120, 85}})
        EXPECT_EQ(hitCell(i, x, y), -1) << x << "," << y;

    // Flags 20 px wider than their step overlap: cells are tested column after column, each
    // column row after row, and the last hit wins. (0, 0) covers 10..50 x 20..50, (0, 1)
    // 10..50 x 30..60 and (1, 0) 30..70 x 20..50; (1, 1), which would cover them all, is empty.
    LangInfo overlap = gridOf(-20);
    // Emptying (1, 1) leaves 40, 40 inside usable cells only, since an empty cell is never hit.
    overlap.cells[1 * 3 + 1] = {};
    EXPECT_EQ(hitCell(overlap, 40, 40), 0 * 3 + 1);  // (1, 0), not (0, 1)

    LangInfo far = gridOf(5);
    // Column 1 would start at INT32_MAX + 35, which overflows, so it gets no rectangle; column 0's
    // right edge at INT32_MAX + 30 overflows as well, so even a point in its span misses.
    far.startX = INT32_MAX - 10;
    EXPECT_FALSE(flagRect(far, 1, 0));
    EXPECT_EQ(hitCell(far, INT32_MAX - 5, 25), -1);
}

}  // namespace
}  // namespace yx::language
