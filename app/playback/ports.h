// What the playback side asks of its neighbours: the audio engine, the output stage, the
// visualiser front, the effect studio, the library and arranger, the main window and the
// neighbouring routines (drums, effect rack, visualiser recording, tool hosts, widgets).
// Each port has a real adapter (ports_real.h) and a recording fake for tests (fakes.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "controls/dspkern/dspkern_dispatch.h"
#include "platform/kit/observers.h"

namespace yx::playback {

// The engine exports the sequencer, transport and feed call.
class EnginePort {
  public:
    virtual ~EnginePort() = default;
    virtual int32_t APlay(int32_t sampleId, int32_t handle, int32_t handle2, int32_t dataLength, int32_t dataOffset,
                          int16_t* stateWord, char* fileName, int32_t track, int32_t start, int32_t length,
                          int32_t skip, int32_t volume) = 0;
    virtual int32_t AStart(int32_t limit) = 0;
    virtual int32_t APos(int32_t limit) = 0;
    virtual int32_t AStop() = 0;
    virtual int32_t RTimer() = 0;
    virtual int32_t DPlayUpdate() = 0;
    virtual int32_t AGetTime(int32_t voice) = 0;
    virtual int32_t AMitte(int32_t track, int32_t pan) = 0;
    virtual int32_t RWaveParam(int32_t id, int32_t value) = 0;
    virtual int32_t ASetPitch(int32_t offset) = 0;
    virtual int32_t ASetFader(int32_t first, int32_t level) = 0;
    virtual int32_t ADSoff() = 0;
    virtual int32_t ARecStop() = 0;
    // Safe from any thread for the ring words GetPlayBuffer and GetPlayFertig.
    virtual intptr_t REffekt(std::string_view word, intptr_t value) = 0;
    virtual int32_t RDrum(std::string_view word, intptr_t value, int32_t index) = 0;
    virtual int32_t RpDrum(std::string_view word, void* address, int32_t index) = 0;
    // The drum side's exports: temp names, the pad conversion and the pad voices.
    // AGetString copies a name, zero-terminated, into a buffer of at least 220 bytes.
    virtual int32_t AGetString(char* buffer, int32_t which) = 0;
    virtual int32_t RWavToTemp(const std::string& srcName, const std::string& dstName, int32_t pad, int32_t handle,
                               int32_t offset, int32_t length, int32_t mode) = 0;
    virtual int32_t DPlayFile(const std::string& fileName, int32_t mode, int32_t voice) = 0;
    virtual int32_t DPlayFileClose(int32_t voice) = 0;
    // The recorder and the devices: the last peak (1 recording, 0 the sample player; may be
    // negative), the recording input level, the master volume.
    virtual int32_t ARecPegel(int32_t which) = 0;
    virtual int32_t ARecInput(int32_t value) = 0;
    virtual int32_t ALautSet(int32_t volume) = 0;
    // 1 while direct voice `voice` has not played its whole file.
    virtual int32_t DPlayFileCheck(int32_t voice) = 0;
    // The single-sample player: converts and maps a sample (mode 123 replays the prepared
    // file); 1 on failure.
    virtual int32_t RWaveLaden(const std::string& fileName, int32_t mode, int32_t handle, int32_t offset,
                               int32_t length) = 0;
};

// The output stage control on its host form.
class EndstufePort {
  public:
    virtual ~EndstufePort() = default;
    virtual void SetPlaybackBufferlen(int32_t frames) = 0;
    virtual void PlaybackStart() = 0;
    virtual void PlaybackStop() = 0;
    // The playback rate in Hz (the song tempo's rate, core::outputRateOf).
    virtual void SetPlaybackRate(int32_t hz) = 0;
    virtual int32_t GetPlayTime() = 0;
    virtual void AddPlaybackBuffer(intptr_t address) = 0;  // called on the stage's worker thread
    virtual void AddPlaybackNull() = 0;  // a part of silence; on the stage's worker thread
    virtual void ExportFileNext(intptr_t address, int32_t values) = 0;
    virtual void AktualizePeeks() = 0;
    virtual int32_t GetPeekLeft() = 0;
    virtual int32_t GetPeekRight() = 0;
    // PlaybackBufferFinished, told on the stage's worker thread until the subscription goes.
    virtual kit::Subscription onBufferFinished(std::function<void()> handler) = 0;
    // The WAV export the ticks append to (with the 44-byte header when asked): 1 when it
    // opened; the error of the export so far (0 none); the animator ring of the visualiser.
    virtual int32_t ExportFileStart(const std::string& file, bool header) = 0;
    virtual int32_t GetExportError() = 0;
    virtual intptr_t GetAnimatorBuffer() = 0;
    virtual int32_t GetAnimatorBufferLen() = 0;
    // The booster's members (dispatch ids 1 and 3..8): a switch (true/false) or a permille
    // value, and an equaliser band's gain (0..1, 0.5 flat).
    virtual void booster(int32_t id, int32_t value) = 0;
    virtual void SetEqualizerGain(int32_t band, double gain) = 0;
};

class VisualiserPort {
  public:
    virtual ~VisualiserPort() = default;
    virtual bool active() = 0;
    virtual void SetSongInfo(const std::string& baseName) = 0;
    virtual void SetPlayTime(int32_t ms) = 0;
};

// The effect studio control the effect page and the Hyper player host; the song player
// stops it, and the program tells it the length of an empty bar.
class EffectStudioPort {
  public:
    virtual ~EffectStudioPort() = default;
    virtual void PlaybackStop() = 0;
    // The bar the control's ApendEmpty appends, in mono samples: TaktBytes / 4.
    virtual void SetBarSamples(int32_t samples) = 0;
    // Renders the raw mono source through the effects into dest (with the 44-byte header
    // when asked), emptyBars empty bars appended for the tail; false when nothing was written.
    virtual bool RenderFile(const std::string& source, const std::string& dest, bool header, int32_t emptyBars) = 0;

