// Device class, master and microphone volume, and the memory class on the virtual sound
// device with configurable outputs and mixer lines.
#include <gtest/gtest.h>

#include <vector>

#include "engine/devices/devices.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/tests/fake_platform.h"
#include "platform/sound/device.h"
#include "platform/sound/mixer_lines.h"
#include "platform/sound/virtual_backend.h"

namespace yx::engine::testing {
namespace {

using snd::LineType;

// Builds a virtual mixer line of the given type and channel count. Optional start values are given
// for its volume control.
snd::VirtualMixerLine line(LineType type, uint32_t channels, std::vector<uint32_t> values = {}) {
    snd::VirtualMixerLine l;
    l.type = type;
    l.channels = channels;
    l.values = std::move(values);
    return l;
}

// Each test runs on the virtual sound backend against an engine built on the fake platform.
// TearDown ends the engine so no test leaves it initialised.
class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override { snd::selectBackend(snd::BackendKind::Virtual); }
    void TearDown() override { engine.end(); }
    void configure(const snd::VirtualConfig& c) {
        // The backend is reset first, then the mixer is closed and opened again, so Devices picks
        // up the mixer lines of the new configuration.
        ASSERT_TRUE(snd::virtualBackend().reset(c));
        engine.devices().closeMixer();
        engine.devices().openMixer();
    }
    // The values of a source line's volume control, read through the mixer.
    std::vector<uint32_t> sourceValues(LineType destination, LineType source) {
        // A separate mixer handle is opened, so these values are read independently of the Devices
        // instance.
        std::unique_ptr<snd::MixerDevice> m;
        EXPECT_EQ(snd::openMixer(0, m), snd::Result::Ok);
        snd::MixerLineInfo d, s;
        EXPECT_EQ(m->destination(destination, d), snd::Result::Ok);
        for (uint32_t i = 0; i < d.sourceCount; ++i) {
            m->source(d, i, s);
            // As in findControl, an unmatched source leaves the last source line read.
            if (s.type == source) break;
        }
        snd::VolumeControlInfo c;
        EXPECT_EQ(m->volumeControl(s.lineId, c), snd::Result::Ok);
        std::vector<uint32_t> v;
        m->getValues(c.controlId, v);
        return v;
    }

