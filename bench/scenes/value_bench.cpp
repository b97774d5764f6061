// Each reports ratio_to_reference (bench/gui/bench_ratio.h):
//   BM_SliderTickRatio, BM_ScrollerTickRatio, BM_MatrixTickRatio
//                        one tick of a held slider, scroller head or matrix drag that moves
//                        (ZieheRegler, ZieheScroller, MatrixZiehen) with its report to a fake
//                        host form through the class object, against the report alone: one
//                        bare call of the same form's EventFunction by its id (target <= 3);
//   BM_StepDisplayTickRatio
//                        one AktualisiereTaktleiste tick without a step change, against one
//                        case-insensitive std::unordered_map lookup of "loop" among the
//                        scene's element names plus the position arithmetic (target <= 2);
//   BM_MatrixZuStringRatio
//                        MatrixZuString (1600 characters), against a plain loop writing the
//                        same cells as digits into a preallocated buffer (target <= 2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <unordered_map>

#include "bench/gui/bench_ratio.h"
#include "modules/automation/testing/recording_hooks.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_context.h"
#include "modules/scenes/value_parts.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"

namespace {

using namespace yx;
using kit::Long;

// A context with the scenes, the value parts and a class object reporting to a fake form;
// no scene window, so a moving tick costs its arithmetic and its report.
struct Stage {
    scenes::testing::ValueContext composed;
    module::ModuleContext& ctx = composed.ctx;
    scenes::SceneModule& scenes = composed.scenes;
    scenes::ValueParts& parts = composed.values;
    com::Ref<module::testing::FakeHostForm> form = com::makeRef<module::testing::FakeHostForm>();
    com::Ref<module::Yaxo_main> obj;

