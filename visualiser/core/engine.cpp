#include "visualiser/core/engine.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <thread>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/input_state.h"
#include "platform/sys/clock.h"
#include "platform/sys/log.h"
#include "platform/sys/sync.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "visualiser/core/avi_export.h"
#include "visualiser/core/frame.h"
#include "visualiser/core/fullscreen_copy.h"
#include "visualiser/core/records.h"

namespace yx::vis {

namespace {

// The render thread's requests to the message window: record the window facts; open,
// show and close the full-screen surface (calls of the user-interface thread).
constexpr uint32_t kSnapshotMessage = gui::WM_USER + 0x41;
constexpr uint32_t kEnterFullScreenMessage = gui::WM_USER + 0x42;
constexpr uint32_t kPresentFullScreenMessage = gui::WM_USER + 0x43;
constexpr uint32_t kLeaveFullScreenMessage = gui::WM_USER + 0x44;
constexpr uint32_t kRecordFlushMessage = gui::WM_USER + 0x45;

// The render thread waits this long for the record streams, then skips its record step.
constexpr std::chrono::milliseconds kRecordWait{100};
constexpr int64_t kNoEntryLeft = INT64_MAX;

// What the user-interface thread found about the target window at the last request.
struct WindowFacts {
    bool valid = false;
    bool shown = false, minimised = false, centreUncovered = false, foreground = false;
    gdi::Rect rect;
    gui::Point cursor, clientCursor;
    bool hidden() const { return valid && (!shown || minimised || !centreUncovered); }
};

// One start of the render thread: its stop flag and event, co-owned by the thread.
struct Run {
    sys::Event stopEvent{true};
    std::atomic<bool> stopRequest{false};
    std::atomic<bool> finished{false};
};

}  // namespace

void keepLibraryLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&keepLibraryLoaded), &info) && info.dli_fname)
        (void)dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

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
    bool startedSinceStartup = false;             // host thread only

    // Target window and rectangle: host thread (the user-interface thread) only.
    int32_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<Scene> scene;  // the host's reference; a running thread holds its own

    sys::Thread thread;
    std::shared_ptr<Run> run;
    std::vector<std::shared_ptr<Run>> abandoned;
    FrameObservers frameObservers;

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
    std::atomic<bool> stereoscopeToggle{false}, autoToggle{false}, fullscreenToggle{false}, leaveFullscreen{false};
    std::atomic<bool> fadeDown{false}, fadeUp{false}, paceDown{false}, paceUp{false};
    // Key requests counted as the host makes them, and the count the render thread had read
    // when its last key step ended: equal once every request made before has been taken.
    std::atomic<uint32_t> keyRequestsMade{0}, keyRequestsTaken{0};

    // Held keys of the previous poll (render thread only): presses are their edges.
    struct HeldKeys {
        // Enter, Escape and Space count by their presses: a tap between two frames is a press.
        static constexpr uint32_t kNotSeen = UINT32_MAX;
        uint32_t enter = kNotSeen, escape = kNotSeen, space = kNotSeen;
        bool f = false, z = false, lights = false, left = false;
        std::array<bool, 256> picture{};
    } held;
    // Automatic mode (render thread only).
    bool startPhase = true;
    int64_t lastChange = 0;
    std::mt19937 autoRandom;
    // The click since the last record entry: 0 none, 1 left, 2 right, and its centre.
    std::atomic<int32_t> clickKind{0}, clickX{0}, clickY{0};

    // Full screen: the depth the user-interface thread opened (-1 refused), the request in
    // flight, the depth in use.
    std::atomic<int32_t> fullscreenOpened{0}, fullscreenDepth{0};
    std::atomic<bool> enteringFullscreen{false};
    std::atomic<int32_t> targetWindow{0};

    // Records: behind the record mutex, which the render thread waits for at most
    // kRecordWait; exports wait. No thread does file work under it: the host reads the
    // song record whole before it hands the reader over, entries the render thread makes
    // are queued and the host thread takes them and writes them after letting the mutex go
    // (the message window's flush, or the next record export), and colour sets and
    // pictures an entry names are read after the mutex is let go. Nothing sleeps or takes
    // the state mutex under it except the colour-key look-up. The writer and the file
    // names belong to the host thread and are used outside the mutex.
    std::timed_mutex recordMutex;
    RecordWriter writer;
    RecordReader reader;
    std::string recordFile, songInfoFile, recordPicture, pendingEntries;
    std::atomic<bool> songInfoOpen{false}, recordFlushPosted{false};
    int64_t lastApplied = -1, nextEntry = -1;
    // A picture's name the render thread has not yet handed to the records (render thread only).
    std::string pictureToRecord;

    // Requests the render thread serves while it runs.
    std::atomic<bool> updateRequest{false}, blendRequest{false}, maskRequest{false}, snapshotPending{false};
    std::atomic<int32_t> messageWindow{0};

    // Stored inputs of the record and export exports.
    std::atomic<bool> recording{false};

    // Behind the state mutex.
    std::mutex mutex;
    std::map<char, std::string> pictures, colours;
    std::string pictureName, blendName;
    // Pictures a record named that were refused because a link lies on their way: each is
    // told to the host once (refusedSeen), those not yet taken wait in refusedUntold.
    std::set<std::string> refusedSeen;
    std::deque<std::string> refusedUntold;
    std::string refusedTaken;  // the host's last answer (host thread only)
    SceneGeometry windowGeometry;  // the host's window and rectangle, for leaving full screen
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
    // The rectangle as the host last set it: an export thread may be drawing off screen
    // with its own plain fields meanwhile.
    SceneGeometry g;
    {
        std::lock_guard lock(st.mutex);
        g = st.windowGeometry;
    }
    const gui::HWND w = g.window;
    if (w && gui::isWindow(w)) {
        f.valid = true;
        f.shown = gui::isVisible(w);
        f.minimised = gui::isMinimized(gui::topLevelOf(w));
        f.rect = gui::windowRect(w);
        const gui::Point centre{f.rect.left + g.x + g.width / 2, f.rect.top + g.y + g.height / 2};
        // Every window of this program belongs to this thread; a point no window of ours
        // covers shows another program.
        f.centreUncovered = gui::windowFromPoint(centre) != 0;
        f.foreground = gui::foregroundWindow() == gui::topLevelOf(w);
        f.cursor = gui::cursorPos();
        f.clientCursor = gui::screenToClient(w, f.cursor);
    }
    std::lock_guard lock(st.mutex);
    st.facts = f;
}

// What one frame reads under the state mutex.
struct FrameSnapshot {
    WindowFacts facts;
    bool keysAllowed = false;  // the target's top-level window is foreground, or full screen is on
    std::string colourKeys, pictureKeys;
    bool blendOn = false;
    const uint8_t* background = nullptr;
    int32_t backgroundRowBytes = 0;
};

