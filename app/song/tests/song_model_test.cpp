/*
 * Tests the song model's placement table, its searches, deletes and derived values against direct
 * expectations. The fixture builds a fresh context with three library rows, and fillTrack writes
 * placements straight into a track so that searches can be checked without going through insert.
 * Table-driven cases rebuild the fixture for every case, so none depends on an earlier one.
 * Further tests cover the mix parameter store, song length, style-driven bar sizes, the scroll
 * end, sample ranges and the library's state cells.
 */
#include <gtest/gtest.h>

#include <unordered_map>

#include "app/song/song_model.h"
#include "app/song/tests/song_fixture.h"
#include "platform/sys/paths.h"

namespace yx::song {
namespace {

using testing::Environment;
using testing::setRow;

class SongModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx = testing::newContext(BuildEdition(EditionKind::Rilo3), env);
        // Row 5 is one bar and row 6 four bars, both in state 2; row 7200 in state 10 is the
        // sample the drum cases use.
        setRow(*ctx, 5, 2, 1);
        setRow(*ctx, 6, 2, 4);
        setRow(*ctx, 7200, 10, 1);
    }
    // Fills a track directly with n placements at irregular multiples of 8.
    void fillTrack(int32_t t, int32_t n) {
        Spur& s = ctx->Spuren[t];
        int32_t pos = 0;
        for (int32_t i = 0; i < n; ++i) {
            s.Slots[i] = Platzierung{pos, 5, 0, 0, 0, false};
            // Steps are 8 * (1 + (i * 7) % 5), so positions run 0, 8, 32, 72, 88, …: always
            // multiples of 8, strictly rising, with gaps of 8 to 40 ticks.
            pos += 8 * (1 + (i * 7) % 5);
        }
        s.Anzahl = n;
        s.Slots[n] = Platzierung{};
    }
    sys::testing::ScopedTestRoot root_;
    Environment env;
    std::unique_ptr<SongContext> ctx;
};

struct InsertCase {
    const char* name;
    // outcome is the slot index the insert returns, or -1 when refused; drumWarning is the
    // expected DrumWarnung.
    int32_t trk;  // -2 = the drum track, -3 = one past the last track
    int32_t tick;
    int32_t sample;
    int32_t outcome;
    int32_t pos;
    int16_t drumWarning;
};

TEST_F(SongModelTest, InsertRulesFromTable) {
    // A bar is 128 ticks here: 127872 = 999 * 128 is accepted as the last bar's start, one tick
    // more is refused. Ticks round to the nearest 8 with halves up: 4 and 5 go to 8, 3 goes to 0.
    const InsertCase cases[] = {
        {"past the last bar", 0, 127873, 5, -1, 0, 0},
        {"last bar start", 0, 127872, 5, 0, 127872, 0},
        {"tick 5 rounds up", 0, 5, 5, 0, 8, 0},
        {"tick 4 rounds up (halves up)", 0, 4, 5, 0, 8, 0},
        {"tick 3 rounds down", 0, 3, 5, 0, 0, 0},
        {"negative track", -1, 0, 5, -1, 0, 0},
        {"track past the last", -3, 0, 5, -1, 0, 0},
        {"drum sample on a normal track", 0, 0, 7200, -1, 0, 2},
        {"normal sample on the drum track", -2, 0, 5, -1, 0, 0},
        {"drum sample on the drum track", -2, 16, 7200, 0, 16, 0},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        // Calling SetUp again gives each case a fresh context; env, and so its message log,
        // carries over between cases.
        SetUp();
        const Edition& ed = ctx->ed();
        int32_t t = f.trk == -2 ? ed.DrumSpur : f.trk == -3 ? ed.LetzteSpur + 1 : f.trk;
        EXPECT_EQ(ctx->PlatzierungEinfuegen(t, f.tick, f.sample), f.outcome);
        EXPECT_EQ(ctx->DrumWarnung, f.drumWarning);
        if (f.outcome < 0) {
            EXPECT_FALSE(ctx->MixGeaendert);
            continue;
        }
        EXPECT_EQ(ctx->Spuren[t].Slots[f.outcome].Pos, f.pos);
        // Each accepted case holds one placement, so slot 1 must already be the end mark.
        EXPECT_EQ(ctx->Spuren[t].Slots[1].Pos, -1);
        EXPECT_EQ(ctx->SpurNeu[t], -1);
        EXPECT_TRUE(ctx->MixGeaendert);
        EXPECT_EQ(ctx->DrumSpurGeaendert, t == ed.DrumSpur);
    }
}

