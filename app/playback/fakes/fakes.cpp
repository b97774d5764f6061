/*
 * Test doubles for the playback ports: Engine, Endstufe, Visualiser, SongPage and Surface turn the
 * calls they get into text lines such as "AStart(5)" and pass them to the attached log `a_`
 * through `rec`. They also keep arguments for later checks in lists such as events, aposValues,
 * pitches and timeList, and return preset values such as astopResult or rtimerStatus. Engine and
 * Endstufe take their mutex `m_` around the log and the buffer list, so lines sent from the worker
 * thread of `fireOnWorker` never interleave with the test thread's. Flags such as recordFrequent,
 * recordVu, recordSleep and recordLog keep calls that come very often out of the log.
 */
#include "app/playback/fakes/fakes.h"

#include <cstring>
#include <thread>

#include "platform/kit/text.h"

namespace yx::playback::fake {
namespace {
// Builds "name(v1,v2,…)" from the values in order. For example, arg("AMitte", {3, -5}) gives
// "AMitte(3,-5)", and an empty list gives "name()".
std::string arg(std::string_view name, std::initializer_list<intptr_t> valueList) {
    std::string s(name);
    s += '(';
    bool firstPart = true;
    for (intptr_t w : valueList) {
        if (!firstPart) s += ',';
        s += std::to_string(w);
        firstPart = false;
    }
    return s + ')';
}
}  // namespace

// Holds `m_` while writing, so lines sent from different threads arrive whole. With no log
// attached, nothing is recorded.
void Engine::rec(std::string z) {
    std::lock_guard<std::mutex> l(m_);
    if (a_) a_->enter(std::move(z));
}

// The writeName hook sees the file name before it is copied. `events` keeps every argument, and
// the state word reads 0 when none is passed, but the log line carries only six of them.
int32_t Engine::APlay(int32_t sampleId, int32_t handle, int32_t, int32_t dataLength, int32_t dataOffset,
                      int16_t* stateWord, char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
                      int32_t volume) {
    if (writeName) writeName(fileName);
    events.push_back({sampleId, track, start, length, skip, volume, handle, dataLength, dataOffset,
                      std::string(fileName), stateWord ? *stateWord : int16_t(0)});
    rec(arg("APlay", {sampleId, track, start, length, skip, volume}));
    return 0;
}
int32_t Engine::AStart(int32_t limit) {
    rec(arg("AStart", {limit}));
    return 0;
}
// Keeps the limit without writing a log line, and reports 1.
int32_t Engine::APos(int32_t limit) {
    aposValues.push_back(limit);
    return 1;
}
int32_t Engine::AStop() {
    rec("AStop");
    return astopResult;
}
// Counts calls so a test can see how often the timer was polled, and returns the preset status.
int32_t Engine::RTimer() {
    ++rtimerCalls;
    return rtimerStatus;
}
int32_t Engine::DPlayUpdate() {
    rec("DPlayUpdate");
    return 0;
}
int32_t Engine::AGetTime(int32_t) { return agetTime; }
int32_t Engine::AMitte(int32_t track, int32_t pan) {
    rec(arg("AMitte", {track, pan}));
    return 1;
}
int32_t Engine::RWaveParam(int32_t id, int32_t value) {
    rec(arg("RWaveParam", {id, value}));
    return 0;
}
int32_t Engine::ASetPitch(int32_t offset) {
    rec(arg("ASetPitch", {offset}));
    return 0;
}
int32_t Engine::ASetFader(int32_t first, int32_t level) {
    rec(arg("ASetFader", {first, level}));
    return 0;
}
int32_t Engine::ADSoff() {
    rec("ADSoff");
    return 0;
}
int32_t Engine::ARecStop() {
    rec("ARecStop");
    return recStopStatus;
}
intptr_t Engine::REffekt(std::string_view word, intptr_t value) {
    // The four Get queries return the stored values at once and write no log line.
    if (word == "GetPlayBuffer") return ringAddress.load();
    if (word == "GetPlayFertig") return playDone.load();
    if (word == "GetPlayStatus") return playStatus.load();
    if (word == "GetPlayTime") return playTime;
    // Resets the play status to 0 and still falls through, so the call is recorded.
    if (word == "PlaySimmulation") playStatus.store(0);
    if (word == "SetPlayTime") {
        lastPlayTime = value;
        playTime = value;
    }
    // SetPlayTime and DrumMute come often, so they are logged only when recordFrequent is set.
    // Every other word that reaches this point is logged.
    if (recordFrequent || (word != "SetPlayTime" && word != "DrumMute"))
        rec("REffekt(" + std::string(word) + "," + std::to_string(value) + ")");
    return 1;
}
int32_t Engine::RDrum(std::string_view word, intptr_t value, int32_t index) {
    rec("RDrum(" + std::string(word) + "," + std::to_string(value) + "," + std::to_string(index) + ")");
    return 1;
}
int32_t Engine::RpDrum(std::string_view word, void* address, int32_t) {
    // Only the "Ldrum" word (compared with kit::equalText) keeps its address, in loopTable.
    if (kit::equalText(word, "Ldrum")) loopTable = address;
    rec("RpDrum(" + std::string(word) + ")");
    return 1;
}

void Endstufe::rec(std::string z) {
    std::lock_guard<std::mutex> l(m_);
    if (a_) a_->enter(std::move(z));
}
void Endstufe::SetPlaybackBufferlen(int32_t frames) { rec(arg("SetPlaybackBufferlen", {frames})); }
void Endstufe::PlaybackStart() { rec("PlaybackStart"); }
void Endstufe::PlaybackStop() { rec("PlaybackStop"); }
void Endstufe::SetPlaybackPitch(int32_t permille) {
    pitches.push_back(permille);
    rec(arg("SetPlaybackPitch", {permille}));
}
int32_t Endstufe::GetPlayTime() { return playTimeNow.load(); }
// Writes no log line. It takes the lock because `puffer` may read the list from another thread.
void Endstufe::AddPlaybackBuffer(intptr_t address) {
    std::lock_guard<std::mutex> l(m_);
    buffer_.push_back(address);
}
void Endstufe::ExportFileNext(intptr_t, int32_t values) {
    exportValues.push_back(values);
    rec(arg("ExportFileNext", {values}));
}
void Endstufe::AktualizePeeks() {}
void Endstufe::onBufferFinished(std::function<void()> handler) {
    std::lock_guard<std::mutex> l(m_);
    handler_ = std::move(handler);
}
// Copies the handler under the lock and releases the lock before calling it. The handler may then
// call rec or AddPlaybackBuffer, which take the same non-recursive mutex, without deadlocking.
void Endstufe::fireOnWorker(int n) {
    std::function<void()> h;
    {
        std::lock_guard<std::mutex> l(m_);
        h = handler_;
    }
    if (!h) return;
    // Runs all n calls on one new thread and joins it, so the caller resumes only after the last
    // call has returned. With no handler set, nothing runs.
    std::thread t([h, n] {
        for (int i = 0; i < n; ++i) h();
    });
    t.join();
}
// Returns a copy taken under the lock, so the caller can read it while buffers keep arriving.
std::vector<intptr_t> Endstufe::puffer() const {
    std::lock_guard<std::mutex> l(m_);
    return buffer_;
}

void Visualiser::SetSongInfo(const std::string& baseName) {
    // Prefixes "vis." to tell these lines apart from the engine's, and writes straight to the log
    // without a lock.
    if (a_) a_->enter("vis.SetSongInfo(" + baseName + ")");
}
void Visualiser::SetPlayTime(int32_t ms) { timeList.push_back(ms); }

void SongPage::StopUndExport(std::string_view mode) {
    rec("StopUndExport(" + std::string(mode) + ")");
    if (onStop) onStop(mode);
}
// Reports -1 when no length hook is set.
int32_t SongPage::DateiLaenge(const std::string& path) { return len ? len(path) : -1; }
int32_t SongPage::SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                                     int16_t gruppe) {
    rec("SampleImportieren(" + path + "," + name + "," + name2 + "," + std::to_string(gruppe) + ")");
    return importResult;
}
int32_t SongPage::PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) {
    rec(arg("PlatzierungEinfuegen", {track, tick, sample}));
    // Reports 0 when no insert hook is set.
    return insert ? insert(track, tick, sample) : 0;
}
void SongPage::setLeftBar(int32_t takt) {
    leftBarNow = takt;
    // The log line carries the name "linkerTaktSetzen", not the method's name.
    rec(arg("linkerTaktSetzen", {takt}));
}
void SongPage::redBarShown(int32_t alt, int32_t neu) { rec(arg("rotTaktGezeigt", {alt, neu})); }

