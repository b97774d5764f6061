// Pad files of RWavToTemp, the metronome, the pad level, and the drum voice against the ring
// voice and in export mode.
#include <algorithm>

#include "engine/drums/tests/drum_fixture.h"

namespace yx::engine::testing {
namespace {

// DrumVolume value that the pad render turns into a 16.16 gain of exactly 65536, so rendered
// samples equal the source.
constexpr int32_t kUnityVolume = 13107;  // "DrumVolume" giving a pad gain of exactly 1

// Drives pad rendering through the player's wavToTemp. Pad numbers here are 1..16, while word
// indices and padFile take 0..15, hence the pad - 1 and pad - 2 offsets below.
class PadFileTest : public DrumFixture {
protected:
    // Renders source samples as pad `pad` (1..16) and returns the file's samples.
    std::vector<int16_t> renderPad(const std::vector<int16_t>& source, int32_t pad, int32_t fade = 0) {
        platform.putFile("c:\\lib\\source.wav", wavImage(source));
        // A missing file reads back as an empty vector, so a failed render shows up as a size or
        // content mismatch rather than a crash.
        EXPECT_EQ(engine.player().wavToTemp("c:\\lib\\source.wav", "", pad, 0, 0, 0, fade), 0);
        return samplesOf(sys::readWholeFile(padFile(pad - 1)).value_or(std::vector<uint8_t>{}));
    }
    void SetUp() override {
        DrumFixture::SetUp();
        // Unity volume on every pad keeps samples unchanged unless a test sets its own level.
        for (int k = 0; k < kPads; ++k) word("DrumVolume", kUnityVolume, k);
    }
};

// Pitch +12 halves the length (3000 to 1500) and -12 doubles it (3000 to 6000). Any result longer
// than one bar is cut to 75600 frames: 50000 doubled would be 100000, and an unpitched 90000 is
// cut too.
TEST_F(PadFileTest, PitchStepsScaleTheLengthUpToOneBar) {
    const auto ramp = samplegen::ramp(3000, -20000, 20000);
    const struct {
        int32_t pitch;
        size_t sourceFrames, frames;
    } cases[] = {{0, 3000, 3000}, {12, 3000, 1500}, {-12, 3000, 6000}, {-12, 50000, 75600}, {0, 90000, 75600}};
    for (const auto& c : cases) {
        // Index 2 is the pad that renderPad(..., 3) writes.
        word("DrumPitch", c.pitch, 2);
        const auto out = renderPad(samplegen::ramp(c.sourceFrames, -20000, 20000), 3);
        EXPECT_EQ(out.size(), c.frames) << c.pitch << " " << c.sourceFrames;
    }
    word("DrumPitch", 0, 2);
    // With pitch back at 0, a short source comes back sample for sample.
    EXPECT_EQ(renderPad(ramp, 3), ramp);
}

TEST_F(PadFileTest, ReverseAndGain) {
    const auto ramp = samplegen::ramp(2000, -9000, 9000);
    word("Reverse", 1, 4);
    const auto reversed = renderPad(ramp, 5);
    EXPECT_EQ(reversed, std::vector<int16_t>(ramp.rbegin(), ramp.rend()));
    word("Reverse", 0, 4);
    word("DrumVolume", 26214, 4);  // 65539: a gain of twice that
    const auto louder = renderPad(ramp, 5);
    ASSERT_EQ(louder.size(), ramp.size());
    for (size_t i = 0; i < ramp.size(); ++i) {
        // Expected value is the 64-bit product shifted down by 16 and clamped to plus or minus
        // 32767. For example 9000 * 131078 >> 16 = 18000.
        ASSERT_EQ(louder[i], int16_t(std::clamp<int64_t>((int64_t(ramp[i]) * 131078) >> 16, -32767, 32767))) << i;
    }
}

TEST_F(PadFileTest, EchoAddsItsTailAndFadeFillsWholeSixteenths) {
    word("DEchoLed", 1);
    word("DFeedback", 100);
    // With echo on, the file grows by the echo delay of 1181 frames (the same EchoDelay checked
    // below) plus 100 more frames: 3000 + 1181 + 100 = 4281.
    EXPECT_EQ(renderPad(samplegen::ramp(3000, 0, 100), 1).size(), 3000u + 1181u + 100u);
    // The echo tail still cannot push a pad past one bar.
    EXPECT_EQ(renderPad(samplegen::ramp(75000, 0, 100), 1).size(), 75600u);
    word("DEchoLed", 0);
    // fade = 1 pads 1000 frames out to 4725, one whole sixteenth at the default sixteenth length.
    const auto faded = renderPad(std::vector<int16_t>(1000, 8000), 1, 1);
    ASSERT_EQ(faded.size(), 4725u);
    EXPECT_EQ(faded[999], 0);         // the last sample fades to 0
    // Sample 935 holds half of 8000, so the fade's midpoint sits 64 frames before the last source
    // sample; frames past the source stay silent.
    EXPECT_EQ(faded[999 - 64], 4000);  // halfway through the fade
    EXPECT_EQ(faded[4000], 0);
}

TEST_F(PadFileTest, PadNumbersNameTheirFiles) {
    const auto s = samplegen::ramp(500, 0, 500);
    for (int pad : {1, 16}) {
        renderPad(s, pad);
        const std::string name = padFile(pad - 1);
        // pad + 99 gives 'd' for pad 1 and 's' for pad 16, in line with kDrumFirstTempName naming
        // pad 0 'd'.
        EXPECT_EQ(name.substr(name.size() - 5), std::string(1, char(pad + 99)) + ".tmp");
    }
}

TEST_F(PadFileTest, PadRenderLeavesThePlayersEffectStateAlone) {
    // A marker in the player's echo line shows whether the pad render writes into the player's
    // chain rather than its own.
    engine.player().chain().echoLine[100] = 4242;
    word("DEchoLed", 1);
    renderPad(samplegen::ramp(3000, 0, 3000), 2);
    EXPECT_EQ(engine.player().chain().echoLine[100], 4242);
    EXPECT_EQ(drums().padCoefficients().EchoDelay, 1181);
}

TEST_F(PadFileTest, ARenderedPadPlaysWhileItsFileIsRewritten) {
    std::vector<uint16_t> m(size_t(kMatrixRows) * kMatrixColumns, 0);
    // Bit 0 of row 0, column 0: pad 0 sounds on step 0.
    m[0] = 1;
    pointerWord("ADrum", m.data());
    renderPad(impulsePad(2000, 5000), 1);
    word("LautSprecher", 128, 0);
    word("DrumPlayStart");
    // The file is replaced under the same name after DrumPlayStart has mapped the pads.
    renderPad(impulsePad(2000, 9000), 1);  // a new file under the same name
    const auto out = renderAt(0, sixteenthBytes());
    // out[0] is frame 0's left sample, the first pad's impulse.
    EXPECT_EQ(out[0], 5000);  // the mapped view is the one taken at the start
}

// ---------------------------------------------------------------- metronome and levels

class MetronomeTest : public DrumFixture {
protected:
    void SetUp() override {
        DrumFixture::SetUp();
        putPad(0, impulsePad(20000));
        useMatrix();
        const auto click = samplegen::clicks(37800, {0}, 12000);
        // A 37800-frame click, stored under temp name 2, just before the pad names.
        ASSERT_TRUE(sys::writeFileAtomic(engine.tempName(2), click.data(), click.size() * 2));
    }
    // Returns the play cursor in bytes; the write cursor is ignored.
    uint32_t cursor(int v) {
        uint32_t play = 0, write = 0;
        engine.voices().voice(v).buffer->getCurrentPosition(&play, &write);
        return play;
    }
};

TEST_F(MetronomeTest, FollowsHalfTheDrumVoicesCursorForAnyValue) {
    // With the drum voice not started, MetroStart returns 1 and leaves voice 5 idle.
    EXPECT_EQ(word("MetroStart"), 1);  // the drum voice is silent: no start
    EXPECT_FALSE(engine.voices().voice(kMetronomeVoice).active);
    // 0 and 140 both lock to half the drum voice's cursor, so the value does not choose the sync.
    for (intptr_t value : {0, 140}) {
        word("DrumPlayStart");
        snd::virtualBackend().advanceFrames(5000);
        word("MetroStart", value);
        ASSERT_TRUE(engine.voices().voice(kMetronomeVoice).active) << value;
        EXPECT_EQ(cursor(kMetronomeVoice), cursor(kDrumVoice) / 2) << value;
        EXPECT_EQ(engine.voices().voice(kMetronomeVoice).buffer->volume(),
                  engine.voices().voice(kMetronomeVoice).volume);
        word("MetroStop");
        EXPECT_FALSE(engine.voices().voice(kMetronomeVoice).active);
    }
}

TEST_F(MetronomeTest, EffectWordsFollowThePlayerVoiceInFull) {
    // Without an active player voice the effect word also returns 1 and starts nothing.
    EXPECT_EQ(engine.renderer().effectWord("MetroStart", 0), 1);
    EXPECT_FALSE(engine.voices().voice(kMetronomeVoice).active);
    engine.voices().start(kPlayerVoice);
    std::vector<uint8_t> silence(100000, 0);
    engine.voices().playBufferOnVoice(silence.data(), int32_t(silence.size()), int32_t(silence.size()), 1,
                                      kPlayerVoice);
    snd::virtualBackend().advanceFrames(3000);
    engine.renderer().effectWord("MetroStart", 0);
    ASSERT_TRUE(engine.voices().voice(kMetronomeVoice).active);
    // Through the renderer's word the lock is to the player voice's full cursor, not half.
    EXPECT_EQ(cursor(kMetronomeVoice), cursor(kPlayerVoice));
    engine.renderer().effectWord("MetroStop", 0);
    EXPECT_FALSE(engine.voices().voice(kMetronomeVoice).active);
    engine.voices().stopVoice(kPlayerVoice);
}

TEST_F(MetronomeTest, PadLevelShowsALoudHitUntilTheRingMovesOn) {
    putPad(1, std::vector<int16_t>(2000, -30000));
    // A first read so that the level checked next comes only from the playFile below.
    word("GetAnzeige");
    ASSERT_EQ(engine.voices().playFile(padFile(1), 0, kFirstPadVoice + 1), 1);
    // A hit of -30000 reads back as level 30000.
    EXPECT_EQ(word("GetAnzeige"), 30000);
    // After 200 ms on the fake clock the level has fallen back to 0.
    platform.clockMs += 200;
    EXPECT_EQ(word("GetAnzeige"), 0);
}

TEST_F(MetronomeTest, DrumVoiceLocksToARunningRingVoice) {
    std::vector<uint8_t> ring(907200, 0);
    engine.voices().playBufferOnVoice(ring.data(), int32_t(ring.size()), 352800, 1, kRingVoice);
    ASSERT_TRUE(engine.voices().voice(kRingVoice).active);
    snd::virtualBackend().advanceFrames(7000);
    word("DrumPlayStart");
    // The drum voice's buffer is shorter than the ring's, so the ring cursor is wrapped into it.
    EXPECT_EQ(cursor(kDrumVoice), cursor(kRingVoice) % engine.voices().voice(kDrumVoice).bufferSize);
    word("DrumPlayStop");
    engine.voices().stopVoice(kRingVoice);
}

TEST_F(MetronomeTest, PreloadStartsTheDrumVoiceWithTheRingVoice) {
    word("DrumPreload");
    snd::virtualBackend().advanceFrames(3000);
    // Preloaded, the drum voice does not advance while no ring voice runs.
    EXPECT_EQ(cursor(kDrumVoice), 0u);
    std::vector<uint8_t> ring(907200, 0);
    engine.voices().playBufferOnVoice(ring.data(), int32_t(ring.size()), 352800, 1, kRingVoice);
    snd::virtualBackend().advanceFrames(3000);
    // Both voices then advance 3000 frames of 16-bit stereo, 3000 * 4 = 12000 bytes, together.
    EXPECT_EQ(cursor(kDrumVoice), 12000u);
    EXPECT_EQ(cursor(kRingVoice), 12000u);
    word("DrumPlayStop");
    engine.voices().stopVoice(kRingVoice);
}

TEST_F(MetronomeTest, ExportModeOnlyResetsTheDrumVoicesWritePosition) {
    ASSERT_EQ(engine.renderer().exportFile("c:\\out\\song.wav", 1000000) & kStatusNoBuffers, 0);
    ASSERT_TRUE(engine.renderer().exporting());
    word("DrumPlayStart");
    // When exporting, the start leaves the voice inactive but still marks the player running.
    EXPECT_FALSE(engine.voices().voice(kDrumVoice).active);
    EXPECT_EQ(engine.voices().voice(kDrumVoice).writePos, 0);
    EXPECT_TRUE(drums().running());
    engine.renderer().exportFile(nullptr, 0);
}

}  // namespace
}  // namespace yx::engine::testing
