// The demo's spoken phrases through the project's one espeak-ng wrapper.
#include "content/samples/speech.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>
#include <utility>

#include "outside/speech/speech.h"

namespace yx::demo {

namespace {

bool writeAll(int fd, const void* data, size_t bytes) {
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t bytes) {
    auto* p = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::read(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

std::mutex failureLock;
std::string firstFailure;

void noteFailure(std::string_view phrase, const std::string& why) {
    std::lock_guard<std::mutex> g(failureLock);
    if (firstFailure.empty()) firstFailure = "\"" + std::string(phrase) + "\" was not spoken: " + why;
}

// The speaking child's exit status when the library gave no sound for the phrase.
constexpr int kNothingSpoken = 3;

// A child of this process, retried for a while when the system is short of processes or
// memory for it at the moment.
pid_t forkRetrying() {
    constexpr int kTries = 20;
    for (int attempt = 1;; ++attempt) {
        const pid_t child = ::fork();
        if (child >= 0 || (errno != EAGAIN && errno != ENOMEM) || attempt == kTries) return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
    }
}

}  // namespace

std::string takeSpeechFailure() {
    std::lock_guard<std::mutex> g(failureLock);
    return std::exchange(firstFailure, std::string());
}

bool speechReady(std::string* error) { return speech::ready(error); }

// The speech library carries state from one synthesis to the next (the same phrase spoken
// twice in one process comes out different), so a phrase would depend on what was spoken
// before it: on the editions a run makes and on the sounds it finds already made. Each
// phrase is therefore spoken in a child of this process, which has started the library and
// never speaks itself: every phrase starts from the same state, in every run.
Buffer speak(std::string_view phrase, const Voice& voice) {
    if (!speech::ready()) return {};
    speech::Voice v;
    v.name = voice.name;
    v.rate = voice.rate;
    v.pitch = voice.pitch;
    int fds[2];
    if (::pipe(fds) != 0) {
        noteFailure(phrase, std::string("no pipe: ") + std::strerror(errno));
        return {};
    }
    const pid_t child = forkRetrying();
    if (child < 0) {
        noteFailure(phrase, std::string("no child process: ") + std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        const Buffer spoken = speech::speak44100(phrase, v);
        // No sound (the library could not read its voice or data here, or ran short of
        // memory) must not pass as a silent word: the sound would be kept with it missing.
        if (spoken.empty()) ::_exit(kNothingSpoken);
        const uint64_t count = spoken.size();
        const bool sent = writeAll(fds[1], &count, sizeof count) &&
                          writeAll(fds[1], spoken.data(), spoken.size() * sizeof(float));
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    Buffer out;
    uint64_t count = 0;
    bool received = readAll(fds[0], &count, sizeof count) && count < (uint64_t(1) << 28);
    if (received) {
        out.resize(size_t(count));
        received = readAll(fds[0], out.data(), out.size() * sizeof(float));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        noteFailure(phrase, WIFSIGNALED(status) ? "the speaking child was ended by signal " + std::to_string(WTERMSIG(status))
                            : WIFEXITED(status) && WEXITSTATUS(status) == kNothingSpoken
                                ? std::string("the speech library gave no sound for it")
                            : !received ? std::string("the speaking child sent no sound")
                                        : "the speaking child ended with status " + std::to_string(WEXITSTATUS(status)));
        return {};
    }
    return out;
}

}  // namespace yx::demo
