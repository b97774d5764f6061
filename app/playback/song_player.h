// The song player of the main window: the transport (start, stop, restart, start cursor),
// the sequencer that hands the arrangement to the engine five bars ahead of the play
// position, the output feed that moves the engine's ring parts to the output stage (or into
// a WAV export), and the position core of the play cursor (song position, loop passes,
// song end). Everything runs on the user-interface thread except BufferFinished, the output
// stage's PlaybackBufferFinished handler, which runs on the stage's worker thread.
#pragma once

#include <array>
#include <cassert>
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/playback/control_ports.h"
#include "app/playback/ports.h"
#include "app/playback/playback_services.h"
#include "app/song/song_model.h"
#include "platform/kit/currency.h"

namespace yx::playback {

using kit::Currency;

inline constexpr int kTableLength = 103;
inline constexpr int32_t kRingTeilBytes = 226800, kRingTeilBytesKolbo = 235200;
// How long (process clock) and how often the stage may ask for a part the engine has not
// rendered before it is given up (silence goes out in its place). The stage asks once a pass, and its passes
// come faster than its 20 ms when its device wakes it, so the asks alone are no measure.
inline constexpr int32_t kPartAskPatience = 100;
inline constexpr int64_t kPartPatienceMs = 2000;
// Render steps a pass of the export runs at most to complete the part it writes next (a step
// mixes one slice of one track).
inline constexpr int kExportRendersPerPass = 512;
// Parts a pass of the export writes at most (the engine's ring holds four).
inline constexpr int kExportPartsPerPass = 3;

struct PlayerNeighbours {
    EnginePort& engine;
    EndstufePort& endstufe;
    VisualiserPort& visualiser;
    EffectStudioPort& effectStudio;
    SongPort& songPage;
    SurfacePort& ui;
    DrumPort& drums;
    EffectRackPort& effectRack;
    VisualiserRecordingPort& visualiserRecording;
    ToolHostPort& toolHosts;
    WidgetPort& widgets;
};

// The song player's state. Only the player writes it; everyone else reads it through
// SongPlayer::state() and changes it through the player's commands.
struct TransportState {
    // Transport state.
    bool AufnahmeAktiv = false;  // a recording started by the record button runs
    bool ExportAktiv = false;  // a WAV export through the output stage runs (owned by the export)
    int32_t RotTakt = 0, SpielTakt = 0;
    int16_t LoopLinks = 0, LoopRechts = 0;
    bool LoopSchalter = false;
    int32_t TaktBytes = 302400;
    int32_t PitchWert = 6300;
    int32_t SongPegel = 1000, SongPegelStart = 1000;
    int32_t StartGrenze = 0;
    bool NeustartAnfrage = false, DrumNeustart = false, MausNachStart = false;
    int32_t ZeitAnzeigeSek = 0;
    int16_t AufnahmeSpur = 0;
    int32_t takeTrack = 0;  // a track recording's track, fixed when it starts (not the row)
    std::string AufnahmeDatei, AufnahmeName, AufnahmeName2;
    int32_t AufnahmeTakt = 0;
    bool DrumRunning = false, EffektPlayerLaeuft = false, EffektVorhoeren = false, HyperPlayerLaeuft = false;
    bool VocoderActive = false, AnimatorAufnahme = false;
    std::string AnimatorDatei = "-";
    int32_t EngineStatus = 0;      // last status word of RTimer

    // Sequencer state.
    std::vector<int32_t> GeplantBis;
    Currency StartBytes, BytesVersatz, DurchlaufTicks, EndeBytes, SpielPosition;
    int32_t RenderGrenze = 0;
    std::array<std::atomic<int32_t>, kTableLength> LoopTabelle{};  // read by the engine (acquire)
    std::array<int32_t, kTableLength> FadenTabelle{};
    int16_t LoopIndex = 1, FadenIndex = 0;
    bool SoloAktiv = false;

    // Feed state.
    bool FeedAktiv = false;
    std::atomic<int32_t> RingTeilBytes{kRingTeilBytes};  // set before PlaybackStart, read by the handler
    std::atomic<int32_t> RingTeilZaehler{0};
    int32_t AusgabeZeit = 0, AusgabeZeitVorher = 0, ZeitWechselZaehler = 0;
    int32_t ExportBytes = 0, ExportLaenge = 0;
    std::atomic<int32_t> Underruns{0};  // parts the stage asked for before the engine had rendered them
    std::atomic<int32_t> PartAsks{0};   // the handler's declined asks for the current part
    std::atomic<int64_t> PartFirstAskMs{0};  // the process clock at the first of them

