// The vocoder tool with a recording Vocoder library and scroller table: the order of its
// calls, valid files, parameters, drops, names and the written take.
#include "modules/voices/tests/vocoder_fixture.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::voices::testing {
namespace {

using VocoderModule = VocoderFixture;

TEST_F(VocoderModule, PlayReinitialisesLoadsBothFilesSetsTheValuesAndPlaysOnce) {
    loadBoth();
    element("VOCODER_PLAY").state = "active";
    element("VOCODER_LOOP").state = "active";
    command("playvocoder");
    const std::string c = inFolder("carrier.wav"), m = inFolder("modulator.wav");
    // Both files are set after their own StopPlayback, and the four values follow from the
    // 500-promille heads, for example volume 500 becomes SetVolume 50.
    EXPECT_EQ(vlog_, (CallLog{"StopPlayback", "StopPlayback", "End", "ReInitialise", "StopPlayback", "SetCarrierFile " + c,
                              "StopPlayback", "SetModulatorFile " + m, "SetTimeFactor 9", "SetHiBoost 50", "SetSmearing 50",
                              "SetVolume 50", "StartPlayback 0"}));
    // After play, PLAY stays active and LOOP goes passive.
    EXPECT_EQ(element("VOCODER_PLAY").state, "active");  // "fake" keeps the buttons
    EXPECT_EQ(element("VOCODER_LOOP").state, "passive");
    // The loop word plays looped; with its button off it only stops.
    element("VOCODER_LOOP").state = "active";
    vlog_.clear();
    command("loopvocoder");
    // With LOOP active the loop word ends on a looped start, StartPlayback 1.
    EXPECT_EQ(vlog_.back(), "StartPlayback 1");
    element("VOCODER_PLAY").state = "passive";
    vlog_.clear();
    command("playvocoder");
    // With PLAY passive the play word only stops, twice.
    EXPECT_EQ(vlog_, (CallLog{"StopPlayback", "StopPlayback"}));
}

TEST_F(VocoderModule, OnlyFilesLongerThan200BytesAreHandedOnButEveryFileIsShown) {
    loadBoth();
    const std::string header = "RIFF";
    for (std::size_t size : {200u, 201u}) {
        const std::string bytes(size, 'x');
        const std::string f = source(size == 200 ? "short.wav" : "long.wav");
        ASSERT_TRUE(sys::writeFileAtomic(f, bytes.data(), bytes.size()));
        vlog_.clear();
        log_.clear();
        // The carrier is cleared so whether play starts depends only on this load into the first
        // view; the modulator from loadBoth stays.
        tool_->CarrierDatei.clear();
        std::string view = "YX_WAVESHOW1", path = f;
        obj_->LoadShowWave(view, path);
        // Both sizes are drawn exactly once in the first view's picture.
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "DrawWave " + std::to_string(waveViewOf(scenes_, view)->pictureDC())), 1)
            << size;
        element("VOCODER_PLAY").state = "active";
        vlog_.clear();
        command("playvocoder");
        // Only the 201-byte carrier lets play reach StartPlayback 0.
        EXPECT_EQ(vlog_.back() == "StartPlayback 0", size == 201) << size;
    }
}

TEST_F(VocoderModule, ScrollerHeadsBecomeParametersAndTheContourRoundsHalvesToEven) {
    const struct {
        Long volume, tone, contour;
        const char* boost;
        const char* smearing;
        const char* gain;
    } cases[] = {{1000, 1000, 1000, "SetHiBoost 100", "SetSmearing 100", "SetVolume 100"},
                 {500, 500, 505, "SetHiBoost 50", "SetSmearing 50", "SetVolume 50"},
                 {0, 0, 515, "SetHiBoost 0", "SetSmearing 52", "SetVolume 0"},
                 {333, 1, 0, "SetHiBoost 0.1", "SetSmearing 0", "SetVolume 33.3"}};
    for (const auto& c : cases) {
        promille_["VOCODER_VOLUME_SCROLLER"] = c.volume;
        promille_["VOCODER_TONE_SCROLLER"] = c.tone;
        promille_["VOCODER_CONTOUR_SCROLLER"] = c.contour;
        vlog_.clear();
        command("setvocodercontour");
        // SetTimeFactor 9 comes first whatever the heads are.
        EXPECT_EQ(vlog_, (CallLog{"SetTimeFactor 9", c.boost, c.smearing, c.gain}));
    }
    // A range that overflows the 32-bit numerator leaves its parameter at 0; the calls still follow.
    element("VOCODER_TONE_SCROLLER").max = 2000000000;
    element("VOCODER_TONE_SCROLLER").min = -2000000000;
    vlog_.clear();
    tool_->SetzeVocoderWerte();
    // Index 1 is the boost, because the time factor is always logged first.
    EXPECT_EQ(vlog_[1], "SetHiBoost 0");
    EXPECT_EQ(vlog_.size(), 4u);
}

