// The sliders, the pan knobs and the meters over recording fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/core/element_ids.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/tests/fixture.h"
#include "platform/sys/clock.h"

namespace yx::playback::test {
namespace {

using core::Element;
using core::elementNumber;

// Members initialise base first and then in declaration order, so the song, the player and the
// fakes exist before `desk` is built from them; `desk` is declared last for the same reason.
struct ControlsFixture : PlayerFixture {
    explicit ControlsFixture(song::EditionKind art = song::EditionKind::Rilo3)
        : PlayerFixture(art, Cursor::Watched) {}
    // Slider handle 1 on object onr at value v, applied.
    bool slide(int32_t onr, int32_t v) {
        // The fake widgets put handle 1 on object `onr` at `v`, and `SetRegler(1)` then applies
        // that handle; the result is whatever `SetRegler` returns. The tests below show -1 gives
        // false, while handle 77 and a slider with no action still give true.
        f.sliderWidgets.slide(1, onr, v);
        return desk.SetRegler(1);
    }
    bool slide(Element slider, int32_t v) { return slide(elementNumber(slider), v); }
    // The stretch pair starts at the base tempo 140 on both sides; `stretchTempo(…, 140)` below
    // maps slider places against that base.
    core::StretchTempos stretch{140, 140};
    int32_t masterVolume = 6000;
    MixerControls desk{song,
                       ab,
                       stretch,
                       masterVolume,
                       {f.engine, f.endstufe, f.ui, f.songPage, f.sliderWidgets, f.panKnobs, f.sliderRoutines,
                        f.routines, f.screen}};
};

// The table fixes the slider's reach: at base 140 it runs from 120 to 160 BPM, and at base 90 from
// 77 to 103. The rate always scales 44100 by bpm/base, for example 77 / 90 x 44100 = 37730.
TEST(SongTempoSlider, Table) {
    struct Case {
        int32_t v, base, pitch, bpm, rate;
    };
    for (const Case c : {Case{0, 140, 0, 120, 37800}, Case{16384, 140, 6300, 140, 44100},
                         Case{20000, 140, 7560, 144, 45360}, Case{32767, 140, 12600, 160, 50400},
                         Case{0, 90, -70, 77, 37730}, Case{32767, 90, 12670, 103, 50470}}) {
        const SongTempo t = songTempo(c.v, c.base);
        EXPECT_EQ(t.PitchWert, c.pitch) << c.v << " at " << c.base;
        EXPECT_EQ(t.bpm, c.bpm) << c.v << " at " << c.base;
        EXPECT_EQ(t.rate, c.rate) << c.v << " at " << c.base;
    }
    // Only base 140 is swept, at every 97th value, so the closed forms below are checked for that
    // base alone.
    for (int32_t v = 0; v <= 32767; v += 97) {  // every setting lands on a whole tempo's rate
        const SongTempo t = songTempo(v, 140);
        // At base 140 the pitch value is linear in whole BPM, 315 per BPM: 120 gives 0, 140 gives
        // 6300 and 160 gives 12600.
        EXPECT_EQ(t.PitchWert, (t.bpm * 12600 - 1512000) / 40) << v;
        // Multiplying out rather than dividing checks that no rounding is left, for example 45360
        // x 140 = 44100 x 144.
        EXPECT_EQ(int64_t{t.rate} * 140, int64_t{44100} * t.bpm) << v;  // the stage plays the tempo shown
    }
}

TEST(SongTempoSlider, EngineThenStageThenSongAndTheStatusHoldsOneSecond) {
    // The virtual clock starts at 5000, so a one-second status hold must end at 6000.
    sys::VirtualClock clock(5000);
    ControlsFixture s;
    s.f.routines.scratchOn = true;
    ASSERT_TRUE(s.slide(Element::TempoSlider, 20000));
    const auto& z = s.f.callLog.lineList();
    // `index` returns the log's size when a row is absent, so the two size checks below assert
    // that both rows were logged before their order is compared.
    const size_t engine = s.index("ASetPitch(7560)"), stage = s.index("SetPlaybackRate(45360)");
    ASSERT_LT(engine, z.size());
    ASSERT_LT(stage, z.size());
    // The engine gets the pitch before the output stage gets the new rate.
    EXPECT_LT(engine, stage);
    EXPECT_EQ(s.song.Header.Tempo, 144);
    EXPECT_EQ(s.ab.state().PitchWert, 7560);
    EXPECT_EQ(s.rowsWith("Textanzeige(Status"), std::vector<std::string>{"Textanzeige(Status,144<177>)"});
    EXPECT_EQ(s.ab.state().StatusHaltenBis, 6000);
    // With the fake's scratch flag on, the slide must also send exactly one `SetPitchSpeed` row.
    EXPECT_EQ(s.rowsWith("SetPitchSpeed"), std::vector<std::string>{"SetPitchSpeed(1029)"});
}

// Left is slower, right faster, in whole BPM from half to twice the base tempo: every tempo
// of the range has its place, and a click beside the knob (the slider's step) moves one BPM.
TEST(TimeStretchSliders, RunFromHalfToTwiceTheBaseTempoInOneBpmSteps) {
    struct Row {
        int32_t base, slowest, fastest;
    };
    // Half of an odd base rounds down: base 125 reaches from 62 to 250.
    for (const Row r : {Row{140, 70, 280}, Row{90, 45, 180}, Row{125, 62, 250}}) {
        SCOPED_TRACE(r.base);
        EXPECT_EQ(stretchTempo(0, r.base), r.slowest) << "the left end";
        EXPECT_EQ(stretchTempo(32767, r.base), r.fastest) << "the right end";
        // Each step of one slider unit may raise the tempo by at most one BPM and never lower it,
        // so the range has no gaps and no backward steps.
        int32_t last = stretchTempo(0, r.base);
        std::set<int32_t> reached{last};
        for (int32_t v = 1; v <= 32767; ++v) {
            const int32_t t = stretchTempo(v, r.base);
            ASSERT_TRUE(t == last || t == last + 1) << "value " << v << ": " << last << " then " << t;
            reached.insert(t);
            last = t;
        }
        // At base 140 that is 211 distinct tempos, 70 through 280.
        EXPECT_EQ(reached.size(), size_t(r.fastest - r.slowest + 1)) << "every whole tempo has a place";
        // From each tempo's own place one step to the right is the next tempo.
        const int32_t step = core::stretchSliderStep(r.base);
        for (int32_t t = r.slowest; t <= r.fastest; ++t) {
            // `stretchSliderValue` gives a tempo's own place, which must map back to that tempo;
            // one `stretchSliderStep` either way, clamped to 0..32767, must reach the neighbouring
            // tempo.
            const int32_t v = core::stretchSliderValue(t, r.base);
            ASSERT_EQ(stretchTempo(v, r.base), t);
            if (t < r.fastest) {
                ASSERT_EQ(stretchTempo(std::min(v + step, 32767), r.base), t + 1) << t;
            }
            if (t > r.slowest) {
                ASSERT_EQ(stretchTempo(std::max(v - step, 0), r.base), t - 1) << t;
            }
        }
    }
    const struct Place {
        int32_t v, tempo;
    } places[] = {{0, 70}, {7802, 120}, {9049, 128}, {10922, 140}, {32767, 280}};
    for (const Place p : places) EXPECT_EQ(stretchTempo(p.v, 140), p.tempo) << p.v;

    ControlsFixture s;
    s.slide(Element::StretchSourceSlider, 0);
    s.f.sliderRoutines.stretching = true;
    // 9100 lies between the places of 128 and 129. The tempo taken is 128, and the slider widget
    // is written back to 128's own place.
    s.slide(Element::StretchTargetSlider, 9100);  // between 128 and 129: the knob rests on 128
    EXPECT_EQ(s.stretch.SourceBPM, 70);
    EXPECT_EQ(s.stretch.ZielBPM, 128);
    EXPECT_EQ(s.f.sliderWidgets.sliders[elementNumber(Element::StretchTargetSlider)], core::stretchSliderValue(128, 140));
    EXPECT_EQ(s.rowsWith("StretchPlay"), std::vector<std::string>{"StretchPlay(alt)"});
    EXPECT_EQ(s.rowsWith("StretchRegler").back(), "REffekt(StretchRegler,8960)");
}

TEST(PadSliders, PitchAndVolumeMarkThePadOnlyWhenTheyChange) {
    // The zero semitone ends at 17066, and 17067 is already +1, so the 25 steps are not centred on
    // the slider's midpoint.
    EXPECT_EQ(padSemitones(0), -12);
    EXPECT_EQ(padSemitones(17066), 0);
    EXPECT_EQ(padSemitones(17067), 1);
    EXPECT_EQ(padSemitones(32767), 12);
    ControlsFixture s;
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Pads);
    song::Pad& pad3 = s.song.PadTabelle[3];
    // -1 marks the pad so the test can see a change reset it to 0.
    pad3.Gerendert = -1;
    // The third slider, offset 2, edits `PadTabelle[3]`, and its `RDrum` row names index 2.
    const int32_t pitch3 = elementNumber(Element::PadPitchSliderFirst) + 2;
    const int32_t volume3 = elementNumber(Element::PadVolumeFirst) + 2;
    s.slide(pitch3, 32767);
    EXPECT_EQ(pad3.Pitch, 12);
    EXPECT_EQ(pad3.Gerendert, 0);
    EXPECT_EQ(s.f.sliderWidgets.texts["PadPitch/2"], "12");
    EXPECT_EQ(s.rowsWith("DrumPitch"), std::vector<std::string>{"RDrum(DrumPitch,12,2)"});