TEST_F(SongModelTest, InsertAtOccupiedPositionChangesOnlyTheSample) {
    ctx->PlatzierungEinfuegen(0, 0, 5);
    // Tick 62 rounds to 64 (62 mod 8 = 6 rounds up), which is occupied by placement n.
    int32_t n = ctx->PlatzierungEinfuegen(0, 64, 5);
    ctx->PlatzierungEinfuegen(0, 128, 5);
    Platzierung& p = ctx->Spuren[0].Slots[n];
    p.Links = 8;
    p.Rechts = 16;
    p.Volume = 300;
    p.Markiert = true;
    EXPECT_EQ(ctx->PlatzierungEinfuegen(0, 62, 6), n);
    EXPECT_EQ(ctx->Spuren[0].Anzahl, 3);
    // Only the sample changes; the position, Links, Rechts, volume and mark set above stay as they
    // were.
    EXPECT_EQ(p, (Platzierung{64, 6, 8, 16, 300, true}));
}

TEST_F(SongModelTest, TheTwoThousandFiveHundredFirstInsertIsRefused) {
    // Once kMaxPlacements are held, both a new position and a tick already occupied (0 with
    // another sample) are refused.
    for (int32_t i = 0; i < kMaxPlacements; ++i) ASSERT_GE(ctx->PlatzierungEinfuegen(0, i * 8, 5), 0);
    EXPECT_EQ(ctx->PlatzierungEinfuegen(0, 20000, 5), -1);
    EXPECT_EQ(ctx->PlatzierungEinfuegen(0, 0, 6), -1);
    EXPECT_EQ(ctx->Spuren[0].Anzahl, kMaxPlacements);
    EXPECT_EQ(ctx->Spuren[0].Slots[kMaxPlacements].Pos, -1);
}

TEST_F(SongModelTest, ExactSearchAgreesWithALinearScanForEveryCount) {
    // Slots past the count keep stale placements, as after deletes: the search must not see them.
    fillTrack(1, kMaxPlacements);
    Spur& s = ctx->Spuren[1];
    std::vector<int32_t> pos;
    for (int32_t i = 0; i < kMaxPlacements; ++i) pos.push_back(s.Slots[i].Pos);
    for (int32_t n = 0; n <= kMaxPlacements; ++n) {
        s.Anzahl = n;
        Platzierung alt = s.Slots[n];
        // Slot n is made the end mark for this count; the stale placement is put back at the end
        // of the pass.
        s.Slots[n].Pos = -1;
        auto linear = [&](int32_t tick) {
            for (int32_t i = 0; i < n; ++i)
                if (s.Slots[i].Pos == tick) return i;
            return -1;
        };
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(ctx->PlatzierungGenau(1, pos[i]), i) << "count " << n;
            // pos + 4 is never a start, because starts are multiples of 8 at least 8 apart.
            ASSERT_EQ(ctx->PlatzierungGenau(1, pos[i] + 4), -1) << "count " << n;
        }
        // The probes are -1, 0, 8 past the last start, and pos[n + 1], a stale start beyond the
        // count that must not be found (tick 1 when n + 1 is out of range).
        for (int32_t tick : {-1, 0, n > 0 ? pos[n - 1] + 8 : 8, n + 1 < kMaxPlacements ? pos[n + 1] : 1})
            ASSERT_EQ(ctx->PlatzierungGenau(1, tick), linear(tick)) << "count " << n << " tick " << tick;
        s.Slots[n] = alt;
    }
}

