// The engine playing by itself (parameter 50): the engine thread's pass renders, the ring
// voice plays the ring on the virtual sound device and never writes past RingPlayLimit.
#include "engine/render/tests/render_fixture.h"
#include "engine/tests/engine_test_support.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

class SelfPlay : public RenderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(useVirtualSound());
    }
    // A copy of the ring voice buffer's bytes.
    std::vector<uint8_t> voiceBytes() {
        snd::Result locked{};
        auto out = bufferBytes(*engine->voices().voice(kRingVoice).buffer, locked);
        EXPECT_EQ(locked, snd::Result::Ok);
        return out;
    }
};

TEST_F(SelfPlay, RingVoicePlaysTheRenderedRing) {
    boot();
    const auto wav = monoWav(sg::noise(400000, 6000, 8));
    platform.putFile("c:\\preview.wav", wav);
    // What PInit, PPlay(file, 0, 0, 0, 0, 256) and PStart do.
    engine->setParam(60, 32000);
    ASSERT_EQ(r().play(0, 0, 0, 0, 0, &stateFile, "c:\\preview.wav", 0, 0, 0, 0, 256), 0);
    engine->start(kSelfPlayStart);
    engine->setParam(kParamSelfRender, 1);
    RefEvent ev;
    ev.played = playedWav(wavData(wav), 1, 16, 44100);
    const auto ref = referenceMix({ev}, 700000);
    int checks = 0;
    for (int i = 0; i < 3000 && checks < 40; ++i) {
        engine->runPass();  // refill, render, voice refill
        if (!r().playing()) continue;
        snd::virtualBackend().advanceFrames(2048);
        const VoiceRecord& v = engine->voices().voice(kRingVoice);
        ASSERT_TRUE(v.active);
        const int64_t written = v.writePos;
        ASSERT_LE(written, engine->voices().ringPlayLimit());
        ASSERT_LE(written, r().mixComplete());
        if (written < 4 * 4096) continue;
        // The voice buffer holds the last bytes written: the ring's rendered song.
        const std::vector<uint8_t> buf = voiceBytes();
        const int64_t size = int64_t(buf.size());
        for (int64_t w = std::max<int64_t>(0, written - size + 4); w < written && w / 4 < 700000; w += 4 * 37) {
            const int16_t* s = reinterpret_cast<const int16_t*>(buf.data() + w % size);
            ASSERT_EQ(s[0], ref.left[size_t(w / 4)]) << w;
            ASSERT_EQ(s[1], ref.right[size_t(w / 4)]) << w;
        }
        ++checks;
    }
    EXPECT_GE(checks, 10);
    EXPECT_TRUE(r().ringOutputStarted());
    engine->stop();
    engine->runPass();
    EXPECT_FALSE(engine->voices().voice(kRingVoice).active);
    EXPECT_EQ(platform.openHandles(), 0);
}

TEST_F(SelfPlay, GetTimeFollowsTheVoices) {
    boot();
    engine->voices().start(2);  // the sound device runs
    ASSERT_TRUE(engine->voices().running());
    r().effectWord("SetPlayTime", 1763);
    EXPECT_EQ(r().getTime(1), 5);  // 1763 / 882 x 5
    // Duplex: the halved play position in 5 ms steps; the offset is taken once, at the
    // second reading whose previous readings were positive too.
    struct Reading { int32_t record, play; };
    const Reading readings[] = {{1000, 8820}, {1100, 9000}, {1200, 9200}, {1300, 9800}};
    int32_t record = 0;
    r().seams().duplexRunning = [] { return true; };
    r().seams().recordPosition = [&] { return record; };
    for (const Reading& x : readings) {
        record = x.record;
        r().effectWord("SetPlayTime", x.play);
        EXPECT_EQ(r().getTime(1), x.play / 2 / 441 * 5);
    }
    EXPECT_EQ(r().duplexOffset(), 9200 / 2 - 1200);
}

}  // namespace
}  // namespace yx::engine::testing
