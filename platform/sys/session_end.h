// The end of the session from outside the program: SIGTERM (the desktop session ends, or a
// process manager stops us), SIGHUP (the terminal went away) and SIGINT (Ctrl-C).
//
// The handlers do nothing but note the signal and write one byte to a pipe (both
// async-signal-safe). A watcher thread reads the pipe and, on the first signal, calls
// onSessionEnd once (on the watcher thread), which asks the program to run its own
// shut-down. From then on the process ends at once with 128 + the signal number, after one
// last debug-log line, when a second signal arrives or when the shut-down has not finished
// within the grace period; it finishes by destroying this object.
//
// SIGINT and SIGHUP that the process inherited as ignored (nohup, a background job of a
// shell without job control) stay ignored; SIGTERM is always taken. One object at a time
// owns the handlers; the destructor puts the previous ones back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace yx::sys {

struct SessionEndOptions {
    // How long the shut-down may take after the first signal.
    int64_t graceMs = 5000;
    // Ends the process at once with the given code; _exit when empty. Tests put a recorder
    // here (the watcher stops acting once it has been called).
    std::function<void(int exitCode)> exitAtOnce;
};

class SessionEndSignals {
  public:
    // An empty onSessionEnd is refused (kit::UnboundHook).
    explicit SessionEndSignals(std::function<void(int signal)> onSessionEnd, SessionEndOptions options = {});
    ~SessionEndSignals();
    SessionEndSignals(const SessionEndSignals&) = delete;
    SessionEndSignals& operator=(const SessionEndSignals&) = delete;

    // The handlers are in place (false when another object owns them or the pipe or the
    // watcher could not be made).
    bool installed() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace yx::sys
