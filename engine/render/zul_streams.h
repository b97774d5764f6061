// Decoded .zul streams kept for the tracks that play the same sample again: a song repeats
// its samples (a loop along a track, one sound on several tracks), and decoding the codes is
// most of the renderer's work, so each sample's codes are decoded once and later plays mix
// the kept values.
//
// A stream is kept only while it is written in the encoder's own vocabulary ("plain"):
// plays of entry 0 or of an entry the stream defined before, pair definitions of entries
// other than 0, and single deltas. Such a stream reads nothing of the dictionary it finds
// but entry 0, which it never writes, so its values are the same on every track whose entry 0
// is the preset one. The first track to reach a part of the stream decodes it (the leader)
// and keeps what it decoded; the others read it (followers) and check their own code bytes
// against the kept ones before they use a value.
//
// A follower's dictionary does not see the definitions of what it read: it records them as
// pending and applies them (from the stream's dictionary snapshots and codes) before it next
// decodes anything itself, so that every dictionary carries on exactly as decoding would
// have left it.
//
// Everything here runs under the engine's MixLock.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/mix_kernels.h"
#include "platform/sys/reserved_memory.h"

namespace yx::engine {

class ZulStreams {
public:
    // Bytes of kept streams at most; a stream that would pass it stops growing.
    static constexpr size_t kBudgetBytes = size_t(96) << 20;
    // Code bytes that identify a stream, with its first value and its sample's size.
    static constexpr size_t kKeyBytes = 64;

    struct Stream;

    // Where a track stands in the stream it plays: at a code boundary, `at` code bytes and
    // `value` values (the start value included) from the stream's start.
    struct Cursor {
        std::shared_ptr<Stream> stream;
        int32_t at = 0;
        int64_t value = 0;
    };

    // Definitions a track read from a kept stream without applying them to its dictionary:
    // those of the stream's first `at` code bytes.
    struct Pending {
        std::shared_ptr<Stream> stream;
        int32_t at = 0;
    };

    // The stream for a track starting a .zul sample: its first value, the sample's size, the
    // bytes of codes the sample holds and the first of them the window holds (`available`).
    // A kept stream with the same start, or (with `lead`) a new one the track leads; null when
    // nothing can be kept. A sample no other track plays is decoded block by block and not
    // kept: its whole stream would only push the mix out of the cache.
    std::shared_ptr<Stream> attach(uint16_t first, int32_t total, const uint8_t* codes, size_t available,
                                   size_t codeBytes, bool lead);

    // The code bytes and values kept so far, and whether a leader may add to them.
    static int32_t keptCodes(const Stream& s) { return s.codeCount; }
    static int64_t keptValues(const Stream& s) { return s.valueCount; }
    static const uint8_t* codes(const Stream& s) { return s.codeMemory.data(); }
    static const int16_t* values(const Stream& s) { return reinterpret_cast<const int16_t*>(s.valueMemory.data()); }
    static bool growing(const Stream& s) { return s.open; }

    // How far a follower at `c` reads in one pass: whole codes while fewer than `want`
    // values are out and the code starts below `codeLimit` (a code offset), within what is
    // kept. A code whose bytes would pass hardLimit is not read (decoding cuts it). Returns
    // the cursor after the last code read.
    static Cursor readTo(const Cursor& c, int64_t want, int32_t codeLimit, int32_t hardLimit);

    // The leader at the stream's end: what it needs to decode and keep a pass of up to `want`
    // values (null when the stream cannot grow: no longer plain, or out of room), then what
    // the pass made (mixZulKept's notes, its code bytes) and, from time to time, a snapshot of
    // the leader's dictionary.
    ZulKeep* keep(Stream& s, int64_t want);
    void kept(Stream& s, const ZulKeep& k, const uint8_t* codeBytes, int32_t codeCount, int64_t valueCount,
              const uint16_t* dictionary);

    // Applies the definitions a track read without decoding to its dictionary.
    static void applyPending(const Pending& p, uint16_t* dictionary, const int16_t* deltas);

    size_t bytes() const { return bytes_; }
    size_t streamCount() const { return streams_.size(); }

    struct Mark {
        int32_t at;
        int64_t value;
    };
    struct Snapshot {
        int32_t at;                   // code bytes before it
        std::bitset<256> defined;     // entries the stream defined so far
        std::vector<uint16_t> words;  // their three words each, in entry order
    };
    struct Stream {
        uint16_t first = 0;
        int32_t total = 0;
        // Reserved for the whole sample: its code bytes, and the most values they can make.
        sys::ReservedMemory codeMemory, valueMemory;
        int32_t codeCount = 0;           // code bytes kept
        int64_t valueCount = 0;          // values kept: the start value, then every code's
        std::vector<Mark> marks;         // every kZulMarkCodes-th code boundary
        std::vector<Snapshot> snapshots;
        std::array<uint8_t, 256> defined{};  // entries defined by the kept codes
        int64_t codes = 0;                   // codes kept
        int64_t lastSnapshotCode = 0;
        bool open = true;                    // still plain: may grow
        uint64_t lastUse = 0;
        size_t bytes() const;                // held: what is kept, not what is reserved
        ~Stream();                           // its memory goes back for the next streams
    };

private:
    void evictFor(size_t more);

    std::vector<std::shared_ptr<Stream>> streams_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
    ZulKeep keep_;
    std::vector<int32_t> markAt_;
    std::vector<int64_t> markValue_;
};

}  // namespace yx::engine
