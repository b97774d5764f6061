// Recording fakes of the playback ports: every call is written as one line into a shared
// CallLog, so a test reads the order of calls across engine, output stage and window.
#pragma once

#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/testing/recording_seam.h"
#include "app/playback/control_ports.h"
#include "app/playback/wave_editor_ports.h"
#include "app/playback/ports.h"
#include "app/playback/slider_plugs.h"
#include "app/playback/song_player.h"

namespace yx::playback::fake {

using core::CallLog;

// One APlay call as the engine fake saw it.
struct PlayEvent {
    int32_t sample, track, start, length, skip, gain;
    int32_t handle, dataLength, dataOffset;
    std::string name;
    int16_t zustand;
    // Compares only the six play values. Handle, data length and offset, name and state word are
    // ignored, so expected events need only those six.
    bool operator==(const PlayEvent& o) const {
        return sample == o.sample && track == o.track && start == o.start && length == o.length && skip == o.skip &&
               gain == o.gain;
    }
    // (sample, track, start, length, skip, gain)
    friend void PrintTo(const PlayEvent& e, std::ostream* os) {
        *os << "(" << e.sample << "," << e.track << "," << e.start << "," << e.length << "," << e.skip << ","
            << e.gain << ")";
    }
};

// Engine port fake: logs most calls, keeps play events and drum state, and answers queries from
// the public fields.
class Engine : public EnginePort {
  public:
    // Without a log, state is still kept but nothing is recorded.
    explicit Engine(CallLog* a = nullptr) : a_(a) {}
    // Words SetPlayTime and DrumMute are frequent; they are recorded unless this is false.
    bool recordFrequent = true;

    int32_t APlay(int32_t sampleId, int32_t handle, int32_t handle2, int32_t dataLength, int32_t dataOffset,
                  int16_t* stateWord, char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
                  int32_t volume) override;
    int32_t AStart(int32_t limit) override;
    int32_t APos(int32_t limit) override;
    int32_t AStop() override;
    int32_t RTimer() override;
    int32_t DPlayUpdate() override;
    int32_t AGetTime(int32_t voice) override;
    int32_t AMitte(int32_t track, int32_t pan) override;
    int32_t RWaveParam(int32_t id, int32_t value) override;
    int32_t ASetPitch(int32_t offset) override;
    int32_t ASetFader(int32_t first, int32_t level) override;
    int32_t ADSoff() override;
    int32_t ARecStop() override;
    intptr_t REffekt(std::string_view word, intptr_t value) override;
    int32_t RDrum(std::string_view word, intptr_t value, int32_t index) override;
    int32_t RpDrum(std::string_view word, void* address, int32_t index) override;
    int32_t AGetString(char* buffer, int32_t which) override;
    int32_t RWavToTemp(const std::string& srcName, const std::string& dstName, int32_t pad, int32_t handle,
                       int32_t offset, int32_t length, int32_t mode) override;
    int32_t DPlayFile(const std::string& fileName, int32_t mode, int32_t voice) override;
    int32_t DPlayFileClose(int32_t voice) override;
    int32_t ARecPegel(int32_t which) override;
    int32_t ARecInput(int32_t value) override;
    int32_t ALautSet(int32_t volume) override;
    // ARecPegel(1) and ARecPegel(0); RDrum("GetAnzeige").
    int32_t recordPeak = 0, playerPeak = 0, padLevel = 0;
    int32_t DPlayFileCheck(int32_t voice) override;
    int32_t RWaveLaden(const std::string& fileName, int32_t mode, int32_t handle, int32_t offset,
                       int32_t length) override;
    // Direct voices still playing (DPlayFileCheck answers 1 for them) and per-voice times
    // (AGetTime of a voice not listed answers agetTime).
    std::map<int32_t, bool> voicePlaying;
    // Read by AGetTime; voices missing here fall back to agetTime.
    std::map<int32_t, int32_t> voiceTime;

    // The drum machine as the words left it.
    struct PadVoice {
        // One pad's values as the last pad word set them; each starts at 0.
        intptr_t speaker = 0, pitch = 0, reverse = 0, volume = 0;
    };
    // Filled by the RDrum words; matrix is set by RpDrum("Adrum").
    struct DrumState {
        bool running = false, preloaded = false, preview = false, metronome = false;
        intptr_t mute = 0, loop = 0, firstBar = 0, loopLeft = 0, startBar = 0, busVolume = 0, pan = 0;
        void* matrix = nullptr;
        // Indexed by the RDrum pad index, which must be 0..15 to take effect.
        std::array<PadVoice, 16> pads{};
    } drums;
    // Temp names by index (AGetString); unset indices read "c:\temp\zul32p<n>.tmp".
    std::map<int32_t, std::string> tempNames;
    // The conversion: by default a copy of the source file (no container); the result of
    // each call is convertResult.
    std::function<int32_t(const std::string& src, const std::string& dst, int32_t pad, int32_t handle, int32_t offset,
                          int32_t length)>
        convert;
    // When nonzero and no convert hook is set, every conversion answers this without copying.
    int32_t convertResult = 0;

