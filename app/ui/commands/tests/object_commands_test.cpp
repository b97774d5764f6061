// The object commands of the system, page, transport, track and sound-group elements.
#include <set>

#include "app/core/message_box.h"
#include "app/core/testing/call_rows.h"
#include "app/core/text_slots.h"
#include "app/ui/commands/tests/command_fixture.h"

namespace yx::ui::commands::testing {
namespace {

using core::Element;
using core::testing::callRow;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;

using Commands = CommandFixture;

// The message boxes the cases expect, their text and title slots named.
const std::string kDeleteSelectedBox = core::testing::boxRow(
    core::TextSlot::DeleteSelectedQuestion, core::kYesNoExclamation, core::TextSlot::DeleteSelectedTitle);
// Expected when the input probe returns 1. The song still records, but this box warns about the
// input level.
const std::string kRecordingInputWarningBox = core::testing::boxRow(
    core::TextSlot::RecordingInputWarning, core::kExclamationOk, core::TextSlot::RecordingInputWarningTitle);
// Expected when the probe returns 0. The record press then shows this box, calls ARecStop and
// records nothing.
const std::string kNoRecordingInputBox = core::testing::boxRow(
    core::TextSlot::NoRecordingInput, core::kExclamationOk, core::TextSlot::NoRecordingInputTitle);

// The fixture's wert value is the button state the mouse routing has already set before OKlick
// runs, so each press here first puts the value there as the routing would.
TEST_F(Commands, EraseModeTogglesAndEveryCommandEndsItFirst) {
    wert(elementNumber(Element::EraseButton)) = 1;  // the routing has toggled the button on
    commands->OKlick(elementNumber(Element::EraseButton));
    EXPECT_TRUE(commands->state.Radiermodus);
    // Only the press that enters erase mode saves an undo step; the second press below leaves the
    // mode without one.
    EXPECT_TRUE(called("UndoSpeichern"));
    EXPECT_TRUE(called("MausRadierer"));
    EXPECT_EQ(wert(elementNumber(Element::EraseButton)), 1);

    // Clearing the call log before a press lets called() and at() see only that press's calls.
    log.clearAll();
    commands->OKlick(elementNumber(Element::EraseButton));  // the second press leaves it
    EXPECT_FALSE(commands->state.Radiermodus);
    EXPECT_FALSE(called("UndoSpeichern"));
    // Leaving erase mode puts the button's value back to 0 itself, since the routing left it at 1.
    EXPECT_EQ(wert(elementNumber(Element::EraseButton)), 0);

    // The mode is entered again so that the Play press can be seen ending it.
    commands->OKlick(elementNumber(Element::EraseButton));
    ASSERT_TRUE(commands->state.Radiermodus);
    log.clearAll();
    // Play ends the erase mode before it starts the song.
    commands->OKlick(elementNumber(Element::PlayButton));
    EXPECT_FALSE(commands->state.Radiermodus);
    // at() gives a call's position in the log: the erase button must be drawn passive before
    // PlayInit(Normal) starts the song.
    EXPECT_LT(at(callRow("Plotpassiv", Element::EraseButton)), at("PlayInit(Normal)"));

    // Off the main page the erase mode does not stay on.
    looks.mask = pageBitNumber(PageBit::Pads);
    // With only the Pads bit in the page mask, the press neither turns the mode on nor leaves the
    // button lit.
    commands->OKlick(elementNumber(Element::EraseButton));
    EXPECT_FALSE(commands->state.Radiermodus);
    EXPECT_EQ(wert(elementNumber(Element::EraseButton)), 0);
}

// SpielStart must be set while PlayInit runs, as the fake play records, and be clear again once
// the press returns.
TEST_F(Commands, PlayAndLoopPlayStartAndStopWithSpielStartAroundPlayInit) {
    commands->OKlick(elementNumber(Element::PlayButton));
    EXPECT_TRUE(playback.playing());
    EXPECT_TRUE(play.spielStartDuringPlayInit);
    EXPECT_FALSE(playback.SpielStart);
    EXPECT_EQ(wert(elementNumber(Element::PlayButton)), 1);
    EXPECT_FALSE(commands->state.LoopSpielen);

    // The second Play press stops the song, darkens the button and redraws it through the fast
    // passive path.
    commands->OKlick(elementNumber(Element::PlayButton));
    EXPECT_FALSE(playback.playing());
    EXPECT_EQ(wert(elementNumber(Element::PlayButton)), 0);
    EXPECT_TRUE(called(callRow("PlotpassivSchnell", Element::PlayButton)));

    // Loop starts the song in loop mode and lights both Play and Loop.
    commands->OKlick(elementNumber(Element::LoopButton));
    EXPECT_TRUE(playback.playing());
    EXPECT_TRUE(commands->state.LoopSpielen);
    EXPECT_EQ(wert(elementNumber(Element::PlayButton)), 1);
    EXPECT_EQ(wert(elementNumber(Element::LoopButton)), 1);

    wert(elementNumber(Element::LoopButton)) = 0;  // the routing toggled it off
    // With Loop's value at 0 the press stops playback, and Play's value drops to 0 too.
    commands->OKlick(elementNumber(Element::LoopButton));
    EXPECT_FALSE(playback.playing());
    EXPECT_EQ(wert(elementNumber(Element::PlayButton)), 0);
}

TEST_F(Commands, RewindRestartsARunningSongAndOnlyMovesTheCursorWhenStopped) {
    // A running loop gives the rewind a playing song to restart.
    commands->OKlick(elementNumber(Element::LoopButton));
    log.clearAll();
    commands->OKlick(elementNumber(Element::RewindButton));
    // While playing, rewind sets NeustartMarke to 1, keeps the song running and relights Play and
    // Loop with the fast active draw.
    EXPECT_EQ(playback.NeustartMarke, 1);
    EXPECT_TRUE(playback.playing());
    EXPECT_TRUE(called(callRow("Plotaktiv2Schnell", Element::PlayButton)));
    EXPECT_TRUE(called(callRow("Plotaktiv2Schnell", Element::LoopButton)));
    EXPECT_EQ(commands->state.GehaltenesObjekt, 55);

    // The mark is reset so the stopped-song rewind can be shown to leave it at 0.
    playback.NeustartMarke = 0;
    commands->OKlick(elementNumber(Element::StopButton));
    ASSERT_FALSE(playback.playing());
    EXPECT_LT(at("ADSoff"), at("word(stop button)")) << "the features hear the stop once the song stopped";
    log.clearAll();
    commands->OKlick(elementNumber(Element::RewindButton));
    // With the song stopped, rewind only calls TaktAufNull: no restart mark and no relit Play
    // button.
    EXPECT_TRUE(called("TaktAufNull"));
    EXPECT_EQ(playback.NeustartMarke, 0);
    EXPECT_FALSE(called(callRow("Plotaktiv2Schnell", Element::PlayButton)));
}

TEST_F(Commands, RecordOnTheMatrixPageArmsTheDrumRowAndRecordsDrums) {
    looks.mask = pageBitNumber(PageBit::Matrix);
    commands->state.AufnahmeKnopf = 3;  // row 1 (144) was armed
    commands->state.AufnahmeZeile = 1;
    // Arm buttons are every second number from ArmFirst, so ArmFirst + 2 is row 1's button, and
    // AufnahmeKnopf 3 is its offset 2 plus 1. It is lit before the press.
    wert(elementNumber(Element::ArmFirst) + 2) = 1;
    wert(elementNumber(Element::RecordButton)) = 1;
    commands->OKlick(elementNumber(Element::RecordButton));
    // On the Matrix page, record moves the arm to row 16. AufnahmeKnopf follows the same rule:
    // ArmDrums minus ArmFirst plus 1.
    EXPECT_EQ(commands->state.AufnahmeZeile, 16);
    EXPECT_EQ(commands->state.AufnahmeKnopf, elementNumber(Element::ArmDrums) - elementNumber(Element::ArmFirst) + 1);
    EXPECT_EQ(wert(elementNumber(Element::ArmDrums)), 1);
    // The previously armed row's button goes dark.
    EXPECT_EQ(wert(elementNumber(Element::ArmFirst) + 2), 0);
    // Drums are recorded through DrumRec in record mode, and no audio input probe runs.
    EXPECT_TRUE(called("PlayInit(RecMode)"));
    EXPECT_TRUE(called("DrumRec(0)"));
    EXPECT_EQ(looks.recRow, 16);  // the take goes to the drum track
    EXPECT_FALSE(called("ARecTest(c:\\takes\\take1.wav)"));
}

TEST_F(Commands, RecordingATrackFollowsTheInputProbe) {
    struct Case {
        int32_t probe;
        bool recording, recModus, warning, noInput;
    } cases[] = {{2, true, true, false, false}, {1, true, true, true, false}, {0, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        // Each case starts from fresh state, playback, looks and log, so no flag from an earlier
        // case carries over.
        commands->state = {};
        commands->state.AufnahmeZeile = 2;
        playback = {};
        looks.rec = false;
        looks.recRow = -1;
        log.clearAll();
        engine.recTest = c.probe;
        wert(elementNumber(Element::RecordButton)) = 1;
        // The fake window reports these paths as existing. The temporary recording file is deleted
        // exactly in the cases that found input.
        window.existing = {"c:\\noduplex.zul", "c:\\tmp\\rec.tmp"};
        // The cursor bar 7 is expected as AufnahmeStartTakt when the take starts.
        view.cursor = 7;
        commands->OKlick(elementNumber(Element::RecordButton));
        // The duplex set-up and the save of the record effect both happen before the input probe.
        EXPECT_LT(at("ARecDuplex"), at("ARecTest(c:\\takes\\take1.wav)"));
        EXPECT_LT(at("TimeEffektSave(record)"), at("ARecTest(c:\\takes\\take1.wav)"));
        EXPECT_EQ(playback.Aufnahme, c.recording);
        EXPECT_EQ(looks.rec, c.recModus);
        EXPECT_EQ(called(kRecordingInputWarningBox), c.warning);
        EXPECT_EQ(called(kNoRecordingInputBox), c.noInput);
        EXPECT_EQ(called("ARecStop"), c.noInput);
        EXPECT_EQ(called("DateiLoeschen(c:\\tmp\\rec.tmp)"), !c.noInput);
        EXPECT_EQ(looks.recRow, c.recording ? 2 : -1);  // the armed track's row takes the take
        if (c.recording) {
            EXPECT_EQ(commands->state.AufnahmeStartTakt, 7);
        }
    }
    // The input-level warning shows once per run.
    log.clearAll();
    // Probe 1 again after the cases: the first press shows the warning.
    engine.recTest = 1;
    commands->OKlick(elementNumber(Element::RecordButton));
    EXPECT_TRUE(called(kRecordingInputWarningBox));
    log.clearAll();
    // A second probe-1 press in the same run shows no warning.
    commands->OKlick(elementNumber(Element::RecordButton));
    EXPECT_FALSE(called(kRecordingInputWarningBox));
}

TEST_F(Commands, RecordRowsActAsARadio) {
    // ArmFirst + 4 is row 2's button, so AufnahmeZeile becomes 2 and AufnahmeKnopf 4 + 1 = 5.
    commands->OKlick(elementNumber(Element::ArmFirst) + 4);
    EXPECT_EQ(commands->state.AufnahmeZeile, 2);
    EXPECT_EQ(commands->state.AufnahmeKnopf, 5);
    // The button is lit as the routing would leave it, so the drum arm below has something to turn
    // off.
    wert(elementNumber(Element::ArmFirst) + 4) = 1;
    // Arming the drum row darkens row 2's button and redraws it passive, radio style.
    commands->OKlick(elementNumber(Element::ArmDrums));
    EXPECT_EQ(commands->state.AufnahmeZeile, 16);
    EXPECT_EQ(wert(elementNumber(Element::ArmFirst) + 4), 0);
    EXPECT_TRUE(called(callRow("Plotpassiv", elementNumber(Element::ArmFirst) + 4)));
    log.clearAll();
    commands->OKlick(elementNumber(Element::ArmDrums));  // the armed one again: nothing more
    EXPECT_FALSE(called(callRow("Plotpassiv", Element::ArmDrums)));
    // The drum row is armed under its own constant, not under a track index.
    EXPECT_EQ(playback.armedTrack, playback::PlaybackState::kArmedDrumRow);
}

// A row's arm is the arm of the track the row shows: row 4 with the tracks scrolled to 10..25
// arms track 14 (index 13); the same button after a scroll arms another track.
TEST_F(Commands, ARecordRowArmsTheTrackItShows) {
    // firstTrack is zero-based, so row 4 shows index 9 + 4 = 13.
    view.firstTrack = 9;
    commands->OKlick(elementNumber(Element::ArmFirst) + 2 * 4);
    EXPECT_EQ(playback.armedTrack, 13);
    wert(elementNumber(Element::ArmFirst) + 2 * 4) = 1;
    // Scrolled back to the top, the same row 4 button arms index 4, and AufnahmeZeile follows the
    // row.
    view.firstTrack = 0;
    log.clearAll();
    commands->OKlick(elementNumber(Element::ArmFirst) + 2 * 4);
    EXPECT_EQ(playback.armedTrack, 4);
    EXPECT_EQ(commands->state.AufnahmeZeile, 4);
}

TEST_F(Commands, SoloAndMuteMirrorsStayInsideTheirColumnsAndRows) {
    // The main page's rows are every second number, the mixer's columns every number.
    const int32_t solo = elementNumber(Element::SoloFirst), mute = elementNumber(Element::MuteFirst);
    const int32_t mixerSolo = elementNumber(Element::MixerSoloFirst);
    const int32_t mixerMute = elementNumber(Element::MixerMuteFirst);
    struct Case {
        core::EditionKind art;
        int32_t firstTrack, scroll, onr, track, mirror;  // mirror 0 = none touched
    } cases[] = {
        {core::EditionKind::Rilo3, 0, 0, solo, 0, mixerSolo},          // row 0 -> mixer column 0
        {core::EditionKind::Rilo3, 4, 2, solo + 4, 6, mixerSolo + 4},  // row 2 of track 6, mixer from 2
        {core::EditionKind::Rilo3, 0, 5, solo + 4, 2, 0},              // left of the mixer's scroll
        {core::EditionKind::Rilo3, 0, 0, mute, 0, mixerMute},          // mute row 0
        {core::EditionKind::Rilo4, 16, 0, solo + 16, 24, 0},           // Rilo4 has 24 columns
        {core::EditionKind::Rilo3, 16, 0, elementNumber(Element::SoloLast), 31,
         elementNumber(Element::MixerSoloLast)},                       // the last column
        {core::EditionKind::Rilo3, 0, 0, mixerSolo + 4, 4, solo + 8},  // mixer column 4 -> row 4
        {core::EditionKind::Rilo3, 10, 0, mixerSolo + 4, 4, 0},        // above the visible rows: untouched
        {core::EditionKind::Rilo3, 0, 20, mixerSolo, 20, 0},           // below them
        {core::EditionKind::Rilo3, 0, 0, mixerMute + 15, 15, mute + 30},
    };
    // A main-page row r shows track firstTrack + r. Its mixer column is that track minus the
    // mixer's scroll, when in range. For example, row 2 (solo + 4) with firstTrack 4 is track 6,
    // and with scroll 2 it mirrors mixer column 4. With scroll 5 it would be column -3, so no
    // mirror. Mixer column 4 with firstTrack 0 mirrors row 4, which is solo + 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onr);
        edition.Kind = c.art;
        view.firstTrack = c.firstTrack;
        sound.scroll = c.scroll;
        // Every value from 200 to 920 is cleared, so after the press any nonzero number other than
        // the pressed one must be the mirror the command touched.
        for (int32_t n = 200; n <= 920; ++n) wert(n) = 0;
        // The header arrays get 33 entries, so the last column's track index 31 is in range.
        song.Header.Solo.assign(33, 0);
        song.Header.Mute.assign(33, 0);
        wert(c.onr) = 1;
        commands->OKlick(c.onr);
        // The pressed number's range decides whether the Solo or the Mute flag of the track must
        // be set.
        const bool soloButton = (c.onr >= solo && c.onr <= elementNumber(Element::SoloLast)) ||
                                (c.onr >= mixerSolo && c.onr <= elementNumber(Element::MixerSoloLast));
        EXPECT_EQ((soloButton ? song.Header.Solo : song.Header.Mute)[c.track], 1);
        int32_t touched = 0;
        // touched keeps the highest nonzero number found, and 0 if the command lit no mirror.
        for (int32_t n = 200; n <= 920; ++n)
            if (n != c.onr && wert(n) != 0) touched = n;
        EXPECT_EQ(touched, c.mirror);
    }
}

TEST_F(Commands, SpeakerPairsSetThePan) {
    struct Case {
        int32_t left, right, pan;
    } cases[] = {{1, 1, 128}, {0, 0, 128}, {1, 0, 0}, {0, 1, 255}};
    // The pair's values give the pan: both speakers or neither give 128, left only gives 0, and
    // right only gives 255.
    for (const Case& c : cases) {
        wert(elementNumber(Element::LeftSpeakerFirst) + 3) = c.left;
        wert(elementNumber(Element::RightSpeakerFirst) + 3) = c.right;
        log.clearAll();
        // Pressing the left speaker of pair 3 reads both buttons of the pair, so the right one's
        // value counts too.
        commands->OKlick(elementNumber(Element::LeftSpeakerFirst) + 3);
        EXPECT_EQ(song.Header.Pan[3], c.pan);
        // AMitte gets the track index and the pan worked out above.
        EXPECT_TRUE(called("AMitte(3," + std::to_string(c.pan) + ")"));
        EXPECT_EQ(wert(elementNumber(Element::MixerLeftFirst) + 3), c.left);  // the mixer's copy
    }
    // Any pan change marks the mix as changed.
    EXPECT_TRUE(song.MixGeaendert);

    // The busy cursor is kept only for the main page's pair, and only while a song plays.
    playback.Spielt = playback::PlayState::Playing;
    // The mixer's speaker button leaves the busy-cursor deadline at 0, even while playing.
    commands->OKlick(elementNumber(Element::MixerRightFirst) + 3);
    EXPECT_EQ(commands->state.WarteCursorBis, 0);
    commands->OKlick(elementNumber(Element::RightSpeakerFirst) + 3);
    // The main page's pair keeps the busy cursor for 7000 past the window's clock.
    EXPECT_EQ(commands->state.WarteCursorBis, window.now + 7000);
    window.now -= 5000;  // an earlier deadline does not shorten it
    // TriggerMaus asks for 7000 from the clock moved back by 5000. The expectation is still the
    // deadline set above.
    commands->TriggerMaus(7000);
    EXPECT_EQ(commands->state.WarteCursorBis, 1000 + 7000);
}

TEST_F(Commands, TheBarRulerChoosesTheCellUnderThePress) {
    // The ruler sits at x 100, y 20, 640 wide and 20 high; the press's y of 25 falls inside it.
    place(Element::BarRuler, pages::ElementType::Special, 100, 20, 640, 20);
    view.barWidth = 40;
    view.first = 10;
    // With the font offset of 2, cell 0 starts at 102. Each cell is 38 pixels of a 40-pixel bar,
    // so x 140 and 141 hit the gap and x 101 lies left of all cells, leaving the cursor at -1.
    // Cell 1 starts at 142, giving bar 10 + 1 = 11.
    looks.fontX = 2;
    // Cell k covers 102 + 40k .. 102 + 40k + 37.
    struct Case {
        int32_t x, cursor;
    } cases[] = {{102, 10}, {139, 10}, {140, -1}, {142, 11}, {101, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        view.cursor = -1;
        commands->OKlick(elementNumber(Element::BarRuler), {1, 0, c.x, 25});
        EXPECT_EQ(view.cursor, c.cursor);
    }
    // The drawn cell is the cursor minus the first bar plus 1: the old cursor 10 is cell 1, drawn
    // with -1, and the new cursor 11 is cell 2, drawn with 0.
    EXPECT_TRUE(called("TaktNummerZeichnen(1,-1)"));  // the old cell drawn normally again
    EXPECT_TRUE(called("TaktNummerZeichnen(2,0)"));

    // The cursor bar moved elsewhere since (a play, a key): its cell goes back to normal as well.
    view.cursor = 13;
    log.clearAll();
    // The old cursor 13 is cell 13 - 10 + 1 = 4, which is redrawn normally even though no press
    // put the cursor there.
    commands->OKlick(elementNumber(Element::BarRuler), {1, 0, 142, 25});
    EXPECT_EQ(view.cursor, 11);
    EXPECT_TRUE(called("TaktNummerZeichnen(4,-1)")) << "the cursor's old cell stayed highlighted";
    EXPECT_TRUE(called("TaktNummerZeichnen(2,0)"));
}

TEST_F(Commands, PageButtons) {
    struct Case {
        int32_t onr;
        core::EditionKind art;
        int32_t mask;
        std::vector<std::string> expected;  // in this order
    } cases[] = {
        {elementNumber(Element::MixerButton), core::EditionKind::Rilo3, pageBitNumber(PageBit::Main),
         {"BlendFertig", "WerkzeugBefehl(archiv off)", "SzeneAktivieren(Mixerbild,0)"}},
        {elementNumber(Element::MatrixButton), core::EditionKind::Vimsa, pageBitNumber(PageBit::Main),
         {"WerkzeugBefehl(Hyper on)", "SzeneAktivieren(Matrixbild,0)", "SetVimsaSample",
          callRow("SMinus", PageBit::SoundGroups)}},
        {elementNumber(Element::MatrixButtonRilo4), core::EditionKind::Rilo4, pageBitNumber(PageBit::Main),
         {"WerkzeugBefehl(Hyper on)", "SetVimsaSample", callRow("SMinus", PageBit::SoundGroups)}},
        {elementNumber(Element::MatrixButton), core::EditionKind::Rilo3,
         pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::OutputStage),
         {"SzeneAktivieren(Boostbild,2)", "WerkzeugBefehl(archiv off)", "WerkzeugBefehl(rilo4 off)",
          "SzeneAktivieren(Matrixbild,0)"}},
        {elementNumber(Element::WebButton), core::EditionKind::Special, pageBitNumber(PageBit::Main),
         {"BlendFertig", "WebSeiteOeffnen(www.example.org)"}},
        // The menus hang below their buttons (left edge, bottom edge), wherever the press was.
        {elementNumber(Element::WebButton), core::EditionKind::Rilo3, pageBitNumber(PageBit::Main),
         {"BlendFertig", "DiskMenueZeigen(2,162,58)"}},
        {elementNumber(Element::DiskButton), core::EditionKind::Rilo3, pageBitNumber(PageBit::Main),
         {"AllStop(Normal)", "DiskMenueZeigen(1,198,58)", callRow("Plotpassiv", Element::DiskButton),
          "ZeigeWindow"}},
        {elementNumber(Element::NewMixButton), core::EditionKind::Rilo3, pageBitNumber(PageBit::Main),
         {"SzeneAktivieren(Hauptbild,0)", "mixloesch(1)", callRow("Plotpassiv", Element::NewMixButton)}},
        {elementNumber(Element::EffectButton), core::EditionKind::Rilo3,
         pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Mixer) | pageBitNumber(PageBit::TimeStretch),
         {"WerkzeugBefehl(rilo4 switch)", "ZeichenTiefe(1)", "WerkzeugBefehl(rilo4 off)", "SzeneAktivieren(Effektbild,0)",
          "SzeneAktivieren(Mixerbild,2)", "SzeneAktivieren(TimeStretchbild,2)", "ZeichenTiefe(-1)"}},
        {elementNumber(Element::OutputStageButton), core::EditionKind::Rilo3, pageBitNumber(PageBit::Pads),
         {"SzeneAktivieren(Hauptbild,2)", "SzeneAktivieren(Boostbild,0)"}},
        {elementNumber(Element::TimeStretchButton), core::EditionKind::Rilo3, pageBitNumber(PageBit::Main),
         {"StapelAus", "AllStop(Normal)", "SzeneAktivieren(TimeStretchbild,0)"}},
        {elementNumber(Element::StretchClose), core::EditionKind::Rilo3, pageBitNumber(PageBit::Main),
         {"Effektstop(immer)", "SzeneAktivieren(TimeStretchbild,2)"}},
        {elementNumber(Element::MatrixBack), core::EditionKind::Rilo3, pageBitNumber(PageBit::Matrix),
         {"BlendFertig", "SzeneAktivieren(Hauptbild,0)"}},
        {elementNumber(Element::QuitButton), core::EditionKind::Rilo3,
         pageBitNumber(PageBit::Main), {callRow("EndeMeldung", Element::QuitButton)}},
        {elementNumber(Element::QuitButton2), core::EditionKind::Rilo3,
         pageBitNumber(PageBit::Main), {callRow("EndeMeldung", Element::QuitButton2)}},
        {elementNumber(Element::SoundGroupLast), core::EditionKind::Rilo3,
         pageBitNumber(PageBit::SoundGroups),
         {"WerkzeugBefehl(ex on)", "SampleAuswahlLeeren",
          callRow("AktiviereGruppe", Element::SoundGroupLast, -1, "")}},
        {elementNumber(Element::DrumGroupFirst) + 1, core::EditionKind::Rilo3, pageBitNumber(PageBit::Pads),
         {"WerkzeugBefehl(ex off)",
          callRow("AktiviereGruppe", elementNumber(Element::DrumGroupFirst) + 1, -1, "")}},
    };
    // A menu opens at the button's left edge plus LayoutX and its bottom edge plus LayoutY. For
    // the Web button that is 152 + 10 = 162 and 6 + 32 + 20 = 58; for the Disk button it is 188 +
    // 10 = 198 at the same height.
    place(Element::WebButton, pages::ElementType::RollOverButton, 152, 6, 32, 32);
    place(Element::DiskButton, pages::ElementType::RollOverButton, 188, 6, 32, 32);
    layout.LayoutX = 10;
    layout.LayoutY = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onr);
        edition.Kind = c.art;
        looks.mask = c.mask;
        // All page buttons are lit before each case, so a case can darken the ones it leaves.
        for (Element e : {Element::MixerButton, Element::EffectButton, Element::OutputStageButton,
                          Element::PadsButton, Element::MatrixButton, Element::TimeStretchButton,
                          Element::MatrixButtonRilo4})
            wert(elementNumber(e)) = 1;
        log.clearAll();
        // The press at (5, 7) lies far from both menu buttons, which shows that the menu position
        // comes from the element and not from the press.
        commands->OKlick(c.onr, {1, 0, 5, 7});
        // LayoutX and LayoutY are put back after each press, so every case starts from 10 and 20.
        layout.LayoutX = 10;
        layout.LayoutY = 20;
        long last = -1;
        // The expected lines must appear in the log in this order, but not back to back. Each is
        // searched for from just after the previous match, and a position equal to the log's size
        // means it was not found.
        for (const std::string& line : c.expected) {
            const long pos = std::find(calls().begin() + (last + 1), calls().end(), line) - calls().begin();
            EXPECT_LT(pos, static_cast<long>(calls().size())) << line;
            last = pos;
        }
    }
    // The group presses of the last two cases leave these remembered group buttons.
    EXPECT_EQ(commands->state.DrumGruppenKnopf, 418);
    EXPECT_EQ(commands->state.GruppenKnopf, 83);
}

