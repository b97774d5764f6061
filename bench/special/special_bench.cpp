// The sample list's FillList of a 5000-entry list file (reading, parsing the fields, filling
// the list box and selecting the remembered entry), against the same file read with
// kit::TextInput into a vector of strings (ratio_to_reference, target <= 3). A fresh root
// under the temporary folder, a headless screen, the module context with its scene module
// and a fake host form, as the module's tests set them up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/special/special_windows.h"
#include "modules/voices/testing/voice_fakes.h"
#include "platform/gui/headless.h"
#include "platform/kit/text_input.h"
#include "bench/gui/bench_root.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;
using kit::Long;

constexpr const char* kModuleFolder = "c:\\Yaxo\\Yaxo\\Module";
constexpr int kEntries = 5000;


// The equaliser control is not used here; the factory still needs one.
class QuietEqualiser : public special::EqualiserCalls {
  public:
    void setBand(int16_t, float) override {}
    float band(int16_t) override { return 0.5f; }
    void setColors(int32_t, int32_t, int32_t, int32_t) override {}
    void prepareColors() override {}
    void place(const com::Bounds&, bool) override {}
};

struct Stage {
    module::ModuleContext ctx;
    scenes::SceneModule scenes{ctx};
    scenes::ValueParts values{ctx, scenes};
    scenes::SceneWindow sceneWindow{scenes};
    com::Ref<module::testing::FakeHostForm> form = com::makeRef<module::testing::FakeHostForm>();
    com::Ref<module::Yaxo_main> obj;
    gui::HWND scene = 0;
    std::unique_ptr<special::SpecialWindows> windows;

    Stage() {
        yx::bench::useTempRoot("yx-specialbench");
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 960);
        sys::createFolderTree(kModuleFolder);
        ctx.setHooks(&scenes);
        values.install();
        obj = module::testing::hostedObject(ctx, kModuleFolder, form);
        ctx.store.AppPfad = kModuleFolder;
        ctx.ModusWort = "HYPER";
        form->onEvent = [this](std::string&, std::string&, std::string&) {
            if (form->events.size() > 64) form->events.clear();
        };
        gui::CreateParams p;
        p.rect = {0, 0, 800, 600};
        p.style = gui::WS_VISIBLE;
        scene = gui::createWindow(p);
        windows = std::make_unique<special::SpecialWindows>(
            values, [](gui::HWND, special::EqualiserEvents) { return std::make_unique<QuietEqualiser>(); });
        voices::testing::addElement(ctx.store, "YX_SAMPLELIST", "Yx_Samplelist", 20, 30, 200, 300,
                                    {{"fontsize", "12"}})
            .persistent = "Global";
        for (const char* c : {"MELLOW", "ACID", "BASS", "XTRA"})
            voices::testing::addElement(ctx.store, c, "onoff", 0, 0, 10, 10);
        skin::SkinElement& list = element("YX_SAMPLELIST");
        auto w = scenes.specialWindowFactory()(list.subtyp);
        scenes.SpezialFenster.push_back(w);
        list.specialindex = static_cast<Long>(scenes.SpezialFenster.size() - 1);
        w->init(sceneWindow, scene, "YX_SAMPLELIST");
        w->Start();
    }
    ~Stage() {
        scenes.SpezialFenster.assign(1, nullptr);
        windows.reset();
        ctx.ModulInstanz.reset();
        obj.reset();
        gui::shutdown();
        gui::clearQuit();
    }
    skin::SkinElement& element(const std::string& name) {
        return ctx.store.Buttons[static_cast<std::size_t>(*ctx.store.ButtonCollection.item(name))];
    }
    void command(const std::string& word, const std::string& v) {
        std::string w = word;
        module::BefehlAusfuehren(ctx, w, v);
    }
};

void BM_FillListRatio(benchmark::State& state) {
    Stage s;
    // Names as a sample list holds them, some quoted with a comma inside.
    std::string bytes;
    for (int i = 0; i < kEntries; ++i)
        bytes += i % 10 == 3 ? "\"Pad " + std::to_string(i) + ", soft\"\r\n" : "Mellow loop " + std::to_string(i) + "\r\n";
    const std::string file = std::string(kModuleFolder) + "\\tliste1.txt";
    if (!sys::writeFileAtomic(file, bytes.data(), bytes.size())) {
        state.SkipWithError("cannot write the list file");
        return;
    }
    // The remembered entry is selected after every fill.
    s.command("FillList", "mellow");
    std::vector<std::string> plain;
    bench::runWithReference(
        state, [&] { s.command("FillList", "mellow"); },
        [&] {
            plain.clear();
            if (auto b = sys::readWholeFile(file)) {
                kit::TextInput in(std::string(b->begin(), b->end()));
                std::string line;
                while (!in.atEnd() && in.lineInput(line).isOk()) plain.push_back(line);
            }
            benchmark::DoNotOptimize(plain.data());
        });
    state.counters["entries"] = static_cast<double>(plain.size());
    const auto* list = dynamic_cast<const special::SampleList*>(
        s.scenes.SpezialFenster[static_cast<std::size_t>(s.element("YX_SAMPLELIST").specialindex)].get());
    state.counters["list_entries"] = list ? static_cast<double>(list->listCount()) : -1;
}
BENCHMARK(BM_FillListRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
