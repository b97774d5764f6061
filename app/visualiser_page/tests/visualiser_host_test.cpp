// The visualiser page's host over a recording port: record names and takes, merging, the
// poll of the visualiser's own changes, pictures and the AVI start.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/visualiser_page/visualiser_host.h"

#include "app/core/testing/call_rows.h"
#include "app/visualiser_page/testing/recording_visualiser_host.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::visualiser_page {
namespace {

using namespace visualiser_elements;
using core::testing::callRow;

// A host port whose answers come from public fields the tests set, while the base records each
// call as a log line. states stands for the element states: setElement writes into it and
// elementState reads from it, so the host sees its own writes.
class RecordingHostPort : public RecordingVisualiserHostPort {
  public:
    // Points the base's call log at this object's log, so calls(), called() and callsStarting()
    // see every recorded line.
    RecordingHostPort() { setCallLog(&log); }
    // Closes the merged file that MergeRecordFiles kept open when holdMerged was set.
    ~RecordingHostPort() override {
        if (heldMerge) sys::fileClose(heldMerge);
    }

    core::CallLog log;
    // Element number to state; operator[] inserts 0 for an element never set, so an untouched
    // switch reads as off.
    std::map<int32_t, int16_t> states;
    // With the default "ab.mix", the record names are c:\ANIMATOR\ab and c:\ANIMATOR\ab2, as the
    // first test's table shows.
    std::string mix = "ab.mix";
    bool stateChanged = false;
    // Per query name: the value answers that query, nullopt makes the query fail, and a name not
    // listed answers -1.
    std::map<std::string, std::optional<int32_t>> changes;
    bool dialogOk = true;
    std::string selected;
    // Answered by GetVideoInfo; 320 by 240 at 25 passes the AVI start's check, while a width of 1,
    // a height of 1 or 0 fps does not.
    int32_t w = 320, h = 240, fps = 25;
    // With mergeWrites false the merge writes no destination. With holdMerged true the written
    // destination is kept open, so the host's rename fails.
    bool mergeWrites = true, holdMerged = false;
    // Zero means no merged file is held open.
    sys::FileHandle heldMerge = 0;

