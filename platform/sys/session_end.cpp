/*
 * Links signal handlers to a watcher thread through a non-blocking pipe whose bytes are signal
 * numbers, with zero reserved as the stop byte. Only the object that wins g_owned sets anything
 * up. Its constructor makes the pipe, starts the watcher, publishes the write end and only then
 * installs the handlers. The destructor undoes this in reverse: it restores the handlers,
 * withdraws the write end, sends the stop byte, joins the watcher and closes both ends.
 */
#include "platform/sys/session_end.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "platform/kit/required.h"
#include "platform/sys/log.h"
#include "platform/sys/sync.h"

namespace yx::sys {
namespace {

// previous and taken are indexed in this same order.
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
// Written to the pipe by the destructor: the watcher stops.
constexpr unsigned char kStopByte = 0;

// The pipe's write end while an object owns the handlers (-1 otherwise). Read in the
// handler, so it must be lock-free.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// Set by the one constructor whose compare-exchange succeeds and cleared only by that object's
// destructor; any object built meanwhile stays a non-owner whose destructor does nothing.
std::atomic<bool> g_owned{false};

void onSignal(int signal) {
    // write may change errno, and the interrupted code must find its own value unchanged.
    const int saved = errno;
    const int fd = g_writeFd.load(std::memory_order_acquire);
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(signal);
        // Non-blocking: a full pipe already holds a signal, and one is all the watcher needs.
        [[maybe_unused]] const ssize_t n = write(fd, &b, 1);
    }
    errno = saved;
}

std::string signalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace

struct SessionEndSignals::State {
    std::function<void(int)> onSessionEnd;
    SessionEndOptions options;
    int readFd = -1, writeFd = -1;
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<bool, kSignals.size()> taken{};
    bool owner = false;
    Thread watcher;

    void endAtOnce(int code, const std::string& why) {
        debugLog("session end: " + why + "; the process ends at once with " + std::to_string(code));
        // Returning here also ends watch, so the watcher stops acting once the recorder has been
        // called.
        if (options.exitAtOnce) {
            options.exitAtOnce(code);
            return;
        }
        _exit(code);
    }

    // first stays 0 until a signal arrives, and poll waits without a timeout until then. After
    // that it waits for what is left of the grace period, clamped to 0 to 60000 ms so the value
    // fits poll's int. For example, SIGTERM (15) with the default 5000 ms leads to exit code 143
    // when the period runs out.
    void watch() {
        using Clock = std::chrono::steady_clock;
        int first = 0;
        Clock::time_point deadline;
        for (;;) {
            int timeout = -1;
            if (first) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                timeout = static_cast<int>(std::clamp<int64_t>(left, 0, 60000));
            }
            pollfd p{readFd, POLLIN, 0};
            const int n = poll(&p, 1, timeout);
            if (n < 0 && errno == EINTR) continue;
            // Any other failure of poll or read, or end of file, stops the watcher without ending
            // the process.
            if (n < 0) return;
            if (n == 0) {
                if (first && Clock::now() >= deadline) {
                    endAtOnce(128 + first, "the shut-down did not finish within " +
                                               std::to_string(options.graceMs) + " ms of " +
                                               signalName(first));
                    return;
                }
                continue;
            }
            unsigned char bytes[16];
            const ssize_t got = read(readFd, bytes, sizeof bytes);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) return;
            for (ssize_t i = 0; i < got; ++i) {
                const int signal = bytes[i];
                // Signal numbers are positive, so the stop byte can never be mistaken for a
                // signal.
                if (signal == kStopByte) return;
                if (first) {
                    endAtOnce(128 + signal, signalName(signal) + " arrived during the shut-down");
                    return;
                }
                first = signal;
                deadline = Clock::now() + std::chrono::milliseconds(options.graceMs);
                debugLog("session end: " + signalName(signal) + "; the program shuts down");
                // The callback runs synchronously on the watcher, so neither the deadline nor a
                // second signal is acted on until it returns.
                onSessionEnd(signal);
            }
        }
    }

    void restoreHandlers() {
        for (size_t i = 0; i < kSignals.size(); ++i)
            if (taken[i]) sigaction(kSignals[i], &previous[i], nullptr);
        taken.fill(false);
    }
};

SessionEndSignals::SessionEndSignals(std::function<void(int)> onSessionEnd, SessionEndOptions options)
    : s_(std::make_unique<State>()) {
    kit::requireHook(onSessionEnd, "SessionEndSignals", "onSessionEnd");
    s_->onSessionEnd = std::move(onSessionEnd);
    s_->options = std::move(options);
    bool expected = false;
    // A non-owner keeps its hook but installs nothing, so installed() is false for it.
    if (!g_owned.compare_exchange_strong(expected, true)) return;
    s_->owner = true;
    int fds[2];
    // Should this fail, the object still owns the handlers, but both descriptors stay -1, so the
    // destructor closes nothing and only releases g_owned.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    s_->readFd = fds[0];
    s_->writeFd = fds[1];
    if (!s_->watcher.start([state = s_.get()] { state->watch(); }, ThreadPriority::Normal, "session end"))
        return;
    // This release store pairs with the acquire load in onSignal.
    g_writeFd.store(s_->writeFd, std::memory_order_release);
    for (size_t i = 0; i < kSignals.size(); ++i) {
        const int signal = kSignals[i];
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        // Only SIGINT and SIGHUP are left alone when inherited as ignored.
        if (signal != SIGTERM && current.sa_handler == SIG_IGN) continue;
        struct sigaction ours {};
        ours.sa_handler = onSignal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        // Only handlers that were actually replaced are marked, and restoreHandlers puts back
        // exactly those.
        if (sigaction(signal, &ours, &s_->previous[i]) == 0) s_->taken[i] = true;
    }
}

SessionEndSignals::~SessionEndSignals() {
    if (!s_->owner) return;
    // Restored first, so that new signals go to the previous handlers instead of to this pipe.
    s_->restoreHandlers();
    g_writeFd.store(-1, std::memory_order_release);
    if (s_->writeFd >= 0) {
        if (s_->watcher.running()) {
            const unsigned char stop = kStopByte;
            // The pipe is non-blocking: should it be full, wait until the watcher made room.
            while (write(s_->writeFd, &stop, 1) < 0 && errno == EAGAIN && s_->watcher.running())
                poll(nullptr, 0, 1);
        }
        // The join comes before the closes, so the watcher never reads a closed descriptor.
        s_->watcher.join();
        close(s_->writeFd);
        close(s_->readFd);
    }
    g_owned.store(false, std::memory_order_release);
}

bool SessionEndSignals::installed() const {
    // This is true only while this object's write end is still the published one and at least one
    // handler was taken.
    return s_->owner && g_writeFd.load(std::memory_order_acquire) == s_->writeFd && s_->writeFd >= 0 &&
           std::any_of(s_->taken.begin(), s_->taken.end(), [](bool t) { return t; });
}

}  // namespace yx::sys
