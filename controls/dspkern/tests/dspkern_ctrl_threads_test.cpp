// The effect studio control hosted on the headless windows layer: block ends reach the
// host's handler on the user-interface thread through the control's window.
#include "controls/dspkern/dspkern_ctrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "outside/dspkern/dspkern.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/stream/tests/fake_output.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

using yx::testing::eventually;

// Converts a returned value to a 32-bit integer; a failed conversion fails the expectation and
// yields -99999, which no checked result equals.
int32_t asLong(const com::Value& v) {
    int32_t n = -99999;
    EXPECT_TRUE(com::detail::fromValue(v, n).isOk());
    return n;
}

// Each test starts on the virtual sound backend, reset, with a freshly hosted control. It writes a
// 20000-sample file whose samples all hold 12800, hands its path to call 35, and turns looping on
// (call 34 is PlaybackLoop).
class DspkernCtrlHosted : public sys::testing::TestRootFixture {
  protected:
    // The control under test; a test may give it a stream output of its own first.
    virtual com::Ref<DspkernCtrl> makeControl() { return com::makeRef<DspkernCtrl>(); }
    void SetUp() override {
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(snd::virtualBackend().reset());
        ASSERT_TRUE(hosted_.start(makeControl()));
        // The constant 12800 is the level that the peak check of a later test waits for.
        const std::vector<int16_t> flat(20000, 12800);
        root_.writeNative("flat.pcm", std::string(reinterpret_cast<const char*>(flat.data()), flat.size() * 2));
        com::Value ok;
        ASSERT_TRUE(host_->call(35, &ok, std::string("c:\\flat.pcm")).isOk());
        ASSERT_TRUE(host_->call(34, nullptr, com::Value::boolean(true)).isOk());
    }
    // Stops the hosted control before resetting the backend it played on, the reverse of SetUp's
    // order.
    void TearDown() override {
        hosted_.stop();
        snd::virtualBackend().reset();
    }
    com::testing::HostedControl<DspkernCtrl> hosted_;
    // References into hosted_, which fills in host and ctrl when it starts.
    std::unique_ptr<com::ControlHost>& host_ = hosted_.host;
    com::Ref<DspkernCtrl>& ctrl_ = hosted_.ctrl;
};

