// SIGTERM, SIGHUP and SIGINT: the first asks for the shut-down once, a second one or a
// shut-down longer than the grace period ends the process at once with 128 + the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kit/required.h"
#include "platform/sys/log.h"
#include "platform/sys/session_end.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using yx::testing::eventually;

// The null new action reads the disposition without changing it; the result may be SIG_DFL,
// SIG_IGN or a handler.
void (*handlerOf(int signal))(int) {
    struct sigaction a {};
    sigaction(signal, nullptr, &a);
    return a.sa_handler;
}

// What the watcher does, recorded: the signals it reported and the exit codes it asked for.
class SessionEndTest : public sys::testing::TestRootFixture {
  protected:
    // Debug logging makes the watcher write its lines to log/vdebug.txt, which log() reads.
    void SetUp() override { setDebugLog(true); }
    void TearDown() override { setDebugLog(false); }

    // exitAtOnce records the code instead of ending the test process. The 60 s default grace is
    // long enough not to run out during a test.
    SessionEndOptions recording(int64_t graceMs = 60000) {
        SessionEndOptions o;
        o.graceMs = graceMs;
        // The watcher may call this from its own thread, hence the lock, which reported() and
        // exits() share.
        o.exitAtOnce = [this](int code) {
            std::lock_guard<std::mutex> g(m_);
            exits_.push_back(code);
        };
        return o;
    }
    std::function<void(int)> noting() {
        return [this](int signal) {
            std::lock_guard<std::mutex> g(m_);
            reported_.push_back(signal);
        };
    }
    // reported() and exits() return copies taken under the lock, so callers can compare them while
    // the watcher appends.
    std::vector<int> reported() {
        std::lock_guard<std::mutex> g(m_);
        return reported_;
    }
    std::vector<int> exits() {
        std::lock_guard<std::mutex> g(m_);
        return exits_;
    }
    std::string log() const { return root_.readNative("log/vdebug.txt"); }

  private:
    std::mutex m_;
    std::vector<int> reported_, exits_;
};

TEST_F(SessionEndTest, EachSignalAsksForTheShutDownOnceAndTheHandlersGoBackAfterwards) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto before = handlerOf(signal);
        // reported_ keeps growing across the loop, so each round waits for one more entry than it
        // started with.
        const size_t seen = reported().size();
        {
            SessionEndSignals s(noting(), recording());
            ASSERT_TRUE(s.installed());
            EXPECT_NE(handlerOf(signal), before);
            kill(getpid(), signal);
            // The report comes from another thread, so eventually polls for it.
            ASSERT_TRUE(eventually([&] { return reported().size() == seen + 1; }));
        }
        EXPECT_EQ(handlerOf(signal), before);
        EXPECT_EQ(reported().back(), signal);
        EXPECT_TRUE(exits().empty())
            << "one signal with a shut-down that finished in time ends nothing at once";
    }
    EXPECT_EQ(reported().size(), 3u);
    const std::string text = log();
    for (const char* name :
         {"session end: SIGTERM; the program shuts down", "session end: SIGHUP;", "session end: SIGINT;"})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
}

TEST_F(SessionEndTest, ASecondSignalDuringTheShutDownEndsAtOnceWith128PlusItsNumber) {
    struct Case {
        int first, second, code;
        const char* line;
    };
    // Each code is 128 plus the number of the second signal: SIGTERM 15 gives 143, SIGINT 2 gives
    // 130, SIGHUP 1 gives 129.
    for (const Case c : {Case{SIGTERM, SIGTERM, 143,
                              "SIGTERM arrived during the shut-down; the process ends at once with 143"},
                         Case{SIGTERM, SIGINT, 130,
                              "SIGINT arrived during the shut-down; the process ends at once with 130"},
                         Case{SIGINT, SIGHUP, 129,
                              "SIGHUP arrived during the shut-down; the process ends at once with 129"}}) {
        SCOPED_TRACE(c.line);
        const size_t before = exits().size(), seen = reported().size();
        {
            SessionEndSignals s(noting(), recording());
            raise(c.first);
            // Waiting for the first report ensures that the second signal arrives during the
            // shut-down.
            ASSERT_TRUE(eventually([&] { return reported().size() == seen + 1; }));
            raise(c.second);
            ASSERT_TRUE(eventually([&] { return exits().size() == before + 1; }));
        }
        EXPECT_EQ(exits().back(), c.code);
        EXPECT_NE(log().find(c.line), std::string::npos) << log();
    }
}