    // The effect rack's members: a switch (true/false) or a whole-number parameter by the
    // control's dispatch id, an equaliser band's gain (0..1, 0.5 flat) and the echo time as
    // a 1/d part of a bar at bpm.
    enum class Effect : int32_t {
        EnableEqualizer = 1, EnableOverdrive = 3, SetOverdriveFilter = 4, SetOverdriveDrive = 5, EnableEcho = 6,
        SetEchoType = 7, SetEchoFeedback = 10, SetEchoVolume = 11, EnableReverb = 12, SetReverbPredelay = 13,
        SetReverbTime = 14, SetReverbVolume = 15, EnableMidsweep = 16, SetMidsweepSpeed = 17, SetChorusSpeed = 18,
        SetChorusVolume = 19, EnableChorus = 21, SetMidsweepDepth = 22, SetMidsweepResonance = 23,
        SetMasterVolume = 25, SetPitch = 31, SetReverbType = 40
    };
    virtual void effect(Effect member, int32_t value) = 0;
    virtual void SetEqualizerGain(int32_t band, double gain) = 0;
    virtual void SetEchoTimeTakt(int32_t bpm, int32_t d) = 0;
    // The player members the Hyper host drives.
    virtual void ClearFXBuffer() = 0;
    virtual void LoadPattern(const std::string& file) = 0;
    virtual void OpenFile(const std::string& file) = 0;
    virtual void SetPitchTone(int32_t halftone) = 0;
    virtual void SetMasterVolume(int32_t promille) = 0;
    virtual void PlaybackStart() = 0;
    virtual void PlaybackLoop(bool loop) = 0;
    virtual void PlaybackVolume(int32_t volume) = 0;
    // The playing position in samples; negative before the first block.
    virtual int32_t PlaybackPosition() = 0;
    virtual void PlaybackPrepareRestart(bool prepare) = 0;
    virtual void PlaybackPrepareStop() = 0;
    virtual void SetFractionalMode(bool on, int32_t blockSize) = 0;
    virtual void RecordPlay(const std::string& file) = 0;
    // An effect member by the control's dispatch id with up to two whole-number or fractional
    // arguments (EnableEcho, SetEchoType, SetEqualizerGain, ...); false when the call failed.
    virtual bool effectCall(ctl::dspkern::Dispatch member, std::initializer_list<double> args) = 0;
    // BlockEnd(lPosition), told on the user-interface thread while the control's worker holds
    // the next block for the answer, until the subscription goes.
    virtual kit::Subscription onBlockEnd(std::function<void(int32_t block)> handler) = 0;
};

// The song side's routines and the arranger view the transport moves.
class SongPort {
  public:
    virtual ~SongPort() = default;
    virtual void StopUndExport(std::string_view mode) = 0;
    virtual int32_t DateiLaenge(const std::string& path) = 0;
    virtual int32_t SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                                      int16_t gruppe) = 0;
    virtual int32_t PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) = 0;
    virtual void rebuildSampleList() = 0;  // SampleListeAufbauen(0), sorting(-1), SButt of the group
    // Arranger view.
    virtual int32_t leftBar() = 0;
    virtual int32_t visibleBarCount() = 0;
    virtual int32_t trackOffset() = 0;
    virtual void setLeftBar(int32_t takt) = 0;  // also the tick origin
    virtual void arrangerNew() = 0;                   // HPositionBegrenzen, AlleSpurenNeu, ZSpuren
    virtual void redBarShown(int32_t alt, int32_t neu) = 0;  // ruler numbers and bar LEDs
};

// The main window: its elements, displays and message box; sleeps go through here so tests
// run on no clock at all.
class SurfacePort {
  public:
    virtual ~SurfacePort() = default;
    virtual int16_t elementState(int32_t onr) = 0;
    virtual void setElementNow(int32_t onr, int16_t zustand) = 0;  // drawn at once
    virtual bool pageActive(core::PageBit page) = 0;
    virtual void Textanzeige(std::string_view fieldText, std::string_view text) = 0;
    virtual void ZeigeVU(core::VuPicture picture, double wert) = 0;
    virtual core::Answer MeldungsBox(core::TextSlot prompt, uint32_t kind, core::TextSlot title) = 0;
    virtual void hourglass(bool an) = 0;
    virtual void pauses(int32_t ms) = 0;
    virtual void log(std::string_view rowIndex) = 0;
};