    int16_t elementState(int32_t onr) override { return states[onr]; }
    void setElement(int32_t onr, int16_t state, ElementLook look) override {
        states[onr] = state;
        RecordingVisualiserHostPort::setElement(onr, state, look);
    }
    std::string mixFileName() override { return mix; }
    std::string animatorFolder() override { return "c:\\ANIMATOR\\"; }
    bool IsStateChanged() override { return stateChanged; }
    // Records the query through the base, then answers from the changes table, with -1 for a name
    // missing there.
    std::optional<int32_t> change(const std::string& which) override {
        RecordingVisualiserHostPort::change(which);
        const auto it = changes.find(which);
        return it == changes.end() ? std::optional<int32_t>(-1) : it->second;
    }
    // Records the call, then puts the 6 bytes "merged" into the destination, so the tests can tell
    // the merge result from either take.
    void MergeRecordFiles(const std::string& early, const std::string& late, const std::string& dest) override {
        RecordingVisualiserHostPort::MergeRecordFiles(early, late, dest);
        if (!mergeWrites) return;
        sys::writeFileAtomic(dest, "merged", 6);
        // A merged file still held open (no delete sharing) cannot be renamed.
        if (holdMerged) heldMerge = sys::fileOpen(dest, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    }
    // The comma operator records the dialog's start, then answers dialogOk; false stands for a
    // cancelled dialog.
    bool StartLoadDialog() override { return RecordingVisualiserHostPort::StartLoadDialog(), dialogOk; }
    bool StartSaveDialog() override { return RecordingVisualiserHostPort::StartSaveDialog(), dialogOk; }
    std::string GetSelectedFileName() override { return selected; }
    // Hands the three video settings back through the reference parameters.
    void GetVideoInfo(int32_t& ow, int32_t& oh, int32_t& ofps) override { ow = w, oh = h, ofps = fps; }
    // Plays the export's order: record the call, log ExportFileStart, run the host's
    // afterFileStart step, then log PlayInit. The AVI test expects the step's SetPlaybackRate and
    // repaint between the two logged names.
    bool startAviExport(const AviSettings& s, const std::function<void()>& afterFileStart) override {
        RecordingVisualiserHostPort::startAviExport(s, afterFileStart);
        invocation("ExportFileStart");
        afterFileStart();
        invocation("PlayInit");
        return true;
    }

    const std::vector<std::string>& calls() const { return log.lineList(); }
    bool called(const std::string& c) const { return std::find(calls().begin(), calls().end(), c) != calls().end(); }
    // rfind(prefix, 0) == 0 is a starts-with test: it looks for the prefix only at position 0.
    std::vector<std::string> callsStarting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

class VisualiserHostTest : public sys::testing::TestRootFixture {
  protected:
    VisualiserHostTest() { sys::createFolder("c:\\ANIMATOR\\"); }
    // Sets the record switch to 1 before sending its command, as a press would, so the host reads
    // the switch as on.
    void switchRecordOn() {
        port.states[core::elementNumber(core::Element::VisualiserRecord)] = 1;
        host.AnimatorBefehl(core::elementNumber(core::Element::VisualiserRecord));
    }

    RecordingHostPort port;
    VisualiserHost host{port.ports()};
};

// The mix name's stem becomes the record name in the animator folder, and the second name adds a
// 2. Per the table, "ab" and "Start" are kept, while "a.mix" and an empty name both give animtemp.
TEST_F(VisualiserHostTest, RecordNamesFollowTheMixName) {
    struct Case {
        const char* mix;
        const char* r;
        const char* r2;
    };
    for (const Case c : {Case{"ab.mix", "c:\\ANIMATOR\\ab", "c:\\ANIMATOR\\ab2"},
                         Case{"a.mix", "c:\\ANIMATOR\\animtemp", "c:\\ANIMATOR\\animtemp2"},
                         Case{"", "c:\\ANIMATOR\\animtemp", "c:\\ANIMATOR\\animtemp2"},
                         Case{"Start.mix", "c:\\ANIMATOR\\Start", "c:\\ANIMATOR\\Start2"}}) {
        port.mix = c.mix;
        host.chooseRecordNames();
        EXPECT_EQ(host.AnimatorDatei, c.r) << c.mix;
        EXPECT_EQ(host.AnimatorDatei2, c.r2) << c.mix;
    }
}

// A previous take of 9 bytes is not copied aside, while one of 10 bytes is copied to ab2.
// Recording starts in both cases. ab2 is deleted and the flag reset each round, so the check sees
// only this round's copy.
TEST_F(VisualiserHostTest, APreviousTakeIsKeptForMergingFromTenBytesOn) {
    for (const size_t bytes : {size_t{9}, size_t{10}}) {
        sys::deleteFile("c:\\ANIMATOR\\ab2");
        root_.writeNative("ANIMATOR/ab.yxa", std::string(bytes, 'r'));
        host.AnimatorAufnahme = false;
        switchRecordOn();
        EXPECT_EQ(sys::fileExists("c:\\ANIMATOR\\ab2"), bytes == 10) << bytes;
        EXPECT_TRUE(port.called("StartRecord(c:\\ANIMATOR\\ab)"));
        EXPECT_TRUE(host.AnimatorAufnahme);
    }
}

// Earlier takes that cannot be kept aside are never recorded over: the record stays as it
// is, nothing is recorded and the record switch goes off.
TEST_F(VisualiserHostTest, ATakeThatCannotBeKeptAsideStopsTheRecordingBeforeItStarts) {
    root_.writeNative("ANIMATOR/ab.yxa", "every earlier take");
    ASSERT_TRUE(sys::createFolder("c:\\ANIMATOR\\ab2\\"));  // the copy's name is taken by a folder
    switchRecordOn();
    EXPECT_EQ(root_.readNative("ANIMATOR/ab.yxa"), "every earlier take");
    EXPECT_FALSE(port.called("StartRecord(c:\\ANIMATOR\\ab)"));
    EXPECT_FALSE(host.AnimatorAufnahme);
    EXPECT_EQ(port.states[core::elementNumber(core::Element::VisualiserRecord)], 0);
    EXPECT_TRUE(port.called("recording(0,c:\\ANIMATOR\\ab)"));
}

// Stop merges the new take in ab.yxa with the kept copy ab2 into ab3. ab3's "merged" then takes
// ab.yxa's place, ab2 and ab3 are gone, and the take light reads 2.
TEST_F(VisualiserHostTest, StopMergesTheTakesIntoTheRecordFile) {
    root_.writeNative("ANIMATOR/ab.yxa", "previous take");
    switchRecordOn();
    root_.writeNative("ANIMATOR/ab.yxa", "new take bytes");
    host.AnimatorAufnahmeStop();
    EXPECT_TRUE(port.called("MergeRecordFiles(c:\\ANIMATOR\\ab.yxa,c:\\ANIMATOR\\ab2,c:\\ANIMATOR\\ab3)"));
    EXPECT_EQ(root_.readNative("ANIMATOR/ab.yxa"), "merged");
    EXPECT_FALSE(root_.existsNative("ANIMATOR/ab2"));
    EXPECT_FALSE(root_.existsNative("ANIMATOR/ab3"));
    EXPECT_EQ(port.states[core::elementNumber(core::Element::VisualiserRecordExists)], 2);
    EXPECT_EQ(port.states[core::elementNumber(core::Element::VisualiserRecord)], 0);
    EXPECT_FALSE(host.AnimatorAufnahme);
    EXPECT_TRUE(port.called("recording(0,c:\\ANIMATOR\\ab)"));
}

// The held-open ab3 cannot be renamed over ab.yxa, so the new take stays in the record and ab2 is
// kept. The take light still reads 2.
TEST_F(VisualiserHostTest, AMergeThatCannotBeRenamedKeepsTheRecord) {
    root_.writeNative("ANIMATOR/ab.yxa", "previous take");
    switchRecordOn();
    root_.writeNative("ANIMATOR/ab.yxa", "new take bytes");
    port.holdMerged = true;
    host.AnimatorAufnahmeStop();
    EXPECT_EQ(root_.readNative("ANIMATOR/ab.yxa"), "new take bytes");
    EXPECT_TRUE(root_.existsNative("ANIMATOR/ab2")) << "the previous take stays for the next merge";
    EXPECT_EQ(port.states[core::elementNumber(core::Element::VisualiserRecordExists)], 2);
}

// No merge result is written, so ab.yxa keeps its bytes ("previous take", never rewritten in this
// test) and the copy ab2 stays beside it.
TEST_F(VisualiserHostTest, AMissingMergeResultLeavesBothTakes) {
    root_.writeNative("ANIMATOR/ab.yxa", "previous take");
    switchRecordOn();
    port.mergeWrites = false;
    host.AnimatorAufnahmeStop();
    EXPECT_EQ(root_.readNative("ANIMATOR/ab.yxa"), "previous take");
    EXPECT_TRUE(root_.existsNative("ANIMATOR/ab2"));
}

// While PlayKnopfStart is set, a stop leaves the take armed. The same stop with it cleared ends
// the take.
TEST_F(VisualiserHostTest, AStopInsideAPlayButtonStartKeepsTheRecordingArmed) {
    switchRecordOn();
    host.PlayKnopfStart = true;
    host.AnimatorAufnahmeStop();
    EXPECT_TRUE(host.AnimatorAufnahme);
    host.PlayKnopfStart = false;
    host.AnimatorAufnahmeStop();
    EXPECT_FALSE(host.AnimatorAufnahme);
}

// clearRecording only clears the flag and logs "recording off": no merge, no file step and no
// switch change follow.
TEST_F(VisualiserHostTest, TheStopButtonEndsTheTakesFlagHereAndInThePlayer) {
    switchRecordOn();
    ASSERT_TRUE(host.recording());
    port.log.clearAll();
    host.clearRecording();
    EXPECT_FALSE(host.recording());
    EXPECT_EQ(port.calls(), std::vector<std::string>{"recording off"}) << "the record itself ends with the song";
}

// Deleting the take ends the recording, turns the record switch to 0, shows the record's name
// through SetSongInfo and turns the take light to 0.
TEST_F(VisualiserHostTest, DeleteRecordStopsRecordingAndShowsWhatIsLeft) {
    switchRecordOn();
    host.AnimatorBefehl(core::elementNumber(core::Element::VisualiserDeleteTake));
    EXPECT_FALSE(host.AnimatorAufnahme);
    EXPECT_EQ(port.states[core::elementNumber(core::Element::VisualiserRecord)], 0);
    EXPECT_TRUE(port.called("SetSongInfo(c:\\ANIMATOR\\ab)"));
    EXPECT_TRUE(port.called("DeleteRecord"));
    EXPECT_EQ(port.states[core::elementNumber(core::Element::VisualiserRecordExists)], 0);
}

// Wave answers 3, so element kWaveBase + 3 gets state 2 with the look "active2" and its command
// runs, with no SetKey sent back. Auto and Stereoscope answer 0, so both switches read 0. Fade 500
// and Pace 0 move the two sliders to the expected values. After the poll, AnimatorAbfrage is clear
// again.
TEST_F(VisualiserHostTest, ThePollMirrorsTheVisualisersChangesWithoutSendingThemBack) {
    port.stateChanged = true;
    port.states[core::elementNumber(core::Element::StereoKey)] = 1;
    port.states[core::elementNumber(core::Element::VisualiserAuto)] = 1;
    port.changes = {{"Wave", 3},         {"Color", -1},  {"Effect", 0}, {"Stereoscope", 0},
                    {"Auto", 0},         {"Fade", 500},  {"Pace", 0}};
    host.AnimatorZustandAbfragen();
    EXPECT_EQ(port.states[kWaveBase + 3], 2);
    EXPECT_TRUE(port.called(callRow("setElement", kWaveBase + 3, 2, "active2")));
    EXPECT_TRUE(port.called(callRow("objectCommand", kWaveBase + 3)));
    EXPECT_TRUE(port.callsStarting("SetKey").empty());
    EXPECT_EQ(port.states[core::elementNumber(core::Element::StereoKey)], 0);
    EXPECT_EQ(port.states[core::elementNumber(core::Element::VisualiserAuto)], 0);
    EXPECT_TRUE(port.called("moveSlider(721,16384)"));
    EXPECT_TRUE(port.called("moveSlider(723,32767)"));
    EXPECT_FALSE(host.AnimatorAbfrage);
}

// A failed (nullopt) query repeats the value before it. Color repeats Wave's 2 and runs
// kColourBase + 2. Effect answers 0, so no effect command runs. Pace repeats Fade's -1, so the
// pace slider does not move.
TEST_F(VisualiserHostTest, AFailingQueryRepeatsThePreviousValue) {
    port.stateChanged = true;
    port.changes = {{"Wave", 2}, {"Color", std::nullopt}, {"Effect", 0},     {"Stereoscope", std::nullopt},
                    {"Auto", -1}, {"Fade", -1},          {"Pace", std::nullopt}};
    host.AnimatorZustandAbfragen();
    EXPECT_TRUE(port.called(callRow("objectCommand", kWaveBase + 2)));
    EXPECT_TRUE(port.called(callRow("objectCommand", kColourBase + 2)))
        << "the colour query failed and repeats the wave's 2";
    EXPECT_FALSE(port.called(callRow("objectCommand", kEffectBase)));
    EXPECT_TRUE(port.callsStarting("moveSlider(723").empty()) << "pace repeats the fade's -1";
}

// stateChanged is false by default, so the poll sends no query whose line starts with "Get".
TEST_F(VisualiserHostTest, NoChangeNoQuery) {
    host.AnimatorZustandAbfragen();
    EXPECT_TRUE(port.callsStarting("Get").empty());
}

// Pictures the visualiser refused because each is reached through a link: the user reads
// them in one message box with the language file's text, on any poll (with or without a
// change); a poll with none refused shows nothing.
TEST_F(VisualiserHostTest, PicturesRefusedAsLinksAreToldInOneBox) {
    // The told text is the language key followed by each refused path, each joined by \r\n. After
    // the box, the port's refused list is empty.
    struct Case {
        const char* what;
        std::vector<std::string> refused;
        bool stateChanged;
        const char* told;  // nullptr: no box
    } cases[] = {
        {"none refused", {}, true, nullptr},
        {"one, no change", {"c:\\pics\\a.bmp"}, false, "A_PICTURE_IS_A_LINK\r\nc:\\pics\\a.bmp"},
        {"two, with a change",
         {"c:\\pics\\a.bmp", "c:\\pics\\b.bmp"},
         true,
         "A_PICTURE_IS_A_LINK\r\nc:\\pics\\a.bmp\r\nc:\\pics\\b.bmp"},
    };
    // The log is cleared each round, so the box count and text belong to this poll alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port.log.clearAll();
        port.refused = c.refused;
        port.stateChanged = c.stateChanged;
        host.AnimatorZustandAbfragen();
        const std::vector<std::string> boxes = port.callsStarting("tell(");
        if (!c.told) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "tell(" + std::string(c.told) + ")");
        EXPECT_TRUE(port.refused.empty());
    }
}

// "x.b" has only three characters, so nothing is stored. The full path pressed on SceneFirst + 2
// is stored as Bild8, named as picture 7 by its file name without the folder, and the scene button
// goes back to 0.
TEST_F(VisualiserHostTest, APictureNameLongerThanThreeCharactersIsKept) {
    port.selected = "x.b";
    host.AnimatorBefehl(core::elementNumber(core::Element::PictureOpenFirst) + 1);
    EXPECT_TRUE(port.callsStarting("storeA").empty());
    port.selected = "c:\\pics\\sky.bmp";
    host.AnimatorBefehl(core::elementNumber(core::Element::SceneFirst) + 2);
    EXPECT_TRUE(port.called("storeA(Bild8=c:\\pics\\sky.bmp)"));
    EXPECT_TRUE(port.called("BildNamen(7,sky.bmp)"));
    EXPECT_TRUE(port.called("SetWindowTitle(A_LOAD_BMP_TITLE)"));
    EXPECT_EQ(port.states[core::elementNumber(core::Element::SceneFirst) + 2], 0);
}

// Each bad setting changes one field from the good 320 by 240 at 25, and none starts an export. A
// cancelled dialog starts none either. A good run must set the rate to 44100 before
// startAviExport, and again with a repaint after the file start.
TEST_F(VisualiserHostTest, AviStartChecksTheVideoSettingsAndBracketsTheFileStartWithPitch) {
    struct Bad {
        int32_t w, h, fps;
    };
    for (const Bad b : {Bad{1, 240, 25}, Bad{320, 1, 25}, Bad{320, 240, 0}}) {
        port.w = b.w, port.h = b.h, port.fps = b.fps;
        host.AnimatorBefehl(kAviExport);
        EXPECT_TRUE(port.callsStarting("startAviExport").empty()) << b.w << " " << b.h << " " << b.fps;
    }
    port.w = 320, port.h = 240, port.fps = 25;
    port.dialogOk = false;
    host.AnimatorBefehl(kAviExport);
    EXPECT_TRUE(port.callsStarting("startAviExport").empty());

    port.dialogOk = true;
    port.selected = "c:\\clip.avi";
    port.log.clearAll();
    host.AnimatorBefehl(kAviExport);
    const std::vector<std::string> want = {"SetPlaybackRate(44100)", "startAviExport(c:\\clip.avi)",
                                           "ExportFileStart", "SetPlaybackRate(44100)", "repaint", "PlayInit"};
    std::vector<std::string> got;
    // Keeps only the lines the order is checked for, since the AVI start logs other calls between
    // them.
    for (const auto& c : port.calls())
        if (c.rfind("SetPlaybackRate", 0) == 0 || c.rfind("startAvi", 0) == 0 || c == "ExportFileStart" ||
            c == "repaint" || c == "PlayInit")
            got.push_back(c);
    EXPECT_EQ(got, want);
}

// The video's save dialog proposes the song's name as a video (nothing for an unnamed song).
TEST_F(VisualiserHostTest, TheVideoDialogProposesTheSongsNameAsAVideo) {
    // The proposal swaps the .mix ending for .avi and keeps the dots inside the stem ("v1.2"). An
    // empty song name gives the bare SetDefPathAndFile.
    const std::pair<std::string, std::string> cases[] = {
        {"Night Drive.mix", "Night Drive.avi"}, {"v1.2.mix", "v1.2.avi"}, {"", ""}};
    for (const auto& [mix, proposal] : cases) {
        port.log.clearAll();
        port.mix = mix;
        // A cancelled dialog stops the export right after the proposal, so only the proposal's
        // place in the log matters.
        port.dialogOk = false;
        host.AnimatorBefehl(kAviExport);
        const std::string set = proposal.empty() ? "SetDefPathAndFile" : "SetDefPathAndFile(" + proposal + ")";
        const auto& c = port.calls();
        const auto proposed = std::find(c.begin(), c.end(), set), shown = std::find(c.begin(), c.end(), "StartSaveDialog");
        EXPECT_NE(proposed, c.end()) << mix;
        // Comparing the two iterators checks that the proposal is logged before StartSaveDialog.
        EXPECT_LT(proposed, shown) << mix << ": proposed after the dialog showed";
    }
}

// Full screen is sent as -1 and sets the host's flag. Auto sends the key Z only while
// AnimatorAbfrage is clear, that is, while no poll runs.
TEST_F(VisualiserHostTest, FullScreenTogglesAndAutomaticSendsZUnlessPolling) {
    host.AnimatorBefehl(core::elementNumber(core::Element::VisualiserFullScreen));
    EXPECT_TRUE(port.called("SetFullScreen(-1)"));
    EXPECT_TRUE(host.fullScreen);
    host.AnimatorBefehl(core::elementNumber(core::Element::VisualiserAuto));
    EXPECT_TRUE(port.called("SetKey(Z)"));
    port.log.clearAll();
    host.AnimatorAbfrage = true;
    host.AnimatorBefehl(core::elementNumber(core::Element::VisualiserAuto));
    EXPECT_FALSE(port.called("SetKey(Z)"));
}

}  // namespace
}  // namespace yx::visualiser_page