TEST_F(SongModelTest, ScanStartIsNeverPastTheFirstPlacementStillToSound) {
    // Counts include the empty track, the smallest ones and both sides of a full track.
    for (int32_t n : {0, 1, 2, 3, 17, 18, 33, 50, 77, 1000, 2499, 2500}) {
        fillTrack(2, n);
        const Spur& s = ctx->Spuren[2];
        int32_t lastOne = n > 0 ? s.Slots[n - 1].Pos : 0;
        for (int32_t tick = -8; tick <= lastOne + 16; tick += 4) {
            int32_t r = ctx->PlatzierungAbZeit(2, tick);
            int32_t firstFrom = 0;
            while (firstFrom < n && s.Slots[firstFrom].Pos < tick) ++firstFrom;
            if (firstFrom < n) {
                ASSERT_LE(r, firstFrom) << n << " " << tick;
            }
            int32_t expected = 0;
            for (int32_t i = 0; i < n; ++i)
                if (s.Slots[i].Pos <= tick) expected = i;
            ASSERT_EQ(r, expected) << n << " " << tick;
        }
    }
}

TEST_F(SongModelTest, PlacementAtTickCoversTheAudibleExtent) {
    // A one-bar placement covers ticks 0 to 128 inclusive.
    ctx->PlatzierungEinfuegen(0, 0, 5);  // one bar: 0..128
    EXPECT_EQ(ctx->PlatzierungAn(0, 128), 0);
    EXPECT_EQ(ctx->PlatzierungAn(0, 129), -1);
    EXPECT_EQ(ctx->PlatzierungAn(-1, 0), -1);

    // The four-bar sample would reach 512, but its extent ends at the next start, 64, so tick 300
    // finds nothing.
    ctx->PlatzierungEinfuegen(1, 0, 6);   // four bars, capped at the next start
    ctx->PlatzierungEinfuegen(1, 64, 5);  // 64..192
    EXPECT_EQ(ctx->PlatzierungAn(1, 32), 0);
    EXPECT_EQ(ctx->PlatzierungAn(1, 64), 1);  // both contain 64: the later wins
    EXPECT_EQ(ctx->PlatzierungAn(1, 192), 1);
    EXPECT_EQ(ctx->PlatzierungAn(1, 300), -1);  // the first no longer reaches past 64

    setRow(*ctx, 9, 2, 4);
    // With Breite 0 the extent still comes from Takte: four bars reach 512.
    ctx->library.Breite[9] = 0;  // hidden in the sample list, still four bars long
    ctx->PlatzierungEinfuegen(2, 0, 9);
    EXPECT_EQ(ctx->PlatzierungAn(2, 512), 0);
    // With Links 12 and Rechts 100 the extent ends at 400, which is 512 minus 112.
    ctx->Spuren[2].Slots[0].Links = 12;
    ctx->Spuren[2].Slots[0].Rechts = 100;
    EXPECT_EQ(ctx->PlatzierungAn(2, 400), 0);
    EXPECT_EQ(ctx->PlatzierungAn(2, 401), -1);
}

