// The library as the host sees it: a failed initialisation, the diagnostic box, the pad
// renderer's call sequence, properties every stage must keep, and the shared library's
// export table.
#include <dlfcn.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/equalizer.h"
#include "padfx/message_box.h"
#include "padfx/sweep.h"
#include "padfx/tests/beatfx_support.h"
#include "platform/sys/paths.h"

namespace yx::padfx::test {
namespace {

using LibraryTest = BeatfxTest;

// Every setter with a spread of values, including the extremes of both widths.
void callEverySetter(int32_t v) {
    // v is also passed as the band index, so indices out of range are exercised too.
    DPFX_EQ_SetBand(v, v);
    DPFX_Overdrive_SetFilter(v);
    DPFX_Overdrive_SetDrive(v);
    DPFX_Echo_SetPattern(v);
    DPFX_Echo_SetDelayTime(static_cast<float>(v), v, v);
    DPFX_Echo_SetDelayTimeFader(v);
    DPFX_Echo_SetFeedback(v);
    DPFX_Echo_SetFXVolume(v);
    DPFX_Reverb_SetColour(v);
    DPFX_Reverb_SetTime(v);
    DPFX_Reverb_SetPreDelay(v);
    DPFX_Reverb_SetFXVolume(v);
    DPFX_Chorus_SetVolume(v);
    DPFX_Chorus_SetSpeed(v);
    DPFX_Chorus_SetVoices(v);
    DPFX_Sweep_SetResonance(v);
    DPFX_Sweep_SetDepth(v);
    DPFX_Sweep_SetSpeed(v);
}

// Zero, ±1, the slider end 1000, both 16-bit limits, the unsigned 16-bit maximum and both 32-bit
// limits.
constexpr int32_t kExtremes[] = {0, 1, -1, 1000, 32767, -32768, 65535, INT32_MAX, INT32_MIN};

// After a failed init, setters and DPFX_Reset stay callable; each listed stage, switched on alone,
// makes the render return -1 but still fade; the equaliser and overdrive still render, and adding
// the reverb gives -1 again.
TEST_F(LibraryTest, MissingConstantsFileFailsInitAndLeavesACallableLibrary) {
    inFreshThread([&] {
        const std::string missing = yx::sys::systemFolder() + "missing.dat";
        EXPECT_EQ(DPFX_init(missing.c_str()), -1);
        EXPECT_EQ(DPFX_init(nullptr), -1);  // "constants.dat" in the current folder is not there either
        for (int32_t v : kExtremes) callEverySetter(v);
        EXPECT_EQ(DPFX_Reset(), 0);
        const auto in = noise(5000);
        // Equaliser and overdrive are switched off each round, so the listed stage is the only one
        // on.
        for (StageBit missingStage : {kStageReverb, kStageEcho, kStageChorus, kStageSweep}) {
            DPFX_UseEqualizer(0);
            DPFX_UseOverdrive(0);
            useStage(missingStage, true);
            auto s = in;
            EXPECT_EQ(DPFX_render(s.data(), 5000), -1) << missingStage;
            EXPECT_EQ(s, faded(in)) << missingStage;
            useStage(missingStage, false);
        }
        // The equaliser and the overdrive exist and work.
        DPFX_EQ_SetBand(2, 900);
        DPFX_Overdrive_SetDrive(800);
        DPFX_UseEqualizer(1);
        DPFX_UseOverdrive(1);
        auto s = in;
        EXPECT_EQ(DPFX_render(s.data(), 5000), 0);
        // A difference from the merely faded input shows the two stages really processed the
        // block.
        EXPECT_NE(s, faded(in));
        DPFX_UseReverb(1);
        s = in;
        EXPECT_EQ(DPFX_render(s.data(), 5000), -1);
    });
}

TEST_F(LibraryTest, WithoutAPathTheDefaultNameIsReadFromTheCurrentFolder) {
    std::ofstream(root_ / "constants.dat", std::ios::binary) << defaultConstantsText();
    yx::sys::setCurrentFolder("c:\\");
    inFreshThread([] { EXPECT_EQ(DPFX_init(nullptr), 0); });
    inFreshThread([] { EXPECT_EQ(DPFX_init(""), -1); });
}

// Before init, the switches leave the enable mask at 0 and no init is recorded; only the band gain
// is stored, e.g. 700 becomes 0.7.
TEST_F(LibraryTest, BeforeInitOnlyTheEqualiserBandsAreStored) {
    for (int32_t v : kExtremes) callEverySetter(v);
    DPFX_UseEcho(1);
    DPFX_UseEqualizer(1);
    EXPECT_EQ(enableMask(), 0);
    EXPECT_FALSE(initAttempted());
    DPFX_EQ_SetBand(1, 700);
    EXPECT_FLOAT_EQ(cEqualizer::gain(1), 0.7f);
}

// The int16 -123 is sign-extended to 32 bits and printed as 0xffffff85, followed by the pointer as
// %p; a null argument gives the text null.
TEST_F(LibraryTest, DiagnosticBoxShowsTheSignExtendedValue) {
    clearRecordedBox();
    const int16_t value = -123;
    EXPECT_EQ(DPFX_ZeigMirDiesenWert(&value), 42);
    auto box = lastRecordedBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, "Et voil\xE1!");
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<const void*>(&value));
    EXPECT_EQ(box->text, std::string("*x = 0xffffff85, x = ") + pointer);
    EXPECT_EQ(DPFX_ZeigMirDiesenWert(nullptr), 42);
    EXPECT_EQ(lastRecordedBox()->text, "null");

