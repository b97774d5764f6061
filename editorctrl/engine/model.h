// The editor's document: a cache of samples, tracks whose clips are windows into those
// samples, two envelopes per track (volume and pan), and the primitive operations on clips
// and envelopes that the edit commands are built from. Editing never touches sample data;
// clips, envelopes and tracks are plain values, so copying a track list copies everything.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editorctrl/engine/units.h"

namespace yx::editor {

// One loaded sample (`EditorCachedSample`): interleaved 16-bit samples.
struct SampleRecord {
    std::string name;            // cache key: the file path, or a silence name
    std::vector<int16_t> data;   // frames x channels samples
    int channels = 1;
    int64_t frames = 0;
    double seconds = 0;          // frames / 44100
};

inline constexpr std::string_view kSilenceMono = "silence_mono";
inline constexpr std::string_view kSilenceStereo = "silence_stereo";
inline constexpr int64_t kSilenceFrames = 44100;

// `EditorSampleCache`: records found by exact (case-sensitive) name; a record's address
// stays the same while it is cached.
class SampleCache {
public:
    const SampleRecord* find(std::string_view name) const;
    // Appends a record; the caller makes sure no record of that name exists.
    const SampleRecord* add(SampleRecord record);
    // Drops every record, then adds the two silence samples.
    void reset();
    // Takes a record out of the cache (nullptr when none has that name).
    std::unique_ptr<SampleRecord> take(std::string_view name);
    size_t size() const { return records_.size(); }

private:
    std::vector<std::unique_ptr<SampleRecord>> records_;
};

enum ClipFlag : int { kClipMarked = 1, kClipLasso = 2, kClipHidden = 4, kClipRedraw = 8 };

// `EditorClip`: a window [offset, offset + length) into a sample, placed at `start` frames.
struct Clip {
    std::string name;
    double position = 0;        // bars, from start
    double lengthSeconds = 0;
    double offsetSeconds = 0;
    double restSeconds = 0;
    int64_t length = 0;
    int64_t offset = 0;
    int64_t rest = 0;           // sample frames after offset + length
    int64_t start = 0;
    int flags = 0;
    int parity = 0;
    float gain = 1.0f;

    int64_t end() const { return start + length; }
    bool marked() const { return (flags & kClipMarked) != 0; }
    // Recomputes the four double fields from the frame fields.
    void recompute();
    friend bool operator==(const Clip&, const Clip&) = default;
};

struct EnvelopePoint {
    float time = 0;   // bars
    float value = 0;  // 0..1
    friend bool operator==(const EnvelopePoint&, const EnvelopePoint&) = default;
};

inline constexpr float kDefaultVolume = 0.66f;
inline constexpr float kDefaultPan = 0.5f;
inline constexpr float kSentinelBefore = -1000.0f;
inline constexpr float kSentinelAfter = 10000.0f;
inline constexpr int kVolume = 0;
inline constexpr int kPan = 1;

// `EditorEnvelope`: points sorted by time between two far-out sentinels.
struct Envelope {
    std::vector<EnvelopePoint> points;

    static Envelope withDefault(float value);
    // The value at time t: linear between the two points around t, clamped to 0..1.
    float valueAt(double t) const;
    // Appends and re-sorts (a stable sort, so equal times keep their order of insertion).
    void insert(float time, float value);
    // Removes every point but the first with from - 1.5e <= time < to + 1.5e (e = 5 frames).
    void removeAround(double from, double to);
    // Every point but the last with time >= from moves by delta bars.
    void shift(double from, double delta);
    friend bool operator==(const Envelope&, const Envelope&) = default;
};

// `EditorTrack`: clips sorted by position, and the volume and pan envelopes.
struct Track {
    std::vector<Clip> clips;
    std::vector<Envelope> envelopes{Envelope::withDefault(kDefaultVolume), Envelope::withDefault(kDefaultPan)};
    int activeEnvelope = 0;

    // Index of the first clip with start <= f < end.
    std::optional<size_t> clipAt(int64_t f) const;
    // Splits the clip strictly containing f into [start, f) and [f, end).
    void splitAt(int64_t f);
    // Every clip with start >= from moves by delta frames.
    void shiftClips(int64_t from, int64_t delta);
    // Inserts a clip at its place in position order (after clips of the same start).
    void insertClip(Clip clip);
    void sortClips();
    friend bool operator==(const Track&, const Track&) = default;
};

using TrackList = std::vector<Track>;

// `EditorSelection`.
struct Selection {
    double selStart = 0;
    double selEnd = 0;
    int firstTrack = 0;
    int lastTrack = -1;   // -1: no track selected
    int rowTrack = 0;
    float rowFirst = -1;  // -1: no envelope row selected
    int rowCount = 0;

    bool exists() const { return rowFirst >= 0 || lastTrack >= 0; }
    bool hasTrackRange() const { return lastTrack >= 0; }
    friend bool operator==(const Selection&, const Selection&) = default;
};

struct Cursor {
    double position = 0;    // bars, -1 = none
    bool visible = true;
    double lastDrawn = -1;  // -1 = none drawn
};

// Five frames in bars: the edge distance of envelope edits.
inline double edgeBars() { return framesToBars(5); }

}  // namespace yx::editor
