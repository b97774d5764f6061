/*
 * Checks the sample player through what it exposes: the effect-pad words and the parameters they
 * set, loading and feeding voice 4, pitch against the stretch mode, renders and voice recordings
 * written as takes, the step matrix, conversion to mono temp files, container copies, and the
 * cursor and memo exports. Each test runs on a fresh PlayerFixture engine. It loads raw samples
 * through loadRaw or converts files put on the fake platform, then reads results back from the
 * output ring, from voice buffers or from files on disk. MatrixFixture adds a ramp source as temp
 * file 19. Most expected numbers follow from a bar of 151200 bytes, split into 16 steps of 4725
 * samples.
 */
#include "engine/player/tests/player_fixture.h"

#include <numeric>

#include "engine/codec/sample_file.h"
#include "engine/codec/zul_codec.h"
#include "engine/stretch/tests/spectrum.h"
#include "platform/sys/log.h"

namespace yx::engine::testing {
namespace {

using Player_ = PlayerFixture;

// Key 12 is unity (16384), key 24 an octave up and key 0 an octave down; at 32768 the expected
// interval 1766 is twice the step 883, and at 8192 the interval 976 is about half of 1953.
TEST_F(PlayerFixture, KeysAndStretchSetThePitchAndTheGrainResults) {
    struct Case { int32_t key; int32_t pitch; int32_t step, interval, phase; };
    loadRaw(std::vector<int16_t>(20000, 1000));
    EXPECT_EQ(engine.result(5), 0);
    for (auto t : {Case{12, 16384, 1395, 1395, 2200}, Case{24, 32768, 883, 1766, 1600}, Case{0, 8192, 1953, 976, 2800}}) {
        EXPECT_EQ(word("Taste", t.key), 1);
        EXPECT_EQ(player().pitch(), t.pitch) << t.key;
        // The grain results are compared only after a 2000-byte feed has run voice 4's refill at
        // the new pitch.
        feedOnce(2000);
        EXPECT_EQ(getEngineResult(engine, kResultGrainStep), t.step) << t.key;
        EXPECT_EQ(getEngineResult(engine, kResultGrainInterval), t.interval) << t.key;
        EXPECT_EQ(getEngineResult(engine, kResultGrainPhase), t.phase) << t.key;
    }
    // kPitchStepCount is 25, so key 25 lies past the last key and leaves the pitch at key 0's
    // 8192.
    EXPECT_EQ(word("Taste", 25), 1);  // outside the keys: unchanged
    EXPECT_EQ(player().pitch(), 8192);
    // StretchRegler stores any factor directly; 20000 is a value no key gives.
    EXPECT_EQ(word("StretchRegler", 20000), 1);
    EXPECT_EQ(player().pitch(), 20000);
    EXPECT_EQ(engine.result(5), 0);
}

// Each pad word writes its value unchanged into one engine parameter and answers 1; the ids are
// not in word order, with the robot pair at 35 and 36.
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

// The lines are filled with 77 so that any clearing shows: off-to-off and off-to-on leave them
// untouched, and only an on-to-off change of EchoLed or RoboLed zeroes them.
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

// 3000 samples are 6000 bytes, while one 20000-byte feed asks for 10000 samples. Without the loop,
// everything from sample 3000 on is silent and a second feed is silent throughout; with the loop,
// sample 8000 lies in the third pass and still carries sound.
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
        // stop unloads the player, so the next pass loads afresh.
        player().stop();
    }
}

// With one bar set, the loaded player is 151200 bytes (75600 samples). Its first 15000 output
// samples equal the source, so nothing alters the samples in this mode; the sawtooth i % 3000 -
// 1500 would reveal any shift or gain.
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

// A 100-sample sine at pitch 32768 comes out with period 50 in the plain mode, while the stretch
// mode keeps period 100 for both factors. The first 20000-byte feed is thrown away, and the period
// is measured over samples 1000..29000 of the second feed, within 2%.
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

// An empty player file still counts as loaded, and feeding it gives silence.
TEST_F(PlayerFixture, EmptyPlayerFileGivesSilence) {
    loadRaw({});
    EXPECT_TRUE(player().loaded());
    auto out = feedOnce(4000);
    EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0));
}

// KonvertMode 3 makes load convert only: a missing source fails with 1, while an existing one
// returns 0 and loads without starting voice 4. stop answers 1 for a loaded player and unloads it.
TEST_F(PlayerFixture, LoadAndStopResults) {
    word("KonvertMode", 3);
    EXPECT_EQ(player().load("c:\\missing.wav", 0, 0, 0, 0), 1);  // the conversion fails
    platform.putFile("c:\\src\\tone.wav", wavImage(sine(5000, 100)));
    EXPECT_EQ(player().load("c:\\src\\tone.wav", 0, 0, 0, 0), 0);
    EXPECT_TRUE(player().loaded());
    EXPECT_FALSE(engine.voices().voice(kPlayerVoice).active);  // convert only
    EXPECT_EQ(player().stop(), 1);
    EXPECT_FALSE(player().loaded());

    // An engine that was never initialised answers both stop and load with 0.
    FakePlatform other;
    Engine cold(other);
    EXPECT_EQ(cold.player().stop(), 0);
    EXPECT_EQ(cold.player().load("c:\\src\\tone.wav", 0, 0, 0, 0), 0);
}