    pad3.Gerendert = -1;
    s.f.callLog.clearAll();
    // Sliding to the pad's current pitch or volume counts as no change: the mark stays -1 and no
    // `RDrum` goes out.
    s.slide(pitch3, 32767);  // unchanged
    s.slide(volume3, pad3.Volume);
    EXPECT_EQ(pad3.Gerendert, -1);
    EXPECT_TRUE(s.rowsWith("RDrum").empty());
    s.slide(volume3, 1234);
    EXPECT_EQ(pad3.Volume, 1234);
    EXPECT_EQ(pad3.Gerendert, 0);
    EXPECT_EQ(s.rowsWith("RDrum"), std::vector<std::string>{"RDrum(DrumVolume,1234,2)"});
}

TEST(MixerSliders, ScrollOffsetAndChannelsStayInsideTheTrackTable) {
    ControlsFixture s;
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Mixer);
    // The scroll's top value gives offset 24, and the first mixer label counts from 1, so it shows
    // 25.
    s.slide(Element::MixerScroll, 32767);
    EXPECT_EQ(s.desk.mixerOffset, 24);
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNummixer/0"], "25");
    s.f.callLog.clearAll();
    for (int32_t onr = elementNumber(Element::MixerVolumeFirst); onr <= elementNumber(Element::MixerVolumeLast); ++onr)
        s.slide(onr, 777);  // channels 24..55 of a 33-entry table
    for (int32_t ch = 24; ch <= 32; ++ch) EXPECT_EQ(s.song.Header.Lautstaerke[size_t(ch)], 777) << ch;
    EXPECT_EQ(s.rowsWith("RWaveParam").size(), 9u);
    EXPECT_EQ(s.rowsWith("RWaveParam").back(), "RWaveParam(92,777)");