// With the Hyper shown, its button (the Vimsa matrix button, the Rilo4 Hyper button) closes
// it again and opens nothing.
TEST_F(Commands, TheHyperButtonClosesAShownHyper) {
    // With the Hyper already shown, each button's press must close it and must neither reopen it
    // nor open the matrix page.
    sound.hyper = true;
    for (const auto& [onr, art] : {std::pair{elementNumber(Element::MatrixButton), core::EditionKind::Vimsa},
                                   std::pair{elementNumber(Element::MatrixButtonRilo4), core::EditionKind::Rilo4}}) {
        SCOPED_TRACE(onr);
        edition.Kind = art;
        looks.mask = pageBitNumber(PageBit::Main);
        log.clearAll();
        commands->OKlick(onr, {1, 0, 5, 7});
        EXPECT_TRUE(called("WerkzeugBefehl(Hyper off)"));
        EXPECT_FALSE(called("WerkzeugBefehl(Hyper on)"));
        EXPECT_FALSE(called("SzeneAktivieren(Matrixbild,0)"));
    }
}

TEST_F(Commands, InfoShowsThePictureAndHidesItAgain) {
    // The first press shows the info picture and leaves the button at the value checked next.
    commands->OKlick(elementNumber(Element::InfoButton));
    EXPECT_TRUE(called("InfoBildZeigen"));
    EXPECT_EQ(wert(elementNumber(Element::InfoButton)), 12);
    // With sampi set, the next press calls SampiAus and does not show the picture again.
    view.sampi = true;
    log.clearAll();
    commands->OKlick(elementNumber(Element::InfoButton));
    EXPECT_TRUE(called("SampiAus"));
    EXPECT_FALSE(called("InfoBildZeigen"));
}

