// The control library as a host meets it: registered, created by either ProgID, fed from
// its worker thread through dispatch ids, raising its event there.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/com/classes.h"
#include "platform/com/events.h"
#include "platform/com/tests/com_fixture.h"

namespace yx::ctl {
namespace {

// ComRoot supplies the COM setup and the place() helper used below.
class EndstufeLibrary : public com::testing::ComRoot {};

TEST_F(EndstufeLibrary, HostFeedsTheControlFromItsWorkerThroughDispatch) {
    ASSERT_TRUE(com::registerLibrary(place(YX_ENDSTUFE_LIBRARY, sys::programFolder(), "Yx_Endstufe")).isOk());
    // Each ProgID gets its own object, sink and advise, and is unadvised at the end of its pass,
    // so the second pass starts with no listener left from the first.
    for (const char* progId : {"YX_ENDSTUFELib.Yx_Endstufe", "YX_ENDSTUFE2Lib.Yx_Endstufe2"}) {
        SCOPED_TRACE(progId);
        com::Ref<com::Object> ctrl;
        ASSERT_TRUE(com::createObject(progId, ctrl).isOk());
        ASSERT_NE(ctrl->connectionPoint(), nullptr);

        // One half of 58800 frames with two values each; the handler hands this same buffer back
        // on every ask.
        std::vector<int16_t> part(58800 * 2, 1234);
        std::atomic<int> fired{0}, answered{0};
        std::atomic<bool> onWorker{true};
        const std::thread::id ui = std::this_thread::get_id();
        auto sink = com::makeRef<com::EventSink>(&ctrl->typeInfo()->events);
        ASSERT_TRUE(sink->on("PlaybackBufferFinished", [&](std::span<com::Value>) {
            // Any event that lands on the test's own thread clears onWorker, which must stay true.
            if (std::this_thread::get_id() == ui) onWorker = false;
            com::Value r;
            if (com::call(*ctrl, 25, &r, kit::Variant::pointer(reinterpret_cast<std::intptr_t>(part.data()))).isOk() &&
                r.variant().longOr(0) == 1)
                answered.fetch_add(1);
            fired.fetch_add(1);
        }));
        const uint32_t cookie = ctrl->connectionPoint()->advise(sink);

        com::Value r;
        ASSERT_TRUE(com::call(*ctrl, 13, &r, int32_t{58800}).isOk());
        EXPECT_EQ(r.variant().longOr(0), 1);
        ASSERT_TRUE(com::call(*ctrl, 14, &r).isOk());
        EXPECT_EQ(r.variant().longOr(0), 1);
        // A bounded spin in place of waitUntil: if the second event never comes, the checks below
        // fail instead of hanging.
        for (long i = 0; i < 20000000 && fired.load() < 2; ++i) std::this_thread::yield();
        ASSERT_TRUE(com::call(*ctrl, 15, nullptr).isOk());
        EXPECT_EQ(fired.load(), 2);  // the silent virtual device never consumes a half
        EXPECT_EQ(answered.load(), 2);
        EXPECT_TRUE(onWorker.load());
        // Id 24, GetPlayTime: the device consumed nothing, so it reads 0.
        ASSERT_TRUE(com::call(*ctrl, 24, &r).isOk());
        EXPECT_EQ(r.variant().longOr(-1), 0);
        ctrl->connectionPoint()->unadvise(cookie);
    }
}

}  // namespace
}  // namespace yx::ctl
