// A fresh root with a folder of test files, and the headless windows layer, for the file
// dialog tests; the backend is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/filedialog/file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::filedialog::testing {

class DialogFixture : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        for (const char* name : {"dlg/a.wav", "dlg/B.WAV", "dlg/c.txt", "dlg/.h.wav", "dlg/q\"x.wav"}) root_.writeNative(name, "x");
        root_.writeNative("dlg/sub/inner.wav", "x");
        sys::setCurrentFolder("c:\\");
    }
    void TearDown() override {
        setBackend(nullptr);
        gui::shutdown();
        gui::clearQuit();
    }
    static std::string folder() { return "c:\\dlg\\"; }
    static std::vector<FilterEntry> textThenSound() { return {{"Text", "*.txt"}, {"Sound", "*.wav"}}; }
};

}  // namespace yx::filedialog::testing