    // A negative handle is refused. An existing slider with no action, and a handle naming no
    // slider, are still accepted but send nothing.
    EXPECT_FALSE(s.desk.SetRegler(-1));
    s.f.callLog.clearAll();
    EXPECT_TRUE(s.slide(5, 100));  // no action
    EXPECT_TRUE(s.desk.SetRegler(77));  // a handle naming no slider
    EXPECT_EQ(s.rowsWith("RWaveParam").size() + s.rowsWith("RDrum").size(), 0u);
}

// The arranger's track slider asks for the new offset, which the view takes on its next
// housekeeping step (the fake's view keeps the old one): the numbers beside the tracks show
// the new offset at once, never the one the view had.
TEST(MixerSliders, TheTrackSliderNumbersTheTracksFromTheOffsetItAsksFor) {
    ControlsFixture s;
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Main);
    // The track slider is inverted: its top value 32767 is offset 0. The labels show the asked
    // offset plus 1 through 16 at once, even though the fake view still reports the old offset.
    s.slide(Element::TrackSlider, 16384);  // half way down 16 rows
    EXPECT_EQ(s.rowsWith("trackOffset"), std::vector<std::string>{"trackOffset(8)"});
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNum/0"], "9");
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNum/15"], "24");
    s.f.songPage.trackOffsetNow = 8;  // the view has taken it
    s.slide(Element::TrackSlider, 32767);      // back to the top
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNum/0"], "1");
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNum/15"], "16");
}

