// Fuzzes the preset loader: the input is a preset file. Whatever the bytes, the load ends
// without a fault, with the loading flag cleared and a matrix of single digits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/harness_files.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_context.h"
#include "modules/scenes/value_parts.h"

namespace {

void addElement(yx::module::ModuleContext& ctx, const char* name, const char* subtyp, const char* state,
                const char* persistent, const char* fn = "") {
    // Each element gets fixed nonzero max, pointermax and phases, so the values that a preset sets
    // for it have bounds to work against.
    yx::skin::SkinElement e;
    e.name = name;
    e.subtyp = subtyp;
    e.state = state;
    e.persistent = persistent;
    e.functionname = fn;
    e.max = 100;
    e.pointermax = 50;
    e.phases = 10;
    ctx.store.Buttons.push_back(e);
    (void)ctx.store.ButtonCollection.add(static_cast<yx::kit::Long>(ctx.store.Buttons.size() - 1), std::string(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx;
    // The fuzz bytes are written as a preset file under the harness root before any part is built.
    fuzzing::harnessRoot("preset_fuzz", {"c:\\m"});
    const std::string path = "c:\\m\\p.hyp";
    fuzzing::placeInput(path, data, size);
    scenes::testing::ValueContext composed;
    module::ModuleContext& ctx = composed.ctx;
    scenes::ValueParts& parts = composed.values;
    parts.install();
    // All four elements are marked Preset and cover slider, turn, and onoff elements in passive
    // and active state, two of them with function names, so preset lines can reach each kind.
    addElement(ctx, "s1", "slider", "", "Preset");
    addElement(ctx, "dial", "turn", "", "Preset");
    addElement(ctx, "view2", "onoff", "passive", "Preset", "SetViewMatrix");
    addElement(ctx, "active1", "onoff", "active", "Preset", "SetActiveMatrix%&%resetMatrix");
    parts.AktuelleAnsicht = 1;
    parts.LadePresetDatei(path);
    // The loading flag must be cleared even when the load fails; a trap reports it as a crash.
    if (ctx.PresetWirdGeladen) __builtin_trap();
    // Every cell of every step in HyperZellen must hold a value from 0 to 9.
    for (const auto& step : parts.HyperZellen)
        for (const auto& row : step)
            for (yx::kit::Long c : row)
                if (c < 0 || c > 9) __builtin_trap();
    return 0;
}
