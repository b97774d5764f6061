#include "visualiser/core/engine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/log.h"
#include "platform/sys/sync.h"
#include "visualiser/core/frame.h"

namespace yx::vis {

namespace {

// The render thread's request to the message window: record the window facts.
constexpr uint32_t kSnapshotMessage = gui::WM_USER + 0x41;

// What the user-interface thread found about the target window at the last request.
struct WindowFacts {
    bool valid = false;
    bool shown = false, minimised = false, centreUncovered = false, foreground = false;
    gdi::Rect rect;
    gui::Point cursor;
    bool hidden() const { return valid && (!shown || minimised || !centreUncovered); }
};

// One start of the render thread: its stop flag and event, co-owned by the thread.
struct Run {
    sys::Event stopEvent{true};
    std::atomic<bool> stopRequest{false};
    std::atomic<bool> finished{false};
};

}  // namespace

int32_t internalFade(int32_t host) {
    // The logarithm of 0 or less is not finite: such a fade darkens to black at once.
    if (host <= 0) return 0;
    return static_cast<int32_t>(std::log10(10.0 * double(host)) * 1050.0);
}

int32_t hostFade(int32_t internal) {
    const double v = std::nearbyint(std::exp(double(internal) * 0.0021929381838038096) * 0.1);
    return static_cast<int32_t>(std::clamp(v, 0.0, 1000.0));
}

double internalPace(int32_t host) { return double(host - 500) * 0.016; }

int32_t hostPace(double pace) {
    const double v = pace * 62.5 + 500.5;
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, 0.0, 1000.0)) : 500;
}

struct AnimatorEngine::State {
    explicit State(uint32_t s) : seed(s) {}
    uint32_t seed;

    std::atomic<const char*> lastError{""};
    std::atomic<AnimationSoundPointerCallback> soundPointer{nullptr};
    std::atomic<AnimationSoundSizeCallback> soundSize{nullptr};
    std::atomic<AnimationPlayTimeCallback> playTime{nullptr};
    std::atomic<AnimationNextSoundDataCallback> nextSoundData{nullptr};

    std::atomic<bool> running{false}, animate{false};
    bool setupNeeded = true, firstSetup = true;  // host thread only

    // Target window and rectangle: host thread (the user-interface thread) only.
    int32_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<Scene> scene;  // the host's reference; a running thread holds its own

    sys::Thread thread;
    std::shared_ptr<Run> run;
    std::vector<std::shared_ptr<Run>> abandoned;
    FrameHook hook;

    // Visual state.
    std::atomic<int32_t> style{1}, motion{1}, colourKey{'S'}, fade{4000}, dimmer{500}, lightMask{0}, lightPace{500};
    std::atomic<double> pace{1.0};
    std::atomic<bool> stereoscope{false}, grid{false}, autoMode{false}, fullscreen{false};
    std::atomic<bool> changed[size_t(Changed::Count)] = {};
    std::atomic<bool> keysEnabled{true}, mouseEnabled{true}, windowHidden{false}, enterHeld{false};
    std::atomic<bool> commandArrived{false}, somethingChanged{false}, paceChanged{false};
    std::atomic<int32_t> latestLeft{kSilenceLevel}, latestRight{kSilenceLevel};
    std::atomic<int64_t> frames{0};

    // Requests of key commands; the key step of the render thread takes them.
    std::atomic<int32_t> motionRequest{-1}, styleRequest{0}, colourRequest{0}, pictureRequest{0}, lightToggle{0};
    std::atomic<bool> stereoscopeToggle{false}, autoToggle{false}, fullscreenToggle{false};

    // Requests the render thread serves while it runs.
    std::atomic<bool> updateRequest{false}, blendRequest{false}, maskRequest{false}, snapshotPending{false};
    std::atomic<int32_t> messageWindow{0};

    // Stored inputs of the record and export exports.
    std::atomic<bool> recording{false};