    // Cursor state.
    bool SongEndeErreicht = false;
    int32_t TaktHundertstel = 3024;

    // Song position in bytes as the cursor core last computed it (for the cursor drawing).
    int32_t SongPositionBytes = 0;
    // The cursor line and the status field.
    int32_t FadenX = 0;            // x offset of the line as last drawn (0 = none)
    int32_t SpielTaktVorher = 0;   // SpielTakt of the previous call
    int64_t StatusHaltenBis = 0;   // clock time until which the status keeps another text (0 = none)
    int32_t ZeitAnzeigeTakt = -1;  // RotTakt when the status was last written
};

// The main window as the cursor line and the status field use it (cursor.cpp).
struct CursorNeighbours {
    CursorViewPort& view;
    CursorScreenPort& screen;
    SliderWidgetPort& widgets;
};

class SongPlayer;

// Tests reach the player's internal counters through this one door.
struct PlayerInternals {
    static TransportState& of(SongPlayer& player);
};

class SongPlayer : private TransportState {
  public:
    // cursor: the cursor line, the status field and the view following the song position.
    SongPlayer(song::SongContext& song, PlaybackState& zustand, PlayerNeighbours n, CursorNeighbours cursor);
    ~SongPlayer();
    // RingTeilZaehler: the ring parts fed to the output since the song started.
    int32_t ringPartsFed() { return RingTeilZaehler.load(std::memory_order_acquire); }

    // ---- transport ----
    void PlayInit(std::string_view mode);
    void AllStop(std::string_view mode);
    void SetRot(int32_t num);
    void RotPlayRestart();
    void TaktAufNull();
    void SofortAus(std::string_view mode);
    // The song's bar changed (a style's tempo): the player counts in the new bar from now on.
    void takeBarLength();

    // ---- sequencer ----
    void PlayUpdate(int startphase);
    void PlaySampleMute(int32_t sample, int32_t track, int32_t zeitpos, int32_t dauer, int32_t sprung,
                        int32_t vol);
    void PlaySample(int32_t sample, int32_t track, int32_t zeitpos, int32_t dauer, int32_t sprung,
                    int32_t vol);

    // ---- output feed ----
    void PlayBufferUpdate();
    void PlaybackStop() { n_.endstufe.PlaybackStop(); }
    // PlaybackBufferFinished: engine query, one dispatch call, the count.
    void BufferFinished();

    // ---- cursor position core ----
    void PlotFaden();
    // The stop's invalidation of the play-cursor column: the line drawn last is copied back
    // from the window's persistent picture and forgotten.
    void clearCursorLine();
    // The status field keeps another text until the clock reaches untilMs.
    void holdStatus(int64_t untilMs) { StatusHaltenBis = untilMs; }

    bool loopMode() const { return LoopSchalter && LoopLinks > 0; }
    // The song byte that output position `played` (bytes since the start) plays: in a loop
    // range by the modulo rule, otherwise relative to entry `pass` of the pass table. The
    // cursor and the drum recording both map through it.
    int64_t songByteAt(int64_t played, int16_t pass) const;
    // The pass-table entry `played` lies in, walked from the cursor's current one without
    // moving it (the cursor does not walk while a recording runs).
    int16_t passAt(int64_t played) const;
    // The length of pass `pass` in song bytes, 0 while it is still open.
    int64_t passLength(int16_t pass) const;
    // Song end in ticks: largest Pos + length of the last placement of any track (no trims).
    int32_t songEnd() const;
    // The playback half of StopUndExport: clears FeedAktiv and LoopTabelle 0..2, stops the
    // engine and releases its devices, stops the output stage unless a WAV export runs,
    // clears Spielt. The song side's StopUndExport calls it before its own steps. Returns
    // AStop's status word (the song side warns about a stream that ran dry).
    int32_t stopAndExportCore();
    // Hands the engine the address of LoopTabelle (after the engine is initialised).
    void handLoopTable();

