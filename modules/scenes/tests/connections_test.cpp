// How the module library's parts are joined: a context and its store take their hooks when
// they are built, so a composition without them does not compile; a scene module takes the
// parts built on it all at once and refuses a set with one missing, naming it; a scene module
// or value parts used before they are connected end the process naming what is missing, so a
// composition that forgets a part never runs on with a step that silently does nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "modules/automation/yaxo_main.h"
#include "modules/scenes/scene_module.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_context.h"
#include "modules/scenes/value_parts.h"
#include "platform/gui/headless.h"

namespace yx::scenes::testing {
namespace {

// A context or a store without its hooks cannot be made at all.
static_assert(!std::is_default_constructible_v<module::ModuleContext>);
static_assert(!std::is_constructible_v<module::ModuleContext, module::ModuleHooks&>);
static_assert(!std::is_constructible_v<skin::SkinStore, skin::HostEvents&, skin::PictureLoader&>);

TEST(SceneConnections, ASetWithAPartMissingIsRefusedNamingIt) {
    struct Case {
        const char* refusal;
        std::function<void(SceneParts&)> leaveOut;
    } cases[] = {
        {"SceneModule: missing values", [](SceneParts& p) { p.values = nullptr; }},
        {"SceneModule: missing scratch", [](SceneParts& p) { p.scratch = nullptr; }},
        {"SceneModule: missing tools", [](SceneParts& p) { p.tools = nullptr; }},
        {"SceneModule: missing specialWindows", [](SceneParts& p) { p.specialWindows = nullptr; }},
        {"SceneModule: missing values, scratch, tools, specialWindows", [](SceneParts& p) { p = SceneParts{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        SceneContext composed;
        SceneModule& scenes = composed.scenes;
        QuietParts quiet;
        SceneParts parts = quiet.parts();
        c.leaveOut(parts);
        EXPECT_EQ(scenes.connect(parts), c.refusal);
        EXPECT_EQ(scenes.connect(quiet.parts()), "") << "a whole set is taken";
    }
}

using ConnectionsDeathTest = ::testing::Test;

TEST_F(ConnectionsDeathTest, APartUsedBeforeItIsConnectedEndsTheProcessNamingWhatIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gui::initialize(gui::BackendKind::Headless);
    struct Case {
        const char* message;
        std::function<void()> use;
    } cases[] = {
        // Scenes whose parts were refused, at their first tick.
        {"SceneModule.toolSteps is not connected",
         [] {
             SceneContext composed;
             (void)composed.scenes.connect(SceneParts{});
             composed.scenes.SzenenTick();
         }},
        // Value parts without special windows, when a preset stores the equaliser element.
        {"ValueParts.specialWindows is not connected",
         [] {
             ValueContext composed;
             composed.values.install();
             (void)composed.ctx.store.sceneHooks().EQWerteZuString(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_DEATH(c.use(), c.message);
    }
    gui::shutdown();
}

}  // namespace
}  // namespace yx::scenes::testing
