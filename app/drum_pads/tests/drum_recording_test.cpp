// The drum recording's quantisation over the song-position mapping, its merge into the
// groove matrix, the recording bar and the drop-pad search.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/core/bound_hooks.h"
#include "app/core/element_ids.h"
#include "app/core/testing/refused_hooks.h"
#include "app/drum_pads/drum_recording.h"
#include "app/drum_pads/tests/drum_fixture.h"

namespace yx::drum_pads::test {
namespace {

using core::Element;
using core::elementNumber;

constexpr int32_t kBar = 302400, kSixteenth = 18900;

TEST(DrumRecording, QuantisesEngineTimeToTheNearestSixteenth) {
    RecordingFixture x;
    struct Case {
        int32_t ms;
        int bar, step;  // bar -1: nothing stored
    };
    for (const Case c : {Case{2, -1, 0}, Case{3, 0, 0}, Case{1662, 0, 15}, Case{1663, 1, 0}}) {
        x.rec.DrumRec(0);
        x.f.engine.agetTime = c.ms;
        x.rec.DrumRec(1);
        SCOPED_TRACE(c.ms);
        if (c.bar < 0) {
            EXPECT_EQ(x.barsWithHits(), 0);
            continue;
        }
        EXPECT_TRUE(x.stepSet(c.bar, 1, c.step));
        EXPECT_EQ(x.barsWithHits(), 1);
        if (c.step == 15) {
            EXPECT_EQ(x.rec.DrumAufnahme(0)[0], -32768);
        }
    }
    // A second hit on a set step changes nothing, step 15 included.
    x.rec.DrumRec(1);
    x.f.engine.agetTime = 1662;
    x.rec.DrumRec(1);
    x.rec.DrumRec(1);
    EXPECT_EQ(x.rec.DrumAufnahme(0)[0], -32768);
    EXPECT_TRUE(x.stepSet(1, 1, 0));
}

TEST(DrumRecording, RecordsOnlyWhileARecordingRunsAndClearsEveryRow) {
    RecordingFixture x;
    x.hitAtBytes(3, 999L * kBar + 5 * kSixteenth);
    EXPECT_TRUE(x.stepSet(999, 3, 5));
    x.rec.DrumRec(0);
    EXPECT_EQ(x.barsWithHits(), 0);
    PlayerInternals::of(x.ab).AufnahmeAktiv = false;
    x.hitAtBytes(3, kBar);
    EXPECT_EQ(x.barsWithHits(), 0);
}

TEST(DrumRecording, LoopRangeMapsEveryPassOntoTheLoopsBars) {
    RecordingFixture x;
    x.ab.setLoopSwitch(true);
    x.ab.setLoopRange(3, 5);  // bars 2..4
    const int64_t loop = 3L * kBar;
    // Bar 3, sixteenth 6, in the fourth pass: as in the first.
    x.hitAtBytes(2, 3 * loop + kBar + 6 * kSixteenth);
    EXPECT_TRUE(x.stepSet(3, 2, 6));
    x.hitAtBytes(4, kBar + 6 * kSixteenth);
    EXPECT_TRUE(x.stepSet(3, 4, 6));
    // Rounding past bar 4's end lands on the loop's first bar.
    x.hitAtBytes(5, 2 * loop - 5 * 882);
    EXPECT_TRUE(x.stepSet(2, 5, 0));
    EXPECT_EQ(x.barsWithHits(), 3);
}

TEST(DrumRecording, WholeSongLoopCountsFromThePassTheTimeLiesIn) {
    RecordingFixture x;
    x.ab.setLoopSwitch(true);
    auto& faden = PlayerInternals::of(x.ab).FadenTabelle;
    const int32_t song = 4 * kBar;
    for (int i = 1; i <= 5; ++i) faden[size_t(i)] = i * song;
    x.hitAtBytes(1, 4L * song + 2 * kBar + 3 * kSixteenth);  // fifth pass
    EXPECT_TRUE(x.stepSet(2, 1, 3));
    x.hitAtBytes(2, 5L * song - 882 * 5);  // past the song's end: bar 0
    EXPECT_TRUE(x.stepSet(0, 2, 0));
    for (int b = 4; b < kRecordedBars; ++b) EXPECT_EQ(x.rec.DrumAufnahme(b), StepRow{}) << b;
}

TEST(DrumRecording, TimeBeyondTheLastBarWritesNothing) {
    RecordingFixture x;
    for (const int64_t bytes : {1000L * kBar, 1000L * kBar + 7 * kSixteenth, 1200L * kBar}) {
        x.hitAtBytes(1, bytes);
        EXPECT_EQ(x.barsWithHits(), 0) << bytes;
    }
    EXPECT_FALSE(x.rowsWith("outside the song's bars").empty());
}

TEST(DrumRecording, MergeMakesGroovesOfTheTouchedBarsAndRedrawsOnce) {
    RecordingFixture x;
    x.hitAtBytes(1, 0 * kBar + 4 * kSixteenth);
    x.hitAtBytes(5, 7L * kBar + 8 * kSixteenth);
    x.f.callLog.clearAll();
    x.rec.DrumRec(17);
    EXPECT_EQ(x.drums.matrix().cell(0, 0), 1 << 4);
    EXPECT_EQ(x.drums.matrix().cell(7, 4), 1 << 8);
    EXPECT_GE(x.drums.matrix().groove(0), song::kDrumFrom);
    EXPECT_GE(x.drums.matrix().groove(7), song::kDrumFrom);
    EXPECT_EQ(x.drums.matrix().groove(1), 0);
    EXPECT_EQ(x.rowsWith("arrangerNew").size(), 1u);
    EXPECT_EQ(x.rowsWith("SampleListeNeu").size(), 1u) << "the list is rebuilt once for both grooves";
    EXPECT_FALSE(x.drums.mergeRunning);
    const auto& drumTrack = x.song.Spuren[size_t(x.song.ed().DrumSpur)];
    EXPECT_EQ(drumTrack.Anzahl, 2);
}

TEST(DrumRecording, AdjacentLoopBarsBothBecomeGrooves) {
    RecordingFixture x;
    x.ab.setLoopSwitch(true);
    x.ab.setLoopRange(3, 4);
    x.hitAtBytes(1, 119070);
    x.hitAtBytes(7, 1614816);
    EXPECT_TRUE(x.stepSet(2, 1, 6));
    EXPECT_TRUE(x.stepSet(3, 7, 5));
    x.rec.DrumRec(17);
    EXPECT_EQ(x.drums.matrix().cell(2, 0), 64);
    EXPECT_EQ(x.drums.matrix().cell(3, 6), 32);
}

TEST(RecordingBar, DrawsPiecesOfTwelveAndResetsOnASmallerPosition) {
    RecordingFixture x;
    x.desk.rects[elementNumber(Element::DrumRow)] = {40, 300, 10, 12};
    x.desk.geometry = {100, 50, 14, 12, 128};
    x.rec.RecZeichne(0, kPadTrack);
    x.rec.RecZeichne(30, kPadTrack);
    EXPECT_EQ(x.rowsWith("recBar"), (std::vector<std::string>{"recBar(2,40,300,12,12)", "recBar(2,52,300,12,12)",
                                                             "recBar(2,64,300,6,12)"}));
    x.rec.RecZeichne(37, kPadTrack);
    EXPECT_EQ(x.rowsWith("recBar").back(), "recBar(2,70,300,7,12)");
    x.rec.RecZeichne(41, 2);
    EXPECT_EQ(x.rowsWith("recBar").back(), "recBar(1,137,78,4,12)");
    x.rec.RecZeichne(5, 2);
    EXPECT_EQ(x.rowsWith("invalidate").back(), "invalidate(100,78,2816,12)");
    x.rec.RecZeichne(8, 2);
    EXPECT_EQ(x.rowsWith("recBar").back(), "recBar(1,105,78,3,12)");
}

// The pads stand in four rows of four: the pad found is the one whose button holds the
// point, in whichever row, and a point between buttons or over the list finds none.
TEST(RecordingBar, DropPadSearchFindsThePadUnderThePointInEveryRow) {
    RecordingFixture x;
    x.desk.geometry.rowHeight = 10;
    x.desk.rects[elementNumber(Element::SoundGroupFirst)] = {0, 500, 20, 20};
    constexpr int32_t kColumns = 4, kLeft = 40, kTop = 100, kPitch = 40, kSize = 30;
    for (int pad = 1; pad <= 16; ++pad)
        x.desk.rects[384 + pad] = {kLeft + (pad - 1) % kColumns * kPitch, kTop + (pad - 1) / kColumns * kPitch, kSize, kSize};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int pad = row * kColumns + column + 1;
            const int32_t left = kLeft + column * kPitch, top = kTop + row * kPitch;
            x.rec.DropPadSuchen(left + kSize / 2, top + kSize / 2);
            EXPECT_EQ(x.rec.dropPad(), pad) << "row " << row << ", column " << column;
            x.rec.DropPadSuchen(left, top + kSize);  // the button's edges belong to it
            EXPECT_EQ(x.rec.dropPad(), pad) << "row " << row << ", column " << column;
            x.rec.DropPadSuchen(left + kSize / 2, top + kSize + 5);  // the gap below it
            EXPECT_EQ(x.rec.dropPad(), 99) << "row " << row << ", column " << column;
        }
    // Beside the pads, and in a pad's column below the limit above the list.
    x.rec.DropPadSuchen(kLeft - 5, kTop + 5);
    EXPECT_EQ(x.rec.dropPad(), 99);
    x.desk.rects[384 + 16].height = 400;
    x.rec.DropPadSuchen(kLeft + 3 * kPitch + 5, 489);
    EXPECT_EQ(x.rec.dropPad(), 16);
    x.rec.DropPadSuchen(kLeft + 3 * kPitch + 5, 490);
    EXPECT_EQ(x.rec.dropPad(), 99);
}

// A drag over the pad page lights the pad under it with the dragged sample's name; moving on
// or leaving restores the pad's own name and look; off the pad page nothing is drawn.
TEST(RecordingBar, PadUnderADragLightsAndIsRestoredWhenLeft) {
    RecordingFixture x;
    x.f.ui.seiten = int32_t(core::PageBit::Pads);
    for (int pad = 1; pad <= 16; ++pad) x.song.PadTabelle[size_t(pad)].Name = "pad " + std::to_string(pad);
    auto name = [&](int pad) { return x.f.drumWidgets.texts["PadNamen/" + std::to_string(pad - 1)]; };
    x.rec.showDropPad(3, "Bass A1");
    EXPECT_EQ(x.rowsWith("active 387"), std::vector<std::string>{"active 387"});
    EXPECT_EQ(name(3), "Bass A1");
    x.rec.showDropPad(3, "Bass A1");
    EXPECT_EQ(x.rowsWith("active 387").size(), 1u) << "no redraw while the pad stays";
    x.rec.showDropPad(4, "Bass A1");
    EXPECT_EQ(x.rowsWith("passive 387").size(), 1u);
    EXPECT_EQ(name(3), "pad 3");
    EXPECT_EQ(name(4), "Bass A1");
    x.rec.showDropPad(99, "");
    EXPECT_EQ(x.rowsWith("passive 388").size(), 1u);
    EXPECT_EQ(name(4), "pad 4");
    x.f.ui.seiten = int32_t(core::PageBit::Main);
    x.f.callLog.clearAll();
    x.rec.showDropPad(5, "Bass A1");
    EXPECT_TRUE(x.rowsWith("388").empty() && x.rowsWith("389").empty());
}

// A composition that forgets one of the drums' neighbours fails when the drums are built,
// naming the member.
TEST(BoundHooks, DrumsRefuseAnEmptyHookByName) {
    using Case = core::testing::RefusalCase<RecordingFixture>;
    const auto drumsWithout = [](void (*empty)(DrumHooks&)) {
        return [empty](RecordingFixture& x) {
            DrumHooks hooks = x.drumHooks.hooks();
            empty(hooks);
            Drums{x.song,
                  x.stores,
                  x.playState,
                  {x.f.engine, x.padEffects, x.f.ui, x.f.songPage, x.f.drumWidgets},
                  hooks,
                  [&x]() -> SongPlayer& { return x.ab; }};
        };
    };
    const Case cases[] = {
        {"DrumHooks.languageText", drumsWithout([](DrumHooks& h) { h.languageText = nullptr; })},
        {"DrumHooks.onPadHit", drumsWithout([](DrumHooks& h) { h.onPadHit = nullptr; })},
        {"DrumHooks.onRecordingEnd", drumsWithout([](DrumHooks& h) { h.onRecordingEnd = nullptr; })},
    };
    core::testing::expectEachRefusedByName(cases);
}

}  // namespace
}  // namespace yx::drum_pads::test