TEST(MixerSliders, MasterRecordInputAndTheQuickSlider) {
    ControlsFixture s;
    s.slide(Element::MasterVolume, 30000);
    s.slide(Element::InputLevel, 1200);
    EXPECT_EQ(s.desk.Hauptlautstaerke, 30000);
    EXPECT_EQ(s.rowsWith("ALautSet"), std::vector<std::string>{"ALautSet(30000)"});
    EXPECT_EQ(s.rowsWith("ARecInput"), std::vector<std::string>{"ARecInput(1200)"});
    // One `ReglerClose` row per slide.
    EXPECT_EQ(s.rowsWith("ReglerClose").size(), 2u);  // each closes the quick slider first
    s.f.callLog.clearAll();
    // While the quick slider is open, the master slider drives `SESetVolume` instead of
    // `ALautSet`.
    s.f.sliderRoutines.quickSlider = 1;
    s.slide(Element::MasterVolume, 100);
    EXPECT_EQ(s.rowsWith("SESetVolume"), std::vector<std::string>{"SESetVolume(100)"});
    EXPECT_TRUE(s.rowsWith("ALautSet").empty());
}

// A slider a feature handles: its handler gets the value (cut to the slider's range) and the
// slider's element keeps it; once the feature has gone, the slider does nothing.
TEST(MixerSliders, AFeaturesSliderReachesItsHandlerWhileItIsPlugged) {
    ControlsFixture s;
    const int32_t onr = elementNumber(Element::VisualiserPace);
    std::vector<int32_t> moves;
    {
        const core::Connection plugged = s.f.sliderRoutines.plugged.plug(onr, [&](int32_t v) { moves.push_back(v); });
        EXPECT_TRUE(s.slide(onr, 12000));
        EXPECT_TRUE(s.slide(onr, 40000));
        // The handler gets 40000 cut to `kSliderMax`, while the element's stored state keeps the
        // raw 40000.
        EXPECT_EQ(moves, (std::vector<int32_t>{12000, kSliderMax}));
        EXPECT_EQ(s.f.sliderWidgets.states[onr], 40000);
    }
    // The connection has left scope, so the slide is still accepted but no longer reaches the
    // handler.
    EXPECT_TRUE(s.slide(onr, 500));
    EXPECT_EQ(moves.size(), 2u);
    // The plug serves only its own element.
    const core::Connection other = s.f.sliderRoutines.plugged.plug(onr, [&](int32_t v) { moves.push_back(v); });
    // A plug on `onr` is not called for another element; the master volume still takes its own
    // path.
    s.slide(Element::MasterVolume, 30000);
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_EQ(s.desk.Hauptlautstaerke, 30000);
}

