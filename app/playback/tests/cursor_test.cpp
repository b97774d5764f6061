// The play cursor on the position core's fake feed: the status field's time and bar, the
// cursor line, the view that pages and follows the loop, the scratch display's threshold.
#include <gtest/gtest.h>

#include "app/playback/tests/fixture.h"
#include "platform/sys/clock.h"

namespace yx::playback::test {
namespace {

// A 48-bar song playing from bar 0, the cursor attached to the fakes.
struct CursorFixture : PlayerFixture {
    explicit CursorFixture(song::EditionKind art = song::EditionKind::Rilo3) : PlayerFixture(art, Cursor::Watched) {
        sample(20, 16);
        for (int i = 0; i < 3; ++i) space(0, i * 16 * 128, 20);
        ab.PlayInit("Normal");
        f.callLog.clearAll();
    }
    void at(int32_t bytes) {
        playTimeNow(bytes);
        ab.PlotFaden();
    }
    // The middle of bar b.
    static int32_t bar(int32_t b) { return b * 302400 + 151200; }
    std::vector<std::string> statusRows() const { return rowsWith("Textanzeige(Status"); }

};

TEST(Cursor, StatusShowsTimeTextAndBarOnlyWhenChangedAndYieldsToTheTempoForOneSecond) {
    sys::VirtualClock clock(0);
    CursorFixture s;
    s.song.Header.Tempo = 11;  // 900000 bytes: 510 hundredths at base 140 make 65 seconds at tempo 11
    s.at(900000);
    EXPECT_EQ(s.statusRows(), std::vector<std::string>{"Textanzeige(Status,1:05  <70> 3)"});
    s.at(900100);  // the same second and bar: not written again
    EXPECT_EQ(s.statusRows().size(), 1u);

    s.ab.holdStatus(sys::nowMs() + 1000);
    s.at(1100000);
    clock.advance(999);
    s.at(1200000);
    EXPECT_EQ(s.statusRows().size(), 1u);
    clock.advance(1);
    s.at(1200000);  // the hold has run out: the time is back at once
    EXPECT_EQ(s.statusRows().back(), "Textanzeige(Status,1:27  <70> 4)");
    EXPECT_EQ(s.ab.state().StatusHaltenBis, 0);
}

TEST(Cursor, ATempoOfZeroFromAMixShowsTimeAtTheBaseTempo) {
    CursorFixture s;
    s.song.Header.Tempo = 0;
    s.at(1764000);  // ten seconds of output
    EXPECT_EQ(s.statusRows(), std::vector<std::string>{"Textanzeige(Status,0:10  <70> 6)"});
}

TEST(Cursor, ColumnTwentyOnePagesTheViewByNineteenAndTheLoopRestartReturnsToZero) {
    CursorFixture s;
    s.at(CursorFixture::bar(19));
    EXPECT_EQ(s.f.songPage.leftBarNow, 0);
    EXPECT_EQ(s.ab.state().RotTakt, 19);
    EXPECT_EQ(s.f.cursorView.column, 20);

    s.at(CursorFixture::bar(20));  // column 21
    EXPECT_EQ(s.f.songPage.leftBarNow, 19);
    EXPECT_EQ(s.ab.state().RotTakt, 19);
    EXPECT_FALSE(s.rowsWith("ZSpuren").empty());
    s.at(CursorFixture::bar(20) + 20000);
    EXPECT_EQ(s.ab.state().RotTakt, 20);  // the red bar follows the cursor

    s.at(100);  // the song starts over
    EXPECT_EQ(s.f.songPage.leftBarNow, 0);
    EXPECT_EQ(s.ab.state().RotTakt, 0);
}

TEST(Cursor, PagingKeepsTheLeftBarWithinTheSong) {
    CursorFixture s;
    s.f.cursorView.total = 30;
    s.at(CursorFixture::bar(20));
    EXPECT_EQ(s.f.songPage.leftBarNow, 8);  // 30 - 22
    EXPECT_LT(s.ab.state().RotTakt, 30);
}

TEST(Cursor, OutputThresholdsForTheCursorAndTheScratchDisplay) {
    CursorFixture s;
    s.f.routines.scratchOn = true;
    s.at(31);
    EXPECT_TRUE(s.f.callLog.lineList().empty());
    s.at(249);  // the cursor runs: the status shows the start
    EXPECT_EQ(s.statusRows(), std::vector<std::string>{"Textanzeige(Status,0:00  <70> 1)"});
    EXPECT_TRUE(s.rowsWith("PlayAnzeige").empty());
    s.at(250);
    EXPECT_EQ(s.rowsWith("PlayAnzeige"), std::vector<std::string>{"PlayAnzeige(1)"});
}

TEST(Cursor, LoopRangeCyclesTheBarOverManyPasses) {
    CursorFixture s;
    s.ab.setLoopRange(3, 5);
    s.ab.setLoopSwitch(true);
    s.ab.PlayInit("Normal");
    std::vector<int32_t> bars;
    std::vector<std::string> shown;
    for (int k = 0; k < 8; ++k) {
        s.f.callLog.clearAll();
        s.at(CursorFixture::bar(k));
        bars.push_back(s.ab.state().SpielTakt);
        const auto rows = s.statusRows();
        shown.push_back(rows.empty() ? "" : rows.back().substr(rows.back().rfind(' ') + 1));
    }
    EXPECT_EQ(bars, (std::vector<int32_t>{2, 3, 4, 2, 3, 4, 2, 3}));
    EXPECT_EQ(shown, (std::vector<std::string>{"3)", "4)", "5)", "3)", "4)", "5)", "3)", "4)"}));
}

// The ruler's numbers change colour only when the cursor enters another bar: its pixel steps
// within a bar leave them alone.
TEST(Cursor, TheRulerIsRedrawnOnlyWhenTheCursorEntersAnotherBar) {
    CursorFixture s;
    s.at(CursorFixture::bar(2));
    s.f.callLog.clearAll();
    s.at(CursorFixture::bar(2) + 30000);
    s.at(CursorFixture::bar(2) + 60000);
    EXPECT_EQ(s.rowsWith("column(").size(), 4u) << "the line moved twice";
    EXPECT_TRUE(s.rowsWith("TaktNummerZeichnen(").empty());
    s.at(CursorFixture::bar(3));
    EXPECT_EQ(s.rowsWith("TaktNummerZeichnen("),
              (std::vector<std::string>{"TaktNummerZeichnen(3,1)", "TaktNummerZeichnen(4,0)"}));
}

TEST(Cursor, LineByPage) {
    const auto& g = fake::CursorView().geo;
    const int32_t trackHeight = 15 * g.rowPitch + g.rowHeight, restoreHeight = 17 * g.rowPitch + g.rowHeight;
    {
        CursorFixture s;  // main page: the tracks' column and the drum row's, then the old one restored
        s.at(CursorFixture::bar(1));
        const int32_t x1 = s.ab.state().FadenX;
        s.at(CursorFixture::bar(2));
        const int32_t x2 = s.ab.state().FadenX;
        ASSERT_GT(x2, x1);
        const auto t = [&](const char* what, int32_t x, int32_t top, int32_t h) {
            return std::string(what) + "(" + std::to_string(g.originX + x) + "," + std::to_string(top) + "," +
                   std::to_string(h) + ")";
        };
        EXPECT_EQ(s.rowsWith("column("),
                  (std::vector<std::string>{t("column", x1, g.originY, trackHeight), t("column", x1, g.drumRowY, g.rowHeight),
                                            t("column", x2, g.originY, trackHeight),
                                            t("column", x2, g.drumRowY, g.rowHeight)}));
        EXPECT_EQ(s.rowsWith("restore("), std::vector<std::string>{t("restore", x1, g.originY, restoreHeight)});
    }
    {
        CursorFixture s;  // matrix page: the drum row only
        s.f.ui.seiten = core::pageBitNumber(core::PageBit::Matrix);
        s.at(CursorFixture::bar(1));
        ASSERT_EQ(s.rowsWith("column(").size(), 1u);
        EXPECT_NE(s.rowsWith("column(")[0].find("," + std::to_string(g.drumRowY) + ","), std::string::npos);
    }
    {
        CursorFixture sp(song::EditionKind::Special);  // no drum-row column on the main page
        sp.at(CursorFixture::bar(1));
        EXPECT_EQ(sp.rowsWith("column(").size(), 1u);
    }
    {
        CursorFixture s;  // any other page: nothing
        s.f.ui.seiten = core::pageBitNumber(core::PageBit::Mixer);
        s.at(CursorFixture::bar(1));
        EXPECT_TRUE(s.rowsWith("column(").empty());
        EXPECT_TRUE(s.rowsWith("restore(").empty());
        EXPECT_EQ(s.ab.state().FadenX, 0);
    }
}

}  // namespace
}  // namespace yx::playback::test
