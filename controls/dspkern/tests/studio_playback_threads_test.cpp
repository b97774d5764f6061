// The effect studio's worker on the virtual sound device, with the test thread standing in
// for the user-interface thread that answers block ends.
#include "controls/dspkern/studio_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "controls/dspkern/tests/mono_effects_off.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/log.h"
#include "platform/wav/wav_header.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::effectstudio {
namespace {

using yx::testing::eventually;

using testing::monoEffectsOff;

// The stretch factor a tone gives, as the control applies it: no factor (tone 0) is 1.
float factorOfTone(int16_t tone) {
    return pitchFactorFromTone(tone).value_or(1.0f);
}

std::vector<int16_t> samplesOf(const std::string& s, size_t from) {
    std::vector<int16_t> v((s.size() - from) / 2);
    std::memcpy(v.data(), s.data() + from, v.size() * 2);
    return v;
}

class StudioPlaybackThreads : public sys::testing::TestRootFixture {
  protected:
    static constexpr int32_t kBlock = 4725;
    static constexpr int16_t kLevel = 12800;

    void SetUp() override {
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(snd::virtualBackend().reset());
        monoEffectsOff();
        const std::vector<int16_t> flat(20000, kLevel);
        root_.writeNative("flat.pcm", std::string(reinterpret_cast<const char*>(flat.data()), flat.size() * 2));
        ASSERT_EQ(studio_->OpenFile("c:\\flat.pcm"), 1);
        studio_->stretcher().SetLoop(true);
        playback_.setBlockEndPoster([this](int32_t n) {
            std::lock_guard<std::mutex> lock(mutex_);
            posted_.push_back(n);
            ++postedTotal_;
            return serve_;
        });
    }
    void TearDown() override {
        playback_.stop();
        snd::virtualBackend().reset();
        monoEffectsOff();
    }
    // Serves the next posted block end as the user-interface thread would.
    int32_t serveBlockEnd(const std::function<void(int32_t)>& handler = {}) {
        int32_t n = -1;
        EXPECT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            if (posted_.empty()) return false;
            n = posted_.front();
            posted_.pop_front();
            return true;
        }));
        if (n >= 0 && playback_.takeBlockEnd(n)) {
            if (handler) handler(n);
            playback_.answerBlockEnd(n);
        }
        return n;
    }

    // A case of a table starts with no playback, a fresh virtual device and nothing posted.
    ::testing::AssertionResult freshCase() {
        playback_.stop();
        if (!snd::virtualBackend().reset()) return ::testing::AssertionFailure() << "the virtual device did not reset";
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.clear();
        postedTotal_ = 0;
        return ::testing::AssertionSuccess();
    }
    bool waiting() {
        std::lock_guard<std::mutex> lock(mutex_);
        return !posted_.empty();
    }
    size_t postedCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return postedTotal_;
    }
    // Plays one step of the device once the feeding thread has seen the step before and has
    // the sound it promises queued: its answer margin less the step it may be late by,
    // copied on for the device. The device waits for nothing but the feeding thread, and
    // then never runs dry. The sound heard is appended (stereo frames).
    ::testing::AssertionResult playStep(int64_t& played, std::vector<int16_t>& heard) {
        if (!eventually([&] {
                return 2 * int64_t{playback_.position()} >= played &&
                       playback_.copied() >= played + StudioPlayback::kAnswerMarginBytes - kStepBytes;
            }))
            return ::testing::AssertionFailure()
                   << "the device would run dry after " << played << " bytes: the feeding thread saw "
                   << 2 * int64_t{playback_.position()} << ", rendered " << playback_.rendered() << ", copied on "
                   << playback_.copied();
        snd::virtualBackend().advanceFrames(kStepFrames);
        played += kStepBytes;
        const auto part = snd::virtualBackend().takeRecorded();
        heard.insert(heard.end(), part.begin(), part.end());
        return ::testing::AssertionSuccess();
    }

    // The device's step: 50 ms of mono frames, a whole number of the player's 4-byte units.
    static constexpr uint32_t kStepFrames = 2200;
    static constexpr int64_t kStepBytes = 2 * kStepFrames;

    std::shared_ptr<EffectStudio> studio_ = std::make_shared<EffectStudio>();
    StudioPlayback playback_{studio_};
    std::mutex mutex_;
    std::deque<int32_t> posted_;
    size_t postedTotal_ = 0;
    bool serve_ = true;
};