bool keyHeld(int vk) { return gui::initialized() && gui::isKeyDown(vk); }

void autoStep(State& st, Scene& scene);
bool showOnFullScreen(State& st, Scene& scene);

void renderFrame(State& st, Scene& scene, const FrameSnapshot& snap, const AnimatorEngine::FrameObservers& observers,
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
    if (st.keysEnabled.load(std::memory_order_relaxed) && snap.keysAllowed && keyHeld(gui::VK_F1 + 4)) {
        in.f5 = true;
        in.f1 = keyHeld(gui::VK_F1);
        in.f2 = keyHeld(gui::VK_F1 + 1);
        in.f3 = keyHeld(gui::VK_F1 + 2);
        in.f4 = keyHeld(gui::VK_F1 + 3);
    }
    in.blendOn = snap.blendOn;
    in.background = snap.background;
    in.backgroundRowBytes = snap.backgroundRowBytes;
    DrawingState& d = scene.drawing;
    d.style = st.style.load(std::memory_order_relaxed);
    d.stereoscope = st.stereoscope.load(std::memory_order_relaxed);
    d.lightMask = st.lightMask.load(std::memory_order_relaxed);
    d.dimmer = st.dimmer.load(std::memory_order_relaxed);
    if (!show) {
        renderSceneFrame(scene, in);
    } else if (st.fullscreen.load(std::memory_order_relaxed)) {
        renderAndShowSceneFrame(scene, in, [&st](Scene& shown) {
            if (!showOnFullScreen(st, shown)) st.leaveFullscreen.store(true);  // a surface that cannot hold the frame
        });
    } else {
        renderAndShowSceneFrame(scene, in, blitDisplayed);
    }
    st.latestLeft.store(scene.sound.latestLeftLevel(), std::memory_order_relaxed);
    st.latestRight.store(scene.sound.latestRightLevel(), std::memory_order_relaxed);
    st.flag(AnimatorEngine::Changed::VolumeLeft);
    st.flag(AnimatorEngine::Changed::VolumeRight);
    observers.notify(scene);
    afterDisplay(scene);
    st.frames.fetch_add(1, std::memory_order_relaxed);
    autoStep(st, scene);
}

// ---- records ----