TEST_F(VocoderModule, DropsGoByTheFirstViewsLowerEdgeAndOnlyFilesAreCopied) {
    // A drop at y 79 is still above the first view's lower edge at 80, so it fills the carrier.
    dropAt(79, source("voice.wav"), "voice.wav");
    EXPECT_TRUE(sys::fileExists(inFolder("carrier.wav")));
    EXPECT_EQ(tool_->CarrierDatei, inFolder("carrier.wav"));
    // The ".wav" ending is cut from the shown name, but "wave.aiff" below is shown whole.
    EXPECT_EQ(shownText("VOCODER_SAMPLENAME1"), "voice");
    dropAt(80, source("carrier source.wav"), "wave.aiff");  // top + height of YX_WAVESHOW1
    EXPECT_EQ(tool_->ModulatorDatei, inFolder("modulator.wav"));
    EXPECT_EQ(shownText("VOCODER_SAMPLENAME2"), "wave.aiff");
    // The copy has the content of the dropped path; the drop name only sets what is shown.
    EXPECT_EQ(*sys::fileSizeOf(inFolder("modulator.wav")), *sys::fileSizeOf(source("carrier source.wav")));
    EXPECT_EQ(ctx_.DropPfad, source("carrier source.wav"));

    // A missing file and a folder are ignored: nothing is copied or shown.
    sys::createFolderTree(source("folder.wav"));
    vlog_.clear();
    log_.clear();
    const auto before = sys::fileSizeOf(inFolder("carrier.wav"));
    for (const char* bad : {"missing.wav", "folder.wav"}) command("Drop", source(bad));
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(vlog_.empty());
    EXPECT_EQ(sys::fileSizeOf(inFolder("carrier.wav")), before);

    // Short names stay as they are.
    tool_->ZeigeVocoderSampleName("VOCODER_SAMPLENAME1", "c:\\x\\ab");
    EXPECT_EQ(shownText("VOCODER_SAMPLENAME1"), "ab");
    tool_->ZeigeVocoderSampleName("VOCODER_SAMPLENAME1", "c:\\x\\abc.wav");
    EXPECT_EQ(shownText("VOCODER_SAMPLENAME1"), "abc");
}

TEST_F(VocoderModule, DropnameStopsOnlyInTheVocoderModeAndInvisibleKeepsButtonsOnlyForFake) {
    element("VOCODER_SAVE").state = "active";
    ctx_.ModusWort = "ROBOTVOICE";
    // In another mode the name is stored, but playback and the save button are left alone.
    command("DropName", "x.wav");
    EXPECT_EQ(ctx_.DropName, "x.wav");
    EXPECT_TRUE(vlog_.empty());
    EXPECT_EQ(element("VOCODER_SAVE").state, "active");
    ctx_.ModusWort = "VOCODER";
    command("DropName", "y.wav");
    EXPECT_EQ(vlog_, CallLog{"StopPlayback"});
    // In the vocoder mode the name stops playback and turns the save button passive.
    EXPECT_EQ(element("VOCODER_SAVE").state, "passive");

    const struct {
        const char* value;
        const char* state;
    } cases[] = {{"fake", "active"}, {"FAKE", "active"}, {"", "passive"}, {"other", "passive"}};
    for (const auto& c : cases) {
        element("VOCODER_PLAY").state = element("VOCODER_LOOP").state = "active";
        vlog_.clear();
        command("invisible", c.value);
        command("visible", c.value);
        // Every invisible/visible pair stops, ends and reinitialises the library.
        EXPECT_EQ(vlog_, (CallLog{"StopPlayback", "End", "ReInitialise"})) << c.value;
        EXPECT_EQ(element("VOCODER_PLAY").state, c.state) << c.value;
        EXPECT_EQ(element("VOCODER_LOOP").state, c.state) << c.value;
    }
}

TEST_F(VocoderModule, SaveReportsThePathAndNeverLeavesAStaleTake) {
    const std::string take = inFolder("vocoder.wav");
    ASSERT_TRUE(sys::writeFileAtomic(take, "stale", 5));
    // Without valid files the stale take is deleted instead of being reported as new.
    command("savevocoder");  // no valid files: nothing written
    EXPECT_FALSE(sys::fileExists(take));
    EXPECT_EQ(std::count(vlog_.begin(), vlog_.end(), "WriteToFile " + take), 0);
    auto reports = [&] {
        const auto e = events();
        return std::count(e.begin(), e.end(), "YaxoBefehl|savevocoder|" + take);
    };
    // The path is reported even when nothing was written.
    EXPECT_EQ(reports(), 1);

    loadBoth();
    command("savevocoder");
    EXPECT_EQ(std::count(vlog_.begin(), vlog_.end(), "WriteToFile " + take), 1);
    const auto write = std::find(vlog_.begin(), vlog_.end(), "WriteToFile " + take);
    // The write has to come before End, or the library would be ended before the take is written;
    // loadBoth cleared vlog_, so only the second save is checked.
    EXPECT_EQ(std::find(vlog_.begin(), write, "End"), write) << "written before the library is ended";
    EXPECT_EQ(reports(), 2);
}

// The trace lines go to log/vdebug.txt in call order with CRLF endings, and the shown box count
// must stay unchanged.
TEST_F(VocoderModule, TracingWritesTheDebugLogAndShowsNoBox) {
    sys::setDebugLog(true);
    const std::vector<gui::headless::ShownBox> before = gui::headless::shownMessageBoxes();
    tool_->VocoderStop();
    tool_->VocoderSpielen();
    sys::setDebugLog(false);
    const std::vector<gui::headless::ShownBox> after = gui::headless::shownMessageBoxes();
    EXPECT_EQ(after.size(), before.size()) << "a trace asked the user: " << after.back().text;
    const std::string written = root_.readNative("log/vdebug.txt");
    const size_t stop = written.find("VOCO_StopPlayback\r\n"), start = written.find("VOCO_StartPlayback(0)\r\n");
    EXPECT_NE(stop, std::string::npos) << written;
    EXPECT_NE(start, std::string::npos) << written;
    EXPECT_LT(stop, start) << "the trace lines are out of order";
}

}  // namespace
}  // namespace yx::voices::testing
