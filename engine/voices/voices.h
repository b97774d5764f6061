// Direct voices: up to 28 looping secondary buffers on one sound device, refilled from a
// source a little ahead of each play cursor. Voice roles: 0 primary buffer; 1 ring voice
// (the play ring while the engine plays by itself, stereo); 3 drum output (stereo); 4 sample
// player (mono); 5 metronome; 6 announcements; 7 clicks (-6 dB); 10..25 drum pads 1..16.
// Voices 1..3 are stereo, 4..28 mono.
//
// Locks (the engine's, see engine_lock.h): the voice table is changed under
// VoiceStreamLock; the position bookkeeping and a voice's buffer/active pair also under
// PositionLock, so DGetZeit (PositionLock only) always sees a whole voice; every call on
// the device or a buffer is made under SoundLock. Order: VoiceStream -> Position -> Sound.
// Words read from other threads without a lock are atomics: the host play time, the ring
// voice's play limit, the measured ring position, the fader, the pitch, the record-only
// flag and the player peak.
//
// A failing call on a buffer (frequency, pan, volume, lock, play, stop) is ignored and the
// operation goes on; it is logged once per voice and kind of call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/seam.h"

namespace yx::snd {
class Device;
class Buffer;
}  // namespace yx::snd

namespace yx::engine {

class Engine;

inline constexpr int kVoiceCount = 29;  // 0 = the primary buffer
inline constexpr int kLastVoice = 28;
inline constexpr int32_t kVoiceGap = 9240;  // bytes kept unwritten ahead of a play cursor
inline constexpr int kRingVoice = 1;
inline constexpr int kDrumVoice = 3;
inline constexpr int kPlayerVoice = 4;
inline constexpr int kMetronomeVoice = 5;
inline constexpr int kAnnouncementVoice = 6;
inline constexpr int kClickVoice = 7;
inline constexpr int kFirstPadVoice = 10;
inline constexpr int kLastPadVoice = 25;
inline constexpr int kRingCursorQuery = 111;  // DGetZeit: voice 1's own cursor, also while host-fed
inline constexpr int32_t kRingWindow = 352800;  // the ring voice's first play limit
inline constexpr int32_t kBaseFrequency = 37800;
inline constexpr int32_t kWrapDrop = 46000;     // a cursor drop larger than this is a wrap
inline constexpr int32_t kMutedPan = 10001;
inline constexpr int kPadLevelCells = 945;
inline constexpr uint32_t kVoiceBufferFlags = 0x180E0;

// Minimum refill steps (bytes) by source.
inline constexpr int32_t kRingMinStep = 4096;
inline constexpr int32_t kFileMinStep = 2048;
inline constexpr int32_t kPlayerMinStep = 256;

// Duplex recording ("RecMode"): 1 arms a recording with the next start; the ring voice's
// start (with the metronome) makes it 2; the render worker's start of the recorder, 3.
inline constexpr int32_t kDuplexArmed = 1, kDuplexStarted = 2, kDuplexRecording = 3;

enum VoiceKind : int32_t { kKindPlain = 0, kKindPlayer = 1, kKindDrum = 2 };

// A read-only view of a whole file; released when the object goes.
class MappedFile {
public:
    virtual ~MappedFile() = default;
    virtual const uint8_t* data() const = 0;
    virtual size_t size() const = 0;
};

// The system's file mapping: the whole file read-only, null when it does not open or is
// empty.
std::unique_ptr<MappedFile> mapSystemFile(std::string_view path);

// One direct voice. Changed under VoiceStreamLock; see the lock notes above.
struct VoiceRecord {
    std::shared_ptr<snd::Buffer> buffer;  // null while the voice has none
    uint16_t channels = 1;
    int32_t bufferSize = 0;
    bool active = false;
    int32_t frequency = 44100;
    int32_t volume = 0;  // hundredths of a dB
    int32_t pan = 0;     // -10000..10000, or kMutedPan
    int32_t lastCursor = 0, wraps = 0;
    std::atomic<int32_t> time{0};  // played bytes, a multiple of 4, never decreasing
    int32_t playLimit = 0;         // a looping source other than the ring voice's: written up to here
    const uint8_t* srcPtr = nullptr;
    const uint8_t* srcBase = nullptr;
    int64_t writePos = 0;  // bytes written since the voice was prepared
    bool ended = false;
    int32_t mode = 0;  // 0 = one-shot (silence after the source), else looping source
    std::unique_ptr<MappedFile> file;  // a streamed file
    int32_t srcLength = 0;
    int32_t loopLength = 0;  // the ring voice's looping source, 0 otherwise
    int32_t kind = kKindPlain;
    std::atomic<uint32_t> loggedFailures{0};  // kinds of failed calls already logged
};

// What the voices need from the areas built around them. The engine gives every member
// when it composes its areas (engine_seams.cpp). Functions are called under
// VoiceStreamLock unless noted.
struct VoiceSeams {
    // Opens a file for shared reading and maps all of it read-only; null when it does
    // not open or is empty.
    Seam<std::unique_ptr<MappedFile>(std::string_view path)> mapFile;