// Takes the record mutex within kRecordWait, trying again every millisecond. (Its own timed
// wait is not seen by the thread sanitizer, which would then report every unlock.)
bool lockRecordsBounded(std::unique_lock<std::timed_mutex>& lock) {
    const auto deadline = std::chrono::steady_clock::now() + kRecordWait;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

RecordValues currentValues(State& st) {
    RecordValues v;
    v.motion = st.motion.load(std::memory_order_relaxed);
    v.style = st.style.load(std::memory_order_relaxed);
    v.stereoscope = st.stereoscope.load(std::memory_order_relaxed);
    v.colourKey = char(st.colourKey.load(std::memory_order_relaxed));
    v.fade = st.fade.load(std::memory_order_relaxed);
    v.pace = st.pace.load(std::memory_order_relaxed);
    v.picture = st.recordPicture;
    const int32_t kind = st.clickKind.exchange(0, std::memory_order_acq_rel);
    v.click = kind == 1 ? RecordClick::Left : kind == 2 ? RecordClick::Right : RecordClick::None;
    v.clickX = st.clickX.load(std::memory_order_relaxed);
    v.clickY = st.clickY.load(std::memory_order_relaxed);
    return v;
}

// Queues an entry at time t; the caller holds the record mutex.
void queueEntryLocked(State& st, int64_t t) {
    st.pendingEntries += formatRecordEntry(t, currentValues(st));
    st.recordPicture.clear();
}

// Host thread: the entries the render thread queued, taken from under the record mutex.
std::string takePendingEntries(State& st) {
    std::string entries;
    std::lock_guard lock(st.recordMutex);
    entries.swap(st.pendingEntries);
    return entries;
}

// Host thread, with the record mutex let go: entries go into the record being written (or
// are dropped with it when none is open).
void writeEntries(State& st, const std::string& entries) {
    if (!entries.empty() && st.writer.isOpen()) st.writer.write(entries);
}

// Host thread (the message window): the entries the render thread queued reach the file.
void flushRecordEntries(State& st) {
    st.recordFlushPosted.store(false, std::memory_order_release);
    writeEntries(st, takePendingEntries(st));
}

// Host thread: the streams closed (the queued entries written first), the song record no
// longer played.
void closeRecordStreams(State& st) {
    std::string entries;
    {
        std::lock_guard lock(st.recordMutex);
        st.reader.close();
        st.lastApplied = st.nextEntry = -1;
        st.songInfoOpen.store(false);
        entries.swap(st.pendingEntries);
    }
    writeEntries(st, entries);
    st.writer.close();
}

// Host thread: closes both streams and opens the song record for playback; the record is
// read whole before the render thread is given it.
bool reopenReader(State& st) {
    closeRecordStreams(st);
    RecordReader fresh;
    const bool ok = !st.songInfoFile.empty() && fresh.open(st.songInfoFile);
    std::lock_guard lock(st.recordMutex);
    st.reader = std::move(fresh);
    st.lastApplied = st.nextEntry = -1;
    st.songInfoOpen.store(ok, std::memory_order_release);
    return ok;
}

// What the entries applied under the record mutex ask to be read from files, which happens
// once the mutex is let go: the last colour set named and the last picture named.
struct RecordLoads {
    bool colour = false;
    std::string colourBase;
    std::optional<std::string> picture;
};

// A picture refused because a link lies on its way, for the host to tell the user once.
void noteRefusedPicture(State& st, const std::string& path) {
    sys::debugLog("visualiser: picture not shown, it is reached through a link: " + path);
    std::lock_guard lock(st.mutex);
    if (st.refusedSeen.insert(path).second) st.refusedUntold.push_back(path);
}

// Where a picture the host names is opened: the folder it is opened beneath and the picture's
// path, spelled without "." or "..". The host's pictures are the user's choice and may lie
// anywhere, reached through links of the user's own, so such a picture is opened beneath its
// own folder. One inside the program folder is opened beneath the program folder instead: a
// folder on its way there may have come with content copied in, and a link among them must
// not lead the open out. Nothing when the path names no drive the program knows.
struct PictureRoot {
    std::string folder;
    std::string path;
};
std::optional<PictureRoot> pictureRootOf(std::string_view picture) {
    std::optional<std::string> path = sys::absoluteWindowsPath(picture);
    if (!path) return std::nullopt;
    const std::string program = sys::programFolder();
    if (sys::confinedPath(program, *path, true)) return PictureRoot{program, std::move(*path)};
    std::string folder = sys::folderOf(*path);
    return PictureRoot{std::move(folder), std::move(*path)};
}

// A picture an entry names, as a file of a folder the host's pictures lie in (the record
// holds full paths, and records are user data), with that folder; nullopt when no such file
// exists. The file is opened beneath the folder, so a link there never counts (it is noted
// for the user when no folder holds the picture itself).
std::optional<PictureRoot> confinedRecordPicture(State& st, const std::string& recorded) {
    std::vector<PictureRoot> folders;  // each picture folder (in `path`) with the root it is opened beneath
    {
        std::lock_guard lock(st.mutex);
        for (const auto& [key, picture] : st.pictures) {
            std::optional<PictureRoot> root = pictureRootOf(picture);
            if (!root) continue;
            root->path = sys::folderOf(root->path);
            const auto same = [&root](const PictureRoot& r) { return r.path == root->path; };
            if (!root->path.empty() && std::find_if(folders.begin(), folders.end(), same) == folders.end())
                folders.push_back(std::move(*root));
        }
    }
    const std::string name = sys::fileNameOf(recorded);
    std::vector<std::string> refused;
    for (const PictureRoot& folder : folders) {
        const std::optional<std::string> path = sys::confinedJoin(folder.path, name);
        const sys::FileHandle there = path ? sys::fileOpenBeneath(folder.folder, *path, sys::kRead,
                                                                  sys::kShareReadWrite, sys::Disposition::OpenExisting)
                                           : 0;
        if (there) {
            sys::fileClose(there);
            return PictureRoot{folder.folder, *path};
        }
        if (path && sys::refusedBeneath(errno)) refused.push_back(*path);
    }
    for (const std::string& path : refused) noteRefusedPicture(st, path);
    return std::nullopt;
}

void runRecordLoads(State& st, Scene& scene, const RecordLoads& loads) {
    // An entry's colour set brings the spectrum and oscilloscope tables only.
    if (loads.colour && !loads.colourBase.empty()) loadColourSet(loads.colourBase, false, scene.colours, scene.message);
    if (loads.picture) {
        if (auto found = confinedRecordPicture(st, *loads.picture)) {
            scene.picture.pendingFolder = std::move(found->folder);
            scene.picture.pending = std::move(found->path);
            scene.picture.countdown = 2;
        } else {
            scene.picture.pending.clear();
        }
    }
}

void applyEntry(State& st, Scene& scene, const RecordEntry& e, RecordLoads& loads) {
    using C = AnimatorEngine::Changed;
    if (e.motion && *e.motion != st.motion.load(std::memory_order_relaxed)) {
        st.motion.store(*e.motion, std::memory_order_relaxed);
        scene.motion.motion = *e.motion;
        scene.motion.request = MotionRequest::NewMotion;
        st.flag(C::Motion);
    }
    if (e.style) st.style.store(*e.style, std::memory_order_relaxed);
    if (e.colourKey) {
        st.colourKey.store(*e.colourKey, std::memory_order_relaxed);
        std::string base;
        {
            std::lock_guard lock(st.mutex);
            auto it = st.colours.find(*e.colourKey);
            if (it != st.colours.end()) base = it->second;
        }
        loads.colour = true;
        loads.colourBase = std::move(base);
    }
    if (e.fade) st.fade.store(*e.fade, std::memory_order_relaxed);
    if (e.pace) {
        const double old = st.pace.exchange(*e.pace, std::memory_order_relaxed);
        if (std::fabs(old - *e.pace) > 0.01) buildIndexMap(scene.maps, *e.pace);
    }
    if (e.stereoscope) st.stereoscope.store(*e.stereoscope, std::memory_order_relaxed);
    if (e.picture) loads.picture = *e.picture;
    if (e.click != RecordClick::None) {
        scene.motion.clickX = e.clickX;
        scene.motion.clickY = e.clickY;
        scene.motion.request = e.click == RecordClick::Left ? MotionRequest::ReplayedLeft : MotionRequest::ReplayedRight;
    }
    if (!e.complete) return;
    for (C c : {C::Style, C::Color, C::Stereoscope, C::Auto, C::Pace, C::Fade, C::Light, C::Dimmer, C::LightPace, C::State})
        st.flag(c);
    st.motionRequest.store(-1, std::memory_order_relaxed);
}

// Applies the song record's entries up to the play time; a jump back starts again from
// the file's start and catches up at once.
void timedPlayback(State& st, Scene& scene) {
    const AnimationPlayTimeCallback playTime = st.playTime.load(std::memory_order_acquire);
    if (!playTime) return;
    const int64_t t = playTime();
    if (t < 0) return;
    RecordLoads loads;
    {
        std::unique_lock lock(st.recordMutex, std::defer_lock);
        if (!lockRecordsBounded(lock)) return;  // the host holds the streams: next frame
        if (!st.reader.isOpen()) return;
        if (t < st.lastApplied) {
            // The song jumped back: the record from its start (it is in memory).
            st.reader.rewind();
            st.lastApplied = st.nextEntry = -1;
        }
        if (st.nextEntry == -1) st.nextEntry = st.reader.readNextTime().value_or(kNoEntryLeft);
        while (t >= st.nextEntry) {
            if (st.nextEntry > 0) st.lastApplied = st.nextEntry;
            applyEntry(st, scene, st.reader.readEntry(), loads);
            st.nextEntry = st.reader.readNextTime().value_or(kNoEntryLeft);
        }
    }
    runRecordLoads(st, scene, loads);
}

// ---- automatic mode ----

void autoStep(State& st, Scene& scene) {
    using C = AnimatorEngine::Changed;
    double& brightness = scene.drawing.brightness;
    brightness = 1.0;
    if (!st.autoMode.load(std::memory_order_relaxed) || st.recording.load(std::memory_order_relaxed)) return;
    if (st.songInfoOpen.load(std::memory_order_acquire)) {
        timedPlayback(st, scene);
        return;
    }
    const int64_t frames = st.frames.load(std::memory_order_relaxed);
    if (frames < 3) st.startPhase = true;
    if (st.startPhase) {
        st.autoRandom.seed(uint32_t(sys::nowMs()) ^ st.seed);
        if (frames >= 50) {
            st.startPhase = false;
            st.lastChange = frames / 4;
        } else {
            st.fade.store(4000, std::memory_order_relaxed);
            brightness = 0.244140625;
        }
    }
    const int64_t d = frames - st.lastChange;
    if (d > 150 && scene.sound.beat && !st.startPhase) {
        st.lastChange = frames;
        const int c = std::uniform_int_distribution<int>(1, 33)(st.autoRandom);
        const int e = std::uniform_int_distribution<int>(1, 37)(st.autoRandom);
        const AutoChange change = autoChangeFor(c, e);
        st.style.store(change.style, std::memory_order_relaxed);
        st.motion.store(change.motion, std::memory_order_relaxed);
        st.stereoscope.store(change.stereoscope, std::memory_order_relaxed);
        st.fade.store(change.fade, std::memory_order_relaxed);
        scene.motion.motion = change.motion;
        scene.motion.request = MotionRequest::NewMotion;
        for (C f : {C::Motion, C::Style, C::Color, C::Stereoscope, C::Grid, C::Auto, C::Fade, C::State}) st.flag(f);
        st.motionRequest.store(-1, std::memory_order_relaxed);
    }
    if (!st.startPhase) brightness = d > 135 ? double(150 - d) / 15.0 : d < 15 ? double(d) / 15.0 : 1.0;
}

// ---- keyboard polling and mouse ----

// The key the layer reports for a key-map character.
int virtualKeyOf(char c) {
    if (c == ',') return gui::VK_OEM_COMMA;
    if (c == '-') return gui::VK_OEM_MINUS;
    return uint8_t(c);
}

bool pressed(bool& memory, bool down) {
    const bool edge = down && !memory;
    memory = down;
    return edge;
}

// A press of the key since the previous poll, by the layer's press count, so a key pressed and
// released between two frames is not missed; the first poll only takes the count.
bool pressedSince(uint32_t& seen, int vk) {
    const uint32_t now = gui::initialized() ? gui::keyPressCount(vk) : 0;
    const bool press = seen != State::HeldKeys::kNotSeen && now != seen;
    seen = now;
    return press;
}

// A set of changed flags, one bit each.
uint32_t bitOf(AnimatorEngine::Changed which) { return 1u << uint32_t(which); }

// The keys held on the visualiser's own window: their requests for the key step, and the
// flags to raise once the key step has applied them.
uint32_t pollKeys(State& st, const FrameSnapshot& snap) {
    using C = AnimatorEngine::Changed;
    State::HeldKeys& h = st.held;
    const bool fullscreen = st.fullscreen.load(std::memory_order_relaxed);
    st.styleRequest.store(0, std::memory_order_relaxed);
    st.colourRequest.store(0, std::memory_order_relaxed);
    st.pictureRequest.store(0, std::memory_order_relaxed);
    bool motion = false, style = false, colour = false, stereoscope = false, autoKey = false, pace = false, fade = false,
         light = false;
    if (pressedSince(h.enter, gui::VK_RETURN) && fullscreen) st.fullscreenToggle.store(true);
    const bool escape = pressedSince(h.escape, gui::VK_ESCAPE);
    const bool space = pressedSince(h.space, gui::VK_SPACE);
    if (escape || space) st.leaveFullscreen.store(true);
    for (int d = 1; d <= 10; ++d) {
        const int digit = d % 10;  // 1..9, then 0
        if (keyHeld('0' + digit) || keyHeld(gui::VK_NUMPAD0 + digit)) {
            st.motionRequest.store(digit);
            motion = true;
        }
    }
    if (keyHeld('Y')) {
        st.motionRequest.store(10);
        motion = true;
    }
    // Polled keys and the style letters they ask for.
    static constexpr char kPolled[] = "QWERASDT", kLetters[] = "QWERFSDZ";
    for (int i = 0; i < 8; ++i) {
        if (keyHeld(kPolled[i])) {
            st.styleRequest.store(kLetters[i]);
            style = true;
        }
    }
    if (pressed(h.f, keyHeld('F'))) {
        st.stereoscopeToggle.store(true);
        stereoscope = true;
    }
    for (char k : snap.colourKeys) {
        if (keyHeld(virtualKeyOf(k))) {
            st.colourRequest.store(uint8_t(k));
            colour = true;
        }
    }
    for (char k : snap.pictureKeys) {
        const int vk = virtualKeyOf(k);
        if (pressed(h.picture[size_t(vk)], keyHeld(vk))) st.pictureRequest.store(uint8_t(k));
    }
    if (keyHeld('O')) st.fadeDown.store(fade = true);
    if (keyHeld('P')) st.fadeUp.store(fade = true);
    if (keyHeld('K')) st.paceDown.store(pace = true);
    if (keyHeld('L')) st.paceUp.store(pace = true);
    if (pressed(h.z, keyHeld('Z')) && !keyHeld(gui::VK_CONTROL)) st.autoToggle.store(autoKey = true);
    if (pressed(h.lights, keyHeld(gui::VK_F1 + 8) && keyHeld(gui::VK_F1 + 9) && keyHeld(gui::VK_F1 + 10))) {
        st.lightToggle.fetch_or(8);
        light = true;
    }
    const std::pair<bool, C> flags[] = {{motion, C::Motion}, {style, C::Style},     {colour, C::Color}, {stereoscope, C::Stereoscope},
                                        {autoKey, C::Auto},  {pace, C::Pace},       {fade, C::Fade},    {light, C::Light}};
    uint32_t raise = 0;
    for (const auto& [set, which] : flags)
        if (set) raise |= bitOf(which);
    if (raise == 0) return 0;
    if (st.autoMode.load(std::memory_order_relaxed)) st.autoToggle.store(true);
    return raise | bitOf(C::State);
}

void mouseStep(State& st, Scene& scene, const FrameSnapshot& snap) {
    if (!st.mouseEnabled.load(std::memory_order_relaxed) || !snap.keysAllowed || !snap.facts.valid || !scene.ready())
        return;
    gui::Point p = snap.facts.clientCursor;
    if (st.fullscreen.load(std::memory_order_relaxed)) {
        p = snap.facts.cursor;
        p.y -= fullScreenTop(kFullScreenHeight, scene.height);
    } else {
        p.x -= scene.geometry.x;
        p.y -= scene.geometry.y;
    }
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < scene.width && p.y < scene.height;
    int kind = 0;
    if (keyHeld(gui::VK_LBUTTON)) {
        if (pressed(st.held.left, true) && inside) {
            leftClick(scene.maps, scene.motion, p.x, p.y, scene.random);
            scene.rebuildCounter = 1;
            kind = 1;
        }
    } else {
        st.held.left = false;
        if (keyHeld(gui::VK_RBUTTON) && inside) {
            rightClick(scene.maps, scene.motion, p.x, p.y, scene.random);  // builds the motion map now
            scene.rebuildCounter = 1;
            st.commandArrived.store(true, std::memory_order_release);
            kind = 2;
        }
    }
    if (!kind) return;
    st.clickX.store(scene.motion.centreX, std::memory_order_relaxed);
    st.clickY.store(scene.motion.centreY, std::memory_order_relaxed);
    st.clickKind.store(kind, std::memory_order_release);
    st.somethingChanged.store(true, std::memory_order_relaxed);
}

// ---- full screen ----

// Sets the scene up again for geometry, keeping the motion centre; the render thread owns
// the scene while it runs.
void resetScene(State& st, Scene& scene, const SceneGeometry& g) {
    const MotionState kept = scene.motion;
    scene.setUp(g, st.motion.load(std::memory_order_relaxed));
    if (!scene.ready()) return;
    scene.motion.centreX = kept.centreX;
    scene.motion.centreY = kept.centreY;
    scene.motion.request = MotionRequest::MouseCentre;
    buildMotionMap(scene.maps, scene.motion, scene.random);
    buildIndexMap(scene.maps, st.pace.load(std::memory_order_relaxed));
}

void leaveFullScreen(State& st, Scene& scene) {
    using C = AnimatorEngine::Changed;
    if (const int32_t mw = st.messageWindow.load(std::memory_order_acquire))
        gui::postMessage(mw, kLeaveFullScreenMessage, 0, 0);
    SceneGeometry g;
    {
        std::lock_guard lock(st.mutex);
        g = st.windowGeometry;
    }
    resetScene(st, scene, g);
    st.changed[size_t(C::Fade)].store(false);
    st.changed[size_t(C::Pace)].store(false);
    st.fullscreenDepth.store(0, std::memory_order_relaxed);
    st.fullscreen.store(false, std::memory_order_release);
    st.flag(C::Fullscreen);
    st.flag(C::State);
}

// The depth the user-interface thread opened arrives: the scene becomes the 640 x 360 frame.
void finishEnteringFullScreen(State& st, Scene& scene) {
    const int32_t depth = st.fullscreenOpened.exchange(0, std::memory_order_acq_rel);
    if (!depth) return;
    st.enteringFullscreen.store(false, std::memory_order_release);
    if (depth < 0) return;  // no mode: the window stays
    resetScene(st, scene, {0, 0, 0, kFullScreenWidth, kFullScreenFrameHeight});
    gui::FullScreenLock surface;
    if (gui::lockFullScreen(surface) && surface.bits && surface.pitch > 0 && surface.height > 0)
        std::memset(surface.bits, 0, size_t(surface.pitch) * size_t(surface.height));
    gui::unlockFullScreen();
    st.fullscreenDepth.store(depth, std::memory_order_relaxed);
    st.fullscreen.store(true, std::memory_order_release);
    st.flag(AnimatorEngine::Changed::Fullscreen);
    st.flag(AnimatorEngine::Changed::State);
}

// The display step in full screen: the frame into the surface, the present posted.
// False when the surface cannot hold the frame.
bool showOnFullScreen(State& st, Scene& scene) {
    gui::FullScreenLock surface;
    bool ok = gui::lockFullScreen(surface) && surface.bitCount == st.fullscreenDepth.load(std::memory_order_relaxed) &&
              surface.width >= kFullScreenWidth && surface.height >= kFullScreenHeight;
    if (ok) ok = copyFrameToSurface(scene.displayed().pixels, scene.width, scene.height, scene.bufferWidth, surface);
    gui::unlockFullScreen();
    if (ok) {
        if (const int32_t mw = st.messageWindow.load(std::memory_order_acquire))
            gui::postMessage(mw, kPresentFullScreenMessage, 0, 0);
    }
    return ok;
}

// ---- the key step ----

void keyStep(State& st, Scene& scene) {
    using C = AnimatorEngine::Changed;
    bool changed = false;
    // 1. Motion.
    const int32_t requested = st.motionRequest.exchange(-1, std::memory_order_acq_rel);
    if (requested >= 0 && requested < kMotionCount && requested != st.motion.load(std::memory_order_relaxed)) {
        st.motion.store(requested, std::memory_order_relaxed);
        scene.motion.motion = requested;
        scene.motion.request = MotionRequest::NewMotion;
        changed = true;
    }
    // 2. Style.
    static constexpr char kStyleLetters[] = "ZQWERFSD";
    if (const int32_t k = st.styleRequest.exchange(0, std::memory_order_acq_rel)) {
        const char* at = std::char_traits<char>::find(kStyleLetters, 8, char(k));
        const int style = at ? int(at - kStyleLetters) : -1;
        if (style >= 0 && style != st.style.load(std::memory_order_relaxed)) {
            st.style.store(style, std::memory_order_relaxed);
            if (style >= 2 && style <= 4) std::fill(scene.drawing.peaks.begin(), scene.drawing.peaks.end(), int16_t(0));
            st.flag(C::Style);
            changed = true;
        }
    }
    // 3. Stereoscope.
    if (st.stereoscopeToggle.exchange(false, std::memory_order_acq_rel)) {
        st.stereoscope.store(!st.stereoscope.load(std::memory_order_relaxed), std::memory_order_relaxed);
        st.flag(C::Stereoscope);
        changed = true;
    }
    // 4. Fade, 20 host units a frame.
    const int32_t fadeHost = hostFade(st.fade.load(std::memory_order_relaxed));
    if (st.fadeDown.exchange(false) && fadeHost > 0) {
        st.fade.store(internalFade(std::max(0, fadeHost - 20)), std::memory_order_relaxed);
        changed = true;
    }
    if (st.fadeUp.exchange(false) && fadeHost < 1000) {
        st.fade.store(internalFade(std::min(1000, fadeHost + 20)), std::memory_order_relaxed);
        changed = true;
    }
    // 5. Lights; 6. automatic mode.
    if (const int32_t toggled = st.lightToggle.exchange(0, std::memory_order_acq_rel)) {
        st.lightMask.fetch_xor(toggled, std::memory_order_relaxed);
        st.flag(C::Light);
    }
    if (st.autoToggle.exchange(false, std::memory_order_acq_rel)) {
        st.autoMode.store(!st.autoMode.load(std::memory_order_relaxed), std::memory_order_relaxed);
        st.flag(C::Auto);
    }
    // 7. Colour set; 8. picture.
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
        if (!colourBase.empty()) {
            loadColourSet(colourBase, true, scene.colours, scene.message);
            changed = true;
        }
        st.flag(C::Color);
    }
    if (pk) {
        // The host's pictures lie in folders a user may copy files into: the file is opened
        // beneath its root, so a link there is not followed (and is told to the user).
        if (std::optional<PictureRoot> root = pictureRootOf(pictureName)) {
            scene.picture.pendingFolder = std::move(root->folder);
            scene.picture.pending = std::move(root->path);
        } else {
            scene.picture.pendingFolder = sys::folderOf(pictureName);  // the open fails: no such drive
            scene.picture.pending = pictureName;
        }
        scene.picture.countdown = 2;
    }
    // 9. Pace, 20 host units a frame; each change rebuilds the index map.
    const int32_t paceHost = hostPace(st.pace.load(std::memory_order_relaxed));
    if (st.paceDown.exchange(false) && paceHost > 0) {
        st.pace.store(internalPace(std::max(0, paceHost - 20)), std::memory_order_relaxed);
        scene.rebuildCounter = 1;
        changed = true;
    }
    if (st.paceUp.exchange(false) && paceHost < 1000) {
        st.pace.store(internalPace(std::min(1000, paceHost + 20)), std::memory_order_relaxed);
        scene.rebuildCounter = 1;
        changed = true;
    }
    if (st.paceChanged.exchange(false, std::memory_order_acq_rel)) scene.rebuildCounter = 1;
    // 10, 11. Full screen.
    finishEnteringFullScreen(st, scene);
    const bool leave = st.leaveFullscreen.exchange(false);
    if (st.fullscreenToggle.exchange(false)) {
        if (st.fullscreen.load(std::memory_order_relaxed)) {
            leaveFullScreen(st, scene);
            for (C c : {C::Motion, C::Style, C::Color, C::Stereoscope, C::Grid, C::Pace, C::Fade}) st.flag(c);
        } else if (st.running.load(std::memory_order_relaxed) && !st.enteringFullscreen.exchange(true)) {
            const int32_t mw = st.messageWindow.load(std::memory_order_acquire);
            if (!mw || !gui::postMessage(mw, kEnterFullScreenMessage, 0, 0)) st.enteringFullscreen.store(false);
        }
    } else if (leave && st.fullscreen.load(std::memory_order_relaxed)) {
        leaveFullScreen(st, scene);
    }
    // 12. The chosen picture. Its name goes to the records; while the host holds them it
    // waits here and goes in with a later frame.
    if (!scene.picture.pending.empty()) {
        st.pictureToRecord = scene.picture.pending;
        loadPicture(scene.picture.pending, viewOf(scene, scene.frames[2].pixels), scene.picture, scene.message,
                    scene.picture.pendingFolder);
        if (!scene.picture.refusedAsLink.empty()) noteRefusedPicture(st, scene.picture.refusedAsLink);
        scene.picture.pending.clear();
        scene.picture.pendingFolder.clear();
    }
    if (!st.pictureToRecord.empty()) {
        std::unique_lock lock(st.recordMutex, std::defer_lock);
        if (lockRecordsBounded(lock)) {
            st.recordPicture = std::move(st.pictureToRecord);
            st.pictureToRecord.clear();
            changed = true;
        }
    }
    // 13. The maps.
    if (scene.motion.request != MotionRequest::None) scene.rebuildCounter = 2;
    scene.stepRebuild(st.pace.load(std::memory_order_relaxed));
    // 15. A change goes into the record at the song's time.
    if (!changed && !st.somethingChanged.load(std::memory_order_relaxed)) return;
    st.somethingChanged.store(false, std::memory_order_relaxed);
    const AnimationPlayTimeCallback playTime = st.playTime.load(std::memory_order_acquire);
    const int64_t t = playTime ? playTime() : -1;
    if (t < 0 || !st.recording.load(std::memory_order_acquire)) return;
    std::unique_lock lock(st.recordMutex, std::defer_lock);
    if (!lockRecordsBounded(lock)) {
        // The host holds the records: the change goes in with the next frame.
        st.somethingChanged.store(true, std::memory_order_relaxed);
        return;
    }
    if (!st.recording.load(std::memory_order_relaxed)) return;
    queueEntryLocked(st, t);
    lock.unlock();
    // The host thread writes it (without a window layer, the next record export does).
    const int32_t mw = st.messageWindow.load(std::memory_order_acquire);
    if (mw && !st.recordFlushPosted.exchange(true, std::memory_order_acq_rel) &&
        !gui::postMessage(mw, kRecordFlushMessage, 0, 0))
        st.recordFlushPosted.store(false, std::memory_order_release);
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

void runFrame(State& st, Scene& scene, const AnimatorEngine::FrameObservers& observers) {
    // The requests this frame's key step takes (a later one waits for the next frame).
    const uint32_t requestsMade = st.keyRequestsMade.load(std::memory_order_acquire);
    const int32_t mw = st.messageWindow.load(std::memory_order_acquire);
    const int32_t target = st.targetWindow.load(std::memory_order_relaxed);
    if (mw && target && !st.snapshotPending.exchange(true, std::memory_order_acq_rel)) {
        if (!gui::postMessage(mw, kSnapshotMessage, 0, 0)) st.snapshotPending.store(false, std::memory_order_release);
    }
    const bool fullscreen = st.fullscreen.load(std::memory_order_relaxed);
    FrameSnapshot snap;
    {
        std::lock_guard lock(st.mutex);
        snap.facts = st.facts;
        snap.blendOn = st.blendOn;
        snap.background = st.background;
        snap.backgroundRowBytes = st.backgroundRowBytes;
        for (const auto& [key, name] : st.colours) snap.colourKeys.push_back(key);
        for (const auto& [key, name] : st.pictures) snap.pictureKeys.push_back(key);
    }
    // The layer's key state holds the keys typed into this program's windows; they are the
    // visualiser's only while its window is in front (or the screen is its own).
    snap.keysAllowed = fullscreen || (snap.facts.valid && snap.facts.foreground);
    if (scene.geometry.window && snap.facts.hidden() && !fullscreen) {
        st.windowHidden.store(true, std::memory_order_relaxed);
        return;
    }
    st.windowHidden.store(false, std::memory_order_relaxed);
    if (!scene.ready()) return;
    if (st.animate.load(std::memory_order_relaxed)) {
        renderFrame(st, scene, snap, observers);
    } else if (!fullscreen) {
        blitDisplayed(scene);
    }
    using C = AnimatorEngine::Changed;
    uint32_t raise = 0;
    if (st.commandArrived.load(std::memory_order_acquire) || !st.keysEnabled.load(std::memory_order_relaxed))
        raise = bitOf(C::State);
    else if (snap.keysAllowed)
        raise = pollKeys(st, snap);
    st.commandArrived.store(false, std::memory_order_release);
    mouseStep(st, scene, snap);
    keyStep(st, scene);
    // The flags go up once the key step has applied what they announce: a host that polls
    // while the frame runs never reads the state from before the change.
    for (uint32_t i = 0; i < uint32_t(C::Count); ++i)
        if (raise & bitOf(C(i))) st.flag(C(i));
    st.keyRequestsTaken.store(requestsMade, std::memory_order_release);
}

void renderLoop(State& st, Run& run, Scene& scene, const AnimatorEngine::FrameObservers& observers) {
    for (;;) {
        int64_t waitMs = kPausedWaitMs;
        try {
            serveRequests(st, scene);
            if (st.animate.load(std::memory_order_acquire)) {
                const int64_t t0 = sys::nowMs();
                runFrame(st, scene, observers);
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
        if (msg == kEnterFullScreenMessage) {
            // 640 x 480 at 32 bits, else 24, else the window stays.
            int32_t depth = -1;
            for (int bits : {32, 24}) {
                if (gui::openFullScreen(kFullScreenWidth, kFullScreenHeight, bits)) {
                    depth = bits;
                    break;
                }
            }
            if (auto st = weak.lock()) st->fullscreenOpened.store(depth, std::memory_order_release);
            return 0;
        }
        if (msg == kPresentFullScreenMessage) {
            gui::presentFullScreen();
            return 0;
        }
        if (msg == kLeaveFullScreenMessage) {
            gui::closeFullScreen();
            return 0;
        }
        if (msg == kRecordFlushMessage) {
            if (auto st = weak.lock()) flushRecordEntries(*st);
            return 0;
        }
        return gui::defaultProc(h, msg, wp, lp);
    };
    s_->messageWindow.store(gui::createWindow(p), std::memory_order_release);
}

namespace {

// A new scene takes over the colour set and toggles of the one it replaces, unless an
// abandoned render thread may still draw into that one (then it starts from the defaults).
void keepSceneState(State& st, Scene& next) {
    if (st.scene && st.scene.use_count() == 1) next.keepStateOf(*st.scene);
}

}  // namespace

bool AnimatorEngine::setUpScene() {
    State& st = *s_;
    auto scene = std::make_shared<Scene>(st.seed);
    const bool ok = scene->setUp({st.window, st.x, st.y, st.width, st.height}, st.motion.load());
    keepSceneState(st, *scene);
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

bool AnimatorEngine::threadsRunning() {
    return s_->running.load() || s_->run || abandonedThreadRunning() || exportThreadRunning();
}

void AnimatorEngine::startAfresh() {
    std::shared_ptr<State> old = s_;
    // The record being written keeps what was queued for it.
    old->recording.store(false);
    closeRecordStreams(*old);
    const int32_t mw = old->messageWindow.exchange(0);
    if (mw && gui::initialized() && gui::isWindow(mw)) gui::destroyWindow(mw);
    auto fresh = std::make_shared<State>(old->seed);
    fresh->soundPointer.store(old->soundPointer.load());
    fresh->soundSize.store(old->soundSize.load());
    fresh->playTime.store(old->playTime.load());
    fresh->nextSoundData.store(old->nextSoundData.load());
    fresh->frameObservers = old->frameObservers;
    s_ = std::move(fresh);
    setWindow(old->window);
    setDimension(old->x, old->y, old->width, old->height);
    renewExportState();
}

int32_t AnimatorEngine::startup() {
    // The host's first call after loading the library. A library stays in the process once
    // loaded, so a host that gave it up and loads it again would meet the visual state, the
    // records and the scene of the last use: after a use the library starts from the state a
    // first load has, keeping what the host handed over just before (callbacks, window,
    // rectangle). Never under a thread of the library, which co-owns what it uses.
    if (s_->startedSinceStartup && !threadsRunning()) startAfresh();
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
    st.startedSinceStartup = true;
    if (!st.run) {
        auto run = std::make_shared<Run>();
        std::shared_ptr<State> state = s_;
        std::shared_ptr<Scene> scene = st.scene;
        FrameObservers observers = st.frameObservers;
        st.animate.store(true, std::memory_order_release);
        if (!st.thread.start([state, run, scene, observers] {
                renderLoop(*state, *run, *scene, observers);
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

bool AnimatorEngine::stopRenderThread() {
    State& st = *s_;
    if (!st.run) return true;
    st.run->stopRequest.store(true, std::memory_order_release);
    st.run->stopEvent.set();
    bool ended = true;
    if (!st.thread.join(kStopWaitMs)) {
        sys::debugLog("animation2: the render thread did not end within 5000 ms and is left to finish alone");
        st.thread.abandon();
        st.abandoned.push_back(st.run);
        keepLibraryLoaded();
        ended = false;
    }
    st.run.reset();
    return ended;
}

int32_t AnimatorEngine::stop() {
    if (!s_->running.load()) return 0;
    s_->running.store(false);
    s_->animate.store(false);
    const bool ended = stopRenderThread();
    endFullScreen();
    // A thread that did not stop is a failed stop: the host must not take the library away.
    if (!ended) {
        s_->fail(kErrorInternal);
        return -1;
    }
    return 0;
}

void AnimatorEngine::endFullScreen() {
    State& st = *s_;
    st.enteringFullscreen.store(false);
    st.fullscreenOpened.store(0);
    if (!st.fullscreen.exchange(false)) return;
    // The scene was the full-screen frame: the next start sets up the window's again.
    if (gui::initialized()) gui::closeFullScreen();
    st.setupNeeded = true;
    st.flag(Changed::Fullscreen);
}

int32_t AnimatorEngine::setPause(int32_t pause) {
    if (s_->running.load()) s_->animate.store(pause != 0, std::memory_order_release);
    return 0;
}

int32_t AnimatorEngine::kill() {
    s_->running.store(false);
    s_->animate.store(false);
    const bool ended = stopRenderThread();
    endFullScreen();
    // A new, empty scene: the old buffers go with the last owner (an abandoned thread may
    // still hold them).
    auto empty = std::make_shared<Scene>(s_->seed);
    keepSceneState(*s_, *empty);
    s_->scene = std::move(empty);
    s_->setupNeeded = true;
    if (!ended) {
        s_->fail(kErrorInternal);
        return -1;
    }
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
    s_->targetWindow.store(window, std::memory_order_relaxed);
    {
        std::lock_guard lock(s_->mutex);
        s_->windowGeometry.window = window;
    }
    s_->setupNeeded = true;
    return 0;
}

int32_t AnimatorEngine::setDimension(int32_t x, int32_t y, int32_t width, int32_t height) {
    s_->x = x;
    s_->y = y;
    s_->width = width;
    s_->height = height;
    {
        std::lock_guard lock(s_->mutex);
        s_->windowGeometry = {s_->window, x, y, width, height};
    }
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
    // The render thread leaves within one frame (the scene is its own while it runs).
    if (s_->fullscreen.load()) s_->leaveFullscreen.store(true);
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

const char* AnimatorEngine::takeRefusedPicture() {
    std::lock_guard lock(s_->mutex);
    s_->refusedTaken.clear();
    if (!s_->refusedUntold.empty()) {
        s_->refusedTaken = std::move(s_->refusedUntold.front());
        s_->refusedUntold.pop_front();
    }
    return s_->refusedTaken.c_str();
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
        st.keyRequestsMade.fetch_add(1, std::memory_order_acq_rel);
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
    st.keyRequestsMade.fetch_add(1, std::memory_order_acq_rel);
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
    // The video shows what the page shows: the set-up would start the pace, dimmer and light
    // pace afresh, the video keeps them.
    const double pace = s_->pace.load();
    const int32_t dimmer = s_->dimmer.load(), lightPace = s_->lightPace.load();
    const bool ok = setUpScene();
    s_->pace.store(pace);
    s_->dimmer.store(dimmer);
    s_->lightPace.store(lightPace);
    if (ok) buildIndexMap(s_->scene->maps, pace);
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
    const uint32_t requestsMade = st.keyRequestsMade.load(std::memory_order_acquire);
    renderFrame(st, scene, snap, st.frameObservers, false);
    keyStep(st, scene);
    st.keyRequestsTaken.store(requestsMade, std::memory_order_release);
}

namespace {

int64_t playTimeNow(State& st) {
    const AnimationPlayTimeCallback playTime = st.playTime.load(std::memory_order_acquire);
    return playTime ? playTime() : -1;
}

void switchAuto(State& st, bool on) {
    if (st.autoMode.exchange(on) == on) return;
    st.flag(AnimatorEngine::Changed::Auto);
    st.flag(AnimatorEngine::Changed::State);
}

}  // namespace

int32_t AnimatorEngine::setSongInfo(const char* baseName) {
    State& st = *s_;
    st.recording.store(false);
    closeRecordStreams(st);
    if (!baseName || !*baseName || *baseName == '-') return 0;
    st.songInfoFile = std::string(baseName) + ".yxa";
    if (reopenReader(st)) switchAuto(st, true);
    return 0;
}

int32_t AnimatorEngine::checkForSongInfo(const char* baseName) {
    State& st = *s_;
    if (!baseName) return 0;
    const std::string name = std::string(baseName) + ".yxa";
    {
        const auto held = holdRecords();
        if (name == st.songInfoFile) return st.songInfoOpen.load() ? 1 : 0;
    }
    const sys::FileHandle f = sys::fileOpen(name, sys::kRead, sys::kShareReadWrite | sys::kShareDelete,
                                            sys::Disposition::OpenExisting);
    if (!f) return 0;
    sys::fileClose(f);
    return 1;
}

int32_t AnimatorEngine::startRecord(const char* baseName) {
    State& st = *s_;
    closeRecordStreams(st);
    st.recordFile = std::string(baseName ? baseName : "") + ".yxa";
    if (!st.writer.open(st.recordFile)) {
        st.recording.store(false);
        st.fail(kErrorCantOpenFile);
        return -1;
    }
    switchAuto(st, false);
    const int64_t t = playTimeNow(st);
    std::string entries;
    {
        const auto held = holdRecords();
        if (st.recording.load() && t >= 0) queueEntryLocked(st, t);
        entries.swap(st.pendingEntries);
        st.recording.store(true, std::memory_order_release);
    }
    writeEntries(st, entries);
    return 0;
}

int32_t AnimatorEngine::stopRecord() {
    State& st = *s_;
    if (!st.writer.isOpen()) {
        st.fail(kErrorNoOpenFile);
        return -1;
    }
    const int64_t t = playTimeNow(st);
    {
        const auto held = holdRecords();
        if (st.recording.load() && t >= 0) queueEntryLocked(st, t);
        st.recording.store(false);
        st.somethingChanged.store(false);
    }
    closeRecordStreams(st);
    cleanRecordFile(st.recordFile);
    st.songInfoFile = st.recordFile;
    reopenReader(st);
    return 0;
}

int32_t AnimatorEngine::deleteRecord() {
    State& st = *s_;
    st.recording.store(false);
    closeRecordStreams(st);
    if (!st.songInfoFile.empty()) sys::deleteFile(st.songInfoFile);
    return 0;
}

int32_t AnimatorEngine::mergeRecordFiles(const char* early, const char* late, const char* dest) {
    State& st = *s_;
    if (!early || cleanRecordFile(early) != 0) {
        st.fail(kErrorCantCleanEarly);
        return kRecordFirstUnreadable;
    }
    if (!late || cleanRecordFile(late) != 0) {
        st.fail(kErrorCantCleanLate);
        return kRecordSecondUnreadable;
    }
    if (!dest || vis::mergeRecordFiles(early, late, dest) != 0) {
        st.fail(kErrorCantMerge);
        return kRecordDestinationFailed;
    }
    return 0;
}

bool AnimatorEngine::stepFrame() {
    State& st = *s_;
    if (st.run) return false;
    if (st.setupNeeded || !st.scene) {
        if (st.firstSetup) startup();
        if (st.setupNeeded || !st.scene) setUpScene();
        st.setupNeeded = false;
    }
    ensureMessageWindow();
    st.startedSinceStartup = true;
    st.running.store(true, std::memory_order_release);
    st.animate.store(true, std::memory_order_release);
    serveRequests(st, *st.scene);
    runFrame(st, *st.scene, st.frameObservers);
    return true;
}

AutoChange autoChangeFor(int c, int e) {
    if (c <= 9) return {1, c, false, 3800 + 5 * e};
    if (c <= 18) return {1, c - 9, true, 3800 + 5 * e};
    switch (c) {
    case 19: return {2, 1, true, 3800 + 5 * e};
    case 20: return {2, 2, true, 3800 + 5 * e};
    case 21: return {2, 6, true, 3800 + 5 * e};
    case 22: return {2, 7, false, 3800 + 5 * e};
    case 32: return {4, 1, true, 800 + 2 * e};
    case 33: return {4, 2, false, 800 + 2 * e};
    default: return {3, c - 23, false, 2800 + 4 * e};  // 23..31
    }
}

int32_t AnimatorEngine::isRunning() const {
    return s_->running.load() && !s_->windowHidden.load() ? 1 : 0;
}

int32_t AnimatorEngine::keyRequestsTaken() {
    const State& st = *s_;
    if (!st.running.load()) return notStarted();
    return st.keyRequestsTaken.load(std::memory_order_acquire) == st.keyRequestsMade.load(std::memory_order_acquire) ? 1
                                                                                                                     : 0;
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

void AnimatorEngine::observeFrames(FrameObservers::Observer observer) { s_->frameObservers.subscribe(std::move(observer)); }
void AnimatorEngine::stopObservingFrames() { s_->frameObservers.clear(); }
std::unique_lock<std::timed_mutex> AnimatorEngine::holdRecords() { return std::unique_lock(s_->recordMutex); }
bool AnimatorEngine::renderThreadRunning() const { return s_->run != nullptr; }
int64_t AnimatorEngine::framesRendered() const { return s_->frames.load(std::memory_order_relaxed); }
int32_t AnimatorEngine::fade() const { return s_->fade.load(); }
double AnimatorEngine::pace() const { return s_->pace.load(); }
int AnimatorEngine::motion() const { return s_->motion.load(); }
int AnimatorEngine::style() const { return s_->style.load(); }
bool AnimatorEngine::keysEnabled() const { return s_->keysEnabled.load(); }
bool AnimatorEngine::windowHidden() const { return s_->windowHidden.load(); }
std::shared_ptr<Scene> AnimatorEngine::scene() const { return s_->scene; }
int32_t AnimatorEngine::messageWindow() const { return s_->messageWindow.load(); }

}  // namespace yx::vis