    // ---- commands of the arranger, the export and the recorder ----
    // The start bar as the arranger places it, without SetRot's restart and redraw.
    void placeRedBar(int32_t bar) { RotTakt = bar; }
    void setLoopSwitch(bool on) { LoopSchalter = on; }
    void setLoopRange(int16_t left, int16_t right) {
        LoopLinks = left;
        LoopRechts = right;
    }
    void setPitch(int32_t wert) { PitchWert = wert; }
    // The track armed for recording (PlaybackState::armedTrack).
    int32_t armedTrack() const { return z_.armedTrack; }
    void setSongLevel(int32_t level) { SongPegel = level; }
    // A WAV export through the output stage of lengthBytes song bytes; the export ends it.
    // Each export starts with no bytes written and the song end not yet reached.
    void beginExport(int32_t lengthBytes) {
        ExportAktiv = true;
        ExportLaenge = lengthBytes;
        ExportBytes = 0;
        SongEndeErreicht = false;
    }
    void endExport() { ExportAktiv = false; }
    // A recording started by the record button: the take it writes. track is the row armed
    // (16: the drum pads), takeTrack the track a track recording lands on.
    struct RecordingTake {
        int16_t track = 0;
        int32_t bar = 0;
        std::string file, name, name2;
        int32_t takeTrack = 0;
    };
    void armRecording(const RecordingTake& take);
    void setVisualiserFile(std::string file) { AnimatorDatei = std::move(file); }
    // The record switch of the take that records with the song (AnimatorAufnahme), and the
    // byte offset cleared.
    void setVisualiserRecording(bool on) { AnimatorAufnahme = on; }
    void resetByteOffset() { BytesVersatz = Currency(); }
    void setDrumRunning(bool running) { DrumRunning = running; }
    // The Hyper player drives the effect studio's player (AllStop clears both flags).
    void setHyperPlayerRunning(bool on) { HyperPlayerLaeuft = EffektPlayerLaeuft = on; }
    void requestDrumRestart() { DrumNeustart = true; }
    // The housekeeping step's restart duties.
    bool takeRestartRequest() {
        const bool asked = NeustartAnfrage;
        NeustartAnfrage = false;
        return asked;
    }
    // NeustartMarke: 1000 while a stop belongs to a restart, from 1 up the passes until the
    // delayed restart, 0 none. One word in the playback state, which the transport's
    // commands and the key routing read and set too.
    int16_t restartCounter() const { return z_.NeustartMarke; }
    void setRestartCounter(int16_t n) { z_.NeustartMarke = n; }

    // ---- the state, read-only: the fields keep the names the transport's rules use ----
    const TransportState& state() const { return *this; }
    // The effect page's preview runs (EffektPlay) or has ended (Effektstop).
    void setEffectPreview(bool on) { EffektVorhoeren = on; }

  private:
    friend struct PlayerInternals;  // tests set up internal counters through it

    int32_t lastTrack() const { return song_.ed().LetzteSpur; }
    bool trackSolo(int32_t t) const;
    double lengthTicks(const song::Platzierung& p) const;
    double trimmedBytes(const song::Platzierung& p) const;
    int32_t startIndex(int32_t t) const;
    bool passDone() const;
    void closePass();
    // The song tempo's rate to the output stage, when the stage has not had it yet.
    void sendOutputRate();
    void recordingEnd(std::string_view mode);
    // PlotFaden's derived values, status field, cursor line and view (cursor.cpp).
    void cursorSteps(int64_t d);
    // The ring-part count has two writers, the stage's handler and the export: never at once
    // (an export does not play through the stage). Debug builds assert it.
    struct PartCounterWriter {
        explicit PartCounterWriter(std::atomic<int>& inside) : inside_(inside) {
            [[maybe_unused]] const int before = inside_.fetch_add(1, std::memory_order_acq_rel);
            assert(before == 0 && "the stage's handler and the export both advance the ring-part count");
        }
        ~PartCounterWriter() { inside_.fetch_sub(1, std::memory_order_acq_rel); }
        PartCounterWriter(const PartCounterWriter&) = delete;
        PartCounterWriter& operator=(const PartCounterWriter&) = delete;
        std::atomic<int>& inside_;
    };
    std::atomic<int> partWriters_{0};
    // The rate the stage was last given (UI thread).
    static constexpr int32_t kNoRateSent = INT32_MIN;
    int32_t sentRate_ = kNoRateSent;

    void loopEntry(int idx, int32_t wert) { LoopTabelle[static_cast<size_t>(idx)].store(wert, std::memory_order_release); }

    song::SongContext& song_;
    PlaybackState& z_;
    PlayerNeighbours n_;
    const CursorNeighbours cursor_;
    kit::Subscription bufferFinished_;  // the stage's worker asks for the next part

};

inline TransportState& PlayerInternals::of(SongPlayer& player) {
    return player;
}

}  // namespace yx::playback
