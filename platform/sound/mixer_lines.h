// Mixer lines: destinations (speakers, recording) with their source lines, each with at
// most one volume control. The real backend maps the speakers' wave-output volume to the
// layer's master gain and the recording microphone volume to the capture gain; the
// virtual backend holds configured lines (virtual_backend.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/types.h"

namespace yx::snd {

// Component types, numbered as the classic mixer interface numbers them.
enum class LineType : uint32_t {
    DstSpeakers = 4,
    DstWaveIn = 7,
    SrcLine = 0x1002,
    SrcMicrophone = 0x1003,
    SrcSynthesizer = 0x1004,
    SrcCompactDisc = 0x1005,
    SrcWaveOut = 0x1008,
};

struct MixerLineInfo {
    uint32_t lineId = 0;
    LineType type = LineType::DstSpeakers;
    std::string name;
    uint32_t channels = 2;
    uint32_t sourceCount = 0;  // destinations only
    uint32_t destination = 0;  // index of the destination (of itself for a destination)
};

struct VolumeControlInfo {
    uint32_t controlId = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 65535;
    uint32_t channels = 2;  // the line's channels
    bool uniform = false;   // one value for all channels
};

class MixerDevice {
public:
    virtual ~MixerDevice() = default;  // closes
    // The first destination line of the type; InvalidParam when there is none.
    virtual Result destination(LineType type, MixerLineInfo& out) const = 0;
    // Source index of a destination (0..sourceCount-1).
    virtual Result source(const MixerLineInfo& destination, uint32_t index, MixerLineInfo& out) const = 0;
    // The line's volume control; InvalidParam when it has none.
    virtual Result volumeControl(uint32_t lineId, VolumeControlInfo& out) const = 0;
    // One value per channel (one only for a uniform control).
    virtual Result getValues(uint32_t controlId, std::vector<uint32_t>& values) const = 0;
    // values.size() must be the channel count (1 for a uniform control); each is clamped
    // to the control's range.
    virtual Result setValues(uint32_t controlId, std::span<const uint32_t> values) = 0;
};

int mixerCount();
Result openMixer(int index, std::unique_ptr<MixerDevice>& out);

}  // namespace yx::snd
