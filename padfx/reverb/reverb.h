// The reverb engine: the constants read from the file, the room settings, and the design
// that builds the early reflections and the late network from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "padfx/reverb/block.h"
#include "padfx/reverb/diffusion.h"
#include "padfx/reverb/early_reflections.h"
#include "padfx/reverb/pattern/pattern.h"

namespace yx::padfx {

struct RoomSettings {
    int32_t room = 0;
    double scale = 12.0;  // metres per room unit
    Vec3 listener{0.0, 0.1, 0.15};
    double headOrientation = 0.0;
    double speakerDistance = 0.8;
    double speakerAngle = 0.0;
    double speakerSpacing = 0.5;
    double level = 1.0;
    double absorption = 1.0;  // alpha
    int32_t sizeIndex = 5;    // late network of 2 x index + 2 lines
};

struct Mode {
    double length;  // room units
    double gain;
};

// The pair modes of a room, sorted by length (equal lengths keep their order).
std::vector<Mode> roomModes(const pattern::Room& room);
// Merges the closest neighbours while there are more than n modes; doubles modes while
// there are fewer. An empty list stays empty.
void fitModes(std::vector<Mode>& modes, size_t n);
// For each target in order, the nearest candidate no earlier target took (ties to the
// smaller); 0 when none is left.
std::vector<int32_t> pickDelays(const std::vector<int32_t>& candidates, const std::vector<int32_t>& targets);

class cReverb : public cReverbBlock {
public:
    explicit cReverb(pattern::Constants constants);

    std::string name() const override { return "cReverb<float>"; }
    int reset() override;  // both blocks and the front's pre-delay rings

    // Rebuilds the early reflections and the late network from the settings.
    void design(const RoomSettings& settings);

    const pattern::Constants& constants() const { return constants_; }
    cEarlyReflections& early() { return *early_; }
    cDiffusion& late() { return *late_; }
    int32_t designedRoom() const { return designedRoom_; }

    // Front state.
    static constexpr uint32_t kPreDelayRing = 36864;
    static constexpr uint32_t kPreDelayMask = 0x7FFF;
    float send = 0.5f;
    float outK2 = 1.0f;  // output brightness d^2
    float outStateL = 0.0f, outStateR = 0.0f;
    int32_t preDelayTarget = 0;
    float preDelaySmoothed = 1.0f;
    std::vector<float> preRingL, preRingR;
    uint32_t prePosition = 0;

private:
    pattern::Constants constants_;
    std::unique_ptr<cEarlyReflections> early_;
    std::unique_ptr<cDiffusion> late_;
    int32_t designedRoom_ = -1;
};

}  // namespace yx::padfx