    // Each APlay appends one event, including the fields the equality check ignores.
    std::vector<PlayEvent> events;
    std::vector<int32_t> aposValues;
    // Answers of AStop, ARecStop, RTimer and the default answer of AGetTime.
    int32_t astopResult = 0, recStopStatus = 0, rtimerStatus = 0, agetTime = 0;
    // Atomic so a test thread can change them while the code under test reads them through
    // REffekt.
    std::atomic<intptr_t> playStatus{0}, playDone{0x7fffffff}, ringAddress{0x100000};
    // Set by REffekt("SetPlayTime") and read back by "GetPlayTime".
    intptr_t playTime = 0;
    // Stays -1 until the first SetPlayTime.
    intptr_t lastPlayTime = -1;
    // Incremented by each RTimer call.
    int32_t rtimerCalls = 0;
    void* loopTable = nullptr;  // the loop table's address as last handed over ("Ldrum")
    // Optional: each APlay may rewrite the name buffer (as an engine may).
    std::function<void(char*)> writeName;

  private:
    // Guards only the log entry; the fields are changed outside the lock.
    void rec(std::string z);
    CallLog* a_;
    std::mutex m_;
};

// Output stage fake: logs control calls, collects buffers, rates and export values, and fires its
// buffer-finished handlers on demand.
class Endstufe : public EndstufePort {
  public:
    // Without a log the lists still fill, but no line is recorded.
    explicit Endstufe(CallLog* a = nullptr) : a_(a) {}
    void SetPlaybackBufferlen(int32_t frames) override;
    void PlaybackStart() override;
    void PlaybackStop() override;
    void SetPlaybackRate(int32_t hz) override;
    int32_t GetPlayTime() override;
    void AddPlaybackBuffer(intptr_t address) override;
    void AddPlaybackNull() override;  // recorded as address 0
    void ExportFileNext(intptr_t address, int32_t values) override;
    void AktualizePeeks() override;
    int32_t GetPeekLeft() override { return peekLeft; }
    int32_t GetPeekRight() override { return peekRight; }
    // Handlers run when fireOnWorker notifies, never on their own.
    kit::Subscription onBufferFinished(std::function<void()> handler) override;
    int32_t ExportFileStart(const std::string& path, bool header) override;
    int32_t GetExportError() override { return exportError; }
    intptr_t GetAnimatorBuffer() override { return animatorBuffer; }
    int32_t GetAnimatorBufferLen() override { return animatorBufferLen; }

    // Fires the handler n times on a thread of its own and waits for it.
    void fireOnWorker(int n);

    // Answered by GetPlayTime.
    std::atomic<int32_t> playTimeNow{0};
    // Answered by GetPeekLeft and GetPeekRight; AktualizePeeks does not change them.
    int32_t peekLeft = 0, peekRight = 0;
    // Every rate set, in order, including repeats.
    std::vector<int32_t> rates;
    // The values argument of each ExportFileNext, in order.
    std::vector<int32_t> exportValues;
    int32_t exportStarts = 1;  // what ExportFileStart answers
    // Answered by GetExportError, set by the test.
    int32_t exportError = 0;
    intptr_t animatorBuffer = 0;
    int32_t animatorBufferLen = 0;
    std::vector<intptr_t> puffer() const;  // AddPlaybackBuffer addresses, in order
    // The booster: "SetStereoWide(500)", "EnableCompressor(1)", "SetEqualizerGain(0,0.75)".
    void booster(int32_t id, int32_t value) override;
    void SetEqualizerGain(int32_t band, double gain) override;