    // Static so the captureless hook can write to it.
    static std::string seen;
    setMessageBoxHook([](const std::string& caption, const std::string& text) { seen = caption + "|" + text; });
    const int16_t seven = 7;
    EXPECT_EQ(DPFX_ZeigMirDiesenWert(&seven), 42);
    // The caption's 9 bytes, the separator and '*x = 0x7, ' make exactly 20 bytes, which stops
    // before the pointer, whose value varies.
    EXPECT_EQ(seen.substr(0, 20), "Et voil\xE1!|*x = 0x7, ");
    setMessageBoxHook(nullptr);
}

// The pad renderer's calls, in its order, with values as it derives them from the sliders.
void padRendererCalls(bool effectsOn) {
    // Band values 300, 345, ... 705.
    for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, 300 + 45 * b);
    DPFX_Overdrive_SetFilter(700);
    DPFX_Overdrive_SetDrive(450);
    DPFX_Echo_SetDelayTimeFader(300);
    DPFX_Echo_SetFeedback(600);
    DPFX_Echo_SetFXVolume(500);
    DPFX_Echo_SetPattern(4);
    DPFX_Reverb_SetTime(700);
    DPFX_Reverb_SetPreDelay(1200);
    DPFX_Reverb_SetFXVolume(400);
    DPFX_Reverb_SetColour(2);
    DPFX_UseChorus(effectsOn);
    DPFX_Chorus_SetVolume(600);
    DPFX_Chorus_SetSpeed(400);
    DPFX_UseSweep(effectsOn);
    DPFX_Sweep_SetDepth(700);
    DPFX_Sweep_SetResonance(400);
    DPFX_Sweep_SetSpeed(300);
    DPFX_UseEqualizer(effectsOn);
    DPFX_UseOverdrive(effectsOn);
    DPFX_UseReverb(effectsOn);
    DPFX_UseEcho(effectsOn);
}

std::vector<int16_t> renderPad(const std::string& path, bool effectsOn) {
    // Renders the full 44100-sample drum hit in a fresh thread.
    return renderFresh(path, drumHit(), [effectsOn] { padRendererCalls(effectsOn); });
}

// Two identical runs must match; the effect render must differ from the input, fewer than half its
// samples may sit at full scale, and its RMS must exceed 1000; with every stage off, only the tail
// fade remains.
TEST_F(LibraryTest, PadRendererSequenceIsDeterministicAndBounded) {
    const auto a = renderPad(constantsPath(), true);
    const auto b = renderPad(constantsPath(), true);
    EXPECT_EQ(a, b);
    const auto in = drumHit();
    EXPECT_NE(a, faded(in));
    // The overdrive saturates loud samples at full scale, but the render must not be
    // stuck there.
    size_t pinned = std::count_if(a.begin(), a.end(), [](int16_t v) { return v == 32767 || v == -32768; });
    EXPECT_LT(pinned, a.size() / 2);
    double energy = 0;
    for (int16_t v : a) energy += static_cast<double>(v) * v;
    EXPECT_GT(std::sqrt(energy / a.size()), 1000.0);
    EXPECT_EQ(renderPad(constantsPath(), false), faded(in));
}

// Each stage alone with strong settings, as the pad renderer would switch it on.
struct StageSetup {
    const char* name;
    void (*setup)();
};
// Each entry switches exactly one stage on, after setting that stage's parameters to strong
// values.
const StageSetup kStages[] = {
    {"equaliser", [] { for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, b % 2 ? 1000 : 0); DPFX_UseEqualizer(1); }},
    {"overdrive", [] { DPFX_Overdrive_SetDrive(1000); DPFX_Overdrive_SetFilter(1); DPFX_UseOverdrive(1); }},
    {"echo", [] { DPFX_Echo_SetPattern(4); DPFX_Echo_SetDelayTimeFader(0); DPFX_Echo_SetFeedback(1000); DPFX_Echo_SetFXVolume(1000); DPFX_UseEcho(1); }},
    {"chorus", [] { DPFX_UseChorus(1); DPFX_Chorus_SetVolume(1000); DPFX_Chorus_SetSpeed(1000); }},
    {"sweep", [] { DPFX_UseSweep(1); DPFX_Sweep_SetDepth(1000); DPFX_Sweep_SetResonance(1000); DPFX_Sweep_SetSpeed(1000); }},
    {"reverb", [] { DPFX_Reverb_SetColour(3); DPFX_Reverb_SetTime(1000); DPFX_Reverb_SetFXVolume(1000); DPFX_UseReverb(1); }},
};

