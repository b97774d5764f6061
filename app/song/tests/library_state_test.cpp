/*
 * Tests the text form of the sample library. LibraryText writes a header of quoted items followed
 * by one record per used row, LibraryFromText and BibliothekLaden read that text back into a
 * SongContext, and BibliothekSpeichern writes it to a file. The helpers emptyHeader and rec build
 * expected text line by line with CRLF endings, so writer tests can compare exact strings. The
 * reader tests check which held values survive a read, how drum-range rows map to GrooveZellen,
 * how damage stops the read and leaves a numbered copy beside the file, and that a failed save
 * keeps the earlier file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "app/song/song_model.h"
#include "app/song/tests/library_fixture.h"
#include "platform/sys/files.h"

namespace yx::song {
namespace {

using testing::SampleLibraryTest;

// Builds the header that a context with default values writes: two empty quoted items, the #FALSE#
// flag, nine more empty items, the quoted settings item and the section word. That is fourteen
// lines, each ending in CRLF.
std::string emptyHeader(std::string_view settings = "") {
    std::string s = "\"\"\r\n\"\"\r\n#FALSE#\r\n";
    for (int i = 0; i < 9; ++i) s += "\"\"\r\n";
    return s + "\"" + std::string(settings) + "\"\r\n\"[SAMPLES]\"\r\n";
}

// One record in the file's layout; cells replace the Pfad line for the drum range.
std::string rec(int nr, int zustand, std::string_view fileText, std::string_view offset, int byteSize,
                 std::string_view name, int takte, std::string_view gruppe, std::string_view pathOrCells,
                 int herkunft = 0) {
    // Each record has twelve lines: number, state, quoted file text, offset, byte size, quoted
    // name, an empty quoted item, bars, group, path or cells, origin, and a closing empty quoted
    // item. The offset and group are passed as text so that the damage cases can insert
    // non-numeric or overflowing values.
    return std::to_string(nr) + "\r\n" + std::to_string(zustand) + "\r\n\"" + std::string(fileText) + "\"\r\n" +
           std::string(offset) + "\r\n" + std::to_string(byteSize) + "\r\n\"" + std::string(name) + "\"\r\n\"\"\r\n" +
           std::to_string(takte) + "\r\n" + std::string(gruppe) + "\r\n" + std::string(pathOrCells) + "\r\n" +
           std::to_string(herkunft) + "\r\n\"\"\r\n";
}

TEST_F(SampleLibraryTest, WriterGivesTheHeaderItemsOneALine) {
    auto ctx = ctxRef();
    // A fresh context has no used rows, so the writer emits the header and nothing else.
    EXPECT_EQ(LibraryText(*ctx), emptyHeader());

    ctx->LibHeader.DatenOrdner = "c:\\d_yaxo3\\";
    ctx->LibHeader.SchnellHilfe = true;
    // Double quotes inside an item are doubled on output, so this value is written as "d:\kit
    // ""2""".
    ctx->LibHeader.KitArchivPfad2 = "d:\\kit \"2\"";
    ctx->LibHeader.Einstellungen = "sts#\xB0_#3%\xB0_%";
    ctx->library.Name[0] = "scratch";
    ctx->library.setLibraryState(0, 99);  // the scratch row is never written
    // A name alone does not make a record. Row 5 keeps state 0, and it is absent from the expected
    // text.
    ctx->library.Name[5] = "held, but empty";
    // DatenOrdner is the first item, the flag is the third item and is written as #TRUE#,
    // KitArchivPfad2 is the ninth item, and Einstellungen is the thirteenth, just before the
    // section word.
    EXPECT_EQ(LibraryText(*ctx),
              "\"c:\\d_yaxo3\\\"\r\n\"\"\r\n#TRUE#\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"d:\\kit \"\"2\"\"\"\r\n"
              "\"\"\r\n\"\"\r\n\"\"\r\n\"sts#\xB0_#3%\xB0_%\"\r\n\"[SAMPLES]\"\r\n");
}

// Shows both record forms in row order. The drum-range row 7300 writes its sixteen groove cells
// where the path line would go, and the state-99 row 12000 writes its quoted path.
TEST_F(SampleLibraryTest, WriterRecordForms) {
    auto ctx = ctxRef();
    Bibliothek& b = ctx->library;
    b.setLibraryState(12000, 99);
    b.Pfad[12000] = "c:\\x.wav";
    b.Offset[12000] = 777;
    b.Groesse[12000] = 10;
    b.Name[12000] = "own";
    b.Takte[12000] = 2;
    b.Gruppe[12000] = 12;
    b.setLibraryState(7300, 10);
    b.Pfad[7300] = "never written";
    b.Name[7300] = "groove";
    b.Takte[7300] = 1;
    b.Gruppe[7300] = 11;
    // Cell row 100 belongs to library row 7300, which places the drum range's first row at 7200.
    // The value 0xFFFF cast to int16_t is -1, and it is written as -1.
    ctx->GrooveZellen[100] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int16_t>(0xFFFF)};
    // Row 7300's Pfad is not written, and its file text and offset come out empty and 0. Row 12000
    // keeps its size of 10 but has offset 0, even though 777 was held.
    EXPECT_EQ(LibraryText(*ctx), emptyHeader() + rec(7300, 10, "", "0", 0, "groove", 1, "11", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-1") +
                                        rec(12000, 99, "", "0", 10, "own", 2, "12", "\"c:\\x.wav\""));
    // The writer also clears the held offset of the state-99 row, not just its written form.
    EXPECT_EQ(b.Offset[12000], 0);
}

TEST_F(SampleLibraryTest, ReaderKeepsHeldValues) {
    auto ctx = ctxRef();
    LibraryHeader& k = ctx->LibHeader;
    k.DatenOrdner = "c:\\mine\\";
    k.KitStempel1 = "stamp";
    k.SchnellHilfe = true;
    ctx->library.Name[3] = "untouched";
    ctx->library.setLibraryState(3, 2);
    struct Case {
        const char* flag;
        bool earlier, afterwards;
    };
    // Only the exact words #FALSE# and #TRUE# change SchnellHilfe. For lower-case #false#, an
    // empty item, or any other text, the earlier value stays, as each case's earlier and
    // afterwards pair shows.
    for (Case f : {Case{"#FALSE#", true, false}, Case{"#TRUE#", false, true}, Case{"#false#", true, true},
                   Case{"\"\"", false, false}, Case{"yes", true, true}}) {
        k.SchnellHilfe = f.earlier;
        std::string fileText = emptyHeader();
        // Swaps the 7-character #FALSE# in the built header for the case's flag text.
        fileText.replace(fileText.find("#FALSE#"), 7, f.flag);
        // The 11 is the length of "[SAMPLES]" including its quotes.
        fileText.replace(fileText.rfind("\"[SAMPLES]\""), 11, "\"anything\"");  // the section word is not checked
        fileText += rec(4, 2, "k4", "100", 50, "four", 1, "3", "\"\"");
        ASSERT_EQ(LibraryFromText(*ctx, fileText).status, LoadStatus::Complete) << f.flag;
        EXPECT_EQ(k.SchnellHilfe, f.afterwards) << f.flag;
        // The file's header items are empty, and the held DatenOrdner and KitStempel1 stay
        // unchanged.
        EXPECT_EQ(k.DatenOrdner, "c:\\mine\\");
        EXPECT_EQ(k.KitStempel1, "stamp");
        // Row 3 does not appear in the file, so its name and state survive the read, while row 4
        // is filled from its record.
        EXPECT_EQ(ctx->library.Name[3], "untouched");
        EXPECT_EQ(ctx->library.zustand(3), 2);
        EXPECT_EQ(ctx->library.Datei[4], "k4");
        EXPECT_EQ(ctx->library.Offset[4], 100);
    }
}

// A drum-range record whose name contains [R2] still consumes its cells line, but the cells are
// not stored and the row's Pfad is cleared. A drum row without the mark stores its cells. The
// record that follows both is read in step, which shows that no line was skipped or left over.
TEST_F(SampleLibraryTest, DrumRowMarkedR2ConsumesItsCellsLine) {
    auto ctx = ctxRef();
    ctx->GrooveZellen[5] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const auto alt = ctx->GrooveZellen[5];
    ctx->library.Pfad[7205] = "c:\\old";
    ctx->library.Pfad[7206] = "c:\\kept";
    std::string fileText = emptyHeader() + rec(7205, 2, "D1", "5", 6, "Kick [R2] hard", 1, "2", "9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9") +
                        rec(7206, 10, "", "0", 0, "g", 1, "11", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,-32768") +
                        rec(10200, 99, "", "0", 0, "after", 1, "12", "\"c:\\a.wav\"");
    auto r = LibraryFromText(*ctx, fileText);
    EXPECT_EQ(r.status, LoadStatus::Complete);
    // lineList counts the records that were read in full, here all three.
    EXPECT_EQ(r.lineList, 3);
    // The 9s from row 7205's cells line are not taken, so cell row 5 keeps its earlier values.
    EXPECT_EQ(ctx->GrooveZellen[5], alt);
    EXPECT_EQ(ctx->library.Pfad[7205], "");
    // The int16_t minimum reads into the last cell of cell row 6 (row 7206).
    EXPECT_EQ(ctx->GrooveZellen[6][15], -32768);
    // The cells line takes the place of the path line, so Pfad for the unmarked drum row keeps its
    // held value.
    EXPECT_EQ(ctx->library.Pfad[7206], "c:\\kept");
    EXPECT_EQ(ctx->library.Pfad[10200], "c:\\a.wav");
}

// Fills every Rilo4 row except the multiples of 13. The rows get varied states (including 42 and
// -3), names with commas, doubled quotes, bytes above 0x7F and a CRLF inside Name2. The library is
// saved, loaded into a fresh context, and compared row by row, and then the rewritten text is
// compared.
TEST_F(SampleLibraryTest, RoundTripOfAFullRilo4Library) {
    auto a = ctxRef(EditionKind::Rilo4);
    ASSERT_EQ(a->library.max(), 24600);
    const int16_t states[] = {1, 2, 3, 4, 5, 6, 9, 10, 99, 42, -3};
    Bibliothek& b = a->library;
    for (int32_t i = 1; i <= 24600; ++i) {
        if (i % 13 == 0) continue;  // some rows stay empty
        // The state is chosen by i modulo 11, so every listed state occurs many times across the
        // table.
        const int16_t z = states[static_cast<size_t>(i) % std::size(states)];
        b.Datei[i] = "K" + std::to_string(i);
        b.Name[i] = i % 3 ? "Name, \"" + std::to_string(i) + "\" caf\xE9 90\xB0" : "";
        b.Name2[i] = i % 5 ? "line\r\nbreak" : "";
        b.Takte[i] = i % 16 + 1;
        b.Gruppe[i] = static_cast<int16_t>(i % 18 + 1);
        // State-99 rows get offset 0 here because the writer resets that offset, which keeps the
        // comparison exact.
        b.Offset[i] = z == 99 ? 0 : i * 1000;
        b.Groesse[i] = i * 7;
        b.Herkunft[i] = static_cast<int16_t>(i % 100);
        // Only state-99 rows outside the drum range get a path; drum rows carry cells instead.
        if (z == 99 && (i < kDrumFrom || i > kDrumTo)) b.Pfad[i] = "c:\\own\\" + std::to_string(i) + ".wav";
        if (i >= kDrumFrom && i <= kDrumTo)
            for (int c = 0; c < 16; ++c)
                a->GrooveZellen[static_cast<size_t>(i - kDrumFrom)][static_cast<size_t>(c)] =
                    static_cast<int16_t>((i * 31 + c) * (c == 15 ? -1 : 1));
        b.setLibraryState(i, z);
    }
    a->LibHeader.Einstellungen = "a#\xB0_#1%\xB0_%";
    const std::string pfad = "c:\\WINDOWS\\d_Yaxo4.inf";
    ASSERT_TRUE(BibliothekSpeichern(*a, pfad));

    auto c = ctxRef(EditionKind::Rilo4);
    auto r = BibliothekLaden(*c, pfad);
    EXPECT_EQ(r.status, LoadStatus::Complete);
    // An empty copyPath shows that a complete load makes no damaged copy.
    EXPECT_TRUE(r.copyPath.empty());
    for (int32_t i = 0; i <= 24600; ++i) {
        SCOPED_TRACE(i);
        const Bibliothek& x = c->library;
        ASSERT_EQ(x.zustand(i), b.zustand(i));
        // Rows in state 0 are compared only on their state.
        if (b.zustand(i) == 0) continue;
        ASSERT_EQ(x.Datei[i], b.Datei[i]);
        ASSERT_EQ(x.Name[i], b.Name[i]);
        ASSERT_EQ(x.Name2[i], b.Name2[i]);
        ASSERT_EQ(x.Offset[i], b.Offset[i]);
        ASSERT_EQ(x.Groesse[i], b.Groesse[i]);
        ASSERT_EQ(x.Takte[i], b.Takte[i]);
        ASSERT_EQ(x.Gruppe[i], b.Gruppe[i]);
        ASSERT_EQ(x.Herkunft[i], b.Herkunft[i]);
        if (i >= kDrumFrom && i <= kDrumTo) {
            ASSERT_EQ(c->GrooveZellen[static_cast<size_t>(i - kDrumFrom)], a->GrooveZellen[static_cast<size_t>(i - kDrumFrom)]);
        } else {
            ASSERT_EQ(x.Pfad[i], b.Pfad[i]);
        }
    }
    EXPECT_EQ(c->LibHeader.Einstellungen, a->LibHeader.Einstellungen);
    // Writing the loaded context reproduces the first text byte for byte.
    EXPECT_EQ(LibraryText(*c), LibraryText(*a));
}

// In each case two good records come first and the damage is in record 3. The load reports Damaged
// and counts two records. The error offset points at the start of record 3. Record 2's values are
// kept, rows 3 and 4 are left as held, and the whole file is copied beside it with the suffix
// .damaged-1.
TEST_F(SampleLibraryTest, DamagedFileStopsAtTheRecordAndIsCopiedAside) {
    const std::string gut = rec(1, 2, "a", "10", 5, "one", 1, "1", "\"\"") + rec(2, 2, "b", "20", 5, "two", 1, "1", "\"\"");
    const std::string bad = rec(3, 2, "c", "30", 5, "three", 1, "1", "\"\"");
    const std::string rest = rec(4, 2, "d", "40", 5, "four", 1, "1", "\"\"");
    struct Case {
        const char* name;
        std::string damage;
    };
    const std::string full = rec(3, 2, "c", "30", 5, "three", 1, "1", "\"\"");
    // The cases are: a row past the Rilo3 table, row 0, a cut just after the name's closing quote
    // and CR, a letter O in the offset, a group one past the int16_t maximum, and a record missing
    // its final "" CRLF.
    const Case cases[] = {
        {"number outside the table", rec(21501, 2, "c", "30", 5, "x", 1, "1", "\"\"") + rest},
        {"number zero", rec(0, 2, "c", "30", 5, "x", 1, "1", "\"\"") + rest},
        {"truncated last record", full.substr(0, full.find("three") + 7)},
        {"non-numeric offset", rec(3, 2, "c", "3O", 5, "x", 1, "1", "\"\"") + rest},
        {"i16 overflow in Gruppe", rec(3, 2, "c", "30", 5, "x", 1, "32768", "\"\"") + rest},
        {"missing closing item", full.substr(0, full.size() - 4)},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        auto ctx = ctxRef();
        ctx->library.Name[3] = "held";
        ctx->library.Name[4] = "held";
        const std::string pfad = "c:\\WINDOWS\\d_Yaxo3.inf";
        const std::string fileText = emptyHeader() + gut + f.damage;
        testing::writeFile(pfad, fileText);
        // Removes any copy from an earlier case so that each case gets the first copy name.
        sys::deleteFile(pfad + ".damaged-1");
        auto r = BibliothekLaden(*ctx, pfad);
        EXPECT_EQ(r.status, LoadStatus::Damaged);
        EXPECT_EQ(r.lineList, 2);
        // errorOffset is the byte offset at which record 3 begins.
        EXPECT_EQ(r.errorOffset, emptyHeader().size() + gut.size());
        EXPECT_EQ(ctx->library.Offset[2], 20);
        EXPECT_EQ(ctx->library.Name[3], "held");
        // The state from the damaged record is not applied, and row 3 stays at 0.
        EXPECT_EQ(ctx->library.zustand(3), 0);
        EXPECT_EQ(ctx->library.Name[4], "held");
        EXPECT_EQ(r.copyPath, pfad + ".damaged-1");
        EXPECT_EQ(testing::readFile(r.copyPath), std::vector<uint8_t>(fileText.begin(), fileText.end()));
    }
    // A second damaged load keeps the first copy and makes the next one.
    auto ctx = ctxRef();
    // The file from the last case is still damaged, and .damaged-1 already exists, so the next
    // copy takes suffix 2.
    EXPECT_EQ(BibliothekLaden(*ctx, "c:\\WINDOWS\\d_Yaxo3.inf").copyPath, "c:\\WINDOWS\\d_Yaxo3.inf.damaged-2");
}

// The reader keeps any state number, both negative and above 255, without mapping it to a known
// value.
TEST_F(SampleLibraryTest, ZustandValuesOutsideTheKnownSetAreKept) {
    auto ctx = ctxRef();
    auto r = LibraryFromText(*ctx, emptyHeader() + rec(9, -5, "", "0", 0, "x", 1, "1", "\"\"") +
                                         rec(10, 300, "", "0", 0, "y", 1, "1", "\"\""));
    EXPECT_EQ(r.status, LoadStatus::Complete);
    EXPECT_EQ(ctx->library.zustand(9), -5);
    EXPECT_EQ(ctx->library.zustand(10), 300);
}

// For n from 1 to 4 the write hook fails on its nth call. The save returns false and stops at that
// call. The earlier file stays byte for byte, and no other file remains in the folder. The 3000
// named rows make the text long enough that at least four write calls occur.
TEST_F(SampleLibraryTest, SaveFailureKeepsThePreviousFile) {
    auto ctx = ctxRef(EditionKind::Rilo4);
    for (int32_t i = 1; i <= 3000; ++i) {
        ctx->library.Name[i] = "row " + std::to_string(i);
        ctx->library.setLibraryState(i, 2);
    }
    const std::string pfad = "c:\\WINDOWS\\d_Yaxo4.inf";
    const std::string alt = "previous contents\r\n";
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        testing::writeFile(pfad, alt);
        int invocations = 0;
        auto status = BibliothekSpeichern(*ctx, pfad, [&](sys::FileHandle h, const char* d, size_t len) {
            if (++invocations == n) return false;
            return sys::fileWrite(h, d, len) == static_cast<int64_t>(len);
        });
        EXPECT_FALSE(status);
        EXPECT_EQ(invocations, n);
        EXPECT_EQ(testing::readFile(pfad), std::vector<uint8_t>(alt.begin(), alt.end()));
        // A count of one means only the target file is present, so no partial or temporary file
        // was left.
        EXPECT_EQ(sys::listFolder("c:\\WINDOWS\\*.*").size(), 1u);
    }
    EXPECT_TRUE(BibliothekSpeichern(*ctx, pfad));
    // With the default writer the save succeeds, and the file's length matches the text the writer
    // builds.
    EXPECT_EQ(testing::readFile(pfad).size(), LibraryText(*ctx).size());
}

// KitStempelLesen takes new2 from the file into KitStempel2 and leaves KitStempel1 as held.
// FirstEntries splits items at commas and at line ends. For a missing file, FirstEntries returns
// an empty list and KitStempelLesen returns false without touching the stamps.
TEST_F(SampleLibraryTest, StampsAndFirstItems) {
    auto ctx = ctxRef();
    ctx->LibHeader.KitStempel1 = "one";
    ctx->LibHeader.KitStempel2 = "two";
    testing::writeFile("c:\\WINDOWS\\a.inf", "\"c:/x/\",\"c:/m.mix\"\r\n#TRUE#\r\n\"\"\r\n\"new2\"\r\n");
    EXPECT_TRUE(KitStempelLesen(*ctx, "c:\\WINDOWS\\a.inf"));
    EXPECT_EQ(ctx->LibHeader.KitStempel1, "one");
    EXPECT_EQ(ctx->LibHeader.KitStempel2, "new2");
    EXPECT_EQ(FirstEntries("c:\\WINDOWS\\a.inf", 2), (std::vector<std::string>{"c:/x/", "c:/m.mix"}));
    // The file holds five items (two on the first line, then one on each line), so asking for nine
    // returns five.
    EXPECT_EQ(FirstEntries("c:\\WINDOWS\\a.inf", 9).size(), 5u);
    EXPECT_TRUE(FirstEntries("c:\\WINDOWS\\missing.inf", 2).empty());
    EXPECT_FALSE(KitStempelLesen(*ctx, "c:\\WINDOWS\\missing.inf"));
    EXPECT_EQ(ctx->LibHeader.KitStempel2, "new2");
}

}  // namespace
}  // namespace yx::song
