// The library entries of one build of the module library: its class under the build's
// ProgID, its version record, and the one place the build's parts are made and connected.
// The ProgID and the library name are build parameters.
#include <cstdlib>

#include "modules/automation/yaxo_main.h"
#include "modules/scenes/scene_module.h"
#include "modules/scenes/value_parts.h"
#include "modules/scratch/scratch_tool.h"
#include "modules/special/special_windows.h"
#include "modules/voices/voice_tools.h"
#include "platform/com/component.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"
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

namespace {

using namespace yx;
using kit::Long;

// The scratch tool sets its scrollers and level meter through the value parts.
class ScratchValues : public scratchtool::ValueElements {
  public:
    explicit ScratchValues(scenes::ValueParts& values) : values_(values) {}
    void SetzeScrollerWert(const std::string& e, Long v) override { (void)values_.SetzeScrollerWert(e, v); }
    void SetScrollerProzent(const std::string& e, Long v) override { (void)values_.SetScrollerProzent(e, v); }
    void ZeigePegel(Long index, Long promille) override { values_.ZeigePegel(index, promille); }

  private:
    scenes::ValueParts& values_;
};

// The scratch window binds the module's one name display like the other special windows.
class ScratchNames : public scratchtool::NameDisplayBinder {
  public:
    explicit ScratchNames(special::SpecialWindows& windows) : windows_(windows) {}
    void bindNameDisplay(const std::string& related) override { windows_.bindNameDisplay(related); }

  private:
    special::SpecialWindows& windows_;
};

// The sound tools draw with the linked scratch library, run the linked Vocoder library, host
// the speech and dialog controls and read their scrollers as the value parts read them
// (either orientation).
voices::VoiceToolParts voiceParts(scenes::ValueParts& values) {
    voices::VoiceToolParts parts;
    parts.drawing = &voices::linkedWaveDrawing();
    parts.vocoder = &voices::linkedVocoder();
    parts.robot = voices::hostedRobotVoiceParts();
    parts.scrollerPercent = [&values](const std::string& name, Long& promille) {
        return values.GetScrollerProzent(name, promille);
    };
    return parts;
}

// Everything this build is made of, each part given what it needs as it is built. The
// scenes and the value parts are the hooks of the context and of its store, so they come
// first (with the special windows the value parts ask), bound by reference to the context
// built right after them; their constructors only keep the references. The scenes reach
// the parts built on them through this composition, which answers for every one of them
// once it is whole.
class ModuleLibrary final : private scenes::SceneParts {
  public:
    ModuleLibrary() {
        ctx.title = YX_MODULE_NAME;  // message boxes of this build carry its name
        windows.install();
        valueParts.install();
        scratchTool.install();
        // Every class member that hands over to a part has its part in this build.
        std::string members;
        for (const std::string& m : ctx.registry.membersWithoutHandler()) members += (members.empty() ? "" : ", ") + m;
        if (!members.empty()) kit::stopIncomplete(std::string(YX_MODULE_NAME) + ": class members without a part: " + members);
    }
    ~ModuleLibrary() {
        // The stored object goes while every part it may call still exists.
        ctx.ModulInstanz.reset();
    }
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    scenes::SceneModule scenes{ctx, scenes::linkedFade(), *this};
    special::SpecialWindows windows{scenes, special::hostedEqualiser()};
    scenes::ValueParts valueParts{ctx, scenes, windows};
    module::ModuleContext ctx{scenes, valueParts};
    ScratchValues scratchValues{valueParts};
    ScratchNames scratchNames{windows};
    scratchtool::ScratchTool scratchTool{ctx, scenes, scratchValues, scratchNames, scratchtool::loadedLibraries()};
    voices::VoiceTools voiceTools{scenes, voiceParts(valueParts)};

  private:
    scenes::ValueSteps& values() override { return valueParts; }
    scenes::ScratchSteps& scratch() override { return scratchTool; }
    scenes::ToolSteps& tools() override { return voiceTools; }
    // Each special sub-type is made by the one part that owns it.
    std::shared_ptr<scenes::SpecialWindow> specialWindow(const std::string& subtyp) override {
        if (auto w = windows.specialWindow(subtyp)) return w;
        if (auto w = scratchTool.specialWindow(subtyp)) return w;
        return voiceTools.specialWindow(subtyp);
    }
};

ModuleLibrary& library() {
    static ModuleLibrary composed;
    return composed;
}

}  // namespace

namespace yx::module {

ModuleContext& libraryContext() { return library().ctx; }

Yaxo_main::Yaxo_main() : Yaxo_main(libraryContext()) {}

}  // namespace yx::module
