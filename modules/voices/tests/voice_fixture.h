// A fresh root, a headless screen, a virtual clock, a module context with a scene module as
// its hooks and the fake host form, a plain window standing in for the scene window, and
// wave views placed on elements as the scene paint places them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/voices/testing/voice_fakes.h"
#include "modules/voices/voice_tools.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::voices::testing {

inline constexpr const char* kVoiceModuleFolder = "c:\\Yaxo\\Yaxo\\Module";

class VoiceFixture : public sys::testing::TestRootFixture {
  protected:
    VoiceFixture() {
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 960);
        sys::createFolderTree(kVoiceModuleFolder);
        showTools(nullptr);
        obj_ = module::testing::hostedObject(ctx_, kVoiceModuleFolder, form_);
        gui::CreateParams p;
        p.rect = {0, 0, 800, 600};
        p.style = gui::WS_VISIBLE;
        scene_ = gui::createWindow(p);
    }
    ~VoiceFixture() override {
        scenes_.SpezialFenster.assign(1, nullptr);
        ctx_.ModulInstanz.reset();
        obj_.reset();
        gui::shutdown();
        gui::clearQuit();
    }

    // The scenes' parts: quiet ones, with `tools` (its steps and wave views) when given.
    void showTools(VoiceTools* tools) {
        quiet_.toolSteps = &quiet_.quietTools;
        quiet_.windows = [](const std::string&) { return std::shared_ptr<scenes::SpecialWindow>(); };
        if (tools) {
            quiet_.toolSteps = tools;
            quiet_.windows = [tools](const std::string& subtyp) { return tools->specialWindow(subtyp); };
        }
    }
    // The view of a "Yx_WaveShow" element, in a slot of its own, initialised and started.
    WaveView& showView(const std::string& name, WaveDrawing& drawing) {
        auto v = std::make_shared<WaveView>(scenes_, drawing);
        scenes_.SpezialFenster.push_back(v);
        const Long* i = ctx_.store.ButtonCollection.item(name);
        ctx_.store.Buttons[static_cast<std::size_t>(*i)].specialindex = static_cast<Long>(scenes_.SpezialFenster.size() - 1);
        v->init(sceneWindow_, scene_, name);
        v->Start();
        return *v;
    }
    skin::SkinElement& element(const std::string& name) {
        return ctx_.store.Buttons[static_cast<std::size_t>(*ctx_.store.ButtonCollection.item(name))];
    }
    std::vector<std::string> events() const { return form_->events; }

    sys::VirtualClock clock_{100000};
    CallLog log_;
    FakeWaveDrawing fake_{log_};  // outlives the views
    scenes::testing::QuietParts quiet_;
    // The store's scene steps go nowhere (no value parts here).
    skin::testing::QuietSceneHooks storeHooks_;
    // The scenes are the context's hooks: built first, bound to the context built next.
    scenes::SceneModule scenes_{ctx_, scenes::linkedFade(), quiet_};
    module::ModuleContext ctx_{scenes_, storeHooks_};
    scenes::SceneWindow sceneWindow_{scenes_};
    com::Ref<module::testing::FakeHostForm> form_ = com::makeRef<module::testing::FakeHostForm>();
    com::Ref<module::Yaxo_main> obj_;
    gui::HWND scene_ = 0;
};

}  // namespace yx::voices::testing
