// A fresh root, a headless screen, a virtual clock, a module context with the scenes as
// its hooks and the scratch tool installed over recording libraries, a class object with
// the fake host form, and a fixture scene of our own: one loaded scene window of 800 x 600
// with the scratch scene's elements.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/scene_module.h"
#include "modules/scratch/scratch_tool.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scratch/testing/scratch_fakes.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::scratchtool::testing {

inline constexpr const char* kScratchModuleFolder = "c:\\Yaxo\\Module";

class ScratchFixture : public sys::testing::TestRootFixture {
  protected:
    // With `next`, the recording libraries hand every call on to it; without a virtual
    // clock the system clock runs (for the outside libraries' own threads).
    explicit ScratchFixture(ScratchLibraries* next = nullptr, bool virtualClock = true)
        : lib_(new RecordingLibraries(log_, next)) {
        if (virtualClock) clock_.emplace(10000);
        gui::initialize(gui::BackendKind::Headless);
        sys::createFolderTree(kScratchModuleFolder);
        tool_ = std::make_unique<ScratchTool>(ctx_, scenes_, values_, names_, std::unique_ptr<ScratchLibraries>(lib_));
        tool_->install();
        quiet_.scratchSteps = tool_.get();
        quiet_.windows = [this](const std::string& subtyp) { return tool_->specialWindow(subtyp); };
        obj_ = module::testing::hostedObject(ctx_, kScratchModuleFolder, form_);
        ctx_.ModusWort = "SCRATCH";
        // The fixture scene.
        scenes_.AktuelleForm = std::make_shared<scenes::SceneWindow>(scenes_);
        scenes_.AktuelleForm->load();
        gui::moveWindow(scene(), 0, 0, 800, 600);
        gui::showWindow(scene(), gui::SW_SHOW);
        addElement("YX_SCRATCH", 100, 50, 201, 120);
        addElement("TURNTABLECENTER_L", 10, 300, 100, 100);
        addElement("TURNTABLECENTER_R", 400, 300, 100, 100);
        addElement("table_arm_L", 10, 420, 20, 60, "passive");
        addElement("table_arm_R", 400, 420, 20, 60, "passive");
        addElement("scratch_live", 500, 500, 40, 20, "passive");
        addElement("scratch_rec", 550, 500, 40, 20, "passive");
        addElement("scratch_play", 600, 500, 40, 20, "passive");
        addElement("scratch_save", 650, 500, 40, 20, "passive");
        addElement("scratch_stift", 700, 500, 40, 20, "passive");
        addScroller("FADER_SCROLLER", 200, 20, 100, false);
        addScroller("SAMPLEVOL_SCROLLER", 200, 20, 10, true);   // 1000 per mille
        addScroller("MOUSESPEED_SCROLLER", 200, 20, 10, true);  // 100: speed 1000
        addElement("SCRATCH_PEGEL_METER", 300, 20, 20, 100);
        addElement("OTHER", 0, 0, 10, 10);
        log_.clear();
    }
    ~ScratchFixture() override {
        tool_.reset();
        scenes_.AktuelleForm.reset();
        ctx_.ModulInstanz.reset();
        obj_.reset();
        gui::shutdown();
        gui::clearQuit();
    }

    Long addElement(const std::string& name, Long left, Long top, Long width, Long height,
                    const std::string& state = "") {
        skin::SkinElement e;
        e.name = name;
        e.left = left;
        e.top = top;
        e.width = width;
        e.height = height;
        e.state = state;
        e.values.reset();
        ctx_.store.Buttons.push_back(e);
        const auto i = static_cast<Long>(ctx_.store.Buttons.size() - 1);
        (void)ctx_.store.ButtonCollection.add(i, name);
        return i;
    }
    void addScroller(const std::string& name, Long length, Long head, Long startwert, bool vertical) {
        Long i = addElement(name, 0, 0, vertical ? 20 : length, vertical ? length : 20);
        skin::SkinElement& e = ctx_.store.Buttons[static_cast<std::size_t>(i)];
        (vertical ? e.pointerheight : e.pointerwidth) = head;
        e.startwert = startwert;
    }
    skin::SkinElement& element(const std::string& name) {
        return ctx_.store.Buttons[static_cast<std::size_t>(*ctx_.store.ButtonCollection.item(name))];
    }
    void setValue(const std::string& name, const std::string& key, const std::string& value) {
        skin::SkinElement& e = element(name);
        const Long c = e.values.addColumn();
        e.values.cell(1, c) = key;
        e.values.cell(2, c) = value;
    }
    gui::HWND scene() { return scenes_.AktuelleForm->hwnd(); }
    yx_Scratch& window() { return tool_->window(); }
    Turntables& tables() { return tool_->turntables(); }
    // The scratch window made and started for the YX_SCRATCH element, as a scene paint does.
    yx_Scratch& startWindow() {
        window().init(*scenes_.AktuelleForm, scene(), "YX_SCRATCH");
        window().Start();
        log_.clear();
        return window();
    }
    bool logged(const std::string& call) const { return std::find(log_.begin(), log_.end(), call) != log_.end(); }
    // The calls that start with `prefix`.
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : log_)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::vector<std::string> events() const { return form_->events; }

    std::optional<sys::VirtualClock> clock_;
    CallLog log_;
    RecordingValues values_{log_};
    KeptNameBindings names_;
    scenes::testing::QuietParts quiet_;
    // The store's scene steps go nowhere (no value parts here).
    skin::testing::QuietSceneHooks storeHooks_;
    // The scenes are the context's hooks: built first, bound to the context built next.
    scenes::SceneModule scenes_{ctx_, scenes::linkedFade(), quiet_};
    module::ModuleContext ctx_{scenes_, storeHooks_};
    RecordingLibraries* lib_;
    std::unique_ptr<ScratchTool> tool_;
    com::Ref<module::Yaxo_main> obj_;
    com::Ref<module::testing::FakeHostForm> form_ = com::makeRef<module::testing::FakeHostForm>();
};

}  // namespace yx::scratchtool::testing
