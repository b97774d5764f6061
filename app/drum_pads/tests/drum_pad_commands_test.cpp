// The element commands of the pad and groove matrix pages in a real dispatcher.
#include "app/drum_pads/drum_pad_commands.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/drum_pads/testing/recording_drum_commands.h"
#include "app/ui/commands/tests/command_fixture.h"

namespace yx::drum_pads {
namespace {

using core::Element;
using core::elementNumber;
using ui::commands::Press;

class FakeDrums : public RecordingDrumCommandPort {
  public:
    bool drumRuns = false;
    // With song null, CalcDrum only records the call and the pad gets no playable file.
    song::SongContext* song = nullptr;
    // Stands for the matrix row of the bar being cleared; clearMatrixBar zeroes it so the test can
    // see the clearing.
    std::array<int16_t, 17> matrixBar{};
    // Rendering gives the pad a playable file.
    void CalcDrum(int32_t pad) override {
        if (song) {
            song->PadTabelle[static_cast<size_t>(pad)].Gerendert = 1;
            song->PadTabelle[static_cast<size_t>(pad)].Geaendert = 0;
            song->PadTabelle[static_cast<size_t>(pad)].RenderPath =
                "c:\\tmp\\pad" + std::to_string(pad) + ".wav";
        }
        RecordingDrumCommandPort::CalcDrum(pad);
    }
    void clearMatrixBar(int32_t bar) override {
        matrixBar.fill(0);
        RecordingDrumCommandPort::clearMatrixBar(bar);
    }
    bool drumMachineRuns() override { return drumRuns; }
};

struct DrumPageCommands : ui::commands::testing::CommandFixture {
    FakeDrums drums;
    std::unique_ptr<DrumPadCommands> pageCommands;
    // The fake is wired to the log and the song before the page commands are built, so every call
    // they make is seen.
    DrumPageCommands() {
        drums.setCallLog(&log);
        drums.song = &song;
        pageCommands = std::make_unique<DrumPadCommands>(*commands, drums);
    }
};

TEST_F(DrumPageCommands, PadEffectSwitchesComeFirstAndMarkThePadForRendering) {
    // Neither a row over the same numbers that was there before nor a later one takes them.
    pageCommands.reset();
    commands->table().add(400, 450, 1, [this](int32_t, const Press&) { log.enter("early row"); });
    pageCommands = std::make_unique<DrumPadCommands>(*commands, drums);
    commands->table().add(400, 450, 1, [this](int32_t, const Press&) { log.enter("late row"); });
    song.PadTabelle[4].Gerendert = 1;
    // PadFxFirst + 3 is pad 4: its key is FX_3 (pad − 1), and its Gerendert drops from 1 to 0 so
    // the pad is rendered again.
    wert(elementNumber(Element::PadFxFirst) + 3) = 1;
    commands->OKlick(elementNumber(Element::PadFxFirst) + 3);
    EXPECT_TRUE(called("SetMixParameter(FX_3,1)"));
    EXPECT_EQ(song.PadTabelle[4].Gerendert, 0);
    EXPECT_FALSE(called("late row"));
    EXPECT_FALSE(called("early row"));
    // PadFxLast belongs to pad 16, key FX_15.
    wert(elementNumber(Element::PadFxLast)) = 0;
    commands->OKlick(elementNumber(Element::PadFxLast));
    EXPECT_TRUE(called("SetMixParameter(FX_15,0)"));
}

TEST_F(DrumPageCommands, PadStrikeRendersOnceThenOnlyPlaysOnItsVoice) {
    song.PadTabelle[5].Name = "Kick";
    song.PadTabelle[5].Gerendert = 0;
    // PadFirst + 4 is pad 5. The name is highlighted, shown and unhighlighted, then the pad is
    // rendered, recorded and played on voice 14 (pad + 9, the voice CalcDrum closes).
    commands->OKlick(elementNumber(Element::PadFirst) + 4);
    EXPECT_EQ(only({"NamenRot", "Textanzeige", "CalcDrum", "DrumRec", "DPlayFile"}),
              (std::vector<std::string>{"NamenRot(1)", "Textanzeige(PadNamen,Kick,4)", "NamenRot(0)",
                                        "CalcDrum(5)", "DrumRec(5)", "DPlayFile(c:\\tmp\\pad5.wav,0,14)"}));
    EXPECT_EQ(commands->state.GehaltenesObjekt, 389);
    log.clearAll();
    commands->OKlick(elementNumber(Element::PadFirst) + 4);
    // The fake's CalcDrum left Gerendert at 1, so a second strike only plays.
    EXPECT_FALSE(called("CalcDrum(5)"));
    EXPECT_TRUE(called("DPlayFile(c:\\tmp\\pad5.wav,0,14)"));

    // A pad without a playable file only shows its name.
    drums.song = nullptr;
    song.PadTabelle[6].Gerendert = 1;
    log.clearAll();
    commands->OKlick(elementNumber(Element::PadFirst) + 5);
    EXPECT_TRUE(called("Textanzeige(PadNamen,,5)"));
    EXPECT_FALSE(called("DPlayFile"));

    // Left and right switch values and the speaker number expected: both on 0, left only 1, right
    // only 2, neither 3. Elements +4 and +5 belong to pad 3, engine index 2.
    struct Output {
        int32_t left, right, speaker;
    } outputs[] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 2}, {0, 0, 3}};
    for (const Output& o : outputs) {
        wert(elementNumber(Element::PadOutputFirst) + 4) = o.left;  // pad 3
        wert(elementNumber(Element::PadOutputFirst) + 5) = o.right;
        log.clearAll();
        commands->OKlick(elementNumber(Element::PadOutputFirst) + 5);
        EXPECT_TRUE(called("RDrum(LautSprecher," + std::to_string(o.speaker) + ",2)"));
    }
    // PadReverseFirst + 1 is pad 2 (engine index 1); switching it on sends -1 and marks the pad
    // for rendering.
    song.PadTabelle[2].Gerendert = 1;
    wert(elementNumber(Element::PadReverseFirst) + 1) = 1;
    commands->OKlick(elementNumber(Element::PadReverseFirst) + 1);
    EXPECT_EQ(song.PadTabelle[2].Gerendert, 0);
    EXPECT_TRUE(called("RDrum(Reverse,-1,1)"));

