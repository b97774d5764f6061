#include "outside/scratch/flow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "outside/ScratchDLL/live_voice.h"
#include "platform/sys/files.h"

namespace yx::scratch {

std::optional<std::vector<FlowRecord>> parseFlow(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size() / 8;
    if (n > kMaxFlowRecords) return std::nullopt;
    std::vector<FlowRecord> out(n);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(&out[i].t, bytes.data() + 8 * i, 4);
        std::memcpy(&out[i].v, bytes.data() + 8 * i + 4, 4);
        if (!std::isfinite(out[i].v)) return std::nullopt;
    }
    return out;
}

std::optional<std::vector<FlowRecord>> readFlow(const std::string& windowsPath) {
    const std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(windowsPath);
    if (!bytes) return std::nullopt;
    return parseFlow(*bytes);
}

std::vector<uint8_t> flowBytes(const std::vector<FlowRecord>& records) {
    std::vector<uint8_t> out(records.size() * 8);
    for (size_t i = 0; i < records.size(); ++i) {
        std::memcpy(out.data() + 8 * i, &records[i].t, 4);
        std::memcpy(out.data() + 8 * i + 4, &records[i].v, 4);
    }
    return out;
}

bool writeFlow(const std::string& windowsPath, const std::vector<FlowRecord>& records) {
    const std::vector<uint8_t> bytes = flowBytes(records);
    return sys::atomicReplace(windowsPath, [&](sys::FileHandle f) {
        return bytes.empty() || sys::fileWrite(f, bytes.data(), bytes.size()) == int64_t(bytes.size());
    });
}

double displacementAt(const std::vector<FlowRecord>& flow, double t) {
    if (flow.empty()) return 0;
    if (t <= flow.front().t) return flow.front().v;
    if (t >= flow.back().t) return flow.back().v;
    const auto it = std::upper_bound(flow.begin(), flow.end(), t, [](double x, const FlowRecord& r) { return x < r.t; });
    if (it == flow.begin() || it == flow.end()) return it == flow.end() ? flow.back().v : flow.front().v;
    const FlowRecord& a = *(it - 1);
    const FlowRecord& b = *it;
    if (b.t == a.t) return b.v;
    return a.v + (double(b.v) - a.v) * (t - a.t) / (double(b.t) - double(a.t));
}

void renderScratchInto(std::vector<float>& wave, const std::vector<FlowRecord>& flow, int32_t startMs,
                       int32_t speed, int32_t volume, std::vector<int16_t>& out) {
    out.clear();
    if (wave.empty() || flow.empty()) return;
    // Time order (a hand-made file may not keep it); equal stamps keep the file's order.
    std::vector<FlowRecord> sorted = flow;
    std::stable_sort(sorted.begin(), sorted.end(), [](const FlowRecord& a, const FlowRecord& b) { return a.t < b.t; });
    if (sorted.back().t <= 0 || sorted.back().t > kMaxRenderMs) return;
    const int64_t total = int64_t(sorted.back().t) * scratchlive::kRate / 1000;
    // The live voice plays the take exactly as the mouse would move it: a target every
    // 10 ms, reached over those 10 ms.
    scratchlive::LiveVoice voice(std::move(wave), int32_t(std::min<double>(double(std::max(startMs, 0)) * scratchlive::kBytesPerMs, 2e9)),
                                 speed, 32767 - std::clamp(volume, 0, 32767));
    constexpr int32_t kStep = scratchlive::kRate / 100;
    voice.setTarget(displacementAt(sorted, 0), 1);
    // One buffer: the mono sound goes into its upper half, then spreads to both channels from
    // the front (sample i is read before pair i, which ends at or below it, is written).
    // Every sample is written, so a reused buffer needs no clearing.
    const size_t frames = static_cast<size_t>(total);
    out.resize(frames * 2);
    int16_t* mono = out.data() + frames;
    for (int64_t at = 0; at < total; at += kStep) {
        const int32_t n = int32_t(std::min<int64_t>(kStep, total - at));
        const double tEnd = double(at + n) * 1000.0 / scratchlive::kRate;
        voice.setTarget(displacementAt(sorted, tEnd), n);
        voice.render(mono + at, n);
    }
    for (size_t i = 0; i < frames; ++i) {
        const int16_t v = mono[i];
        out[2 * i] = out[2 * i + 1] = v;
    }
    wave = voice.releaseWave();
}

std::vector<int16_t> renderScratch(std::vector<float> wave, const std::vector<FlowRecord>& flow,
                                   int32_t startMs, int32_t speed, int32_t volume) {
    std::vector<int16_t> out;
    renderScratchInto(wave, flow, startMs, speed, volume, out);
    return out;
}

}  // namespace yx::scratch