  private:
    void rec(std::string z);
    CallLog* a_;
    // Mutable so the const puffer can lock it.
    mutable std::mutex m_;
    // Addresses from AddPlaybackBuffer, with 0 for each AddPlaybackNull.
    std::vector<intptr_t> buffer_;
    // Notified by fireOnWorker; watch returns the subscription handed to the caller.
    kit::Observers<> finished_;
};

// Visualiser fake: logs only SetSongInfo, collecting play times in a list.
class Visualiser : public VisualiserPort {
  public:
    explicit Visualiser(CallLog* a = nullptr) : a_(a) {}
    // Answers isActive, false unless the test sets it.
    bool active() override { return isActive; }
    void SetSongInfo(const std::string& baseName) override;
    void SetPlayTime(int32_t ms) override;
    bool isActive = false;
    // Each SetPlayTime value, in call order.
    std::vector<int32_t> timeList;

  private:
    CallLog* a_;
};

// Effect rack and player control fake. Lines start with "fx.", and the values set are kept in
// public fields.
class EffectStudio : public EffectStudioPort {
  public:
    explicit EffectStudio(CallLog* a = nullptr) : a_(a) {}
    // Writes its line directly; the result matches rec's "fx." prefix.
    void PlaybackStop() override {
        playing = false;
        if (a_) a_->enter("fx.PlaybackStop");
    }
    // This line uses a space before the number, not parentheses.
    void SetBarSamples(int32_t samples) override {
        if (a_) a_->enter("fx.SetBarSamples " + std::to_string(samples));
    }
    // Records "fx.RenderFile <source> <dest>" and answers renderWrites.
    bool RenderFile(const std::string& source, const std::string& dest, bool, int32_t) override {
        rec("RenderFile " + source + " " + dest);
        return renderWrites;
    }
    // What RenderFile answers; no file is written either way.
    bool renderWrites = true;
    // The rack's members: "fx.SetReverbType(3)", "fx.EnableEcho(1)", "fx.SetEqualizerGain(0,0.5)".
    void effect(Effect member, int32_t value) override;
    void SetEqualizerGain(int32_t band, double gain) override;
    void SetEchoTimeTakt(int32_t bpm, int32_t d) override;
    // The player members record "fx.<Member> <args>"; the fake keeps what they set.
    void ClearFXBuffer() override { rec("ClearFXBuffer"); }
    void LoadPattern(const std::string& f) override {
        pattern = f;
        rec("LoadPattern " + f);
    }
    void OpenFile(const std::string& f) override {
        openFile = f;
        rec("OpenFile " + f);
    }
    void SetPitchTone(int32_t t) override {
        pitch = t;
        rec("SetPitchTone " + std::to_string(t));
    }
    void SetMasterVolume(int32_t v) override {
        masterVolume = v;
        rec("SetMasterVolume " + std::to_string(v));
    }
    void PlaybackStart() override {
        playing = true;
        rec("PlaybackStart");
    }
    void PlaybackLoop(bool l) override {
        looping = l;
        rec(std::string("PlaybackLoop ") + (l ? "1" : "0"));
    }
    void PlaybackVolume(int32_t v) override {
        playbackVolume = v;
        rec("PlaybackVolume " + std::to_string(v));
    }
    int32_t PlaybackPosition() override { return position; }
    void PlaybackPrepareRestart(bool p) override { rec(std::string("PlaybackPrepareRestart ") + (p ? "1" : "0")); }
    void PlaybackPrepareStop() override { rec("PlaybackPrepareStop"); }
    // blockSize is 0 whenever fractional mode is off, though the line still carries the block.
    void SetFractionalMode(bool on, int32_t block) override {
        blockSize = on ? block : 0;
        rec(std::string("SetFractionalMode ") + (on ? "1 " : "0 ") + std::to_string(block));
    }
    void RecordPlay(const std::string& f) override {
        recordFile = f;
        rec("RecordPlay " + f);
    }
    // The member value is counted from 1 into kMemberNames, so a value outside the table makes at
    // throw. Each argument is formatted with %g, e.g. {0.5, 3} appends " 0.5 3". The answer is
    // always true.
    bool effectCall(ctl::dspkern::Dispatch member, std::initializer_list<double> args) override {
        std::string line(ctl::dspkern::kMemberNames.at(static_cast<size_t>(member - 1)));
        for (double a : args) {
            char b[32];
            std::snprintf(b, sizeof b, " %g", a);
            line += b;
        }
        rec(line);
        return true;
    }
    // Handlers are called only through endBlock.
    kit::Subscription onBlockEnd(std::function<void(int32_t)> h) override { return blockEnd.watch(std::move(h)); }
    // What the control's worker does at each block end: the handlers run, then the next block.
    void endBlock(int32_t block) { blockEnd.notify(block); }

