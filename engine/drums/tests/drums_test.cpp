// The drum machine: its words, the effect mapping, the step render from the host's matrix,
// the drum player on voice 3, the metronome and the pad files of RWavToTemp.
#include <algorithm>
#include <cmath>

#include "engine/drums/tests/drum_fixture.h"

namespace yx::engine::testing {
namespace {

class DrumTest : public DrumFixture {};

// Pins the word mappings at sample points: DrumVolume for pad 7, the bus level at the 16383/16384
// and 499/500 edges, where 499 falls to the floor of -10000, and the pan byte around its centre
// 128, held at -10000 and 10000.
TEST_F(DrumTest, PadAndBusWordsMapTheirValues) {
    const struct {
        int32_t value, volume;
    } volumes[] = {{26214, 65539}, {32767, 128000}, {16384, 40961}, {0, 0}};
    for (const auto& c : volumes) {
        EXPECT_EQ(word("DrumVolume", c.value, 7), 1);
        EXPECT_EQ(drums().padVolume(7), c.volume) << c.value;
    }
    const struct {
        int32_t value, attenuation;
    } levels[] = {{9967, -1734}, {16383, -601}, {16384, -600}, {32767, 0}, {500, -2399}, {499, -10000}};
    for (const auto& c : levels) EXPECT_EQ(drumBusAttenuation(c.value), c.attenuation) << c.value;
    const struct {
        int32_t value, pan;
    } pans[] = {{128, 0}, {137, 490}, {119, -392}, {9, -10000}, {246, 10000}};
    for (const auto& c : pans) {
        word("DrumPan", c.value);
        EXPECT_EQ(drums().drumPan(), c.pan) << c.value;
    }
}

// After DVolume 9967, the drum, metronome and pad voices carry -1734, voice 17 included though it
// was not started, and so does the drum voice's sound buffer, while the ring voice keeps its own
// level.
TEST_F(DrumTest, BusLevelReachesTheDrumMetronomeAndPadVoices) {
    for (int v : {kDrumVoice, kMetronomeVoice, kFirstPadVoice, kLastPadVoice}) engine.voices().start(v);
    word("DVolume", 9967);
    for (int v : {kDrumVoice, kMetronomeVoice, kFirstPadVoice, 17, kLastPadVoice}) {
        EXPECT_EQ(engine.voices().voice(v).volume, -1734) << v;
    }
    EXPECT_EQ(engine.voices().voice(kDrumVoice).buffer->volume(), -1734);
    EXPECT_NE(engine.voices().voice(kRingVoice).volume, -1734);
}

// Words match regardless of case and answer 1 unless they return a value; an unknown word, a null
// word and pad index 16 change nothing.
TEST_F(DrumTest, WordsIgnoreLetterCaseAndUnknownWordsDoNothing) {
    EXPECT_EQ(word("drumvolume", 32767, 2), 1);
    EXPECT_EQ(drums().padVolume(2), 128000);
    // Even in capitals GetTakt answers the current bar, 0 before anything plays.
    EXPECT_EQ(word("GETTAKT"), 0);
    EXPECT_EQ(word("NoSuchWord", 99, 3), 1);
    EXPECT_EQ(word("DrumVolume", 32767, 16), 1);  // no pad 16: nothing stored
    EXPECT_EQ(drums().padVolume(2), 128000);
    EXPECT_EQ(drums().word(nullptr, 0, 0), 1);
    pointerWord("Metronom", nullptr);
    EXPECT_EQ(drums().metronomeText(), "");
    // A 400-character text is cut to kMetronomeTextChars.
    const std::string longText(400, 'x');
    pointerWord("Metronom", longText.c_str());
    EXPECT_EQ(drums().metronomeText().size(), kMetronomeTextChars);
}

// In the default type a sixteenth is 4725 frames (75600 / 16), and DSwing leaves the sixteenths
// straight whatever its value.
TEST_F(DrumTest, SwingInNormalModeKeepsStraightSixteenths) {
    for (int32_t v : {0, 1, 32767}) {
        word("DSwing", v);
        EXPECT_EQ(drums().sixteenthFrames(), 4725);
        EXPECT_EQ(drums().swingFirst(), 4725);
        EXPECT_EQ(drums().swingOffset(), 0);
    }
}

// Type code 210 gives 7350-frame sixteenths, the tempo in which swing takes effect.
class SlowTempoTest : public DrumFixture {
    int32_t typeCode() override { return 210; }
};

// Any nonzero DSwing, negative included, starts the odd step 3040 frames late, leaving it a first
// piece of 4310 frames before the next step at 14700.
TEST_F(SlowTempoTest, SwingSetsTheOddSixteenths) {
    const struct {
        int32_t value, first, offset;
    } cases[] = {{0, 7350, 0}, {1, 4310, 3040}, {-5, 4310, 3040}};
    for (const auto& c : cases) {
        word("DSwing", c.value);
        EXPECT_EQ(drums().sixteenthFrames(), 7350);
        EXPECT_EQ(drums().swingFirst(), c.first);
        EXPECT_EQ(drums().swingOffset(), c.offset);
    }
}

TEST_F(SlowTempoTest, AnOddHitWithSwingIsLateAndContinuesWithoutAGap) {
    std::vector<int16_t> pad(20000);
    // Values 1000..5999, never 0, so a gap or a restart of the pad would show.
    for (size_t i = 0; i < pad.size(); ++i) pad[i] = int16_t(1000 + i % 5000);
    putPad(0, pad);
    word("LautSprecher", 128, 0);
    word("DSwing", 1);
    hit(0, 0, 1);
    useMatrix();
    word("DrumPlayStart");
    const auto out = renderAt(0, 4 * sixteenthBytes());
    // Step 1 at 7350 plus the 3040 swing offset: the pad begins at frame 10390 and is checked to
    // the end of the fourth sixteenth, 29400.
    const size_t start = 7350 + 3040;
    for (size_t f = 0; f < start; ++f) ASSERT_EQ(out[2 * f], 0) << f;
    // The first piece is 4310 frames long; the next step goes on where it stopped.
    for (size_t i = 0; i < 3 * 7350 - 3040; ++i) ASSERT_EQ(out[2 * (start + i)], pad[i]) << i;
}

// Checked with default settings for a 75600-frame bar and with every setting at its top. Volume,
// Robot and Drive stay off at both ends, and the last three setting fields switch on the filter,
// the echo and the distortion.
TEST_F(DrumTest, DrumEffectMappingAtTheEnds) {
    const EffectCoefficients low = mapDrumEffects(DrumEffectSettings{}, 75600);
    EXPECT_EQ(low.BoxLength, 250);
    EXPECT_EQ(low.FilterDry, 4096);
    EXPECT_EQ(low.EchoDelay, 1181);
    EXPECT_EQ(low.EchoFeedback, 0);
    EXPECT_EQ(low.EchoLevel, 249);
    EXPECT_EQ(low.ShaperMix, 0);
    DrumEffectSettings all{32767, 32767, 32767, 32767, 32767, 1, 1, 1};
    const EffectCoefficients high = mapDrumEffects(all, 75600);
    EXPECT_EQ(high.BoxLength, 1);
    EXPECT_EQ(high.FilterDry, 0);
    // 37750 stays below the 37800 cells of a default delay line.
    EXPECT_EQ(high.EchoDelay, 37750);
    EXPECT_EQ(high.EchoFeedback, 988);
    EXPECT_EQ(high.EchoLevel, 606);
    EXPECT_EQ(high.ShaperMix, 471);
    for (const EffectCoefficients* c : {&low, &high}) {
        EXPECT_EQ(c->VolumeOn, 0);
        EXPECT_EQ(c->RobotOn, 0);
        EXPECT_EQ(c->DriveAmount, 0);
    }
    EXPECT_EQ(high.FilterOn, 1);
    EXPECT_EQ(high.EchoOn, 1);
    EXPECT_EQ(high.DistortionOn, 1);
}

// ---------------------------------------------------------------- render

class RenderTest : public DrumFixture {
protected:
    // Every pad is a 75600-frame impulse of its own height 1000 + k in both channels, so
    // soundingFrames yields one frame per hit.
    void SetUp() override {
        DrumFixture::SetUp();
        for (int k = 0; k < kPads; ++k) {
            putPad(k, impulsePad(75600, int16_t(1000 + k)));
            word("LautSprecher", 128, k);
        }
        useMatrix();
    }
    // Starts the player with the given word, DrumPlayStart unless another one is named.
    void start(const char* w = "DrumPlayStart") { word(w); }
};

TEST_F(RenderTest, QuarterHitsLandOnTheirSixteenths) {
    for (int s : {0, 4, 8, 12}) hit(0, 0, s);
    start();
    // Steps 0, 4, 8 and 12 land at step * 4725 frames. A second render from position 0 gives the
    // same onsets, and GetTakt stays 0.
    EXPECT_EQ(soundingFrames(renderAt(0, barBytes())), (std::vector<size_t>{0, 18900, 37800, 56700}));
    EXPECT_EQ(soundingFrames(renderAt(0, barBytes()), 0), (std::vector<size_t>{0, 18900, 37800, 56700}));
    EXPECT_EQ(word("GetTakt"), 0);
}

// With Loop set, every bar replays row 5 from StartTakt: its step-3 hit sounds at 14175 in each
// bar and GetTakt stays 5, while row 1 is skipped.
TEST_F(RenderTest, LoopFlagPlaysTheStartBarInEveryBar) {
    hit(5, 2, 3);
    hit(1, 2, 9);  // never heard while looping
    word("Loop", 1);
    word("StartTakt", 5);
    start();
    for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(soundingFrames(renderAt(q * barBytes(), barBytes())), (std::vector<size_t>{3 * 4725})) << q;
        EXPECT_EQ(word("GetTakt"), 5);
    }
}

// AnfangsTakt 3 makes row 3 the first bar, with step 2 at 9450, and row 4 the next bar, with step
// 0 at frame 0.
TEST_F(RenderTest, FirstBarAndFollowingRowsAreRead) {
    hit(3, 1, 2);
    hit(4, 1, 0);
    word("AnfangsTakt", 3);
    start();
    EXPECT_EQ(soundingFrames(renderAt(0, barBytes())), (std::vector<size_t>{2 * 4725}));
    EXPECT_EQ(soundingFrames(renderAt(barBytes(), barBytes())), (std::vector<size_t>{0}));
}

// DrumDoppel plays the preview row once, pad 4 at 0 and 28350, ignores rows 0 and 1 and leaves the
// later bars silent; DrumPlayStop clears the mode.
TEST_F(RenderTest, DoubleModeReadsOnlyThePreviewRow) {
    hit(kPreviewRow, 4, 0);
    hit(kPreviewRow, 4, 6);
    hit(0, 5, 2);
    hit(1, 5, 2);
    start("DrumDoppel");
    EXPECT_TRUE(drums().doubleMode());
    EXPECT_EQ(soundingFrames(renderAt(0, barBytes())), (std::vector<size_t>{0, 6 * 4725}));
    EXPECT_TRUE(soundingFrames(renderAt(barBytes(), barBytes())).empty());
    EXPECT_TRUE(soundingFrames(renderAt(2 * barBytes(), barBytes())).empty());
    word("DrumPlayStop");
    EXPECT_FALSE(drums().doubleMode());
}

TEST_F(RenderTest, ALoopEntryMovesTheOriginAndTheFirstBar) {
    std::vector<int32_t> loops(103, 0);
    // origin is bar 5 plus 3 sixteenths; the step-1 hit of bar 6 lands 4725 frames after it.
    const int32_t origin = 5 * barBytes() + 3 * sixteenthBytes();
    loops[1] = origin;
    hit(6, 0, 1);      // loop-left 7: bar 6 plays from the origin
    hit(5, 0, 7);      // where the plain timeline would be
    word("LoopLinks", 7);
    pointerWord("LDrum", loops.data());
    start();
    EXPECT_EQ(soundingFrames(renderAt(origin, barBytes())), (std::vector<size_t>{4725}));
    // loops is freed when the test ends, so the pointer is cleared first.
    pointerWord("LDrum", nullptr);
}

// Pad 3 is a constant 3000 that outlasts the bar. After the first sixteenth it is sounding (state
// 1), StartTakt marks it to fade (2), and the next render fades it out (0), so step 3 renders
// silence.
TEST_F(RenderTest, StartBarTurnsSoundingPadsToFadeAtTheirNextHit) {
    putPad(3, std::vector<int16_t>(75600, 3000));
    hit(0, 3, 0);
    hit(0, 3, 2);
    start();
    renderAt(0, sixteenthBytes());
    EXPECT_EQ(drums().padState(3), 1);
    word("StartTakt", 0);
    EXPECT_EQ(drums().padState(3), 2);
    renderAt(sixteenthBytes(), sixteenthBytes());  // still sounding, fading here
    EXPECT_EQ(drums().padState(3), 0);
    const auto out = renderAt(3 * sixteenthBytes(), sixteenthBytes());  // no hit: silent
    EXPECT_TRUE(soundingFrames(out).empty());
}

// Placement 100 is left only, 128 is both channels and 200 is right only, as MixPad splits at 121
// and 136.
TEST_F(RenderTest, PlacementBytesChooseTheChannels) {
    const struct {
        int32_t placement;
        bool left, right;
    } cases[] = {{100, true, false}, {128, true, true}, {200, false, true}};
    hit(0, 0, 0);
    for (const auto& c : cases) {
        word("LautSprecher", c.placement, 0);
        start();
        const auto out = renderAt(0, sixteenthBytes());
        EXPECT_EQ(out[0] != 0, c.left) << c.placement;
        EXPECT_EQ(out[1] != 0, c.right) << c.placement;
    }
}

TEST_F(RenderTest, TheLastRowsAreReadAndNothingBeyond) {
    hit(1001, 0, 15);  // the previous bar's hit reaches into the first step
    hit(1002, 0, 4);
    // Rendering starts at row 1002. Row 1001's step-15 hit begins one sixteenth early, so its
    // sample at 4725 lands on frame 0, and row 1002's step-4 hit puts that sample at 4 * 4725 +
    // 4725 = 23625.
    word("AnfangsTakt", 1002);
    std::vector<int16_t> tail(75600, 0);
    tail[4725] = 7000;  // one sixteenth after the hit
    putPad(0, tail);
    word("DrumPlayStart");
    const auto bar = renderAt(0, barBytes());
    EXPECT_EQ(soundingFrames(bar), (std::vector<size_t>{0, 4 * 4725 + 4725}));
    // Row 1003 is empty: the next bar renders nothing and reads nothing.
    EXPECT_TRUE(soundingFrames(renderAt(barBytes(), barBytes())).empty());
}

// A 500-frame pad hit on every third step: sound may appear only within the first 500 frames of a
// sixteenth.
TEST_F(RenderTest, AShortPadWithoutPaddingIsNeverReadPastItsEnd) {
    putPad(0, std::vector<int16_t>(500, 9000));
    for (int s = 0; s < 16; s += 3) hit(0, 0, s);
    start();
    const auto out = renderAt(0, barBytes());
    const auto frames = soundingFrames(out);
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(frames.back() % 4725, 500u);
}

// With no matrix the render leaves the buffer as it was; the 77s are not even cleared.
TEST_F(RenderTest, WithoutAMatrixNothingIsRendered) {
    hit(0, 0, 0);
    start();
    pointerWord("ADrum", nullptr);
    std::vector<int16_t> out(size_t(sixteenthBytes() / 2), 77);
    drums().render(reinterpret_cast<uint8_t*>(out.data()), sixteenthBytes(), 0, sixteenthBytes(), 0);
    EXPECT_EQ(out, std::vector<int16_t>(out.size(), 77));
}

// Pad 6's file is gone, so it does not map and its step-0 hit is silent; pad 7 sounds at 4725.
TEST_F(RenderTest, PadsThatDoNotMapStaySilent) {
    sys::deleteFile(padFile(6));
    hit(0, 6, 0);
    hit(0, 7, 1);
    start();
    EXPECT_FALSE(drums().padMapped(6));
    EXPECT_TRUE(drums().padMapped(7));
    EXPECT_EQ(soundingFrames(renderAt(0, barBytes())), (std::vector<size_t>{4725}));
}

// renderDrumBlock over six sixteenths must give the same samples as the voice's renderAt;
// DrumPlayStart is given again between the two so both start from position 0.
TEST_F(RenderTest, TheRingPassAddsTheSameBarAsTheVoice) {
    for (int s : {0, 5, 10}) hit(0, 9, s);
    start();
    const auto expected = renderAt(0, sixteenthBytes() * 6);
    std::vector<int16_t> block(size_t(sixteenthBytes() * 6 / 2), 0);
    ASSERT_TRUE(engine.renderer().seams().drumsPresent());
    word("DrumPlayStart");
    engine.renderer().seams().renderDrumBlock(block.data(), sixteenthBytes() * 6);
    EXPECT_EQ(block, expected);
}

// ---------------------------------------------------------------- drum player

TEST_F(RenderTest, DrumVoiceStartsWithWholeBlocksAhead) {
    hit(0, 0, 0);
    start();
    const VoiceRecord& r = engine.voices().voice(kDrumVoice);
    EXPECT_TRUE(r.active);
    // 302400 bytes is one bar of 75600 stereo 16-bit frames, and the voice starts with 283500
    // bytes written, 15 whole sixteenths of 18900 bytes.
    EXPECT_EQ(r.bufferSize, 302400);
    EXPECT_EQ(r.writePos, 283500);
    EXPECT_EQ(r.kind, kKindDrum);
    uint32_t play = 0, write = 0;
    r.buffer->getCurrentPosition(&play, &write);
    snd::virtualBackend().advanceFrames(1000);
    uint32_t later = 0;
    r.buffer->getCurrentPosition(&later, &write);
    EXPECT_GT(later, play);  // playing
    // Stopping clears the voice, the running flag and the pad mappings.
    word("DrumPlayStop");
    EXPECT_FALSE(engine.voices().voice(kDrumVoice).active);
    EXPECT_FALSE(drums().running());
    EXPECT_FALSE(drums().padMapped(0));
}

TEST_F(RenderTest, PreloadPreparesTheDrumVoiceWithoutStartingIt) {
    hit(0, 0, 0);
    start("DrumPreload");
    EXPECT_TRUE(drums().preload());
    EXPECT_TRUE(engine.voices().seams().drumPreload());
    const VoiceRecord& r = engine.voices().voice(kDrumVoice);
    ASSERT_TRUE(r.active);
    // DrumPreload fills the drum voice to the same 283500 bytes, but its play position stays 0
    // after 4000 frames.
    EXPECT_EQ(r.writePos, 283500);
    uint32_t play = 0, write = 0;
    snd::virtualBackend().advanceFrames(4000);
    r.buffer->getCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);  // waits for the ring voice
    word("DrumPlayStop");
    EXPECT_FALSE(drums().preload());
}

}  // namespace
}  // namespace yx::engine::testing