// 50000 zero samples through each stage alone must come out all zero.
TEST_F(LibraryTest, SilenceStaysSilentThroughEveryStage) {
    for (const StageSetup& stage : kStages) {
        std::vector<int16_t> s(50000, 0);
        inFreshThread([&] {
            ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
            stage.setup();
            EXPECT_EQ(DPFX_render(s.data(), 50000), 0);
        });
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; })) << stage.name;
    }
}

TEST_F(LibraryTest, FullScaleNoiseAtParameterExtremesStaysDefined) {
    // Run under the sanitizers: no out-of-range read, no undefined arithmetic, whatever
    // the parameters; the float stages keep finite state for in-range settings.
    for (int32_t v : kExtremes) {
        // All six stages are on at each extreme value; the noise seed is v converted to unsigned.
        inFreshThread([&] {
            ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
            callEverySetter(v);
            for (StageBit b : {kStageEqualizer, kStageOverdrive, kStageReverb, kStageEcho, kStageChorus, kStageSweep})
                useStage(b, true);
            auto s = noise(20000, static_cast<uint32_t>(v));
            EXPECT_EQ(DPFX_render(s.data(), 20000), 0) << v;
        });
    }
    // Four seconds of noise per stage; then 256 zero samples through the sweep must stay finite,
    // so no NaN or infinity can have been left in its filter state.
    for (const StageSetup& stage : kStages) {
        inFreshThread([&] {
            ASSERT_EQ(DPFX_init(constantsPath().c_str()), 0);
            stage.setup();
            for (int round = 0; round < 4; ++round) {
                auto s = noise(44100, 77 + round);
                EXPECT_EQ(DPFX_render(s.data(), 44100), 0);
            }
            std::vector<float> probe(256, 0.0f);
            sweep()->process(probe.data(), probe.data(), 256);
            for (float f : probe) ASSERT_TRUE(std::isfinite(f)) << stage.name;
        });
    }
}

TEST(SharedLibrary, ExportsEveryNameAndHidesTheRest) {
    // Kept loaded: the module object lives until process exit, as in the program.
    void* lib = dlopen(BEATFX_SHARED_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(lib, nullptr) << dlerror();
    const char* names[] = {
        "DPFX_init", "DPFX_releaseMem", "DPFX_render", "DPFX_Reset", "DPFX_EQ_SetBand",
        "DPFX_Overdrive_SetFilter", "DPFX_Overdrive_SetDrive", "DPFX_Echo_SetPattern",
        "DPFX_Echo_SetDelayTime", "DPFX_Echo_SetDelayTimeFader", "DPFX_Echo_SetFeedback",
        "DPFX_Echo_SetFXVolume", "DPFX_Reverb_SetColour", "DPFX_Reverb_SetTime", "DPFX_Reverb_SetPreDelay",
        "DPFX_Reverb_SetFXVolume", "DPFX_UseEqualizer", "DPFX_UseOverdrive", "DPFX_UseEcho",
        "DPFX_UseReverb", "DPFX_UseChorus", "DPFX_UseSweep", "DPFX_Chorus_SetVolume",
        "DPFX_Chorus_SetSpeed", "DPFX_Chorus_SetVoices", "DPFX_Sweep_SetResonance", "DPFX_Sweep_SetDepth",
        "DPFX_Sweep_SetSpeed", "DPFX_ZeigMirDiesenWert",
    };
    // Keeps the list length checked against the expected 29 exported names.
    EXPECT_EQ(std::size(names), 29u);
    for (const char* name : names) EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // Internal C++ symbols must not resolve from outside the library.
    EXPECT_EQ(dlsym(lib, "_ZN2yx5padfx10nextRandomEv"), nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN2yx5padfx9initChainEPKc"), nullptr);
    auto showValue = reinterpret_cast<int32_t (*)(const int16_t*)>(dlsym(lib, "DPFX_ZeigMirDiesenWert"));
    ASSERT_NE(showValue, nullptr);
    const int16_t v = 1;
    // Calling through the looked-up pointer must give the same 42 as a direct call.
    EXPECT_EQ(showValue(&v), 42);
    dlclose(lib);
}

}  // namespace
}  // namespace yx::padfx::test
