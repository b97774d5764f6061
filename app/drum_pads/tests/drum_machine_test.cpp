// The drum machine's start, preload and stop by edition, mode and page, read from the fake
// engine's resulting drum state.
#include <gtest/gtest.h>

#include "app/drum_pads/tests/drum_fixture.h"

namespace yx::drum_pads::test {
namespace {

namespace E = drum_elements;

// Normal and Preview both go through DrumPlay with the row's mode string; they differ only in the
// mode ("DoPPel" for the preview row) and in what the row expects. Preload calls DrumPreload,
// which takes no mode.
enum class Call { Normal, Preview, Preload };

// One row of the table: the setup first (edition, entry point, mode, page bits put into ui.seiten,
// Metronome element value), then the fake engine's expected drum state.
struct MachineCase {
    const char* what;
    song::EditionKind edition;
    Call call;
    const char* mode;
    int32_t page;
    int16_t metronome;
    // The expected drum state.
    bool running, preview, preloaded, metronomeOn, muted, padsRendered;
    // Compared with the fake engine's fields of the same names; every row where the machine never
    // starts expects 0 for all four.
    intptr_t loop, firstBar, busVolume, pan;
};

TEST(DrumMachineTest, StartPreloadAndStopByEditionModeAndPage) {
    // v is written as the song's drum volume and expected as the bus volume in the plain and
    // preload rows; trackPan is written to every track and expected as the engine pan only in the
    // two plain rows.
    const intptr_t v = 9000, trackPan = 90;
    // Vimsa and special never start and come out muted. The matrix page (32) gives pan 128. The
    // preview gives bus 16383 and pan 128. Preload gives loop 0 and pan 0. Preload on Vimsa
    // changes nothing, not even the hand-over.
    const MachineCase cases[] = {
        {"Vimsa", song::EditionKind::Vimsa, Call::Normal, "normal", 1, 1, false, false, false, false, true, false, 0, 0, 0, 0},
        {"special", song::EditionKind::Special, Call::Normal, "normal", 1, 1, false, false, false, false, true, false, 0, 0, 0, 0},
        {"normal", song::EditionKind::Rilo3, Call::Normal, "normal", 1, 1, true, false, false, true, false, true, 1, 4, v, trackPan},
        {"no metronome", song::EditionKind::Rilo3, Call::Normal, "normal", 1, 0, true, false, false, false, false, true, 1, 4, v, trackPan},
        {"matrix page", song::EditionKind::Rilo3, Call::Normal, "normal", 32, 0, true, false, false, false, false, true, 1, 4, v, 128},
        {"preview", song::EditionKind::Rilo3, Call::Preview, "DoPPel", 1, 1, true, true, false, false, false, true, 1, 4, 16383, 128},
        {"preload", song::EditionKind::Rilo3, Call::Preload, "", 1, 1, true, false, true, false, false, true, 0, 4, v, 0},
        {"preload Vimsa", song::EditionKind::Vimsa, Call::Preload, "", 1, 1, false, false, false, false, false, false, 0, 0, 0, 0},
    };
    for (const MachineCase& c : cases) {
        // A fresh fixture per row, so no engine state or logged call carries into the next row.
        DrumFixture d(c.edition);
        // A 40-byte sample on pad 1 gives a started machine something to render, so padsRendered
        // can be seen through the RWavToTemp rows.
        d.padSound(1, 2003, padBytes(40));
        d.song.Drums.DrumVolume = int16_t(v);
        d.song.Header.Pan.assign(size_t(d.song.ed().SpurenMax + 1), int16_t(trackPan));
        // The red bar at 4 is the firstBar every started row expects; only the start bar of a
        // preload differs (0).
        d.ab.placeRedBar(4);
        d.f.ui.seiten = c.page;
        d.f.ui.elements[core::elementNumber(core::Element::MatrixLoopPlay)] = 1;
        d.f.ui.elements[core::elementNumber(core::Element::Metronome)] = c.metronome;
        if (c.call == Call::Preload) d.drums.DrumPreload();
        else d.drums.DrumPlay(c.mode);

        const auto& s = d.f.engine.drums;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.running, c.running);
        EXPECT_EQ(s.preview, c.preview);
        EXPECT_EQ(s.preloaded, c.preloaded);
        EXPECT_EQ(s.metronome, c.metronomeOn);
        EXPECT_EQ(s.loop, c.loop);
        EXPECT_EQ(s.firstBar, c.firstBar);
        EXPECT_EQ(s.busVolume, c.busVolume);
        EXPECT_EQ(s.pan, c.pan);
        EXPECT_EQ(s.mute, c.muted ? 1 : 0);
        EXPECT_EQ(!d.rowsWith("RWavToTemp").empty(), c.padsRendered);
        // The matrix address and the loop table reach the engine in every row except preload on
        // Vimsa, including the Vimsa and special plays that never run.
        const bool handed = c.edition != song::EditionKind::Vimsa || c.call != Call::Preload;
        EXPECT_EQ(s.matrix == d.drums.matrix().address(), handed);
        EXPECT_EQ(d.f.engine.loopTable == PlayerInternals::of(d.ab).LoopTabelle.data(), handed);
        if (c.running) {
            EXPECT_EQ(s.startBar, c.call == Call::Preload ? 0 : 4);
        }
        // running() is expected true only for a started machine that is not previewing;
        // previewing() follows the preview flag alone.
        EXPECT_EQ(d.drums.running(), c.running && !c.preview);
        EXPECT_EQ(d.drums.previewing(), c.preview);
    }
}

TEST(DrumMachineTest, StopDrawsTheLitStepPassiveOnTheMatrixPage) {
    DrumFixture d;
    d.f.ui.seiten = int32_t(core::PageBit::Matrix);
    d.drums.DrumPlay("normal");
    // Stands in for the tick having lit step 3.
    d.drums.LitStep = 3;
    d.drums.DrumStop();
    EXPECT_FALSE(d.f.engine.drums.running);
    EXPECT_FALSE(d.drums.running());
    EXPECT_EQ(d.f.ui.elements[core::elementNumber(core::Element::StepLedBase) + 3], 0);
    // Step 3 is matrix column 4: the widget counts its columns from 1, as the tick lights them.
    EXPECT_EQ(d.rowsWith("MatrixDrawRotToGruen(4)").size(), 1u);
    EXPECT_EQ(d.drums.LitStep, -1);
    // Stopped already: no second stop word.
    d.f.callLog.clearAll();
    d.drums.DrumStop();
    EXPECT_TRUE(d.rowsWith("DrumPlayStop").empty());
}

TEST(DrumMachineTest, PadVoiceSettingsGoToTheEngineWithTheBusEffectsOff) {
    DrumFixture d;
    // The engine's pads are counted from 0, so pad 5 is pads[4]; Pan 2 is expected to arrive as
    // speaker 0, while 200 passes as it is.
    d.song.PadTabelle[5].Pan = 2;
    d.song.PadTabelle[6].Pan = 200;
    d.song.Drums.DrumVolume = 1234;
    d.drums.SetDrumRegler();
    EXPECT_EQ(d.f.engine.drums.pads[4].speaker, 0);
    EXPECT_EQ(d.f.engine.drums.pads[5].speaker, 200);
    // Each bus effect setting must be sent exactly once, with value 0 and index 0.
    for (const char* w : {"DCutOff", "DResonance", "DEchoTime", "DFeedback", "DDistortion", "DFilterLed", "DEchoLed",
                          "DDistortionLed"})
        EXPECT_EQ(d.rowsWith(std::string("RDrum(") + w + ",0,0)").size(), 1u) << w;
    EXPECT_EQ(d.f.engine.drums.busVolume, 1234);
}

}  // namespace
}  // namespace yx::drum_pads::test
