// A fresh root, a headless screen of the 1280 class, a virtual clock, a module context with
// the scenes as its hooks, one class object with the fake host form, the fixture skin, and a
// host window the scene is shown in.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/scene_module.h"
#include "modules/scenes/testing/fixture_skin.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_fakes.h"
#include "modules/skin/testing/quiet_seams.h"
#include "modules/skin/tests/skin_fixture.h"
#include "platform/gui/headless.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::scenes::testing {

inline constexpr const char* kSceneModuleFolder = "c:\\Yaxo\\Module";

class SceneFixture : public sys::testing::TestRootFixture {
  protected:
    explicit SceneFixture(gdi::Size screen = {1280, 960}) {
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(screen.cx, screen.cy);
        writeFixtureSkin(kSceneModuleFolder);
        ctx_.store.setDocumentFactory(skin::testing::inProcessDocuments());
        sceneParts_.valueSteps = &parts_;
        sceneParts_.scratchSteps = &parts_;
        sceneParts_.toolSteps = &tools_;
        sceneParts_.windows = specials_.factory();
        obj_ = module::testing::hostedObject(ctx_, kSceneModuleFolder, form_);
        gui::CreateParams p;
        p.rect = {hostOrigin_.x, hostOrigin_.y, hostOrigin_.x + 800, hostOrigin_.y + 600};
        p.style = gui::WS_VISIBLE;
        host_ = gui::createWindow(p);
    }
    ~SceneFixture() override {
        ctx_.ModulInstanz.reset();
        obj_.reset();
        gui::shutdown();
        gui::clearQuit();
    }

    // YaxoInit, YaxoStart, SetYaxoWindow and "visible", as the host does.
    void startScene() {
        std::string ini;
        obj_->YaxoInit(ini);
        obj_->YaxoStart();
        int32_t hwnd = host_;
        obj_->SetYaxoWindow(hwnd);
        std::string v = "visible", e;
        obj_->ModulBefehl(v, e);
        obj_->FormVisible();
        form_->events.clear();
        log_.clear();
    }
    HWND sceneHwnd() const { return scenes_.AktuelleForm ? scenes_.AktuelleForm->hwnd() : 0; }
    SceneWindow& window() { return *scenes_.AktuelleForm; }
    skin::SkinElement& element(const std::string& name) {
        const Long* i = ctx_.store.ButtonCollection.item(name);
        static skin::SkinElement none;
        return i ? ctx_.store.Buttons[static_cast<std::size_t>(*i)] : none;
    }
    Long indexOf(const std::string& name) {
        const Long* i = ctx_.store.ButtonCollection.item(name);
        return i ? *i : 0;
    }
    std::string state(const std::string& name) { return kit::lcase(element(name).state); }
    // The backing image's and the screen image's colour at a point of the scene window.
    gdi::ColorRef backing(int x, int y) { return gdi::getPixel(gui::backingDC(sceneHwnd()), x, y); }
    gdi::ColorRef screen(int x, int y) { return gdi::getPixel(gui::screenDC(sceneHwnd()), x, y); }
    // The colour of the host's presented frame at a point of its client area.
    gdi::ColorRef shown(int x, int y) {
        for (int i = 0; i < 10 && gui::pumpOnce() > 0; ++i) {
        }
        auto f = gui::headless::presentedFrame(host_);
        return f && f->contains(x, y) ? f->getColor(x, y) : 0xFFFFFFFF;
    }
    // Scripted input at a point of the scene window (screen coordinates worked out here).
    gui::Point onScreen(int x, int y) { return gui::clientToScreen(sceneHwnd(), {x, y}); }
    void click(int x, int y) {
        gui::Point p = onScreen(x, y);
        gui::headless::mouseMove(p.x, p.y);
        gui::headless::mouseButton(1, true, p.x, p.y);
        gui::headless::mouseButton(1, false, p.x, p.y);
        pump();
    }
    void moveTo(int x, int y) {
        gui::Point p = onScreen(x, y);
        gui::headless::mouseMove(p.x, p.y);
        pump();
    }
    static void pump() {
        for (int i = 0; i < 20 && gui::pumpOnce() > 0; ++i) {
        }
    }
    void tick(int64_t advanceMs = 0) {
        if (advanceMs) clock_.advance(advanceMs);
        scenes_.SzenenTick();
    }
    std::vector<std::string> events() const { return form_->events; }
    // The rectangle DrawText measures for a text in Arial of the given size.
    static gdi::Rect measured(const std::string& text, double points, uint32_t flags) {
        gdi::HFONT f = gdi::createPointFont(points, gdi::FW_NORMAL, false, "Arial");
        gdi::HDC dc = gdi::createCompatibleDC(0);
        gdi::selectObject(dc, f);
        gdi::Rect r{0, 0, 0, 0};
        gdi::drawText(dc, text, r, gdi::DT_CALCRECT | flags);
        gdi::deleteDC(dc);
        gdi::deleteObject(f);
        return r;
    }

    gui::Point hostOrigin_{0, 0};
    sys::VirtualClock clock_{100000};
    CallLog log_;
    FakeSpecialWindows specials_{log_, {}};
    RecordingParts parts_{log_};
    RecordingTools tools_{log_};
    // The scenes' parts: the recordings above, shown in place of the quiet ones.
    QuietParts sceneParts_;
    // The value parts are recorded here, so the skin reader's scene steps go nowhere.
    skin::testing::QuietSceneHooks storeHooks_;
    // The cross-fades reach the linked fader library through a recording.
    CallLog fadeLog_;
    RecordingFade fade_{fadeLog_};
    // The scenes are the context's hooks: built first, bound to the context built next.
    SceneModule scenes_{ctx_, fade_, sceneParts_};
    module::ModuleContext ctx_{scenes_, storeHooks_};
    com::Ref<module::Yaxo_main> obj_;
    com::Ref<module::testing::FakeHostForm> form_ = com::makeRef<module::testing::FakeHostForm>();
    HWND host_ = 0;
};

}  // namespace yx::scenes::testing
