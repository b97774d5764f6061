// Events across threads: a worker's events run their sinks on the worker; an event sent
// to the user-interface thread runs there while the worker waits; sinks calling back into
// the source from either thread do not deadlock.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/com/tests/testctrl/testctrl.h"
#include "platform/gui/gui.h"

namespace yx::com {
namespace {

using test::TestCtrl;

TEST(EventThreads, AWorkersEventRunsItsSinkOnTheWorker) {
    auto obj = makeRef<TestCtrl>();
    auto sink = makeRef<EventSink>(obj->connectionPoint()->events());
    std::mutex m;
    std::vector<std::thread::id> where;
    sink->on("CommandEvent", [&](std::span<Value>) {
        Value r;
        EXPECT_TRUE(callName(*obj, "Counter", &r).isOk());  // back into the source
        std::lock_guard lock(m);
        where.push_back(std::this_thread::get_id());
    });
    obj->connectionPoint()->advise(sink);
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        for (int i = 0; i < 50; ++i) EXPECT_TRUE(callName(*obj, "ModulBefehl", nullptr, "tick").isOk());
    });
    // Meanwhile the main thread calls the same object and raises its own events.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(callName(*obj, "ModulBefehl", nullptr, "main").isOk());
    worker.join();
    std::lock_guard lock(m);
    ASSERT_EQ(where.size(), 100u);
    EXPECT_EQ(std::count(where.begin(), where.end(), workerId), 50);
    EXPECT_EQ(std::count(where.begin(), where.end(), std::this_thread::get_id()), 50);
    EXPECT_EQ(obj->counter_.load(), 100);
}

// A test control hosted on a form of the headless screen, through the user-interface
// thread's control site.
class HostedControl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        site = std::make_unique<GuiControlSite>();
        gui::CreateParams p;
        p.rect = {0, 0, 200, 100};
        form = gui::createWindow(p);
        host = std::make_unique<ControlHost>(*site, form);
        ctrl = makeRef<TestCtrl>();
        ASSERT_TRUE(host->host(ctrl, {0, 0, 50, 50}).isOk());
    }
    void TearDown() override {
        host.reset();
        ctrl = {};
        site.reset();
        gui::shutdown();
    }

    std::unique_ptr<GuiControlSite> site;
    gui::HWND form = 0;
    std::unique_ptr<ControlHost> host;
    decltype(makeRef<TestCtrl>()) ctrl;
};

TEST_F(HostedControl, SendAndWaitRunsTheSinkOnTheUserInterfaceThreadWhileTheWorkerWaits) {
    {
        ControlHost& host = *this->host;

        const std::thread::id ui = std::this_thread::get_id();
        std::atomic<bool> workerReturned{false};
        std::atomic<bool> sinkSawWorkerWaiting{false};
        std::atomic<int> onUi{0};
        host.on("CommandEvent", [&](std::span<Value> a) {
            if (std::this_thread::get_id() == ui) onUi.fetch_add(1, std::memory_order_relaxed);
            sinkSawWorkerWaiting.store(!workerReturned.load(std::memory_order_acquire), std::memory_order_relaxed);
            Value r;
            EXPECT_TRUE(host.invokeName("Counter", {}, &r).isOk());  // the host calls back in
        });
        std::atomic<bool> done{false};
        std::thread worker([&] {
            Value args[1] = {Value("BlockEnd")};
            EXPECT_TRUE(ctrl->invoke(8, Method, args, nullptr).isOk());
            workerReturned.store(true, std::memory_order_release);
            done.store(true, std::memory_order_release);
            gui::postMessage(form, gui::WM_USER, 0, 0);  // wakes the loop
        });
        EXPECT_TRUE(gui::runModal([&] { return done.load(std::memory_order_acquire); }));
        worker.join();
        EXPECT_EQ(onUi.load(), 1);
        EXPECT_TRUE(sinkSawWorkerWaiting.load());
        EXPECT_EQ(ctrl->counter_.load(), 1);
    }
}

TEST_F(HostedControl, APostedMessageReachesTheControlsWindowOnTheUserInterfaceThreadInOrder) {
    {
        GuiControlSite& site = *this->site;
        ControlHost& host = *this->host;
        const WindowId w = ctrl->window();
        ASSERT_NE(w, 0);

        // The user-interface thread pumps nothing while the worker posts: every post must
        // return without waiting for its handler.
        std::thread worker([&] {
            for (intptr_t i = 0; i < 3; ++i) EXPECT_TRUE(site.postMessage(w, gui::WM_USER + 1, 0, i));
        });
        worker.join();
        EXPECT_TRUE(ctrl->posted_.empty());

        EXPECT_TRUE(gui::runModal([&] { return ctrl->posted_.size() >= 3; }));
        EXPECT_EQ(ctrl->posted_, (std::vector<intptr_t>{0, 1, 2}));
        for (std::thread::id t : ctrl->postedOn_) EXPECT_EQ(t, std::this_thread::get_id());

        host.destroy();
        EXPECT_FALSE(site.postMessage(w, gui::WM_USER + 1, 0, 9));
        EXPECT_FALSE(site.postMessage(0, gui::WM_USER + 1, 0, 9));
    }
}

}  // namespace
}  // namespace yx::com
