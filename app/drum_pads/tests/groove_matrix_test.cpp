// The groove matrix: rebuilt from the drum track, edited bar by bar into groove entries and
// drum-track placements, loop play from the matrix page, and the pad page's display.
#include <gtest/gtest.h>

#include "app/drum_pads/tests/drum_fixture.h"
#include "app/playback/mixer_controls.h"

namespace yx::drum_pads::test {
namespace {

namespace E = drum_elements;

// Adds four demo grooves to the drum fixture, library entries 7200 to 7203, and a current mix file
// whose base name, "Song1", the edit test expects newly made grooves to be named after.
struct GrooveFixture : DrumFixture {
    GrooveFixture() {
        // The demo grooves: 7200.. with a pattern each.
        for (int32_t g = 7200; g < 7204; ++g) groove(g, int16_t(g - 7199));
        song.currentMixFile = "c:\\mix\\Song1.mix";
    }
    // Writes library entry n as a one-bar groove with group 11 and state 10, then fills its 16
    // cells with seed * 16 + c. Seed 2, for example, gives cells 32..47, so no two seeds share a
    // cell.
    void groove(int32_t n, int16_t seed) {
        auto& b = song.library;
        b.Name[size_t(n)] = "Demo";
        b.Name2[size_t(n)] = std::to_string(seed);
        b.Gruppe[size_t(n)] = 11;
        b.Takte[size_t(n)] = 1;
        b.setLibraryState(n, 10);
        // GrooveZellen is indexed from 7200, so n must be 7200 or more.
        for (int c = 0; c < 16; ++c) song.GrooveZellen[size_t(n - 7200)][size_t(c)] = int16_t(seed * 16 + c);
    }
    int32_t drum() const { return song.ed().DrumSpur; }
    // The ASSERT_GE is fatal, but in this helper a failed insert returns only from place, not from
    // the calling test.
    void place(int32_t tick, int32_t n) { ASSERT_GE(song.PlatzierungEinfuegen(drum(), tick, n), 0); }
    // Lists the drum track's occupied slots, up to Anzahl, as (tick, sample number) pairs in slot
    // order.
    std::vector<std::pair<int32_t, int32_t>> placements() const {
        std::vector<std::pair<int32_t, int32_t>> r;
        const auto& s = song.Spuren[size_t(drum())];
        for (int32_t i = 0; i < s.Anzahl; ++i) r.emplace_back(s.Slots[size_t(i)].Pos, s.Slots[size_t(i)].SampleNr);
        return r;
    }
    StepRow cells(int32_t g) const { return song.GrooveZellen[size_t(g - 7200)]; }
};

TEST(GrooveMatrixTest, ReadDrumSpurSpreadsTheGroovesAndKeepsHandSetBars) {
    GrooveFixture d;
    auto& m = d.drums.matrix();
    // Bar 3 gets groove 7203's steps although no placement names it, so the read has to clear it.
    m.setSteps(3, d.cells(7203));  // a groove bar no placement names any more
    m.setCell(3, kGrooveCell, 7203);
    m.setCell(5, 0, 0x55);  // set by hand
    // Bar 900 lies outside the drum range, so the read clears its groove.
    m.setCell(900, kGrooveCell, 7201);
    d.place(104, 7200);  // three quarters into bar 0: bar 1
    d.place(6 * 128, 7202);
    // Sample 5 is not a groove, so this slot must be skipped with one "outside the drum range" row
    // and leave bar 8 empty.
    d.song.Spuren[size_t(d.drum())].Slots[2] = {8 * 128, 5, 0, 0, 0, 0};  // a damaged mix
    // Raises Anzahl so the read counts the damaged slot.
    ++d.song.Spuren[size_t(d.drum())].Anzahl;
    d.song.DrumSpurGeaendert = true;

    d.drums.ReadDrumSpur();

    EXPECT_EQ(m.steps(1), d.cells(7200));
    EXPECT_EQ(m.groove(1), 7200);
    EXPECT_EQ(m.steps(6), d.cells(7202));
    EXPECT_EQ(m.steps(3), StepRow{});
    EXPECT_EQ(m.groove(3), 0);
    EXPECT_EQ(m.cell(5, 0), 0x55);
    EXPECT_EQ(m.groove(900), 0);
    EXPECT_EQ(m.steps(8), StepRow{});
    EXPECT_EQ(d.rowsWith("outside the drum range").size(), 1u);
    EXPECT_FALSE(d.song.DrumSpurGeaendert);
}

TEST(GrooveMatrixTest, EditedBarsBecomeGrooveEntriesAndPlacements) {
    GrooveFixture d;
    auto& m = d.drums.matrix();
    auto& lib = d.song.library;
    auto& leds = d.f.drumWidgets;
    d.f.ui.seiten = int32_t(core::PageBit::Matrix);

    // A new pattern in a bar set by hand becomes "Song1"/"1" at t x 128.
    leds.light(0, 0);
    // Bar 2 had only hand-set steps, so the lit LED makes a new groove in the first free entry,
    // 7204, right after the demos.
    d.drums.GetTaktLeds(2, 0);
    EXPECT_EQ(m.groove(2), 7204);
    EXPECT_EQ(lib.zustand(7204), 10);
    EXPECT_EQ(lib.Gruppe[7204], 11);
    EXPECT_EQ(lib.Name[7204], "Song1");
    EXPECT_EQ(lib.Name2[7204], "1");
    // light(0, 0) sets bit 0 of cell 0, so the cell holds 1.
    EXPECT_EQ(d.cells(7204)[0], 1);
    EXPECT_TRUE(d.song.BibliothekGeaendert);
    leds.light(1, 5);
    d.drums.GetTaktLeds(3, 0);
    // The second groove under the same mix name is numbered "2". Its placement sits at 3 * 128,
    // one bar being 128 ticks.
    EXPECT_EQ(lib.Name2[7205], "2");
    EXPECT_EQ(d.placements(), (std::vector<std::pair<int32_t, int32_t>>{{256, 7204}, {384, 7205}}));

    // Without a mix name: "Groove".
    d.song.currentMixFile.clear();
    leds.light(2, 2);
    d.drums.GetTaktLeds(4, 0);
    EXPECT_EQ(lib.Name[7206], "Groove");
    EXPECT_EQ(lib.Name2[7206], "1");

    // A groove two bars use is forked for the edited bar only.
    d.place(10 * 128, 7201);
    d.place(11 * 128, 7201);
    d.drums.ReadDrumSpur();
    // The LEDs start as 7201's cells, so the fork differs from 7201 only in the step lit below.
    leds.leds = d.cells(7201);
    leds.light(15, 15);
    const StepRow before = d.cells(7201);
    d.drums.GetTaktLeds(11, 0);
    EXPECT_EQ(m.groove(11), 7207);
    EXPECT_EQ(m.groove(10), 7201);
    EXPECT_EQ(d.cells(7201), before);
    // Bit 15 is the int16's sign bit, 0x8000, hence the cast.
    EXPECT_EQ(d.cells(7207)[15], int16_t(before[15] | int16_t(0x8000)));
    EXPECT_EQ(d.placements().back(), (std::pair<int32_t, int32_t>{11 * 128, 7207}));

    // A groove used once is rewritten in place, and the bar keeps it.
    leds.light(3, 3);
    d.drums.GetTaktLeds(11, 0);
    EXPECT_EQ(m.groove(11), 7207);
    EXPECT_EQ(d.cells(7207), leds.leds);
    EXPECT_EQ(lib.zustand(7208), 0);

    // Clearing every LED deletes the placement.
    leds.leds = {};
    d.drums.GetTaktLeds(11, 0);
    EXPECT_EQ(m.groove(11), 0);
    EXPECT_EQ(d.placements().back(), (std::pair<int32_t, int32_t>{10 * 128, 7201}));
}

TEST(GrooveMatrixTest, AFullGrooveRangeChangesNothingAndSaysSo) {
    GrooveFixture d;
    auto& m = d.drums.matrix();
    auto& lib = d.song.library;
    // Fills every groove entry from 7204 to kDrumTo, so no free groove entry is left.
    for (int32_t g = 7204; g <= song::kDrumTo; ++g) lib.setLibraryState(g, 10);
    lib.Name[10199] = "last groove";
    // A user sample next to the range must survive the failed search unchanged.
    lib.Name[10200] = "user sample";
    lib.setLibraryState(10200, 99);
    // Seed 7 gives 7201 cells unlike the other demos.
    d.groove(7201, 7);
    d.place(10 * 128, 7201);
    d.place(11 * 128, 7201);
    d.drums.ReadDrumSpur();
    const auto grooves = d.song.GrooveZellen;
    const auto placed = d.placements();
    // Cleared so the test can show that a refused edit does not mark the library as changed.
    d.song.BibliothekGeaendert = false;
    d.f.ui.seiten = int32_t(core::PageBit::Matrix);

    d.f.drumWidgets.light(0, 0);
    d.drums.GetTaktLeds(2, 0);  // a new pattern in a hand-set bar
    EXPECT_EQ(m.groove(2), 0);
    EXPECT_EQ(m.cell(2, 0), 1) << "the bar keeps its steps, set by hand";

    d.f.drumWidgets.leds = d.cells(7201);
    d.f.drumWidgets.light(4, 15);
    d.drums.GetTaktLeds(11, 0);  // an edit of a shared groove
    EXPECT_EQ(m.steps(11), d.cells(7201)) << "the bar gets its groove's cells back";
    EXPECT_EQ(d.f.drumWidgets.leds, d.cells(7201));
    EXPECT_EQ(m.groove(11), 7201);

    EXPECT_EQ(d.song.GrooveZellen, grooves);
    EXPECT_EQ(d.placements(), placed);
    EXPECT_EQ(lib.Name[10199], "last groove");
    EXPECT_EQ(lib.Name[10200], "user sample");
    EXPECT_EQ(lib.zustand(10200), 99);
    EXPECT_FALSE(d.song.BibliothekGeaendert);
    // Each of the two refused edits writes one status text and one log row.
    EXPECT_EQ(d.rowsWith("Textanzeige(Status,No free groove slot left)").size(), 2u);
    EXPECT_EQ(d.rowsWith("no free groove entry").size(), 2u);
}

TEST(GrooveMatrixTest, LoopPlayFromTheMatrixPage) {
    GrooveFixture d;
    d.f.ui.seiten = int32_t(core::PageBit::Matrix);
    d.playState.Spielt = PlayState::Playing;
    // Starting matrix play while the song plays stops it first, then runs the engine's drums with
    // loop set to 1.
    d.drums.PlayMatrix();
    EXPECT_EQ(d.rowsWith("StopUndExport(Normal)").size(), 1u) << "the song stops";
    EXPECT_TRUE(d.f.engine.drums.running);
    EXPECT_EQ(d.f.engine.drums.loop, 1);
    EXPECT_EQ(d.f.ui.elements[core::elementNumber(core::Element::MatrixLoopPlay)], 1);
    EXPECT_TRUE(d.ab.state().DrumRunning);

    // The groove preview: on the matrix page, loop play on, a groove selected.
    EXPECT_TRUE(d.drums.DrumDoppelTest(7200));
    EXPECT_FALSE(d.drums.DrumDoppelTest(2003));
    d.f.ui.elements[core::elementNumber(core::Element::MatrixLoopPlay)] = 0;
    EXPECT_FALSE(d.drums.DrumDoppelTest(7200));
    d.f.ui.elements[core::elementNumber(core::Element::MatrixLoopPlay)] = 1;
    d.f.ui.seiten = int32_t(core::PageBit::Main);
    EXPECT_FALSE(d.drums.DrumDoppelTest(7200));
}

TEST(GrooveMatrixTest, ThePadPageShowsThePads) {
    GrooveFixture d;
    d.f.ui.seiten = int32_t(core::PageBit::Pads) | int32_t(core::PageBit::Mixer);
    const int16_t pitches[] = {-12, 0, 12};
    for (int pad = 1; pad <= 3; ++pad) d.song.PadTabelle[size_t(pad)].Pitch = pitches[pad - 1];
    d.song.PadTabelle[2].Reverse = 1;
    d.song.PadTabelle[2].Pan = 255;
    d.song.Drums.DrumVolume = 16384;
    d.drums.ZeigeDrums();
    auto& w = d.f.drumWidgets;
    // Pitches -12, 0 and 12 land on 0, 16384 and 32767, the ends and middle of the slider's range.
    EXPECT_EQ(w.sliders[557], 0);
    EXPECT_EQ(w.sliders[558], 16384);
    EXPECT_EQ(w.sliders[559], 32767);
    // No slider from 1112 to 1127 is written.
    for (int pad = 1; pad <= 16; ++pad) EXPECT_EQ(w.sliders.count(1111 + pad), 0u);
    EXPECT_EQ(w.sliders[845], 26214);
    EXPECT_EQ(w.knobs[1050], (std::pair<int32_t, int32_t>{16384, 16383}));
    EXPECT_EQ(d.f.ui.elements[574], 1);
    // Pad 2's pan of 255 reads as 1.0 on its knob.
    EXPECT_DOUBLE_EQ(w.panKnobs[50], 1.0);
    EXPECT_EQ(w.texts["PadPitch/2"], "12");
    // The bus slider's two ends map onto themselves.
    EXPECT_EQ(drumBusSlider(32767), 32767);
    EXPECT_EQ(drumBusSlider(0), 0);
}

}  // namespace
}  // namespace yx::drum_pads::test
