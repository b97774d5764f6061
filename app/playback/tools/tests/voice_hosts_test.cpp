// The scratch, robot and vocoder hosts: the scratch server's start, the left turntable, the
// cross-fader's song level and the filing of the tools' takes.
#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/playback/tools/tests/hyper_fixture.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::playback::testing {
namespace {

using V = std::vector<std::string>;
using core::Element;
using core::testing::callRow;

class VoiceHostsTest : public HostFixture {
  protected:
    // This collects the scratch server's calls in order, as bare method names: the 12-character
    // "Scratch_DLL." prefix and everything from "(" onward are cut off.
    std::vector<std::string> serverCalls() const {
        std::vector<std::string> out;
        for (const std::string& l : log.lineList())
            if (l.rfind("Scratch_DLL.", 0) == 0) out.push_back(l.substr(12, l.find('(') - 12));
        return out;
    }
    // The scoped test root gives saveTake real files to measure; the takes test writes its files
    // there.
    sys::testing::ScopedTestRoot root_;
};

TEST_F(VoiceHostsTest, ScratchStartsOnceAndEveryTime) {
    n.work = "c:\\Yaxo\\work.wav";
    n.library[16029] = {"S16029", "Scratch"};
    s().state().ScratchSample = 16029;
    // One failed creation leads to unregistering and re-registering the library before the second
    // attempt; the main module is never created.
    n.createFailures = 1;  // the first creation fails: the library is registered anew
    v().AktiviereScratch();
    EXPECT_TRUE(called("unregister(" + n.P + "Scratch_DLL.dll)"));
    EXPECT_TRUE(called("register(" + n.P + "Scratch_DLL.dll)"));
    EXPECT_TRUE(called("createObject(Scratch_DLL.Hyper)"));
    EXPECT_FALSE(called("createObject(Yaxo_m01.Yaxo_main)"));
    const V first = {"Instanz\xDC" "bergabe", "SetComForm", "HyperInit", "HyperStart", "SetHyperFenster", "GetSizeX",
                     "GetSizeY", "InitScratch", "SetSample"};
    EXPECT_EQ(serverCalls(), first);
    // InitScratch gets the work file, two .flo files from the program folder, and 0 and 500.
    EXPECT_TRUE(called("Scratch_DLL.InitScratch(c:\\Yaxo\\work.wav," + n.P + "test.flo," + n.P + "temp.flo,0,500)"));
    EXPECT_TRUE(called("Scratch_DLL.SetSample(Scratch second16029)"));
    EXPECT_TRUE(s().form(ToolForm::Scratch).Visible());
    log.clearAll();
    v().AktiviereScratch();
    // On a second start, the first three calls of the first start are left out; the rest run again
    // in the same order.
    EXPECT_EQ(serverCalls(), (V{"HyperStart", "SetHyperFenster", "GetSizeX", "GetSizeY", "InitScratch", "SetSample"}));
}

TEST_F(VoiceHostsTest, LeftTurntableFollowsTheTransport) {
    v().AktiviereScratch();
    n.tempo = 126;
    // Two PlayAnzeige(true) calls in a row give one PlayLeft(900) with tempo 126, and two false
    // calls give one StopLeft. Closing the window in between keeps the turning flag.
    v().PlayAnzeige(true);
    v().PlayAnzeige(true);
    s().WerkzeugBefehl(core::tool_word::ScratchOff);  // closing the window keeps the flag
    EXPECT_TRUE(v().leftTurning());
    v().PlayAnzeige(false);
    v().PlayAnzeige(false);
    EXPECT_EQ(n.scripted.back()->count("PlayLeft"), 1);
    EXPECT_TRUE(called("Scratch_DLL.PlayLeft(900)"));
    EXPECT_EQ(n.scripted.back()->count("StopLeft"), 1);
}

TEST_F(VoiceHostsTest, CrossFaderSetsTheSongLevel) {
    v().AktiviereScratch();
    // At or below fader 50 the level is 1000. Above 50 it falls by 20 per step, so 51 gives 980,
    // 75 gives 500 and 100 gives 0. A failed read (-1) gives 1000.
    const std::pair<int32_t, int32_t> cases[] = {{50, 1000}, {51, 980}, {75, 500}, {100, 0}, {-1, 1000}};
    for (auto [fader, level] : cases) {
        n.scripted.back()->fader = fader;  // -1: the call fails
        v().songLevelFromFader();
        EXPECT_EQ(n.songLevel, level) << fader;
    }
    log.clearAll();
    n.playing = true;
    v().songLevelFromFader();
    // If a song is playing when the level is set from the fader, it is stopped with
    // AllStop(Normal).
    EXPECT_TRUE(called("AllStop(Normal)"));
}

TEST_F(VoiceHostsTest, TakesAreFiledOnlyWithSound) {
    struct Case {
        Tool tool;
        bool fxsave;
        int bytes;  // -1: no file
        const char* filedAs;
        std::vector<int32_t> waits;
    };
    // Scratch and vocoder takes of 200 bytes are filed and one of 199 bytes is not; the vocoder
    // always waits 300. A robot take of 400 bytes is filed after a wait of 0. A missing or
    // 150-byte robot take is not filed and waits a further 1500.
    const Case cases[] = {
        {Tool::Scratch, false, -1, nullptr, {}},
        {Tool::Scratch, false, 200, "scratch", {}},
        {Tool::Vocoder, false, 199, nullptr, {300}},
        {Tool::Vocoder, false, 200, "vocoder", {300}},
        {Tool::Robot, false, -1, nullptr, {0, 1500}},
        {Tool::Robot, false, 150, nullptr, {0, 1500}},
        {Tool::Robot, false, 400, "voice", {0}},
        {Tool::Robot, true, 400, "voice", {0}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        const std::string name = "take" + std::to_string(i++) + ".wav";
        if (c.bytes >= 0) root_.writeNative(name, std::string(static_cast<size_t>(c.bytes), 'x'));
        log.clearAll();
        n.slept.clear();
        v().robotTake = false;
        v().saveTake(c.tool, "c:\\" + name, c.fxsave);
        // The name the take is filed under depends on the tool: scratch, vocoder, or voice for the
        // robot.
        EXPECT_EQ(called(std::string("TimeEffektSave(") + (c.filedAs ? c.filedAs : "") + ")"), c.filedAs != nullptr);
        EXPECT_EQ(n.slept, c.waits);
        EXPECT_EQ(v().lastTake, "c:\\" + name);
        // Only fxsave clicks the effect button and sets robotTake. lastTake and the pointer reset
        // are set in every case.
        EXPECT_EQ(called(callRow("OUpKlick", Element::EffectButton)), c.fxsave);
        EXPECT_EQ(v().robotTake, c.fxsave);
        EXPECT_TRUE(called("pointerNormal"));
    }
}

TEST_F(VoiceHostsTest, SaveWaveClosesTheScratchWindow) {
    s().WerkzeugBefehl(core::tool_word::ScratchOn);
    ASSERT_TRUE(s().state().scratchShown);
    // saveTake closes the scratch window even when the take file does not exist.
    v().saveTake(Tool::Scratch, "c:\\missing.wav", false);
    EXPECT_FALSE(s().state().scratchShown);
}

}  // namespace
}  // namespace yx::playback::testing
