#include "engine/sample_reads.h"

#include <cerrno>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "platform/sys/log.h"

namespace yx::engine {
namespace {

// The files refused this run, and those of them the host has not taken yet. The lock is held
// for a lookup and a copy only: the engine thread that refuses a file never waits long.
struct Refusals {
    std::mutex m;
    std::set<std::string, std::less<>> told;
    std::deque<std::string> waiting;
};
Refusals& refusals() {
    static Refusals r;
    return r;
}

// Tells once per file that it was refused, when the open that just failed was refused (errno
// taken at once) rather than missing.
void tellIfRefused(std::string_view path, int error) {
    if (!sys::refusedBeneath(error)) return;
    Refusals& r = refusals();
    {
        std::lock_guard g(r.m);
        if (!r.told.emplace(path).second) return;
        if (r.waiting.size() < kMostRefusalsWaiting) r.waiting.emplace_back(path);
    }
    sys::debugLog("engine: sample not read, it is reached through a link or a name leading out of its drive's folder: " +
                  std::string(path));
}

}  // namespace

std::string takeRefusedFile() {
    Refusals& r = refusals();
    std::lock_guard g(r.m);
    if (r.waiting.empty()) return {};
    std::string name = std::move(r.waiting.front());
    r.waiting.pop_front();
    return name;
}

sys::FileHandle openSampleFile(std::string_view path) {
    const sys::FileHandle h = sys::fileOpenWithinDrive(path, sys::kShareReadWrite);
    if (h == 0) tellIfRefused(path, errno);
    return h;
}

sys::Mapping mapSampleFile(std::string_view path) {
    const sys::Mapping m = sys::mapReadOnlyWithinDrive(path);
    if (m.id == 0) tellIfRefused(path, errno);
    return m;
}

}  // namespace yx::engine