    // Behind the state mutex.
    std::mutex mutex;
    std::map<char, std::string> pictures, colours;
    std::string pictureName, blendName, songInfo, recordName;
    bool blendOn = false;
    const uint8_t* background = nullptr;
    int32_t backgroundRowBytes = 0;
    WindowFacts facts;

    void fail(const char* text) { lastError.store(text, std::memory_order_release); }
    void flag(Changed which) { changed[size_t(which)].store(true, std::memory_order_release); }
};

namespace {

using State = AnimatorEngine::State;

void blitDisplayed(Scene& scene) {
    if (!scene.ready() || !scene.windowDC) return;
    const SceneGeometry& g = scene.geometry;
    gdi::bitBlt(scene.windowDC, g.x, g.y, g.width, g.height, scene.displayed().dc, 0, 0, gdi::SRCCOPY);
}

// Runs on the user-interface thread: the facts the next frame's visibility test needs.
void recordWindowFacts(State& st) {
    st.snapshotPending.store(false, std::memory_order_release);
    WindowFacts f;
    const gui::HWND w = st.window;
    if (w && gui::isWindow(w)) {
        f.valid = true;
        f.shown = gui::isVisible(w);
        f.minimised = gui::isMinimized(gui::topLevelOf(w));
        f.rect = gui::windowRect(w);
        const gui::Point centre{f.rect.left + st.x + st.width / 2, f.rect.top + st.y + st.height / 2};
        // Every window of this program belongs to this thread; a point no window of ours
        // covers shows another program.
        f.centreUncovered = gui::windowFromPoint(centre) != 0;
        f.foreground = gui::foregroundWindow() == gui::topLevelOf(w);
        f.cursor = gui::cursorPos();
    }
    std::lock_guard lock(st.mutex);
    st.facts = f;
}

// What one frame reads under the state mutex.
struct FrameSnapshot {
    WindowFacts facts;
    bool blendOn = false;
    const uint8_t* background = nullptr;
    int32_t backgroundRowBytes = 0;
};

bool keyHeld(int vk) { return gui::initialized() && gui::isKeyDown(vk); }

void renderFrame(State& st, Scene& scene, const FrameSnapshot& snap, const AnimatorEngine::FrameHook& hook,
                 bool show = true) {
    FrameInputs in;
    if (const AnimationSoundPointerCallback pointer = st.soundPointer.load(std::memory_order_acquire)) {
        in.ringData = reinterpret_cast<const uint8_t*>(pointer());
        const AnimationSoundSizeCallback size = st.soundSize.load(std::memory_order_acquire);
        in.ringBytes = size ? size() : 0;
    }
    in.nowMs = sys::nowMs();
    in.autoMode = st.autoMode.load(std::memory_order_relaxed);
    in.fade = st.fade.load(std::memory_order_relaxed);
    if (st.keysEnabled.load(std::memory_order_relaxed) && keyHeld(gui::VK_F1 + 4)) {
        in.f5 = true;
        in.f1 = keyHeld(gui::VK_F1);
        in.f2 = keyHeld(gui::VK_F1 + 1);
        in.f3 = keyHeld(gui::VK_F1 + 2);
        in.f4 = keyHeld(gui::VK_F1 + 3);
    }
    in.blendOn = snap.blendOn;
    in.background = snap.background;
    in.backgroundRowBytes = snap.backgroundRowBytes;
    if (show) in.display = blitDisplayed;
    DrawingState& d = scene.drawing;
    d.style = st.style.load(std::memory_order_relaxed);
    d.stereoscope = st.stereoscope.load(std::memory_order_relaxed);
    d.lightMask = st.lightMask.load(std::memory_order_relaxed);
    d.dimmer = st.dimmer.load(std::memory_order_relaxed);
    renderSceneFrame(scene, in);
    st.latestLeft.store(scene.sound.latestLeftLevel(), std::memory_order_relaxed);
    st.latestRight.store(scene.sound.latestRightLevel(), std::memory_order_relaxed);
    st.flag(AnimatorEngine::Changed::VolumeLeft);
    st.flag(AnimatorEngine::Changed::VolumeRight);
    if (hook) hook(scene);
    afterDisplay(scene);
    st.frames.fetch_add(1, std::memory_order_relaxed);
}

// The style, colour, picture, light and stereoscope requests of key commands.
void drawingKeys(State& st, Scene& scene) {
    static constexpr char kStyleLetters[] = "ZQWERFSD";
    if (const int32_t k = st.styleRequest.exchange(0, std::memory_order_acq_rel)) {
        const char* at = std::char_traits<char>::find(kStyleLetters, 8, char(k));
        if (at) {
            st.style.store(int32_t(at - kStyleLetters), std::memory_order_relaxed);
            st.flag(AnimatorEngine::Changed::Style);
        }
    }
    if (st.stereoscopeToggle.exchange(false, std::memory_order_acq_rel)) {
        st.stereoscope.store(!st.stereoscope.load(std::memory_order_relaxed), std::memory_order_relaxed);
        st.flag(AnimatorEngine::Changed::Stereoscope);
    }
    if (const int32_t toggled = st.lightToggle.exchange(0, std::memory_order_acq_rel)) {
        st.lightMask.fetch_xor(toggled, std::memory_order_relaxed);
        st.flag(AnimatorEngine::Changed::Light);
    }
    std::string colourBase, pictureName;
    bool colour = false;
    const int32_t ck = st.colourRequest.exchange(0, std::memory_order_acq_rel);
    const int32_t pk = st.pictureRequest.exchange(0, std::memory_order_acq_rel);
    if (ck || pk) {
        std::lock_guard lock(st.mutex);
        if (ck) {
            colour = true;
            auto it = st.colours.find(char(ck));
            if (it != st.colours.end()) colourBase = it->second;
        }
        if (pk) {
            auto it = st.pictures.find(char(pk));
            if (it != st.pictures.end()) pictureName = it->second;
        }
    }
    if (colour) {
        st.colourKey.store(ck, std::memory_order_relaxed);
        if (!colourBase.empty()) loadColourSet(colourBase, true, scene.colours, scene.message);
        st.flag(AnimatorEngine::Changed::Color);
    }
    if (pk) {
        scene.picture.pending = pictureName;
        scene.picture.countdown = 2;
    }
    if (!scene.picture.pending.empty()) {
        loadPicture(scene.picture.pending, viewOf(scene, scene.frames[2].pixels), scene.picture, scene.message);
        scene.picture.pending.clear();
    }
}

// The part of the key step that moves the maps: a motion command, a pace change.
void keyStep(State& st, Scene& scene) {
    const int32_t requested = st.motionRequest.exchange(-1, std::memory_order_acq_rel);
    if (requested >= 0 && requested < kMotionCount && requested != st.motion.load(std::memory_order_relaxed)) {
        st.motion.store(requested, std::memory_order_relaxed);
        scene.motion.motion = requested;
        scene.motion.request = MotionRequest::NewMotion;
        st.somethingChanged.store(true, std::memory_order_relaxed);
    }
    if (st.paceChanged.exchange(false, std::memory_order_acq_rel)) scene.rebuildCounter = 1;
    if (scene.motion.request != MotionRequest::None) scene.rebuildCounter = 2;
    scene.stepRebuild(st.pace.load(std::memory_order_relaxed));
    drawingKeys(st, scene);
}

// Loads the blend mask named last into the scene; a mask that fails switches blend off.
void loadMaskInto(State& st, Scene& scene) {
    std::string name;
    {
        std::lock_guard lock(st.mutex);
        if (!st.blendOn) return;
        name = st.blendName;
    }
    if (scene.ready() && loadBlendMask(name, scene.width, scene.height, scene.blendMask, scene.message)) return;
    scene.blendMask.clear();
    std::lock_guard lock(st.mutex);
    st.blendOn = false;
}

void serveRequests(State& st, Scene& scene) {
    if (st.maskRequest.exchange(false, std::memory_order_acq_rel)) loadMaskInto(st, scene);
    const bool blend = st.blendRequest.exchange(false, std::memory_order_acq_rel);
    if (st.updateRequest.exchange(false, std::memory_order_acq_rel) || blend) blitDisplayed(scene);
}

void runFrame(State& st, Scene& scene, const AnimatorEngine::FrameHook& hook) {
    const int32_t mw = st.messageWindow.load(std::memory_order_acquire);
    if (mw && scene.geometry.window && !st.snapshotPending.exchange(true, std::memory_order_acq_rel)) {
        if (!gui::postMessage(mw, kSnapshotMessage, 0, 0)) st.snapshotPending.store(false, std::memory_order_release);
    }
    FrameSnapshot snap;
    {
        std::lock_guard lock(st.mutex);
        snap.facts = st.facts;
        snap.blendOn = st.blendOn;
        snap.background = st.background;
        snap.backgroundRowBytes = st.backgroundRowBytes;
    }
    if (scene.geometry.window && snap.facts.hidden() && !st.fullscreen.load(std::memory_order_relaxed)) {
        st.windowHidden.store(true, std::memory_order_relaxed);
        return;
    }
    st.windowHidden.store(false, std::memory_order_relaxed);
    if (!scene.ready()) return;
    if (st.animate.load(std::memory_order_relaxed)) {
        renderFrame(st, scene, snap, hook);
    } else {
        blitDisplayed(scene);
    }
    if (st.commandArrived.load(std::memory_order_acquire) || !st.keysEnabled.load(std::memory_order_relaxed))
        st.flag(AnimatorEngine::Changed::State);
    st.commandArrived.store(false, std::memory_order_release);
    keyStep(st, scene);
}

void renderLoop(State& st, Run& run, Scene& scene, const AnimatorEngine::FrameHook& hook) {
    for (;;) {
        int64_t waitMs = kPausedWaitMs;
        try {
            serveRequests(st, scene);
            if (st.animate.load(std::memory_order_acquire)) {
                const int64_t t0 = sys::nowMs();
                runFrame(st, scene, hook);
                waitMs = std::max(kMinFrameWaitMs, t0 - sys::nowMs() + kFramePeriodMs);
            }
        } catch (...) {
            sys::debugLog("animation2: a frame failed; the render thread goes on");
        }
        if (run.stopRequest.load(std::memory_order_acquire)) break;
        if (run.stopEvent.wait(waitMs) == sys::WaitResult::Signaled || run.stopRequest.load(std::memory_order_acquire))
            break;
    }
}

}  // namespace

