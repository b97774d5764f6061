// A fresh root per test, a module context whose hooks record into one call log, one class
// object stored as ModulInstanz with events on, and a fake host form.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "platform/com/object.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::module::testing {

// All fixture paths are built under this folder, and the ini cases expect the parsed folders to
// lie below it.
inline constexpr const char* kModuleFolder = "c:\\Yaxo\\Module";

class ModuleFixture : public sys::testing::TestRootFixture {
  protected:
    // The folder exists before hostedObject runs. The log is cleared afterwards so every test
    // starts from an empty log, whatever creation recorded.
    ModuleFixture() {
        sys::createFolderTree(kModuleFolder);
        obj_ = hostedObject(ctx_, kModuleFolder, form_);
        log_.clear();
    }
    // The reference the context holds to the object is dropped before the members are destroyed.
    ~ModuleFixture() override { ctx_.ModulInstanz.reset(); }

    // Adds an element to the store's table.
    Long addElement(const std::string& name, const std::string& state = "passive", const std::string& radiogroup = "") {
        // The element's position in Buttons is also added under its name to ButtonCollection, so
        // lookups by name find it; the index returned is that position, for example 0 for the
        // first element.
        skin::SkinElement e;
        e.name = name;
        e.state = state;
        e.radiogroup = radiogroup;
        ctx_.store.Buttons.push_back(e);
        auto index = static_cast<Long>(ctx_.store.Buttons.size() - 1);
        (void)ctx_.store.ButtonCollection.add(index, name);
        return index;
    }
    std::string stateOf(const std::string& name) { return ctx_.store.GetWert(name, "state").textOr(""); }
    void addScene(const std::string& name) {
        skin::SkinSzene s;
        s.name = name;
        ctx_.store.Szenen.push_back(s);
    }
    void command(std::string befehl, std::string wert = "") { obj_->ModulBefehl(befehl, wert); }
    void writeIni(std::string_view name, std::string_view text) {
        std::string path = std::string(kModuleFolder) + "\\" + std::string(name);
        ASSERT_TRUE(sys::writeFileAtomic(path, text.data(), text.size()));
    }
    std::string folder(std::string_view rest) { return std::string(kModuleFolder) + std::string(rest); }

    // The log is declared before hooks_ and ctx_, because members are built in declaration order
    // and those two hold references to the members above them.
    CallLog log_;
    RecordingHooks hooks_{log_};
    skin::testing::QuietSceneHooks sceneHooks_;
    ModuleContext ctx_{hooks_, sceneHooks_};
    com::Ref<Yaxo_main> obj_;
    com::Ref<FakeHostForm> form_ = com::makeRef<FakeHostForm>();
};

}  // namespace yx::module::testing
