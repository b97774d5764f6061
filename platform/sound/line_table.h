// Inside the layer: mixer lines held as a table, shared by every open of one mixer. Line
// ids are 1-based table indexes; a line's volume control id is its line id + 0x10000.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/mixer_lines.h"

namespace yx::snd::detail {

struct TableLine {
    MixerLineInfo info;
    bool hasVolume = true;
    VolumeControlInfo control;
    std::vector<uint32_t> values;  // one per channel, one when uniform
    std::vector<uint32_t> sources; // line ids, destinations only
};

struct LineTable {
    using ChangeHook = std::function<void(const TableLine&)>;
    // onChange is called (under m) after a control's values changed: the output applies the
    // wave line as its gain. A table without it is refused.
    explicit LineTable(ChangeHook onChange);

    std::mutex m;
    std::vector<TableLine> lines;
    const ChangeHook onChange;

    // Appends a destination or, with a destination id, one of its sources; returns its id.
    uint32_t addLine(LineType type, std::string name, uint32_t channels, bool hasVolume, uint32_t minimum,
                     uint32_t maximum, bool uniform, std::vector<uint32_t> values, uint32_t destinationId = 0);
};

std::unique_ptr<MixerDevice> openLineTable(std::shared_ptr<LineTable> table);

// A line's level on its first and its last channel, 0..1 of its control's range: the gain
// an output applies for the wave line.
struct LineLevels {
    float left = 1.0f, right = 1.0f;
};
LineLevels lineLevels(const TableLine& l);
// The gains of a wave-out volume word (left in the low 16 bits, right in the high).
LineLevels waveOutLevels(uint32_t volume);

}  // namespace yx::snd::detail