    // Flags and positions of other areas (their owners keep them in atomics).
    Seam<bool()> exportMode;
    Seam<bool()> stretchMode;   // voice 4 keeps its rate
    Seam<bool()> drumPreload;   // voices 1 and 3 start together
    // The renderer's play position (DGetZeit of a voice below 1), and where the ring
    // voice's measured cursor goes while the engine plays by itself (parameter 50 = 1).
    Seam<int32_t()> playPosition;
    Seam<void(int32_t)> takeMeasuredPosition;
    // The placement byte of drum pad 0..15 (a pad voice's pan).
    Seam<int32_t(int pad)> padPlacement;

    // Duplex recording: state 1 = armed; PlayBufferOnVoice starts the metronome and sets 2.
    Seam<int32_t()> duplexState;
    Seam<void(int32_t)> setDuplexState;
    Seam<void()> startMetronome;

    // Sample player (kind 1): the effect-pad mapping, and PlayerFeed producing `bytes`
    // into the output ring at byte offset `ringOffset` (wrapping at the ring's end).
    Seam<void()> effectMapping;
    Seam<void(int32_t bytes, int32_t ringOffset)> playerFeed;
    Seam<std::span<uint8_t>()> playerRing;  // the player's output ring (empty before init)

    // Drum output (kind 2): renders `bytes` (whole blocks) for output position `position`
    // into the drum buffer at position mod its size.
    Seam<void(int32_t bytes, int32_t position)> renderDrum;
    Seam<std::span<uint8_t>()> drumBuffer;  // the drum voice's bars (empty before init)
    Seam<int32_t()> drumBlock;              // bytes of one block: a sixteenth in stereo

    // Voice recording: the recorded voice (0 = none), and the sink that appends bytes to
    // the recording file (PCM as written; the ring voice's through the stream encoder).
    Seam<int32_t()> recordedVoice;
    Seam<void(std::span<const uint8_t>)> recordSink;
};

// The voice table and everything played on it. One per engine.
class Voices {
public:
    Voices(Engine& engine, VoiceSeams seams);
    ~Voices();
    Voices(const Voices&) = delete;
    Voices& operator=(const Voices&) = delete;

    VoiceSeams& seams() { return seams_; }

    // ---- exports ----
    int32_t start(int32_t voice);                                           // DStart
    int32_t closeAll();                                                     // DCloseAll (ADSoff)
    int32_t playedBytes(int32_t voice);                                     // DGetZeit
    int32_t playFile(std::string_view fileName, int32_t mode, int32_t voice);  // DPlayFile
    int32_t checkFile(int32_t voice);                                       // DPlayFileCheck
    int32_t closeFile(int32_t voice);                                       // DPlayFileClose
    int32_t update();                                                       // DPlayUpdate
    int32_t setPitch(int32_t offset);                                       // ASetPitch
    int32_t setFader(int32_t level);                                        // ASetFader
    int32_t pauseAll();                                                     // RWavePause1
    int32_t resumeAll();                                                    // RWavePause2

