// The special windows, each against a plain reference in the same run (ratio_to_reference,
// target <= 3 for both):
// - the sample list's FillList of a 5000-entry list file (reading, parsing the fields,
//   filling the list box and selecting the remembered entry), against the same file read
//   with kit::TextInput into a vector of strings;
// - a band move's round trip on the equaliser view over the real equaliser control (the
//   control's band set as the user's move leaves it, then its SliderChanged: the ten bands
//   read by dispatch id, the value string stored, the persistence, the events to the host
//   and the bands written back), against one event to an empty handler plus ten band sets
//   by dispatch id on the same control.
// A fresh root under the temporary folder, a headless screen, the module context with its
// scene module and a fake host form, as the module's tests set them up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_context.h"
#include "modules/special/special_windows.h"
#include "modules/voices/testing/voice_fakes.h"
#include "platform/com/classes.h"
#include "platform/gui/headless.h"
#include "platform/kit/text_input.h"
#include "bench/gui/bench_root.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"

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
    // The scenes, the special windows and the value parts come first, bound to the context
    // whose hooks the scenes and value parts are.
    scenes::testing::QuietParts quiet;
    scenes::SceneModule scenes{ctx, scenes::linkedFade(), quiet};
    special::SpecialWindows windows;
    scenes::ValueParts values{ctx, scenes, windows};
    module::ModuleContext ctx{scenes, values};
    scenes::SceneWindow sceneWindow{scenes};
    com::Ref<module::testing::FakeHostForm> form = com::makeRef<module::testing::FakeHostForm>();
    com::Ref<module::Yaxo_main> obj;
    gui::HWND scene = 0;

    explicit Stage(special::EqualiserFactory equaliser = quietEqualiser()) : windows(scenes, std::move(equaliser)) {
        yx::bench::useTempRoot("yx-specialbench");
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 960);
        sys::createFolderTree(kModuleFolder);
        values.install();
        windows.install();
        quiet.valueSteps = &values;
        quiet.windows = [this](const std::string& subtyp) { return windows.specialWindow(subtyp); };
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
    }
    static special::EqualiserFactory quietEqualiser() {
        return [](gui::HWND, special::EqualiserEvents) { return std::make_unique<QuietEqualiser>(); };
    }
    // The window of a special element in a slot of its own, initialised and started, as the
    // scene paint makes it.
    void show(const std::string& name) {
        skin::SkinElement& e = element(name);
        auto w = scenes.specialWindow(e.subtyp);
        scenes.SpezialFenster.push_back(w);
        e.specialindex = static_cast<Long>(scenes.SpezialFenster.size() - 1);
        w->init(sceneWindow, scene, name);
        w->Start();
    }
    ~Stage() {
        scenes.SpezialFenster.assign(1, nullptr);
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
    voices::testing::addElement(s.ctx.store, "YX_SAMPLELIST", "Yx_Samplelist", 20, 30, 200, 300, {{"fontsize", "12"}})
        .persistent = "Global";
    for (const char* c : {"MELLOW", "ACID", "BASS", "XTRA"}) voices::testing::addElement(s.ctx.store, c, "onoff", 0, 0, 10, 10);
    s.show("YX_SAMPLELIST");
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

#ifdef YX_EQUALIZER_LIBRARY
// The built equaliser library as an installation places it: copied into the program folder
// and registered, so that the view creates it by its ProgID; empty when that worked.
std::string registerEqualiser() {
    for (const std::string& f : {sys::programFolder(), sys::systemFolder(), std::string("c:\\registry")})
        sys::createFolderTree(f);
    sys::regReload();
    com::setComponentFolders({sys::programFolder(), sys::systemFolder()});
    const std::string folder = sys::toNative(sys::programFolder()).value_or("");
    std::error_code ec;
    std::filesystem::copy_file(YX_EQUALIZER_LIBRARY, std::filesystem::path(folder) / "libYx_equalizer.so",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return "the equaliser library cannot be copied: " + ec.message();
    const kit::Status s = com::registerLibrary(sys::programFolder() + "Yx_equalizer.ocx");
    return s.isOk() ? std::string() : "the equaliser library cannot be registered: " + std::string(s.reason());
}

void BM_BandMoveRatio(benchmark::State& state) {
    special::EqualiserCalls* control = nullptr;
    special::EqualiserEvents events;
    Stage s([&](gui::HWND w, special::EqualiserEvents ev) {
        events = ev;
        auto c = special::hostedEqualiser()(w, std::move(ev));
        control = c.get();
        return c;
    });
    // Once a process: the library stays loaded, and its file is never written over.
    static const std::string why = registerEqualiser();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<std::pair<std::string, std::string>> bands;
    for (int i = 0; i < 10; ++i) bands.emplace_back("value" + std::to_string(i), "500");
    voices::testing::addElement(s.ctx.store, "YX_EQUILIZER", "Yx_Equilizer", 40, 50, 200, 100, bands).persistent = "Global";
    for (const char* b : {"EQ4", "EQ5", "Equalizer"}) voices::testing::addElement(s.ctx.store, b, "onoff", 0, 0, 10, 10);
    s.element("EQ4").state = "active";  // the move fills user slot u1 too
    s.show("YX_EQUILIZER");
    if (!control || !events.sliderChanged) {
        state.SkipWithError("the view made no equaliser control");
        return;
    }
    const std::function<void()> emptyHandler = [] {};
    int moves = 0;
    bench::runWithReference(
        state,
        [&] {
            control->setBand(3, ++moves % 2 ? 0.75f : 0.25f);
            events.sliderChanged();
        },
        [&] {
            emptyHandler();
            for (int16_t b = 0; b < 10; ++b) control->setBand(b, 0.5f);
        });
}
BENCHMARK(BM_BandMoveRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
