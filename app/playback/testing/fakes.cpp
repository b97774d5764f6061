/*
 * Implements recording fakes of the playback ports. Most calls turn their arguments into one text
 * line, such as "AMitte(2,-5)", and hand it to the shared CallLog when one was given. Many calls
 * also keep state that the test reads back afterwards (play events, drum state, voice maps, the
 * editor clip), or answer from public fields the test sets beforehand. Engine and Endstufe send
 * their lines through a mutex-guarded rec, while the other fakes call the log directly. A test
 * arranges the answers, runs the code under test, then checks the log order and the stored state.
 */
#include "app/playback/testing/fakes.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "app/core/editor_dispatch.h"
#include "app/core/endstufe_dispatch.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"

namespace yx::playback::fake {
namespace {
// Formats a call as name(v1,v2,...), with the values joined by commas and no spaces. For example,
// arg("AMitte", {2, -5}) gives "AMitte(2,-5)", and an empty list gives "name()".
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

// Takes the mutex so that lines from engine calls made on different threads enter the log one
// whole line at a time. Without a log nothing is recorded, but the state changes in the callers
// still happen.
void Engine::rec(std::string z) {
    std::lock_guard<std::mutex> l(m_);
    if (a_) a_->enter(std::move(z));
}

// The unnamed third argument is ignored. The writeName hook runs before the name is copied into
// the event, so the stored name is whatever the hook left in the buffer.
int32_t Engine::APlay(int32_t sampleId, int32_t handle, int32_t, int32_t dataLength, int32_t dataOffset,
                      int16_t* stateWord, char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
                      int32_t volume) {
    if (writeName) writeName(fileName);
    // A null stateWord is stored as 0; otherwise the stored value is the one it points to at call
    // time.
    events.push_back({sampleId, track, start, length, skip, volume, handle, dataLength, dataOffset,
                      std::string(fileName), stateWord ? *stateWord : int16_t(0)});
    // The log line carries only the six values that PlayEvent compares, in the same order that
    // PrintTo prints them.
    rec(arg("APlay", {sampleId, track, start, length, skip, volume}));
    return 0;
}
int32_t Engine::AStart(int32_t limit) {
    rec(arg("AStart", {limit}));
    return 0;
}
// Records nothing in the log; each limit is only appended to aposValues, and the answer is always
// 1.
int32_t Engine::APos(int32_t limit) {
    aposValues.push_back(limit);
    return 1;
}
int32_t Engine::AStop() {
    rec("AStop");
    return astopResult;
}
// Counts calls instead of logging them, so polling loops do not flood the log.
int32_t Engine::RTimer() {
    ++rtimerCalls;
    return rtimerStatus;
}
int32_t Engine::DPlayUpdate() {
    rec("DPlayUpdate");
    return 0;
}
// A per-voice entry wins over the default. With voiceTime {{2,500}} and agetTime 10, AGetTime(2)
// gives 500 and AGetTime(7) gives 10.
int32_t Engine::AGetTime(int32_t voice) {
    const auto it = voiceTime.find(voice);
    return it != voiceTime.end() ? it->second : agetTime;
}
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
// The four Get words answer at once from the fields and are never recorded. Every other word may
// change state, then is recorded, and answers 1.
intptr_t Engine::REffekt(std::string_view word, intptr_t value) {
    if (word == "GetPlayBuffer") return ringAddress.load();
    if (word == "GetPlayFertig") return playDone.load();
    if (word == "GetPlayStatus") return playStatus.load();
    if (word == "GetPlayTime") return playTime;
    // PlaySimmulation clears playStatus and is still recorded below.
    if (word == "PlaySimmulation") playStatus.store(0);
    if (word == "DrumMute") drums.mute = value;
    // lastPlayTime receives the same value as playTime but starts at -1, so a test can tell
    // whether SetPlayTime was ever called.
    if (word == "SetPlayTime") {
        lastPlayTime = value;
        playTime = value;
    }
    // With recordFrequent false, SetPlayTime and DrumMute change state silently; all other non-Get
    // words are still logged.
    if (recordFrequent || (word != "SetPlayTime" && word != "DrumMute"))
        rec("REffekt(" + std::string(word) + "," + std::to_string(value) + ")");
    return 1;
}
// Every call is recorded first, including unknown words and GetAnzeige, and before any state
// change.
int32_t Engine::RDrum(std::string_view word, intptr_t value, int32_t index) {
    rec("RDrum(" + std::string(word) + "," + std::to_string(value) + "," + std::to_string(index) + ")");
    auto is = [word](const char* w) { return kit::equalText(word, w); };
    DrumState& d = drums;
    // Pad words with an index outside 0..15 skip their branch and change nothing, yet still answer
    // 1.
    const bool padOk = index >= 0 && index < 16;
    // All three start words set running; preview is true only for DrumDoppel and preloaded only
    // for DrumPreload, so a later start word resets the flags an earlier one set.
    if (is("DrumPlayStart") || is("DrumDoppel") || is("DrumPreload")) {
        d.running = true;
        d.preview = is("DrumDoppel");
        d.preloaded = is("DrumPreload");
    } else if (is("DrumPlayStop")) {
        // Stop also clears the metronome, but keeps the loop, bar, volume, pan and pad values.
        d.running = d.preview = d.preloaded = d.metronome = false;
    } else if (is("MetroStart")) {
        d.metronome = true;
    } else if (is("Loop")) {
        d.loop = value;
    } else if (is("AnfangsTakt")) {
        d.firstBar = value;
    } else if (is("LoopLinks")) {
        d.loopLeft = value;
    } else if (is("StartTakt")) {
        d.startBar = value;
    } else if (is("DVolume")) {
        d.busVolume = value;
    } else if (is("DrumPan")) {
        d.pan = value;
    } else if (is("LautSprecher") && padOk) {
        d.pads[size_t(index)].speaker = value;
    } else if (is("DrumPitch") && padOk) {
        d.pads[size_t(index)].pitch = value;
    } else if (is("Reverse") && padOk) {
        d.pads[size_t(index)].reverse = value;
    } else if (is("DrumVolume") && padOk) {
        d.pads[size_t(index)].volume = value;
    } else if (is("GetAnzeige")) {
        return padLevel;
    }
    return 1;
}
// The addresses are stored as given and never dereferenced. The log line leaves out the address
// and index, so it does not depend on pointer values.
int32_t Engine::RpDrum(std::string_view word, void* address, int32_t) {
    if (kit::equalText(word, "Ldrum")) loopTable = address;
    if (kit::equalText(word, "Adrum")) drums.matrix = address;
    rec("RpDrum(" + std::string(word) + ")");
    return 1;
}
// Copies at most 219 characters plus a terminator, so the buffer needs room for 220 bytes, and
// longer names are cut. An unset index builds the name from the number, e.g. which 3 gives
// "c:\temp\zul32p3.tmp".
int32_t Engine::AGetString(char* buffer, int32_t which) {
    auto it = tempNames.find(which);
    const std::string name = it != tempNames.end() ? it->second : "c:\\temp\\zul32p" + std::to_string(which) + ".tmp";
    const size_t n = std::min<size_t>(name.size(), 219);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return 0;
}
// Records first. Then, in order: the convert hook, if set, answers (mode is not passed on); a
// nonzero convertResult answers; a nonzero handle answers 1 without touching files. Only otherwise
// is the source copied byte for byte.
int32_t Engine::RWavToTemp(const std::string& srcName, const std::string& dstName, int32_t pad, int32_t handle,
                           int32_t offset, int32_t length, int32_t mode) {
    rec("RWavToTemp(" + srcName + "," + dstName + "," + std::to_string(pad) + "," + std::to_string(handle) + "," +
        std::to_string(offset) + "," + std::to_string(length) + "," + std::to_string(mode) + ")");
    if (convert) return convert(srcName, dstName, pad, handle, offset, length);
    if (convertResult != 0) return convertResult;
    if (handle != 0) return 1;
    auto bytes = sys::readWholeFile(srcName);
    // A failed read or a failed write both answer 1; 0 means the destination now holds the source
    // bytes.
    if (!bytes || !sys::writeFileAtomic(dstName, bytes->data(), bytes->size())) return 1;
    return 0;
}
int32_t Engine::DPlayFile(const std::string& fileName, int32_t mode, int32_t voice) {
    rec("DPlayFile(" + fileName + "," + std::to_string(mode) + "," + std::to_string(voice) + ")");
    return 0;
}
// Removing the voice makes DPlayFileCheck answer 0 for it afterwards.
int32_t Engine::DPlayFileClose(int32_t voice) {
    rec(arg("DPlayFileClose", {voice}));
    voicePlaying.erase(voice);
    return 0;
}
// Only which == 1 reads recordPeak; any other value reads playerPeak.
int32_t Engine::ARecPegel(int32_t which) { return which == 1 ? recordPeak : playerPeak; }
int32_t Engine::ARecInput(int32_t value) {
    rec(arg("ARecInput", {value}));
    return 0;
}
int32_t Engine::ALautSet(int32_t volume) {
    rec(arg("ALautSet", {volume}));
    return 0;
}
// Answers 1 only for a voice listed with true; an absent voice or a false entry gives 0.
int32_t Engine::DPlayFileCheck(int32_t voice) {
    const auto it = voicePlaying.find(voice);
    return it != voicePlaying.end() && it->second ? 1 : 0;
}
int32_t Engine::RWaveLaden(const std::string& fileName, int32_t mode, int32_t handle, int32_t offset,
                           int32_t length) {
    rec("RWaveLaden(" + fileName + "," + std::to_string(mode) + "," + std::to_string(handle) + "," +
        std::to_string(offset) + "," + std::to_string(length) + ")");
    return 0;
}

// Held keys report true on every call. A pressedOnce name reports true once and is then set to
// false. Because held is checked first, a held name does not use up its pressedOnce entry. The
// count checks keep unknown names from being inserted by operator[].
bool Desk::padKeyDown(std::string_view name) {
    const std::string n(name);
    if (held.count(n) && held[n]) return true;
    if (pressedOnce.count(n) && pressedOnce[n]) {
        pressedOnce[n] = false;
        return true;
    }
    return false;
}
void Desk::minimise() {
    isMinimised = true;
    rec("minimise");
}
// Recorded under the name setCursorPos, not setMousePosition.
void Desk::setMousePosition(WindowPoint p) {
    mouse = p;
    rec(arg("setCursorPos", {p.x, p.y}));
}
// Records "active 12" or "passive 12", with the element number after the word.
void Desk::drawLook(int32_t onr, bool active) { rec(std::string(active ? "active " : "passive ") + std::to_string(onr)); }
// The line names match the ones DrumWidgets records, so logs from either fake compare alike.
void Desk::matrixHighlight(int32_t column, bool on) {
    rec(std::string(on ? "MatrixDrawGruenToRot(" : "MatrixDrawRotToGruen(") + std::to_string(column) + ")");
}
void Desk::recordingBarPiece(int32_t sourceColumn, int32_t x, int32_t y, int32_t width, int32_t height) {
    rec(arg("recBar", {sourceColumn, x, y, width, height}));
}
void Desk::invalidate(const ElementRect& r) { rec(arg("invalidate", {r.left, r.top, r.width, r.height})); }
void Desk::message(const std::string& prompt, int32_t buttons, const std::string& title) {
    rec("message(" + prompt + "," + std::to_string(buttons) + "," + title + ")");
}

// Stores all 16 column masks. The log line carries no values, so tests read leds for the content.
void DrumWidgets::MatrixSetLeds(const std::array<int16_t, 16>& columns) {
    leds = columns;
    if (a_) a_->enter("MatrixSetLeds");
}
void DrumWidgets::MatrixDrawRotToGruen(int32_t column) {
    if (a_) a_->enter(arg("MatrixDrawRotToGruen", {column}));
}
// Keyed "field/slot", e.g. ("tempo", 2, ...) gives "tempo/2"; a later text for the same key
// replaces the earlier one.
void DrumWidgets::showText(std::string_view field, int32_t slot, std::string_view text) {
    texts[std::string(field) + "/" + std::to_string(slot)] = std::string(text);
}
// The test is half-open: with left 10 and width 5, x from 10 to 14 is inside and 15 is not. An
// unknown element holds nothing.
bool DrumWidgets::elementHolds(int32_t onr, int32_t x, int32_t y) {
    auto it = rects.find(onr);
    if (it == rects.end()) return false;
    const Rect& r = it->second;
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

void Endstufe::rec(std::string z) {
    std::lock_guard<std::mutex> l(m_);
    if (a_) a_->enter(std::move(z));
}
void Endstufe::SetPlaybackBufferlen(int32_t frames) { rec(arg("SetPlaybackBufferlen", {frames})); }
void Endstufe::PlaybackStart() { rec("PlaybackStart"); }
void Endstufe::PlaybackStop() { rec("PlaybackStop"); }
void Endstufe::SetPlaybackRate(int32_t hz) {
    rates.push_back(hz);
    rec(arg("SetPlaybackRate", {hz}));
}
// Atomic, so a test thread can move the play time while the code under test polls it.
int32_t Endstufe::GetPlayTime() { return playTimeNow.load(); }
// Buffer addresses are not logged; they are kept under the mutex and read back through puffer.
void Endstufe::AddPlaybackBuffer(intptr_t address) {
    std::lock_guard<std::mutex> l(m_);
    buffer_.push_back(address);
}
void Endstufe::AddPlaybackNull() {
    std::lock_guard<std::mutex> l(m_);
    buffer_.push_back(0);
}
// The address is ignored; only the value count is kept and logged.
void Endstufe::ExportFileNext(intptr_t, int32_t values) {
    exportValues.push_back(values);
    rec(arg("ExportFileNext", {values}));
}
// Answers exportStarts, which the test sets (1 unless changed).
int32_t Endstufe::ExportFileStart(const std::string& path, bool header) {
    rec("ExportFileStart(" + path + "," + (header ? "1" : "0") + ")");
    return exportStarts;
}
void Endstufe::AktualizePeeks() {}
kit::Subscription Endstufe::onBufferFinished(std::function<void()> handler) {
    return finished_.watch(std::move(handler));
}
// Notifies on a separate thread and joins it, so the handlers run off the test thread but have all
// finished when this returns. With n 0 the thread starts and ends without notifying.
void Endstufe::fireOnWorker(int n) {
    std::thread t([this, n] {
        for (int i = 0; i < n; ++i) finished_.notify();
    });
    t.join();
}
// Returns a copy taken under the lock, so the caller can read it while buffers keep arriving.
std::vector<intptr_t> Endstufe::puffer() const {
    std::lock_guard<std::mutex> l(m_);
    return buffer_;
}

void Visualiser::SetSongInfo(const std::string& baseName) {
    if (a_) a_->enter("vis.SetSongInfo(" + baseName + ")");
}
// Only collects the times; nothing is logged.
void Visualiser::SetPlayTime(int32_t ms) { timeList.push_back(ms); }

// Records before calling onStop, so this line comes ahead of anything the hook records.
void SongPage::StopUndExport(std::string_view mode) {
    rec("StopUndExport(" + std::string(mode) + ")");
    if (onStop) onStop(mode);
}
// Without a len hook every path reports length -1.
int32_t SongPage::DateiLaenge(const std::string& path) { return len ? len(path) : -1; }
int32_t SongPage::SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                                     int16_t gruppe) {
    rec("SampleImportieren(" + path + "," + name + "," + name2 + "," + std::to_string(gruppe) + ")");
    return importResult;
}
// Records, then answers from the insert hook, or 0 without one.
int32_t SongPage::PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) {
    rec(arg("PlatzierungEinfuegen", {track, tick, sample}));
    return insert ? insert(track, tick, sample) : 0;
}
void SongPage::setLeftBar(int32_t takt) {
    leftBarNow = takt;
    rec(arg("setLeftBar", {takt}));
}
void SongPage::redBarShown(int32_t alt, int32_t neu) { rec(arg("redBarShown", {alt, neu})); }

// An element never set reads state 0.
int16_t Surface::elementState(int32_t onr) {
    auto it = elements.find(onr);
    return it == elements.end() ? int16_t(0) : it->second;
}
void Surface::setElementNow(int32_t onr, int16_t zustand) {
    elements[onr] = zustand;
    rec(arg("element", {onr, zustand}));
}
void Surface::Textanzeige(std::string_view fieldText, std::string_view text) {
    rec("Textanzeige(" + std::string(fieldText) + "," + std::string(text) + ")");
}
// Logs only when recordVu is set. The double goes through std::to_string, so 0.5 appears as
// "0.500000".
void Surface::ZeigeVU(core::VuPicture picture, double wert) {
    if (recordVu)
        rec("ZeigeVU(" + std::to_string(static_cast<int32_t>(picture)) + "," + std::to_string(wert) + ")");
}
// Counts every box, logs the two slot numbers and the kind, and always answers Ok without showing
// anything.
core::Answer Surface::MeldungsBox(core::TextSlot prompt, uint32_t kind, core::TextSlot title) {
    ++messageLog;
    rec(arg("MeldungsBox", {core::slotNumber(prompt), static_cast<int32_t>(kind), core::slotNumber(title)}));
    return core::Answer::Ok;
}
void Surface::hourglass(bool an) { rec(an ? "sanduhr(an)" : "sanduhr(aus)"); }
// Does not sleep; it only records the wait when recordSleep is set.
void Surface::pauses(int32_t ms) {
    if (recordSleep) rec(arg("Sleep", {ms}));
}
void Surface::log(std::string_view rowIndex) {
    if (recordLog) rec("log(" + std::string(rowIndex) + ")");
}

// ---------------------------------------------------------------- effect rack, booster, editor

namespace {
// Gives the member name used in "fx.<name>(value)"; a value matching no enumerator gives "?".
const char* studioMember(EffectStudioPort::Effect e) {
    using E = EffectStudioPort::Effect;
    switch (e) {
        case E::EnableEqualizer: return "EnableEqualizer";
        case E::EnableOverdrive: return "EnableOverdrive";
        case E::SetOverdriveFilter: return "SetOverdriveFilter";
        case E::SetOverdriveDrive: return "SetOverdriveDrive";
        case E::EnableEcho: return "EnableEcho";
        case E::SetEchoType: return "SetEchoType";
        case E::SetEchoFeedback: return "SetEchoFeedback";
        case E::SetEchoVolume: return "SetEchoVolume";
        case E::EnableReverb: return "EnableReverb";
        case E::SetReverbPredelay: return "SetReverbPredelay";
        case E::SetReverbTime: return "SetReverbTime";
        case E::SetReverbVolume: return "SetReverbVolume";
        case E::EnableMidsweep: return "EnableMidsweep";
        case E::SetMidsweepSpeed: return "SetMidsweepSpeed";
        case E::SetChorusSpeed: return "SetChorusSpeed";
        case E::SetChorusVolume: return "SetChorusVolume";
        case E::EnableChorus: return "EnableChorus";
        case E::SetMidsweepDepth: return "SetMidsweepDepth";
        case E::SetMidsweepResonance: return "SetMidsweepResonance";
        case E::SetMasterVolume: return "SetMasterVolume";
        case E::SetPitch: return "SetPitch";
        case E::SetReverbType: return "SetReverbType";
    }
    return "?";
}

// Ids come from core::endstufe. An unknown id gives "?", so booster records it as "?(value)".
const char* boosterMember(int32_t id) {
    namespace D = core::endstufe;
    switch (id) {
        case D::EnableEqualizer: return "EnableEqualizer";
        case D::EnableCompressor: return "EnableCompressor";
        case D::SetCompressorDrive: return "SetCompressorDrive";
        case D::SetCompressorSpeed: return "SetCompressorSpeed";
        case D::SetCompressorGain: return "SetCompressorGain";
        case D::EnableStereoWide: return "EnableStereoWide";
        case D::SetStereoWide: return "SetStereoWide";
        default: return "?";
    }
}

// Ids come from core::editor; an unknown id names itself "?" in the log and in the clip.
const char* editorMember(int32_t id) {
    namespace D = core::editor;
    switch (id) {
        case D::Cut: return "Cut";
        case D::Copy: return "Copy";
        case D::Paste: return "Paste";
        case D::InsertSilence: return "InsertSilence";
        case D::Trim: return "Trim";
        case D::Normalize: return "Normalize";
        case D::FadeIn: return "FadeIn";
        case D::FadeOut: return "FadeOut";
        case D::Undo: return "Undo";
        default: return "?";
    }
}
}  // namespace

// Writes the "fx." prefix itself, matching the lines of the class's private rec.
void EffectStudio::effect(Effect member, int32_t value) {
    if (a_) a_->enter("fx." + std::string(studioMember(member)) + "(" + std::to_string(value) + ")");
}
void EffectStudio::SetEqualizerGain(int32_t band, double gain) {
    if (a_) a_->enter("fx.SetEqualizerGain(" + std::to_string(band) + "," + kit::cstr(gain) + ")");
}
void EffectStudio::SetEchoTimeTakt(int32_t bpm, int32_t d) {
    if (a_) a_->enter("fx.SetEchoTimeTakt(" + std::to_string(bpm) + "," + std::to_string(d) + ")");
}

// Goes through rec, so booster lines share the Endstufe mutex with the other lines.
void Endstufe::booster(int32_t id, int32_t value) { rec(arg(boosterMember(id), {value})); }
void Endstufe::SetEqualizerGain(int32_t band, double gain) {
    rec("SetEqualizerGain(" + std::to_string(band) + "," + kit::cstr(gain) + ")");
}

// Undo restores before_, which Undo itself leaves alone, so a second Undo gives the same clip.
// Copy changes nothing. Every other id, unknown ones included, saves the clip and appends "|" plus
// the name. From clip "A", Cut then Paste gives "A|Cut|Paste", and Undo then gives "A|Cut".
void Editor::command(int32_t dispid) {
    const std::string name = editorMember(dispid);
    if (a_) a_->enter("ed." + name);
    if (dispid == core::editor::Undo) {
        clip = before_;
    } else if (dispid != core::editor::Copy) {
        before_ = clip;
        clip += "|" + name;
    }
}
// An unreadable file leaves an empty clip. Setting before_ makes an Undo right after loading keep
// the loaded clip.
void Editor::LoadMix(const std::string& file) {
    if (a_) a_->enter("ed.LoadMix(" + file + ")");
    const auto bytes = sys::readWholeFile(file);
    clip = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    before_ = clip;
}
// With saveWrites false, nothing is written and the answer is false. Otherwise the answer is
// saveReports, but only when the write succeeded.
bool Editor::SaveMix(const std::string& file) {
    if (a_) a_->enter("ed.SaveMix(" + file + ")");
    if (!saveWrites) return false;
    return sys::writeFileAtomic(file, clip.data(), clip.size()) && saveReports;
}

}  // namespace yx::playback::fake
