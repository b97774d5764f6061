// Play events, stream scheduling and the mix renderer: the host queues play events per
// track (APlay), the engine thread opens each track's next sample and keeps its stream
// window filled, and the render worker (RTimer) mixes the windows into the play ring.
//
// Threads and locks:
//   - APlay (host thread) writes an event slot, then publishes it by storing the track's
//     write index with release; the engine thread reads slots up to the write index it
//     loaded with acquire and hands a slot back by storing the read index with release.
//   - The scheduler and the refill run under RefillLock; every change of a track's mixing
//     state (positions, fill, read offset, stream state, dictionary) is made under MixLock,
//     the lock the render worker holds for a whole step. File reads run outside MixLock on
//     a window the mixer does not touch (at most 16 unread bytes: the mixer passes it over).
//     Lock order RefillLock -> MixLock.
//   - Positions read by other threads without a lock are atomics (the engine's PlayPos,
//     ClearedTo, StereoPos, MixComplete; here PlayMs, PlayStatus, DrumMute, the ring
//     address), stored with release and loaded with acquire.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_sizes.h"
#include "engine/platform_bundle.h"
#include "engine/render/mix_kernels.h"
#include "engine/render/zul_streams.h"
#include "engine/seam.h"

namespace yx::engine {

class Engine;
struct TrackRecord;

inline constexpr int kEventSlots = 30;
inline constexpr int kFileNameChars = 222;
inline constexpr int16_t kStandaloneState = 99;
inline constexpr int32_t kLateWindow = 125000;
inline constexpr int32_t kLateLimit = 12;
inline constexpr int32_t kMixMarginBytes = 16384;
inline constexpr int32_t kLargestSlice = 163840;
inline constexpr int32_t kClearAhead = 882000;
inline constexpr int32_t kClearStepPlaying = 250000;
inline constexpr int32_t kStartThreshold = 705600;
inline constexpr int32_t kStereoStepMin = 8192;
inline constexpr int32_t kStereoStepMax = 150000;
inline constexpr int kMaxDrumBlocks = 61;
// Slices one render step mixes at most (each of the track furthest behind at that moment).
inline constexpr int kSlicesPerStep = 8;
inline constexpr int32_t kHungryBytes = 16;
inline constexpr int32_t kOpenStreamReserve = 12;
inline constexpr int kDictionaryWords = 4050;   // 8100 bytes
inline constexpr int kLongestDefinition = 11;
inline constexpr uint16_t kDictionaryEnd = 0xFFFF;
inline constexpr int32_t kRingMirrorBytes = 64;
inline constexpr int32_t kSelfPlayStart = 176223600;

// Stream states of a track.
enum StreamState : int16_t { kIdle = 0, kOpened = -2, kStreaming = -1, kAllRead = 1 };
// Format flags.
enum FormatFlag : uint32_t { kFormatZul = 1, kFormat44 = 2, kFormat22 = 4, kFormat11 = 8, kFormat8Bit = 16,
                             kFormatStereo = 32 };

// One pending play of a sample on a track. The host's state cell is read when the event is
// queued; no pointer into the host's tables is kept.
struct PlayEvent {
    int32_t start = 0;
    int32_t end = kEndOfSample;
    int32_t skip = 0;
    uint16_t sampleId = 0;
    char fileName[kFileNameChars] = {};
    int16_t state = 0;
    int32_t dataLength = 0;
    int32_t dataOffset = 0;
    int32_t handle = 0;
    int32_t volume = 256;
};

// What the renderer needs from areas built elsewhere; the engine gives every member when
// it composes its areas (engine_seams.cpp).
struct RenderSeams {
    // The drum machine: present when its buffer exists; renders the next block (16-bit
    // stereo, `bytes` long) into out; the drum volume of the mixing formula.
    Seam<bool()> drumsPresent;
    Seam<void(int16_t* out, int32_t bytes)> renderDrumBlock;
    Seam<int32_t()> drumVolume;
    // The recorder: duplex recording armed while the offset between recording and playback
    // can be measured (the output keeps playing while the input records); recording armed
    // (1 or 2) and its start; the recording position in mono bytes (-1 while no recording
    // runs); a duplex recording running.
    Seam<bool()> duplexMeasuring;
    Seam<int32_t()> recordingArmed;
    Seam<void()> startRecorder;
    Seam<bool()> duplexRunning;
    Seam<int32_t()> recordPosition;
};

// Counters the tests read.
struct RenderCounters {
    std::atomic<int64_t> fileReads{0};
    std::atomic<int32_t> refusedEvents{0};
    std::atomic<int32_t> shortReads{0};
    std::atomic<int64_t> keptValues{0};  // .zul values mixed from kept streams, not decoded
    std::atomic<int32_t> streamsKept{0};  // .zul streams a track started keeping
};

class Renderer {
public:
    Renderer(Engine& engine, RenderSeams seams);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    RenderSeams& seams() { return seams_; }
    RenderCounters& counters() { return counters_; }

