// The robot voice with a recording speech control: scroller values, what reaches the
// control, the end of an output through the tick, speech files and their dialogs.
#include "modules/scenes/value_parts.h"
#include "modules/voices/tests/robot_fixture.h"
#include "platform/sys/files.h"

namespace yx::voices::testing {
namespace {

class RobotVoiceModule : public RobotFixture {
  protected:
    // Each test starts with a list whose three entries match the names the fake control reports
    // for ids 18 and 19, so list rows and control voices line up.
    RobotVoiceModule() {
        list_->entries = {"alpha", "beta", "gamma"};
        text_->value = "Hello robot";
    }
    // The wave file that a file output targets; the control gets it through put 68, and the scene
    // reports it when the output ends.
    std::string voiceFile() const { return std::string(kVoiceModuleFolder) + "\\voice.wav"; }
};

// Each case moves only the tune head and expects the tune put to land inside the 300..50 range
// read through ids 8 and 9.
TEST_F(RobotVoiceModule, ScrollerHeadsBecomeValuesOfTheControlsRanges) {
    // The tune scroller gets a track of 1000 pixels so that p = 333 can be reached.
    skin::SkinElement& tune = element("ROBOT_TUNE_SCROLLER");
    tune.height = 1010;
    tune.pointermax = 1005;
    // With a track of 1000, head 672 gives p = 1000 - (672 - 5) = 333, which maps to 50 + 250 *
    // 333 / 1000 = 133. Heads -40 and 2000 fall outside the track and clamp to 1000 and 0.
    const struct {
        Long head;
        const char* expected;
    } cases[] = {{5, "put 7 300"}, {1005, "put 7 50"}, {672, "put 7 133"}, {-40, "put 7 300"}, {2000, "put 7 50"}};
    // The first use also logs "new control", so the loop below starts only after the form exists,
    // and every pass logs exactly the same lines.
    ASSERT_TRUE(robot_->LeseStimmBereiche().isOk());  // the speech form is made at its first use
    for (const auto& c : cases) {
        tune.startwert = c.head;
        log_.clear();
        ASSERT_TRUE(robot_->LeseStimmBereiche().isOk());
        ASSERT_TRUE(robot_->SetzeStimmParameter().isOk());
        // The log holds eight range reads followed by four puts; the puts start at index 8.
        ASSERT_EQ(log_.size(), 12u);
        EXPECT_EQ(log_.back(), c.expected) << c.head;
    }
    // Volume, speed, tune in this order; heads in the middle give the middle of each range.
    EXPECT_EQ(CallLog(log_.begin() + 8, log_.end()), (CallLog{"put 72 100", "put 13 50", "put 10 235", "put 7 50"}));
    // A scroller without a track ends the procedure before anything is written.
    element("ROBOT_VOLUME_SCROLLER").pointerheight = 110;
    log_.clear();
    // A pointerheight of 110 leaves a track of 0, so the first scroller read fails. The volume is
    // read first, so nothing is put.
    EXPECT_FALSE(robot_->SetzeStimmParameter().isOk());
    EXPECT_TRUE(log_.empty());
}

TEST_F(RobotVoiceModule, ScrollersReadThroughTheValuePartsKeepTheirOrientation) {
    // The library reads the heads as its value parts do: a horizontal speed scroller counts
    // from the right end, a scroller without an orientation has no track and reads 0.
    scenes::testing::FakeSpecialAnswers special;
    scenes::ValueParts values(ctx_, scenes_, special);
    VoiceToolParts p = parts();
    p.scrollerPercent = [&values](const std::string& name, Long& promille) {
        return values.GetScrollerProzent(name, promille);
    };
    // Installing again replaces the tools, so robot_ now reads its heads through the value parts
    // instead of ownHeadPositions.
    install(std::move(p));
    for (const char* n : {"ROBOT_TUNE_SCROLLER", "ROBOT_VOLUME_SCROLLER"}) element(n).orientation = "vertical";
    skin::SkinElement& speed = element("ROBOT_SPEED_SCROLLER");
    speed.orientation = "horizontal";
    speed.width = 110;
    speed.height = 10;
    speed.pointerwidth = 10;
    speed.pointerheight = 0;
    // On the horizontal speed scroller, a value of 250 places the head at 30, and reading it back
    // gives 750 because it counts from the right end.
    ASSERT_TRUE(values.SetScrollerProzent("ROBOT_SPEED_SCROLLER", 250).isOk());
    EXPECT_EQ(speed.startwert, 30);
    ASSERT_TRUE(values.SetScrollerProzent("ROBOT_TUNE_SCROLLER", 1000).isOk());
    ASSERT_TRUE(robot_->LeseStimmBereiche().isOk());
    log_.clear();
    ASSERT_TRUE(robot_->SetzeStimmParameter().isOk());
    // Volume in the middle; speed 80 + 310 * 750 / 1000 rounded down; tune at the top.
    EXPECT_EQ(log_, (CallLog{"put 72 100", "put 13 50", "put 10 312", "put 7 300"}));
    element("ROBOT_TUNE_SCROLLER").orientation.clear();
    log_.clear();
    ASSERT_TRUE(robot_->SetzeStimmParameter().isOk());
    // Without an orientation the tune reads 0, which is the 50 end of its range.
    EXPECT_EQ(log_.back(), "put 7 50");
}

TEST_F(RobotVoiceModule, SpeakSendsTheSelectionAndTheChosenVoice) {
    list_->index = 0;
    text_->selection = "robot";
    setState("ROBOT_PLAY", "active");
    setState("ROBOT_WAVE", "active");
    command("speak");
    EXPECT_EQ(events(), (std::vector<std::string>{"YaxoBefehl|speak|", "YaxoBefehl|robotplay|"}));
    EXPECT_TRUE(scenes_.SprachausgabeLaeuft);
    EXPECT_EQ(element("ROBOT_WAVE").state, "passive");
    const CallLog l = logFrom("call 16");
    ASSERT_FALSE(l.empty());
    // List row 0 is sent as voice 1; the call carries the row plus one.
    EXPECT_EQ(l.front(), "call 16 1");
    // The output file is put as an empty text, so the speech goes out aloud rather than into
    // voice.wav.
    EXPECT_EQ(l[l.size() - 2], "put 68 ");
    // Only the selection is spoken, not the whole text "Hello robot".
    EXPECT_EQ(l.back(), "call 6 robot");

    // No selection in the list sends 0.
    list_->index = -1;
    log_.clear();
    ASSERT_TRUE(robot_->WaehleStimme().isOk());
    EXPECT_EQ(log_, CallLog{"call 16 0"});
}

TEST_F(RobotVoiceModule, SavespeakSpeaksTheWholeTextWithTheControlTextsIntoTheFile) {
    text_->selection = "robot";
    text_->value = "<speak>\\spd=400";
    setState("ROBOT_WAVE", "active");
    command("savespeak");
    // The file output sets the scene's request flag right away; the report comes later, through
    // the tick.
    EXPECT_TRUE(scenes_.SprachdateiAngefordert);
    const CallLog l = logFrom("put 68");
    // The middle heads are turned into control texts: speed 235, pitch 50 + 250 / 2 = 175, volume
    // 100. The user's own text, including its "\spd=400", follows them unchanged.
    EXPECT_EQ(l, (CallLog{"put 68 " + voiceFile(), "put 39 True", "call 38 \\spd=235", "call 38 \\pit=175",
                          "call 38 \\vol=100", "call 6 <speak>\\spd=400"}));
}

TEST_F(RobotVoiceModule, AFileOutputEndsWithOneReportAndAResetWithoutWaiting) {
    for (const char* word : {"savespeak", "openfxscene"}) {
        const bool fx = std::string(word) == "openfxscene";
        setState(fx ? "ROBOT_FX" : "ROBOT_WAVE", "active");
        command(word);
        // Events are cleared here, so only the report that the end of the output produces is
        // counted.
        form_->events.clear();
        const std::size_t controls = controls_.size();
        // The newest control's AudioStop stands in for the end of the output.
        audioStops_.back()();
        // At once: the buttons are passive; the output still counts as running.
        EXPECT_EQ(element(fx ? "ROBOT_FX" : "ROBOT_WAVE").state, "passive");
        EXPECT_TRUE(scenes_.SprachausgabeLaeuft);
        // These ticks run before the delay has passed, so they must not report anything.
        for (int i = 0; i < 3; ++i) scenes_.SzenenTick();
        EXPECT_TRUE(events().empty());
        clock_.advance(RobotVoice::kSpeechEndDelayMs);
        // Four ticks after the delay still give exactly one report, so the tick reports the end
        // only once.
        for (int i = 0; i < 4; ++i) scenes_.SzenenTick();
        EXPECT_EQ(events(), std::vector<std::string>{std::string("YaxoBefehl|") + (fx ? "fxsave" : "savespeak") + "|" +
                                                     voiceFile()})
            << word;
        EXPECT_FALSE(scenes_.SprachausgabeLaeuft);
        EXPECT_FALSE(scenes_.FxSzeneAngefordert || scenes_.SprachdateiAngefordert);
        EXPECT_EQ(controls_.size(), controls + 1) << "the reset makes a fresh control";
        // The old control's late AudioStop is dropped.
        audioStops_[audioStops_.size() - 2]();
        EXPECT_FALSE(scenes_.SprachausgabeLaeuft);
    }
}

TEST_F(RobotVoiceModule, OpenfxsceneSetsItsFlagEvenWhenTheButtonIsOffAndTheResetClearsIt) {
    bool seen = false;
    form_->onEvent = [&](std::string&, std::string& v1, std::string&) {
        if (v1 == "openfxscene") seen = true;
    };
    // The form made here is the first of the two counted below.
    ASSERT_TRUE(robot_->LeseStimmBereiche().isOk());
    command("openfxscene");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(scenes_.FxSzeneAngefordert);
    // The reset after the file output releases the first form and makes a second one.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "new control"), 2);  // released and made again
    // The speech settings are written to temp.yxv in the module folder.
    EXPECT_TRUE(sys::fileExists(std::string(kVoiceModuleFolder) + "\\temp.yxv"));
}

TEST_F(RobotVoiceModule, AnEmptyTextEndsAtOnceWithoutAnyEvent) {
    text_->value.clear();
    setState("ROBOT_PLAY", "active");
    command("speak");
    // An empty text does not speak; the play button still goes passive and the speaking flag stays
    // off.
    EXPECT_FALSE(scenes_.SprachausgabeLaeuft);
    EXPECT_EQ(element("ROBOT_PLAY").state, "passive");
    EXPECT_TRUE(logFrom("call 6").empty());
    form_->events.clear();
    for (int i = 0; i < 3; ++i) scenes_.SzenenTick();
    EXPECT_TRUE(events().empty());
}

// ---- speech files ----

class SpeechFiles : public RobotVoiceModule {
  protected:
    // Speech files have this layout: speed, tune and volume heads, then the list row, then the
    // text, each line ending in CRLF.
    std::string path(const char* name) const { return std::string(kVoiceModuleFolder) + "\\" + name; }
    void write(const char* name, const std::string& bytes) {
        ASSERT_TRUE(sys::writeFileAtomic(path(name), bytes.data(), bytes.size()));
    }
};

TEST_F(SpeechFiles, ARoundTripKeepsHeadsRowAndTextWithItsLineBreaks) {
    element("ROBOT_SPEED_SCROLLER").startwert = 17;
    element("ROBOT_TUNE_SCROLLER").startwert = 90;
    element("ROBOT_VOLUME_SCROLLER").startwert = 5;
    list_->index = 2;
    text_->value = "one\r\ntwo\r\n";
    ASSERT_TRUE(robot_->SpeichereSprachDatei(path("a.yxv")).isOk());
    element("ROBOT_SPEED_SCROLLER").startwert = 50;
    element("ROBOT_TUNE_SCROLLER").startwert = 50;
    element("ROBOT_VOLUME_SCROLLER").startwert = 50;
    list_->index = 0;
    text_->value.clear();
    // The true flag reads the text as well as the heads and the row.
    ASSERT_TRUE(robot_->LadeSprachDatei(path("a.yxv"), true).isOk());
    EXPECT_EQ(element("ROBOT_SPEED_SCROLLER").startwert, 17);
    EXPECT_EQ(element("ROBOT_TUNE_SCROLLER").startwert, 90);
    EXPECT_EQ(element("ROBOT_VOLUME_SCROLLER").startwert, 5);
    EXPECT_EQ(list_->index, 2);
    EXPECT_EQ(text_->value, "one\r\ntwo\r\n");
    // The sample display shows the file name without its folder or extension; the voice display
    // shows the name of list row 2.
    EXPECT_EQ(shownText("ROBOT_SAMPLENAME"), "a");
    EXPECT_EQ(shownText("ROBOT_VOICENAME"), "gamma");
    EXPECT_EQ(text_->focused, 1);
}

TEST_F(SpeechFiles, ReadingClampsAndStopsAtTheFirstBadLine) {
    // Head values of 500 and -3 are clamped to pointermax 105 and pointermin 5.
    write("far.yxv", "500\r\n-3\r\n60\r\n1\r\nhi\r\n");
    ASSERT_TRUE(robot_->LadeSprachDatei(path("far.yxv"), true).isOk());
    EXPECT_EQ(element("ROBOT_SPEED_SCROLLER").startwert, 105);
    EXPECT_EQ(element("ROBOT_TUNE_SCROLLER").startwert, 5);
    EXPECT_EQ(text_->value, "hi");

    write("bad.yxv", "30\r\nloud\r\n40\r\n0\r\nnever\r\n");
    log_.clear();
    EXPECT_FALSE(robot_->LadeSprachDatei(path("bad.yxv"), true).isOk());
    EXPECT_EQ(element("ROBOT_SPEED_SCROLLER").startwert, 30);  // line 1 applied
    EXPECT_EQ(element("ROBOT_TUNE_SCROLLER").startwert, 5);    // line 2 and after not
    EXPECT_EQ(text_->value, "hi");
    EXPECT_TRUE(log_.empty()) << "the final steps do not run";

    sys::createFolderTree(path("folder.yxv"));
    // A missing path and a folder both fail, and so does a file of four lines with no text line.
    for (const char* name : {"missing.yxv", "folder.yxv"}) EXPECT_FALSE(robot_->LadeSprachDatei(path(name), true).isOk());
    write("short.yxv", "1\r\n2\r\n3\r\n0\r\n");
    EXPECT_FALSE(robot_->LadeSprachDatei(path("short.yxv"), true).isOk());
}

TEST_F(SpeechFiles, AListAsLongAsItsWindowLessOneStillShowsTheText) {
    // Both expectations fit a step count of entries minus shown rows plus one: 1 - 2 + 1 = 0 here,
    // and 6 - 2 + 1 = 5 below.
    list_->entries = {"alpha"};  // one voice, two rows shown: steps = 0
    write("one.yxv", "20\r\n20\r\n20\r\n0\r\nstill shown\r\n");
    ASSERT_TRUE(robot_->LadeSprachDatei(path("one.yxv"), true).isOk());
    EXPECT_EQ(text_->value, "still shown");
    EXPECT_EQ(element("ROBOT_VOICE_SCROLLER").startwert, 5);  // pointerheight / 2
    // A longer list moves the head by its top row.
    list_->entries = {"a", "b", "c", "d", "e", "f"};
    // The fake clamps the top row to 0..4 (six entries less two shown rows), so row 4 is kept as
    // asked.
    ASSERT_TRUE(robot_->SetzeStimmListe("ROBOT_VOICELIST", "ROBOT_VOICE_SCROLLER", 4).isOk());
    EXPECT_EQ(list_->top, 4);
    EXPECT_EQ(element("ROBOT_VOICE_SCROLLER").startwert, 85);  // 100 / 5 * 4 + 5
}

TEST_F(SpeechFiles, TheDialogsWorkInTheVoiceFolderWithTheSkinsTexts) {
    const std::string folder = RobotVoice::dialogFolder();
    // The fixture's install root is "c:\", so the folder is that root plus VOICESAV.
    EXPECT_EQ(folder, "c:\\VOICESAV\\");
    write("old.yxv", "20\r\n30\r\n40\r\n1\r\nloaded text\r\n");
    dialogAnswers_ = {{33, kit::Variant::boolean(true)}, {30, kit::Variant::boolean(true)},
                      {8, kit::Variant(path("old.yxv"))}};
    // This name is replaced when the load below shows "old", and "old" is what the save dialog
    // later offers.
    robot_->ZeigeRobotSampleName("c:\\x\\shown.yxv");
    command("loadvoicefile");
    EXPECT_EQ(dialogLog_, (CallLog{"call 1 text of R_LOAD_TITLE", "call 6 text of R_LOAD_FILTER", "call 32 " + folder,
                                   "call 30", "call 8"}));
    EXPECT_EQ(text_->value, "loaded text");

    dialogLog_.clear();
    dialogAnswers_[8] = kit::Variant(path("saved.yxv"));
    // The dialog control is made only once, at the first dialog, so new answers must go to the
    // existing fake.
    dialog_->answers = dialogAnswers_;
    command("savevoicefile");
    EXPECT_EQ(dialogLog_, (CallLog{"call 1 text of R_SAVE_TITLE", "call 6 text of R_SAVE_FILTER", "call 7 " + folder + "old",
                                   "call 33 ", "call 8"}));
    EXPECT_TRUE(sys::fileExists(path("saved.yxv")));
    EXPECT_EQ(shownText("ROBOT_SAMPLENAME"), "saved");

    // A cancelled dialog writes nothing.
    dialog_->answers[33] = kit::Variant::boolean(false);
    dialog_->answers[8] = kit::Variant(path("cancelled.yxv"));
    command("savevoicefile");
    EXPECT_FALSE(sys::fileExists(path("cancelled.yxv")));
}

TEST_F(SpeechFiles, InitRobotVoiceFillsTheListAndReadsTheStartFile) {
    list_->entries.clear();
    write("start.yxv", "20\r\n30\r\n40\r\n1\r\nstart text\r\n");
    std::string none;
    // This fills the list from the control's voice count (id 18) and names (id 19), then applies
    // start.yxv, whose row 1 selects "beta".
    obj_->InitRobotVoice();
    EXPECT_EQ(list_->entries, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(text_->value, "start text");
    EXPECT_EQ(list_->index, 1);
    // Listclick selects the clicked voice; close stops the output first.
    list_->index = 2;
    log_.clear();
    command("Listclick");
    // Clicked row 2 is sent as voice 3.
    EXPECT_EQ(log_, CallLog{"call 16 3"});
    log_.clear();
    command("close");
    // Close only stops the output with call 36; it makes no other call to the control.
    EXPECT_EQ(log_, CallLog{"call 36"});
}

}  // namespace
}  // namespace yx::voices::testing
