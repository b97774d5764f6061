// Exports of the visualiser library animation2. This is their one declaration: the library
// defines them and hosts bind them by these names.
//
// Every export uses the C calling convention and, unless said otherwise, returns 0; an
// error sets the text animationGetLastError returns and gives -1. Addresses are
// pointer-sized; window handles are the window layer's handles. Strings are zero-terminated
// Windows-1252 texts that the library copies.
#pragma once

#include <cstdint>

#define ANIMATION_API __attribute__((visibility("default")))

extern "C" {
// The four callbacks a host hands over (all without arguments).
typedef intptr_t (*AnimationSoundPointerCallback)();  // address of the sound ring's first data byte
typedef int32_t (*AnimationSoundSizeCallback)();      // the ring's size in bytes
typedef int32_t (*AnimationPlayTimeCallback)();       // the song's play time in ms, negative = none
typedef int32_t (*AnimationNextSoundDataCallback)();  // non-zero while an export is to go on

ANIMATION_API const char* animationGetLastError();
ANIMATION_API int32_t animationSetSoundPointerCallback(AnimationSoundPointerCallback fn);
ANIMATION_API int32_t animationSetSoundSizeCallback(AnimationSoundSizeCallback fn);
ANIMATION_API int32_t animationSetGetPlayTimeCallback(AnimationPlayTimeCallback fn);
ANIMATION_API int32_t animationSetNextSoundDataCallback(AnimationNextSoundDataCallback fn);

// Life cycle and the render thread.
ANIMATION_API int32_t animationStartup();
ANIMATION_API int32_t animationStart();
ANIMATION_API int32_t animationStop();
ANIMATION_API int32_t animationSetPause(int32_t pause);
ANIMATION_API int32_t animationKill();
ANIMATION_API int32_t animationUpdateWindow();
ANIMATION_API int32_t animationSetWindow(int32_t window);
ANIMATION_API int32_t animationSetDimension(int32_t x, int32_t y, int32_t width, int32_t height);
// The blend background: 24-bit rows (blue, green, red) of a picture `width` pixels wide, the
// frame's top-left at (x, y). The host owns that memory and keeps it, at least the frame's
// width x height pixels from (x, y), until it sets another background or null.
ANIMATION_API int32_t animationSetBackground(const uint8_t* pixels, int32_t width, int32_t x, int32_t y);
ANIMATION_API int32_t animationSetBlendMap(const char* fileName);
ANIMATION_API int32_t animationFullscreen();
ANIMATION_API int32_t animationQuitFullscreen();
ANIMATION_API int32_t animationMouse(int32_t on);
ANIMATION_API int32_t animationKeys(int32_t on);

// Pictures, colour tables, keys and the visual settings.
ANIMATION_API int32_t animationClearPictures();
ANIMATION_API int32_t animationNewPicture(const char* fileName, int32_t key);
// The next picture a record named that was not shown because a symbolic link lies on its way
// in its folder, each picture once; "" when none waits. The text stays until the next call.
ANIMATION_API const char* animationGetRefusedPicture();
ANIMATION_API int32_t animationClearColorTable();
ANIMATION_API int32_t animationAddColorTable(const char* baseName, int32_t key);
ANIMATION_API int32_t animationSetKey(int32_t key);
ANIMATION_API int32_t animationSetPace(int32_t value);
ANIMATION_API int32_t animationSetFade(int32_t value);
ANIMATION_API int32_t animationSetDimmer(int32_t value);
ANIMATION_API int32_t animationSetLightPace(int32_t value);

// AVI export.
ANIMATION_API int32_t animationStartExport(const char* fileName, int32_t width, int32_t height,
                                           int32_t framesPerSecond, int32_t withSound);
ANIMATION_API int32_t animationStartWavExport(const char* aviName, int32_t width, int32_t height,
                                              int32_t framesPerSecond, int32_t withSound, const char* wavName);
ANIMATION_API int32_t animationCancelExport();
// 1000 when no export runs, else the share of the WAV read so far in per mille (at most 999).
ANIMATION_API int32_t animationGetExportStatus();
// How the last export ended: 0 succeeded, -1 failed or was cancelled (animationGetLastError
// says why), 1 while it runs.
ANIMATION_API int32_t animationGetExportResult();

// Record files.
ANIMATION_API int32_t animationSetSongInfo(const char* baseName);
ANIMATION_API int32_t animationCheckForSonginfo(const char* baseName);
ANIMATION_API int32_t animationStartRecord(const char* baseName);
ANIMATION_API int32_t animationStopRecord();
ANIMATION_API int32_t animationDeleteRecord();
ANIMATION_API int32_t animationMergeRecordFiles(const char* earlyFile, const char* lateFile, const char* destFile);

// State queries. A ...Changed export reads and clears its flag: the state's value when it
// was set, else -1; -1 with "animation not started" while the engine is not running.
ANIMATION_API int32_t animationIsRunning();
// 1 when the render thread has taken every key set before the call (animationSetKey), 0
// while some wait for its next frame; -1 while the engine is not running.
ANIMATION_API int32_t animationKeyRequestsTaken();
ANIMATION_API int32_t animationIsFullscreen();
ANIMATION_API int32_t animationIsStateChanged();
ANIMATION_API int32_t animationIsMotionChanged();
ANIMATION_API int32_t animationIsColorChanged();
ANIMATION_API int32_t animationIsStyleChanged();
ANIMATION_API int32_t animationIsAutoChanged();
ANIMATION_API int32_t animationGetAutoState();
ANIMATION_API int32_t animationIsGridChanged();
ANIMATION_API int32_t animationIsStereoscopeChanged();
ANIMATION_API int32_t animationIsFadeChanged();
ANIMATION_API int32_t animationIsPaceChanged();
ANIMATION_API int32_t animationIsLightChanged();
ANIMATION_API int32_t animationIsDimmerChanged();
ANIMATION_API int32_t animationIsLightPaceChanged();
ANIMATION_API int32_t animationIsFullscreenChanged();
ANIMATION_API int32_t animationIsVolumeRightChanged();
ANIMATION_API int32_t animationIsVolumeLeftChanged();
}