    // ---- exports ----
    // APlay: 0 when queued (or before init); 1 when refused (full ring, track out of
    // range, no state cell).
    int32_t play(uint16_t sampleId, int32_t handle, int32_t alternateHandle, int32_t dataLength, int32_t dataOffset,
                 const int16_t* stateWord, std::string_view fileName, int32_t track, int32_t start, int32_t length,
                 int32_t skip, int32_t volume);
    int32_t timer();                          // RTimer
    int32_t getTime(int32_t voice);           // AGetTime
    int32_t exportFile(const char* fileName, int32_t length);  // AExport
    intptr_t effectWord(const char* word, intptr_t value);     // REffekt

    // Installs the handler of a word whose slot is reserved; false for an unknown word.
    bool setWordHandler(std::string_view word, std::function<intptr_t(intptr_t)> handler);
    // Answers every word that is not in the table (default: 1).
    void setUnknownWordHandler(std::function<intptr_t(std::string_view)> handler) { unknownWord_ = std::move(handler); }
    // AInit: the ring has not been started since.
    void resetRingStarted() { ringStarted_.store(false, std::memory_order_release); }
    // "RecMode" 0: the duplex offset measurement starts afresh.
    void resetDuplexMeasurement();

    // ---- engine-thread operations (called under RefillLock by the frame) ----
    bool eventScheduler();
    // Refills the window of the track furthest behind that has run out of data (a newly
    // opened one first); waits refillWaitMs() when none needs data (mode 0, not exporting).
    void streamRefill(int mode);
    // The same refill without the wait: false when no track needs data.
    bool refillHungriest(int mode);
    void closeTrackFiles();   // part of the stop: own files closed, rings emptied, dictionaries reset
    void mixDrumsExport();    // the export pass's drum mixing (under MixLock)

    // ---- render steps (callers hold MixLock) ----
    void renderWorker();
    void clearAhead();
    // Mixes the next slices of the tracks furthest behind (up to kSlicesPerStep, each
    // chosen as one step would choose it); returns the floors after them (see pendingFloors).
    struct PendingFloors {
        int32_t all;
        int32_t centred;
    };
    PendingFloors mixTrack();
    void completeStereo();
    void setRingPlayLimit();
    void mixDrums();
    void startRingPlayer();
    void simulateRingStart();

    // Ring address and size, fixed when the buffers are allocated.
    void fixRing(uint8_t* ring, int32_t size);
    intptr_t ringAddress() const { return ringAddress_.load(std::memory_order_acquire); }
    int32_t ringBytes() const { return ringBytes_.load(std::memory_order_acquire); }

    int32_t playStatus() const { return playStatus_.load(std::memory_order_acquire); }
    int32_t playMs() const { return playMs_.load(std::memory_order_acquire); }
    int32_t drumMute() const { return drumMute_.load(std::memory_order_acquire); }
    bool ringOutputStarted() const { return ringStarted_.load(std::memory_order_acquire); }
    int32_t duplexOffset() const { return duplexOffset_.load(std::memory_order_acquire); }
    // Positions and flags as the other threads see them.
    int32_t clearedTo() const;
    int32_t stereoPos() const;
    int32_t mixComplete() const;
    int32_t playPos() const;
    int32_t drumPos() const;
    bool playing() const;
    bool exporting() const;
    int32_t lateCount() const;
    int pendingEvents(int track) const;
    const PlayEvent* queuedEvent(int track) const;  // the event at the read index, null when empty
    int32_t exportedBytes() const { return exportWritten_; }

    // The decode-only fast-forward; public for tests (caller holds MixLock).
    void mixSilent(int track, int32_t count);
    // Mixes count bytes of one track at its position (caller holds MixLock).
    int32_t mixVoice(int track, int32_t count, int32_t dataEnd, int16_t pan);
    // The inner loops used by the mixer: the block loops, or the one-value-at-a-time
    // reference loops they are checked against (set before the transport starts).
    void setMixPath(MixPath path) { mixPath_ = path; }

private:
    struct TrackExtra {
        std::array<PlayEvent, kEventSlots> events{};  // a ring: indices in queues_
        std::array<uint16_t, kDictionaryWords> dictionary{};
        int32_t fileBase = 0;  // file offset of the sample's byte 0
        bool zulCut = false;   // the decoder met a code cut by the end of the data
        EnginePlatform::FileView view;  // the sample file's bytes, when the platform offers them
        bool direct = false;            // the window's bytes are served from the view, not copied in
        ZulStreams::Cursor stream;      // the kept stream this event reads or leads
        // Definitions read from kept streams and not yet in `dictionary`, oldest first.
        std::vector<ZulStreams::Pending> pending;
        PlayEvent started{};  // the event the track plays (or played last)
        // Another track plays the same sample, or an event queued plays it again: its
        // decoded values are worth keeping.
        bool shared = false;
    };
    // Pending definitions a track holds at most before the oldest are applied.
    static constexpr size_t kMostPending = 8;