TEST_F(SongModelTest, DeleteFromEmptyAndFullTracks) {
    // Deleting from an empty track returns 0 and still marks the mix as changed.
    EXPECT_EQ(ctx->PlatzierungLoeschen(0, 0), 0);
    EXPECT_TRUE(ctx->MixGeaendert);

    ctx->PlatzierungEinfuegen(0, 0, 5);
    // An index past the last placement returns 0 and leaves the count at 1.
    EXPECT_EQ(ctx->PlatzierungLoeschen(0, 1), 0);  // past the last placement
    EXPECT_EQ(ctx->Spuren[0].Anzahl, 1);

    // The last track lies at the end of the table, so a read past its last slot is caught.
    int32_t t = ctx->ed().SpurenMax;
    fillTrack(t, kMaxPlacements);
    int32_t second = ctx->Spuren[t].Slots[1].Pos;
    // Deleting slot 0 of a full track shifts the rest down by one and makes the freed last slot
    // the end mark.
    EXPECT_EQ(ctx->PlatzierungLoeschen(t, 0), -1);
    EXPECT_EQ(ctx->Spuren[t].Anzahl, kMaxPlacements - 1);
    EXPECT_EQ(ctx->Spuren[t].Slots[0].Pos, second);
    EXPECT_EQ(ctx->Spuren[t].Slots[kMaxPlacements - 1].Pos, -1);
    EXPECT_TRUE(ctx->DrumSpurGeaendert);
    fillTrack(t, kMaxPlacements);
    // Deleting the last slot of a full track leaves it as the end mark as well.
    EXPECT_EQ(ctx->PlatzierungLoeschen(t, kMaxPlacements - 1), -1);
    EXPECT_EQ(ctx->Spuren[t].Slots[kMaxPlacements - 1].Pos, -1);
}

struct LengthCase {
    EditionKind art;
    int32_t tempo;
    int32_t seconds;
};

// Keys are found only where an entry begins: "EQ3" is not the tail of "DrumEQ3", and a key
// is compared without regard to case.
TEST(MixStoreTest, KeysMatchWholeEntriesOnly) {
    SimpleMixParameterStore store;
    store.SetMixParameter("DrumEQ3", "75");
    store.SetMixParameter("EQ3", "20");
    EXPECT_EQ(store.get("DrumEQ3"), "75");
    EXPECT_EQ(store.get("EQ3"), "20");
    // Setting "eq3" replaces the value of "EQ3" and, as the whole text shows, the key's spelling
    // too.
    store.SetMixParameter("eq3", "30");
    EXPECT_EQ(store.get("DrumEQ3"), "75");
    EXPECT_EQ(store.get("Eq3"), "30");
    // "Q3" is only the tail of entries, so it finds nothing and gives an empty string.
    EXPECT_EQ(store.get("Q3"), "");
    EXPECT_EQ(store.wholeText(), "DrumEQ3#\xB0_#75%\xB0_%eq3#\xB0_#30%\xB0_%");
}

TEST(SongLengthTest, SecondsFollowTempoAndBaseTempo) {
    const LengthCase cases[] = {
        {EditionKind::Rilo3, 140, 7}, {EditionKind::Rilo3, 120, 8}, {EditionKind::Rilo3, 0, 0}, {EditionKind::Kolbo, 90, 11}};
    for (const auto& f : cases) {
        Environment env;
        auto ctx = testing::newContext(BuildEdition(f.art), env);
        setRow(*ctx, 6, 2, 4);
        ctx->PlatzierungEinfuegen(0, 0, 6);
        ctx->Header.Tempo = f.tempo;
        EXPECT_EQ(ctx->MixLaengeSekunden(), f.seconds) << f.tempo;
    }
}

// A style change reaches the song's own copy of the edition, which sample import and song
// export count bars by: the special edition's bar follows the style's tempo; other editions
// keep their bar.
TEST(SongStyleTest, TheStyleSetsTheBarOfTheSongsEdition) {
    struct StyleCase {
        EditionKind art;
        int16_t style;
        int32_t tempo, barBytes;
    };
    // Bar bytes times tempo is the same for every case, 470400 * 90 = 338688 * 125 = 302400 * 140
    // = 42336000, so the bar shrinks as the tempo rises. The Rilo3 case keeps 302400 under style
    // 2.
    const StyleCase cases[] = {{EditionKind::Special, 2, 90, 470400}, {EditionKind::Special, 4, 125, 338688},
                               {EditionKind::Special, 5, 90, 470400}, {EditionKind::Special, 3, 140, 302400},
                               {EditionKind::Special, 9, 140, 302400}, {EditionKind::Rilo3, 2, 140, 302400}};
    for (const auto& f : cases) {
        Environment env;
        auto ctx = testing::newContext(BuildEdition(f.art), env);
        ctx->setStyle(f.style);
        EXPECT_EQ(ctx->ed().StilNummer, f.style);
        EXPECT_EQ(ctx->ed().BasisTempo, f.tempo) << f.style;
        EXPECT_EQ(ctx->ed().TaktBytes, f.barBytes) << f.style;
        EXPECT_EQ(ctx->ed().SchlagBytes, f.barBytes / 4) << f.style;
    }
}