TEST(DrumBus, ForwardIsTheInverseOfTheReverseMapping) {
    EXPECT_EQ(drumBusVolume(26214), 16384);
    EXPECT_EQ(drumBusVolume(0), 0);
    EXPECT_EQ(drumBusVolume(32767), 32767);
    EXPECT_EQ(drumBusSlider(16384), 26214);
    EXPECT_EQ(drumBusSlider(32767), 32767);
    // Showing the pad page writes the slider back from the volume; the volume must not drift.
    for (int32_t v = 0; v <= 32767; ++v) {
        const int32_t volume = drumBusVolume(v);
        // Every slider value must survive volume, then slider, then volume unchanged, since
        // showing the pad page writes the slider back from the volume.
        ASSERT_EQ(drumBusVolume(drumBusSlider(volume)), volume) << v;
    }
    ControlsFixture s;
    s.slide(Element::MixerDrumVolume, 26214);
    EXPECT_EQ(s.song.Drums.DrumVolume, 16384);
    // The pad page's drum slider is written with 16383, not with the mixer's 26214.
    EXPECT_EQ(s.f.sliderWidgets.sliders[elementNumber(Element::PadDrumVolume)], 16383);
    EXPECT_EQ(s.rowsWith("DVolume"), std::vector<std::string>{"RDrum(DVolume,16384,0)"});
}

TEST(PanKnobs, MovesStoreThePanAndReachTheTwin) {
    ControlsFixture s;
    // The pan floor is 2, not 0; 1.0 gives 255, and 0.75 gives 191.
    s.desk.ValueChanged(3, 0.0);
    EXPECT_EQ(s.song.Header.Pan[3], 2);
    EXPECT_EQ(s.rowsWith("AMitte"), std::vector<std::string>{"AMitte(3,2)"});
    s.desk.ValueChanged(3, 1.0);
    EXPECT_EQ(s.song.Header.Pan[3], 255);

    // The mixer twin moves only while shown.
    s.desk.PanReglerAufbauen("main ja");
    s.desk.PanReglerAufbauen("mixer ja");
    // Main knob 4 mirrors to mixer knob 21 (17 + 4) only while the mixer page is shown; mixer knob
    // 22 mirrors back to main knob 5 and `Pan[5]`.
    s.desk.ValueChanged(4, 0.25);
    EXPECT_NE(s.f.panKnobs.knobs[21].value, 0.25);
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Mixer);
    s.desk.ValueChanged(4, 0.25);
    EXPECT_EQ(s.f.panKnobs.knobs[21].value, 0.25);
    s.desk.ValueChanged(17 + 5, 0.75);  // and back
    EXPECT_EQ(s.f.panKnobs.knobs[5].value, 0.75);
    EXPECT_EQ(s.song.Header.Pan[5], 191);

    s.f.callLog.clearAll();
    // Knob 16 sets the drum bus pan, knobs 49 and 64 set pads 1 and 16 (`RDrum` indices 0 and 15),
    // and knobs 65 and -1 send nothing.
    s.desk.ValueChanged(16, 0.5);
    s.desk.ValueChanged(49, 0.5);
    s.desk.ValueChanged(64, 1.0);
    s.desk.ValueChanged(65, 1.0);
    s.desk.ValueChanged(-1, 1.0);
    EXPECT_EQ(s.rowsWith("RDrum"), (std::vector<std::string>{"RDrum(DrumPan,128,0)", "RDrum(LautSprecher,128,0)",
                                                            "RDrum(LautSprecher,255,15)"}));
    EXPECT_EQ(s.song.PadTabelle[16].Pan, 255);

    s.desk.mixerOffset = 24;
    s.f.callLog.clearAll();
    // Knob 48 at offset 24 addresses channel 24 + 48 - 17 = 55, past the 33-entry table, so no
    // `AMitte` goes out.
    s.desk.ValueChanged(48, 0.5);  // channel 55: beyond the table
    EXPECT_TRUE(s.rowsWith("AMitte").empty());
}