    void resetDictionary(int track);
    void startEvent(int track);
    bool sampleShared(int track, const PlayEvent& ev) const;
    void wavSkip(int track);
    void fillTrack(int track, int mode);
    int64_t readFile(int track, int32_t fileOffset, uint8_t* dst, int32_t n);
    int64_t readFromView(int track, int32_t fileOffset, int32_t n);
    const uint8_t* windowBytes(int track) const;
    void endStream(int track);
    void countLate();
    bool late(int32_t position) const;
    // The smallest position still to be mixed by a playing track or a queued event, over
    // every track and over the centred ones (pan 0), both at most the cleared position and
    // the render limit.
    PendingFloors pendingFloors() const;
    PendingFloors boundedFloors(int64_t all, int64_t centred) const;
    // One walk over the tracks: the track furthest behind that can mix now (-1: none), the
    // floors of all the others, and whether one waits for the engine thread.
    struct TrackWalk {
        int winner = -1;
        int16_t winnerPan = 0;
        bool waitsForRefill = false;
        int64_t all = kEndOfSample, centred = kEndOfSample;
    };
    TrackWalk walkTracks(int32_t cleared, int32_t stereo) const;
    void mixSlice(int winner, int16_t winnerPan, int32_t cleared, int32_t stereo);
    // The render steps with the floors of one walk over the tracks.
    void completeStereo(int32_t centredFloor);
    void setRingPlayLimit(int32_t floor);
    void mixDrums(int32_t floor);
    int32_t mixZul(int track, int32_t count, int32_t dataEnd, int32_t hardEnd, int32_t gain, int channel,
                   bool silent, int32_t gainRight = 0);
    // One pass of a .zul track: read from its kept stream, decoded and kept, or decoded.
    void zulPass(int track, ZulPass& z, int16_t* dst, int32_t gain, bool both, int32_t gainRight);
    void applyPending(int track);  // the track's dictionary as decoding would have left it
    bool presetEntryZero(int track) const;
    // channel 0 or 1 with gain; kBothChannels: the left one with gain, the right one with
    // gainRight.
    static constexpr int kBothChannels = 2;
    int32_t mixWav(int track, int32_t count, int32_t dataEnd, int32_t gain, int channel, int32_t gainRight = 0);
    void appendExport();

    Engine& e_;
    RenderSeams seams_;
    RenderCounters counters_;
    std::vector<TrackExtra> extra_;
    // Each track's event queue indices, kept together apart from the slots: the mixer's walk
    // over the tracks reads them every step. APlay (host thread) publishes a slot by storing
    // writeIndex with release; the engine thread hands one back by storing readIndex.
    struct QueueIndices {
        std::atomic<int16_t> readIndex{0};
        std::atomic<int16_t> writeIndex{0};
    };
    std::array<QueueIndices, kMaxTracks> queues_{};
    std::array<int16_t, 256> deltas_{};  // the delta table, doubled
    MixPath mixPath_ = MixPath::Block;
    ZulStreams streams_;

    std::atomic<intptr_t> ringAddress_{0};
    std::atomic<int32_t> ringBytes_{0};
    std::atomic<int32_t> playStatus_{0};
    std::atomic<int32_t> playMs_{0};
    std::atomic<int32_t> drumMute_{0};
    std::atomic<bool> ringStarted_{false};
    std::atomic<int32_t> duplexOffset_{0};
    int32_t lastRecordReading_ = 0, lastPlayReading_ = 0, duplexReadings_ = 0;
    std::vector<int16_t> drumBlock_;

    // export
    std::string exportName_;
    int32_t exportLength_ = 0;
    int32_t exportWritten_ = 0;
    int64_t exportedTo_ = 0;

    std::vector<std::pair<std::string, std::function<intptr_t(intptr_t)>>> words_;
    std::function<intptr_t(std::string_view)> unknownWord_;
};

}  // namespace yx::engine
