// The AVI export of the engine (AnimatorEngine::startExport, startWavExport and their
// companions are defined in avi_export.cpp): its last-error texts and limits.
#pragma once

#include <cstdint>

namespace yx::vis {

inline constexpr const char* kErrorCallbacksNotSet = "callbacks not set";
inline constexpr const char* kErrorInsufficientMemory = "insufficient memory";
inline constexpr const char* kErrorExportCancelled = "export cancelled";
inline constexpr const char* kErrorCantOpenFile = "can't open file";
inline constexpr const char* kErrorBufferNotSet = "buffer not set";
inline constexpr const char* kErrorCantSaveFrame = "can't save frame";
inline constexpr const char* kErrorDiskFull = "disk full";

// Below this many MiB free in the target's folder the export stops.
inline constexpr uint64_t kMinFreeMiB = 100;
// The pause before each exported frame.
inline constexpr int64_t kExportFramePauseMs = 10;
inline constexpr int32_t kExportRunning = 1;

// Stereo frames of sound that video frame n carries at fps frames per second:
// ceil((n + 1) x 44100 / fps) - ceil(n x 44100 / fps), so no rounding error adds up.
int64_t soundFramesOfVideoFrame(int64_t n, int32_t fps);

}  // namespace yx::vis