AnimatorEngine::AnimatorEngine(uint32_t seed) : s_(std::make_shared<State>(seed)), export_(newExportState()) {}

AnimatorEngine::~AnimatorEngine() {
    endExports();
    s_->running.store(false);
    s_->animate.store(false);
    stopRenderThread();
    const int32_t mw = s_->messageWindow.exchange(0);
    if (mw && gui::initialized() && gui::isWindow(mw)) gui::destroyWindow(mw);
}

const char* AnimatorEngine::lastError() const { return s_->lastError.load(std::memory_order_acquire); }
void AnimatorEngine::setSoundPointerCallback(AnimationSoundPointerCallback fn) { s_->soundPointer.store(fn); }
void AnimatorEngine::setSoundSizeCallback(AnimationSoundSizeCallback fn) { s_->soundSize.store(fn); }
void AnimatorEngine::setPlayTimeCallback(AnimationPlayTimeCallback fn) { s_->playTime.store(fn); }
void AnimatorEngine::setNextSoundDataCallback(AnimationNextSoundDataCallback fn) { s_->nextSoundData.store(fn); }

void AnimatorEngine::ensureMessageWindow() {
    if (s_->messageWindow.load() || !gui::initialized()) return;
    gui::CreateParams p;
    p.style = 0;  // never shown
    p.caption = "animation2";
    std::weak_ptr<State> weak = s_;
    p.proc = [weak](gui::HWND h, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == kSnapshotMessage) {
            if (auto st = weak.lock()) recordWindowFacts(*st);
            return 0;
        }
        return gui::defaultProc(h, msg, wp, lp);
    };
    s_->messageWindow.store(gui::createWindow(p), std::memory_order_release);
}