    FakePlatform platform;
    Engine engine{platform};
};

// caps are the formats an output lists, query the formats its format query accepts, and outputs is
// how many such outputs the virtual backend gets.
struct ClassCase {
    const char* name;
    uint32_t caps;
    uint32_t query;
    int outputs;
    int32_t expected;
};

TEST_F(DevicesTest, DeviceClassFollowsCapabilitiesThenFormatQueries) {
    const ClassCase cases[] = {
        {"stereo 16-bit listed", snd::kFormat44S16, 0, 1, 0},
        {"stereo 16-bit by query only", 0, snd::kFormat44S16, 1, 0},
        {"mono 16-bit listed", snd::kFormat44M16 | snd::kFormat44M08, 0, 1, 1},
        {"mono 8-bit listed", snd::kFormat44M08 | snd::kFormat22M08, 0, 1, 2},
        {"22 kHz mono 8-bit listed", snd::kFormat22M08, 0, 1, 3},
        {"mono 8-bit by query", 0, snd::kFormat44M08, 1, 2},
        {"listed mono wins over queried stereo-less", snd::kFormat22M08, snd::kFormat44M16, 1, 3},
        {"nothing offered", 0, 0, 1, 0},
        {"no output device", 0, 0, 0, 0},
    };
    // The output list is rebuilt for each case, so no formats from one case carry into the next.
    for (const ClassCase& c : cases) {
        snd::VirtualConfig cfg;
        cfg.outputs.clear();
        for (int i = 0; i < c.outputs; ++i) {
            snd::VirtualOutputDevice d;
            d.capsFormats = c.caps;
            d.queryFormats = c.query;
            cfg.outputs.push_back(d);
        }
        configure(cfg);
        EXPECT_EQ(engine.devices().deviceClass(), c.expected) << c.name;
    }
}

TEST_F(DevicesTest, InitSetsBitFiveFromTheDeviceClass) {
    for (int32_t expected : {0, 1}) {
        snd::VirtualConfig cfg;
        cfg.outputs[0].capsFormats = expected == 0 ? snd::kFormat44S16 : snd::kFormat44M16;
        // For class 1 the query accepts only mono 16-bit, so the stereo query fails and the class
        // comes from the listed mono format.
        cfg.outputs[0].queryFormats = cfg.outputs[0].capsFormats | snd::kFormat44S16 * uint32_t(expected == 0);
        configure(cfg);
        ASSERT_EQ(engine.devices().deviceClass(), expected);
        engine.init(1, false);
        // The status bit must follow the class that was probed before init.
        EXPECT_EQ((engine.status() & kStatusNoDirect44) != 0, expected != 0);
        engine.end();
        // The status bit outlives end, so it is cleared before the next round of the loop.
        engine.clearStatusBits(kStatusNoDirect44);
    }
}

TEST_F(DevicesTest, TheEngineOpensTheMixerAtItsStartAndClosesItAtItsEnd) {
    for (bool present : {true, false}) {
        snd::VirtualConfig cfg;
        cfg.hasMixer = present;
        ASSERT_TRUE(snd::virtualBackend().reset(cfg));
        // The mixer that configure-less set-up may have left open is closed, so hasMixer shows
        // only what init opened.
        engine.devices().closeMixer();
        engine.init(1, false);
        EXPECT_EQ(engine.devices().hasMixer(), present);
        engine.end();
        EXPECT_FALSE(engine.devices().hasMixer());
    }
}

TEST_F(DevicesTest, MasterVolumeWithoutMixerSetsTheWaveOutputOnBothChannels) {
    snd::VirtualConfig cfg;
    cfg.hasMixer = false;
    configure(cfg);
    const struct {
        int32_t level, wave;
    } cases[] = {{0, 6}, {16384, 40795}, {32767, 65534}};
    for (const auto& c : cases) {
        EXPECT_EQ(Devices::fallbackVolume(c.level), c.wave);
        EXPECT_EQ(engine.devices().setMasterVolume(c.level), 0);
        // The wave output's volume holds the same value in both 16-bit halves.
        EXPECT_EQ(snd::virtualBackend().waveOutVolume(0), uint32_t(c.wave) | uint32_t(c.wave) << 16) << c.level;
        EXPECT_EQ(engine.devices().lastVolume(), c.wave);
    }
    // No device stays open, because the ring output has not started and the output is reset after
    // setting the volume.
    EXPECT_EQ(snd::virtualBackend().devicesOpen(), 0);  // opened for the setting only
    // Without a mixer both readers report kNoMixerLevel, and setMicLevel still returns 0.
    EXPECT_EQ(engine.devices().masterVolume(), kNoMixerLevel);
    EXPECT_EQ(engine.devices().micLevel(), kNoMixerLevel);
    EXPECT_EQ(engine.devices().setMicLevel(100), 0);
}

TEST_F(DevicesTest, MasterVolumeFailsOnlyWhenMixerAndWaveOutputBothFail) {
    snd::VirtualConfig cfg;
    cfg.hasMixer = false;
    cfg.outputs.clear();
    configure(cfg);
    // No mixer and no output device give 1, the only failing result.
    EXPECT_EQ(engine.devices().setMasterVolume(16384), 1);
}

TEST_F(DevicesTest, MixerLevelsMapToTheControlRange) {
    configure(snd::VirtualConfig{});
    ASSERT_TRUE(engine.devices().hasMixer());
    EXPECT_EQ(engine.devices().setMasterVolume(16384), 0);
    // Level 16384 on a 0..65535 control writes 32767 to both channels. Reading it back truncates
    // to 16383.
    EXPECT_EQ(sourceValues(LineType::DstSpeakers, LineType::SrcWaveOut), (std::vector<uint32_t>{32767, 32767}));
    EXPECT_EQ(engine.devices().masterVolume(), 16383);
    // The wave output keeps its full volume, which shows the mixer path succeeded and no fallback
    // ran.
    EXPECT_EQ(snd::virtualBackend().waveOutVolume(0), 0xFFFFFFFFu);  // no fallback taken

    EXPECT_EQ(engine.devices().setMicLevel(32767), 0);
    // The microphone control holds a single value. 32767 maps to 65533 and reads back as 32766.
    EXPECT_EQ(sourceValues(LineType::DstWaveIn, LineType::SrcMicrophone), (std::vector<uint32_t>{65533}));
    EXPECT_EQ(engine.devices().micLevel(), 32766);
}

TEST_F(DevicesTest, MissingLinesAndControlsReadAsFullAndUnmatchedSourcesUseTheLastOne) {
    struct Case {
        const char* name;
        std::vector<snd::VirtualMixerLine> destinations;
        int32_t master;
    };
    snd::VirtualMixerLine speakersNoVolume = line(LineType::DstSpeakers, 2);
    snd::VirtualMixerLine wave = line(LineType::SrcWaveOut, 2);
    wave.hasVolume = false;
    speakersNoVolume.sources = {wave};
    snd::VirtualMixerLine speakersOther = line(LineType::DstSpeakers, 2);
    // Neither source is a wave output, so the line source, the last one, is used: 16384 * 32768 /
    // 65535 truncates to 8192.
    speakersOther.sources = {line(LineType::SrcSynthesizer, 2, {65535, 65535}), line(LineType::SrcLine, 2, {16384, 16384})};
    snd::VirtualMixerLine speakersEmpty = line(LineType::DstSpeakers, 2);
    const std::vector<Case> cases = {
        {"no speakers destination", {line(LineType::DstWaveIn, 2)}, kMixerMissingLevel},
        {"wave source without volume", {speakersNoVolume}, kMixerMissingLevel},
        {"no source lines", {speakersEmpty}, kMixerMissingLevel},
        {"last source examined", {speakersOther}, 8192},
    };
    for (const Case& c : cases) {
        snd::VirtualConfig cfg;
        cfg.mixerDestinations = c.destinations;
        configure(cfg);
        EXPECT_EQ(engine.devices().masterVolume(), c.master) << c.name;
    }
}

TEST_F(DevicesTest, MemoryClassBounds) {
    const struct {
        uint64_t bytes;
        bool low;
    } cases[] = {{4000000, false}, {4000001, true}, {15999999, true}, {16000000, false}, {0, false}};
    for (const auto& c : cases) {
        platform.physicalMemory = c.bytes;
        EXPECT_EQ(engine.devices().memory(), int32_t(c.bytes));
        EXPECT_EQ(engine.devices().lowMemory(), c.low) << c.bytes;
    }
}

}  // namespace
}  // namespace yx::engine::testing