    std::string pattern, openFile, recordFile;
    // Volumes and position read -1 until set; the position is only set by the test.
    int32_t pitch = 0, masterVolume = -1, playbackVolume = -1, blockSize = 0, position = -1;
    // Looping is true until PlaybackLoop(false).
    bool playing = false, looping = true;
    kit::Observers<int32_t> blockEnd;

  private:
    void rec(const std::string& line) {
        if (a_) a_->enter("fx." + line);
    }
    CallLog* a_;
};

// Song page fake: logs its calls and answers lengths, imports and placements from hooks and
// fields.
class SongPage : public SongPort {
  public:
    explicit SongPage(CallLog* a = nullptr) : a_(a) {}
    void StopUndExport(std::string_view mode) override;
    int32_t DateiLaenge(const std::string& path) override;
    int32_t SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                              int16_t gruppe) override;
    int32_t PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) override;
    void rebuildSampleList() override { rec("SampleListeNeu"); }
    int32_t leftBar() override { return leftBarNow; }
    int32_t visibleBarCount() override { return visibleBars; }
    int32_t trackOffset() override { return trackOffsetNow; }
    void setLeftBar(int32_t takt) override;
    void arrangerNew() override { rec("arrangerNew"); }
    void redBarShown(int32_t alt, int32_t neu) override;

    std::function<void(std::string_view)> onStop;  // e.g. the player's stopAndExportCore
    // Answers DateiLaenge; without it every length is -1.
    std::function<int32_t(const std::string&)> len;
    // Answers PlatzierungEinfuegen after the call is recorded; without it the answer is 0.
    std::function<int32_t(int32_t, int32_t, int32_t)> insert;
    // Returned by every SampleImportieren call.
    int32_t importResult = 10200;
    int32_t leftBarNow = 0, visibleBars = 22, trackOffsetNow = 0;  // the arranger view as the fake shows it

  private:
    void rec(std::string z) {
        if (a_) a_->enter(std::move(z));
    }
    CallLog* a_;
};

// Surface fake: element states in a map, page bits in seiten, and switches for the noisier lines.
class Surface : public SurfacePort {
  public:
    explicit Surface(CallLog* a = nullptr) : a_(a) {}
    int16_t elementState(int32_t onr) override;
    void setElementNow(int32_t onr, int16_t zustand) override;
    // True when the page's bit is set in seiten, which holds only the Main page by default.
    bool pageActive(core::PageBit page) override { return (seiten & core::pageBitNumber(page)) != 0; }
    void Textanzeige(std::string_view fieldText, std::string_view text) override;
    void ZeigeVU(core::VuPicture picture, double wert) override;
    core::Answer MeldungsBox(core::TextSlot prompt, uint32_t kind, core::TextSlot title) override;
    void hourglass(bool an) override;
    void pauses(int32_t ms) override;
    void log(std::string_view rowIndex) override;

    // Element states by number, written by setElementNow and read by elementState.
    std::map<int32_t, int16_t> elements;
    int32_t seiten = core::pageBitNumber(core::PageBit::Main);
    // Number of MeldungsBox calls so far.
    int messageLog = 0;
    // VU lines are off by default; log and Sleep lines are on.
    bool recordVu = false, recordLog = true, recordSleep = true;

  private:
    void rec(std::string z) {
        if (a_) a_->enter(std::move(z));
    }
    CallLog* a_;
};

// The neighbouring routines: each call is recorded under its routine's name.
class Routines : public DrumPort,
                 public EffectRackPort,
                 public VisualiserRecordingPort,
                 public ToolHostPort,
                 public WidgetPort {
  public:
    // Each routine records its name and does nothing else.
    explicit Routines(CallLog* a = nullptr) : a_(a) {}
    void DrumStop() override { rec("DrumStop"); }
    void DrumPreload() override { rec("DrumPreload"); }
    void DrumPlay() override { rec("DrumPlay"); }
    void DrumRec() override { rec("DrumRec"); }
    void Effektstop() override { rec("Effektstop"); }
    // Recorded as "fx off", not under its member name.
    void fxOff() override { rec("fx off"); }
    void AnimatorAufnahmeStart() override { rec("AnimatorAufnahmeStart"); }
    void AnimatorAufnahmeStop() override { rec("AnimatorAufnahmeStop"); }
    bool scratchActive() override { return scratchOn; }
    void StopVocoderPlay() override { rec("StopVocoderPlay"); }
    void PlayAnzeige(bool aktiv) override { rec(aktiv ? "PlayAnzeige(1)" : "PlayAnzeige(0)"); }
    void ScratchMainLoop() override { rec("ScratchMainLoop"); }
    void ReglerClose() override { rec("ReglerClose"); }
    void SEClose() override { rec("SEClose"); }

    // Answered by scratchActive.
    bool scratchOn = false;

  private:
    void rec(const char* name) {
        if (a_) a_->enter(name);
    }
    CallLog* a_;
};

