#include <vector>

#include "platform/sound/system_sound.h"
#include "platform/sys/files.h"

namespace yx::snd {

namespace {
constexpr uint64_t kMaxSystemSoundBytes = 64u << 20;  // a system sound is a short clip
}

Result playSystemSoundFile(std::string_view windowsPath) {
    const sys::FileHandle h = sys::fileOpen(windowsPath, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    if (h == 0) return Result::BadFile;
    std::vector<uint8_t> bytes;
    const auto size = sys::fileSize(h);
    bool ok = size && *size <= kMaxSystemSoundBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(*size));
        ok = sys::fileReadAt(h, 0, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    }
    sys::fileClose(h);
    return ok ? playSystemSound(bytes) : Result::BadFile;
}

}  // namespace yx::snd
