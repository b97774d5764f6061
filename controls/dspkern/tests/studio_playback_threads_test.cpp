// The effect studio's worker on the virtual sound device, with the test thread standing in
// for the user-interface thread that answers block ends.
#include "controls/dspkern/studio_playback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "controls/dspkern/tests/mono_effects_off.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::effectstudio {
namespace {

using yx::testing::eventually;

using testing::monoEffectsOff;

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

}  // namespace
}  // namespace yx::effectstudio