TEST_F(StudioPlaybackThreads, BlocksEndInOrderAndARecordingStopsAtTheBlockAfterItsRequest) {
    playback_.setBlockMode(true, kBlock);
    playback_.setRecordFile("c:\\take.wav");
    ASSERT_EQ(playback_.start(), 1);
    std::vector<int32_t> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(serveBlockEnd([&](int32_t n) {
            if (n == 2) playback_.prepareStop();
        }));
    }
    EXPECT_EQ(blocks, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    playback_.stop();
    EXPECT_FALSE(playback_.workerRunning());
    EXPECT_EQ(playback_.peak(), 0);

    const std::string wav = root_.readNative("take.wav");
    ASSERT_GE(wav.size(), 44u);
    uint32_t riff, data;
    std::memcpy(&riff, wav.data() + 4, 4);
    std::memcpy(&data, wav.data() + 40, 4);
    // Blocks 0..3: the request in block 2's handler ends the recording at block 3's end.
    EXPECT_EQ(data, 4u * kBlock * 2);
    EXPECT_EQ(riff, data + 36);
    EXPECT_EQ(wav.size(), 44u + data);
    const auto samples = samplesOf(wav, 44);
    EXPECT_EQ(std::count(samples.begin(), samples.end(), kLevel), static_cast<long>(samples.size()));
}

TEST_F(StudioPlaybackThreads, ATakeWhoseHeaderCannotBeWrittenIsReportedAndNotKept) {
    sys::setDebugLog(true);
    const auto header = wav::canonicalHeader(wav::pcmFormat(44100, 1, 16), 0);
    const std::string provisional(header.begin(), header.end());
    const std::string sound(4000, '\x11');
    struct Case {
        const char* what;
        uint32_t access;
        bool kept;
    } cases[] = {
        {"header written", sys::kReadWrite, true},
        {"header refused", sys::kRead, false},  // a handle that cannot write: the rewrite fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_.writeNative("take.wav", "earlier take");
        root_.writeNative(".take.wav.part", provisional + sound);
        const sys::FileHandle f =
            sys::fileOpen("c:\\.take.wav.part", c.access, sys::kShareRead, sys::Disposition::OpenExisting);
        ASSERT_NE(f, 0);
        EXPECT_EQ(completeTake(f, "c:\\.take.wav.part", "c:\\take.wav", static_cast<int64_t>(sound.size())), c.kept);
        EXPECT_FALSE(root_.existsNative(".take.wav.part")) << "no take with its sizes still 0 is left behind";
        if (!c.kept) {
            EXPECT_EQ(root_.readNative("take.wav"), "earlier take");
        }
        const auto logBytes = sys::readNativeFile(sys::logFolder() + "/" + sys::kDebugLogName);
        const std::string log = logBytes ? std::string(logBytes->begin(), logBytes->end()) : std::string();
        EXPECT_EQ(log.find("the take c:\\take.wav is not kept") != std::string::npos, !c.kept) << log;
        if (!c.kept) continue;
        const std::string wav = root_.readNative("take.wav");
        uint32_t data = 0;
        std::memcpy(&data, wav.data() + 40, 4);
        EXPECT_EQ(data, sound.size());
        EXPECT_EQ(wav.size(), 44 + sound.size());
    }
    sys::setDebugLog(false);
}