TEST_F(Commands, DeleteAsksOnTheArrangerAndDeletesListEntriesOnTheListPage) {
    looks.mask = pageBitNumber(PageBit::Main);
    // Answer 7 to the question box deletes nothing.
    window.answer = 7;
    commands->OKlick(elementNumber(Element::DeleteButton));
    EXPECT_TRUE(called(kDeleteSelectedBox));
    EXPECT_FALSE(called("AuswahlLoeschen"));
    // Answer 6 deletes the selection after saving an undo step, then calls ZSpuren.
    window.answer = 6;
    log.clearAll();
    commands->OKlick(elementNumber(Element::DeleteButton));
    EXPECT_LT(at("UndoSpeichern"), at("AuswahlLoeschen"));
    EXPECT_TRUE(called("ZSpuren"));

    // On the sound-groups page, with an entry selected, delete removes it through imloe without
    // asking and redraws the button passive.
    looks.mask = pageBitNumber(PageBit::SoundGroups);
    view.selected = true;
    log.clearAll();
    commands->OKlick(elementNumber(Element::DeleteButton));
    EXPECT_TRUE(called("imloe"));
    EXPECT_FALSE(called(kDeleteSelectedBox));
    EXPECT_TRUE(called(callRow("Plotpassiv", Element::DeleteButton)));
}