    // The form's EventFunction, looked up once as the module library does.
    com::DispId formEventId = com::kDispIdUnknown;
    Stage() {
        (void)form->idOfName("EventFunction", formEventId);
        gui::initialize(gui::BackendKind::Headless);
        parts.install();
        obj = module::testing::hostedObject(ctx, "c:\\m", form);
        form->onEvent = [this](std::string&, std::string&, std::string&) {
            if (form->events.size() > 64) form->events.clear();
        };
    }
    ~Stage() {
        ctx.ModulInstanz.reset();
        obj.reset();
        gui::shutdown();
    }
    Long add(skin::SkinElement e) {
        ctx.store.Buttons.push_back(std::move(e));
        const auto i = static_cast<Long>(ctx.store.Buttons.size() - 1);
        (void)ctx.store.ButtonCollection.add(i, ctx.store.Buttons.back().name);
        return i;
    }
    void reportAlone(const char* word) {
        std::string b = "YaxoBefehl", v1 = word, v2 = "1";
        com::Value args[3] = {com::Value(b), com::Value(v1), com::Value(v2)};
        (void)form->invoke(formEventId, com::Method, std::span<com::Value>(args, 3), nullptr);
    }
};

void BM_SliderTickRatio(benchmark::State& state) {
    Stage s;
    skin::SkinElement e;
    e.name = "s1";
    e.subtyp = "slider";
    e.orientation = "horizontal";
    e.width = 400;
    e.height = 20;
    e.max = 100;
    e.pointermin = 10;
    e.pointermax = 390;
    e.pointerwidth = 10;
    e.phases = 20;
    e.pointerposition = 100;
    const Long i = s.add(e);
    float x = 150;
    s.ctx.store.Buttons[static_cast<std::size_t>(i)].pressposition = x;
    yx::bench::runWithReference(
        state,
        [&] {
            x = x == 150 ? 160 : 150;  // back and forth: every tick moves
            s.scenes.LetzteMausX = x;
            s.parts.ZieheRegler(i);
        },
        [&] { s.reportAlone("SliderChanged"); });
}
BENCHMARK(BM_SliderTickRatio)->UseManualTime();

void BM_ScrollerTickRatio(benchmark::State& state) {
    Stage s;
    skin::SkinElement e;
    e.name = "sc";
    e.subtyp = "scroller";
    e.orientation = "horizontal";
    e.width = 400;
    e.height = 16;
    e.pointerwidth = 20;
    e.pointermin = 10;
    e.pointermax = 390;
    e.startwert = 100;
    const Long i = s.add(e);
    s.ctx.store.Buttons[static_cast<std::size_t>(i)].pressposition = 100;
    float x = 150;
    yx::bench::runWithReference(
        state,
        [&] {
            x = x == 150 ? 160 : 150;
            s.scenes.LetzteMausX = x;
            s.parts.ZieheScroller(i);
        },
        [&] { s.reportAlone("ScrollerChanged"); });
}
BENCHMARK(BM_ScrollerTickRatio)->UseManualTime();

// The grid "Hyperfeld": cells of 20 x 10 from 100/50.
Long addGrid(Stage& s) {
    skin::SkinElement e;
    e.name = "Hyperfeld";
    e.subtyp = "matrix";
    e.left = 90;
    e.top = 40;
    for (auto [key, value] : {std::pair{"matrixleft", "100"}, {"matrixtop", "50"}, {"matrixwidth", "320"},
                              {"matrixheight", "250"}}) {
        const Long k = e.values.addColumn();
        e.values.cell(1, k) = key;
        e.values.cell(2, k) = value;
    }
    const Long i = s.add(e);
    for (const char* n : {"loop", "cut", "play"}) {
        skin::SkinElement b;
        b.name = n;
        b.state = "passive";
        s.add(b);
    }
    s.parts.LeseMatrixGeometrie("Hyperfeld");
    s.parts.AktuelleAnsicht = 1;
    return i;
}

void BM_MatrixTickRatio(benchmark::State& state) {
    Stage s;
    const Long i = addGrid(s);
    s.parts.Zeichenmodus = 1;
    Long row = 0;
    yx::bench::runWithReference(
        state,
        [&] {
            row = row == 3 ? 7 : 3;  // the column's cell moves every tick
            s.scenes.LetzteMausX = 115;
            s.scenes.LetzteMausY = static_cast<float>(55 + 10 * row);
            s.parts.MatrixZiehen(i);
        },
        [&] { s.reportAlone("Matrix\xE4nderung"); });
}
BENCHMARK(BM_MatrixTickRatio)->UseManualTime();

void BM_StepDisplayTickRatio(benchmark::State& state) {
    Stage s;
    addGrid(s);
    for (int k = 0; k < 120; ++k) {
        skin::SkinElement b;
        b.name = "element" + std::to_string(k);
        s.add(b);
    }
    s.parts.AnsichtAktiv = {0, 1, 1, 0, 0};
    s.parts.LetzterSchritt = -1;
    s.ctx.Spielzeit = s.ctx.VorigeSpielzeit = 500;
    s.parts.AktualisiereTaktleiste();  // the position is shown; later ticks find no change
    struct Fold {
        std::size_t operator()(const std::string& k) const { return std::hash<std::string>()(kit::lcase(k)); }
    };
    struct Same {
        bool operator()(const std::string& a, const std::string& b) const { return kit::equalText(a, b); }
    };
    std::unordered_map<std::string, Long, Fold, Same> names;
    for (std::size_t k = 1; k < s.ctx.store.Buttons.size(); ++k) names.emplace(s.ctx.store.Buttons[k].name, static_cast<Long>(k));
    const std::string loop = "loop";
    Long sink = 0;
    yx::bench::runWithReference(
        state, [&] { s.parts.AktualisiereTaktleiste(); },
        [&] {
            auto it = names.find(loop);
            const Long a = 2;
            const Long pos = static_cast<Long>(std::fmod(std::floor(s.ctx.Spielzeit / scenes::ValueParts::kSchrittdauer), 16.0 * a)) + 1;
            sink += pos + (it != names.end() ? it->second : 0);
            benchmark::DoNotOptimize(sink);
        });
}
BENCHMARK(BM_StepDisplayTickRatio)->UseManualTime();

void BM_MatrixZuStringRatio(benchmark::State& state) {
    scenes::ValueParts::Cells cells{};
    for (int st = 0; st < 16; ++st) cells[st][st % 25][1 + st % 4] = 1;
    std::string target;
    std::string buffer(1600, ' ');
    yx::bench::runWithReference(
        state,
        [&] {
            scenes::ValueParts::MatrixZuString(cells, target);
            benchmark::DoNotOptimize(target.data());
        },
        [&] {
            std::size_t k = 0;
            for (int st = 0; st < 16; ++st)
                for (int r = 0; r < 25; ++r)
                    for (int v = 1; v <= 4; ++v) buffer[k++] = static_cast<char>('0' + cells[st][r][v]);
            benchmark::DoNotOptimize(buffer.data());
        });
}
BENCHMARK(BM_MatrixZuStringRatio)->UseManualTime();

}  // namespace