int16_t Surface::elementZustand(int32_t onr) {
    auto it = elements.find(onr);
    // An element that was never set reads as state 0.
    return it == elements.end() ? int16_t(0) : it->second;
}
void Surface::elementSetzen(int32_t onr, int16_t zustand) {
    elements[onr] = zustand;
    rec(arg("element", {onr, zustand}));
}
void Surface::Textanzeige(std::string_view fieldText, std::string_view text) {
    rec("Textanzeige(" + std::string(fieldText) + "," + std::string(text) + ")");
}
void Surface::ZeigeVU(core::VuPicture picture, double wert) {
    if (recordVu)
        rec("ZeigeVU(" + std::to_string(static_cast<int32_t>(picture)) + "," + std::to_string(wert) + ")");
}
// Counts each box and always answers Ok, so code waiting on the user goes on at once.
core::Answer Surface::MeldungsBox(core::TextSlot prompt, uint32_t kind, core::TextSlot title) {
    ++messageLog;
    rec(arg("MeldungsBox", {core::slotNumber(prompt), static_cast<int32_t>(kind), core::slotNumber(title)}));
    return core::Answer::Ok;
}
void Surface::hourglass(bool an) { rec(an ? "sanduhr(an)" : "sanduhr(aus)"); }
void Surface::pauses(int32_t ms) {
    if (recordSleep) rec(arg("Sleep", {ms}));
}
void Surface::log(std::string_view rowIndex) {
    if (recordLog) rec("log(" + std::string(rowIndex) + ")");
}

}  // namespace yx::playback::fake
