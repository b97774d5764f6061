// The control library as a host meets it: registered, created by its ProgID, called by
// dispatch id across the library boundary.
#include <gtest/gtest.h>

#include "platform/com/classes.h"
#include "platform/com/tests/com_fixture.h"

namespace yx::ctl {
namespace {

class DspkernLibrary : public com::testing::ComRoot {};

TEST_F(DspkernLibrary, CreatedByItsProgIdItAnswersByDispatchId) {
    ASSERT_TRUE(com::registerLibrary(place(YX_DSPKERN_LIBRARY, sys::programFolder(), "yx_dspkern")).isOk());
    com::Ref<com::Object> ctrl;
    ASSERT_TRUE(com::createObject("YX_DSPKERNLib.Yx_dspkern", ctrl).isOk());
    ASSERT_NE(ctrl->connectionPoint(), nullptr);
    com::DispId id = 0;
    ASSERT_TRUE(ctrl->idOfName("setbarsamples", id).isOk());
    EXPECT_EQ(id, 55);
    ASSERT_TRUE(ctrl->idOfName("PlaybackPrepareStop", id).isOk());
    EXPECT_EQ(id, 54);

    com::Value r;
    ASSERT_TRUE(com::call(*ctrl, 45, &r, int16_t{1}).isOk());  // ApendEmpty without a sample
    EXPECT_EQ(r.variant().longOr(-1), 0);
    ASSERT_TRUE(com::call(*ctrl, 35, &r, std::string("c:\\missing.wav")).isOk());
    EXPECT_EQ(r.variant().longOr(-1), 0);
    ASSERT_TRUE(com::call(*ctrl, 50, &r).isOk());  // PlaybackPeek
    EXPECT_EQ(r.variant().longOr(-1), 0);
}

}  // namespace
}  // namespace yx::ctl
