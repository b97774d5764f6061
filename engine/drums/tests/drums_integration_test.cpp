// Pads rendered from generated sounds, a known groove, and the drum voice on the virtual
// device: what the device plays is the offline render of the same bars.
#include <algorithm>

#include "engine/drums/tests/drum_fixture.h"

namespace yx::engine::testing {
namespace {

// Asks the fixture to record what the virtual device plays, which takeRecorded later returns.
class DrumIntegrationTest : public DrumFixture {
    bool recordOutput() override { return true; }
};

// k % 4 picks the kind, and k itself shifts the pitch or the noise seed, so no two pads sound
// alike.
std::vector<int16_t> padSound(int k) {
    using namespace samplegen;
    switch (k % 4) {
        case 0: return mix(sine(6000, 55.0 + k, 12000), clicks(6000, {0}, 8000));   // kick
        case 1: return noise(4000, 6000, uint32_t(k));                               // snare
        case 2: return noise(1500, 3000, uint32_t(100 + k));                         // hat
        default: return sine(3000, 440.0 * (1 + k / 4), 5000);                      // tone
    }
}

TEST_F(DrumIntegrationTest, TheDrumVoicePlaysTheOfflineRender) {
    for (int k = 0; k < kPads; ++k) {
        platform.putFile("c:\\lib\\pad.wav", wavImage(padSound(k)));
        word("DrumVolume", 13107, k);
        // Odd pads sit in both channels (128), pads 0, 4, 8 and 12 are left only (100), and the
        // other even pads are right only (200).
        word("LautSprecher", k % 2 ? 128 : (k % 4 == 0 ? 100 : 200), k);
        // The one path is rewritten before each call, so each pad is read from its own sound.
        ASSERT_EQ(engine.player().wavToTemp("c:\\lib\\pad.wav", "", k + 1, 0, 0, 0, 1), 0);
    }
    for (int k = 0; k < kPads; ++k) {
        // Pad k starts at step k % 3 every 2 + k % 5 steps: pad 4 hits steps 1, 7 and 13.
        for (int s = k % 3; s < 16; s += 2 + k % 5) hit(0, k, s);
        for (int s = (k + 1) % 4; s < 16; s += 3 + k % 4) hit(1, k, s);
    }
    useMatrix();
    word("DrumPlayStart");
    std::vector<int16_t> offline;
    for (int q = 0; q < 2; ++q) {
        const auto bar = renderAt(q * barBytes(), barBytes());
        offline.insert(offline.end(), bar.begin(), bar.end());
    }
    // Drops what was recorded before, so the second DrumPlayStart starts the comparison at frame
    // 0.
    snd::virtualBackend().takeRecorded();
    word("DrumPlayStart");
    std::vector<int16_t> played;
    // 200 updates of 512 frames compare 102400 frames, within the 151200 frames of the two offline
    // bars.
    for (int i = 0; i < 200; ++i) {
        snd::virtualBackend().advanceFrames(512);
        engine.voices().update();
    }
    played = snd::virtualBackend().takeRecorded();
    const size_t frames = 200 * 512;
    ASSERT_GE(played.size(), frames * 2);
    ASSERT_GE(offline.size(), frames * 2);
    size_t differing = 0;
    for (size_t i = 0; i < frames * 2; ++i) differing += played[i] != offline[i];
    EXPECT_EQ(differing, 0u);
    // More than half of the compared samples are nonzero, so the match is not silence against
    // silence.
    EXPECT_GT(std::count_if(offline.begin(), offline.begin() + long(frames * 2), [](int16_t v) { return v != 0; }),
              long(frames));
}

}  // namespace
}  // namespace yx::engine::testing
