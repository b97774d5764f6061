// Pad rendering through the real pad effect chain, each scenario in a fresh thread (the
// chain's random generator starts at seed 1 in each): the pad file is the dry conversion
// run through the chain exactly as a direct call on the same buffer renders it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "app/drum_pads/pad_effects_real.h"
#include "app/drum_pads/tests/drum_fixture.h"
#include "content/padfx/pattern_content.h"
#include "padfx/beatfx.h"

namespace yx::drum_pads::test {
namespace {

// Joins before returning, so whatever fn writes into captured locals is complete when the call
// returns.
void inFreshThread(const std::function<void()>& fn) {
    std::thread t(fn);
    t.join();
}

// A decaying sine, 0.1 s.
std::string drumHitBytes() {
    // 8820 bytes are 4410 16-bit samples, 0.1 s at 44100 samples a second.
    std::string s(8820, '\0');
    for (size_t i = 0; i < s.size() / 2; ++i) {
        // The peak stays below 20000, inside int16's range, and the decay falls to about 1/e every
        // 800 samples.
        const auto v = int16_t(20000.0 * std::exp(-double(i) / 800) * std::sin(double(i) * 0.2));
        // Stored in native byte order, as the memcpy back into int16_t in the reference thread
        // reads it.
        std::memcpy(&s[i * 2], &v, 2);
    }
    return s;
}

struct RealChain : DrumFixture {
    RealChain() {
        // This drums hides the fixture's own, so the tests reach the real-chain instance through
        // d.drums->.
        drums = std::make_unique<Drums>(song, stores, playState,
                                        DrumNeighbours{f.engine, chain, f.ui, f.songPage, f.drumWidgets},
                                        drumHooks.hooks(), [this]() -> SongPlayer& { return ab; });
        drums->readTempNames();
        // Echo on, with its time, feedback, volume and pattern. The reference run expects the
        // chain to receive 8000, 16000 and 20000 as 244, 488 and 610.
        stores.SetMixParameter("DrumEcho", "1");
        stores.SetMixParameter("DrumK_SFX_ECHOTIME", "8000");
        stores.SetMixParameter("DrumK_SFX_ECHOFEEDBACK", "16000");
        stores.SetMixParameter("DrumK_SFX_ECHOVOLUME", "20000");
        stores.SetMixParameter("DrumEchoType", "1");
        // Every EQ band at "50", which the reference run expects as 500.
        for (int b = 0; b < 10; ++b) stores.SetMixParameter("DrumEQ" + std::to_string(b), "50");
    }
    // Declared before drums, so it is destroyed after it and the Drums never outlives the chain it
    // holds.
    BeatfxPadEffects chain;
    std::unique_ptr<Drums> drums;
};

TEST(PadRenderBeatfxTest, APadWithEffectsIsItsConversionThroughTheChain) {
    const std::string dry = drumHitBytes();
    std::string rendered, reference;
    inFreshThread([&] {
        RealChain d;
        // The constants file must exist for the chain to start. The last test shows that without
        // it every pad stays dry.
        d.root.writeNative("WINDOWS/SYSTEM/pattern.dat", content::makePatternText());
        d.padSound(1, 2003, dry);
        d.effectSwitch(1, true);
        d.padSound(2, 2004, dry);
        d.drums->CalcDrum(1);
        d.drums->CalcDrum(2);
        rendered = d.padFile(1);
        // Pad 2 went through the same chain but stays dry.
        EXPECT_EQ(d.padFile(2), dry) << "pad 2's switch is off";
        EXPECT_FALSE(d.drums->padEffectsOff());
    });
    inFreshThread([&] {
        RealChain d;
        d.root.writeNative("WINDOWS/SYSTEM/pattern.dat", content::makePatternText());
        // The path under the test root where the first thread wrote the file.
        ASSERT_EQ(DPFX_init("C:\\WINDOWS\\SYSTEM\\pattern.dat"), 0);
        for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, 500);
        DPFX_Overdrive_SetFilter(0);
        DPFX_Overdrive_SetDrive(0);
        DPFX_Echo_SetDelayTimeFader(244);
        DPFX_Echo_SetFeedback(488);
        DPFX_Echo_SetFXVolume(610);
        DPFX_Echo_SetPattern(1);
        // No reverb key is set, so the reverb calls repeat 610.
        DPFX_Reverb_SetTime(610);  // the value read before it: the unset key repeats it
        DPFX_Reverb_SetPreDelay(610);
        DPFX_Reverb_SetFXVolume(610);
        DPFX_Reverb_SetColour(610);
        DPFX_UseChorus(0);
        DPFX_Chorus_SetVolume(0);
        DPFX_Chorus_SetSpeed(0);
        DPFX_UseSweep(0);
        DPFX_Sweep_SetDepth(0);
        DPFX_Sweep_SetResonance(0);
        DPFX_Sweep_SetSpeed(0);
        DPFX_UseEqualizer(0);
        DPFX_UseOverdrive(0);
        DPFX_UseReverb(0);
        DPFX_UseEcho(1);
        std::vector<int16_t> s(dry.size() / 2);
        std::memcpy(s.data(), dry.data(), dry.size());
        // Renders in place. A result of -1 means the render failed.
        ASSERT_NE(DPFX_render(s.data(), int32_t(s.size())), -1);
        reference.assign(reinterpret_cast<const char*>(s.data()), dry.size());
    });
    // Rendered output that differs from the dry bytes shows the echo changed the sound.
    EXPECT_NE(rendered, dry);
    EXPECT_EQ(rendered, reference);
}

TEST(PadRenderBeatfxTest, WithoutTheConstantsFileEveryPadStaysDry) {
    inFreshThread([] {
        RealChain d;
        const std::string dry = drumHitBytes();
        for (int pad : {1, 2}) {
            d.padSound(pad, 2002 + pad, dry);
            d.effectSwitch(pad, true);
            d.drums->CalcDrum(pad);
            EXPECT_EQ(d.padFile(pad), dry) << pad;
        }
        // Once the chain cannot start, the drums report pad effects as off, whatever the pads'
        // switches say.
        EXPECT_TRUE(d.drums->padEffectsOff());
    });
}

}  // namespace
}  // namespace yx::drum_pads::test