TEST(PanKnobs, GroupsAreBuiltOnceThenShownAndHidden) {
    ControlsFixture s;
    // Hiding mixer knobs that were never built must not touch the log.
    s.desk.PanReglerAufbauen("mixer nein");  // before the mixer knobs exist: nothing
    EXPECT_TRUE(s.f.callLog.lineList().empty());
    s.desk.PanReglerAufbauen("main ja");
    EXPECT_EQ(s.rowsWith("LoadBitmap"), (std::vector<std::string>{"LoadBitmap(0,c:\\pics\\yaxo31g.,61)",
                                                                 "LoadBitmap(1,c:\\pics\\yaxo30g.,61)"}));
    EXPECT_EQ(s.rowsWith("create(").size(), 16u);
    for (int32_t i = 0; i <= 16; ++i) {
        const auto& k = s.f.panKnobs.knobs[i];
        EXPECT_EQ(k.members, (std::vector<int>{5, 3, 1})) << i;
        EXPECT_EQ(k.value, 0.5);
        EXPECT_TRUE(k.visible);
        EXPECT_EQ(k.left, 176 + 2 * i);
        EXPECT_EQ(k.width, 32);  // YxpB's frame
        EXPECT_EQ(k.pixels, 0x1000);  // the default edition shows YxpB's pictures
    }
    s.desk.PanReglerAufbauen("main nein");
    EXPECT_FALSE(s.f.panKnobs.knobs[16].visible);
    s.f.callLog.clearAll();
    // A second "main ja" only shows the existing knobs again: no bitmap loads and no creates.
    s.desk.PanReglerAufbauen("main ja");
    EXPECT_TRUE(s.f.callLog.lineList().empty());
    EXPECT_TRUE(s.f.panKnobs.knobs[16].visible);

    // The special edition shows no main knobs and builds none.
    ControlsFixture sp(song::EditionKind::Special);
    sp.desk.PanReglerAufbauen("main ja");
    EXPECT_FALSE(sp.f.panKnobs.knobs[0].visible);
    EXPECT_TRUE(sp.rowsWith("create(").empty());
    // The special edition's mixer strips are speaker switches: its mixer shows no knob, so
    // none can stay over the next overlay either.
    sp.desk.PanReglerAufbauen("mixer ja");
    EXPECT_TRUE(sp.rowsWith("create(").empty());
    for (int32_t i = 17; i <= 48; ++i) EXPECT_FALSE(sp.f.panKnobs.knobs[i].visible) << i;
    sp.desk.PanReglerAufbauen("mixer nein");
    for (int32_t i = 17; i <= 48; ++i) EXPECT_FALSE(sp.f.panKnobs.knobs[i].visible) << i;
}

