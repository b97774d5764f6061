// Exports of the tool library Yx_Tool: two 24-bit picture slots and a bilinear stretch
// between them, the version of one of our components, free disk space, and the uninstall
// entry in the registry store. Texts are Windows-1252; paths are Windows paths.
#pragma once

#include <cstdint>

#define YXTOOL_API __attribute__((visibility("default")))

extern "C" {
// Frees the slot (0 or 1); with a positive size makes a width x (height + 2) picture and
// returns its memory device context, else 0.
YXTOOL_API int32_t ATempPic(int32_t width, int32_t height, int32_t slot);
// Scales slot 0 into slot 1; returns slot 1's height (rows written), 0 when a slot is empty.
YXTOOL_API int32_t AStretch();
// major x 1000000 + minor x 1000 + revision of the file's version record; 0 without one.
YXTOOL_API int32_t AGetVersion(const char* fileName);
YXTOOL_API int32_t AGetDiskFreeSpace(const char* rootPath);
// Free megabytes of drive 'A' + index (0..25), else 0.
YXTOOL_API int32_t AGetSize(int32_t driveIndex);
// 0 on success, 1 on failure (also for a key name that is not one plain name).
YXTOOL_API int32_t ARegUnIn(const char* command, const char* displayName, const char* keyName);
YXTOOL_API int32_t ARegDelete(const char* keyName);
}
