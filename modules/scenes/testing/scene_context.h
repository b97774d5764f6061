// Test support: a module context with its scenes, built in the order every composition of
// the library needs. The scenes (and value parts) are the context's hooks, so they come
// first, bound to the context that is built right after them.
#pragma once
#include "modules/automation/module_context.h"
#include "modules/scenes/scene_module.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/value_parts.h"
#include "modules/skin/testing/quiet_seams.h"

namespace yx::scenes::testing {

// Scenes with quiet parts and without value parts: the store's scene steps go nowhere.
struct SceneContext {
    QuietParts parts;
    skin::testing::QuietSceneHooks storeHooks;
    SceneModule scenes{ctx, linkedFade(), parts};
    module::ModuleContext ctx{scenes, storeHooks};
};

// Scenes and the value parts (their value steps and the store's scene hooks), which ask
// special windows that have no windows.
struct ValueContext {
    ValueContext() { parts.valueSteps = &values; }
    QuietParts parts;
    FakeSpecialAnswers special;
    SceneModule scenes{ctx, linkedFade(), parts};
    ValueParts values{ctx, scenes, special};
    module::ModuleContext ctx{scenes, values};
};

}  // namespace yx::scenes::testing