// The neighbouring routines the transport calls, each through its own port.

// The drum machine.
class DrumPort {
  public:
    virtual ~DrumPort() = default;
    virtual void DrumStop() = 0;
    virtual void DrumPreload() = 0;
    virtual void DrumPlay() = 0;
    virtual void DrumRec() = 0;
};

// The effect rack of the effect page and its preview.
class EffectRackPort {
  public:
    virtual ~EffectRackPort() = default;
    virtual void Effektstop() = 0;
    // The tool command "fx off".
    virtual void fxOff() = 0;
};

// The visualiser's recording of a song.
class VisualiserRecordingPort {
  public:
    virtual ~VisualiserRecordingPort() = default;
    virtual void AnimatorAufnahmeStart() = 0;
    virtual void AnimatorAufnahmeStop() = 0;
};

// The take that records with the song, as the player's binding reaches it: the song starts
// and stops it while it is armed, and it names its files after the mix the program has when
// the player's parts are made. The feature that records it plugs it into the binding.
class SongTakeRecorder : public VisualiserRecordingPort {
  public:
    // Picks the take's record names from the current mix's name.
    virtual void chooseRecordNames() = 0;
};

// The tool modules' host windows (vocoder, scratch).
class ToolHostPort {
  public:
    virtual ~ToolHostPort() = default;
    virtual bool scratchActive() = 0;  // the scratch tool is on
    virtual void StopVocoderPlay() = 0;
    virtual void PlayAnzeige(bool aktiv) = 0;  // the scratch tool's play display on or off
    virtual void ScratchMainLoop() = 0;
};

// The main window's widget object: the quick slider and the sample edit view.
class WidgetPort {
  public:
    virtual ~WidgetPort() = default;
    virtual void ReglerClose() = 0;
    virtual void SEClose() = 0;
};

// The drum pages' widgets of the main window: the 16 x 16 LED matrix of the matrix page
// (one 16-bit step mask per pad column, bit s = sixteenth s), the pad page's sliders and
// knobs, the mixer's pan knobs and the numbered display fields.
class DrumWidgetPort {
  public:
    virtual ~DrumWidgetPort() = default;
    virtual std::array<int16_t, 16> MatrixGetLeds() = 0;
    virtual void MatrixSetLeds(const std::array<int16_t, 16>& columns) = 0;
    virtual void MatrixDrawRotToGruen(int32_t column) = 0;
    // A slider's value (ReglerSetWert and the element's state).
    virtual void setSlider(int32_t onr, int32_t value) = 0;
    // A knob slider: its state and its drawn position.
    virtual void setKnob(int32_t onr, int32_t state, int32_t position) = 0;
    // A pan knob of the mixer (Yxpc(index)), 0..1.
    virtual void setPanKnob(int32_t index, double value) = 0;
    // Textanzeige with a slot: "PadPitch", "PadNamen", "MatrixNamen".
    virtual void showText(std::string_view field, int32_t slot, std::string_view text) = 0;
    // Whether element onr's rectangle holds the point (x, y).
    virtual bool elementHolds(int32_t onr, int32_t x, int32_t y) = 0;
};

struct ElementRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// The arranger's geometry in window pixels.
struct ArrangerGeometry {
    int32_t originX = 0, trackTop = 0, rowPitch = 0, rowHeight = 0, barWidth = 128;
};

struct WindowPoint {
    int32_t x = 0, y = 0;
    bool operator==(const WindowPoint&) const = default;
};

// The main window's keyboard, pointer, clock and direct drawing as the pad keys, the
// recording bar, the previews and the housekeeping step use them.
class DeskPort {
  public:
    virtual ~DeskPort() = default;
    // A pad key by name ("0".."9", "E", ...): main or keypad key held, or pressed since the
    // previous query (the query clears that latch, shared by all callers).
    virtual bool padKeyDown(std::string_view name) = 0;
    // A virtual key's asynchronous key state.
    virtual int16_t keyState(int vk) = 0;
    virtual bool minimised() = 0;
    virtual void minimise() = 0;
    virtual WindowPoint mousePosition() = 0;  // window coordinates
    virtual void setMousePosition(WindowPoint p) = 0;
    virtual bool leftButtonDown() = 0;
    virtual int64_t nowMs() = 0;  // the process clock
    virtual ElementRect elementRect(int32_t onr) = 0;
    virtual ArrangerGeometry arranger() = 0;
    // An element drawn in its active or passive look without changing its state.
    virtual void drawLook(int32_t onr, bool active) = 0;
    // A matrix column (1..16) highlighted (true) or back to normal.
    virtual void matrixHighlight(int32_t column, bool on) = 0;
    // Copies a piece of the recording-bar picture (source column 1 or 2) into the window and
    // invalidates it.
    virtual void recordingBarPiece(int32_t sourceColumn, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void invalidate(const ElementRect& r) = 0;
    // A numbered language text, and a message box with a composed prompt.
    virtual std::string numberedText(int32_t slot) = 0;
    virtual void message(const std::string& prompt, int32_t buttons, const std::string& title) = 0;
};

}  // namespace yx::playback
