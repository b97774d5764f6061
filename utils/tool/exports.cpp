// The flat exports over the process-wide slots, freed when the library is unloaded.
#include "platform/sys/paths.h"
#include "platform/sys/version.h"
#include "utils/tool/tool.h"
#include "utils/tool/tool_core.h"

YX_VERSION_RECORD(1, 2, 0, 0);

namespace {
// A function-local static built on first call, so every export works on the same two slots.
yx::tool::PictureSlots& slots() {
    static yx::tool::PictureSlots s;
    return s;
}
std::optional<uint64_t> freeBytes(std::string_view root) { return yx::sys::driveFreeBytes(root); }
}  // namespace

extern "C" {
YXTOOL_API int32_t ATempPic(int32_t width, int32_t height, int32_t slot) { return slots().tempPic(width, height, slot); }
YXTOOL_API int32_t AStretch() { return slots().stretch(); }
// A null pointer answers 0 without reaching the core calls.
YXTOOL_API int32_t AGetVersion(const char* fileName) { return fileName ? yx::tool::versionNumber(fileName) : 0; }
YXTOOL_API int32_t AGetDiskFreeSpace(const char* rootPath) {
    // Both free-space exports pass the real drive query, so the core can be tested with a fake
    // one.
    return rootPath ? yx::tool::freeMegabytes(rootPath, freeBytes) : 0;
}
YXTOOL_API int32_t AGetSize(int32_t driveIndex) { return yx::tool::driveFreeMegabytes(driveIndex, freeBytes); }
YXTOOL_API int32_t ARegUnIn(const char* command, const char* displayName, const char* keyName) {
    return yx::tool::writeUninstallEntry(command, displayName, keyName);
}
YXTOOL_API int32_t ARegDelete(const char* keyName) { return yx::tool::deleteUninstallEntry(keyName); }
}