TEST_F(StudioPlaybackThreads, ATakeIntoAFolderThatCannotBeWrittenLeavesNoFileAndPlaysOn) {
    // A file stands where the take's folder should be, as on a drive that refuses the take.
    root_.writeNative("blocked", "not a folder");
    playback_.setRecordFile("c:\\blocked\\take.wav");
    ASSERT_EQ(playback_.start(), 1);
    EXPECT_TRUE(eventually([&] { return playback_.playerStarted() && playback_.peak() == kLevel; }));
    playback_.stop();
    EXPECT_EQ(root_.readNative("blocked"), "not a folder");
    EXPECT_FALSE(sys::fileExists("c:\\blocked\\take.wav"));
}

TEST_F(StudioPlaybackThreads, APreparedRestartFadesTheBlockEnd) {
    playback_.setBlockMode(true, kBlock);
    playback_.setRecordFile("c:\\fade.wav");
    playback_.prepareRestart(true);
    ASSERT_EQ(playback_.start(), 1);
    serveBlockEnd([&](int32_t) { playback_.prepareStop(); });
    serveBlockEnd();
    playback_.stop();
    const auto s = samplesOf(root_.readNative("fade.wav"), 44);
    ASSERT_EQ(s.size(), 2u * kBlock);
    EXPECT_EQ(s[4596], kLevel);
    EXPECT_EQ(s[4597], kLevel);
    EXPECT_EQ(s[4661], kLevel / 2);
    EXPECT_EQ(s[4724], 100);
    EXPECT_EQ(s[kBlock], kLevel);          // the next block plays at full level
    EXPECT_EQ(s[kBlock + 4724], kLevel);   // and, not prepared again, ends without a fade
}

// A user-interface thread that stops answering block ends once the sound runs (busy with a
// dialog, say) holds the blocks up only while the device still has sound queued: as the
// device plays the ring dry, the worker renders on and its block ends go on coming.
TEST_F(StudioPlaybackThreads, UnansweredBlockEndsDoNotStopTheSoundTheDevicePlays) {
    playback_.setBlockMode(true, kBlock);
    ASSERT_EQ(playback_.start(), 1);
    const auto postedCount = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return postedTotal_;
    };
    const auto waiting = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return !posted_.empty();
    };
    while (!playback_.playerStarted()) {
        ASSERT_TRUE(eventually([&] { return playback_.playerStarted() || waiting(); }));
        if (waiting()) serveBlockEnd();
    }
    const size_t answered = postedCount();
    // The device plays on, 50 ms at a time, for up to ten seconds (the ring holds under one);
    // no block end is answered. Waiting for the first unanswered one, the worker would post
    // no other.
    const auto renderedOn = [&] { return postedCount() >= answered + 4; };
    for (int i = 0; i < 200 && !renderedOn(); ++i) {
        snd::virtualBackend().advanceFrames(2205);
        snd::virtualBackend().takeRecorded();
        eventually(renderedOn, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(renderedOn()) << "the worker waits for an answer while the device runs dry";
    playback_.stop();
    EXPECT_FALSE(playback_.workerRunning());
}

// A user-interface thread busy from the start (a menu open, a window being moved) answers
// block ends late or never: the feeding thread never waits for it. The sound starts, every
// step the device plays was copied on before it was due, nothing heard breaks the sample's
// level, and the block ends go on coming; late answers all still reach the handler.
TEST_F(StudioPlaybackThreads, ABusyUserInterfaceNeitherHoldsUpTheFeederNorBreaksTheSound) {
    struct Case {
        const char* ui;
        bool answersLate;  // each posted block end is answered after the device's next step
    } cases[] = {{"never answers", false}, {"answers a step late", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ui);
        ASSERT_TRUE(freshCase());
        playback_.setBlockMode(true, kBlock);
        ASSERT_EQ(playback_.start(), 1);
        ASSERT_TRUE(eventually([&] { return playback_.playerStarted(); }))
            << "the sound never starts while block ends are unanswered";
        const size_t postedAtStart = postedCount();
        int64_t played = 0;
        int fired = 0;
        std::vector<int16_t> heard;
        for (int step = 0; step < 60; ++step) {  // three seconds of sound
            ASSERT_TRUE(playStep(played, heard)) << "step " << step;
            if (!c.answersLate) continue;
            std::deque<int32_t> due;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                due.swap(posted_);
            }
            for (int32_t n : due)
                if (playback_.takeBlockEnd(n)) {
                    ++fired;
                    playback_.answerBlockEnd(n);
                }
        }
        std::vector<int16_t> left;
        for (size_t i = 0; i < heard.size(); i += 2) left.push_back(heard[i]);
        ASSERT_EQ(left.size(), 60u * kStepFrames);
        const auto offLevel = std::count_if(left.begin(), left.end(), [](int16_t v) { return v != kLevel; });
        EXPECT_EQ(offLevel, 0) << "samples off the sample's level (silence of a dry ring among them)";
        // Three seconds hold 28 blocks; the ring had about seven rendered at the start.
        const size_t postedWhilePlaying = postedCount() - postedAtStart;
        EXPECT_GE(postedWhilePlaying, 18u);
        if (c.answersLate) {
            // All but the last, posted after the last answer.
            EXPECT_GE(fired + 1, static_cast<int>(postedWhilePlaying)) << "a late answer was lost";
        }
        playback_.stop();
        EXPECT_FALSE(playback_.workerRunning());
    }
}

