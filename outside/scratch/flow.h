// Flow files and the scratch render, shared by the library's functions and its tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace yx::scratch {

inline constexpr size_t kMaxFlowRecords = 10'000'000;
inline constexpr int32_t kStrokeSpanMs = 4000;  // the height of the picture is 4 s of a flow
inline constexpr int32_t kMaxRenderMs = 30 * 60 * 1000;  // a longer take renders nothing

struct FlowRecord {
    int32_t t = 0;  // ms since the start of the take
    float v = 0;    // displacement in ms of the wave at speed 1000
    friend bool operator==(const FlowRecord&, const FlowRecord&) = default;
};

// None for a malformed flow (too many records, a value that is not finite).
std::optional<std::vector<FlowRecord>> parseFlow(std::span<const uint8_t> bytes);
std::optional<std::vector<FlowRecord>> readFlow(const std::string& windowsPath);
std::vector<uint8_t> flowBytes(const std::vector<FlowRecord>& records);
// Through the atomic replace: a failed write leaves the old file.
bool writeFlow(const std::string& windowsPath, const std::vector<FlowRecord>& records);

// The displacement of a flow in time order at time t (linear between records, held
// outside them).
double displacementAt(const std::vector<FlowRecord>& flow, double t);

// The scratched sound of a mono 44.1 kHz wave as interleaved 16-bit stereo, as long as the
// flow's last time stamp (empty beyond kMaxRenderMs); volume 0..32767. The wave moves into
// the voice that reads it (pass a copy to keep it).
std::vector<int16_t> renderScratch(std::vector<float> wave, const std::vector<FlowRecord>& flow,
                                   int32_t startMs, int32_t speed, int32_t volume);
// The same into `out`, which is resized to the take (its earlier contents are never read), so
// a caller rendering again and again reuses its pages; `wave` is lent to the voice and given
// back unchanged.
void renderScratchInto(std::vector<float>& wave, const std::vector<FlowRecord>& flow, int32_t startMs,
                       int32_t speed, int32_t volume, std::vector<int16_t>& out);

}  // namespace yx::scratch
