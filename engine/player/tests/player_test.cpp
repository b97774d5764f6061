#include "engine/player/tests/player_fixture.h"

#include <numeric>

#include "engine/codec/sample_file.h"
#include "engine/codec/zul_codec.h"
#include "platform/sys/log.h"

namespace yx::engine::testing {
namespace {

using Player_ = PlayerFixture;

TEST_F(PlayerFixture, KeysAndStretchSetThePitchAndTheGrainResults) {
    struct Case { int32_t key; int32_t pitch; int32_t step, interval, phase; };
    loadRaw(std::vector<int16_t>(20000, 1000));
    EXPECT_EQ(engine.result(5), 0);
    for (auto t : {Case{12, 16384, 1395, 1395, 2200}, Case{24, 32768, 883, 1766, 1600}, Case{0, 8192, 1953, 976, 2800}}) {
        EXPECT_EQ(word("Taste", t.key), 1);
        EXPECT_EQ(player().pitch(), t.pitch) << t.key;
        feedOnce(2000);
        EXPECT_EQ(getEngineResult(engine, kResultGrainStep), t.step) << t.key;
        EXPECT_EQ(getEngineResult(engine, kResultGrainInterval), t.interval) << t.key;
        EXPECT_EQ(getEngineResult(engine, kResultGrainPhase), t.phase) << t.key;
    }
    EXPECT_EQ(word("Taste", 25), 1);  // outside the keys: unchanged
    EXPECT_EQ(player().pitch(), 8192);
    EXPECT_EQ(word("StretchRegler", 20000), 1);
    EXPECT_EQ(player().pitch(), 20000);
    EXPECT_EQ(engine.result(5), 0);
}

TEST_F(PlayerFixture, PadWordsSetTheirParameters) {
    struct Case { const char* word; int id; };
    for (auto t : {Case{"CutOff", 20}, Case{"resonance", 21}, Case{"OverDrive", 22}, Case{"FilterVolume", 23},
                   Case{"EchoTime", 24}, Case{"FeedBack", 25}, Case{"EchoVolume", 26}, Case{"RobotColor", 35},
                   Case{"RobotVolume", 36}, Case{"Distortion1", 27}, Case{"Distortion2", 28}, Case{"SampleVolume", 29},
                   Case{"FilterLed", 30}, Case{"DistortionLed", 32}, Case{"VolLed", 33}}) {
        EXPECT_EQ(word(t.word, 1234), 1) << t.word;
        EXPECT_EQ(engine.param(t.id), 1234) << t.word;
    }
}

TEST_F(PlayerFixture, EchoAndRobotLineClearOnlyWhenSwitchedOff) {
    struct Case { const char* word; int id; bool robot; };
    for (auto t : {Case{"EchoLed", 31, false}, Case{"RoboLed", 34, true}}) {
        auto& line = t.robot ? player().chain().robotLine : player().chain().echoLine;
        std::fill(line.begin(), line.end(), 77);
        word(t.word, 0);  // off while off: untouched
        EXPECT_EQ(line[100], 77) << t.word;
        word(t.word, 1);
        EXPECT_EQ(engine.param(t.id), 1);
        EXPECT_EQ(line[100], 77) << t.word;
        word(t.word, 0);  // on -> off clears
        EXPECT_EQ(std::accumulate(line.begin(), line.end(), 0LL), 0) << t.word;
        EXPECT_EQ(engine.param(t.id), 0);
    }
}

TEST_F(PlayerFixture, ShortFileWithoutLoopEndsInSilenceAndLoopsWhenAsked) {
    const std::vector<int16_t> src(3000, 9000);
    for (int loop : {0, 1}) {
        word("LoopMode", loop);
        loadRaw(src);
        auto first = feedOnce(20000);
        EXPECT_NE(first[1000], 0) << loop;
        if (loop == 0) {
            for (size_t i = 3000; i < first.size(); ++i) ASSERT_EQ(first[i], 0) << i;
            auto later = feedOnce(20000);
            EXPECT_EQ(later, std::vector<int16_t>(later.size(), 0));
        } else {
            EXPECT_NE(first[8000], 0);
            EXPECT_NE(feedOnce(20000)[5000], 0);
        }
        player().stop();
    }
}

TEST_F(PlayerFixture, MatrixModeCopiesTheFileStraight) {
    engine.setParam(kMatrixBarsParam, 1);
    std::vector<int16_t> src(75600);
    for (size_t i = 0; i < src.size(); ++i) src[i] = int16_t(i % 3000 - 1500);
    ASSERT_TRUE(sys::writeFileAtomic(playerFile(), src.data(), src.size() * 2));
    word("MatrixMode");
    word("KonvertMode", 3);
    ASSERT_EQ(player().load("", kReloadPrepared, 0, 0, 0), 0);
    EXPECT_EQ(player().playerLength(), 151200);
    auto out = feedOnce(30000);
    EXPECT_EQ(out, std::vector<int16_t>(src.begin(), src.begin() + 15000));
}

TEST_F(PlayerFixture, PitchChangesThePeriodUnlessStretching) {
    struct Case { int32_t pitch; int stretch; double period; };
    for (auto t : {Case{32768, 0, 50}, Case{16384, 0, 100}, Case{32768, 1, 100}, Case{8192, 1, 100}}) {
        word("StretchMode", t.stretch);
        word("StretchRegler", t.pitch);
        loadRaw(sine(44100, 100));
        feedOnce(20000);
        auto out = feedOnce(60000);
        EXPECT_NEAR(meanPeriod(out, 1000, 29000), t.period, t.period * 0.02) << t.pitch << " stretch " << t.stretch;
        player().stop();
    }
}

TEST_F(PlayerFixture, EmptyPlayerFileGivesSilence) {
    loadRaw({});
    EXPECT_TRUE(player().loaded());
    auto out = feedOnce(4000);
    EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0));
}

