// The library entries of one build of the module library: its class under the build's
// ProgID, and its version record. The ProgID and the library name are build parameters.
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/scene_module.h"
#include "modules/scenes/value_parts.h"
#ifdef YX_WITH_SCRATCH_TOOL
#include "modules/scratch/scratch_tool.h"
#endif
#ifdef YX_MODULE_VOICES
#include "modules/voices/voice_tools.h"
#endif
#ifdef YX_MODULE_SPECIAL
#include "modules/special/special_windows.h"
#endif
#include "platform/com/component.h"
#include "platform/sys/version.h"

#ifndef YX_MODULE_NAME
#error "YX_MODULE_NAME names the build (for example Yaxo_m01)"
#endif

YX_COM_CLASS(yx::module::Yaxo_main, {.progId = YX_MODULE_NAME ".Yaxo_main",
                                     .name = "Yaxo_main",
                                     .description = YX_MODULE_NAME ".Yaxo_main",
                                     .typeLibName = YX_MODULE_NAME});
YX_COM_LIBRARY();
YX_VERSION_RECORD(yx::module::kVersionMajor, yx::module::kVersionMinor, 0, yx::module::kVersionRevision);

// Message boxes of this build carry its name as their title.
[[maybe_unused]] static const bool yx_module_titled = (yx::module::libraryContext().title = YX_MODULE_NAME, true);

// This build's scenes serve its context from the start.
[[maybe_unused]] static const bool yx_module_scenes = (yx::scenes::libraryScenes(), true);

#ifdef YX_WITH_SCRATCH_TOOL
// The scratch tool's members, command rows, window and scene steps, over the scenes.
[[maybe_unused]] static const bool yx_module_scratch = (yx::scratchtool::libraryScratchTool(), true);
#endif
#ifdef YX_MODULE_VOICES
// The wave views, the vocoder and the robot voice serve this build's scenes.
[[maybe_unused]] static const bool yx_module_voices = (yx::voices::libraryVoiceTools(), true);
#endif

// The sliders, scrollers, step matrix and preset files serve this build's scenes, over the
// tools' scene steps; the scratch tool sets its scrollers and level meter through them.
[[maybe_unused]] static const bool yx_module_values = (yx::scenes::libraryValueParts(), true);
#ifdef YX_WITH_SCRATCH_TOOL
namespace {
class ScratchValues : public yx::scratchtool::ValueElements {
  public:
    void SetzeScrollerWert(const std::string& e, yx::kit::Long v) override {
        (void)yx::scenes::libraryValueParts().SetzeScrollerWert(e, v);
    }
    void SetScrollerProzent(const std::string& e, yx::kit::Long v) override {
        (void)yx::scenes::libraryValueParts().SetScrollerProzent(e, v);
    }
    void ZeigePegel(yx::kit::Long index, yx::kit::Long promille) override {
        yx::scenes::libraryValueParts().ZeigePegel(index, promille);
    }
};
ScratchValues scratchValues;
[[maybe_unused]] const bool yx_module_scratch_values =
    (yx::scratchtool::libraryScratchTool().setValueElements(&scratchValues), true);
}  // namespace
#endif
#ifdef YX_MODULE_SPECIAL
// The equaliser view, the text fields and the sample list serve this build's scenes.
[[maybe_unused]] static const bool yx_module_special = (yx::special::librarySpecialWindows(), true);
#endif
#if defined(YX_MODULE_SPECIAL) && defined(YX_WITH_SCRATCH_TOOL)
// The scratch window binds the module's one name display like the other special windows.
[[maybe_unused]] static const bool yx_module_scratch_name = (yx::scratchtool::libraryScratchTool().setNameDisplay(
    [](const std::string& related) { yx::special::librarySpecialWindows().bindNameDisplay(related); }), true);
#endif