// The drum pages' widgets: a 16 x 16 LED matrix (one mask per column), the sliders, knobs
// and texts as last set, and element rectangles by number.
class DrumWidgets : public DrumWidgetPort {
  public:
    // MatrixSetLeds and MatrixDrawRotToGruen log; the sliders, knobs and texts only store.
    explicit DrumWidgets(CallLog* a = nullptr) : a_(a) {}
    // Returns the current masks, including LEDs lit by light.
    std::array<int16_t, 16> MatrixGetLeds() override { return leds; }
    void MatrixSetLeds(const std::array<int16_t, 16>& columns) override;
    void MatrixDrawRotToGruen(int32_t column) override;
    void setSlider(int32_t onr, int32_t value) override { sliders[onr] = value; }
    // Stored as (state, position).
    void setKnob(int32_t onr, int32_t state, int32_t position) override { knobs[onr] = {state, position}; }
    void setPanKnob(int32_t index, double value) override { panKnobs[index] = value; }
    void showText(std::string_view field, int32_t slot, std::string_view text) override;
    bool elementHolds(int32_t onr, int32_t x, int32_t y) override;

    // Lights LED (column, step) of the matrix.
    void light(int column, int step) { leds[size_t(column)] = int16_t(uint16_t(leds[size_t(column)]) | (1u << step)); }

    // One 16-bit mask per column; bit n is step n.
    std::array<int16_t, 16> leds{};
    std::map<int32_t, int32_t> sliders;
    std::map<int32_t, std::pair<int32_t, int32_t>> knobs;
    std::map<int32_t, double> panKnobs;
    std::map<std::string, std::string> texts;  // "field/slot" -> text
    // Used only by elementHolds, as left/top/width/height.
    struct Rect {
        int32_t left, top, width, height;
    };
    // Elements missing here hold no point.
    std::map<int32_t, Rect> rects;

  private:
    CallLog* a_;
};

// The arranger view the cursor follows: a geometry, a total bar count and the redraws.
class CursorView : public CursorViewPort {
  public:
    // The geometry, bar count and column are fields the test sets; the drawing calls are logged.
    explicit CursorView(CallLog* a = nullptr) : a_(a) {}
    CursorGeometry geometry() override { return geo; }
    int32_t totalBars() override { return total; }
    int32_t cursorColumn() override { return column; }
    void setCursorColumn(int32_t c) override { column = c; }
    void HPositionBegrenzen() override { rec("HPositionBegrenzen"); }
    void ZSpuren() override { rec("ZSpuren"); }
    void TaktNummerZeichnen(int32_t c, bool normal) override {
        rec("TaktNummerZeichnen(" + std::to_string(c) + "," + (normal ? "1" : "0") + ")");
    }
    void TaktNeu() override { rec("TaktNeu"); }
    void RecZeichne(int32_t x, int32_t row) override {
        rec("RecZeichne(" + std::to_string(x) + "," + std::to_string(row) + ")");
    }

    // Default geometry, replaceable by the test.
    CursorGeometry geo{100, 50, 20, 16, 32, 400};
    // column stays -1 until setCursorColumn.
    int32_t total = 999, column = -1;

  private:
    void rec(std::string z) {
        if (a_) a_->enter(std::move(z));
    }
    CallLog* a_;
};

// The window's screen: columns drawn and restored, meters drawn, rectangles invalidated.
class Screen : public CursorScreenPort {
  public:
    // Column, restore, invalidate and meter calls are logged; existing elements come from a set.
    explicit Screen(CallLog* a = nullptr) : a_(a) {}
    void drawColumn(int32_t x, int32_t top, int32_t height) override {
        rec("column(" + std::to_string(x) + "," + std::to_string(top) + "," + std::to_string(height) + ")");
    }
    void restoreColumn(int32_t x, int32_t top, int32_t height) override {
        rec("restore(" + std::to_string(x) + "," + std::to_string(top) + "," + std::to_string(height) + ")");
    }
    // Only elements listed in existing report true.
    bool elementExists(int32_t onr) override { return existing.count(onr) != 0; }
    void invalidateElement(int32_t onr) override { rec("invalidate(" + std::to_string(onr) + ")"); }
    // Keeps the last level per element besides logging it.
    void volBarDraw(int32_t onr, int32_t level) override {
        bars[onr] = level;
        rec("GFX_VolBarDraw(" + std::to_string(onr) + "," + std::to_string(level) + ")");
    }

