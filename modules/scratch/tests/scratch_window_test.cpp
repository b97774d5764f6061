// The scratch window: start and placement, the drawing colour, the thread's repaints and
// live column, the mouse and keys, live and recorded scratching, and play and save.
#include <gtest/gtest.h>

#include "modules/scratch/tests/scratch_fixture.h"
#include "platform/gui/backend.h"
#include "outside/scratch/flow.h"

namespace yx::scratchtool::testing {
namespace {

using scratch::FlowRecord;

// Each test gets the fixture's 800 x 600 scene, whose YX_SCRATCH element sits at 100,50 and is 201
// x 120. The recording libraries log every outside call into log_.
class ScratchWindowTest : public ScratchFixture {};

TEST_F(ScratchWindowTest, StartPlacesTheWindowOverItsElementAndTheThreadInTheMiddle) {
    struct Case {
        Long width, column;
    };
    // The expected column is half the width, with a half rounded to the even neighbour: 201 gives
    // 100.5 and so 100, 203 gives 101.5 and so 102, and 200 gives 100 exactly.
    for (Case c : {Case{201, 100}, Case{203, 102}, Case{200, 100}}) {
        SCOPED_TRACE(c.width);
        element("YX_SCRATCH").width = c.width;
        window().init(*scenes_.AktuelleForm, scene(), "YX_SCRATCH");
        window().Start();
        EXPECT_EQ(window().FadenPos, c.column);
        EXPECT_EQ(window().Breite, c.width);
        // The window's screen rectangle must start at the element's client point 100,50 turned
        // into screen coordinates, so placement follows the element inside the scene and not the
        // screen origin.
        const gui::Rect r = gui::windowRect(window().hwnd());
        const gui::Point origin = gui::clientToScreen(scene(), {100, 50});
        EXPECT_EQ(r.left, origin.x);
        EXPECT_EQ(r.top, origin.y);
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(gui::getParent(window().hwnd()), scene());
    }
}

TEST_F(ScratchWindowTest, InitBindsTheNameDisplayOnlyToARelatedElement) {
    // names_ keeps, in order, every element name that the window binds the sample-name display to.
    const std::vector<std::string>& bound = names_.bound;
    window().init(*scenes_.AktuelleForm, scene(), "YX_SCRATCH");
    EXPECT_TRUE(bound.empty()) << "an element without a related name bound the display";
    // setValue adds a column with the key in row 1 and the value in row 2, and the second init
    // must pick up the related name from it.
    setValue("YX_SCRATCH", "related", "SCRATCH_SAMPLENAME");
    window().init(*scenes_.AktuelleForm, scene(), "YX_SCRATCH");
    EXPECT_EQ(bound, std::vector<std::string>{"SCRATCH_SAMPLENAME"});
    EXPECT_EQ(window().ElementName, "YX_SCRATCH");
}

TEST_F(ScratchWindowTest, StartFreesTheWindowsEarlierPictureAndBuildsInOrder) {
    startWindow();
    // The first Start's picture handle is kept to check that it is the one selected and freed by
    // the next Start.
    const Long first = window().BildDC;
    window().Start();
    // startWindow cleared the log, so log_ holds only this second Start's calls.
    ASSERT_GE(log_.size(), 4u);
    // The earlier picture is made current and freed before the new one is made.
    EXPECT_EQ(log_[0], "scratchSelectBitmap " + std::to_string(first));
    EXPECT_EQ(log_[1], "scratchDeleteBitmap");
    EXPECT_EQ(log_[2], "scratchCreateBitmap 201,120");
    EXPECT_EQ(log_[3], "Sclose");
    EXPECT_NE(window().BildDC, first);
    // Every drawing sequence starts with the window's own picture.
    EXPECT_EQ(log_[4], "scratchSelectBitmap " + std::to_string(window().BildDC));
    // Exactly one line is drawn, at the middle column 100 of the 201-wide picture.
    EXPECT_EQ(calls("scratchDrawLine"), std::vector<std::string>{"scratchDrawLine 100,0"});
}

TEST_F(ScratchWindowTest, DrawingColourComesFromSixHexDigitsOnly) {
    struct Case {
        const char* value;
        std::vector<std::string> calls;
    };
    // The six digits read with the last pair as red and the first pair as blue: FF8000 gives red
    // 0, green 128, blue 255, and letter case is ignored. Five or seven digits, a non-hex digit,
    // or no value at all leave the colour call out.
    for (const Case& c : {Case{"FF8000", {"scratchRGB 0,128,255"}}, Case{"0a0B0c", {"scratchRGB 12,11,10"}},
                          Case{"FF800", {}}, Case{"FF80001", {}}, Case{"GG8000", {}}, Case{"", {}}}) {
        SCOPED_TRACE(c.value);
        // Clearing the values keeps an earlier case's colour from carrying over, and an empty
        // value adds no key at all.
        element("YX_SCRATCH").values.reset();
        if (*c.value) setValue("YX_SCRATCH", "forecolorrgb", c.value);
        startWindow();
        // startWindow already started the window and cleared the log, so only this Start's colour
        // call is counted.
        window().Start();
        EXPECT_EQ(calls("scratchRGB"), c.calls);
    }
}

TEST_F(ScratchWindowTest, ThreadColumnFollowsTheLiveCursorAndWraps) {
    startWindow();
    // At speed 1000 the cases fit a column of (StartAnteil + x / d), wrapped into 0..1, times
    // Breite 201. For example, x -500 gives -0.25, which wraps to 0.75, and 0.75 times 201 is
    // 150.75, so 151; x -1 lands just under 1 and gives 201.
    window().MausSpeed = 1000;
    struct Case {
        Long x;
        double share;
        std::optional<int32_t> bytes;
        Long column;
    };
    // d = 2000 ms unless the wave's length reads otherwise.
    for (Case c : {Case{-1, 0, 352800, 201}, Case{0, 0.5, 352800, 100}, Case{1000, 0, 352800, 100},
                   Case{2000, 0.25, 352800, 50}, Case{-500, 0, 352800, 151}, Case{700, 0.5, 0, 100},
                   Case{700, 0.25, std::nullopt, 50}}) {
        SCOPED_TRACE(c.x);
        // waveBytes is the length the fake library reports: 352800 bytes is 2000 ms at 176.4 bytes
        // a millisecond. A reported 0 or no answer leaves x without effect, so only the share
        // places the line, as the last two cases show.
        lib_->waveBytes = c.bytes;
        window().SetWavFile("c:\\w.wav");  // the duration is read again for a file set anew
        window().StartAnteil = c.share;
        log_.clear();
        window().PaintActualFaden(c.x);
        EXPECT_EQ(window().FadenPos, c.column);
        EXPECT_TRUE(logged("scratchDrawLine " + std::to_string(c.column) + ",0"));
    }
}

TEST_F(ScratchWindowTest, TheDurationIsReadOncePerFile) {
    startWindow();
    // The counting libraries log into their own list, so the fixture's log and its tool stay
    // untouched by this second tool.
    CallLog reads;
    struct Counting : RecordingLibraries {
        using RecordingLibraries::RecordingLibraries;
        int n = 0;
        Result AWaveDauer(const std::string& p) override {
            ++n;
            return RecordingLibraries::AWaveDauer(p);
        }
    };
    // The tool takes ownership of counting; the raw pointer stays usable only while tool lives,
    // which covers the checks below.
    auto* counting = new Counting(reads);
    ScratchTool tool(ctx_, scenes_, values_, names_, std::unique_ptr<ScratchLibraries>(counting));
    tool.window().SetWavFile("c:\\w.wav");
    for (int i = 0; i < 5; ++i) tool.window().PaintActualFaden(i * 10);
    // Five paints of one file read its duration only once.
    EXPECT_EQ(counting->n, 1);
    // Setting the same path again still counts as a new file and forces one more read.
    tool.window().SetWavFile("c:\\w.wav");
    tool.window().PaintActualFaden(0);
    EXPECT_EQ(counting->n, 2);
}

TEST_F(ScratchWindowTest, SettingTheThreadAloneDoesNotRepaint) {
    startWindow();
    window().SetScratchFadenPos(30);
    // Storing the column draws nothing, so the log stays empty until a paint is asked for.
    EXPECT_TRUE(log_.empty());
    window().PaintTempFadenFlow();
    EXPECT_TRUE(logged("scratchDrawLine 30,0"));
}

TEST_F(ScratchWindowTest, ThreadDragClampsToTheWindowAndReleaseEmptiesTheHeldList) {
    startWindow();
    window().SetTmpFile("c:\\tmp.flo");
    (void)scenes_.ScratchControlListe.add(*ctx_.store.ButtonCollection.item("OTHER"), std::string_view("OTHER"));
    // A press at x 40.4 sets the column to 40, starts the working flow for the repaints and
    // reports the drag to the host.
    window().Form_MouseDown(1, 0, 40.4f, 10);
    EXPECT_EQ(window().FadenPos, 40);
    EXPECT_TRUE(window().FadenPositionierung);
    EXPECT_TRUE(logged("scratchStartFlow c:\\tmp.flo"));
    EXPECT_EQ(events(), std::vector<std::string>{"YaxoBefehl|StartFadenPositionierung|Yx_Scratch"});
    EXPECT_TRUE(scenes_.ScratchControlListe.exists("YX_SCRATCH"));
    window().Form_MouseMove(1, 0, 900, 10);
    // Dragging past either edge clamps the column into 0..Breite, so the right limit is 201, one
    // past the last pixel column.
    EXPECT_EQ(window().FadenPos, 201);
    window().Form_MouseMove(1, 0, -30, 10);
    EXPECT_EQ(window().FadenPos, 0);
    // The scene tick repaints the held window with the working flow.
    log_.clear();
    scenes_.SzenenTick();
    EXPECT_TRUE(logged("scratchStartFlow c:\\tmp.flo"));
    window().Form_MouseUp(0, 0, -30, 10);
    EXPECT_FALSE(window().FadenPositionierung);
    EXPECT_EQ(scenes_.ScratchControlListe.count(), 0);
}

TEST_F(ScratchWindowTest, PenStrokeGoesToTheWorkingFlow) {
    startWindow();
    window().SetTmpFile("c:\\tmp.flo");
    // With the pen button active, the changecursor command for the window sets the window's
    // pointer to the pen, 99.
    ctx_.store.Buttons[static_cast<std::size_t>(*ctx_.store.ButtonCollection.item("scratch_stift"))].state = "active";
    std::string w = "changecursor", v = "YX_SCRATCH";
    module::BefehlAusfuehren(ctx_, w, v);
    ASSERT_EQ(window().MousePointer, 99);
    log_.clear();
    window().Form_MouseDown(1, 0, 10, 10);
    // The pen point's x of 12.6 is rounded to 13, while the y and the third field, 1000, go
    // through as given.
    window().Form_MouseMove(1, 0, 12.6f, 20);
    window().Form_MouseMove(0, 0, 14, 30);  // no button: no point
    window().Form_MouseUp(1, 0, 14, 30);
    EXPECT_EQ(calls("scratchStartPoint"), std::vector<std::string>{"scratchStartPoint c:\\tmp.flo"});
    EXPECT_EQ(calls("scratchDrawPoint"), std::vector<std::string>{"scratchDrawPoint 13,20,1000"});
    EXPECT_EQ(calls("scratchStopPoint"), std::vector<std::string>{"scratchStopPoint c:\\tmp.flo"});
    EXPECT_EQ(window().FadenPos, 100);  // the pen leaves the thread alone
}

// The pen picture shows while the mouse moves over the window with the pen chosen; the
// scene's own moves put the arrow back; the screen's hourglass stands for every window.
TEST_F(ScratchWindowTest, ThePenPictureShowsOverTheWindowWhileThePenIsChosen) {
    startWindow();
    auto choosePen = [&](const char* state) {
        ctx_.store.Buttons[static_cast<std::size_t>(*ctx_.store.ButtonCollection.item("scratch_stift"))].state = state;
        // The lower-case name reaches the window as well, since the pointer still comes out as 99
        // below.
        std::string w = "changecursor", v = "yx_scratch";
        module::BefehlAusfuehren(ctx_, w, v);
    };
    // The move is sent to the window itself, so the cursor is chosen just as for a move over that
    // window.
    auto moveOver = [](gui::HWND h) { gui::sendMessage(h, gui::WM_MOUSEMOVE, 0, gui::makePointParam(5, 5)); };
    auto stock = [] { return gui::detail::cursorStockId(gui::currentCursor()); };
    choosePen("active");
    ASSERT_EQ(window().MousePointer, 99);
    moveOver(window().hwnd());
    int32_t hotX = -1, hotY = -1;
    const gdi::Surface* pen = gui::detail::cursorImage(gui::currentCursor(), &hotX, &hotY);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(std::pair(hotX, hotY), std::pair(kPenHotX, kPenHotY));
    // The top byte of each 32-bit pixel is its alpha: the tip and a point up the shaft are opaque,
    // and both corners are clear.
    auto alpha = [&](int32_t x, int32_t y) { return reinterpret_cast<const uint32_t*>(pen->row(y))[x] >> 24; };
    EXPECT_EQ(alpha(kPenHotX, kPenHotY), 0xFFu);  // the tip is the hot spot
    EXPECT_EQ(alpha(kPenHotX + 12, kPenHotY - 12), 0xFFu);
    EXPECT_EQ(alpha(kPenSide - 1, kPenSide - 1), 0u);
    EXPECT_EQ(alpha(0, 0), 0u);
    const gui::HCURSOR shown = gui::currentCursor();
    moveOver(window().hwnd());
    EXPECT_EQ(gui::currentCursor(), shown);  // one picture for the window
    moveOver(scene());
    EXPECT_EQ(stock(), gui::IDC_ARROW);

    // Pointer 11 on the scene shows as the hourglass even over the scratch window, and setting 0
    // brings the pen back.
    scenes_.setMousePointer(ctx_, 11);
    moveOver(window().hwnd());
    EXPECT_EQ(stock(), gui::IDC_WAIT);
    scenes_.setMousePointer(ctx_, 0);
    moveOver(window().hwnd());
    EXPECT_EQ(gui::currentCursor(), shown);
    choosePen("passive");  // the mouse is not over the window here: the pen stays until it moves
    EXPECT_EQ(window().MousePointer, 0);
    moveOver(window().hwnd());
    EXPECT_EQ(stock(), gui::IDC_ARROW);
}

TEST_F(ScratchWindowTest, AltF4ReportsTheKeyThenAsksToClose) {
    startWindow();
    // The check inside the event handler proves that the key is reported before the close request
    // is set.
    form_->onEvent = [&](std::string&, std::string&, std::string&) { EXPECT_FALSE(ctx_.SchliessenAngefordert); };
    // Key code 115 with shift state 4 is the combination the test calls Alt+F4; the same key
    // without that state requests nothing.
    gui::sendMessage(window().hwnd(), gui::WM_KEYDOWN, 115, 4);
    EXPECT_EQ(events(), std::vector<std::string>{"YaxoKeyCode|115|4"});
    EXPECT_TRUE(ctx_.SchliessenAngefordert);
    ctx_.SchliessenAngefordert = false;
    window().Form_KeyDown(115, 0);
    EXPECT_FALSE(ctx_.SchliessenAngefordert);
}

TEST_F(ScratchWindowTest, WithTheLiveCursorOnAPressGoesToTheSceneAndStopsTheScratch) {
    startWindow();
    std::string w = "livescratchkey", v;
    module::BefehlAusfuehren(ctx_, w, v);
    ASSERT_TRUE(ctx_.LiveScratchLaeuft);
    ASSERT_TRUE(scenes_.LiveCursorAn);
    log_.clear();
    // A press while live scratching runs ends the scratch instead of starting a thread drag: the
    // cursor is handed back, the voice is closed, the arm and live buttons are reset and the
    // screen pointer is shown again.
    window().Form_MouseDown(1, 0, 10, 10);
    EXPECT_FALSE(ctx_.LiveScratchLaeuft);
    EXPECT_FALSE(scenes_.LiveCursorAn);
    EXPECT_TRUE(logged("scratchStopAbsoluteCursor"));
    EXPECT_TRUE(logged("Sclose"));
    EXPECT_EQ(window().FadenPos, 100);  // no thread drag
    EXPECT_EQ(element("table_arm_R").state, "passive");
    EXPECT_EQ(element("scratch_live").state, "passive");
    EXPECT_EQ(scenes_.screenPointer, 0);
}

// The tool ends while a scratch still runs (live, or recording a take): the cursor is handed
// back and the pointer shown, as a stop would; ended idle, it touches neither.
TEST_F(ScratchWindowTest, EndingTheToolMidScratchHandsTheCursorBack) {
    // Each pass starts a fresh window, and the idle pass checks that Ende sends neither stop when
    // nothing runs.
    for (const char* start : {"live", "rec", "idle"}) {
        SCOPED_TRACE(start);
        startWindow();
        window().SetWavFile("c:\\w.wav");
        if (std::string(start) == "live") window().StartLiveScratch();
        if (std::string(start) == "rec") window().StartRecScratch();
        log_.clear();
        window().Ende();
        const bool running = std::string(start) != "idle";
        EXPECT_EQ(logged("scratchStopAbsoluteCursor"), running);
        // Only a take that is being recorded also stops the recording.
        EXPECT_EQ(logged("scratchStopRecord"), std::string(start) == "rec");
        EXPECT_FALSE(ctx_.LiveScratchLaeuft);
        EXPECT_FALSE(ctx_.RecScratchLaeuft);
        EXPECT_FALSE(scenes_.LiveCursorAn);
        EXPECT_EQ(scenes_.screenPointer, 0);
    }
}

TEST_F(ScratchWindowTest, LiveStartComputesTheVoicesStartAndAttenuation) {
    startWindow();
    struct Case {
        Long fader, volumeHead;  // FADER_SCROLLER's and SAMPLEVOL_SCROLLER's startwert
        Long column;
        int32_t start, attenuation;
    };
    // d = 2000 ms, Breite 201, MausSpeed 1000; L = 0 at fader 10, 50 at 100, 100 at 190;
    // V = 1000 at head 10, 500 at 100.
    for (Case c : {Case{10, 10, 100, 87760, 32767}, Case{190, 10, 100, 87760, 0}, Case{100, 100, 100, 87760, 16383},
                   Case{55, 10, 201, 176400, 16383}, Case{190, 100, 0, 0, 16383}}) {
        SCOPED_TRACE(c.column);
        // The fader and volume heads are the scrollers' startwert values, and StopLiveScratch at
        // the end of each pass ends the running voice before the next start.
        element("FADER_SCROLLER").startwert = c.fader;
        element("SAMPLEVOL_SCROLLER").startwert = c.volumeHead;
        window().FadenPos = c.column;
        window().SetWavFile("c:\\w.wav");
        log_.clear();
        window().StartLiveScratch();
        EXPECT_EQ(calls("Sinit"), std::vector<std::string>{"Sinit c:\\w.wav," + std::to_string(c.start) + ",1000," +
                                                           std::to_string(c.attenuation)});
        // The share is the column over Breite 201, so column 201 gives 1 and column 0 gives 0,
        // which are also the two ends of the start field.
        EXPECT_EQ(window().StartAnteil, static_cast<double>(c.column) / 201);
        window().StopLiveScratch();
    }
}

TEST_F(ScratchWindowTest, LiveStartHidesThePointerAndConfinesTheCursorToTheMiddle) {
    startWindow();
    element("FADER_SCROLLER").startwert = 190;
    window().SetWavFile("c:\\w.wav");
    window().StartLiveScratch();
    // A running scratch is stored as -1, and the fader at 190 maps to the value 100 that is kept
    // for the start.
    EXPECT_EQ(ctx_.LiveScratchLaeuft, -1);
    EXPECT_EQ(ctx_.FaderBeiStart, 100);
    EXPECT_EQ(scenes_.screenPointer, 99);
    // The confining rectangle fits a sixth of the 800 x 600 scene in from each side: 800 / 6 is
    // 133 and 800 x 5 / 6 is 667, with 100 and 500 for the height.
    EXPECT_EQ(calls("scratchStartAbsoluteCursor"),
              std::vector<std::string>{"scratchStartAbsoluteCursor 133,100,667,500,1000"});
    // Sclose comes before Sinit, the cursor after it.
    auto at = [&](const std::string& c) { return std::find(log_.begin(), log_.end(), c) - log_.begin(); };
    EXPECT_LT(at("Sclose"), at("Sinit c:\\w.wav,87760,1000,0"));
    // Live scratching records no take.
    EXPECT_EQ(calls("scratchStartRecord"), std::vector<std::string>{});
}

// Each take test begins with a started window and two flows on disk: the sample's own flow on a 10
// ms grid with v = t / 2, and a working take on a 7 ms step with v = t.
class ScratchTakeTest : public ScratchFixture {
  protected:
    void SetUp() override {
        startWindow();
        std::vector<FlowRecord> own, take;
        for (int t = 0; t <= 4000; t += 10) own.push_back({t, static_cast<float>(t) / 2});
        for (int t = 0; t <= 4000; t += 7) take.push_back({t, static_cast<float>(t)});
        ASSERT_TRUE(scratch::writeFlow(flo, own));
        ASSERT_TRUE(scratch::writeFlow(tmp, take));
        window().SetFloFile(flo);
        window().SetTmpFile(tmp);
    }
    std::string flo = "c:\\Yaxo\\Module\\own.flo", tmp = "c:\\Yaxo\\Module\\temp.flo";
};

TEST_F(ScratchTakeTest, RecordingStopSmoothsTheTakeOntoTheTenMillisecondGrid) {
    tables().SetzeTurntableTempoL(500);  // the take's times are halved
    window().StartRecScratch();
    EXPECT_EQ(ctx_.RecScratchLaeuft, -1);
    EXPECT_TRUE(logged("scratchStartRecord " + tmp));
    // Stopping reads the take back from the working file, scales its times by the left deck's
    // tempo, and writes the smoothed result over the same file.
    window().StopRecScratch();
    EXPECT_EQ(ctx_.RecScratchLaeuft, 0);
    auto r = scratch::readFlow(tmp);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 201u);  // last time 3997 x 0.5 = 1998.5, kept as 1998: grid 0..2000
    for (std::size_t i = 0; i < r->size(); ++i) EXPECT_EQ((*r)[i].t, static_cast<int32_t>(10 * i));
    EXPECT_NEAR((*r)[100].v, 1990, 2);  // the mean of 14 values centred half a step back
    EXPECT_EQ(element("scratch_rec").state, "passive");
}

TEST_F(ScratchTakeTest, ATakeWithTheLeftDeckStandingIsDroppedForTheSamplesOwnFlow) {
    // The left deck's tempo is never set here, so the take is replaced by a copy of the sample's
    // own flow, and that flow is started again.
    window().StartRecScratch();
    window().StopRecScratch();
    EXPECT_EQ(sys::readWholeFile(tmp), sys::readWholeFile(flo));
    EXPECT_TRUE(logged("scratchStartFlow " + tmp));
}

TEST_F(ScratchTakeTest, WithoutAWorkingFlowNothingIsRecorded) {
    // An empty working path makes the recording start do nothing.
    window().SetTmpFile("");
    window().StartRecScratch();
    EXPECT_EQ(calls("scratchStartRecord"), std::vector<std::string>{});
}

TEST_F(ScratchWindowTest, PlayAndSaveRenderFromTheThreadAndReportTheFile) {
    startWindow();
    // 705600 bytes is 4000 ms at 176.4 bytes a millisecond, and the width of 300 takes effect with
    // the following Start, so Breite becomes 300.
    lib_->waveBytes = 705600;  // 4000 ms
    element("YX_SCRATCH").width = 300;
    window().Start();
    window().SetWavFile("c:\\w.wav");
    window().SetTmpFile("c:\\t.flo");
    element("FADER_SCROLLER").startwert = 190;
    struct Case {
        Long column;
        const char* word;
        bool save;
        int32_t start;
    };
    // The start is the column's share of 4000 ms: column 150 of 300 gives 2000 and column 0 gives
    // 0. Play and save send the same render and differ only in the word they report.
    for (Case c : {Case{150, "PlayWave", false, 2000}, Case{100, "SaveWave", true, 1328}, Case{0, "PlayWave", false, 0}}) {
        SCOPED_TRACE(c.column);
        window().FadenPos = c.column;
        log_.clear();
        form_->events.clear();
        c.save ? window().save() : window().Play();
        const std::string out = "c:\\Yaxo\\Module\\savetemp.wav";
        // The duration is read from the wave set above before rendering.
        EXPECT_EQ(window().WaveDauer, 4000);
        EXPECT_EQ(calls("scratchSaveAudioStreamWithVolume"),
                  std::vector<std::string>{"scratchSaveAudioStreamWithVolume c:\\w.wav," + out + ",c:\\t.flo," +
                                           std::to_string(c.start) + ",1000,32767"});
        EXPECT_EQ(events(), std::vector<std::string>{std::string("YaxoBefehl|") + c.word + "|" + out});
        // The scene's pointer is back to 0 once the render is reported.
        EXPECT_EQ(scenes_.AktuelleForm->mousePointer, 0);
    }
}

TEST_F(ScratchWindowTest, RenderedFileSitsInTheModuleFolderAndAFailedRenderLeavesNone) {
    startWindow();
    // A folder without a trailing backslash and one with it must both give a single separator
    // before savetemp.wav.
    for (const char* folder : {"c:\\Yaxo\\Module", "c:\\"}) {
        SCOPED_TRACE(folder);
        ctx_.store.AppPfad = folder;
        const std::string out = std::string(folder) + (std::string(folder).back() == '\\' ? "" : "\\") + "savetemp.wav";
        // An old file is put at the target first; since the fake render writes nothing, its
        // absence afterwards shows that the old file is removed before rendering.
        ASSERT_TRUE(sys::writeFileAtomic(out, "old", 3));
        element("FADER_SCROLLER").startwert = 10;  // far left: volume 0
        form_->events.clear();
        log_.clear();
        std::string w = "savescratch", v;
        module::BefehlAusfuehren(ctx_, w, v);
        ASSERT_EQ(calls("scratchSaveAudioStreamWithVolume").size(), 1u);
        EXPECT_NE(calls("scratchSaveAudioStreamWithVolume")[0].find("," + out + ","), std::string::npos);
        // With the fader far left, the last field of the render call ends in 0.
        EXPECT_EQ(calls("scratchSaveAudioStreamWithVolume")[0].substr(calls("scratchSaveAudioStreamWithVolume")[0].size() - 2), ",0");
        EXPECT_FALSE(sys::fileExists(out));  // the fake library wrote nothing
        // Two events go to the host, and the report of the saved file is the second.
        ASSERT_EQ(events().size(), 2u);
        EXPECT_EQ(events()[1], "YaxoBefehl|SaveWave|" + out);
        EXPECT_EQ(element("scratch_save").state, "passive");
    }
}

TEST_F(ScratchWindowTest, TheScenesGetTheOneWindowAndMayOutliveTheTool) {
    // The lookup ignores case and returns the tool's one window, while any other subtype gives
    // null.
    std::shared_ptr<scenes::SpecialWindow> w = scenes_.specialWindow("yx_scratch");
    ASSERT_EQ(w.get(), &window());
    EXPECT_EQ(scenes_.specialWindow("Yx_Equilizer"), nullptr);
    w->init(*scenes_.AktuelleForm, scene(), "YX_SCRATCH");
    w->Start();
    ASSERT_NE(w->hwnd(), 0);
    scenes_.SpezialFenster.push_back(w);
    tool_.reset();  // the scenes close their special windows only when they end
    // Ending the tool closes the window the scenes still hold, and a later Start on it stays
    // without a window.
    EXPECT_EQ(w->hwnd(), 0);
    w->Start();
    EXPECT_EQ(w->hwnd(), 0);
}

TEST_F(ScratchWindowTest, MissingLibrariesLeaveTheWindowWithoutAPictureButWorking) {
    // With the outside libraries missing, nothing is drawn, yet the column, the live steps, play
    // and Ende must still run, and play still reports its file.
    lib_->missing = true;
    startWindow();
    EXPECT_EQ(window().BildDC, 0);
    EXPECT_EQ(window().FadenPos, 100);
    window().StartLiveScratch();
    tables().LiveScratchTick();
    window().StopLiveScratch();
    window().Play();
    EXPECT_EQ(events().back(), "YaxoBefehl|PlayWave|c:\\Yaxo\\Module\\savetemp.wav");
    window().Ende();
}

}  // namespace
}  // namespace yx::scratchtool::testing
