// The effect studio's worker on the virtual sound device, with the test thread standing in
// for the user-interface thread that answers block ends.
#include "controls/dspkern/studio_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            playback_.answerBlockEnd();
        }
        return n;
    }

    std::shared_ptr<EffectStudio> studio_ = std::make_shared<EffectStudio>();
    StudioPlayback playback_{studio_};
    std::mutex mutex_;
    std::deque<int32_t> posted_;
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

TEST_F(StudioPlaybackThreads, StopEndsAWorkerWaitingForAnUnservedBlockEndAndTheNextStartPlays) {
    serve_ = true;
    playback_.setBlockMode(true, kBlock);
    ASSERT_EQ(playback_.start(), 1);
    // Nobody answers: the worker waits in its first block end.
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
// wave with its header), start; the block handler sets the next block's tone and prepares
// its restart, and after three blocks asks to stop. With the effects off every recorded
// block is what an offline stretcher gives for that block's tone from the sample start,
// faded at its end; the device plays the same samples.
TEST_F(StudioPlaybackThreads, TheHyperStartOrderPlaysEachBlockAtItsToneFromTheSampleStart) {
    const std::vector<int16_t> tones = {0, 12, -12, 7, 5, -7, 3, 0, 2, -2};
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

    playback_.setVolume(playerVolumeFromPromille(0));  // the mute
    Master_SetVolume(500);
    studio_->stretcher().SetFactor(factorOfTone(tones[0]));
    playback_.setVolume(playerVolumeFromPromille(1000));
    playback_.setBlockMode(true, kBlock);
    studio_->stretcher().SetLoop(false);
    playback_.setRecordFile("c:\\hyper.wav");
    playback_.prepareRestart(true);
    ASSERT_EQ(studio_->OpenFile("c:\\work.wav"), 1);
    ASSERT_EQ(studio_->sample().size(), tone.size()) << "the header is not sound";
    ASSERT_EQ(playback_.start(), 1);
    // Blocks go on after the recording ended, until the player has its prefill (the ring
    // takes eight blocks before the device has to move).
    for (size_t n = 0; n < 8; ++n) {
        serveBlockEnd([&](int32_t block) {
            studio_->stretcher().SetFactor(factorOfTone(tones[static_cast<size_t>(block) + 1]));
            playback_.prepareRestart(true);
            if (block == 2) playback_.prepareStop();
        });
    }
    ASSERT_TRUE(eventually([&] { return playback_.playerStarted(); }));

    // Blocks 0..3 were recorded: the request in block 2's handler ends it at block 3's end.
    const std::string wav = root_.readNative("hyper.wav");
    ASSERT_GE(wav.size(), 44u);
    const auto recorded = samplesOf(wav, 44);
    ASSERT_EQ(recorded.size(), 4u * kBlock);

    PeriodStretcher offline;
    ASSERT_EQ(offline.Analyse(tone.data(), static_cast<int32_t>(tone.size())), 0);
    std::vector<int16_t> expected(recorded.size());
    for (size_t b = 0; b < 4; ++b) {
        offline.Rewind();
        offline.SetFactor(factorOfTone(tones[b]));
        int16_t* block = expected.data() + b * kBlock;
        ASSERT_EQ(offline.Generate(block, kBlock), 0) << b;
        for (int32_t q = kBlock - StudioPlayback::kBlockFade; q < kBlock; ++q)
            block[q] = static_cast<int16_t>(block[q] * (kBlock - q) / StudioPlayback::kBlockFade);
    }
    for (size_t b = 0; b < 4; ++b) {
        const auto from = static_cast<std::ptrdiff_t>(b * kBlock);
        EXPECT_TRUE(std::equal(recorded.begin() + from, recorded.begin() + from + kBlock, expected.begin() + from))
            << "block " << b << " (tone " << tones[b] << ")";
    }
    EXPECT_GT(*std::max_element(recorded.begin(), recorded.end()), 4000) << "audible";

    // The device plays the ring from its start: its left channel holds the recorded samples.
    std::vector<int16_t> heard;
    for (int i = 0; i < 200 && heard.size() < 2 * recorded.size() + 2 * 4410; ++i) {
        snd::virtualBackend().advanceFrames(2205);
        const auto part = snd::virtualBackend().takeRecorded();
        heard.insert(heard.end(), part.begin(), part.end());
    }
    std::vector<int16_t> left;
    for (size_t i = 0; i < heard.size(); i += 2) left.push_back(heard[i]);
    const auto at = std::search(left.begin(), left.end(), recorded.begin(), recorded.end());
    EXPECT_NE(at, left.end()) << "the device did not play the recorded samples";
}

}  // namespace
}  // namespace yx::effectstudio
