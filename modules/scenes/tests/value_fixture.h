// A module context with the scenes as its hooks and the value parts installed, one class
// object reporting to the fake host form, a headless screen and no scene window: elements
// and pictures are added to the store by hand, so each test shows only what it needs.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/value_parts.h"
#include "platform/gui/headless.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::scenes::testing {

class ValueFixture : public sys::testing::TestRootFixture {
  protected:
    ValueFixture() {
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::clearRecords();
        parts_.install();
        quiet_.valueSteps = &parts_;
        parts_.seedRandom(7);
        obj_ = module::testing::hostedObject(ctx_, "c:\\Yaxo\\Module", form_);
    }
    ~ValueFixture() override {
        ctx_.ModulInstanz.reset();
        obj_.reset();
        gui::shutdown();
    }

    Long addElement(skin::SkinElement e) {
        auto& t = ctx_.store.Buttons;
        t.push_back(std::move(e));
        const auto i = static_cast<Long>(t.size() - 1);
        (void)ctx_.store.ButtonCollection.add(i, t.back().name);
        return i;
    }
    Long addPicture(const std::string& name, Long width = 0, Long height = 0) {
        auto& t = ctx_.store.Bitmaps;
        skin::SkinBitmap b;
        b.name = name;
        b.width = width;
        b.height = height;
        b.loaded = 1;
        t.push_back(b);
        const auto i = static_cast<Long>(t.size() - 1);
        (void)ctx_.store.BitmapCollection.add(i, name);
        return i;
    }
    skin::SkinBitmap& picture(const std::string& name) {
        return ctx_.store.Bitmaps[static_cast<std::size_t>(*ctx_.store.BitmapCollection.item(name))];
    }
    skin::SkinElement& at(Long i) { return ctx_.store.Buttons[static_cast<std::size_t>(i)]; }
    // A lamp or button: an "onoff" element with a state.
    Long addButton(const std::string& name, const std::string& state = "passive", const std::string& group = "") {
        skin::SkinElement e;
        e.name = name;
        e.subtyp = "onoff";
        e.state = state;
        e.radiogroup = group;
        return addElement(e);
    }
    // The host's events as "word|value1|value2", and those of one reported command word.
    std::vector<std::string> events() const { return form_->events; }
    std::vector<std::string> reports(const std::string& word) const {
        std::vector<std::string> out;
        const std::string prefix = "YaxoBefehl|" + word + "|";
        for (const std::string& e : form_->events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }
    void mouse(float x, float y) {
        scenes_.LetzteMausX = x;
        scenes_.LetzteMausY = y;
    }
    void command(const std::string& word, const std::string& value = "") {
        std::string w = word;
        module::BefehlAusfuehren(ctx_, w, value);
    }

    QuietParts quiet_;
    FakeSpecialAnswers special_;
    // The scenes and value parts are the context's hooks: built first, bound to the context.
    // The value parts are the scenes' value steps in place of the quiet ones.
    SceneModule scenes_{ctx_, linkedFade(), quiet_};
    ValueParts parts_{ctx_, scenes_, special_};
    module::ModuleContext ctx_{scenes_, parts_};
    com::Ref<module::Yaxo_main> obj_;
    com::Ref<module::testing::FakeHostForm> form_ = com::makeRef<module::testing::FakeHostForm>();
};

}  // namespace yx::scenes::testing