    std::set<int32_t> existing{1049, 1104, 1252};
    // The last level drawn for each element.
    std::map<int32_t, int32_t> bars;

  private:
    void rec(std::string z) {
        if (a_) a_->enter(std::move(z));
    }
    CallLog* a_;
};

// The slider widgets: values by handle, handle to object, states, texts and rectangles.
class SliderWidgets : public SliderWidgetPort {
  public:
    // Slider state is kept in maps; only showText is logged.
    explicit SliderWidgets(CallLog* a = nullptr) : a_(a) {}
    // An unknown handle maps to object 0.
    int32_t sliderObject(int32_t handle) override {
        auto it = objects.find(handle);
        return it == objects.end() ? 0 : it->second;
    }
    // Uses operator[], so an unknown handle is inserted with 0 and reads 0.
    int32_t ReglerGetWert(int32_t handle) override { return values[handle]; }
    // A slider value is also written as the element's state.
    void setSlider(int32_t onr, int32_t value) override {
        sliders[onr] = value;
        states[onr] = value;
    }
    void setElementState(int32_t onr, int32_t value) override { states[onr] = value; }
    void showText(std::string_view field, int32_t slot, std::string_view text) override {
        texts[std::string(field) + "/" + std::to_string(slot)] = std::string(text);
        if (a_) a_->enter("Text(" + std::string(field) + "," + std::to_string(slot) + "," + std::string(text) + ")");
    }
    // Answers the slot number in angle brackets, e.g. 3 gives "<3>".
    std::string textSlot(int32_t slot) override { return "<" + std::to_string(slot) + ">"; }
    // Derived from the number as {onr, onr + 1, 10, 10}, so each element gets a distinct
    // rectangle.
    Rect elementRect(int32_t onr) override { return {onr, onr + 1, 10, 10}; }
    // folder plus name plus "g.", e.g. "knob" gives "c:\pics\knobg." with the default folder.
    std::string stripPath(std::string_view name) override { return folder + std::string(name) + "g."; }

    // A slider handle for object onr at value v.
    void slide(int32_t handle, int32_t onr, int32_t v) {
        // Sets both maps, so sliderObject and ReglerGetWert answer for this handle.
        objects[handle] = onr;
        values[handle] = v;
    }
    // objects and values are scripted through slide; sliders and states are written by the port
    // calls.
    std::map<int32_t, int32_t> objects, values, sliders, states;
    std::map<std::string, std::string> texts;
    std::string folder = "c:\\pics\\";

  private:
    CallLog* a_;
};

// The knob array and its two strip controls.
class PanKnobs : public PanKnobPort {
  public:
    // Subscripting knobs creates knob 0, so exists(0) is true from the start and create(0) answers
    // false.
    explicit PanKnobs(CallLog* a = nullptr) : a_(a) { knobs[0]; }
    // One knob's stored settings, as the port calls left them.
    struct Knob {
        double value = 0;
        bool visible = false;
        int32_t left = 0, top = 0, width = 0, height = 0;
        int32_t stripWidth = 0, stripHeight = 0, count = 0, rowsBottomUp = -1, bytesPerPixel = 0;
        intptr_t pixels = 0;
        // Records 1 for setValue, 3 for setFormat and 5 for setStrip; place and setVisible add
        // nothing.
        std::vector<int> members;  // dispids in call order
    };
    // Logs every attempt. emplace answers false for an existing index and leaves that knob
    // unchanged.
    bool create(int32_t index) override {
        rec("create(" + std::to_string(index) + ")");
        return knobs.emplace(index, Knob{}).second;
    }
    bool exists(int32_t index) override { return knobs.count(index) != 0; }
    // The setters do nothing for an index that was never created.
    void setValue(int32_t index, double value) override {
        if (auto* k = find(index)) {
            k->value = value;
            k->members.push_back(1);
        }
    }
    void setFormat(int32_t index, int32_t rowsBottomUp, int32_t bytesPerPixel) override {
        if (auto* k = find(index)) {
            k->rowsBottomUp = rowsBottomUp;
            k->bytesPerPixel = bytesPerPixel;
            k->members.push_back(3);
        }
    }
    void setStrip(int32_t index, int32_t width, int32_t height, int32_t count, intptr_t pixels) override {
        if (auto* k = find(index)) {
            k->stripWidth = width;
            k->stripHeight = height;
            k->count = count;
            k->pixels = pixels;
            k->members.push_back(5);
        }
    }
    void place(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height) override {
        // Rebuilds the knob with only the rectangle changed; every other field, members included,
        // is carried over.
        if (auto* k = find(index)) *k = Knob{k->value, k->visible, left, top, width, height, k->stripWidth,
                                            k->stripHeight, k->count, k->rowsBottomUp, k->bytesPerPixel, k->pixels,
                                            k->members};
    }
    void setVisible(int32_t index, bool on) override {
        if (auto* k = find(index)) k->visible = on;
    }
    bool visible(int32_t index) override {
        auto* k = find(index);
        return k && k->visible;
    }
    // Logs the load and always answers true; strips does not change.
    bool LoadBitmap(int which, const std::string& fileName, int32_t frames) override {
        rec("LoadBitmap(" + std::to_string(which) + "," + fileName + "," + std::to_string(frames) + ")");
        return true;
    }
    // which & 1 picks one of the two strips, e.g. 3 gives strips[1] and -2 gives strips[0].
    Strip strip(int which) override { return strips[size_t(which & 1)]; }

