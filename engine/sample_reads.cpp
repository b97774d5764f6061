#include "engine/sample_reads.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#include "platform/sys/log.h"

namespace yx::engine {
namespace {

// Tells once per file that it was refused, when the open that just failed was refused (errno
// taken at once) rather than missing.
void tellIfRefused(std::string_view path, int error) {
    if (!sys::refusedBeneath(error)) return;
    static std::mutex m;
    static std::set<std::string, std::less<>> told;
    {
        std::lock_guard g(m);
        if (!told.emplace(path).second) return;
    }
    sys::debugLog("engine: sample not read, it is reached through a link or a name leading out of its drive's folder: " +
                  std::string(path));
}

}  // namespace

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
