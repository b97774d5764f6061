// The flat exports over the process's one engine.
#include "visualiser/core/engine.h"
#include "visualiser/include/animation_exports.h"

namespace {

using yx::vis::AnimatorEngine;
using Changed = AnimatorEngine::Changed;

// Created when the library is loaded; its destructor runs at unload and stops the threads
// with a bound. A thread abandoned at any time pins the library at once (keepLibraryLoaded);
// a host must still stop the animation and wait for its export before it unloads, since a
// pin taken while the library is already being unloaded comes too late.
struct ProcessEngine {
    // The seed is the engine's own address cut to 32 bits; only the address is taken here, which
    // is available while the engine is still being constructed.
    AnimatorEngine engine{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&engine))};
    // Runs when the library is unloaded; exports are ended first, then the render thread is
    // stopped and finally killed.
    ~ProcessEngine() {
        engine.endExports();
        engine.stop();
        engine.kill();
    }
};

// A namespace-scope object, constructed when the library loads and so before any export can run;
// every export below reaches the same engine through engine().
ProcessEngine processEngine;

AnimatorEngine& engine() { return processEngine.engine; }

}  // namespace

extern "C" {
// The text pointer comes straight from the engine; this export adds no copying of its own.
ANIMATION_API const char* animationGetLastError() { return engine().lastError(); }
// Each callback setter hands its pointer over, null included, and returns 0 whatever it is given;
// it never gives -1.
ANIMATION_API int32_t animationSetSoundPointerCallback(AnimationSoundPointerCallback fn) {
    engine().setSoundPointerCallback(fn);
    return 0;
}
ANIMATION_API int32_t animationSetSoundSizeCallback(AnimationSoundSizeCallback fn) {
    engine().setSoundSizeCallback(fn);
    return 0;
}
// The play time callback is set like the other three; the header gives its meaning, negative for
// no play time.
ANIMATION_API int32_t animationSetGetPlayTimeCallback(AnimationPlayTimeCallback fn) {
    engine().setPlayTimeCallback(fn);
    return 0;
}
ANIMATION_API int32_t animationSetNextSoundDataCallback(AnimationNextSoundDataCallback fn) {
    engine().setNextSoundDataCallback(fn);
    return 0;
}

// From here on each export returns the engine's own result unchanged, so 0 and -1 and any other
// codes are decided by the engine.
ANIMATION_API int32_t animationStartup() { return engine().startup(); }
ANIMATION_API int32_t animationStart() { return engine().start(); }
ANIMATION_API int32_t animationStop() { return engine().stop(); }
// The pause flag is passed on as the host gave it, not reduced to 0 or 1 here.
ANIMATION_API int32_t animationSetPause(int32_t pause) { return engine().setPause(pause); }
ANIMATION_API int32_t animationKill() { return engine().kill(); }
ANIMATION_API int32_t animationUpdateWindow() { return engine().updateWindow(); }
ANIMATION_API int32_t animationSetWindow(int32_t window) { return engine().setWindow(window); }
// The geometry is passed on unchecked; any range check happens in the engine.
ANIMATION_API int32_t animationSetDimension(int32_t x, int32_t y, int32_t width, int32_t height) {
    return engine().setDimension(x, y, width, height);
}
// Only the pointer is passed on; the host keeps the memory as the header requires.
ANIMATION_API int32_t animationSetBackground(const uint8_t* pixels, int32_t width, int32_t x, int32_t y) {
    return engine().setBackground(pixels, width, x, y);
}
ANIMATION_API int32_t animationSetBlendMap(const char* fileName) { return engine().setBlendMap(fileName); }
ANIMATION_API int32_t animationFullscreen() { return engine().fullscreen(); }
ANIMATION_API int32_t animationQuitFullscreen() { return engine().quitFullscreen(); }
ANIMATION_API int32_t animationMouse(int32_t on) { return engine().mouse(on); }
ANIMATION_API int32_t animationKeys(int32_t on) { return engine().keys(on); }

ANIMATION_API int32_t animationClearPictures() { return engine().clearPictures(); }
// The key is passed on as given, as are the keys of animationAddColorTable and animationSetKey.
ANIMATION_API int32_t animationNewPicture(const char* fileName, int32_t key) { return engine().newPicture(fileName, key); }
ANIMATION_API int32_t animationClearColorTable() { return engine().clearColorTable(); }
ANIMATION_API int32_t animationAddColorTable(const char* baseName, int32_t key) {
    return engine().addColorTable(baseName, key);
}
ANIMATION_API int32_t animationSetKey(int32_t key) { return engine().setKey(key); }
// The four setting values are passed on unchanged; their ranges are the engine's to keep.
ANIMATION_API int32_t animationSetPace(int32_t value) { return engine().setPace(value); }
ANIMATION_API int32_t animationSetFade(int32_t value) { return engine().setFade(value); }
ANIMATION_API int32_t animationSetDimmer(int32_t value) { return engine().setDimmer(value); }
ANIMATION_API int32_t animationSetLightPace(int32_t value) { return engine().setLightPace(value); }

// withSound is passed on as an int, as the host gave it.
ANIMATION_API int32_t animationStartExport(const char* fileName, int32_t width, int32_t height, int32_t framesPerSecond,
                                           int32_t withSound) {
    return engine().startExport(fileName, width, height, framesPerSecond, withSound);
}
ANIMATION_API int32_t animationStartWavExport(const char* aviName, int32_t width, int32_t height,
                                              int32_t framesPerSecond, int32_t withSound, const char* wavName) {
    return engine().startWavExport(aviName, width, height, framesPerSecond, withSound, wavName);
}
ANIMATION_API int32_t animationCancelExport() { return engine().cancelExport(); }
// Status and result are read from the engine; the header gives their values (1000 idle, 0..999 per
// mille; 0, -1, 1).
ANIMATION_API int32_t animationGetExportStatus() { return engine().exportStatus(); }
ANIMATION_API int32_t animationGetExportResult() { return engine().exportResult(); }

ANIMATION_API int32_t animationSetSongInfo(const char* baseName) { return engine().setSongInfo(baseName); }
ANIMATION_API int32_t animationCheckForSonginfo(const char* baseName) { return engine().checkForSongInfo(baseName); }
ANIMATION_API int32_t animationStartRecord(const char* baseName) { return engine().startRecord(baseName); }
ANIMATION_API int32_t animationStopRecord() { return engine().stopRecord(); }
ANIMATION_API int32_t animationDeleteRecord() { return engine().deleteRecord(); }
// The three file names go to the engine, which gives mergeRecordFiles' codes (-8, -9, -10) or its
// own.
ANIMATION_API int32_t animationMergeRecordFiles(const char* earlyFile, const char* lateFile, const char* destFile) {
    return engine().mergeRecordFiles(earlyFile, lateFile, destFile);
}

ANIMATION_API int32_t animationIsRunning() { return engine().isRunning(); }
ANIMATION_API int32_t animationKeyRequestsTaken() { return engine().keyRequestsTaken(); }
// The engine's takeRefusedPicture gives the text; the header says how long it stays.
ANIMATION_API const char* animationGetRefusedPicture() { return engine().takeRefusedPicture(); }
ANIMATION_API int32_t animationIsFullscreen() { return engine().isFullscreen(); }
// Each ...Changed export passes one Changed enumerator to the same changed() call, which reads and
// clears that flag; a new flag needs a new enumerator and a new export here.
ANIMATION_API int32_t animationIsStateChanged() { return engine().changed(Changed::State); }
ANIMATION_API int32_t animationIsMotionChanged() { return engine().changed(Changed::Motion); }
ANIMATION_API int32_t animationIsColorChanged() { return engine().changed(Changed::Color); }
ANIMATION_API int32_t animationIsStyleChanged() { return engine().changed(Changed::Style); }
ANIMATION_API int32_t animationIsAutoChanged() { return engine().changed(Changed::Auto); }
// The one export in this block that reads a state through autoState() instead of a flag, so
// calling it clears nothing.
ANIMATION_API int32_t animationGetAutoState() { return engine().autoState(); }
ANIMATION_API int32_t animationIsGridChanged() { return engine().changed(Changed::Grid); }
ANIMATION_API int32_t animationIsStereoscopeChanged() { return engine().changed(Changed::Stereoscope); }
ANIMATION_API int32_t animationIsFadeChanged() { return engine().changed(Changed::Fade); }
ANIMATION_API int32_t animationIsPaceChanged() { return engine().changed(Changed::Pace); }
ANIMATION_API int32_t animationIsLightChanged() { return engine().changed(Changed::Light); }
ANIMATION_API int32_t animationIsDimmerChanged() { return engine().changed(Changed::Dimmer); }
ANIMATION_API int32_t animationIsLightPaceChanged() { return engine().changed(Changed::LightPace); }
ANIMATION_API int32_t animationIsFullscreenChanged() { return engine().changed(Changed::Fullscreen); }
ANIMATION_API int32_t animationIsVolumeRightChanged() { return engine().changed(Changed::VolumeRight); }
ANIMATION_API int32_t animationIsVolumeLeftChanged() { return engine().changed(Changed::VolumeLeft); }
}