    std::map<int32_t, Knob> knobs;
    // Default strips, replaceable by the test.
    std::array<Strip, 2> strips{Strip{32, 32, 1, 3, 0x1000}, Strip{40, 40, 0, 4, 0x2000}};

  private:
    // Looks a knob up without creating it; null for an unknown index.
    Knob* find(int32_t index) {
        auto it = knobs.find(index);
        return it == knobs.end() ? nullptr : &it->second;
    }
    void rec(std::string z) {
        if (a_) a_->enter(std::move(z));
    }
    CallLog* a_;
};

// The routines a slider reaches in other features.
class SliderRoutines : public SliderRoutinesPort {
  public:
    // Counts, scroll targets and mix parameters are fields; the calls are logged.
    explicit SliderRoutines(CallLog* a = nullptr) : a_(a) {}
    int32_t sampleListLines() override { return listLines; }
    void listScrollTarget(int32_t position) override { rec("listScroll(" + std::to_string(position) + ")"); }
    int32_t totalBars() override { return total; }
    void arrangerScrollTarget(int32_t bar) override { rec("arrangerScroll(" + std::to_string(bar) + ")"); }
    void setTrackOffset(int32_t offset) override {
        rec("trackOffset(" + std::to_string(offset) + ")");
        if (onTrackOffset) onTrackOffset(offset);
    }
    // Takes only the handle equal to quickSlider; with the default -1, typical handles are refused
    // and nothing is logged.
    bool quickSliderTakes(int32_t handle, int32_t value) override {
        if (handle != quickSlider) return false;
        rec("SESetVolume(" + std::to_string(value) + ")");
        return true;
    }
    void EffektEinstellen(int32_t onr) override { rec("EffektEinstellen(" + std::to_string(onr) + ")"); }
    void BoostEinstellen(std::string_view onr) override { rec("BoostEinstellen(" + std::string(onr) + ")"); }
    void DrumNeuberechnung2() override { rec("DrumNeuberechnung2"); }
    // Delegates to the plugged SliderPlugs and logs nothing itself.
    bool pluggedSliderTakes(int32_t onr, int32_t value) override { return plugged.take(onr, value); }
    bool stretchPlaying() override { return stretching; }
    void StretchPlay(std::string_view mode) override { rec("StretchPlay(" + std::string(mode) + ")"); }
    void SetPitchSpeed(int32_t permille) override { rec("SetPitchSpeed(" + std::to_string(permille) + ")"); }
    void TriggerMaus(int32_t ms) override { rec("TriggerMaus(" + std::to_string(ms) + ")"); }
    bool sampleEditPending() override { return editPending; }
    // A missing key answers an empty string.
    std::string mixParameter(std::string_view key) override {
        auto it = parameters.find(std::string(key));
        return it == parameters.end() ? std::string() : it->second;
    }

    // listLines and total are answered directly; quickSlider picks the handle quickSliderTakes
    // accepts.
    int32_t listLines = 40, total = 999, quickSlider = -1;
    bool stretching = false, editPending = false;
    SliderPlugs plugged;
    std::map<std::string, std::string> parameters;
    // Called after the trackOffset line is logged, if set.
    std::function<void(int32_t)> onTrackOffset;