// KonvertMode 4 writes the player file as a 44-byte WAV header for 6000 data bytes followed by the
// 3000 converted samples, and starts no voice.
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

// setCursor(0) shows the starting cursor and keeps the cursor it replaced (42). A second
// setCursor(0) neither shows it again nor replaces the kept 42, since startingCursorShown stays 1.
// setCursor(1) gives 42 back and forgets it, so a further restore leaves the cursor at 7.
TEST_F(PlayerFixture, MemoAndCursor) {
    platform.cursor = 42;
    EXPECT_EQ(player().setCursor(0), 1);
    EXPECT_EQ(platform.cursor.load(), FakePlatform::kStartingCursor);
    EXPECT_EQ(player().setCursor(0), 1);
    EXPECT_EQ(platform.startingCursorShown.load(), 1);  // the previous cursor is remembered once
    EXPECT_EQ(player().setCursor(1), 1);
    EXPECT_EQ(platform.cursor.load(), 42);
    platform.cursor = 7;
    EXPECT_EQ(player().setCursor(1), 1);  // nothing left to give back
    EXPECT_EQ(platform.cursor.load(), 7);

    // memoryNote answers 1 and leaves exactly one line in memo.txt under the log folder: the label
    // followed by the fields ML:, TP:, AP:, TPa:, APa:, TV: and AV:.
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

namespace yx::engine::testing {
namespace {

// The pad player's render is doubled and limited; a time-stretch take keeps its source's
// level. Either ends in a fade.
TEST_F(PlayerFixture, RenderToFileLimitsFadesAndKeepsAStretchAtItsSourceLevel) {
    struct Case {
        int32_t stretch;
        int32_t lowestPeak, highestPeak;
    };
    // In the pad mode the ±20000 half, doubled, passes 32767 and is limited to it; in the stretch
    // mode the peak stays near the source's 20000, between 19000 and 20000.
    for (const Case c : {Case{0, 32767, 32767}, Case{1, 19000, 20000}}) {
        SCOPED_TRACE(c.stretch);
        std::vector<int16_t> src(30000);  // 60000 bytes
        // Samples alternate in sign from one sample to the next: ±5000 for the first 15000 and
        // ±20000 after.
        for (size_t i = 0; i < src.size(); ++i) src[i] = int16_t((i % 2 ? 1 : -1) * (i < 15000 ? 5000 : 20000));
        word("StretchMode", c.stretch);
        loadRaw(src);
        const std::string target = "c:\\takes\\render.wav";
        ASSERT_TRUE(sys::createFolderTree("c:\\takes"));
        // A word that is a usable path makes the player render its sound into that file and answer
        // 1; at unity pitch the take holds 60000 data bytes, as long as the source.
        EXPECT_EQ(word(target.c_str()), 1);
        const auto bytes = fileBytes(target);
        ASSERT_EQ(bytes.size(), 44u + 60000u) << "the take is as long as the sound";
        const auto header = makeWavHeader44(60000, 2);
        EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
        const auto out = samplesOf(bytes, 44);
        int32_t peak = 0;
        // The last 32 samples are left out of the peak because the fade lowers them.
        for (size_t i = 0; i < out.size() - 32; ++i) peak = std::max(peak, std::abs(int32_t(out[i])));
        EXPECT_GE(peak, c.lowestPeak);
        EXPECT_LE(peak, c.highestPeak);
        // Each of the last 32 samples stays under a straight line running from 32767 down to 0;
        // for example, 16 samples before the end the bound is 16383.
        for (size_t i = out.size() - 32; i < out.size(); ++i) EXPECT_LE(std::abs(out[i]), 32767 * int(out.size() - i) / 32);
        EXPECT_EQ(out.back(), 0);
        // Rendering leaves the player loaded and voice 4 idle.
        EXPECT_TRUE(player().loaded());
        EXPECT_FALSE(engine.voices().voice(kPlayerVoice).active);
        player().stop();
    }
    word("StretchMode", 0);
}

TEST_F(PlayerFixture, AStretchedRenderIsTheSourceScaledByTheFactorAndKeepsItsPitch) {
    struct Case {
        int32_t factor;
        double length;
    };
    // A factor above 16384 lengthens the take: 88200 samples at 19114 give about 102896, and at
    // 32768 give 176400, each within one sample, while the tone keeps its 100-sample period.
    for (const Case c : {Case{16384, 1.0}, Case{19114, 19114.0 / 16384}, Case{8192, 0.5}, Case{32768, 2.0}}) {
        SCOPED_TRACE(c.factor);
        word("StretchRegler", c.factor);
        word("StretchMode", 1);
        loadRaw(sine(88200, 100));  // two seconds of a 441 Hz tone
        const std::string target = "c:\\takes\\stretch.wav";
        ASSERT_TRUE(sys::createFolderTree("c:\\takes"));
        EXPECT_EQ(word(target.c_str()), 1);
        const auto out = samplesOf(fileBytes(target), 44);
        EXPECT_NEAR(double(out.size()), 88200 * c.length, 1.0);
        // The tone goes on to the end of the take: nothing of the sound is cut.
        EXPECT_NEAR(meanPeriod(out, out.size() / 10, out.size() * 9 / 10), 100, 2);
        player().stop();
    }
    // StretchMode and StretchRegler stay set in the engine across passes, so they are set back to
    // the plain mode and unity at the end.
    word("StretchMode", 0);
    word("StretchRegler", 16384);
}

// What the time-stretch page keeps, measured from outside: pure tones and a chord stretched by
// a table of factors (the page's 120 -> 140 BPM among them) last as long as asked, every note
// keeps its pitch within 5 cents, and a pure tone gains no harmonic above -60 dB.
TEST_F(PlayerFixture, TimeStretchedTakesKeepEveryPitchAndTheLengthAndAddNoHarmonics) {
    struct Sound {
        const char* name;
        std::vector<std::pair<double, double>> parts;  // Hz, amplitude
    };
    const Sound sounds[] = {{"440 Hz", {{440.0, 12000}}},
                            {"1000 Hz", {{1000.0, 12000}}},
                            {"311.13 Hz", {{311.13, 12000}}},
                            {"A minor", {{220.0, 7000}, {261.63, 7000}, {329.63, 7000}}}};
    // The factors reach StretchRegler as f × 16384 rounded: 0.75 gives 12288, 1.25 gives 20480,
    // 2.0 gives 32768 and 120/140 gives 14043.
    const double factors[] = {0.75, 1.25, 2.0, 120.0 / 140.0};
    constexpr size_t kSource = 88200;  // two seconds
    // The spectrum window takes 65536 samples from the middle of the take, and the shortest take,
    // 0.75 × 88200 = 66150 samples, still holds it.
    constexpr size_t kWindow = 65536;
    ASSERT_TRUE(sys::createFolderTree("c:\\takes"));
    for (const Sound& sound : sounds) {
        const std::vector<int16_t> source = stretch::test::tones(sound.parts, kSource);
        for (const double f : factors) {
            SCOPED_TRACE(std::string(sound.name) + " x " + std::to_string(f));
            const int32_t word16 = int32_t(std::lround(f * 16384));
            word("StretchRegler", word16);
            word("StretchMode", 1);
            loadRaw(source);
            const std::string target = "c:\\takes\\stretched.wav";
            ASSERT_EQ(word(target.c_str()), 1);
            const auto out = samplesOf(fileBytes(target), 44);
            player().stop();
            // The length may miss by 0.05% plus two samples; at factor 2 that is 176400 ± about
            // 90.
            EXPECT_NEAR(double(out.size()), double(kSource) * f, double(kSource) * f * 5e-4 + 2) << "the length asked";
            ASSERT_GE(out.size(), kWindow);
            const stretch::test::Spectrum heard(out, (out.size() - kWindow) / 2, kWindow);
            for (const auto& [hz, amplitude] : sound.parts) {
                const auto [found, level] = heard.peakNear(hz);
                // Every part of the sound must come out within 5 cents of its frequency. The
                // harmonic check runs only for single tones, where the peaks near 2, 3 and 5 times
                // the tone must lie more than 60 dB below it.
                EXPECT_NEAR(stretch::test::cents(found, hz), 0.0, 5.0) << hz << " Hz came out at " << found << " Hz";
                if (sound.parts.size() > 1) continue;
                for (int h : {2, 3, 5})
                    EXPECT_LT(heard.peakNear(h * hz, 20).second - level, -60.0) << "harmonic " << h;
            }
        }
    }
    word("StretchMode", 0);
    word("StretchRegler", 16384);
}

// A folder standing at the target name makes the file uncreatable: the word still answers 1, the
// folder is left, a failure line is logged, and the player stays loaded.
TEST_F(PlayerFixture, RenderToAnUncreatableFileWritesNothing) {
    loadRaw(std::vector<int16_t>(30000, 100));
    ASSERT_TRUE(sys::createFolderTree("c:\\ro\\x.wav"));  // a folder stands where the file would go
    EXPECT_EQ(word("c:\\ro\\x.wav"), 1);
    EXPECT_TRUE(sys::folderExists("c:\\ro\\x.wav"));
    EXPECT_TRUE(logHas("render to file failed"));
    EXPECT_TRUE(player().loaded());
}

// Each of these is refused as a file name and answered with 0: a plain word, a 300-character path
// (kMaxRecordName is 219), a '..' part, a folder that does not exist, a relative path, a name
// ending in a separator, and a path on drive q:. Nothing is created in c:\takes, and no recording
// name is kept.
TEST_F(PlayerFixture, UnknownWordsAreFileNamesOnlyWhenSafe) {
    ASSERT_TRUE(sys::createFolderTree("c:\\takes"));
    loadRaw(std::vector<int16_t>(1000, 100));
    const std::string longName = "c:\\takes\\" + std::string(291, 'a');
    struct Case { std::string word; };
    for (const auto& w : {std::string("Cutoff2"), longName, std::string("c:\\takes\\..\\a.wav"),
                          std::string("c:\\nofolder\\a.wav"), std::string("takes\\a.wav"), std::string("c:\\takes\\"),
                          std::string("q:\\a.wav")}) {
        EXPECT_EQ(word(w.c_str()), 0) << w;
    }
    EXPECT_TRUE(std::filesystem::is_empty(*sys::toNative("c:\\takes")));
    EXPECT_TRUE(logHas("unknown word"));
    EXPECT_EQ(player().recordName(), "");
}

// RecordAn arms a voice, and the next file-name word creates the take: an empty 44-byte WAV header
// for voice 4, an empty file without header for voice 1. RecordAus keeps whole bars of 151200
// bytes, so 300000 fed bytes keep one bar (151244 with the header) and 100000 keep none (header
// only). Voice 1's take keeps all 300000 bytes with no header.
TEST_F(PlayerFixture, ArmedRecordingCreatesTheTakeAndRecordAusCutsItToBars) {
    ASSERT_TRUE(sys::createFolderTree("c:\\takes"));
    struct Case { int32_t typeBar; int voice; size_t fed; size_t wantSize; uint32_t wantData; };
    for (auto t : {Case{151200, 4, 300000, 151244, 151200}, Case{151200, 1, 300000, 300000, 0},
                   Case{151200, 4, 100000, 44, 0}}) {
        EXPECT_EQ(word("RecordAn", t.voice), 1);
        EXPECT_EQ(word("c:\\takes\\a.wav"), 1);
        EXPECT_EQ(player().recordVoice(), t.voice);
        auto made = fileBytes("c:\\takes\\a.wav");
        EXPECT_EQ(made.size(), t.voice == 1 ? 0u : 44u);
        if (t.voice != 1) {
            const auto empty = makeWavHeader44(0, 2);
            EXPECT_TRUE(std::equal(empty.begin(), empty.end(), made.begin()));
        }
        const std::vector<uint8_t> pcm(t.fed, 7);
        // The bytes enter through the voices' record sink, and recordBytes counts every one of
        // them before the cut.
        engine.voices().seams().recordSink(pcm);
        EXPECT_EQ(player().recordBytes(), int64_t(t.fed));
        EXPECT_EQ(word("RecordAus"), 1);
        EXPECT_EQ(player().recordVoice(), 0);
        made = fileBytes("c:\\takes\\a.wav");
        ASSERT_EQ(made.size(), t.wantSize) << t.voice << " " << t.fed;
        if (t.voice != 1) {
            const auto h = makeWavHeader44(t.wantData, 2);
            EXPECT_TRUE(std::equal(h.begin(), h.end(), made.begin()));
        }
    }
}

// A take that cannot be created disarms the recording at once: recordVoice returns to 0 and the
// failure is logged.
TEST_F(PlayerFixture, UncreatableRecordingDisarms) {
    EXPECT_EQ(word("RecordAn", 4), 1);
    ASSERT_TRUE(sys::createFolderTree("c:\\ro\\a.wav"));
    EXPECT_EQ(word("c:\\ro\\a.wav"), 1);
    EXPECT_EQ(player().recordVoice(), 0);
    EXPECT_TRUE(logHas("voice recording file not created"));
}

// Switching to matrix mode with three bars grows the 2000-byte player file to 3 × 151200 bytes,
// both on disk and in playerLength.
TEST_F(PlayerFixture, MatrixModeGrowsThePlayerFile) {
    loadRaw(std::vector<int16_t>(1000, 5));
    engine.setParam(kMatrixBarsParam, 3);
    EXPECT_EQ(word("MatrixMode"), 1);
    EXPECT_EQ(player().mode(), kMatrixPlayerMode);
    EXPECT_EQ(player().playerLength(), 3 * 151200);
    EXPECT_EQ(sys::fileSizeOf(playerFile()).value_or(0), 3u * 151200u);
}

// The matrix source: a ramp 0, 16, 32, ... of `n` samples.
std::vector<int16_t> ramp(size_t n) {
    std::vector<int16_t> s(n);
    // The values are i × 16 wrapped at 30000 plus 1, so 1, 17, 33 and so on; they are never 0,
    // which keeps a copied sample apart from silence.
    for (size_t i = 0; i < n; ++i) s[i] = int16_t((i * 16) % 30000 + 1);
    return s;
}

// Writes the 2000-sample ramp as temp file 19, the source the matrix renders read; rendered()
// reads the whole player file back as samples.
class MatrixFixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        src = ramp(2000);
        ASSERT_TRUE(sys::writeFileAtomic(engine.tempName(19), src.data(), src.size() * 2));
    }
    std::vector<int16_t> rendered() { return samplesOf(fileBytes(playerFile())); }
    std::vector<int16_t> src;
};

TEST_F(MatrixFixture, RendersTheStepsAtTheirPitch) {
    engine.setParam(kMatrixBarsParam, 1);
    engine.setParam(kMatrixNoteParam + 0, 13);  // unity
    engine.setParam(kMatrixNoteParam + 2, 1);   // an octave up
    engine.setParam(kMatrixNoteParam + 5, 26);  // not a note
    engine.setParam(kMatrixNoteParam + 6, 22800);
    EXPECT_EQ(word("PlayMatrix", 0), 1);
    const auto out = rendered();
    // The player file comes out at 604800 bytes, 64 steps of 4725 samples, although only one bar
    // is set.
    ASSERT_EQ(out.size(), 604800u / 2);
    const int32_t step = 4725;
    // Unity copies the source at a gain of 16383/16384; for example, a ramp value of 17 becomes
    // (17 × 16383) >> 14 = 16.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[size_t(i)], (src[size_t(i)] * 16383) >> 14) << i;
    EXPECT_EQ(out[1999], (src[1999] * 16383) >> 14);  // the last sample: s[1] past the end is 0
    // The 2000-sample source ends before the 4725-sample step does, so the rest of step 0 is
    // silent.
    for (int i = 2000; i < step; ++i) ASSERT_EQ(out[size_t(i)], 0) << i;
    // Step 1 is followed by a note: the tail of step 1 fades (silence here).
    // Step 2 at twice the rate: every second source sample.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(out[size_t(2 * step + i)], (src[size_t(2 * i)] * 16383) >> 14) << i;
    // Steps 5 and 6 hold 26 and 22800, which are not notes, and stay silent.
    for (size_t i = 5 * step; i < 7 * step; ++i) ASSERT_EQ(out[i], 0);
    // Only the bar's 16 steps are written.
    for (size_t i = 16 * step; i < out.size(); ++i) ASSERT_EQ(out[i], 0);
}

// full is (16000 × 16383) >> 14 = 15999. In the last 63 samples of step 0, the sample k before the
// step's end is (15999 × k) >> 6 when a fade applies (7999 at k = 32). The fade applies when the
// next step holds a note or the gate is on, and not when the next step is empty.
TEST_F(MatrixFixture, FadesBeforeTheNextNoteAndInGateMode) {
    std::vector<int16_t> loud(20000, 16000);
    ASSERT_TRUE(sys::writeFileAtomic(engine.tempName(19), loud.data(), loud.size() * 2));
    struct Case { bool gate; int nextNote; bool fades; };
    for (auto t : {Case{false, 13, true}, Case{false, 0, false}, Case{true, 0, true}}) {
        engine.setParam(kMatrixBarsParam, 1);
        engine.setParam(kMatrixGateParam, t.gate ? 1 : 0);
        engine.setParam(kMatrixNoteParam + 0, 13);
        engine.setParam(kMatrixNoteParam + 1, t.nextNote);
        // The player file is deleted so that each case renders into a fresh one.
        sys::deleteFile(playerFile());
        EXPECT_EQ(word("PlayMatrix", 0), 1);
        const auto out = rendered();
        const int32_t step = 4725;
        const int32_t full = (16000 * 16383) >> 14;
        EXPECT_EQ(out[size_t(step - 64)], full);
        for (int k = 1; k < 64; ++k)
            ASSERT_EQ(out[size_t(step - k)], t.fades ? (full * k) >> 6 : full) << k << " gate " << t.gate;
    }
}

TEST_F(MatrixFixture, PartialRenderAndBounds) {
    engine.setParam(kMatrixBarsParam, 1);
    // Every fourth step (0, 4, 8, 12) holds unity, and the rest are empty.
    for (int i = 0; i < 16; ++i) engine.setParam(kMatrixNoteParam + i, i % 4 == 0 ? 13 : 0);
    EXPECT_EQ(word("PlayMatrix", 0), 1);
    std::vector<int16_t> marked = rendered();
    const int32_t step = 4725;
    // Mark every sample, render from step 6: steps before 5 stay, the render stops at step 8.
    std::fill(marked.begin(), marked.end(), int16_t(-5));
    loadRaw(marked);  // a loaded player: the render goes into its file
    // PlayMatrix 6 rewrites from the start of step 5 up to, but not including, step 8. Step 5 is
    // empty yet no longer −5, while step 8 keeps −5 though it holds a note.
    EXPECT_EQ(word("PlayMatrix", 6), 1);
    player().stop();
    auto out = rendered();
    for (size_t i = 0; i < size_t(5 * step); ++i) ASSERT_EQ(out[i], -5) << i;
    EXPECT_NE(out[size_t(5 * step)], -5);
    EXPECT_EQ(out[size_t(8 * step)], -5);

    // 100 bars into the two-bar destination: 64 steps, nothing beyond, no growth.
    ASSERT_TRUE(sys::deleteFile(playerFile()));
    engine.setParam(kMatrixBarsParam, 100);
    // Even 100 bars leave the file at 604800 bytes; a negative bar count and a missing source are
    // both answered with 1.
    EXPECT_EQ(word("PlayMatrix", 0), 1);
    EXPECT_EQ(fileBytes(playerFile()).size(), 604800u);
    engine.setParam(kMatrixBarsParam, -3);
    EXPECT_EQ(word("PlayMatrix", 0), 1);
    sys::deleteFile(engine.tempName(19));
    EXPECT_EQ(word("PlayMatrix", 0), 1);  // no source: nothing happens
}

}  // namespace
}  // namespace yx::engine::testing

