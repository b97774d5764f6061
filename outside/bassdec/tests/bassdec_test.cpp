// The program's MP3 probe finds bassdec beside the program and its BASSDEC_Free answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sys/library.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace {

// The built library is copied as libbassdec.so into the program folder, and the test relies on
// loading "bassdec.dll" from programFolder() resolving to that copy. With no decoder state held,
// BASSDEC_Free returns 1 both times and the state size stays 0.
TEST(Bassdec, TheProbeLoadsItBesideTheProgramAndFreeingTwiceIsHarmless) {
    const yx::sys::testing::ScopedTestRoot root;
    std::filesystem::create_directories(root.native("Yaxo/Yaxo"));
    std::filesystem::copy_file(YX_BASSDEC_LIBRARY, root.native("Yaxo/Yaxo/libbassdec.so"));
    yx::sys::SharedLibrary lib;
    ASSERT_TRUE(lib.load(yx::sys::programFolder() + "bassdec.dll")) << lib.error();
    auto freeState = lib.function<int32_t (*)()>("BASSDEC_Free");
    auto stateBytes = lib.function<int32_t (*)()>("BASSDEC_StateBytes");
    ASSERT_NE(freeState, nullptr);
    ASSERT_NE(stateBytes, nullptr);
    EXPECT_EQ(freeState(), 1);
    EXPECT_EQ(freeState(), 1);
    EXPECT_EQ(stateBytes(), 0);
}

}  // namespace