TEST_F(SessionEndTest, AShutDownLongerThanTheGracePeriodEndsAtOnce) {
    // With a 20 ms grace, the time runs out while eventually polls: one exit of 129, that is 128
    // plus SIGHUP's 1, is recorded next to the single report.
    SessionEndSignals s(noting(), recording(20));
    raise(SIGHUP);
    ASSERT_TRUE(eventually([&] { return !exits().empty(); }));
    EXPECT_EQ(exits(), std::vector<int>{129});
    EXPECT_EQ(reported(), std::vector<int>{SIGHUP});
    EXPECT_NE(
        log().find("the shut-down did not finish within 20 ms of SIGHUP; the process ends at once with 129"),
        std::string::npos)
        << log();
}

TEST_F(SessionEndTest, InheritedIgnoredInterruptAndHangUpStayIgnoredTerminateIsTaken) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldInt {
    }, oldHup{};
    // Ignoring INT and HUP here acts as if the ignore had been inherited; the old actions are kept
    // so they can be restored at the end.
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGHUP, &ignore, &oldHup);
    {
        SessionEndSignals s(noting(), recording());
        EXPECT_TRUE(s.installed());
        EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
        EXPECT_NE(handlerOf(SIGTERM), SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
    // Restoring the original actions keeps the ignore from leaking into later tests.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
}

TEST_F(SessionEndTest, OneOwnerOfTheHandlersAtATime) {
    SessionEndSignals first(noting(), recording());
    {
        std::atomic<int> secondSaw{0};
        // A second object made while the first holds the handlers installs nothing. The SIGTERM
        // raised after it is gone reaches only the first object's step.
        SessionEndSignals second([&](int signal) { secondSaw = signal; }, recording());
        EXPECT_TRUE(first.installed());
        EXPECT_FALSE(second.installed());
    }
    EXPECT_TRUE(first.installed()) << "the second object leaves the first one's handlers alone";
    raise(SIGTERM);
    ASSERT_TRUE(eventually([&] { return !reported().empty(); }));
    EXPECT_EQ(reported(), std::vector<int>{SIGTERM});
}

// Without a step to run at the session's end the watcher would let a terminate pass unseen:
// such a watcher is refused by name and installs nothing.
TEST(SessionEnd, AnEmptyStepIsRefusedByName) {
    // An empty step throws kit::UnboundHook, naming the member, before any handler is installed.
    try {
        SessionEndSignals s(nullptr);
        ADD_FAILURE() << "an empty onSessionEnd was accepted";
    } catch (const kit::UnboundHook& e) {
        EXPECT_STREQ(e.what(), "SessionEndSignals.onSessionEnd is not connected");
    }
    SessionEndSignals next([](int) {});
    EXPECT_TRUE(next.installed()) << "the refused one left the handlers free";
}

TEST(SessionEndDeathTest, TheProcessEndsWith143WhenTerminateComesTwice) {
    // The threadsafe style runs the death test in a fresh run of the binary, which is needed
    // because the watcher runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SessionEndSignals s([](int) {});
            raise(SIGTERM);
            raise(SIGTERM);
            // The watcher ends the process; the bound only stops a broken one.
            std::this_thread::sleep_for(std::chrono::seconds(60));
        },
        ::testing::ExitedWithCode(143), "");
}

}  // namespace
}  // namespace yx::sys