TEST_F(Commands, TheTableListsItsNumbersAndUnknownNumbersDoNothing) {
    // binary_search relies on numbers() coming back in ascending order.
    const std::vector<int32_t> n = commands->table().numbers();
    // The numbers as the page files write them: this checks the table itself.
    for (int32_t want : {4, 8, 36, 53, 61, 67, 71, 83, 142, 174, 242, 417, 846, 910, 970, 1002, 1051, 1082, 1194, 1197,
                         1239, 1930})
        EXPECT_TRUE(std::binary_search(n.begin(), n.end(), want)) << want;
    // 143 lies between two arm buttons, which are every second number.
    EXPECT_FALSE(std::binary_search(n.begin(), n.end(), 143));
    EXPECT_FALSE(std::binary_search(n.begin(), n.end(), 429));  // the pad effect switches plug in later
    // Numbers no element of the table has: between two arm buttons, below and above them all.
    commands->OKlick(143);
    commands->OKlick(-5);
    commands->OKlick(5000);
    EXPECT_EQ(commands->state.GehaltenesObjekt, 0);
}

}  // namespace
}  // namespace yx::ui::commands::testing

#ifdef YX_UI_TABLE_DIR
#include "app/ui/commands/tests/demo_pages_check.h"

namespace yx::ui::commands::testing {
namespace {

// Every number the dispatcher handles has an element of the demo pages that a click reaches.
TEST_F(Commands, EveryDispatchedNumberHasAClickableElementOnTheDemoPages) {
    // No number is exempt here: every one must match a clickable element with a size on some page.
    expectClickableOnDemoPages(YX_UI_TABLE_DIR, commands->table().numbers());
}

}  // namespace
}  // namespace yx::ui::commands::testing
#endif
