#include <gtest/gtest.h>

#include <vector>

#include "app/song/arranger_editing.h"
#include "app/song/tests/song_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song {
namespace {

using testing::Environment;
using testing::setRow;

// Rows 20 px high with 4 px between them from y 100, 0.25 px per tick from x 50 (a bar is
// 32 px), the view starting at tick 0 with track 0 in the first row.
ArrangerGeometry rows() { return ArrangerGeometry{50, 100, 20, 4, 0.25, 0, 0}; }

class EditingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx = testing::newContext(BuildEdition(EditionKind::Rilo3), env);
        ctx->TempOrdner = "c:\\temp\\";
        sys::createFolderTree("c:\\temp\\");
        setRow(*ctx, 5, 2, 2);  // two bars
        setRow(*ctx, 6, 2, 1);
        setRow(*ctx, 7200, 10, 1);
        ed = std::make_unique<ArrangerEditor>(*ctx);
    }
    int32_t put(int32_t t, int32_t tick, int32_t sample = 5, bool mark = false) {
        const int32_t i = ctx->PlatzierungEinfuegen(t, tick, sample);
        if (i >= 0 && mark) ctx->Spuren[t].Slots[i].Markiert = true;
        return i;
    }
    std::vector<int32_t> positions(int32_t t) const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < ctx->Spuren[t].Anzahl; ++i) v.push_back(ctx->Spuren[t].Slots[i].Pos);
        return v;
    }
    const Platzierung& at(int32_t t, int32_t i) const { return ctx->Spuren[t].Slots[i]; }
    DragState pressOn(int32_t t, int32_t i) const { return DragState{t, i, at(t, i)}; }
    int32_t drum() const { return ctx->ed().DrumSpur; }

    sys::testing::ScopedTestRoot root_;
    Environment env;
    std::unique_ptr<SongContext> ctx;
    std::unique_ptr<ArrangerEditor> ed;
};

// ---- clipboard ---------------------------------------------------------------------------

TEST_F(EditingTest, CopyAndPasteAtTheCursorBarKeepsTracksAndArrivesMarked) {
    put(3, 256, 5, true);
    put(5, 512, 6, true);
    put(4, 0);  // unmarked: not copied
    ctx->Spuren[3].Slots[0].Links = 16;
    ctx->Spuren[3].Slots[0].Volume = 77;
    ASSERT_TRUE(ed->AuswahlKopieren(kClipboardName));
    EXPECT_EQ(ed->ErsteKopierteSpur, 3);
    EXPECT_EQ(testing::readFile("c:\\temp\\seltemp").size(), 4 + 2 * kClipboardRecordSize);
    ed->AuswahlLoeschen();
    EXPECT_TRUE(positions(3).empty());
    EXPECT_EQ(positions(4), std::vector<int32_t>{0});

    EXPECT_EQ(ed->AuswahlEinfuegen(kClipboardName, ed->ErsteKopierteSpur, 10 * kTicksPerBar), 2);
    EXPECT_EQ(positions(3), std::vector<int32_t>{1280});
    EXPECT_EQ(positions(5), std::vector<int32_t>{1536});
    EXPECT_TRUE(at(3, 0).Markiert);
    EXPECT_TRUE(at(5, 0).Markiert);
    EXPECT_EQ(at(3, 0).Links, 16);
    EXPECT_EQ(at(3, 0).Volume, 77);
    EXPECT_EQ(at(5, 0).SampleNr, 6);

    // A second editor (a restart on the same root) pastes what the first one copied.
    auto again = testing::newContext(BuildEdition(EditionKind::Rilo3), env);
    again->TempOrdner = "c:\\temp\\";
    setRow(*again, 5, 2, 2);
    setRow(*again, 6, 2, 1);
    ArrangerEditor second(*again);
    EXPECT_EQ(second.AuswahlEinfuegen(kClipboardName, 7, 0), 2);
    EXPECT_EQ(again->Spuren[7].Slots[0].Pos, 0);
    EXPECT_EQ(again->Spuren[9].Slots[0].Pos, 256);
}

