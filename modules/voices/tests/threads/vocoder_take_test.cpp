// The vocoder tool with the linked Vocoder library: two dropped waves saved as a take.
#include "modules/voices/tests/vocoder_fixture.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"

namespace yx::voices::testing {
namespace {

class VocoderTake : public VocoderFixture {
  protected:
    VocoderTake() {
        VoiceToolParts p;
        p.drawing = &fake_;
        p.vocoder = &linkedVocoder();
        p.scrollerPercent = ownHeadPositions(ctx_);
        p.robot = hostedRobotVoiceParts();
        install(std::move(p));  // the linked library and the scrollers' own heads
        // install() has already replaced the fixture's tool, so tool_ points at the one built with
        // the linked library; the destructor's VocoderEnde runs before VocoderFixture's destructor
        // frees that tool.
        tool_->VocoderInit();
    }
    ~VocoderTake() override { tool_->VocoderEnde(); }
};

TEST_F(VocoderTake, TwoDroppedWavesAreSavedAsAValidTake) {
    // Each scroller gets a 10-high pointer starting at 5 before the ranges below are set.
    for (const char* n : {"VOCODER_VOLUME_SCROLLER", "VOCODER_TONE_SCROLLER", "VOCODER_CONTOUR_SCROLLER"}) {
        skin::SkinElement& e = element(n);
        e.pointerheight = 10;
        e.startwert = 5;  // the top
    }
    // These ranges replace the fixture's 0..100 for every scroller.
    element("VOCODER_VOLUME_SCROLLER").max = 1;
    element("VOCODER_TONE_SCROLLER").max = 6;
    element("VOCODER_CONTOUR_SCROLLER").min = 5;
    element("VOCODER_CONTOUR_SCROLLER").max = 40;
    // A drop above y 80 (YX_WAVESHOW1's top 20 plus height 60) becomes the carrier and one below
    // it the modulator, so y 20 and y 200 fill one slot each.
    dropAt(20, source("carrier source.wav"), "carrier source.wav");
    dropAt(200, source("voice.wav"), "voice.wav");
    command("savevocoder");
    const std::string take = inFolder("vocoder.wav");
    const auto e = events();
    // The save must report its path to the host exactly once.
    EXPECT_EQ(std::count(e.begin(), e.end(), "YaxoBefehl|savevocoder|" + take), 1);
    const auto bytes = sys::readWholeFile(take);
    ASSERT_TRUE(bytes);
    const auto samples = snd::decodeMono(*bytes, 44100);
    ASSERT_TRUE(samples);
    // voice.wav is written by the fixture as a 1.0 tone, and 44100 samples is one second at the
    // decode rate.
    EXPECT_NEAR(static_cast<double>(samples->size()), 44100.0, 50.0);  // as long as the modulator
    float peak = 0;
    for (float s : *samples) peak = std::max(peak, std::abs(s));
    // A peak above 0.01 tells a take with sound from a silent file of the right length.
    EXPECT_GT(peak, 0.01f);
}

}  // namespace
}  // namespace yx::voices::testing
