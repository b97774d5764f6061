// The MP3 forms over recording fakes of the encoding front and the decoder, with the modal
// progress window on virtual time.
#include <gtest/gtest.h>

#include <deque>

#include "app/core/bound_hooks.h"
#include "app/playback/mp3_forms.h"
#include "app/playback/testing/progress_window_fake.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::playback {
namespace {

// Stands in for the encoding front: every call except GetProgress is recorded by name and
// arguments in calls, in call order, so the tests can check which ones the forms made.
class FakeFront : public Mp3EncoderPort {
  public:
    std::vector<std::string> calls;
    std::deque<int32_t> progress;  // answers in turn; the last repeats
    int32_t result = 0;

    int32_t mp3encLoadEncoder() override { return note("LoadEncoder"), 0; }
    int32_t mp3encSetQuality(int32_t q) override { return note("SetQuality(" + std::to_string(q) + ")"), 0; }
    int32_t mp3encStartFile(const std::string& w, const std::string& m, int32_t k) override {
        note("StartFile(" + w + "," + m + "," + std::to_string(k) + ")");
        // Writes a three-byte file at the destination so that a test can tell, afterwards, whether
        // the forms deleted it.
        sys::writeFileAtomic(m, "ID3", 3);
        return 0;
    }
    // An empty script answers 1000, so an unscripted job reads as finished on the first poll. The
    // last entry is never popped, so {50} answers 50 on every poll.
    int32_t mp3encGetProgress() override {
        const int32_t p = progress.empty() ? 1000 : progress.front();
        if (progress.size() > 1) progress.pop_front();
        return p;
    }
    int32_t mp3encStop() override { return note("Stop"), 0; }
    int32_t mp3encUnloadEncoder() override { return note("UnloadEncoder"), 0; }
    // Recorded like the others and returns result, which is 0 unless a test sets it.
    int32_t mp3encGetResult() override { return note("GetResult"), result; }
    bool called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }

  private:
    void note(const std::string& c) { calls.push_back(c); }
};

// Stands in for the decoder. SoundSchritt(1000) counts a finish. Any other command counts a step,
// and once a finish has happened every later step answers 1000 without using up the script.
class FakeDecoder : public Mp3DecoderPort {
  public:
    int32_t playAnswer = 1;
    std::deque<int32_t> steps;  // answers of SoundSchritt(0) in turn; the last repeats
    int32_t error = 0;
    // stepCalls counts every call with a command other than 1000, including those made after the
    // finish.
    int stepCalls = 0, finishCalls = 0;

    int32_t SoundPlay(const std::string&, const std::string& dest) override {
        // Answers 0 and 2000 leave no destination file; the test at 148 shows the forms treating
        // both as a failed start. Any other answer writes a four-byte wave file.
        if (playAnswer != 0 && playAnswer != 2000) sys::writeFileAtomic(dest, "RIFF", 4);
        return playAnswer;
    }
    int32_t SoundSchritt(int32_t command) override {
        if (command == 1000) return ++finishCalls, 1000;
        ++stepCalls;
        if (finishCalls > 0) return 1000;
        const int32_t p = steps.empty() ? 1000 : steps.front();
        if (steps.size() > 1) steps.pop_front();
        return p;
    }
    int32_t SoundGetError() override { return error; }
};

class Mp3FormsTest : public sys::testing::TestRootFixture {
  protected:
    // Source files of 100, 9 and 10 bytes. tiny.wav (9 bytes) is refused and song.wav (100)
    // accepted, while ten.mp3 (10 bytes) is accepted and a 9-byte mp3 is refused in the test at
    // 148.
    Mp3FormsTest() {
        root_.writeNative("song.wav", std::string(100, 'w'));
        root_.writeNative("tiny.wav", std::string(9, 'w'));
        root_.writeNative("ten.mp3", std::string(10, 'm'));
    }
    // The services in member order: window, sleep, deleteFile, log. Each lambda records its
    // argument so the tests can inspect sleeps, deletions and log lines.
    Mp3FormServices services() {
        return {window, [this](int32_t ms) { sleptMs.push_back(ms); },
                [this](const std::string& p) {
                    deleted.push_back(p);
                    // Really deletes after recording, so the later fileExists checks see what the
                    // forms removed.
                    sys::deleteFile(p);
                },
                [this](const std::string& l) { logged.push_back(l); }};
    }

    fakes::ScriptedProgressWindow window;
    std::vector<int32_t> sleptMs;
    std::vector<std::string> deleted, logged;
    FakeFront front;
    FakeDecoder decoder;
    // Declared last because services() and the constructor use window, front and decoder, which
    // must already be built.
    Mp3Forms forms{front, decoder, services()};
};

