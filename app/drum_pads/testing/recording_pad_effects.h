// The pad effect chain's test twin: every call recorded as "DPFX_..(args)", in its own list
// and in the shared call log when one is given; the render adds `add` to every sample unless
// initResult was -1.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/testing/recording_seam.h"
#include "app/drum_pads/pad_effects.h"

namespace yx::drum_pads {

class RecordingPadEffects : public PadEffectsPort {
  public:
    explicit RecordingPadEffects(core::CallLog& log) : log_(log) {}

    int32_t DPFX_init(const std::string& constantsPath) override {
        record("DPFX_init(" + constantsPath + ")");
        initialised_ = initResult != -1;
        return initResult;
    }
    void DPFX_EQ_SetBand(int32_t band, int32_t value) override { record(call("DPFX_EQ_SetBand", {band, value})); }
    void set(PadEffect setter, int32_t value) override { record(call(padEffectExport(setter), {value})); }
    int32_t DPFX_render(int16_t* samples, int32_t count) override {
        record(call("DPFX_render", {count}));
        renderCounts.push_back(count);
        if (!initialised_) return -1;
        for (int32_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] + add);
        return 0;
    }

    int32_t initResult = 0;
    int16_t add = 100;
    std::vector<std::string> calls;
    std::vector<int32_t> renderCounts;

  private:
    static std::string call(std::string_view name, std::initializer_list<int32_t> values) {
        std::string s(name);
        s += '(';
        for (const int32_t* v = values.begin(); v != values.end(); ++v) {
            if (v != values.begin()) s += ',';
            s += std::to_string(*v);
        }
        return s + ')';
    }
    void record(std::string row) {
        calls.push_back(row);
        log_.enter(std::move(row));
    }

    bool initialised_ = false;
    core::CallLog& log_;
};

}  // namespace yx::drum_pads