// The handler runs only while gui::runModal pumps messages. At block 1 it sets the pitch tone to
// -12, so the factor becomes 2^(-12/12) = 0.5, which the last check reads back.
TEST_F(DspkernCtrlHosted, BlockEndsReachTheHandlerOnTheUserInterfaceThreadInOrder) {
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<int32_t> blocks;
    bool allOnUi = true;
    host_->on("BlockEnd", [&](std::span<com::Value> a) {
        int32_t n = -1;
        EXPECT_TRUE(com::detail::fromValue(a[0], n).isOk());
        blocks.push_back(n);
        allOnUi = allOnUi && std::this_thread::get_id() == ui;
        if (n == 1) {
            EXPECT_TRUE(host_->call(53, nullptr, int16_t{-12}).isOk());  // SetPitchTone
        }
    });
    ASSERT_TRUE(host_->call(46, nullptr, com::Value::boolean(true), int32_t{4725}).isOk());
    ASSERT_TRUE(host_->call(32, nullptr).isOk());
    // Pumps the user-interface loop until three block ends have been dispatched; posted block ends
    // reach the handler only through this loop.
    EXPECT_TRUE(gui::runModal([&] { return blocks.size() >= 3; }));
    ASSERT_TRUE(host_->call(33, nullptr).isOk());
    EXPECT_FALSE(ctrl_->playback().workerRunning());
    ASSERT_GE(blocks.size(), 3u);
    // The numbers start at 0 because each worker run resets its block counter.
    EXPECT_EQ(std::vector<int32_t>(blocks.begin(), blocks.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(allOnUi);
    EXPECT_EQ(ctrl_->studio().stretcher().factor(), 0.5f);
}

// No message is pumped, so block end 0 stays posted and unanswered. takeBlockEnd(0) holds while
// the published block is 0 and no answer has arrived.
TEST_F(DspkernCtrlHosted, StopReturnsWhileTheUserInterfaceNeverServesTheBlockEnd) {
    int fired = 0;
    host_->on("BlockEnd", [&](std::span<com::Value>) { ++fired; });
    ASSERT_TRUE(host_->call(46, nullptr, com::Value::boolean(true), int32_t{4725}).isOk());
    ASSERT_TRUE(host_->call(32, nullptr).isOk());
    ASSERT_TRUE(eventually([&] { return ctrl_->playback().takeBlockEnd(0); }));  // unanswered
    ASSERT_TRUE(host_->call(33, nullptr).isOk());
    // Stopping clears the published block, so the message dispatched below finds takeBlockEnd
    // false and fires nothing.
    EXPECT_FALSE(ctrl_->playback().workerRunning());
    // The stale message, served now, fires nothing.
    gui::Msg m;
    while (gui::peekMessage(m)) gui::dispatchMessage(m);
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(host_->call(46, nullptr, com::Value::boolean(false), int32_t{0}).isOk());
    ASSERT_TRUE(host_->call(32, nullptr).isOk());
    // The second run takes the same call 46 with false and 0 and waits for its sound to start. The
    // peak then reaches the file's constant 12800.
    EXPECT_TRUE(eventually([&] { return ctrl_->playback().playerStarted(); }));
    com::Value peak;
    EXPECT_TRUE(eventually([&] {
        return host_->call(50, &peak).isOk() && asLong(peak) == 12800;
    }));
    ASSERT_TRUE(host_->call(33, nullptr).isOk());
    // Stopping stores a peak of 0, so the reading right after it is 0.
    ASSERT_TRUE(host_->call(50, &peak).isOk());
    EXPECT_EQ(asLong(peak), 0);
}

// Each row is applied in turn and the factor is read back at once. For example, tone -12 gives
// 0.5, and 31 with 125 gives 2^(-9/12), about 0.841.
TEST_F(DspkernCtrlHosted, SettersReachTheStretcherAndNegativeBarsAreRefused) {
    struct Step {
        com::DispId id;
        int16_t value;
        float factor;
    };
    for (const Step s : {Step{31, 125, std::pow(2.0f, -9.0f / 12.0f)}, Step{31, 500, 1.0f}, Step{53, -12, 0.5f},
                         Step{41, 20000, 0.5f}, Step{41, 1000, 1.0f}}) {
        ASSERT_TRUE(host_->call(s.id, nullptr, s.value).isOk());
        EXPECT_FLOAT_EQ(ctrl_->studio().stretcher().factor(), s.factor) << s.id << " " << s.value;
    }
    com::Value r;
    // A negative argument returns 0. After call 55 with 117600 and call 45 with 1, the sample
    // holds 20000 + 117600 = 137600 samples.
    ASSERT_TRUE(host_->call(45, &r, int16_t{-1}).isOk());
    EXPECT_EQ(asLong(r), 0);
    ASSERT_TRUE(host_->call(55, nullptr, int32_t{117600}).isOk());
    ASSERT_TRUE(host_->call(45, &r, int16_t{1}).isOk());
    EXPECT_EQ(ctrl_->studio().sample().size(), 20000u + 117600);
}

// For 300 rounds, the pitch, restart, prepared restart, loop, chorus and volume change while the
// worker runs. Posted block ends are served between rounds.
TEST_F(DspkernCtrlHosted, TheUserInterfaceChangesEverythingWhileTheWorkerPlays) {
    int fired = 0;
    host_->on("BlockEnd", [&](std::span<com::Value>) { ++fired; });
    ASSERT_TRUE(host_->call(46, nullptr, com::Value::boolean(true), int32_t{2000}).isOk());
    ASSERT_TRUE(host_->call(32, nullptr).isOk());
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(host_->call(53, nullptr, static_cast<int16_t>(i % 25 - 12)).isOk());  // SetPitchTone
        ASSERT_TRUE(host_->call(49, nullptr).isOk());                                       // PlaybackRestart
        ASSERT_TRUE(host_->call(52, nullptr, com::Value::boolean(i % 2 == 0)).isOk());      // PlaybackPrepareRestart
        ASSERT_TRUE(host_->call(34, nullptr, com::Value::boolean(i % 3 != 0)).isOk());      // PlaybackLoop
        ASSERT_TRUE(host_->call(21, nullptr, com::Value::boolean(i % 2 == 1)).isOk());      // EnableChorus
        ASSERT_TRUE(host_->call(25, nullptr, static_cast<int16_t>(300 + i)).isOk());        // SetMasterVolume
        gui::Msg m;
        while (gui::peekMessage(m)) gui::dispatchMessage(m);
    }
    // The worker kept going through block ends the whole time.
    EXPECT_TRUE(gui::runModal([&] { return fired >= 3; }));
    ASSERT_TRUE(host_->call(33, nullptr).isOk());
    EXPECT_FALSE(ctrl_->playback().workerRunning());
}

// A sound buffer the device refuses: the worker plays on in silence, and the notice comes up
// once on the user-interface thread, never from the worker.
class DspkernCtrlWithoutBuffer : public DspkernCtrlHosted {
  protected:
    // The fake output refuses the sound buffer. The playback then reports a device error from its
    // worker, and the control must show the notice on the user-interface thread.
    com::Ref<DspkernCtrl> makeControl() override {
        fake_->bufferAvailable = false;
        return com::makeRef<DspkernCtrl>(snd::testing::fakeFactory(fake_));
    }
    std::shared_ptr<snd::testing::FakeState> fake_ = std::make_shared<snd::testing::FakeState>();
};

TEST_F(DspkernCtrlWithoutBuffer, TheDeviceErrorNoticeIsShownOnTheUserInterfaceThread) {
    gui::headless::clearRecords();
    ASSERT_TRUE(host_->call(32, nullptr).isOk());  // PlaybackStart
    // Pumps messages until the headless layer records a message box.
    EXPECT_TRUE(gui::runModal([&] { return !gui::headless::shownMessageBoxes().empty(); }));
    ASSERT_TRUE(host_->call(33, nullptr).isOk());
    EXPECT_FALSE(ctrl_->playback().workerRunning());
    const auto boxes = gui::headless::shownMessageBoxes();
    // Exactly one box, with the device-error text, and exactly one notice posted, although the
    // worker went on playing.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, snd::kDeviceErrorNotice);
    EXPECT_EQ(boxes[0].caption, "Yx_dspkern");
    EXPECT_EQ(ctrl_->notices().posted(), 1);
}

}  // namespace
}  // namespace yx::ctl