namespace yx::engine::testing {
namespace {

// The converted file holds mono samples, half the bytes engine.waveLength reports for the source.
// They equal the WAV's samples or the decoded ZUL samples, padded with zeros to that length.
TEST_F(PlayerFixture, ConversionGivesMonoOfHalfTheOutputLength) {
    const auto tone = sine(3000, 100);
    platform.putFile("c:\\src\\tone.wav", wavImage(tone));
    platform.putFile("c:\\src\\tone.zul", zulEncodeFile(tone, "tone"));
    const std::string dst = platform.temp + "conv.tmp";
    for (const char* src : {"c:\\src\\tone.wav", "c:\\src\\tone.zul"}) {
        ASSERT_EQ(player().wavToTemp(src, dst.c_str(), 0, 0, 0, 0, 0), 0) << src;
        const int32_t outBytes = engine.waveLength(src);
        const auto bytes = fileBytes(dst);
        EXPECT_EQ(int64_t(bytes.size()), outBytes / 2) << src;
        auto want = std::string(src).ends_with(".zul") ? zulDecodeFile(platform.file(src)) : tone;
        want.resize(bytes.size() / 2, 0);
        EXPECT_EQ(samplesOf(bytes), want) << src;
    }
    // Fade: the last 128 samples of the sound fade out, zeros fill one sixteenth.
    platform.putFile("c:\\src\\short.wav", wavImage(std::vector<int16_t>(1000, 12800)));
    // With fade set, 1000 samples of 12800 come out as 4725 samples, one sixteenth of a
    // 75600-sample bar. The sample k before the sound's end is 12800 × k / 128 (6400 at k = 64),
    // sample 871 is untouched, and everything after sample 999 is zero.
    ASSERT_EQ(player().wavToTemp("c:\\src\\short.wav", dst.c_str(), 0, 0, 0, 0, 1), 0);
    const auto faded = samplesOf(fileBytes(dst));
    ASSERT_EQ(faded.size(), 4725u);
    EXPECT_EQ(faded[871], 12800);
    for (int k = 0; k < 128; ++k) ASSERT_EQ(faded[size_t(999 - k)], 12800 * k / 128) << k;
    for (size_t i = 1000; i < faded.size(); ++i) ASSERT_EQ(faded[i], 0);

    // Before init, without a name: 0 and nothing done.
    EXPECT_EQ(player().wavToTemp("", dst.c_str(), 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(player().wavToTemp(nullptr, dst.c_str(), 0, 0, 0, 0, 0), 0);
}

TEST_F(PlayerFixture, ContainerCopiesFollowTheFileNotTheHandleNumber) {
    const auto a = sine(2000, 100, 8000), b = sine(2000, 50, 8000);
    auto archive = [](const std::vector<int16_t>& s) {
        std::vector<uint8_t> img(1000, 0xEE);
        const auto w = wavImage(s);
        img.insert(img.end(), w.begin(), w.end());
        return img;
    };
    platform.putFile("c:\\lib\\arch.dat", archive(a));
    const int32_t h = platform.openHandle("c:\\lib\\arch.dat");
    FileIdentity id{1, 100, 5044, 1};
    player().seams().handleIdentity = [&](int32_t) { return std::optional<FileIdentity>(id); };
    const std::string dst = platform.temp + "conv.tmp";
    const int32_t len = int32_t(44 + a.size() * 2);
    // The archive holds 1000 bytes of 0xEE followed by a WAV image, so the copy reads 44 + 4000 =
    // 4044 bytes from offset 1000.
    ASSERT_EQ(player().wavToTemp("", dst.c_str(), 0, h, 1000, len, 0), 0);
    EXPECT_EQ(samplesOf(fileBytes(dst)), a);
    const int64_t reads = platform.reads.load();
    ASSERT_EQ(player().wavToTemp("", dst.c_str(), 0, h, 1000, len, 0), 0);
    EXPECT_EQ(platform.reads.load(), reads);  // the same file: the copy is reused
    // Another file behind the same handle number.
    platform.putFile("c:\\lib\\arch.dat", archive(b));
    // The seam captures id by reference, so the new inode makes the same handle number report
    // another file; the copy is read again and now yields the 50-sample tone.
    id.inode = 101;
    ASSERT_EQ(player().wavToTemp("", dst.c_str(), 0, h, 1000, len, 0), 0);
    EXPECT_EQ(samplesOf(fileBytes(dst)), b);
    // A copy that cannot read the whole length fails.
    EXPECT_EQ(player().wavToTemp("", dst.c_str(), 0, h, 1000, len + 10, 0), 1);
}

// A folder at the destination name makes the conversion return 1 and log "Fehler 20".
TEST_F(PlayerFixture, FailedDestinationAndMappedRewrite) {
    platform.putFile("c:\\src\\tone.wav", wavImage(std::vector<int16_t>(3000, 1000)));
    ASSERT_TRUE(sys::createFolderTree(platform.temp + "blocked.tmp"));
    EXPECT_EQ(player().wavToTemp("c:\\src\\tone.wav", (platform.temp + "blocked.tmp").c_str(), 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(logHas("Fehler 20"));

    const std::string dst = platform.temp + "mapped.tmp";
    ASSERT_EQ(player().wavToTemp("c:\\src\\tone.wav", dst.c_str(), 0, 0, 0, 0, 0), 0);
    // The converted file stays mapped while it is rewritten with 500 samples. The rewrite returns
    // 0, yet the mapping still sees the old 6000 bytes with 1000 at sample 2999; only after
    // unmapping does the file show its new 1000 bytes.
    sys::Mapping view = sys::mapReadOnly(dst);  // as a playing voice holds it
    ASSERT_NE(view.id, 0);
    platform.putFile("c:\\src\\other.wav", wavImage(std::vector<int16_t>(500, -7)));
    ASSERT_EQ(player().wavToTemp("c:\\src\\other.wav", dst.c_str(), 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(view.size, 6000u);
    EXPECT_EQ(reinterpret_cast<const int16_t*>(view.data)[2999], 1000);
    sys::unmap(view);
    EXPECT_EQ(fileBytes(dst).size(), 1000u);
}

// In the plain mode voice 4 takes the ring voice's frequency (40000 here), while in the stretch
// mode it keeps 44100.
TEST_F(PlayerFixture, PlayerVoiceTakesTheRingVoiceRateAndLocksToIt) {
    loadRaw(sine(20000, 100));
    Voices& vs = engine.voices();
    vs.voice(kRingVoice).frequency = 40000;
    for (int stretch : {0, 1}) {
        word("StretchMode", stretch);
        ASSERT_EQ(player().load("", kReloadPrepared, 0, 0, 0), 0);
        ASSERT_TRUE(vs.voice(kPlayerVoice).active);
        EXPECT_EQ(vs.voice(kPlayerVoice).buffer->frequency(), stretch ? 44100u : 40000u);
        EXPECT_EQ(vs.voice(kPlayerVoice).kind, kKindPlayer);
    }
    word("StretchMode", 0);
    // With the ring voice playing and looping on, voice 4's cursor follows half of voice 1's.
    std::vector<uint8_t> ring(907200, 0);
    // With a 907200-byte ring voice looping and 22050 frames advanced, a reload starts voice 4 at
    // about half the ring voice's position, within 8.
    vs.playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    snd::virtualBackend().advanceFrames(22050);
    vs.update();
    ASSERT_EQ(player().load("", kReloadPrepared, 0, 0, 0), 0);
    uint32_t p1 = 0, p4 = 0, w = 0;
    vs.voice(kRingVoice).buffer->getCurrentPosition(&p1, &w);
    vs.voice(kPlayerVoice).buffer->getCurrentPosition(&p4, &w);
    EXPECT_GT(p1, 0u);
    EXPECT_NEAR(double(p4), double(p1 / 2), 8.0);
    EXPECT_EQ(player().stop(), 1);
    EXPECT_FALSE(vs.voice(kPlayerVoice).active);
}

// getTime stays 0 until PlaySimmulation starts the play, and from then on reports half the ring
// voice's position.
TEST_F(PlayerFixture, TimeIsHalfTheRingVoiceAfterAStart) {
    EXPECT_EQ(player().getTime(), 0);
    std::vector<uint8_t> ring(907200, 0);
    engine.voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    snd::virtualBackend().advanceFrames(4410);
    EXPECT_EQ(player().getTime(), 0);  // no "PlayStart" yet
    word("PlaySimmulation");
    snd::virtualBackend().advanceFrames(4410);
    const int32_t t = player().getTime();
    EXPECT_GT(t, 0);
    EXPECT_EQ(t, engine.voices().voicePosition(kRingVoice) / 2);
}

// With the player loaded and KonvertMode 0, LoopMode reloads the player: voice 4 is active, and
// its mode follows the word, 0 and then 1.
TEST_F(PlayerFixture, LoopModeReloadsALoadedPlayer) {
    loadRaw(std::vector<int16_t>(3000, 9000));
    word("KonvertMode", 0);
    EXPECT_EQ(word("LoopMode", 0), 1);
    EXPECT_TRUE(player().loaded());
    EXPECT_TRUE(engine.voices().voice(kPlayerVoice).active);
    EXPECT_EQ(engine.voices().voice(kPlayerVoice).mode, 0);
    EXPECT_EQ(word("LoopMode", 1), 1);
    EXPECT_EQ(engine.voices().voice(kPlayerVoice).mode, 1);
}

}  // namespace
}  // namespace yx::engine::testing

namespace yx::engine::testing {
namespace {

// The bytes of a voice's buffer.
std::vector<uint8_t> voiceBytes(Engine& e, int v) {
    // Reads a voice's whole buffer and expects the buffer lock to succeed.
    snd::Result locked{};
    auto out = bufferBytes(*e.voices().voice(v).buffer, locked);
    EXPECT_EQ(locked, snd::Result::Ok);
    return out;
}

// The bytes voice 4 plays after a ZUL load must equal an offline run of the same kernels. That run
// sends the converted player file through a unity grain shifter primed over it, then through the
// effect chain with coefficients mapped from the engine's parameters (filter and echo on, cutoff
// 8000, echo time 20000).
TEST_F(PlayerFixture, HostSequencesPlayWhatTheKernelsComputeOffline) {
    const auto tone = sine(40000, 100, 9000);
    platform.putFile("c:\\lib\\tone.zul", zulEncodeFile(tone, "tone"));
    word("FilterLed", 1);
    word("EchoLed", 1);
    word("CutOff", 8000);
    word("EchoTime", 20000);
    ASSERT_EQ(player().load("c:\\lib\\tone.zul", 0, 0, 0, 0), 0);
    Voices& vs = engine.voices();
    ASSERT_TRUE(vs.voice(kPlayerVoice).active);

    // Offline: the converted file through a primed shifter and the mapped chain.
    const auto src = samplesOf(fileBytes(playerFile()));
    // Only the first fill is compared: the voice buffer less kVoiceGap, capped at 75600 bytes,
    // which is first / 2 samples.
    const int32_t first = std::min(vs.voice(kPlayerVoice).bufferSize - kVoiceGap, 75600);
    EffectCoefficients c;
    ASSERT_TRUE(mapEffectPad([&](int id) { return engine.param(id); }, 75600, c, nullptr));
    GrainShifter g;
    std::vector<int16_t> grain(size_t(first / 2)), want(size_t(first / 2));
    g.setParams(computeGrainParams(16384, false));
    PrimeGrainShifter(g, src.data(), grain.data(), int32_t(src.size()), first / 2);
    g.setParams(computeGrainParams(16384, false));
    RunGrainShifter(g);
    // 37800 is a quarter of the 151200-byte bar, and the tempo-mode-10 test finds 58800 for a
    // 235200-byte bar, the same ratio.
    EffectChainState s(37800);
    EffectChain(c, s, want.data(), want.data() + want.size(), 0, grain.data(), false);
    const auto played = samplesOf(voiceBytes(engine, kPlayerVoice));
    EXPECT_EQ(std::vector<int16_t>(played.begin(), played.begin() + first / 2), want);

    // The time-stretch preview: converts only, nothing plays.
    player().stop();
    word("StretchRegler", 8192);
    word("StretchMode", 1);
    word("KonvertMode", 3);
    ASSERT_EQ(player().load("c:\\lib\\tone.zul", 0, 0, 0, 0), 0);
    word("KonvertMode", 0);
    EXPECT_TRUE(player().loaded());
    EXPECT_FALSE(vs.voice(kPlayerVoice).active);

    // The tool work file: a mono WAV with its header, no voice.
    word("KonvertMode", 4);
    ASSERT_EQ(player().load("c:\\lib\\tone.zul", 0, 0, 0, 0), 0);
    word("KonvertMode", 0);
    const auto work = fileBytes(playerFile());
    ASSERT_EQ(work.size(), 44u + tone.size() * 2);
    const auto h = makeWavHeader44(uint32_t(tone.size() * 2), 2);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), work.begin()));
    EXPECT_FALSE(vs.voice(kPlayerVoice).active);
}

}  // namespace
}  // namespace yx::engine::testing

namespace yx::engine::testing {
namespace {

// The engine is ended, given the codes 210 and 0, and initialised again. A bar is then 235200
// bytes, so 500000 recorded bytes keep two bars: 470400 data bytes plus the 44-byte header.
TEST_F(PlayerFixture, RecordAusCutsToTheLongerBarsOfTempoMode10) {
    engine.end();
    engine.typ(210);
    engine.typ(0);  // the note lengths follow the tempo mode from the next mix-mode code
    ASSERT_EQ(engine.init(1, false) & kStatusNoBuffers, 0);
    ASSERT_TRUE(sys::createFolderTree("c:\\takes"));
    EXPECT_EQ(word("RecordAn", 5), 1);
    EXPECT_EQ(word("c:\\takes\\slow.wav"), 1);
    engine.voices().seams().recordSink(std::vector<uint8_t>(500000, 3));
    EXPECT_EQ(word("RecordAus"), 1);
    const auto made = fileBytes("c:\\takes\\slow.wav");
    ASSERT_EQ(made.size(), 2u * 235200u + 44u);
    const auto h = makeWavHeader44(2 * 235200, 2);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), made.begin()));
    // The echo line follows the longer bar too: 58800 values here against the 37800 used with the
    // ordinary bar.
    EXPECT_EQ(player().chain().echoLine.size(), 58800u);
}

}  // namespace
}  // namespace yx::engine::testing