TEST_F(PlayerFixture, LoadAndStopResults) {
    word("KonvertMode", 3);
    EXPECT_EQ(player().load("c:\\missing.wav", 0, 0, 0, 0), 1);  // the conversion fails
    platform.putFile("c:\\src\\tone.wav", wavImage(sine(5000, 100)));
    EXPECT_EQ(player().load("c:\\src\\tone.wav", 0, 0, 0, 0), 0);
    EXPECT_TRUE(player().loaded());
    EXPECT_FALSE(engine.voices().voice(kPlayerVoice).active);  // convert only
    EXPECT_EQ(player().stop(), 1);
    EXPECT_FALSE(player().loaded());

    FakePlatform other;
    Engine cold(other);
    EXPECT_EQ(cold.player().stop(), 0);
    EXPECT_EQ(cold.player().load("c:\\src\\tone.wav", 0, 0, 0, 0), 0);
}

TEST_F(PlayerFixture, ToolWorkFileGetsAMonoHeaderAndNoVoice) {
    const auto tone = sine(3000, 100);
    platform.putFile("c:\\src\\tone.wav", wavImage(tone));
    word("KonvertMode", 4);
    ASSERT_EQ(player().load("c:\\src\\tone.wav", 0, 0, 0, 0), 0);
    word("KonvertMode", 0);
    EXPECT_FALSE(engine.voices().voice(kPlayerVoice).active);
    const auto bytes = fileBytes(playerFile());
    ASSERT_EQ(bytes.size(), 44 + tone.size() * 2);
    const auto header = makeWavHeader44(uint32_t(tone.size() * 2), 2);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    EXPECT_EQ(samplesOf(bytes, 44), tone);
}

TEST_F(PlayerFixture, MemoAndCursor) {
    int shown = 0;
    intptr_t restored = -1;
    player().seams().showStartingCursor = [&] { ++shown; return intptr_t(42); };
    player().seams().setCursor = [&](intptr_t c) { restored = c; };
    EXPECT_EQ(player().setCursor(0), 1);
    EXPECT_EQ(player().setCursor(0), 1);
    EXPECT_EQ(shown, 1);  // the previous cursor is remembered once
    EXPECT_EQ(player().setCursor(1), 1);
    EXPECT_EQ(restored, 42);
    restored = -1;
    EXPECT_EQ(player().setCursor(1), 1);
    EXPECT_EQ(restored, -1);

    EXPECT_EQ(player().memoryNote("x"), 1);
    const auto memo = sys::readWholeFile(sys::fromNative(sys::logFolder() + "/memo.txt").value_or("")).value_or(
        std::vector<uint8_t>{});
    const std::string text(memo.begin(), memo.end());
    EXPECT_EQ(text.rfind("x ML:", 0), 0u) << text;
    for (const char* k : {" TP:", " AP:", " TPa:", " APa:", " TV:", " AV:"}) EXPECT_NE(text.find(k), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

}  // namespace
}  // namespace yx::engine::testing
