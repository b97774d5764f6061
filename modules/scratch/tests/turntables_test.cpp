// The turntables: angle normalisation, the live-scratch step, the turning left platter on
// the virtual clock, the scroller readings and their inverse, and the members and command
// rows through the class and the dispatcher.
#include <gtest/gtest.h>

#include "modules/scratch/tests/scratch_fixture.h"

namespace yx::scratchtool::testing {
namespace {

// Builds on ScratchFixture: platterReports filters the host events down to the turntable commands,
// and platter reads an element's startwert, the angle that platter shows.
class TurntablesTest : public ScratchFixture {
  protected:
    // The platter commands the host was told of, as "word value".
    std::vector<std::string> platterReports() const {
        std::vector<std::string> out;
        for (const auto& e : events())
            if (e.rfind("YaxoBefehl|setturntable", 0) == 0) out.push_back(e.substr(11));
        return out;
    }
    Long platter(const char* name) { return element(name).startwert; }
};

TEST_F(TurntablesTest, AnglesAreNormalisedWrittenBackAndSentThroughTheDispatcher) {
    struct Case {
        Long in, out;
    };
    // The remainder keeps the input's sign, and the result is cut toward zero to an even number:
    // 725 gives 5 then 4, -3 gives -2, and -370 gives -10.
    for (Case c : {Case{361, 0}, Case{725, 4}, Case{-3, -2}, Case{-359, -358}, Case{359, 358}, Case{-370, -10}}) {
        SCOPED_TRACE(c.in);
        form_->events.clear();
        Long w = c.in;
        tables().DreheTurntableR(w);
        EXPECT_EQ(w, c.out);
        EXPECT_EQ(platterReports(), std::vector<std::string>{"setturntable_r|" + std::to_string(c.out)});
        // The dispatched command has also written the reduced angle into the platter element.
        EXPECT_EQ(platter("TURNTABLECENTER_R"), c.out);
    }
    int32_t angle = 725;
    // SetLeft goes through the same reduction for the left platter.
    obj_->SetLeft(angle);
    EXPECT_EQ(platter("TURNTABLECENTER_L"), 4);
}

TEST_F(TurntablesTest, LiveTickTurnsTheRightPlatterAgainstTheCursor) {
    startWindow();
    window().SetWavFile("c:\\w.wav");
    struct Case {
        int32_t x;
        Long angle;
    };
    // The angle is -x/10 rounded with halves to the even neighbour: 15 gives -1.5, then -2, then
    // 358. 5 gives -0.5, then 0. -25 gives 2.5, then 2. Both 3600 and -3600 land on 0.
    for (Case c : {Case{3600, 0}, Case{-3600, 0}, Case{15, 358}, Case{5, 0}, Case{-25, 2}, Case{-3605, 0}}) {
        SCOPED_TRACE(c.x);
        lib_->cursorX = c.x;
        form_->events.clear();
        log_.clear();
        scenes_.LiveCursorAn = true;
        scenes_.SzenenTick();
        EXPECT_EQ(platterReports(), std::vector<std::string>{"setturntable_r|" + std::to_string(c.angle)});
        // Supdate gets the cursor reading, and a line is drawn on every tick with the live cursor
        // on.
        EXPECT_EQ(calls("Supdate"), std::vector<std::string>{"Supdate " + std::to_string(c.x)});
        EXPECT_FALSE(calls("scratchDrawLine").empty());
    }
    scenes_.LiveCursorAn = false;
    log_.clear();
    // With the live cursor off, the tick leaves Supdate alone.
    scenes_.SzenenTick();
    EXPECT_TRUE(calls("Supdate").empty());
}

TEST_F(TurntablesTest, LeftPlatterTurnsOnTheClockAndSendsOnlyChangedAngles) {
    int32_t speed = 1200;
    obj_->PlayLeft(speed);
    EXPECT_EQ(element("table_arm_L").state, "active");
    // The virtual clock stands at 10000 when PlayLeft starts the platter.
    EXPECT_EQ(tables().TurntableStartzeit, 10000);
    form_->events.clear();
    struct Step {
        int64_t to;
        std::vector<std::string> sent;
    };
    // 150 ms x 1200 / 6000 = 30. At 10153, 30.6 rounds to 31, a new raw angle, so it is sent,
    // reduced to the even 30. At 10154, 30.8 rounds to 31 again, so nothing goes out.
    for (const Step& s : {Step{10150, {"setturntable_l|30"}}, Step{10153, {"setturntable_l|30"}}, Step{10154, {}}}) {
        SCOPED_TRACE(s.to);
        clock_->advance(s.to - clock_->now());
        form_->events.clear();
        scenes_.SzenenTick();
        EXPECT_EQ(platterReports(), s.sent);
    }
    // A change of speed keeps the shown angle: 750 degrees at 1200, then 600.
    clock_->advance(10000 + 3750 - clock_->now());
    scenes_.SzenenTick();
    // 3750 ms x 1200 / 6000 = 750, kept raw rather than reduced below 360.
    EXPECT_EQ(tables().LetzterWinkelL, 750);
    int32_t slower = 600;
    obj_->SetSpeed(slower);
    // 750 mod 360 = 30 degrees, which takes 30 x 6000 / 600 = 300 ms at the new speed, so the
    // start moves back to 13450.
    EXPECT_EQ(tables().TurntableStartzeit, 13750 - 300);
    form_->events.clear();
    scenes_.SzenenTick();
    // At the same instant, 300 ms x 600 / 6000 = 30, so the shown angle doesn't jump.
    EXPECT_EQ(platterReports(), std::vector<std::string>{"setturntable_l|30"});
    // Forty minutes on at 1200, past the half hour where a 32-bit product of time and speed
    // overflowed, it still turns.
    int32_t faster = 1200;
    obj_->SetSpeed(faster);
    // 40 minutes is 2 400 000 ms, and times 1200 that lies far beyond 32 bits.
    clock_->advance(40 * 60 * 1000);
    form_->events.clear();
    scenes_.SzenenTick();
    clock_->advance(50);  // 10 degrees at 1200
    scenes_.SzenenTick();
    EXPECT_EQ(platterReports().size(), 2u);
    // Both ticks send, and the platter's angle stays even.
    EXPECT_EQ(platter("TURNTABLECENTER_L") % 2, 0);
}

TEST_F(TurntablesTest, PlayLeftKeepsASpeedSetWhileStandingAndStopLeftResets) {
    int32_t pitch = 500, speed = 1200;
    obj_->SetPitchSpeed(pitch);
    obj_->PlayLeft(speed);
    // The pitch set while standing wins over PlayLeft's 1200, because the tempo is only taken when
    // it is zero.
    EXPECT_EQ(tables().TurntableTempoL, 500);
    EXPECT_TRUE(tables().TurntableLaeuft);
    clock_->advance(120);  // 10 degrees at 500
    scenes_.SzenenTick();
    EXPECT_EQ(platter("TURNTABLECENTER_L"), 10);
    obj_->StopLeft();
    EXPECT_EQ(tables().TurntableTempoL, 0);
    EXPECT_EQ(tables().TurntableStartzeit, 0);
    EXPECT_FALSE(tables().TurntableLaeuft);
    EXPECT_EQ(platter("TURNTABLECENTER_L"), 0);
    EXPECT_EQ(element("table_arm_L").state, "passive");
    EXPECT_EQ(scenes_.DrehListe.count(), 0);
}

TEST_F(TurntablesTest, ScrollerReadingsAndTheirInverse) {
    struct Fader {
        Long head, left, right;
    };
    // The track is 200 wide with a pointer of 20: left = (head - 10) x 100 / 180, and right is its
    // complement.
    for (Fader f : {Fader{10, 0, 100}, Fader{100, 50, 50}, Fader{190, 100, 0}}) {
        element("FADER_SCROLLER").startwert = f.head;
        EXPECT_EQ(obj_->GetFaderValueL(), f.left);
        EXPECT_EQ(obj_->GetFaderValueR(), f.right);
    }
    struct Speed {
        Long head, reading, speed;
    };
    // height 200, head 20: reading = 100 - (head - 10) x 100 / 180.
    for (Speed s : {Speed{10, 100, 1000}, Speed{100, 50, 500}, Speed{102, 49, 492}, Speed{190, 0, 100}}) {
        SCOPED_TRACE(s.head);
        element("MOUSESPEED_SCROLLER").startwert = s.head;
        EXPECT_EQ(tables().MausSpeedWert(), s.reading);
        // Below a reading of 50 the speed is reading x 8 + 100, so 49 gives 492. From 50 on it is
        // reading x 10.
        EXPECT_EQ(obj_->GetMouseScratchSpeed(), s.speed);
    }
    struct Inverse {
        int32_t in, kept;
        Long position;
    };
    // The value is clamped to 100..1000, then inverted: from 500 on it is m/10, below that (m -
    // 100)/8 rounded. So 499 gives 49.875 and then 50, and 40 becomes 100 and then 0.
    for (Inverse i : {Inverse{492, 492, 49}, Inverse{40, 100, 0}, Inverse{2000, 1000, 100}, Inverse{499, 499, 50},
                      Inverse{500, 500, 50}, Inverse{50, 100, 0}}) {
        SCOPED_TRACE(i.in);
        log_.clear();
        int32_t m = i.in;
        obj_->SetScratchMouseSpeed(m);
        EXPECT_EQ(m, i.kept);
        EXPECT_EQ(window().MausSpeed, i.in);  // the window gets the value before the clamp
        EXPECT_EQ(log_, std::vector<std::string>{"SetzeScrollerWert MOUSESPEED_SCROLLER " + std::to_string(i.position)});
    }
    element("SAMPLEVOL_SCROLLER").startwert = 100;
    // The reading of 50, times 10.
    EXPECT_EQ(obj_->GetVolume(), 500);
    // An empty track makes the reading fail: the member answers 0.
    element("FADER_SCROLLER").pointerwidth = element("FADER_SCROLLER").width;
    // With the pointer as wide as the track, FaderWertL answers empty.
    EXPECT_EQ(obj_->GetFaderValueL(), 0);
}

TEST_F(TurntablesTest, ValueMembersGoToTheScrollersAndTheMeter) {
    int32_t fader = 30, volume = 700, level = 250;
    obj_->SetFader(fader);
    obj_->SetVolume(volume);
    obj_->SetPegel(level);
    // ZeigePegel is told the meter's element index, not its name.
    const std::string meter = std::to_string(*ctx_.store.ButtonCollection.item("SCRATCH_PEGEL_METER"));
    EXPECT_EQ(log_, (std::vector<std::string>{"SetzeScrollerWert FADER_SCROLLER 30",
                                              "SetScrollerProzent SAMPLEVOL_SCROLLER 700", "ZeigePegel " + meter + " 250"}));
}

TEST_F(TurntablesTest, OtherElementNamesAreIgnoredByTheTickSteps) {
    startWindow();
    const Long other = *ctx_.store.ButtonCollection.item("OTHER");
    tables().TurntableTempoL = 1200;
    tables().TurntableStartzeit = 1;
    form_->events.clear();
    // Elements named neither TURNTABLECENTER_L nor YX_SCRATCH, and indices out of range, must
    // produce no event and no call.
    tables().AnimiereTurntableL(other);
    tables().AnimiereTurntableL(9999);
    tables().RufeScratchControl(other);
    tables().RufeScratchControl(-1);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(log_.empty());
    tables().RufeScratchControl(*ctx_.store.ButtonCollection.item("YX_SCRATCH"));
    EXPECT_FALSE(calls("scratchDrawLine").empty());
}

TEST_F(TurntablesTest, ArmsPointerAndLiveCursorFromTheMembers) {
    obj_->ScratchStart();
    EXPECT_EQ(element("table_arm_R").state, "active");
    EXPECT_TRUE(scenes_.LiveCursorAn);
    obj_->ScratchStop();
    EXPECT_FALSE(scenes_.LiveCursorAn);
    EXPECT_EQ(scenes_.screenPointer, 0);
    obj_->StopRight();
    EXPECT_EQ(element("table_arm_R").state, "passive");
    tables().SetzeMauszeigerSichtbar(false);
    // Pointer 99 is the hidden one, and 0 is the normal one.
    EXPECT_EQ(scenes_.screenPointer, 99);
    tables().SetzeMauszeigerSichtbar(true);
    EXPECT_EQ(scenes_.screenPointer, 0);
}

TEST_F(TurntablesTest, InitScratchCopiesTheFlowAndDrawsTheSample) {
    startWindow();
    const std::string flo = "c:\\Yaxo\\Module\\test.flo", tmp = "c:\\Yaxo\\Module\\temp.flo";
    ASSERT_TRUE(sys::writeFileAtomic(flo, "12345678abcdefgh", 16));
    ASSERT_TRUE(sys::writeFileAtomic(tmp, "old", 3));
    std::string sample = "c:\\s\\chirp.wav", f = flo, t = tmp;
    int32_t column = 40, pitch = 700;
    obj_->InitScratch(sample, f, t, column, pitch);
    // InitScratch copies the flow file over the temp file, replacing its old content.
    EXPECT_EQ(sys::readWholeFile(tmp), sys::readWholeFile(flo));
    EXPECT_EQ(window().WavFile, sample);
    EXPECT_EQ(window().FloFile, flo);
    EXPECT_EQ(window().TmpFile, tmp);
    EXPECT_EQ(window().FadenPos, 40);
    EXPECT_EQ(window().MausSpeed, 1000);
    // The pitch becomes the left tempo, since the platter is standing.
    EXPECT_EQ(tables().TurntableTempoL, 700);
    EXPECT_TRUE(logged("scratchLoadWave " + sample));
    EXPECT_TRUE(logged("scratchStartFlow " + flo));
    // The line is drawn at the column passed, 40.
    EXPECT_TRUE(logged("scratchDrawLine 40,0"));
}

}  // namespace
}  // namespace yx::scratchtool::testing
