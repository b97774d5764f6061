/*
 * Serves one mixer's lines from a shared LineTable. addLine appends lines and links sources to
 * their destination; TableMixer answers queries and control writes under the table's mutex; the
 * level helpers turn control values or a wave-out volume word into 0..1 gains. Line ids are
 * 1-based table positions and control ids map back to them, so lines must stay in place once their
 * ids are handed out.
 */
#include "platform/sound/line_table.h"

#include <algorithm>

#include "platform/kit/required.h"

namespace yx::snd::detail {

namespace {

// A control id is its line id plus this; ids at or below it name no control.
constexpr uint32_t kControlBase = 0x10000;

class TableMixer final : public MixerDevice {
public:
    explicit TableMixer(std::shared_ptr<LineTable> t) : t_(std::move(t)) {}

    Result destination(LineType type, MixerLineInfo& out) const override {
        std::lock_guard<std::mutex> g(t_->m);
        for (const auto& l : t_->lines) {
            // The first destination of the type in table order wins; none found gives
            // InvalidParam.
            if (l.info.type == type && isDestination(l)) {
                out = l.info;
                return Result::Ok;
            }
        }
        return Result::InvalidParam;
    }

    Result source(const MixerLineInfo& destination, uint32_t index, MixerLineInfo& out) const override {
        std::lock_guard<std::mutex> g(t_->m);
        const TableLine* d = line(destination.lineId);
        // index counts the destination's sources in the order addLine attached them.
        if (!d || !isDestination(*d) || index >= d->sources.size()) return Result::InvalidParam;
        const TableLine* s = line(d->sources[index]);
        if (!s) return Result::InvalidParam;
        out = s->info;
        return Result::Ok;
    }

    Result volumeControl(uint32_t lineId, VolumeControlInfo& out) const override {
        std::lock_guard<std::mutex> g(t_->m);
        const TableLine* l = line(lineId);
        if (!l || !l->hasVolume) return Result::InvalidParam;
        out = l->control;
        return Result::Ok;
    }

    Result getValues(uint32_t controlId, std::vector<uint32_t>& values) const override {
        std::lock_guard<std::mutex> g(t_->m);
        const TableLine* l = controlLine(controlId);
        if (!l) return Result::InvalidParam;
        values = l->values;
        return Result::Ok;
    }

    Result setValues(uint32_t controlId, std::span<const uint32_t> values) override {
        std::lock_guard<std::mutex> g(t_->m);
        TableLine* l = controlLine(controlId);
        // The count must match exactly: one value for a uniform control, one per channel
        // otherwise. Out-of-range values are clamped, e.g. 70000 on a 0..65535 control stores
        // 65535.
        if (!l || values.size() != l->values.size()) return Result::InvalidParam;
        for (size_t i = 0; i < values.size(); ++i)
            l->values[i] = std::clamp(values[i], l->control.minimum, l->control.maximum);
        // The hook runs with m still held, so it must not call back into this mixer.
        t_->onChange(*l);
        return Result::Ok;
    }

private:
    // Line types below 0x1000 are destinations; addLine counts destinations with the same test.
    static bool isDestination(const TableLine& l) { return static_cast<uint32_t>(l.info.type) < 0x1000; }
    TableLine* line(uint32_t id) const {
        return id >= 1 && id <= t_->lines.size() ? &t_->lines[id - 1] : nullptr;
    }
    TableLine* controlLine(uint32_t controlId) const {
        // Ids at or below the base are rejected first, so the subtraction cannot wrap.
        if (controlId <= kControlBase) return nullptr;
        TableLine* l = line(controlId - kControlBase);
        return l && l->hasVolume ? l : nullptr;
    }

    std::shared_ptr<LineTable> t_;
};

}  // namespace

LineTable::LineTable(ChangeHook change) : onChange(std::move(change)) {
    kit::requireHook(onChange, "LineTable", "onChange");
}

uint32_t LineTable::addLine(LineType type, std::string name, uint32_t channels, bool hasVolume, uint32_t minimum,
                            uint32_t maximum, bool uniform, std::vector<uint32_t> values, uint32_t destinationId) {
    TableLine l;
    // The id equals the line's 1-based index after the push below.
    const uint32_t id = static_cast<uint32_t>(lines.size() + 1);
    l.info.lineId = id;
    l.info.type = type;
    l.info.name = std::move(name);
    l.info.channels = channels == 0 ? 1 : channels;
    l.hasVolume = hasVolume;
    l.control.controlId = id + kControlBase;
    // Swapped bounds are reordered, so 100..0 becomes 0..100.
    l.control.minimum = std::min(minimum, maximum);
    l.control.maximum = std::max(minimum, maximum);
    l.control.channels = l.info.channels;
    l.control.uniform = uniform;
    const size_t count = uniform ? 1 : l.info.channels;
    // Missing values are filled with the maximum and extras dropped; e.g. a two-channel,
    // non-uniform line given {} stores {max, max}.
    values.resize(count, l.control.maximum);
    for (auto& v : values) v = std::clamp(v, l.control.minimum, l.control.maximum);
    l.values = std::move(values);
    // A source takes its destination's index. With no valid destination id, the line becomes a
    // destination numbered by the destinations already present, e.g. the third one gets 2.
    if (destinationId >= 1 && destinationId <= lines.size()) {
        TableLine& d = lines[destinationId - 1];
        l.info.destination = d.info.destination;
        d.sources.push_back(id);
        d.info.sourceCount = static_cast<uint32_t>(d.sources.size());
    } else {
        uint32_t destinations = 0;
        for (const auto& x : lines) destinations += static_cast<uint32_t>(x.info.type) < 0x1000;
        l.info.destination = destinations;
    }
    lines.push_back(std::move(l));
    return id;
}

std::unique_ptr<MixerDevice> openLineTable(std::shared_ptr<LineTable> table) {
    return std::make_unique<TableMixer>(std::move(table));
}

LineLevels lineLevels(const TableLine& l) {
    const float range = static_cast<float>(l.control.maximum - l.control.minimum);
    // An empty range (minimum equal to maximum) reads as full level 1.
    const auto norm = [&](uint32_t v) { return range > 0 ? static_cast<float>(v - l.control.minimum) / range : 1.0f; };
    if (l.values.empty()) return {};
    return {norm(l.values.front()), norm(l.values.back())};
}

LineLevels waveOutLevels(uint32_t volume) {
    // For example, 0x8000FFFF gives left 1.0 and right about 0.5.
    return {static_cast<float>(volume & 0xFFFF) / 65535.0f, static_cast<float>(volume >> 16) / 65535.0f};
}

}  // namespace yx::snd::detail
