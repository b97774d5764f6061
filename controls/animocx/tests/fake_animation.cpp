// A visualiser library of our own for the front's tests. It exports the names the front
// binds (FAKE_PARTIAL leaves some out), records every call with its arguments, returns
// scripted results, and on request reads the four callbacks from a thread of its own. The
// tests reach it through the fake* entries of the same loaded library.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "visualiser/include/animation_exports.h"

namespace {

// Shared by every export and every fake* entry; the mutex guards the log, the scripted results and
// the four callbacks, while the reader's findings live in atomics so fakeSeen can read them
// without the lock.
struct FakeState {
    std::mutex m;
    std::string log;
    std::map<std::string, int32_t> results;
    AnimationSoundPointerCallback soundPointer = nullptr;
    AnimationSoundSizeCallback soundSize = nullptr;
    AnimationPlayTimeCallback playTime = nullptr;
    AnimationNextSoundDataCallback nextSoundData = nullptr;

    // At most one reader runs at a time: fakeStartReader joins any earlier one before it starts
    // another.
    std::thread reader;
    std::atomic<bool> stop{false};
    std::atomic<intptr_t> seenPointer{0};
    std::atomic<int32_t> seenSize{0}, seenTime{0}, seenNext{0};
    // Rounds completed since the last start; fakeStartReader resets it to zero, while the seen
    // values keep whatever the previous round left.
    std::atomic<int64_t> reads{0};

    // Joining here keeps a still-running reader from outliving the static state, since destroying
    // a joinable std::thread terminates the program.
    ~FakeState() { stopReader(); }
    // stop stays true after the join; only fakeStartReader sets it back to false.
    void stopReader() {
        stop = true;
        if (reader.joinable()) reader.join();
    }
};

// Function-local static, so the state exists from the first call, whichever export or fake* entry
// comes first.
FakeState& fake() {
    static FakeState s;
    return s;
}

// Appends one "name(args)" line, then returns the scripted result for that export name or
// byDefault when none is set; e.g. after fakeSetResult("animationStart", 5) each animationStart()
// logs "animationStart()" and returns 5.
int32_t record(const char* name, const std::string& args = {}, int32_t byDefault = 0) {
    FakeState& s = fake();
    std::lock_guard<std::mutex> l(s.m);
    s.log += std::string(name) + "(" + args + ")\n";
    auto it = s.results.find(name);
    return it == s.results.end() ? byDefault : it->second;
}

std::string n(int64_t v) { return std::to_string(v); }
// Null becomes the word null so the log tells it apart from an empty text, e.g.
// animationNewPicture(nullptr, 3) logs "animationNewPicture(null,3)".
std::string t(const char* s) { return s ? std::string(s) : std::string("null"); }

}  // namespace

