// AnimatorEngine: the visualiser's state behind the exports, and its render thread.
//
// Threads. The exports run on the host's user-interface thread. The render thread renders
// a frame every 40 ms and reads the visual state, which is made of atomics; the key maps,
// the picture name, the blend mask and background and the window facts lie behind one
// state mutex, which the render thread holds only for its per-frame snapshot. Window calls
// belong to the user-interface thread: the engine makes a message window there at start-up,
// and each frame the render thread posts it a request (never a send, which a stop on the
// user-interface thread would wait for) whose handler records the window facts the next
// frame uses. While the thread runs, window updates and background changes are requests it
// serves within one frame. The state mutex is innermost: no window-layer call, event wait
// or callback runs while it is held.
//
// Stops: flag, event, a join bounded at 5000 ms, and on a time-out the thread is abandoned,
// never killed, and the stop fails with "internal error". The thread co-owns the engine state
// and its scene, so nothing is freed under it; a start while an abandoned thread still runs
// fails with "internal error". Abandoning a thread keeps the library's code loaded for the
// rest of the run (keepLibraryLoaded), so no unload can take it from under that thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/observers.h"
#include "visualiser/core/scene.h"
#include "visualiser/include/animation_exports.h"

namespace yx::vis {

inline constexpr int64_t kStopWaitMs = 5000;
inline constexpr int64_t kFramePeriodMs = 40;
inline constexpr int64_t kMinFrameWaitMs = 3;
inline constexpr int64_t kPausedWaitMs = 50;
inline constexpr int32_t kExportFinished = 1000;

// The last-error texts.
inline constexpr const char* kErrorNotStarted = "animation not started";
inline constexpr const char* kErrorInternal = "internal error";
inline constexpr const char* kErrorNoOpenFile = "no open file";
inline constexpr const char* kErrorCantMerge = "can't merge";
inline constexpr const char* kErrorCantCleanEarly = "can't clean src_early";
inline constexpr const char* kErrorCantCleanLate = "can't clean src_late";

// Pins the module that holds the engine (the shared library, when it is one) in memory for
// the rest of the process, whatever unloads follow.
void keepLibraryLoaded();

// What automatic mode switches to on a beat for the draws c (1..33) and e (1..37).
struct AutoChange {
    int style, motion;
    bool stereoscope;
    int32_t fade;
};
AutoChange autoChangeFor(int c, int e);

// Host units (0..1000) and the engine's internal fade and pace.
int32_t internalFade(int32_t host);   // integer part of log10(10 v) x 1050; v <= 0 gives 0
int32_t hostFade(int32_t internal);   // round(e^(f x 0.0021929...) x 0.1), 0..1000
double internalPace(int32_t host);    // (v - 500) x 0.016
int32_t hostPace(double pace);        // integer part of (p x 62.5 + 500.5), 0..1000

class AnimatorEngine {
  public:
    explicit AnimatorEngine(uint32_t seed = 1);
    ~AnimatorEngine();  // stops the render thread (bounded) and destroys the message window
    AnimatorEngine(const AnimatorEngine&) = delete;
    AnimatorEngine& operator=(const AnimatorEngine&) = delete;

    const char* lastError() const;
    void setSoundPointerCallback(AnimationSoundPointerCallback fn);
    void setSoundSizeCallback(AnimationSoundSizeCallback fn);
    void setPlayTimeCallback(AnimationPlayTimeCallback fn);
    void setNextSoundDataCallback(AnimationNextSoundDataCallback fn);

