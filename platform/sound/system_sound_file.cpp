/*
 * Reads a WAV file by its path and plays it through playSystemSound. Any file whose size can't be
 * read, that is larger than 64 MiB, or that can't be read whole is refused as BadFile.
 */
#include "platform/sound/system_sound.h"
#include "platform/sys/files.h"

namespace yx::snd {

namespace {
constexpr uint64_t kMaxSystemSoundBytes = 64u << 20;  // a system sound is a short clip
}

Result playSystemSoundFile(std::string_view windowsPath) {
    const auto size = sys::fileSizeOf(windowsPath);
    if (!size || *size > kMaxSystemSoundBytes) return Result::BadFile;
    const auto bytes = sys::readWholeFile(windowsPath);
    return bytes ? playSystemSound(*bytes) : Result::BadFile;
}

}  // namespace yx::snd
