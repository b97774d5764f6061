// A fixture for the visualiser front: the fake visualiser library placed where the host
// loads it from, and the front hosted on a headless form.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "controls/animocx/animocx_ctrl.h"
#include "controls/animocx/tests/fake_animation_handle.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/sys/paths.h"

namespace yx::ctl::testing {

// A fresh root with the fake placed where the host loads it from, and the front hosted on a
// headless form (160 x 80).
class AnimatorFront : public com::testing::ComRoot {
  protected:
    void SetUp() override {
        ComRoot::SetUp();
        ASSERT_TRUE(hosted_.start(com::makeRef<AnimOcxCtrl>()));
        front_ = hosted_.ctrl.get();
        ASSERT_TRUE(front_->setBounds({0, 0, 160, 80}));
    }
    void TearDown() override {
        hosted_.stop();
        fake_.close();
        ComRoot::TearDown();
    }
    // Copies a built fake library into a Windows folder under the name the host loads
    // ("animation2.dll" by default); returns that Windows path.
    static std::string placeFake(const char* built, const std::string& windowsFolder,
                                 const std::string& stem = "animation2") {
        std::string ocx = place(built, windowsFolder, stem);
        return ocx.substr(0, ocx.size() - 4) + ".dll";
    }
    // Places the fake in the system folder, opens the test's handle on it and loads it into
    // the front, as the host does.
    void loadFake(const char* built) {
        const std::string path = placeFake(built, sys::systemFolder());
        ASSERT_TRUE(fake_.open(path));
        ASSERT_TRUE(front_->loadAnimatorDll(path, "").value);
    }

    com::testing::HostedControl<AnimOcxCtrl> hosted_;
    AnimOcxCtrl* front_ = nullptr;
    FakeAnimation fake_;
};

}  // namespace yx::ctl::testing