// Both sources are refused before the front sees any call and before any window opens; progress
// reads as finished (1000) all the same.
TEST_F(Mp3FormsTest, EncodeRefusesAMissingOrTinySourceAtOnce) {
    for (const char* source : {"c:\\tiny.wav", "c:\\none.wav"}) {
        forms.encode.StartFile(source, "c:\\out.mp3", 192, true);
        EXPECT_TRUE(forms.MP3Abbruch) << source;
        EXPECT_EQ(forms.encode.progress(), 1000);
    }
    EXPECT_TRUE(front.calls.empty());
    EXPECT_EQ(window.modalShows, 0);
}

TEST_F(Mp3FormsTest, AFinishedEncodeClosesAtTheNextTickAndSucceeds) {
    // Progress is shown as a fraction of 1000: 100 becomes 0.1 and 1000 becomes 1.0.
    front.progress = {100, 600, 1000};
    forms.encode.SetQual(1);
    forms.encode.StartFile("c:\\song.wav", "c:\\out.mp3", 192, true);
    EXPECT_FALSE(forms.MP3Abbruch);
    EXPECT_EQ(window.titles, std::vector<std::string>{"MP3 Encode"});
    EXPECT_EQ(window.interval, kETimerMs);
    EXPECT_EQ(window.endedByJob, 1);
    // Each tick reads the progress twice while running: 100 then 600 on the first tick,
    // 1000 on the second, which ends the window.
    EXPECT_EQ(window.ticks, 2);
    EXPECT_EQ(window.percents, (std::vector<double>{0.1, 1.0}));
    EXPECT_TRUE(front.called("SetQuality(1)"));
    EXPECT_TRUE(front.called("StartFile(c:\\song.wav,c:\\out.mp3,192)"));
    EXPECT_TRUE(sys::fileExists("c:\\out.mp3"));
}

TEST_F(Mp3FormsTest, CancelStopsAndUnloadsTheFrontAndDeletesTheDestination) {
    // Progress stays at 50, so only the user closing the window before the third tick can end the
    // job.
    front.progress = {50};
    window.closeBeforeTick = 3;
    forms.encode.StartFile("c:\\song.wav", "c:\\out.mp3", 128, true);
    EXPECT_TRUE(forms.MP3Abbruch);
    EXPECT_EQ(window.closedByUser, 1);
    EXPECT_TRUE(front.called("Stop"));
    EXPECT_TRUE(front.called("UnloadEncoder"));
    EXPECT_EQ(deleted, std::vector<std::string>{"c:\\out.mp3"});
    EXPECT_FALSE(sys::fileExists("c:\\out.mp3"));
}