bool AnimatorEngine::setUpScene() {
    State& st = *s_;
    auto scene = std::make_shared<Scene>(st.seed);
    const bool ok = scene->setUp({st.window, st.x, st.y, st.width, st.height}, st.motion.load());
    if (ok) loadMaskInto(st, *scene);
    st.scene = std::move(scene);
    // The set-up starts the pace, dimmer and light pace afresh.
    st.pace.store(1.0);
    st.dimmer.store(500);
    st.lightPace.store(500);
    {
        std::lock_guard lock(st.mutex);
        st.facts = WindowFacts{};
    }
    return ok;
}

int32_t AnimatorEngine::startup() {
    ensureMessageWindow();
    if (!s_->firstSetup) return 0;
    setUpScene();
    s_->firstSetup = false;
    s_->setupNeeded = false;
    return 0;
}

bool AnimatorEngine::abandonedThreadRunning() {
    auto& list = s_->abandoned;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return r->finished.load(std::memory_order_acquire); }),
               list.end());
    return !list.empty();
}

int32_t AnimatorEngine::start() {
    State& st = *s_;
    if (st.running.load()) return 0;
    if (abandonedThreadRunning() || exportThreadRunning()) {
        st.fail(kErrorInternal);
        return -1;
    }
    if (st.setupNeeded) {
        if (st.firstSetup) {
            startup();
        } else {
            stopRenderThread();
            setUpScene();
            st.setupNeeded = false;
        }
    }
    ensureMessageWindow();
    if (!st.scene) setUpScene();
    if (!st.run) {
        auto run = std::make_shared<Run>();
        std::shared_ptr<State> state = s_;
        std::shared_ptr<Scene> scene = st.scene;
        FrameHook hook = st.hook;
        st.animate.store(true, std::memory_order_release);
        if (!st.thread.start([state, run, scene, hook] {
                renderLoop(*state, *run, *scene, hook);
                run->finished.store(true, std::memory_order_release);
            }, sys::ThreadPriority::Normal, "animation2")) {
            st.animate.store(false);
            st.fail(kErrorInternal);
            return -1;
        }
        st.run = std::move(run);
    }
    st.running.store(true, std::memory_order_release);
    st.animate.store(true, std::memory_order_release);
    return 0;
}

