// A fresh root, a headless screen, a module context with its scene module and the fake host
// form, the value parts installed over the scenes (the store's scene hooks), a plain window
// standing in for the scene window, the special windows the value parts ask over a
// recording equaliser control, and elements set directly in the store.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/special/special_windows.h"
#include "modules/voices/testing/voice_fakes.h"
#include "platform/kit/number_text.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::special::testing {

inline constexpr const char* kModuleFolder = "c:\\Yaxo\\Yaxo\\Module";
using voices::testing::addElement;
using voices::testing::addPicture;

// Records the view's calls by dispatch id and keeps the bands.
class RecordingEqualiser : public EqualiserCalls {
  public:
    explicit RecordingEqualiser(std::vector<std::string>& log) : log_(log) { bands.fill(0.5f); }
    void setBand(int16_t b, float v) override { bands[static_cast<std::size_t>(b)] = v; }
    float band(int16_t b) override { return bands[static_cast<std::size_t>(b)]; }
    void setColors(int32_t a, int32_t b, int32_t c, int32_t d) override {
        log_.push_back("4 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
    }
    void prepareColors() override { log_.push_back("5"); }
    void place(const com::Bounds& b, bool visible) override {
        log_.push_back("place " + std::to_string(b.width) + "x" + std::to_string(b.height) + (visible ? " shown" : ""));
    }
    std::array<float, 10> bands{};

  private:
    std::vector<std::string>& log_;
};

class SpecialFixture : public sys::testing::TestRootFixture {
  protected:
    SpecialFixture() {
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 960);
        sys::createFolderTree(kModuleFolder);
        values_.install();
        windows_.install();
        quiet_.valueSteps = &values_;
        quiet_.windows = [this](const std::string& subtyp) { return windows_.specialWindow(subtyp); };
        obj_ = module::testing::hostedObject(ctx_, kModuleFolder, form_);
        ctx_.store.AppPfad = kModuleFolder;
        gui::CreateParams p;
        p.rect = {0, 0, 800, 600};
        p.style = gui::WS_VISIBLE;
        scene_ = gui::createWindow(p);
    }
    ~SpecialFixture() override {
        scenes_.SpezialFenster.assign(1, nullptr);
        ctx_.ModulInstanz.reset();
        obj_.reset();
        gui::shutdown();
        gui::clearQuit();
    }
    // The window of a special element in a slot of its own, initialised and started, as the
    // scene paint makes it.
    scenes::SpecialWindow& show(const std::string& name) {
        auto w = scenes_.specialWindow(element(name).subtyp);
        scenes_.SpezialFenster.push_back(w);
        element(name).specialindex = static_cast<Long>(scenes_.SpezialFenster.size() - 1);
        w->init(sceneWindow_, scene_, name);
        w->Start();
        return *w;
    }
    skin::SkinElement& element(const std::string& name) {
        return ctx_.store.Buttons[static_cast<std::size_t>(*ctx_.store.ButtonCollection.item(name))];
    }
    std::string value(const std::string& name, const std::string& key) {
        std::string s;
        (void)ctx_.store.GetWert(name, key).toText(s);
        return s;
    }
    void command(const std::string& word, const std::string& v = "") {
        std::string w = word;
        module::BefehlAusfuehren(ctx_, w, v);
    }
    std::vector<std::string> events() const { return form_->events; }
    // Events that start with `prefix`.
    std::vector<std::string> eventsLike(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : form_->events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    sys::VirtualClock clock_{100000};
    std::vector<std::string> log_;
    scenes::testing::QuietParts quiet_;
    // The scenes, the special windows and the value parts come first, bound to the context
    // whose hooks the scenes and value parts are.
    scenes::SceneModule scenes_{ctx_, scenes::linkedFade(), quiet_};
    SpecialWindows windows_{scenes_, [this](HWND, EqualiserEvents ev) {
                                auto c = std::make_unique<RecordingEqualiser>(log_);
                                control_ = c.get();
                                events_ = std::move(ev);
                                return c;
                            }};
    scenes::ValueParts values_{ctx_, scenes_, windows_};
    module::ModuleContext ctx_{scenes_, values_};
    scenes::SceneWindow sceneWindow_{scenes_};
    com::Ref<module::testing::FakeHostForm> form_ = com::makeRef<module::testing::FakeHostForm>();
    com::Ref<module::Yaxo_main> obj_;
    gui::HWND scene_ = 0;
    RecordingEqualiser* control_ = nullptr;
    EqualiserEvents events_;
};

}  // namespace yx::special::testing
