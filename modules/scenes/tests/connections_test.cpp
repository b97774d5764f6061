// How the module library's parts are joined: each takes what it needs when it is built, so a
// composition that leaves one out does not compile. A context and its store take their
// hooks; the scenes take the parts built on them, answered by the composition that owns
// them (a set of parts missing one is abstract); the value parts take the special windows.
#include <memory>
#include <string>
#include <type_traits>

#include "modules/scenes/scene_module.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/value_parts.h"

namespace yx::scenes::testing {
namespace {

// A context or a store without its hooks cannot be made at all.
static_assert(!std::is_default_constructible_v<module::ModuleContext>);
static_assert(!std::is_constructible_v<module::ModuleContext, module::ModuleHooks&>);
static_assert(!std::is_constructible_v<skin::SkinStore, skin::HostEvents&, skin::PictureLoader&>);

// Scenes without the parts built on them cannot be made.
static_assert(!std::is_constructible_v<SceneModule, ModuleContext&, FadeLibrary&>);
static_assert(std::is_constructible_v<SceneModule, ModuleContext&, FadeLibrary&, SceneParts&>);

// A composition that answers for every part but one cannot be made either.
struct WithoutValues : SceneParts {
    ScratchSteps& scratch() override;
    ToolSteps& tools() override;
    std::shared_ptr<SpecialWindow> specialWindow(const std::string&) override;
};
struct WithoutScratch : SceneParts {
    ValueSteps& values() override;
    ToolSteps& tools() override;
    std::shared_ptr<SpecialWindow> specialWindow(const std::string&) override;
};
struct WithoutTools : SceneParts {
    ValueSteps& values() override;
    ScratchSteps& scratch() override;
    std::shared_ptr<SpecialWindow> specialWindow(const std::string&) override;
};
struct WithoutSpecialWindows : SceneParts {
    ValueSteps& values() override;
    ScratchSteps& scratch() override;
    ToolSteps& tools() override;
};
static_assert(std::is_abstract_v<WithoutValues>);
static_assert(std::is_abstract_v<WithoutScratch>);
static_assert(std::is_abstract_v<WithoutTools>);
static_assert(std::is_abstract_v<WithoutSpecialWindows>);
static_assert(!std::is_abstract_v<QuietParts>);

// Value parts without the special windows they ask cannot be made.
static_assert(!std::is_constructible_v<ValueParts, ModuleContext&, SceneModule&>);
static_assert(std::is_constructible_v<ValueParts, ModuleContext&, SceneModule&, SpecialAnswers&>);

}  // namespace
}  // namespace yx::scenes::testing