void AnimatorEngine::stopRenderThread() {
    State& st = *s_;
    if (!st.run) return;
    st.run->stopRequest.store(true, std::memory_order_release);
    st.run->stopEvent.set();
    if (!st.thread.join(kStopWaitMs)) {
        sys::debugLog("animation2: the render thread did not end within 5000 ms and is left to finish alone");
        st.thread.abandon();
        st.abandoned.push_back(st.run);
    }
    st.run.reset();
}

int32_t AnimatorEngine::stop() {
    if (!s_->running.load()) return 0;
    s_->running.store(false);
    s_->animate.store(false);
    stopRenderThread();
    return 0;
}

int32_t AnimatorEngine::setPause(int32_t pause) {
    if (s_->running.load()) s_->animate.store(pause != 0, std::memory_order_release);
    return 0;
}

int32_t AnimatorEngine::kill() {
    s_->running.store(false);
    s_->animate.store(false);
    stopRenderThread();
    // A new, empty scene: the old buffers go with the last owner (an abandoned thread may
    // still hold them).
    auto empty = std::make_shared<Scene>(s_->seed);
    if (s_->scene) empty->message = s_->scene->message;
    s_->scene = std::move(empty);
    s_->setupNeeded = true;
    return 0;
}

int32_t AnimatorEngine::notStarted() {
    s_->fail(kErrorNotStarted);
    return -1;
}