TEST_F(SongModelTest, ScrollEndFromTheLastSoundingBar) {
    ctx->PlatzierungEinfuegen(0, 0, 6);
    ctx->MixEndeBerechnen();
    EXPECT_EQ(ctx->MixEnde, 0);
    setRow(*ctx, 8, 2, 16);
    ctx->PlatzierungEinfuegen(1, 1536, 8);
    ctx->MixEndeBerechnen();
    EXPECT_EQ(ctx->MixEnde, 16);
    // State 0 makes row 8 absent, so its placement is ignored and the end falls back to 0.
    ctx->library.setLibraryState(8, 0);  // an absent sample does not count
    ctx->MixEndeBerechnen();
    EXPECT_EQ(ctx->MixEnde, 0);
}

TEST_F(SongModelTest, ClearingTracksAndFolders) {
    ctx->PlatzierungEinfuegen(0, 0, 5);
    // Clearing the tracks leaves the mix unchanged in MixGeaendert but flags the drum track as
    // changed.
    ctx->SpurenLeeren();
    EXPECT_EQ(ctx->Spuren[0].Anzahl, 0);
    EXPECT_EQ(ctx->Spuren[0].Slots[0].Pos, -1);
    EXPECT_FALSE(ctx->MixGeaendert);
    EXPECT_TRUE(ctx->DrumSpurGeaendert);

    ctx->TempPfadSetzen("d:\\x\\");
    EXPECT_EQ(ctx->TempOrdner, "d:\\x\\");
    // An empty path falls back to the system temp folder.
    ctx->TempPfadSetzen("");
    EXPECT_EQ(ctx->TempOrdner, sys::tempFolder());
}

TEST_F(SongModelTest, RangesAndKits) {
    EXPECT_EQ(ctx->SampleBereiche[4].Bis, 21500);
    // kitFrom maps a sample number to its kit: 2005 gives 10, 7199 gives 16, 5750 gives -1.
    EXPECT_EQ(ctx->kitFrom(2005), 10);
    EXPECT_EQ(ctx->kitFrom(5750), -1);
    EXPECT_EQ(ctx->kitFrom(7199), 16);
    EXPECT_EQ(ctx->SampleBereiche[17].Von, 0);
}

TEST(LibraryTest, StateCellIsAStableAlignedAddress) {
    Bibliothek b(24600);
    // Row 24600 is the last a Bibliothek of 24600 holds; its state cell keeps its address, so
    // writes through setLibraryState show through a.
    int16_t* a = b.libraryStateAddress(24600);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(int16_t), 0u);
    b.setLibraryState(24600, 99);
    EXPECT_EQ(*a, 99);
    b.Name[3] = "x";
    b.setLibraryState(3, 2);
    b.Datei[3] = "k";
    // deleteRow clears the state and Name but keeps Datei.
    b.deleteRow(3);
    EXPECT_EQ(b.zustand(3), 0);
    EXPECT_EQ(b.Name[3], "");
    EXPECT_EQ(b.Datei[3], "k");
    // A row past the end reads state 0.
    EXPECT_EQ(b.zustand(24601), 0);
}

}  // namespace
}  // namespace yx::song