TEST_F(StudioPlaybackThreads, StopEndsAWorkerWaitingForAnUnservedBlockEndAndTheNextStartPlays) {
    serve_ = true;
    playback_.setBlockMode(true, kBlock);
    ASSERT_EQ(playback_.start(), 1);
    // Nobody answers: the worker holds the block after its first block end.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return !posted_.empty();
    }));
    playback_.stop();
    EXPECT_FALSE(playback_.workerRunning());
    // The stale request fires nothing.
    EXPECT_FALSE(playback_.takeBlockEnd(0));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.clear();
    }
    playback_.setBlockMode(false, 0);
    ASSERT_EQ(playback_.start(), 1);
    EXPECT_TRUE(eventually([&] { return playback_.rendered() > StudioPlayback::kLookAhead && playback_.playerStarted(); }));
    EXPECT_TRUE(eventually([&] { return playback_.peak() == kLevel; }));
}

// The Hyper's start order on the virtual device: mute, master volume, the first tone, full
// volume, block mode without loop, a recording, a prepared restart, the work file (a mono
// wave with its header), start; the block handler, answering at once, sets the next block's
// tone and prepares its restart, and asks to stop the recording at a given block. With the
// effects off every recorded block is what an offline stretcher gives for that block's tone
// from the sample start, faded at its end, whether it was rendered before the sound started
// or while the device played; the device plays the same samples.
TEST_F(StudioPlaybackThreads, TheHyperStartOrderPlaysEachBlockAtItsToneFromTheSampleStart) {
    const std::vector<int16_t> tones = {0, 12, -12, 7, 5, -7, 3, 0, 2, -2, 4, -4, 9, -9, 1, -1, 6, -6};
    // Two seconds of a harmonic tone with a period of 441 samples, written with a header.
    std::vector<int16_t> tone(88200);
    for (size_t i = 0; i < tone.size(); ++i) {
        const double t = 2 * 3.141592653589793 * static_cast<double>(i % 441) / 441;
        tone[i] = static_cast<int16_t>(9000 * std::sin(t) + 3000 * std::sin(2 * t) + 1500 * std::sin(3 * t));
    }
    root_.writeNative("tone.pcm", std::string(reinterpret_cast<const char*>(tone.data()), tone.size() * 2));
    {
        EffectStudio writer;
        ASSERT_EQ(writer.OpenFile("c:\\tone.pcm"), 1);
        ASSERT_EQ(writer.WriteFile("c:\\work.wav", true), 1);
    }
    struct Case {
        const char* recorded;
        int32_t stopAsked;  // the block whose handler asks to stop: the take ends a block later
    } cases[] = {
        {"before the sound starts (the ring takes eight blocks first)", 2},
        {"on while the device plays", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        ASSERT_TRUE(freshCase());
        const std::string take = "hyper" + std::to_string(c.stopAsked) + ".wav";

        playback_.setVolume(playerVolumeFromPromille(0));  // the mute
        Master_SetVolume(500);
        studio_->stretcher().SetFactor(factorOfTone(tones[0]));
        playback_.setVolume(playerVolumeFromPromille(1000));
        playback_.setBlockMode(true, kBlock);
        studio_->stretcher().SetLoop(false);
        playback_.setRecordFile("c:\\" + take);
        playback_.prepareRestart(true);
        ASSERT_EQ(studio_->OpenFile("c:\\work.wav"), 1);
        ASSERT_EQ(studio_->sample().size(), tone.size()) << "the header is not sound";
        ASSERT_EQ(playback_.start(), 1);

        // Each block end is answered as soon as it is posted; once the sound has started the
        // device plays on between the answers, until the take is complete and the device has
        // played it.
        const size_t recordedBlocks = static_cast<size_t>(c.stopAsked) + 2;
        const size_t heardFrames = recordedBlocks * kBlock + 4410;
        int64_t played = 0;
        std::vector<int16_t> heard;
        size_t served = 0;
        while (served < recordedBlocks || !root_.existsNative(take) || heard.size() < 2 * heardFrames) {
            ASSERT_TRUE(eventually([&] { return waiting() || playback_.playerStarted(); }));
            if (waiting()) {
                serveBlockEnd([&](int32_t block) {
                    studio_->stretcher().SetFactor(factorOfTone(tones[(static_cast<size_t>(block) + 1) % tones.size()]));
                    playback_.prepareRestart(true);
                    if (block == c.stopAsked) playback_.prepareStop();
                });
                ++served;
                continue;
            }
            ASSERT_TRUE(playStep(played, heard));
        }

        const std::string wav = root_.readNative(take);
        ASSERT_GE(wav.size(), 44u);
        const auto recorded = samplesOf(wav, 44);
        ASSERT_EQ(recorded.size(), recordedBlocks * kBlock);

        PeriodStretcher offline;
        ASSERT_EQ(offline.Analyse(tone.data(), static_cast<int32_t>(tone.size())), 0);
        std::vector<int16_t> expected(recorded.size());
        for (size_t b = 0; b < recordedBlocks; ++b) {
            offline.Rewind();
            offline.SetFactor(factorOfTone(tones[b]));
            int16_t* block = expected.data() + b * kBlock;
            ASSERT_EQ(offline.Generate(block, kBlock), 0) << b;
            for (int32_t q = kBlock - StudioPlayback::kBlockFade; q < kBlock; ++q)
                block[q] = static_cast<int16_t>(block[q] * (kBlock - q) / StudioPlayback::kBlockFade);
        }
        for (size_t b = 0; b < recordedBlocks; ++b) {
            const auto from = static_cast<std::ptrdiff_t>(b * kBlock);
            EXPECT_TRUE(std::equal(recorded.begin() + from, recorded.begin() + from + kBlock, expected.begin() + from))
                << "block " << b << " (tone " << tones[b] << ")";
        }
        EXPECT_GT(*std::max_element(recorded.begin(), recorded.end()), 4000) << "audible";

        // The device plays the ring from its start: its left channel holds the recorded samples.
        std::vector<int16_t> left;
        for (size_t i = 0; i < heard.size(); i += 2) left.push_back(heard[i]);
        const auto at = std::search(left.begin(), left.end(), recorded.begin(), recorded.end());
        EXPECT_NE(at, left.end()) << "the device did not play the recorded samples";
    }
}

}  // namespace
}  // namespace yx::effectstudio