int32_t AnimatorEngine::updateWindow() {
    if (!s_->running.load()) return notStarted();
    s_->updateRequest.store(true, std::memory_order_release);
    return 0;
}

int32_t AnimatorEngine::setWindow(int32_t window) {
    s_->window = window;
    s_->setupNeeded = true;
    return 0;
}

int32_t AnimatorEngine::setDimension(int32_t x, int32_t y, int32_t width, int32_t height) {
    s_->x = x;
    s_->y = y;
    s_->width = width;
    s_->height = height;
    s_->setupNeeded = true;
    return 0;
}

int32_t AnimatorEngine::setBackground(const uint8_t* pixels, int32_t width, int32_t x, int32_t y) {
    State& st = *s_;
    bool blendOn = false;
    {
        std::lock_guard lock(st.mutex);
        if (!pixels || width <= 0 || x < 0 || y < 0) {
            st.background = nullptr;
            st.backgroundRowBytes = 0;
        } else {
            st.backgroundRowBytes = (3 * width + 3) & ~3;
            st.background = pixels + size_t(st.backgroundRowBytes) * size_t(y) + 3 * size_t(x);
        }
        blendOn = st.blendOn;
    }
    if (!blendOn) return 0;
    if (st.run) {
        st.blendRequest.store(true, std::memory_order_release);
    } else if (st.scene) {
        blitDisplayed(*st.scene);
    }
    return 0;
}

int32_t AnimatorEngine::setBlendMap(const char* fileName) {
    State& st = *s_;
    {
        std::lock_guard lock(st.mutex);
        if (fileName && *fileName) {
            st.blendName = fileName;
            st.blendOn = true;
        } else {
            st.blendOn = false;
        }
    }
    if (st.run) {
        st.maskRequest.store(true, std::memory_order_release);
    } else if (st.scene) {
        loadMaskInto(st, *st.scene);  // no thread shares the scene
    }
    return 0;
}

int32_t AnimatorEngine::fullscreen() { return setKey(13); }

int32_t AnimatorEngine::quitFullscreen() {
    State& st = *s_;
    st.fullscreen.store(false);
    st.flag(Changed::State);
    for (Changed c : {Changed::Motion, Changed::Style, Changed::Color, Changed::Stereoscope, Changed::Grid, Changed::Auto,
                      Changed::Pace, Changed::Fade, Changed::Fullscreen})
        st.flag(c);
    return 0;
}

int32_t AnimatorEngine::mouse(int32_t on) {
    s_->mouseEnabled.store(on != 0);
    return 0;
}

int32_t AnimatorEngine::keys(int32_t on) {
    State& st = *s_;
    if (on != 0) {
        // A held Enter must not toggle full screen at once.
        st.enterHeld.store(gui::initialized() && gui::isKeyDown(gui::VK_RETURN));
        st.keysEnabled.store(true);
        return 0;
    }
    if (!st.running.load()) return notStarted();  // the full-screen test fails: polling stays on
    if (st.fullscreen.load()) return 0;
    st.keysEnabled.store(false);
    return 0;
}

int32_t AnimatorEngine::clearPictures() {
    std::lock_guard lock(s_->mutex);
    s_->pictures.clear();
    return 0;
}

int32_t AnimatorEngine::newPicture(const char* fileName, int32_t key) {
    std::lock_guard lock(s_->mutex);
    s_->pictures[char(key)] = fileName ? fileName : "";
    return 0;
}

int32_t AnimatorEngine::clearColorTable() {
    std::lock_guard lock(s_->mutex);
    s_->colours.clear();
    return 0;
}

