// Output device probing, wave-out volume and mixer lines on the virtual backend.
#include <gtest/gtest.h>

#include "platform/kit/required.h"
#include "platform/sound/line_table.h"
#include "platform/sound/mixer_lines.h"
#include "platform/sound/tests/sound_fixture.h"
#include "platform/sound/wave_io.h"

namespace yx::snd::testing {
namespace {

using Probing = VirtualSound;

TEST_F(Probing, CapabilitiesAndFormatQueriesAreAnsweredSeparately) {
    VirtualConfig cfg;
    // Each configured output has a name, the format flags its caps list, and the flags a format
    // query accepts; the two are answered separately, so device 0 lists only 22 kHz mono 8-bit yet
    // accepts 44.1 kHz stereo 16-bit.
    VirtualOutputDevice lister{"Lists only 22 kHz", kFormat22M08, kFormat22M08 | kFormat44S16};
    VirtualOutputDevice mono{"Mono card", kFormat44M16 | kFormat44M08, kFormat44M16};
    cfg.outputs = {lister, mono};
    SetUpWith(cfg);
    ASSERT_EQ(outputDeviceCount(), 2);
    OutputDeviceCaps caps;
    ASSERT_EQ(outputDeviceCaps(1, caps), Result::Ok);
    EXPECT_EQ(caps.name, "Mono card");
    EXPECT_EQ(caps.formats, uint32_t{kFormat44M16 | kFormat44M08});
    // Caps take an index below the count, so index 2 is InvalidParam; a format query for an
    // unknown device 5 is NoDevice instead.
    EXPECT_EQ(outputDeviceCaps(2, caps), Result::InvalidParam);
    EXPECT_EQ(queryOutputFormat(0, pcmFormat(44100, 2, 16)), Result::Ok);
    EXPECT_EQ(queryOutputFormat(1, pcmFormat(44100, 2, 16)), Result::Unsupported);
    EXPECT_EQ(queryOutputFormat(kWaveMapper, pcmFormat(22050, 1, 8)), Result::Ok);
    EXPECT_EQ(queryOutputFormat(5, pcmFormat(44100, 2, 16)), Result::NoDevice);
    // A 12-bit format is not valid PCM, so it is InvalidParam rather than Unsupported, even on a
    // device that exists.
    EXPECT_EQ(queryOutputFormat(0, pcmFormat(44100, 2, 12)), Result::InvalidParam);
}

TEST_F(Probing, WithoutADeviceNothingIsListedAndNothingOpens) {
    VirtualConfig cfg;
    cfg.outputAvailable = false;
    cfg.hasMixer = false;
    SetUpWith(cfg);
    EXPECT_EQ(outputDeviceCount(), 0);
    OutputDeviceCaps caps;
    // With no outputs every index is out of range, so caps give InvalidParam while queries and
    // opens give NoDevice.
    EXPECT_EQ(outputDeviceCaps(0, caps), Result::InvalidParam);
    EXPECT_EQ(queryOutputFormat(kWaveMapper, pcmFormat(44100, 2, 16)), Result::NoDevice);
    std::unique_ptr<WaveOut> out;
    EXPECT_EQ(openWaveOut(kWaveMapper, pcmFormat(44100, 2, 16), out), Result::NoDevice);
    EXPECT_EQ(mixerCount(), 0);
    std::unique_ptr<MixerDevice> mixer;
    EXPECT_EQ(openMixer(0, mixer), Result::NoDevice);
    EXPECT_FALSE(mixer);
}

TEST_F(Probing, WaveOutVolumeIsOneWordLeftLowRightHigh) {
    std::unique_ptr<WaveOut> out;
    ASSERT_EQ(openWaveOut(kWaveMapper, pcmFormat(44100, 2, 16), out), Result::Ok);
    // The backend's stored wave-out volume for device 0 starts with all bits set; the handle's
    // value is read back unchanged, survives reset(), and stays in the backend after the handle is
    // closed.
    EXPECT_EQ(virtualBackend().waveOutVolume(0), 0xFFFFFFFFu);
    ASSERT_EQ(out->setVolume(0x9F5B9F5B), Result::Ok);
    uint32_t v = 0;
    ASSERT_EQ(out->getVolume(v), Result::Ok);
    EXPECT_EQ(v, 0x9F5B9F5Bu);
    EXPECT_EQ(out->reset(), Result::Ok);
    out.reset();
    EXPECT_EQ(virtualBackend().waveOutVolume(0), 0x9F5B9F5Bu);
}

// The master-volume and microphone paths: destination by type, sources by index.
TEST_F(Probing, MixerLinesAreFoundByTypeAndHoldTheirValues) {
    // The default configuration has one mixer whose speaker destination holds two sources, wave
    // out first; source index 2 is out of range.
    ASSERT_EQ(mixerCount(), 1);
    std::unique_ptr<MixerDevice> mixer;
    ASSERT_EQ(openMixer(0, mixer), Result::Ok);
    MixerLineInfo speakers, line;
    ASSERT_EQ(mixer->destination(LineType::DstSpeakers, speakers), Result::Ok);
    ASSERT_EQ(speakers.sourceCount, 2u);
    ASSERT_EQ(mixer->source(speakers, 0, line), Result::Ok);
    EXPECT_EQ(line.type, LineType::SrcWaveOut);
    EXPECT_EQ(mixer->source(speakers, 2, line), Result::InvalidParam);
    ASSERT_EQ(mixer->source(speakers, 0, line), Result::Ok);
    VolumeControlInfo vol;
    // The wave-out volume runs 0..65535 on two independent channels, both starting at the maximum.
    ASSERT_EQ(mixer->volumeControl(line.lineId, vol), Result::Ok);
    EXPECT_EQ(vol.minimum, 0u);
    EXPECT_EQ(vol.maximum, 65535u);
    EXPECT_EQ(vol.channels, 2u);
    EXPECT_FALSE(vol.uniform);
    std::vector<uint32_t> values;
    ASSERT_EQ(mixer->getValues(vol.controlId, values), Result::Ok);
    EXPECT_EQ(values, (std::vector<uint32_t>{65535, 65535}));
    const uint32_t set[] = {32767, 70000};  // the second is clamped
    ASSERT_EQ(mixer->setValues(vol.controlId, set), Result::Ok);
    const uint32_t wrongCount[] = {1};
    // Two channels need two values, so a single one is rejected.
    EXPECT_EQ(mixer->setValues(vol.controlId, wrongCount), Result::InvalidParam);
    mixer.reset();
    // A later open sees the same mixer.
    ASSERT_EQ(openMixer(0, mixer), Result::Ok);
    // Reopening shows the first channel's 32767 and the second's 70000 clamped to 65535.
    ASSERT_EQ(mixer->getValues(vol.controlId, values), Result::Ok);
    EXPECT_EQ(values, (std::vector<uint32_t>{32767, 65535}));

    MixerLineInfo rec, mic;
    ASSERT_EQ(mixer->destination(LineType::DstWaveIn, rec), Result::Ok);
    ASSERT_EQ(mixer->source(rec, 0, mic), Result::Ok);
    EXPECT_EQ(mic.type, LineType::SrcMicrophone);
    EXPECT_EQ(mic.channels, 1u);
    // Control id 0 and line id 999 match nothing in the default mixer, so both are InvalidParam.
    EXPECT_EQ(mixer->getValues(0, values), Result::InvalidParam);
    EXPECT_EQ(mixer->volumeControl(999, vol), Result::InvalidParam);
}

TEST_F(Probing, ConfiguredLinesMayBeUniformLackAVolumeOrBeMissing) {
    VirtualConfig cfg;
    VirtualMixerLine speakers;
    speakers.type = LineType::DstSpeakers;
    VirtualMixerLine cd;
    cd.type = LineType::SrcCompactDisc;
    cd.hasVolume = false;
    VirtualMixerLine wave;
    wave.type = LineType::SrcWaveOut;
    wave.uniform = true;
    wave.minimum = 100;
    wave.maximum = 200;
    wave.values = {150};
    speakers.sources = {cd, wave};
    // Only a speakers destination is configured, so looking up the wave-in destination fails.
    cfg.mixerDestinations = {speakers};
    SetUpWith(cfg);
    std::unique_ptr<MixerDevice> mixer;
    ASSERT_EQ(openMixer(0, mixer), Result::Ok);
    MixerLineInfo dst, src;
    EXPECT_EQ(mixer->destination(LineType::DstWaveIn, dst), Result::InvalidParam);
    ASSERT_EQ(mixer->destination(LineType::DstSpeakers, dst), Result::Ok);
    ASSERT_EQ(mixer->source(dst, 0, src), Result::Ok);
    VolumeControlInfo vol;
    // The CD source has no volume control, so asking for one is InvalidParam.
    EXPECT_EQ(mixer->volumeControl(src.lineId, vol), Result::InvalidParam);
    ASSERT_EQ(mixer->source(dst, 1, src), Result::Ok);
    ASSERT_EQ(mixer->volumeControl(src.lineId, vol), Result::Ok);
    EXPECT_TRUE(vol.uniform);
    std::vector<uint32_t> values;
    ASSERT_EQ(mixer->getValues(vol.controlId, values), Result::Ok);
    EXPECT_EQ(values, std::vector<uint32_t>{150});
    const uint32_t low[] = {5};
    // Values are clamped to the line's range, so 5 is stored as the minimum 100.
    ASSERT_EQ(mixer->setValues(vol.controlId, low), Result::Ok);
    ASSERT_EQ(mixer->getValues(vol.controlId, values), Result::Ok);
    EXPECT_EQ(values, std::vector<uint32_t>{100});
}

// A mixer whose line changes reach no output would take a volume and play on unchanged.
TEST(MixerLineTable, ATableWithoutItsChangeHookIsRefusedByName) {
    // The constructor must throw kit::UnboundHook whose message names the table and its hook; FAIL
    // runs only if nothing was thrown, and any other exception escapes and fails the test.
    try {
        detail::LineTable table(nullptr);
        FAIL() << "a table without its change hook was made";
    } catch (const kit::UnboundHook& e) {
        EXPECT_STREQ(e.what(), "LineTable.onChange is not connected");
    }
}

}  // namespace
}  // namespace yx::snd::testing