    int32_t startup();
    int32_t start();
    int32_t stop();
    int32_t setPause(int32_t pause);
    int32_t kill();
    int32_t updateWindow();
    int32_t setWindow(int32_t window);
    int32_t setDimension(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t setBackground(const uint8_t* pixels, int32_t width, int32_t x, int32_t y);
    int32_t setBlendMap(const char* fileName);
    int32_t fullscreen();
    int32_t quitFullscreen();
    int32_t mouse(int32_t on);
    int32_t keys(int32_t on);

    int32_t clearPictures();
    int32_t newPicture(const char* fileName, int32_t key);
    // The next picture a record named that was not shown because a symbolic link lies on its
    // way beneath its folder, each once; "" when none waits. Valid until the next call.
    const char* takeRefusedPicture();
    int32_t clearColorTable();
    int32_t addColorTable(const char* baseName, int32_t key);
    int32_t setKey(int32_t key);
    int32_t setPace(int32_t value);
    int32_t setFade(int32_t value);
    int32_t setDimmer(int32_t value);
    int32_t setLightPace(int32_t value);

    int32_t startExport(const char* fileName, int32_t width, int32_t height, int32_t fps, int32_t withSound);
    int32_t startWavExport(const char* aviName, int32_t width, int32_t height, int32_t fps, int32_t withSound,
                           const char* wavName);
    int32_t cancelExport();
    int32_t exportStatus() const;
    int32_t exportResult() const;  // 0 succeeded, -1 failed or cancelled, 1 running
    // The free-space query the export asks for the target's folder (tests fake it; null
    // restores the platform's).
    using FreeSpaceQuery = std::function<std::optional<uint64_t>(std::string_view windowsFolder)>;
    void setFreeSpaceQuery(FreeSpaceQuery query);
    // Cancels a running export and waits for its thread (bounded); false when the thread
    // had to be left running (the library then stays loaded).
    bool endExports();

    int32_t setSongInfo(const char* baseName);
    int32_t checkForSongInfo(const char* baseName);
    int32_t startRecord(const char* baseName);
    int32_t stopRecord();
    int32_t deleteRecord();
    int32_t mergeRecordFiles(const char* early, const char* late, const char* dest);

    enum class Changed { State, Motion, Color, Style, Auto, Grid, Stereoscope, Fade, Pace, Light, Dimmer, LightPace, Fullscreen, VolumeRight, VolumeLeft, Count };
    int32_t isRunning() const;
    // 1 when the render thread's key step has taken every key request set before the call
    // (its changed flags then say what the keys did), 0 while some wait for a frame; -1 with
    // "animation not started" while not running.
    int32_t keyRequestsTaken();
    int32_t isFullscreen();
    int32_t autoState();
    // Reads and clears a changed flag: the state's value, -1 when it was clear, -1 with
    // "animation not started" while not running.
    int32_t changed(Changed which);

    // ---- for the frame's later steps and for tests ----
    // Observers called on the render thread in each rendered frame after the feedback step
    // (tests'; the program has none); subscribed and cleared only while no render thread runs.
    using FrameObservers = kit::Observers<Scene&>;
    void observeFrames(FrameObservers::Observer observer);
    void stopObservingFrames();
    bool renderThreadRunning() const;
    // One frame as the render thread runs it (polling, mouse, automatic mode, key step), on
    // the calling thread, which must be the user-interface thread; false while a render
    // thread runs. The engine then counts as running without a thread until stop().
    bool stepFrame();
    // The record mutex as the host's record exports take it (a test holds it this way across
    // frames of the render thread).
    std::unique_lock<std::timed_mutex> holdRecords();
    int64_t framesRendered() const;
    int32_t fade() const;
    double pace() const;
    int motion() const;
    int style() const;
    bool keysEnabled() const;
    bool windowHidden() const;
    // The scene of the last set-up (null before one); touch it only while stopped.
    std::shared_ptr<Scene> scene() const;
    // The host's callbacks as set now (a WAV export swaps two of them while it runs).
    struct Callbacks {
        AnimationSoundPointerCallback soundPointer;
        AnimationSoundSizeCallback soundSize;
        AnimationPlayTimeCallback playTime;
        AnimationNextSoundDataCallback nextSoundData;
    };
    Callbacks callbacks() const;
    // The message window on the user-interface thread (0 without a window layer).
    int32_t messageWindow() const;

    struct State;
    struct ExportState;

  private:
    // The AVI export's steps on the engine (visualiser/core/avi_export.cpp).
    void setLastError(const char* literal);
    struct Rectangle {
        int32_t window, x, y, width, height;
    };
    Rectangle rectangle() const;
    // Stops the animation and sets up a scene of width x height for frames rendered without
    // display; null when the set-up fails. The next start sets up again.
    std::shared_ptr<Scene> beginOffscreen(int32_t width, int32_t height);
    // One frame without display: the frame with its second pass, then the key step.
    void renderOffscreenFrame(Scene& scene);
    int32_t runExport(const char* fileName, int32_t width, int32_t height, int32_t fps, int32_t withSound,
                      int codecChoice);
    bool exportThreadRunning() const;
    static std::shared_ptr<ExportState> newExportState();
    // A fresh export state in place of the last one, whose thread has ended (the free-space
    // query stays).
    void renewExportState();

    bool setUpScene();
    void endFullScreen();
    bool stopRenderThread();  // false when the thread had to be abandoned
    bool abandonedThreadRunning();
    // Whether the engine runs (with or without a render thread) or an abandoned or export thread does.
    bool threadsRunning();
    // The engine's state as constructed, but for the host's callbacks, window and rectangle.
    void startAfresh();
    void ensureMessageWindow();
    int32_t notStarted();

    std::shared_ptr<State> s_;
    std::shared_ptr<ExportState> export_;
};

}  // namespace yx::vis
