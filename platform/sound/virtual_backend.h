// The virtual sound device: no sound card, a clock the caller advances frame by frame,
// and everything scripted: creation failures, the initial primary format, the output
// devices and their formats, the mixer lines, and the data the wave input records.
// Tests and headless runs use it (selectBackend(BackendKind::Virtual) or YX_HEADLESS=1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/mixer_lines.h"
#include "platform/sound/types.h"

namespace yx::snd {

struct VirtualOutputDevice {
    std::string name = "Virtual output";
    uint32_t capsFormats = kFormat44S16 | kFormat44M16 | kFormat44M08 | kFormat22M08;
    uint32_t queryFormats = kFormat44S16 | kFormat44M16 | kFormat44M08 | kFormat22M08;
};

struct VirtualMixerLine {
    LineType type = LineType::DstSpeakers;
    std::string name;
    uint32_t channels = 2;
    bool hasVolume = true;
    uint32_t minimum = 0;
    uint32_t maximum = 65535;
    bool uniform = false;
    std::vector<uint32_t> values;          // per channel (one when uniform); empty = maximum
    std::vector<VirtualMixerLine> sources;  // destinations only
};

struct VirtualConfig {
    bool outputAvailable = true;  // false: every device creation fails ("no device")
    WaveFormat initialPrimary = pcmFormat(44100, 2, 16);
    std::vector<VirtualOutputDevice> outputs{VirtualOutputDevice{}};
    int inputDevices = 1;
    bool inputBusyWhileOutput = false;  // opening wave input fails while a device exists
    bool hasMixer = true;
    std::vector<VirtualMixerLine> mixerDestinations = defaultMixerLines();
    bool recordOutput = true;
    // The recording keeps at most this many frames between two takes (then stops growing).
    size_t recordLimitFrames = size_t{44100} * 600;

    // Speakers (wave output, synthesizer) and recording (microphone, line in), 0..65535.
    static std::vector<VirtualMixerLine> defaultMixerLines();
};

class VirtualBackend {
public:
    // Applies cfg and clears the recording, the capture script, pending failures, wave-out
    // volumes and the clock. Refused (false) while buffers or wave inputs are alive.
    bool reset(const VirtualConfig& cfg = VirtualConfig{});
    VirtualConfig config() const;
    // The next n device creations fail with NoDevice.
    void failNextCreations(int n);

    // Mixes exactly n frames at the primary rate and advances the device clock by n.
    void advanceFrames(uint32_t n);
    // Nothing has played for the last second of mixed frames: whoever drives the device (the
    // pacer) may move it in larger steps.
    bool idle() const;
    int64_t frameClock() const;
    WaveFormat primaryFormat() const;
    // The mixed output since the last take, interleaved stereo 16-bit.
    std::vector<int16_t> takeRecorded();
    int devicesOpen() const;
    int buffersAlive() const;

    // Appends bytes that started wave inputs will record, in order.
    void scriptCapture(std::span<const uint8_t> bytes);
    // Delivers n bytes to every started wave input: the script first, then silence.
    void captureBytes(uint32_t n);

    // The last volume set through a wave output of the device (0xFFFFFFFF before).
    uint32_t waveOutVolume(int device) const;
};

VirtualBackend& virtualBackend();

}  // namespace yx::snd