  private:
    void rec(std::string z) {
        if (a_) a_->enter(std::move(z));
    }
    CallLog* a_;
};

// The play cursor of a player whose cursor the test does not watch: it draws on no recording.
struct UnwatchedCursor {
    // Built without a log, so nothing these three do is recorded.
    CursorView view;
    Screen screen;
    SliderWidgets widgets;
    // Built from this struct's own three members.
    CursorNeighbours neighbours() { return {view, screen, widgets}; }
};

// All fakes together on one recording.
struct AllCalls {
    // Declared first, so it is constructed before the fakes below that take its address.
    CallLog callLog;
    Engine engine{&callLog};
    Endstufe endstufe{&callLog};
    Visualiser visualiser{&callLog};
    EffectStudio effectStudio{&callLog};
    SongPage songPage{&callLog};
    Surface ui{&callLog};
    Routines routines{&callLog};
    DrumWidgets drumWidgets{&callLog};
    CursorView cursorView{&callLog};
    Screen screen{&callLog};
    SliderWidgets sliderWidgets{&callLog};
    PanKnobs panKnobs{&callLog};
    SliderRoutines sliderRoutines{&callLog};
    // Has no log of its own, so its calls never reach callLog.
    UnwatchedCursor unwatchedCursor;
};

// The main window's keyboard, pointer, clock and direct drawing: pad keys and virtual keys
// scripted by the test, a settable clock, element rectangles by number; drawing recorded.
class Desk : public DeskPort {
  public:
    // Keys, pointer, clock and rectangles are scripted fields; the drawing calls and messages are
    // logged.
    explicit Desk(CallLog* a = nullptr) : a_(a) {}
    bool padKeyDown(std::string_view name) override;
    // The count check keeps unknown keys from being inserted; they read 0.
    int16_t keyState(int vk) override { return keys.count(vk) ? keys[vk] : int16_t(0); }
    bool minimised() override { return isMinimised; }
    void minimise() override;
    WindowPoint mousePosition() override { return mouse; }
    void setMousePosition(WindowPoint p) override;
    bool leftButtonDown() override { return leftDown; }
    int64_t nowMs() override { return now; }
    // An unknown element answers a default-constructed rectangle, without inserting it.
    ElementRect elementRect(int32_t onr) override { return rects.count(onr) ? rects[onr] : ElementRect{}; }
    ArrangerGeometry arranger() override { return geometry; }
    void drawLook(int32_t onr, bool active) override;
    void matrixHighlight(int32_t column, bool on) override;
    void recordingBarPiece(int32_t sourceColumn, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void invalidate(const ElementRect& r) override;
    // Answers "T" followed by the slot, e.g. 5 gives "T5".
    std::string numberedText(int32_t slot) override {
        std::string text = "T";
        text += std::to_string(slot);
        return text;
    }
    void message(const std::string& prompt, int32_t buttons, const std::string& title) override;

    // Pad keys held (by name); a name in `pressedOnce` reports once, then is cleared.
    std::map<std::string, bool> held;
    // Set by the test; padKeyDown clears an entry after reporting it once.
    std::map<std::string, bool> pressedOnce;
    // Virtual key states by code, answered by keyState.
    std::map<int, int16_t> keys;
    bool isMinimised = false, leftDown = false;
    WindowPoint mouse;
    // Answered by nowMs; it moves only when the test changes it.
    int64_t now = 0;
    std::map<int32_t, ElementRect> rects;
    ArrangerGeometry geometry;

  private:
    void rec(std::string z) {
        if (a_) a_->enter(std::move(z));
    }
    CallLog* a_;
};

// The wave editor control: its clip is text, loaded from and saved to real files; each
// edit appends "|" + its name, Undo returns to the clip before the last edit. Calls are
// recorded as "ed.Cut", "ed.SaveMix(file)", "ed.LoadMix(file)".
class Editor : public EditorPort {
  public:
    // The clip changes with command and LoadMix and is written by SaveMix.
    explicit Editor(CallLog* a = nullptr) : a_(a) {}
    void command(int32_t dispid) override;
    void LoadMix(const std::string& file) override;
    bool SaveMix(const std::string& file) override;

    // Public, so a test can set or read the text directly.
    std::string clip;
    bool saveWrites = true;   // SaveMix writes the file
    bool saveReports = true;  // what SaveMix answers when it wrote

  private:
    // The clip before the last edit or load; it starts empty, so an Undo before either empties the
    // clip.
    std::string before_;
    CallLog* a_;
};

}  // namespace yx::playback::fake