// Zero-argument export that logs its name and returns the scripted result or 0.
#define FAKE_CALL0(name) \
    ANIMATION_API int32_t name() { return record(#name); }
// Like FAKE_CALL0, but returns -1 when no result is scripted.
#define FAKE_CHANGED(name) \
    ANIMATION_API int32_t name() { return record(#name, {}, -1); }

extern "C" {

// ---- the test's handles on the fake ----
ANIMATION_API const char* fakeLog() {
    // The log is copied into a static string so the returned pointer stays valid after the lock is
    // released, until the next fakeLog call overwrites it.
    static std::string copy;
    std::lock_guard<std::mutex> l(fake().m);
    copy = fake().log;
    return copy.c_str();
}
// Empties the log and the scripted results but keeps the stored callbacks and leaves a running
// reader alone.
ANIMATION_API void fakeClear() {
    std::lock_guard<std::mutex> l(fake().m);
    fake().log.clear();
    fake().results.clear();
}
ANIMATION_API void fakeSetResult(const char* name, int32_t value) {
    std::lock_guard<std::mutex> l(fake().m);
    fake().results[name] = value;
}
// Starts the thread that calls the four callbacks over and over (as the render thread
// does); false without them.
ANIMATION_API int32_t fakeStartReader() {
    FakeState& s = fake();
    // Any earlier reader is joined first, outside the lock, so a restart never leaves two threads
    // writing the seen values.
    s.stopReader();
    std::lock_guard<std::mutex> l(s.m);
    // With any callback missing it returns 0 and no reader runs; stop is still true from
    // stopReader.
    if (!s.soundPointer || !s.soundSize || !s.playTime || !s.nextSoundData) return 0;
    s.stop = false;
    s.reads = 0;
    // The callbacks are captured by value at start, so setting new ones later does not reach a
    // running reader; each round stores the four results before reads is incremented.
    s.reader = std::thread([&s, p = s.soundPointer, z = s.soundSize, tm = s.playTime, nx = s.nextSoundData] {
        while (!s.stop.load()) {
            s.seenPointer = p();
            s.seenSize = z();
            s.seenTime = tm();
            s.seenNext = nx();
            s.reads.fetch_add(1);
            std::this_thread::yield();
        }
    });
    return 1;
}
ANIMATION_API void fakeStopReader() { fake().stopReader(); }
// What the reader saw last; the result counts its rounds.
ANIMATION_API int64_t fakeSeen(intptr_t* pointer, int32_t* size, int32_t* time, int32_t* next) {
    // All four pointers are written, so none may be null; each value is loaded on its own, so they
    // may come from neighbouring rounds of the reader.
    FakeState& s = fake();
    *pointer = s.seenPointer;
    *size = s.seenSize;
    *time = s.seenTime;
    *next = s.seenNext;
    return s.reads.load();
}

// ---- the library's exports ----
ANIMATION_API const char* animationGetRefusedPicture() {
    record("animationGetRefusedPicture");
    return "";
}
ANIMATION_API const char* animationGetLastError() {
    record("animationGetLastError");
    return "fake error";
}
// The lock is scoped to the assignment and released before record, which takes the same
// non-recursive mutex itself.
ANIMATION_API int32_t animationSetSoundPointerCallback(AnimationSoundPointerCallback fn) {
    { std::lock_guard<std::mutex> l(fake().m); fake().soundPointer = fn; }
    // The log shows only fn or null, not the address, so expected call lists stay the same from
    // run to run.
    return record("animationSetSoundPointerCallback", fn ? "fn" : "null");
}
ANIMATION_API int32_t animationSetSoundSizeCallback(AnimationSoundSizeCallback fn) {
    { std::lock_guard<std::mutex> l(fake().m); fake().soundSize = fn; }
    return record("animationSetSoundSizeCallback", fn ? "fn" : "null");
}
ANIMATION_API int32_t animationSetGetPlayTimeCallback(AnimationPlayTimeCallback fn) {
    { std::lock_guard<std::mutex> l(fake().m); fake().playTime = fn; }
    return record("animationSetGetPlayTimeCallback", fn ? "fn" : "null");
}
ANIMATION_API int32_t animationSetNextSoundDataCallback(AnimationNextSoundDataCallback fn) {
    { std::lock_guard<std::mutex> l(fake().m); fake().nextSoundData = fn; }
    return record("animationSetNextSoundDataCallback", fn ? "fn" : "null");
}
FAKE_CALL0(animationStartup)
FAKE_CALL0(animationStart)
FAKE_CALL0(animationStop)
ANIMATION_API int32_t animationSetPause(int32_t pause) { return record("animationSetPause", n(pause)); }
FAKE_CALL0(animationKill)
ANIMATION_API int32_t animationSetWindow(int32_t window) { return record("animationSetWindow", n(window)); }
ANIMATION_API int32_t animationSetDimension(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Arguments are logged in order and comma-separated, e.g. animationSetDimension(0, 0, 640,
    // 480) logs "animationSetDimension(0,0,640,480)".
    return record("animationSetDimension", n(x) + "," + n(y) + "," + n(w) + "," + n(h));
}
FAKE_CALL0(animationFullscreen)
ANIMATION_API int32_t animationKeys(int32_t on) { return record("animationKeys", n(on)); }
FAKE_CALL0(animationClearPictures)
ANIMATION_API int32_t animationNewPicture(const char* f, int32_t key) {
    return record("animationNewPicture", t(f) + "," + n(key));
}
ANIMATION_API int32_t animationAddColorTable(const char* f, int32_t key) {
    return record("animationAddColorTable", t(f) + "," + n(key));
}
ANIMATION_API int32_t animationSetKey(int32_t key) { return record("animationSetKey", n(key)); }
ANIMATION_API int32_t animationSetFade(int32_t v) { return record("animationSetFade", n(v)); }
FAKE_CALL0(animationCancelExport)
ANIMATION_API int32_t animationStartExport(const char* f, int32_t w, int32_t h, int32_t fps, int32_t sound) {
    return record("animationStartExport", t(f) + "," + n(w) + "," + n(h) + "," + n(fps) + "," + n(sound));
}
ANIMATION_API int32_t animationStartWavExport(const char* f, int32_t w, int32_t h, int32_t fps, int32_t sound,
                                              const char* wav) {
    return record("animationStartWavExport",
                  t(f) + "," + n(w) + "," + n(h) + "," + n(fps) + "," + n(sound) + "," + t(wav));
}
// 1000 as the library answers while no export runs (a test scripts a running one).
ANIMATION_API int32_t animationGetExportStatus() { return record("animationGetExportStatus", {}, 1000); }
ANIMATION_API int32_t animationSetSongInfo(const char* f) { return record("animationSetSongInfo", t(f)); }
ANIMATION_API int32_t animationCheckForSonginfo(const char* f) { return record("animationCheckForSonginfo", t(f)); }
ANIMATION_API int32_t animationStartRecord(const char* f) { return record("animationStartRecord", t(f)); }
FAKE_CALL0(animationStopRecord)
FAKE_CALL0(animationDeleteRecord)
ANIMATION_API int32_t animationMergeRecordFiles(const char* a, const char* b, const char* d) {
    return record("animationMergeRecordFiles", t(a) + "," + t(b) + "," + t(d));
}
// State queries answer 0 unless scripted; the Changed queries built with FAKE_CHANGED answer -1.
FAKE_CALL0(animationIsRunning)
FAKE_CALL0(animationIsFullscreen)
FAKE_CALL0(animationIsStateChanged)
FAKE_CHANGED(animationIsMotionChanged)
FAKE_CHANGED(animationIsStyleChanged)
FAKE_CHANGED(animationIsAutoChanged)
FAKE_CALL0(animationGetAutoState)
FAKE_CHANGED(animationIsGridChanged)
FAKE_CHANGED(animationIsStereoscopeChanged)
FAKE_CHANGED(animationIsFadeChanged)
FAKE_CHANGED(animationIsFullscreenChanged)

#ifndef FAKE_PARTIAL
// The partial variant lacks these: pace, the colour query and the pace query.
ANIMATION_API int32_t animationSetPace(int32_t v) { return record("animationSetPace", n(v)); }
FAKE_CHANGED(animationIsColorChanged)
FAKE_CHANGED(animationIsPaceChanged)
#endif
#if !defined(FAKE_PARTIAL) && !defined(FAKE_OLDER)
// The older variant (and the partial one) lacks the later additions: the export's result and
// the taken key requests.
FAKE_CALL0(animationGetExportResult)
FAKE_CALL0(animationKeyRequestsTaken)
#endif
}