    const auto drumEffects = {Element::DrumFilter, Element::DrumEcho, Element::DrumDistortion};
    for (Element e : drumEffects) wert(elementNumber(e)) = 1;
    log.clearAll();
    for (Element e : drumEffects) commands->OKlick(elementNumber(e));
    // Each switch sends its LED value and then asks for recalculation, in click order. Filter and
    // echo arrive as -1 while distortion arrives as 1, and the song keeps the same values.
    EXPECT_EQ(
        only({"RDrum", "DrumNeuberechnung"}),
        (std::vector<std::string>{"RDrum(DFilterLed,-1,0)", "DrumNeuberechnung", "RDrum(DEchoLed,-1,0)",
                                  "DrumNeuberechnung", "RDrum(DDistortionLed,1,0)", "DrumNeuberechnung"}));
    EXPECT_EQ(song.Drums.FilterLed, -1);
    EXPECT_EQ(song.Drums.DistortionLed, 1);
}

TEST_F(DrumPageCommands, DrumLoopMetronomeAndClearingABar) {
    wert(elementNumber(Element::MatrixLoopPlay)) = 1;
    // Loop on with the machine stopped starts it in normal mode and sets MatrixLoop to -1; the
    // next click, with the machine running, starts nothing.
    commands->OKlick(elementNumber(Element::MatrixLoopPlay));
    EXPECT_TRUE(called("DrumPlay(normal)"));
    EXPECT_EQ(pageCommands->MatrixLoop, -1);
    drums.drumRuns = true;
    log.clearAll();
    commands->OKlick(elementNumber(Element::MatrixLoopPlay));
    EXPECT_FALSE(called("DrumPlay(normal)"));

    wert(elementNumber(Element::MatrixLoopPlay)) = 0;
    log.clearAll();
    commands->OKlick(elementNumber(Element::MatrixLoopPlay));
    // Loop off stops the drums before everything is stopped.
    EXPECT_LT(at("DrumStop"), at("AllStop(Normal)"));
    EXPECT_EQ(pageCommands->MatrixLoop, 0);
    // The first PlayButton click leaves a song playing, and then loop off must not stop
    // everything; the second click ends the song again.
    commands->OKlick(elementNumber(Element::PlayButton));  // a song plays: no stop of everything
    log.clearAll();
    commands->OKlick(elementNumber(Element::MatrixLoopPlay));
    EXPECT_FALSE(called("AllStop(Normal)"));
    commands->OKlick(elementNumber(Element::PlayButton));

    wert(elementNumber(Element::MatrixLoopPlay)) = 1;
    wert(elementNumber(Element::Metronome)) = 1;
    drums.drumRuns = false;
    log.clearAll();
    commands->OKlick(elementNumber(Element::Metronome));
    // With the loop on and the machine stopped, the metronome sound is loaded before the machine
    // starts.
    EXPECT_LT(at("LadeMetro"), at("DrumPlay(normal)"));
    drums.drumRuns = true;
    log.clearAll();
    // With the machine running, the metronome is only switched through the engine word.
    commands->OKlick(elementNumber(Element::Metronome));
    EXPECT_TRUE(called("RDrum(MetroStart,0,0)"));
    wert(elementNumber(Element::Metronome)) = 0;
    commands->OKlick(elementNumber(Element::Metronome));
    EXPECT_TRUE(called("RDrum(MetroStop,0,0)"));

    drums.matrixBar.fill(3);
    view.cursor = 6;
    // Clearing bar 6 (the cursor) empties the row, then sets and reads back that bar's LEDs, in
    // that order.
    log.clearAll();
    commands->OKlick(elementNumber(Element::ClearBar));
    EXPECT_EQ(drums.matrixBar, (std::array<int16_t, 17>{}));
    EXPECT_EQ(only({"DrumMatrixLeeren", "SetTaktLeds", "GetTaktLeds"}),
              (std::vector<std::string>{"DrumMatrixLeeren(6)", "SetTaktLeds(6)", "GetTaktLeds(6)"}));
}

