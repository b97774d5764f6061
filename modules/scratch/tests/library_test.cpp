// A build of the module library carries the scratch tool: created by ProgID, its scratch
// members reach the turntables.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com/classes.h"
#include "platform/gui/gui.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::scratchtool::testing {
namespace {

class ScratchLibraryBuild : public sys::testing::TestRootFixture {};

TEST_F(ScratchLibraryBuild, TheMembersReachTheTurntables) {
    gui::initialize(gui::BackendKind::Headless);
    sys::regReload();
    com::setComponentFolders({sys::programFolder(), sys::systemFolder()});
    sys::createFolderTree(sys::programFolder());
    const std::string folder = sys::toNative(sys::programFolder()).value_or("");
    std::filesystem::copy_file(YX_MODULE_M01, std::filesystem::path(folder) / "libYaxo_m01.so",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(com::registerLibrary(sys::withTrailingBackslash(sys::programFolder()) + "Yaxo_m01.dll").isOk());
    com::Ref<com::Object> o;
    ASSERT_TRUE(com::createObject("Yaxo_m01.Yaxo_main", o).isOk());
    // The mouse speed is clamped into the caller's variable only by the scratch tool.
    std::vector<com::Value> args{com::Value(kit::Long{40})};
    com::Value r;
    ASSERT_TRUE(com::callByName(*o, "SetScratchMouseSpeed", args, &r).isOk());
    EXPECT_EQ(args[0].variant().longOr(-1), 100);
    o.reset();
    gui::shutdown();
}

}  // namespace
}  // namespace yx::scratchtool::testing
