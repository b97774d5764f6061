// The debug log and the fixed-name logs, all under <root>/log/.
#include "platform/sys/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/sys/paths.h"
#include "platform/sys/thread_role.h"

namespace yx::sys {
namespace {

std::atomic<bool> gDebugOn{false};
// One lock for every log file: lines of different threads never interleave, and the
// order of lines in a file is the order of the calls. The sound path's threads never take it.
std::mutex gWriteMutex;

bool plainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Opens, appends one line with CR LF in a single write and closes, like the program's
// own logs do, so a crash loses at most the line being written. The caller holds
// gWriteMutex.
bool appendLineLocked(std::string_view name, std::string_view line) {
    const std::string path = logFolder() + "/" + windowsNameToNative(name);
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    static const char kCrLf[2] = {'\r', '\n'};
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>(kCrLf), 2}};
    const ssize_t want = static_cast<ssize_t>(line.size() + 2);
    ssize_t n;
    do {
        n = writev(fd, parts, 2);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n == want;
}

bool appendLine(std::string_view name, std::string_view line) {
    if (!plainFileName(name)) return false;
    std::lock_guard<std::mutex> g(gWriteMutex);
    return appendLineLocked(name, line);
}

// The debug lines of the sound path's threads, which must not wait for the disk or for a
// lock held across it: a bounded queue of fixed slots that takes no lock and no memory from
// the heap (a slot's sequence number tells whose turn it is), emptied by a writer thread. A
// line that finds the queue full is counted and reported with the next lines written.
class LineQueue {
  public:
    static constexpr size_t kSlots = 256;
    static constexpr size_t kLineBytes = 500;

    LineQueue() {
        for (size_t i = 0; i < kSlots; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
    }
    bool push(std::string_view line) {
        uint64_t at = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = slots_[at % kSlots];
            const uint64_t sequence = slot.sequence.load(std::memory_order_acquire);
            if (sequence == at) {
                if (tail_.compare_exchange_weak(at, at + 1, std::memory_order_relaxed)) break;
            } else if (sequence < at) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                return false;
            } else {
                at = tail_.load(std::memory_order_relaxed);
            }
        }
        Slot& slot = slots_[at % kSlots];
        slot.length = std::min(line.size(), kLineBytes);
        std::memcpy(slot.text, line.data(), slot.length);
        slot.sequence.store(at + 1, std::memory_order_release);
        return true;
    }
    // One consumer at a time (under gWriteMutex).
    bool pop(std::string& line) {
        const uint64_t at = head_.load(std::memory_order_relaxed);
        Slot& slot = slots_[at % kSlots];
        if (slot.sequence.load(std::memory_order_acquire) != at + 1) return false;
        line.assign(slot.text, slot.length);
        head_.store(at + 1, std::memory_order_relaxed);
        slot.sequence.store(at + kSlots, std::memory_order_release);
        return true;
    }
    uint64_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

  private:
    struct Slot {
        std::atomic<uint64_t> sequence{0};
        size_t length = 0;
        char text[kLineBytes];
    };
    Slot slots_[kSlots];
    alignas(64) std::atomic<uint64_t> tail_{0};
    alignas(64) std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> dropped_{0};
};

LineQueue gSoundLines;

// Writes the queued lines; the caller holds gWriteMutex.
void drainSoundLinesLocked() {
    std::string line;
    while (gSoundLines.pop(line)) appendLineLocked(kDebugLogName, line);
    if (const uint64_t dropped = gSoundLines.takeDropped())
        appendLineLocked(kDebugLogName, "debug log: " + std::to_string(dropped) +
                                            " lines of the sound threads were lost (their queue was full)");
}

// The writer thread: started by the first thread off the sound path that switches the log on
// or writes to it, and left to the end of the process (it is never destroyed, so nothing at
// exit waits for it). It sleeps until a sound thread queues a line: a wake-up word waited on
// with no lock and no time-out, so a wake between the writer's look and its wait is kept.
class SoundLineWriter {
  public:
    SoundLineWriter() { std::thread([this] { run(); }).detach(); }
    // From a sound thread: no lock is taken.
    void wake() {
        woken_.store(true, std::memory_order_release);
        woken_.notify_one();
    }

  private:
    [[noreturn]] void run() {
        for (;;) {
            woken_.wait(false, std::memory_order_acquire);
            // Taken with acquire: the lines queued before a wake this reads are drained below;
            // a later wake is left set and ends the next wait.
            (void)woken_.exchange(false, std::memory_order_acq_rel);
            std::lock_guard<std::mutex> g(gWriteMutex);
            drainSoundLinesLocked();
        }
    }

    std::atomic<bool> woken_{false};
};

std::atomic<SoundLineWriter*> gWriter{nullptr};

void ensureWriter() {
    if (gWriter.load(std::memory_order_acquire) || onSoundPathThread()) return;  // never from the sound path
    static SoundLineWriter* const writer = new SoundLineWriter;
    gWriter.store(writer, std::memory_order_release);
}

}  // namespace

std::string logFolder() {
    std::string folder = configuredRoot() + "/log";
    mkdir(folder.c_str(), 0755);  // EEXIST is the usual case
    return folder;
}

bool enableDebugLogIfMarker(std::string_view windowsFolder) {
    if (auto marker = toNative(withTrailingBackslash(windowsFolder) + kDebugLogMarker)) {
        struct stat st {};
        if (stat(marker->c_str(), &st) == 0 && S_ISREG(st.st_mode)) setDebugLog(true);
    }
    return debugLogEnabled();
}

void setDebugLog(bool on) {
    if (on) ensureWriter();
    gDebugOn.store(on, std::memory_order_relaxed);
}

bool debugLogEnabled() {
    return gDebugOn.load(std::memory_order_relaxed);
}

void debugLog(std::string_view line) {
    if (!debugLogEnabled()) return;
    if (onSoundPathThread()) {
        gSoundLines.push(line);
        if (SoundLineWriter* w = gWriter.load(std::memory_order_acquire)) w->wake();
        return;
    }
    ensureWriter();
    // After the sound threads' lines queued before it: the file keeps the order of the calls.
    std::lock_guard<std::mutex> g(gWriteMutex);
    drainSoundLinesLocked();
    appendLineLocked(kDebugLogName, line);
}

void appendFixedLog(std::string_view name, std::string_view line) {
    appendLine(name, line);
}

bool truncateFixedLog(std::string_view name) {
    if (!plainFileName(name)) return false;
    const std::string path = logFolder() + "/" + windowsNameToNative(name);
    std::lock_guard<std::mutex> g(gWriteMutex);
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace yx::sys