TEST_F(DrumPageCommands, EveryNumberOfThePagesIsInTheTableAndLeavesWithTheCommands) {
    const std::vector<int32_t> pageNumbers = {385,  400,  429,  444,  573,  588,  675, 677,
                                              1016, 1035, 1041, 1042, 1043, 1087, 1362};
    // binary_search relies on numbers() coming back sorted.
    std::vector<int32_t> n = commands->table().numbers();
    for (int32_t want : pageNumbers) EXPECT_TRUE(std::binary_search(n.begin(), n.end(), want)) << want;
    // After the page commands are destroyed, none of their numbers remain, and a click on a pad
    // effect switch writes no mix parameter.
    pageCommands.reset();
    n = commands->table().numbers();
    for (int32_t gone : pageNumbers) EXPECT_FALSE(std::binary_search(n.begin(), n.end(), gone)) << gone;
    log.clearAll();
    commands->OKlick(elementNumber(Element::PadFxFirst));
    EXPECT_FALSE(called("SetMixParameter(FX_0,0)"));
}

}  // namespace
}  // namespace yx::drum_pads

#ifdef YX_UI_TABLE_DIR
#include "app/ui/commands/tests/demo_pages_check.h"

namespace yx::drum_pads {
namespace {

// Each number of the pages' commands, with the dispatcher's own, has an element of the demo
// pages a click reaches.
TEST_F(DrumPageCommands, EveryNumberHasAClickableElementOnTheDemoPages) {
    // Compiled only when YX_UI_TABLE_DIR is defined; the page tables are read from that folder.
    ui::commands::testing::expectClickableOnDemoPages(YX_UI_TABLE_DIR, commands->table().numbers());
}

}  // namespace
}  // namespace yx::drum_pads
#endif
