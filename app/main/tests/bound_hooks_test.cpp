// Owners the program's composition hands their hooks when it builds them refuse an empty one
// at once, naming it: the song's services, the library's dialog callback, the engine's step
// after AInit and the disk menu's window.
#include <gtest/gtest.h>

#include <memory>

#include "app/core/testing/refused_hooks.h"
#include "app/main/engine_binding.h"
#include "app/main/library_binding.h"
#include "app/main/tests/arranger_stand_in.h"
#include "app/main/tests/sample_list_stand_in.h"
#include "app/main/song_tables.h"
#include "app/song/song_model.h"
#include "app/song/testing/complete_services.h"
#include "app/ui/start/testing/recording_context.h"
#include "app/ui/windows/menu_window.h"

namespace yx::app {
namespace {

// Field order matters. k comes first because the tables read its parameter stores and config and
// are adopted (owned) by it, and sampleList is built from tables.context(), so it must follow
// tables.
struct Owners {
    ui::RecordingStartContext k;
    testing::ArrangerStandIn arranger;
    SongTables& tables = *k.adopt(std::make_unique<SongTables>(&k.parameterStores.MixParameter, k.config.ed));
    testing::SampleListStandIn sampleList{tables.context()};
};

// Fills all four members with harmless callables (popup picks nothing with -1, and text echoes its
// key), so each case can empty exactly one of them.
ui::windows::MenuEnvironment fullMenu() {
    ui::windows::MenuEnvironment env;
    env.popup = [](const std::vector<gui::MenuItem>&, gui::Point, int*) { return -1; };
    env.text = [](std::string_view key) { return std::string(key); };
    env.presetstart = [](int16_t) {};
    env.normalPointer = [] {};
    return env;
}

TEST(BoundHooks, EachOwnerRefusesAnEmptyHookByName) {
    using Case = core::testing::RefusalCase<Owners>;
    // Builds a case that starts from complete services, empties the one member through the
    // capture-less lambda converted to a function pointer, and lets requireAll throw with that
    // member's name.
    const auto songWithout = [](void (*empty)(song::SongServices&)) {
        return [empty](Owners&) {
            song::SongServices s = song::testing::completeServices();
            empty(s);
            song::requireAll(s);
        };
    };
    // The same for the menu, where the refusal is expected from MenuWindow's constructor taking
    // the environment.
    const auto menuWithout = [](void (*empty)(ui::windows::MenuEnvironment&)) {
        return [empty](Owners&) {
            ui::windows::MenuEnvironment env = fullMenu();
            empty(env);
            ui::windows::MenuWindow menu(std::move(env));
        };
    };
    // The libraryBinding case passes an empty dialog callback. The two engineBinding cases empty
    // one argument each: the first argument is the step named stopOutputStage and the second is
    // afterAInit.
    const Case cases[] = {
        {"SongServices.textSlot", songWithout([](song::SongServices& s) { s.textSlot = nullptr; })},
        {"SongServices.messageBox", songWithout([](song::SongServices& s) { s.messageBox = nullptr; })},
        {"SongServices.waveLength", songWithout([](song::SongServices& s) { s.waveLength = nullptr; })},
        {"SongServices.openWaveLength",
         songWithout([](song::SongServices& s) { s.openWaveLength = nullptr; })},
        {"SongServices.freeBytes", songWithout([](song::SongServices& s) { s.freeBytes = nullptr; })},
        {"SongServices.mixDelete", songWithout([](song::SongServices& s) { s.mixDelete = nullptr; })},
        {"SongServices.hourglass", songWithout([](song::SongServices& s) { s.hourglass = nullptr; })},
        {"libraryBinding.vbCallBack", [](Owners& o) { libraryBinding(o.k, o.tables, o.sampleList, o.arranger, {}); }},
        {"engineBinding.stopOutputStage", [](Owners&) { engineBinding({}, [] {}); }},
        {"engineBinding.afterAInit", [](Owners&) { engineBinding([] {}, {}); }},
        {"MenuEnvironment.popup", menuWithout([](ui::windows::MenuEnvironment& e) { e.popup = nullptr; })},
        {"MenuEnvironment.text", menuWithout([](ui::windows::MenuEnvironment& e) { e.text = nullptr; })},
        {"MenuEnvironment.presetstart",
         menuWithout([](ui::windows::MenuEnvironment& e) { e.presetstart = nullptr; })},
        {"MenuEnvironment.normalPointer",
         menuWithout([](ui::windows::MenuEnvironment& e) { e.normalPointer = nullptr; })},
    };
    core::testing::expectEachRefusedByName(cases);
}

// With every member there, none of them refuses.
TEST(BoundHooks, CompleteHooksAreTaken) {
    Owners o;
    EXPECT_NO_THROW(song::requireAll(song::testing::completeServices()));
    // A callback of the expected shape (intptr_t in, int32_t out) that always answers 0.
    EXPECT_NO_THROW(libraryBinding(o.k, o.tables, o.sampleList, o.arranger, [](intptr_t) { return int32_t{0}; }));
    EXPECT_NO_THROW(engineBinding([] {}, [] {}));
    // The menu is built and destroyed within the macro, so both its constructor and its destructor
    // must not throw.
    EXPECT_NO_THROW(ui::windows::MenuWindow menu{fullMenu()});
}

}  // namespace
}  // namespace yx::app