int32_t AnimatorEngine::addColorTable(const char* baseName, int32_t key) {
    std::lock_guard lock(s_->mutex);
    s_->colours[char(key)] = baseName ? baseName : "";
    return 0;
}

int32_t AnimatorEngine::setKey(int32_t key) {
    State& st = *s_;
    const char k = char(key);
    bool inPictures = false, inColours = false;
    {
        std::lock_guard lock(st.mutex);
        inPictures = st.pictures.count(k) > 0;
        inColours = !inPictures && st.colours.count(k) > 0;
    }
    bool manual = false;
    if (inPictures) {
        st.pictureRequest.store(k);
        st.somethingChanged.store(true);
    } else if (inColours) {
        st.colourRequest.store(k);
    } else if (k == 13) {
        st.fullscreenToggle.store(true);
    } else if (k >= '0' && k <= '9') {
        st.motionRequest.store(k - '0');
        manual = true;
    } else if (k == 'Y') {
        st.motionRequest.store(10);
        manual = true;
    } else if (k == 'A') {
        st.autoToggle.store(true);
        st.commandArrived.store(true, std::memory_order_release);
        return 0;
    } else if (k == 'Q' || k == 'W' || k == 'E' || k == 'R' || k == 'F' || k == 'S' || k == 'D' || k == 'Z') {
        st.styleRequest.store(k);
        manual = true;
    } else if (k == 'T') {
        st.stereoscopeToggle.store(true);
        manual = true;
    } else if (key >= 116 && key <= 119) {
        st.lightToggle.fetch_or(1 << (key - 116));
        manual = true;
    } else {
        return 0;
    }
    // A manual key switches automatic mode off.
    if (manual && st.autoMode.load() && !st.autoToggle.load()) {
        st.autoToggle.store(true);
        st.flag(Changed::Auto);
    }
    st.commandArrived.store(true, std::memory_order_release);
    return 0;
}

int32_t AnimatorEngine::setPace(int32_t value) {
    s_->pace.store(internalPace(value));
    s_->paceChanged.store(true, std::memory_order_release);
    s_->somethingChanged.store(true);
    return 0;
}

int32_t AnimatorEngine::setFade(int32_t value) {
    s_->fade.store(internalFade(value));
    s_->somethingChanged.store(true);
    return 0;
}

int32_t AnimatorEngine::setDimmer(int32_t value) {
    s_->dimmer.store(value);
    s_->somethingChanged.store(true);
    return 0;
}

int32_t AnimatorEngine::setLightPace(int32_t value) {
    s_->lightPace.store(value);
    s_->somethingChanged.store(true);
    return 0;
}

// ---- the AVI export's steps (the export itself is in avi_export.cpp) ----

AnimatorEngine::Callbacks AnimatorEngine::callbacks() const {
    return {s_->soundPointer.load(), s_->soundSize.load(), s_->playTime.load(), s_->nextSoundData.load()};
}

void AnimatorEngine::setLastError(const char* literal) { s_->fail(literal); }

AnimatorEngine::Rectangle AnimatorEngine::rectangle() const { return {s_->window, s_->x, s_->y, s_->width, s_->height}; }

std::shared_ptr<Scene> AnimatorEngine::beginOffscreen(int32_t width, int32_t height) {
    stop();
    setDimension(0, 0, width, height);
    // No window: the frames are never shown, and the window's device context belongs to
    // the user-interface thread.
    const int32_t window = std::exchange(s_->window, 0);
    const bool ok = setUpScene();
    s_->window = window;
    s_->setupNeeded = true;
    return ok ? s_->scene : nullptr;
}

void AnimatorEngine::renderOffscreenFrame(Scene& scene) {
    State& st = *s_;
    FrameSnapshot snap;
    {
        std::lock_guard lock(st.mutex);
        snap.blendOn = st.blendOn;
        snap.background = st.background;
        snap.backgroundRowBytes = st.backgroundRowBytes;
    }
    renderFrame(st, scene, snap, st.hook, false);
    keyStep(st, scene);
}