    // ---- primitives for the ring, player and drum voices (caller holds VoiceStreamLock
    // where noted; each takes it itself otherwise, it is re-entrant) ----
    // Fills the voice table (formats, sizes, volumes); once per process.
    void fillTable();
    void stopVoice(int voice);
    // DStart(voice), then: source, mode, writePos 0, frequency, cursor 0, pan and volume
    // (muted when `muted`), and the first VoiceWrite of firstCount bytes.
    void prepareVoice(const uint8_t* source, int32_t firstCount, int32_t mode, int voice, bool muted = false);
    void startVoice(int voice);
    // Writes count bytes at writePos: source data, and silence past a one-shot source's end.
    void voiceWrite(int32_t count, int voice);
    // Updates and returns the voice's played bytes from its cursor (takes PositionLock).
    int32_t voicePosition(int voice);
    // One refill of every active voice (caller holds VoiceStreamLock).
    void refill();
    // Plays `length` bytes at source as a looping source on voice, at first up to window
    // bytes; the ring voice's limit then moves with setRingPlayLimit.
    void playBufferOnVoice(const uint8_t* source, int32_t length, int32_t window, int32_t mode, int voice);
    static int32_t panToDirectSound(int32_t panByte);
    static int32_t faderOfLevel(int32_t level);

    // Direct access for the areas that start their own voices (caller holds VoiceStreamLock).
    VoiceRecord& voice(int v) { return voices_[size_t(v)]; }
    snd::Device* device() { return device_.get(); }

    // ---- state shared with other areas ----
    bool running() const { return running_.load(std::memory_order_acquire); }
    bool tableFilled() const { return tableFilled_.load(std::memory_order_acquire); }
    // Whether any voice plays (its stream wants refills).
    bool anyActive();
    void setRecordOnly(bool on) { recordOnly_.store(on, std::memory_order_release); }
    bool recordOnly() const { return recordOnly_.load(std::memory_order_acquire); }
    // "SetPlayTime": the host's play position while the engine is host-fed.
    void setHostPlayTime(int32_t bytes) { hostPlayTime_.store(bytes, std::memory_order_release); }
    int32_t hostPlayTime() const { return hostPlayTime_.load(std::memory_order_acquire); }
    // The ring voice writes the play ring only up to this output position.
    void setRingPlayLimit(int32_t bytes) { ringPlayLimit_.store(bytes, std::memory_order_release); }
    int32_t ringPlayLimit() const { return ringPlayLimit_.load(std::memory_order_acquire); }
    // "GetPlayTime": the ring voice's last measured position.
    int32_t ringMeasured() const { return ringMeasured_.load(std::memory_order_acquire); }
    // ARecPegel(0): the sample player's last playback peak.
    int32_t playerPeak() const { return playerPeak_.load(std::memory_order_acquire); }
    int32_t fader() const { return fader_.load(std::memory_order_acquire); }
    int32_t pitchFrequency() const { return pitch_.load(std::memory_order_acquire); }
    // PCM bytes handed to the voice-recording sink.
    int64_t recordedBytes() const { return recordedBytes_.load(std::memory_order_acquire); }
    void clearRecordedBytes() { recordedBytes_.store(0, std::memory_order_release); }

    // ---- the pad level ring ----
    // Clears the cells passed since the last call (at most all of them) and returns the
    // present cell ("GetAnzeige").
    int32_t padLevelNow();
    int32_t padLevelCell(int i) const { return padLevels_[size_t(i)].load(std::memory_order_relaxed); }
    int padLevelPresentCell();

private:
    bool deviceUp();
    void refillVoice(int voice);
    void writeLooped(int voice, int32_t count, int32_t length);
    void enterPadPeaks(const uint8_t* data, int32_t count);
    void failed(int voice, int what, const char* word);
    int32_t stopOrResumeAll(bool resume);
    bool externalBlocked() const;

    Engine& engine_;
    VoiceSeams seams_;
    std::unique_ptr<snd::Device> device_;
    std::array<VoiceRecord, kVoiceCount> voices_;
    std::atomic<bool> running_{false};
    std::atomic<bool> tableFilled_{false};
    std::atomic<bool> recordOnly_{false};
    std::atomic<int32_t> hostPlayTime_{0};
    std::atomic<int32_t> ringPlayLimit_{0};
    std::atomic<int32_t> ringMeasured_{0};
    std::atomic<int32_t> playerPeak_{0};
    std::atomic<int32_t> fader_{0};
    std::atomic<int32_t> pitch_{44100};
    std::atomic<int64_t> recordedBytes_{0};
    std::array<std::atomic<int32_t>, kPadLevelCells> padLevels_{};
    std::atomic<int64_t> padOrigin_{-1};
    std::atomic<int64_t> padCleared_{0};  // absolute cell number of the last clear
};

}  // namespace yx::engine