TEST_F(Mp3FormsTest, AFailedJobThatLooksFinishedIsAFailureWithItsFileDeleted) {
    // The front reports a write error: its progress goes negative (taken as finished).
    front.progress = {-7};
    front.result = -7;
    forms.encode.StartFile("c:\\song.wav", "c:\\out.mp3", 192, true);
    EXPECT_EQ(window.endedByJob, 1);
    EXPECT_TRUE(forms.MP3Abbruch);
    EXPECT_FALSE(sys::fileExists("c:\\out.mp3"));
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(Mp3FormsTest, EncodeWithoutAWindowPollsWithSleepsUntilDone) {
    // One 10 ms sleep follows each unfinished poll (0, 200, 400). The poll that reads 1000 ends
    // the loop without sleeping, which gives three sleeps.
    front.progress = {0, 200, 400, 1000};
    forms.encode.StartFile("c:\\song.wav", "c:\\out.mp3", 192, false);
    EXPECT_FALSE(forms.MP3Abbruch);
    EXPECT_EQ(window.modalShows, 0);
    EXPECT_EQ(sleptMs, (std::vector<int32_t>{10, 10, 10}));
}

TEST_F(Mp3FormsTest, DecodeStartFailuresSetTheFlagWithoutAWindow) {
    struct Case {
        const char* source;
        int32_t play;
    };
    // Play answers 0 and 2000 each fail the start. The third case uses the wave source with answer
    // 0.
    for (const Case c : {Case{"c:\\ten.mp3", 0}, Case{"c:\\ten.mp3", 2000}, Case{"c:\\song.wav", 0}}) {
        decoder.playAnswer = c.play;
        forms.decode.StartFile(c.source, "c:\\out.wav", true);
        EXPECT_TRUE(forms.MP3Abbruch) << c.play;
        EXPECT_EQ(forms.decode.progress(), 1000);
    }
    // The play answer is good again, so only the 9-byte size can refuse this source.
    root_.writeNative("nine.mp3", std::string(9, 'm'));
    decoder.playAnswer = 1;
    forms.decode.StartFile("c:\\nine.mp3", "c:\\out.wav", true);
    EXPECT_TRUE(forms.MP3Abbruch);
    EXPECT_EQ(window.modalShows, 0);
}

TEST_F(Mp3FormsTest, DecodeStepsSixTimesATickAndShowsAnOverlongResultAsFull) {
    // The last answer, 1200, is past 1000. The window shows it as 1.0 and progress() reports 1000,
    // after nine steps and exactly one finish call.
    decoder.steps = {100, 200, 300, 400, 500, 600, 700, 800, 1200};
    forms.decode.StartFile("c:\\ten.mp3", "c:\\out.wav", true);
    EXPECT_FALSE(forms.MP3Abbruch);
    EXPECT_EQ(window.titles, std::vector<std::string>{"MP3 Decode"});
    EXPECT_EQ(window.interval, kDTimerMs);
    EXPECT_EQ(window.percents, (std::vector<double>{0.3, 1.0}));
    EXPECT_EQ(forms.decode.progress(), 1000);
    EXPECT_EQ(decoder.stepCalls, 9);
    EXPECT_EQ(decoder.finishCalls, 1);
    EXPECT_EQ(window.endedByJob, 1);
}

TEST_F(Mp3FormsTest, DecodeCancelDeletesTheHalfWrittenWave) {
    // Progress 1 never finishes, so the job ends only by the user's close before the fourth tick.
    // The decoder is still finished once and the partial wave file is removed.
    decoder.steps = {1};
    window.closeBeforeTick = 4;
    forms.decode.StartFile("c:\\ten.mp3", "c:\\out.wav", true);
    EXPECT_TRUE(forms.MP3Abbruch);
    EXPECT_EQ(decoder.finishCalls, 1);
    EXPECT_FALSE(sys::fileExists("c:\\out.wav"));
}

TEST_F(Mp3FormsTest, DecodeWithoutAWindowStillDecodesTheWholeFile) {
    // Without a window, steps run until 1000 arrives on the fourth call, then the decoder is
    // finished once and the output file stays.
    decoder.steps = {100, 400, 700, 1000};
    forms.decode.StartFile("c:\\ten.mp3", "c:\\out.wav", false);
    EXPECT_FALSE(forms.MP3Abbruch);
    EXPECT_EQ(decoder.stepCalls, 4);
    EXPECT_EQ(decoder.finishCalls, 1);
    EXPECT_TRUE(sys::fileExists("c:\\out.wav"));
}

TEST_F(Mp3FormsTest, ADecodeErrorMidStreamIsAFailureWithAndWithoutAWindow) {
    for (const bool withWindow : {true, false}) {
        // A fresh decoder each round clears the counters. SoundGetError answers 3, so the run
        // fails even though the steps reach 1000, and the output file is gone afterwards.
        decoder = FakeDecoder{};
        decoder.steps = {300, 1000};
        decoder.error = 3;
        forms.decode.StartFile("c:\\ten.mp3", "c:\\out.wav", withWindow);
        EXPECT_TRUE(forms.MP3Abbruch) << withWindow;
        EXPECT_FALSE(sys::fileExists("c:\\out.wav")) << withWindow;
    }
}

// A composition that forgets one of the forms' services fails when the forms are built, naming it.
TEST_F(Mp3FormsTest, AnEmptyServiceIsRefusedByName) {
    struct Case {
        const char* member;
        void (*empty)(Mp3FormServices&);
    };
    for (const Case c : {Case{"sleep", [](Mp3FormServices& s) { s.sleep = nullptr; }},
                         Case{"deleteFile", [](Mp3FormServices& s) { s.deleteFile = nullptr; }},
                         Case{"log", [](Mp3FormServices& s) { s.log = nullptr; }}}) {
        // A complete set of services with exactly one hook emptied. Building the forms must throw
        // core::UnboundHook whose message names that member.
        Mp3FormServices s = services();
        c.empty(s);
        try {
            Mp3Forms unbound{front, decoder, s};
            ADD_FAILURE() << c.member << " was not refused";
        } catch (const core::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), "Mp3FormServices." + std::string(c.member) + " is not connected");
        }
    }
}

}  // namespace
}  // namespace yx::playback