TEST(MixerLoad, SpeakersPadsAndEffectLeds) {
    ControlsFixture sp(song::EditionKind::Special);
    sp.song.Header.Pan[0] = 0;
    sp.song.Header.Pan[1] = 255;
    sp.song.Header.Pan[2] = 128;
    sp.desk.MixerReglerSetzen();
    // Left and right speaker of a track: "lr".
    const auto speakers = [&](int32_t left, int32_t right) {
        return std::to_string(sp.f.ui.elementState(left)) + std::to_string(sp.f.ui.elementState(right));
    };
    // Pan 0 lights only the left speaker, 255 only the right, and 128 both.
    EXPECT_EQ(speakers(970, 987), "10");
    EXPECT_EQ(speakers(971, 988), "01");
    EXPECT_EQ(speakers(972, 989), "11");
    EXPECT_EQ(speakers(1051, 1067), "10");

    ControlsFixture s;
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Mixer);
    s.desk.PanReglerAufbauen("drum ja");
    s.song.PadTabelle[1].Pan = 1;
    s.song.PadTabelle[2].Pan = 40;
    s.f.sliderRoutines.parameters["FX_1"] = "1";
    s.desk.MixerReglerSetzen();
    // A stored pad pan of 1 is replaced by 128, and knob 49 shows 128 / 255, while pad 2's pan of
    // 40 goes to the engine unchanged as index 1.
    EXPECT_EQ(s.song.PadTabelle[1].Pan, 128);
    EXPECT_EQ(s.f.panKnobs.knobs[49].value, 128 / 255.0);
    EXPECT_FALSE(s.rowsWith("RDrum(LautSprecher,40,1)").empty());
    // Parameter `FX_1` set to "1" lights the second pad effect LED and leaves the first off.
    EXPECT_EQ(s.f.sliderWidgets.states[elementNumber(Element::PadFxFirst) + 1], 1);
    EXPECT_EQ(s.f.sliderWidgets.states[elementNumber(Element::PadFxFirst)], 0);
}

TEST(Meters, PadMixerAndEffectLevels) {
    ControlsFixture s;
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Pads) | core::pageBitNumber(core::PageBit::Effect);
    s.song.Drums.DrumVolume = 16384;
    s.f.engine.padLevel = 40000;
    s.f.engine.playerPeak = -32768;
    s.desk.VolBars();
    EXPECT_EQ(s.f.screen.bars[1049], 16380);
    // Meter bars never fall below 1; with no effect preview the preview bar shows 1.
    EXPECT_EQ(s.f.screen.bars[1104], 1);  // no effect preview
    EXPECT_EQ(s.rowsWith("invalidate"), (std::vector<std::string>{"invalidate(1049)", "invalidate(1104)"}));
    PlayerInternals::of(s.ab).EffektVorhoeren = true;
    s.f.engine.padLevel = 0;
    s.desk.VolBars();
    EXPECT_EQ(s.f.screen.bars[1049], 1);
    // With the preview on, a player peak of -32768 shows as the bar's top, 32767.
    EXPECT_EQ(s.f.screen.bars[1104], 32767);

    s.f.ui.recordVu = true;
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Mixer);
    s.f.callLog.clearAll();
    s.desk.VolBars();
    // With the record VU on the mixer page, the meter row carries 1 / 32767, the floor of 1 scaled
    // to 0..1.
    EXPECT_EQ(s.rowsWith("ZeigeVU"), std::vector<std::string>{"ZeigeVU(1252," + std::to_string(1 / 32767.0) + ")"});
}

TEST(TrackNumbers, FollowTheOffsetsAndSkipTheRilo4MixerSlots) {
    ControlsFixture s;
    s.f.ui.seiten = core::pageBitNumber(core::PageBit::Main) | core::pageBitNumber(core::PageBit::Mixer);
    s.f.songPage.trackOffsetNow = 5;
    s.desk.mixerOffset = 3;
    s.desk.SpurNummernZeigen();
    // The main labels count from the view's offset 5 (6..21), and the mixer labels from the mixer
    // offset 3, so label 31 shows 35.
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNum/0"], "6");
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNum/15"], "21");
    EXPECT_EQ(s.f.sliderWidgets.texts["SpurNummixer/31"], "35");

    ControlsFixture r(song::EditionKind::Rilo4);
    r.f.ui.seiten = core::pageBitNumber(core::PageBit::Mixer);
    r.desk.SpurNummernZeigen();
    // In the Rilo4 edition the mixer labels stop at slot 23, and slot 24 is never written.
    EXPECT_EQ(r.f.sliderWidgets.texts["SpurNummixer/23"], "24");
    EXPECT_EQ(r.f.sliderWidgets.texts.count("SpurNummixer/24"), 0u);
}

}  // namespace
}  // namespace yx::playback::test