TEST_F(EditingTest, EmptyCopyKeepsTheFirstCopiedTrackAndPastesNothing) {
    put(6, 0, 5, true);
    ASSERT_TRUE(ed->AuswahlKopieren(kClipboardName));
    ed->AuswahlAufheben();
    ASSERT_TRUE(ed->AuswahlKopieren(kClipboardName));
    EXPECT_EQ(ed->ErsteKopierteSpur, 6);
    EXPECT_EQ(testing::readFile("c:\\temp\\seltemp"), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(ed->AuswahlEinfuegen(kClipboardName, 6, 0), 0);
    EXPECT_EQ(ed->AuswahlEinfuegen("missing", 6, 0), 0);
}

TEST_F(EditingTest, PasteOntoAnOccupiedPositionTakesTheClipboardsPlacement) {
    put(2, 128, 5, true);
    ctx->Spuren[2].Slots[0].Rechts = 40;
    ctx->Spuren[2].Slots[0].Volume = 9;
    ASSERT_TRUE(ed->AuswahlKopieren(kClipboardName));
    ed->AuswahlAufheben();
    put(2, 256, 6);
    EXPECT_EQ(ed->AuswahlEinfuegen(kClipboardName, 2, 256), 1);
    ASSERT_EQ(positions(2), (std::vector<int32_t>{128, 256}));
    EXPECT_EQ(at(2, 1).SampleNr, 5);
    EXPECT_EQ(at(2, 1).Rechts, 40);
    EXPECT_EQ(at(2, 1).Volume, 9);
}

TEST_F(EditingTest, PasteOffsetsBeforeTheStartAreKeptAtZeroOrSkipped) {
    put(1, 0, 5, true);
    put(1, 64, 6, true);
    put(1, 200, 6, true);
    ASSERT_TRUE(ed->AuswahlKopieren(kClipboardName));
    ed->AuswahlLoeschen();
    // Relative 0 and 64 and 200 (stored exactly), shifted by -127: -127 skipped, -63 at 0, 73 aligned to 72.
    EXPECT_EQ(ed->AuswahlEinfuegen(kClipboardName, 1, -127), 2);
    EXPECT_EQ(positions(1), (std::vector<int32_t>{0, 72}));
}

// A planted clipboard: records that point outside the tracks or the library are skipped.
TEST_F(EditingTest, PlantedClipboardRecordsAreCheckedOneByOne) {
    setRow(*ctx, 30000 % ctx->ed().SampleTabelleMax, 0, 1);  // a row that is free
    struct Rec {
        int32_t track, rel;
        int16_t sample;
        int32_t links, rechts;
    };
    const Rec recs[] = {
        {0, 0, 5, 0, 0},        // good: track 0 (a = 0)
        {99, 0, 5, 0, 0},       // track out of range
        {-1, 0, 5, 0, 0},       // negative track
        {1, 0, 0, 0, 0},        // sample 0
        {1, 0, 30000, 0, 0},    // past the library
        {1, 0, 100, 0, 0},      // a free row (Zustand 0)
        {1, 0, 5, -8, 0},       // negative trim
        {1, 0, 5, 0, -8},       // negative trim
        {2, 128, 6, 8, 16},     // good
    };
    std::vector<uint8_t> b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&b](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    u32(1000);  // n far beyond the records present
    for (const Rec& r : recs) {
        u16(0);
        u32(static_cast<uint32_t>(r.track));
        u32(0);
        u32(static_cast<uint32_t>(r.rel));
        u16(static_cast<uint16_t>(r.sample));
        u32(static_cast<uint32_t>(r.links));
        u32(static_cast<uint32_t>(r.rechts));
        u16(100);
        u16(0xFFFF);
    }
    b.resize(b.size() + 10);  // a partial record at the end
    testing::writeFile("c:\\temp\\seltemp", b);
    EXPECT_EQ(ed->AuswahlEinfuegen(kClipboardName, 0, 0), 2);
    EXPECT_EQ(positions(0), std::vector<int32_t>{0});
    EXPECT_EQ(positions(2), std::vector<int32_t>{128});
    EXPECT_EQ(at(2, 0).Rechts, 16);
    for (int32_t t = 0; t <= ctx->ed().SpurenMax; ++t) {
        if (t == 0 || t == 2) continue;
        EXPECT_EQ(ctx->Spuren[t].Anzahl, 0) << t;
    }
    EXPECT_EQ(ctx->SpurNeu[1], 0);  // only valid tracks are flagged

    // Shorter than its count field: nothing at all.
    testing::writeFile("c:\\temp\\seltemp", std::vector<uint8_t>{1, 0});
    EXPECT_EQ(ed->AuswahlEinfuegen(kClipboardName, 0, 0), 0);
}

// ---- selection ---------------------------------------------------------------------------

TEST_F(EditingTest, BandSelection) {
    // Sample 5 lasts 256 ticks. Track 0: at 0 (ends 256), 512 (trimmed right by 128: ends 640),
    // 1024 (capped by the next at 1088). Track 1: 0 .. 2048 spans any band.
    put(0, 0);
    put(0, 512);
    ctx->Spuren[0].Slots[1].Rechts = 128;
    ctx->Spuren[0].Slots[1].Links = 200;  // the start trim is not subtracted
    put(0, 1024);
    put(0, 1088);
    setRow(*ctx, 9, 2, 16);
    put(1, 0, 9);
    const ArrangerGeometry g = rows();
    auto xOf = [](int32_t tick) { return 50 + tick / 4; };
    auto marks = [this](int32_t t) {
        std::vector<bool> v;
        for (int32_t i = 0; i < ctx->Spuren[t].Anzahl; ++i) v.push_back(ctx->Spuren[t].Slots[i].Markiert);
        return v;
    };
    // Band over ticks 600 .. 1060 on rows 0 and 1, drawn right to left and bottom to top.
    ed->MarkierenImRechteck(g, xOf(1060), 140, xOf(600), 105, true);
    EXPECT_EQ(marks(0), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(marks(1), std::vector<bool>{true});
    std::vector<bool> reversed = marks(0);
    ed->MarkierenImRechteck(g, xOf(600), 105, xOf(1060), 140, true);
    EXPECT_EQ(marks(0), reversed);

    // A band over 1092 .. 1096 misses the 1024 placement (capped at 1088) and hits the one
    // spanning it; with Shift (no clearing) the old marks stay, and the placement at 0 joins.
    ed->MarkierenImRechteck(g, xOf(1092), 105, xOf(1096), 110, true);
    EXPECT_EQ(marks(0), (std::vector<bool>{false, false, false, true}));
    ed->AuswahlAufheben();
    ed->MarkierenImRechteck(g, xOf(600), 105, xOf(1060), 110, false);
    ed->MarkierenImRechteck(g, xOf(100), 105, xOf(110), 110, false);
    EXPECT_EQ(marks(0), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(ed->AuswahlAufheben());
    EXPECT_FALSE(ed->AuswahlAufheben());

    // The 17th row is the drum track.
    put(drum(), 0, 7200);
    ed->MarkierenImRechteck(g, xOf(0), 100 + 16 * 24 + 2, xOf(10), 100 + 16 * 24 + 5, true);
    EXPECT_EQ(marks(drum()), std::vector<bool>{true});
    EXPECT_TRUE(ctx->DrumSpurGeaendert);
}

// ---- move and copy -----------------------------------------------------------------------

struct MoveCase {
    const char* name;
    bool verschieben;
    int32_t zielSpur;      // the drop track for the pressed placement on track 4
    int32_t zielTick;      // for the pressed placement at 256
    std::vector<int32_t> track4, track6, track2;
};

TEST_F(EditingTest, GroupMovesAndCopiesFromTable) {
    const MoveCase cases[] = {
        {"move two tracks down keeps relative ticks", true, 6, 512, {}, {512, 768}, {}},
        {"copy two tracks down leaves the sources", false, 6, 512, {256, 512}, {512, 768}, {}},
        {"move above track 0 removes", true, -1, 256, {}, {}, {}},
        {"copy above track 0 does nothing", false, -1, 256, {256, 512}, {}, {}},
        {"move past the last tick drops the late one", true, 2, 127624, {}, {}, {127624}},
        {"the last tick is kept", true, 2, 127616, {}, {}, {127616, 127872}},
        {"copy skips what falls before 0", false, 2, 0, {256, 512}, {}, {0, 256}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ctx->SpurenLeeren();
        put(4, 256, 5, true);
        put(4, 512, 6, true);
        ed->PlatzierungenVerschieben(pressOn(4, 0), c.zielSpur, c.zielTick, c.verschieben);
        EXPECT_EQ(positions(4), c.track4);
        EXPECT_EQ(positions(6), c.track6);
        EXPECT_EQ(positions(2), c.track2);
        for (int32_t t : {2, 4, 6})
            for (int32_t i = 0; i < ctx->Spuren[t].Anzahl; ++i) {
                // Copies leave their sources unmarked (unless nothing was copied).
                const bool marked = t != 4 || c.verschieben || c.zielSpur < 0;
                EXPECT_EQ(at(t, i).Markiert, marked) << t;
            }
    }
}

TEST_F(EditingTest, GroupMoveAcrossTheDrumBoundary) {
    // A drum selection onto a normal track: a warning and no change.
    put(drum(), 128, 7200, true);
    ed->PlatzierungenVerschieben(pressOn(drum(), 0), 3, 128, true);
    EXPECT_EQ(ctx->DrumWarnung, 2);
    EXPECT_EQ(positions(drum()), std::vector<int32_t>{128});
    EXPECT_EQ(positions(3), std::vector<int32_t>{});

    // On the drum track a move snaps to the nearest bar.
    ed->PlatzierungenVerschieben(pressOn(drum(), 0), drum(), 200, true);
    EXPECT_EQ(positions(drum()), std::vector<int32_t>{256});

    // A normal selection moved onto the drum row is removed.
    ed->AuswahlAufheben();
    put(drum() - 1, 0, 5, true);
    ed->PlatzierungenVerschieben(pressOn(drum() - 1, 0), drum(), 0, true);
    EXPECT_TRUE(positions(drum() - 1).empty());
    EXPECT_EQ(positions(drum()), std::vector<int32_t>{256});
}

TEST_F(EditingTest, GroupMoveThatWouldOverfillATrackChangesNothing) {
    for (int32_t i = 0; i < kMaxPlacements - 1; ++i) put(1, 8 * i, 6);
    put(0, 100000, 5, true);
    put(0, 100008, 5, true);
    ed->PlatzierungenVerschieben(pressOn(0, 0), 1, 110000, true);
    EXPECT_EQ(ctx->Spuren[1].Anzahl, kMaxPlacements - 1);
    EXPECT_EQ(positions(0), (std::vector<int32_t>{100000, 100008}));
    // One fits.
    ed->AuswahlAufheben();
    ctx->Spuren[0].Slots[0].Markiert = true;
    ed->PlatzierungenVerschieben(pressOn(0, 0), 1, 110000, true);
    EXPECT_EQ(ctx->Spuren[1].Anzahl, kMaxPlacements);
    EXPECT_EQ(positions(0), std::vector<int32_t>{100008});
}

// Whole marked tracks move as a block only when their positions rise strictly; planted
// tracks (two on one position, positions out of order) keep the placement-by-placement
// rules, and every slot a move empties is left as an empty placement.
TEST_F(EditingTest, WholeTrackMovesKeepThePlacementRulesOnPlantedTracks) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int16_t>> track3;  // position and sample, all marked
        int32_t pressed, zielTick;
        std::vector<std::pair<int32_t, int16_t>> track5;
    };
    const Case cases[] = {
        {"rising positions arrive shifted", {{100, 5}, {200, 6}}, 0, 896, {{896, 5}, {996, 6}}},
        {"two on one position: the later one stays", {{100, 5}, {100, 6}, {200, 7}}, 0, 896, {{896, 6}, {996, 7}}},
        {"out of order: kept as they were", {{300, 5}, {100, 6}}, 0, 304, {{304, 5}, {104, 6}}},
        {"past the last tick: dropped at the end", {{0, 5}, {127000, 6}, {127850, 7}}, 0, 64, {{64, 5}, {127064, 6}}},
        {"before the start: dropped at the front", {{4000, 5}, {5000, 6}, {9000, 7}}, 1, 0, {{0, 6}, {4000, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx->SpurenLeeren();
        Spur& src = ctx->Spuren[3];
        for (size_t i = 0; i < c.track3.size(); ++i)
            src.Slots[i] = Platzierung{c.track3[i].first, c.track3[i].second, 0, 0, 100, true};
        src.Anzahl = static_cast<int32_t>(c.track3.size());
        ed->PlatzierungenVerschieben(pressOn(3, c.pressed), 5, c.zielTick, true);
        std::vector<std::pair<int32_t, int16_t>> got;
        for (int32_t i = 0; i < ctx->Spuren[5].Anzahl; ++i) got.emplace_back(at(5, i).Pos, at(5, i).SampleNr);
        EXPECT_EQ(got, c.track5);
        EXPECT_EQ(ctx->Spuren[3].Anzahl, 0);
        for (size_t i = 0; i <= c.track3.size(); ++i) EXPECT_EQ(at(3, static_cast<int32_t>(i)), Platzierung{}) << i;
        EXPECT_EQ(at(5, ctx->Spuren[5].Anzahl), Platzierung{});
    }
}

// Long tracks go through the block steps sixteen placements at a time: a planted fault in
// any block (an unmarked placement, a position equal to the one before, also across a block
// boundary) keeps the placement-by-placement rules, and chains of tracks moved up or down
// arrive whole.
TEST_F(EditingTest, LongWholeTrackMovesMatchThePlacementRules) {
    constexpr int32_t kLong = 40;
    const auto fill = [&](int32_t t, int32_t from, int16_t sample) {
        Spur& sp = ctx->Spuren[t];
        for (int32_t i = 0; i < kLong; ++i) sp.Slots[i] = Platzierung{from + 8 * i, sample, i, 0, 100, true};
        sp.Anzahl = kLong;
    };
    const auto track = [&](int32_t t) {
        std::vector<std::pair<int32_t, int32_t>> got;  // position and Links (the source index)
        for (int32_t i = 0; i < ctx->Spuren[t].Anzahl; ++i) got.emplace_back(at(t, i).Pos, at(t, i).Links);
        return got;
    };
    const auto shifted = [&](int32_t from, int32_t skip) {
        std::vector<std::pair<int32_t, int32_t>> want;
        for (int32_t i = 0; i < kLong; ++i)
            if (i != skip) want.emplace_back(from + 8 * i, i);
        return want;
    };
    struct Plant {
        const char* name;
        int32_t index;   // the planted placement
        bool unmark;     // unmarked (it stays), else on the position of the one before (it wins)
    };
    const Plant plants[] = {{"none", -1, false},          {"unmarked in the second block", 21, true},
                            {"repeated in the third block", 33, false}, {"repeated across a block edge", 16, false},
                            {"unmarked first of all", 0, true}};
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        ctx->SpurenLeeren();
        fill(3, 800, 5);
        if (p.index >= 0 && p.unmark) ctx->Spuren[3].Slots[p.index].Markiert = false;
        if (p.index >= 0 && !p.unmark) ctx->Spuren[3].Slots[p.index].Pos = ctx->Spuren[3].Slots[p.index - 1].Pos;
        const int32_t pressed = p.index == 0 ? 1 : 0;
        ed->PlatzierungenVerschieben(pressOn(3, pressed), 5, at(3, pressed).Pos + 160, true);
        std::vector<std::pair<int32_t, int32_t>> moved = shifted(960, -1), stays;
        if (p.index >= 0 && p.unmark) {
            moved = shifted(960, p.index);
            stays = {{800 + 8 * p.index, p.index}};
        } else if (p.index >= 0) {
            moved = shifted(960, p.index - 1);
            moved[static_cast<size_t>(p.index - 1)].first -= 8;
        }
        EXPECT_EQ(track(5), moved);
        EXPECT_EQ(track(3), stays);
        EXPECT_EQ(at(3, static_cast<int32_t>(stays.size())), Platzierung{});
        EXPECT_EQ(at(3, kLong), Platzierung{});
    }
    // Three whole tracks down by one and back up: each arrives whole on its neighbour.
    for (const int32_t by : {1, -1}) {
        SCOPED_TRACE(by);
        ctx->SpurenLeeren();
        for (int32_t t = 2; t <= 4; ++t) fill(t, 104 * t, static_cast<int16_t>(t));
        ed->PlatzierungenVerschieben(pressOn(3, 0), 3 + by, 312, true);
        for (int32_t t = 2; t <= 4; ++t) {
            EXPECT_EQ(track(t + by), shifted(104 * t, -1)) << t;
            EXPECT_EQ(at(t + by, 0).SampleNr, t);
        }
        EXPECT_TRUE(track(by > 0 ? 2 : 4).empty());
    }
}

TEST_F(EditingTest, SingleMoves) {
    put(1, 0, 5, true);  // a mark elsewhere
    put(2, 128);
    ctx->Spuren[2].Slots[0].Volume = 55;
    ed->PlatzierungenVerschieben(pressOn(2, 0), 3, 300, true);
    EXPECT_FALSE(at(1, 0).Markiert);
    EXPECT_TRUE(positions(2).empty());
    ASSERT_EQ(positions(3), std::vector<int32_t>{304});
    EXPECT_TRUE(at(3, 0).Markiert);
    EXPECT_EQ(at(3, 0).Volume, 55);

    // Onto the drum row or outside the tracks: removed. Copy there: nothing.
    ed->AuswahlAufheben();
    ed->PlatzierungenVerschieben(pressOn(3, 0), drum(), 0, false);
    EXPECT_EQ(positions(3), std::vector<int32_t>{304});
    ed->PlatzierungenVerschieben(pressOn(3, 0), drum(), 0, true);
    EXPECT_TRUE(positions(3).empty());
    EXPECT_TRUE(positions(drum()).empty());

    // A drum placement onto a normal track: the warning, nothing moves.
    put(drum(), 128, 7200);
    ed->PlatzierungenVerschieben(pressOn(drum(), 0), 5, 0, true);
    EXPECT_EQ(ctx->DrumWarnung, 2);
    EXPECT_EQ(positions(drum()), std::vector<int32_t>{128});

    // Onto a full track: put back where it was.
    for (int32_t i = 0; i < kMaxPlacements; ++i) put(7, 8 * i, 6);
    put(8, 1000);
    ctx->Spuren[8].Slots[0].Rechts = 24;
    ed->PlatzierungenVerschieben(pressOn(8, 0), 7, 30000, true);
    ASSERT_EQ(positions(8), std::vector<int32_t>{1000});
    EXPECT_EQ(at(8, 0).Rechts, 24);
    EXPECT_EQ(ctx->Spuren[7].Anzahl, kMaxPlacements);
}

// ---- drops and the eraser ----------------------------------------------------------------

TEST_F(EditingTest, SampleDropsFromTable) {
    struct Drop {
        const char* name;
        double row;  // in rows from UrsprungY
        int32_t tick;
        int32_t raster;
        bool matrix;
        int32_t track;  // -1: nothing placed
        int32_t pos;
    };
    const Drop drops[] = {
        {"8-tick raster", 2.5, 203, -1, false, 2, 200},
        {"bar raster", 2.5, 203, 0, false, 2, 256},
        {"just above the first row", -0.5, 0, 0, false, 0, 0},
        {"just below the drum row", 16.8, 0, 0, false, -2, 0},
        {"far below", 20.0, 0, 0, false, -1, 0},
        {"far above", -3.0, 0, 0, false, -1, 0},
        {"matrix page, normal row", 3.5, 0, 0, true, -1, 0},
        {"matrix page, drum row", 16.2, 0, 0, true, -2, 0},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.name);
        ctx->SpurenLeeren();
        const int32_t sample = d.track == -2 || d.matrix ? 7200 : 5;
        const int32_t y = 100 + static_cast<int32_t>(d.row * 24);
        const int32_t r = ed->SampleAbwerfen(rows(), 50 + d.tick / 4, y, sample, d.raster, d.matrix);
        int32_t total = 0;
        for (int32_t t = 0; t <= ctx->ed().SpurenMax; ++t) total += ctx->Spuren[t].Anzahl;
        if (d.track == -1) {
            EXPECT_LT(r, 1);
            EXPECT_EQ(total, 0);
        } else {
            const int32_t t = d.track == -2 ? drum() : d.track;
            EXPECT_EQ(r, 0);
            EXPECT_EQ(positions(t), std::vector<int32_t>{d.pos});
        }
    }
}

TEST_F(EditingTest, EraserHits) {
    ArrangerGeometry g = rows();
    put(0, 0);
    put(3, 256);
    put(drum(), 0, 7200);
    // -0.2 rows counts as row 0; the row past the 16 shown is the drum track.
    EXPECT_TRUE(ed->eraseAt(g, 60, 100 - 5));
    EXPECT_TRUE(positions(0).empty());
    EXPECT_TRUE(ed->eraseAt(g, 52, 100 + 16 * 24 + 3));
    EXPECT_TRUE(positions(drum()).empty());
    // Beyond 22 bars, left of the rows, below them, or where nothing lies: nothing.
    put(0, 2880);
    EXPECT_FALSE(ed->eraseAt(g, 50 + 2880 / 4 + 2, 105));
    EXPECT_FALSE(ed->eraseAt(g, 49, 3 * 24 + 105));
    EXPECT_FALSE(ed->eraseAt(g, 60, 100 + 17 * 24 + 5));
    EXPECT_FALSE(ed->eraseAt(g, 50 + 2000 / 4, 3 * 24 + 105));
    EXPECT_TRUE(ed->eraseAt(g, 50 + 300 / 4, 3 * 24 + 105));
    EXPECT_TRUE(positions(3).empty());
    // Scrolled down by 10 tracks: the first row is track 10.
    g.ErsteSpur = 10;
    put(12, 0);
    const std::optional<RowHit> hit = ed->eraseHit(g, 50, 2 * 24 + 101);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->track, 12);
    EXPECT_TRUE(ed->eraseAt(g, 50, 2 * 24 + 101));
}

// ---- tempo and undo ----------------------------------------------------------------------

// The output rate plays the tempo the song keeps: 44100 x tempo / base Hz.
TEST(TempoMappingTest, FromTable) {
    struct Row {
        int32_t base, file, tempo, p, s, rate;
        bool changed;
    };
    const Row table[] = {
        {140, 140, 140, 6300, 16384, 44100, false},  {140, 120, 120, 0, 0, 37800, false},
        {140, 200, 200, 25200, 32767, 63000, false}, {140, 300, 280, 50400, 32767, 88200, true},
        {140, 0, 70, -15750, 0, 22050, true},        {90, 90, 90, 6300, 16384, 44100, false},
        {90, 77, 77, -70, 0, 37730, false},          {90, 103, 103, 12670, 32767, 50470, false},
        {90, 110, 110, 16100, 32767, 53900, false},  {90, 200, 180, 50400, 32767, 88200, true},
        {125, 125, 125, 6300, 16384, 44100, false},  {125, 10, 63, -15574, 0, 22226, true},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(std::to_string(r.base) + "/" + std::to_string(r.file));
        const TempoMapping m = tempoMapping(r.file, r.base);
        EXPECT_EQ(m.tempo, r.tempo);
        EXPECT_EQ(m.p, r.p);
        EXPECT_EQ(m.s, r.s);
        EXPECT_EQ(m.rate, r.rate);
        EXPECT_EQ(m.changed, r.changed);
    }
}

TEST_F(EditingTest, UndoRoundTrip) {
    EXPECT_EQ(UndoLaden(*ctx).status, ReadStatus::Missing);
    EXPECT_EQ(ctx->Spuren[0].Anzahl, 0);
    put(2, 128, 5, true);
    put(3, 0, 6, true);
    ctx->MixGeaendert = false;
    ASSERT_TRUE(UndoSpeichern(*ctx));
    ed->AuswahlLoeschen();
    EXPECT_TRUE(positions(2).empty());
    EXPECT_EQ(UndoLaden(*ctx).status, ReadStatus::Complete);
    EXPECT_EQ(positions(2), std::vector<int32_t>{128});
    EXPECT_EQ(positions(3), std::vector<int32_t>{0});
    EXPECT_TRUE(ctx->MixGeaendert);
    put(4, 0);
    EXPECT_EQ(UndoLaden(*ctx).status, ReadStatus::Complete);  // the same copy again
    EXPECT_TRUE(positions(4).empty());
    EXPECT_EQ(positions(2), std::vector<int32_t>{128});
}

}  // namespace
}  // namespace yx::song