int32_t AnimatorEngine::setSongInfo(const char* baseName) {
    std::lock_guard lock(s_->mutex);
    const std::string name = baseName ? baseName : "";
    s_->songInfo = name == "-" ? "" : name;
    return 0;
}

int32_t AnimatorEngine::checkForSongInfo(const char*) { return 0; }

int32_t AnimatorEngine::startRecord(const char* baseName) {
    {
        std::lock_guard lock(s_->mutex);
        s_->recordName = baseName ? baseName : "";
    }
    s_->recording.store(true);
    return 0;
}

int32_t AnimatorEngine::stopRecord() {
    if (!s_->recording.exchange(false)) {
        s_->fail(kErrorNoOpenFile);
        return -1;
    }
    return 0;
}

int32_t AnimatorEngine::deleteRecord() {
    s_->recording.store(false);
    return 0;
}

int32_t AnimatorEngine::mergeRecordFiles(const char*, const char*, const char*) {
    s_->fail(kErrorCantMerge);  // nothing merged: no success is claimed
    return -1;
}

int32_t AnimatorEngine::isRunning() const {
    return s_->running.load() && !s_->windowHidden.load() ? 1 : 0;
}

int32_t AnimatorEngine::isFullscreen() {
    if (!s_->running.load()) return notStarted();
    return s_->fullscreen.load() ? 1 : 0;
}

int32_t AnimatorEngine::autoState() {
    if (!s_->running.load()) return notStarted();
    return s_->autoMode.load() ? 1 : 0;
}

int32_t AnimatorEngine::changed(Changed which) {
    State& st = *s_;
    if (!st.running.load()) return notStarted();
    const bool was = st.changed[size_t(which)].exchange(false, std::memory_order_acq_rel);
    if (which == Changed::State) return was ? 1 : 0;
    if (!was) return -1;
    switch (which) {
    case Changed::Motion: return st.motion.load();
    case Changed::Color: return st.colourKey.load();
    case Changed::Style: return st.style.load();
    case Changed::Auto: return st.autoMode.load() ? 1 : 0;
    case Changed::Grid: return st.grid.load() ? 1 : 0;
    case Changed::Stereoscope: return st.stereoscope.load() ? 1 : 0;
    case Changed::Fade: return hostFade(st.fade.load());
    case Changed::Pace: return hostPace(st.pace.load());
    case Changed::Light: return st.lightMask.load();
    case Changed::Dimmer: return std::clamp(st.dimmer.load(), 0, 1000);
    case Changed::LightPace: return std::clamp(st.lightPace.load(), 0, 1000);
    case Changed::Fullscreen: return st.fullscreen.load() ? 1 : 0;
    case Changed::VolumeRight: return st.latestRight.load(std::memory_order_relaxed) / 10;
    case Changed::VolumeLeft: return st.latestLeft.load(std::memory_order_relaxed) / 10;
    default: return -1;
    }
}

void AnimatorEngine::setFrameHook(FrameHook hook) { s_->hook = std::move(hook); }
bool AnimatorEngine::renderThreadRunning() const { return s_->run != nullptr; }
int64_t AnimatorEngine::framesRendered() const { return s_->frames.load(std::memory_order_relaxed); }
int32_t AnimatorEngine::fade() const { return s_->fade.load(); }
double AnimatorEngine::pace() const { return s_->pace.load(); }
int AnimatorEngine::motion() const { return s_->motion.load(); }
bool AnimatorEngine::keysEnabled() const { return s_->keysEnabled.load(); }
bool AnimatorEngine::windowHidden() const { return s_->windowHidden.load(); }
std::shared_ptr<Scene> AnimatorEngine::scene() const { return s_->scene; }
int32_t AnimatorEngine::messageWindow() const { return s_->messageWindow.load(); }

}  // namespace yx::vis
