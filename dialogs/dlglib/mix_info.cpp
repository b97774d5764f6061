// The mix information reader: title, composer, tempo, play time and instrument counts of
// mix files of the two older generations of the song format.
#include <algorithm>
#include <bit>
#include <memory>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dialogs/dlglib/dlglib.h"
#include "platform/sys/files.h"

namespace yx::dlglib {

namespace {

constexpr size_t kGridCells = 2808;
constexpr size_t kGridEnd = 2 + 2 * 2 * kGridCells;  // 11234: the word and both grids
constexpr uint32_t kEndMarker = 25852585;
constexpr uint32_t kInstrumentLimit = 17200;
constexpr size_t kTracks = 17;
constexpr size_t kTextLimit = 256;

bool newGeneration(uint32_t w) { return w == 2585 || w == 2185 || w == 4585; }

// Reads little-endian numbers and texts from a byte range; any read past its end fails
// the reader for good.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> b) : b_(b) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= b_.size(); }
    size_t left() const { return ok_ ? b_.size() - pos_ : 0; }
    uint32_t u8() { return static_cast<uint32_t>(take(1)); }
    uint32_t u16() { return static_cast<uint32_t>(take(2)); }
    uint32_t u32() { return static_cast<uint32_t>(take(4)); }
    void skip(size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }
    // A 16-bit length (at most 256) and that many bytes, into a string that is there
    // already: no new string to make and move.
    void textInto(std::string& into) {
        const size_t n = u16();
        if (!ok_ || n > kTextLimit || n > b_.size() - pos_) {
            ok_ = false;
            into.clear();
            return;
        }
        into.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
    }
    void skipText() {
        const size_t n = u16();
        if (!ok_ || n > kTextLimit || n > b_.size() - pos_) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }
    std::span<const uint8_t> bytes(size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return {};
        }
        std::span<const uint8_t> s = b_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

  private:
    uint64_t take(size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return 0;
        }
        const uint8_t* p = b_.data() + pos_;
        pos_ += n;
        switch (n) {
            case 1: return p[0];
            case 2: return uint64_t(p[0]) | uint64_t(p[1]) << 8;
            default: return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24;
        }
    }
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    bool ok_ = true;
};

MixInfoRecord notReadable() { return MixInfoRecord{}; }

// The longest placement record: kind 1 with its timing and three texts of 256 bytes.
constexpr size_t kLongestPlacement = 7 + 10 + 3 * (2 + kTextLimit) + 2 + 4 + 2;

// Keeps p in a register the compiler must treat as changed here, so the two sides of a
// branch stay a branch: merged into a conditional move, the next record's address would
// wait for the byte that picked the side.
inline void keepBranch(const uint8_t*& p) { asm("" : "+r"(p)); }

inline size_t textLength(const uint8_t* p) { return p[0] | size_t(p[1]) << 8; }

// Moves p past the placement record there by its length fields; false when a text is
// longer than 256 bytes. The record is the kind (1 byte), the start (32 bits), the
// instrument (16 bits), ten more bytes when the start is not negative, then for kind 1
// three texts and 8 bytes, for kind 2 20 bytes and two texts. The caller has made sure the
// longest record fits before the block's end, so nothing here checks it.
//
// The walk is one chain of dependent reads, record after record: only the text lengths
// are read on it. The timing flag and the kind pick branches, which the processor predicts
// and runs on past, instead of offsets the next address would have to wait for. Success
// is a constant on every path that reads no text, so the caller's test of it folds away
// there.
inline bool pastPlacementFar(const uint8_t*& at) {
    const uint8_t* p = at;
    const uint32_t kind = p[0];
    if ((p[4] & 0x80) != 0) {
        p += 7;
        keepBranch(p);
    } else {
        p += 17;
        keepBranch(p);
    }
    // Each length is checked before the next is read: a longer one would lead past the
    // room the caller made sure of.
    if (kind == 1) {
        const size_t n1 = textLength(p);
        if (n1 > kTextLimit) return false;
        const uint8_t* const second = p + 2 + n1;
        const size_t n2 = textLength(second);
        if (n2 > kTextLimit) return false;
        const uint8_t* const third = second + 2 + n2;
        const size_t n3 = textLength(third);
        if (n3 > kTextLimit) return false;
        at = third + 2 + n3 + 2 + 4 + 2;
        return true;
    }
    if (kind == 2) {
        const size_t n1 = textLength(p + 20);
        if (n1 > kTextLimit) return false;
        const uint8_t* const second = p + 22 + n1;
        const size_t n2 = textLength(second);
        if (n2 > kTextLimit) return false;
        at = second + 2 + n2;
        return true;
    }
    at = p;
    return true;
}

// The same record near the block's end, every length checked against end.
const uint8_t* pastPlacementNear(const uint8_t* p, const uint8_t* end) {
    const auto fits = [&](size_t n) { return n <= static_cast<size_t>(end - p); };
    const auto skipText = [&] {
        if (!fits(2)) return false;
        const size_t n = textLength(p);
        p += 2;
        if (n > kTextLimit || !fits(n)) return false;
        p += n;
        return true;
    };
    if (!fits(7)) return nullptr;
    const uint32_t kind = p[0];
    const size_t fixed = 7 + ((p[4] & 0x80) == 0 ? 10 : 0) + (kind == 2 ? 20 : 0);
    if (!fits(fixed)) return nullptr;
    p += fixed;
    if (kind == 1) {
        if (!skipText() || !skipText() || !skipText() || !fits(2 + 4 + 2)) return nullptr;
        p += 2 + 4 + 2;
    } else if (kind == 2) {
        if (!skipText() || !skipText()) return nullptr;
    }
    return p;
}

// ---- the placement walk ----

// Marks by kind for the walk from the block's start: the kind plus one; kinds past the
// four known ones leave no mark. A walk that starts further on marks those kForgotten, a
// mark that counts nowhere but is not 0, so that its table laid over the first one's lets
// its last word on an instrument stand.
constexpr uint8_t kForgotten = 0x80;
using MarkTable = std::array<uint8_t, 256>;
constexpr MarkTable markTable(uint8_t pastKnownKinds) {
    MarkTable m{};
    for (size_t kind = 0; kind < m.size(); ++kind) m[kind] = kind < 4 ? static_cast<uint8_t>(kind + 1) : pastKnownKinds;
    return m;
}
constexpr MarkTable kMarks = markTable(0);
constexpr MarkTable kLaterMarks = markTable(kForgotten);

enum class WalkState { Walking, Done, Failed };

// A walk over the tracks of the placement block from one track header up to lastTrack.
struct TrackWalk {
    const uint8_t* p;
    uint32_t track;  // the last track whose header was read
    uint32_t lastTrack;
    uint8_t* marks;
    uint32_t left = 0;  // placements of the track still to walk
    WalkState state = WalkState::Walking;
};

// Reads track headers until a placement is due; past lastTrack the walk is done.
void toNextPlacement(TrackWalk& w, const uint8_t* end) {
    while (w.state == WalkState::Walking && w.left == 0) {
        if (w.track == w.lastTrack) {
            w.state = WalkState::Done;
        } else if (end - w.p < 5 || w.p[0] != w.track + 1) {
            w.state = WalkState::Failed;
        } else {
            ++w.track;
            w.left = w.p[1] | uint32_t(w.p[2]) << 8 | uint32_t(w.p[3]) << 16 | uint32_t(w.p[4]) << 24;
            w.p += 5;
        }
    }
}

// Past one placement, marking its instrument; false when it breaks the format or the
// model's limits. kFar: the longest placement fits before end.
template <bool kFar>
bool walkPlacement(const uint8_t*& p, const uint8_t* end, uint8_t* marks, const MarkTable& markOf) {
    const uint8_t* const record = p;
    if constexpr (kFar) {
        if (!pastPlacementFar(p)) return false;
    } else {
        p = pastPlacementNear(p, end);
        if (p == nullptr) return false;
    }
    const size_t instrument = record[5] | size_t(record[6]) << 8;
    if (instrument >= kInstrumentLimit) return false;
    marks[instrument] = markOf[record[0]];
    return true;
}

// The placements that fit before end however long their texts.
size_t farPlacements(const uint8_t* p, const uint8_t* end) { return static_cast<size_t>(end - p) / kLongestPlacement; }

// Walks on to lastTrack's end or the first fault, marking by markOf.
template <const MarkTable& markOf>
void walkAlone(TrackWalk& w, const uint8_t* end) {
    uint8_t* const marks = w.marks;
    for (;;) {
        toNextPlacement(w, end);
        if (w.state != WalkState::Walking) return;
        size_t n = std::min<size_t>(w.left, farPlacements(w.p, end));
        if (n == 0) {
            if (!walkPlacement<false>(w.p, end, marks, markOf)) w.state = WalkState::Failed;
            --w.left;
            continue;
        }
        w.left -= static_cast<uint32_t>(n);
        const uint8_t* p = w.p;
        for (; n > 0; --n)
            if (!walkPlacement<true>(p, end, marks, markOf)) {
                w.state = WalkState::Failed;
                return;
            }
        w.p = p;
    }
}

// Both walks, a placement of each in turn, until either ends or fails; a marks by kMarks,
// b by kLaterMarks. Their chains of reads do not depend on each other, so the processor
// runs them side by side.
void walkTogether(TrackWalk& a, TrackWalk& b, const uint8_t* end) {
    for (;;) {
        toNextPlacement(a, end);
        toNextPlacement(b, end);
        if (a.state != WalkState::Walking || b.state != WalkState::Walking) return;
        const size_t n = std::min({size_t{a.left}, size_t{b.left}, farPlacements(a.p, end), farPlacements(b.p, end)});
        if (n == 0) {
            if (!walkPlacement<false>(a.p, end, a.marks, kMarks)) a.state = WalkState::Failed;
            if (!walkPlacement<false>(b.p, end, b.marks, kLaterMarks)) b.state = WalkState::Failed;
            --a.left, --b.left;
            continue;
        }
        const uint8_t* pa = a.p;
        const uint8_t* pb = b.p;
        size_t i = 0;
        bool aFailed = false, bFailed = false;
        for (; i < n; ++i) {
            if (!walkPlacement<true>(pa, end, a.marks, kMarks)) {
                aFailed = true;
                break;
            }
            if (!walkPlacement<true>(pb, end, b.marks, kLaterMarks)) {
                bFailed = true;
                break;
            }
        }
        a.p = pa, b.p = pb;
        a.left -= static_cast<uint32_t>(i + (bFailed ? 1 : 0));
        b.left -= static_cast<uint32_t>(i);
        if (aFailed) a.state = WalkState::Failed;
        if (bFailed) b.state = WalkState::Failed;
    }
}

// A split pays from this block size on; smaller blocks are walked at once.
constexpr size_t kSplitBlock = 32 * 1024;
// A guessed track header counts at least this many placements.
constexpr uint32_t kSplitPlacements = 64;
constexpr int kSplitGuesses = 4;

// Whether s looks like the header of a track from minTrack on: its number, a count of at
// least kSplitPlacements and below 2^24 that the rest of the block could hold, and a first
// placement of a known kind. Only a guess: bytes inside placements can look the same.
// Tracks 1 to 3 are never guessed, as their numbers are kinds too: the kind and start of a
// placement would read as a header.
bool looksLikeTrackHeader(const uint8_t* s, const uint8_t* end, uint32_t minTrack) {
    if (s[0] < minTrack || s[0] > kTracks || s[4] != 0) return false;
    const uint32_t count = s[1] | uint32_t(s[2]) << 8 | uint32_t(s[3]) << 16;
    return count >= kSplitPlacements && count <= static_cast<size_t>(end - s - 5) / 7 && s[5] < 4;
}

// The first place in [from, last) that looks like a track header, or nullptr.
const uint8_t* guessTrackHeader(const uint8_t* from, const uint8_t* last, const uint8_t* end, uint32_t minTrack) {
    minTrack = std::max<uint32_t>(minTrack, 4);
    if (minTrack > kTracks) return nullptr;
    const uint8_t* s = from;
#if defined(__SSE2__)
    // Sixteen places at a time: a track number in range and a zero top count byte.
    const __m128i low = _mm_set1_epi8(static_cast<char>(minTrack));
    const __m128i range = _mm_set1_epi8(static_cast<char>(kTracks - minTrack));
    for (; s < last && end - s >= 4 + 16; s += 16) {
        const __m128i above = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), low);
        const __m128i inRange = _mm_cmpeq_epi8(_mm_min_epu8(above, range), above);
        const __m128i topZero = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4)), _mm_setzero_si128());
        for (uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(inRange, topZero))); mask != 0;
             mask &= mask - 1) {
            const uint8_t* const at = s + std::countr_zero(mask);
            if (at < last && end - at >= 5 + 7 && looksLikeTrackHeader(at, end, minTrack)) return at;
        }
    }
#endif
    for (; s < last && end - s >= 5 + 7; ++s)
        if (looksLikeTrackHeader(s, end, minTrack)) return s;
    return nullptr;
}

// The walk's marks by instrument: those of the walk from the block's start, and those of a
// walk from a guessed track header when it counted. Where the later walk marked an
// instrument, its mark stands; the two are laid over each other as they are counted.
struct InstrumentMarks {
    std::array<uint8_t, kInstrumentLimit> first{};
    std::array<uint8_t, kInstrumentLimit> later;  // filled only when laterCounts
    bool laterCounts = false;
};

// Walks the 17 tracks of the placement block and marks each instrument by its last
// placement; false when the block breaks the format or the model's limits.
//
// The walk is one chain of dependent reads. A large block is walked as two chains side
// by side: one from the start, one from a guessed track header near the middle. The
// second counts only when the first, having walked every track before, arrives exactly
// where the guess lies; then the second one is the first one's own continuation. Any
// other outcome, a wrong guess or a fault met by the second walk, leaves the first walk
// to go on alone, as if nothing had been guessed.
bool walkPlacements(std::span<const uint8_t> block, PlacementWalk walk, InstrumentMarks& marks) {
    const uint8_t* const begin = block.data();
    const uint8_t* const end = begin + block.size();
    TrackWalk first{begin, 0, kTracks, marks.first.data()};
    if (walk == PlacementWalk::TwoChains && block.size() >= kSplitBlock) {
        std::array<uint8_t, kInstrumentLimit>& laterMarks = marks.later;
        // The first header past a place lies on average half a track on, so the search
        // starts half an average track before the middle: the split then falls about the
        // middle, and with tracks of like size the search meets the header at once.
        const uint8_t* from = begin + block.size() / 2 - block.size() / (2 * kTracks);
        const uint8_t* const last = begin + block.size() * 3 / 4;
        for (int guess = 0; guess < kSplitGuesses && first.p < last; ++guess) {
            const uint8_t* const split =
                guessTrackHeader(std::max(from, first.p + 1), last, end, first.track + 1);
            if (split == nullptr) break;
            laterMarks.fill(0);
            TrackWalk second{split, split[0] - 1u, kTracks, laterMarks.data()};
            first.lastTrack = second.track;
            walkTogether(first, second, end);
            if (first.state == WalkState::Failed) return false;
            if (second.state != WalkState::Failed) {
                walkAlone<kMarks>(first, end);
                if (first.state == WalkState::Failed) return false;
                if (first.p == split) {
                    walkAlone<kLaterMarks>(second, end);
                    if (second.state == WalkState::Failed) return false;
                    marks.laterCounts = true;
                    return true;
                }
                break;
            }
            // The guessed walk broke off: a wrong guess, or a fault the first walk meets too.
            from = split + 1;
        }
        first.lastTrack = kTracks;
        if (first.state == WalkState::Done) first.state = WalkState::Walking;
    }
    walkAlone<kMarks>(first, end);
    return first.state == WalkState::Done;
}

struct Ranges {
    int64_t N0 = 729, N1 = 0, I0 = 0, I1 = 32767;
    std::array<int64_t, kKits> L{}, U{};
};

void setPlayTime(MixInfoRecord& r, uint32_t seconds) {
    r.hours = static_cast<int32_t>(seconds / 3600);
    r.minutes = static_cast<int32_t>((seconds / 60) % 60);
    r.seconds = static_cast<int32_t>(seconds % 60);
}

// Set bits in words. The same loop is compiled twice, once for processors with a
// population count instruction, and picked at the first call.
[[gnu::always_inline]] inline size_t sumSetBits(const uint64_t* words, size_t n) {
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) total += static_cast<size_t>(std::popcount(words[i]));
    return total;
}
#if defined(__x86_64__)
__attribute__((target("popcnt"))) size_t setBitsPopcnt(const uint64_t* words, size_t n) { return sumSetBits(words, n); }
#endif
size_t setBits(const uint64_t* words, size_t n) {
#if defined(__x86_64__)
    static const bool popcnt = __builtin_cpu_supports("popcnt") != 0;
    if (popcnt) return setBitsPopcnt(words, n);
#endif
    return sumSetBits(words, n);
}

// The distinct instrument numbers of a grid, one bit each.
class NumberSet {
  public:
    static constexpr size_t kNumbers = 65536;
    // Every cell's number; the empty cell's 0 lies below every range. The cells are taken in four
    // interleaved runs: neighbouring cells often hold numbers of the same word, and four
    // runs keep four updates of a word apart instead of each waiting on the one before.
    explicit NumberSet(const std::array<uint16_t, kGridCells>& cells) {
        constexpr size_t kRun = kGridCells / 4;
        static_assert(kRun * 4 == kGridCells);
        for (size_t i = 0; i < kRun; ++i) {
            add(cells[i]);
            add(cells[kRun + i]);
            add(cells[2 * kRun + i]);
            add(cells[3 * kRun + i]);
        }
    }
    // How many numbers below each of the ascending limits (each at most kNumbers) the set
    // holds, into below.
    void countBelow(std::span<const size_t> limits, std::span<size_t> below) const {
        size_t counted = 0, total = 0;  // total: the set bits of words_[0, counted)
        for (size_t j = 0; j < limits.size(); ++j) {
            const size_t word = limits[j] / 64;
            total += setBits(words_.data() + counted, word - counted);
            counted = word;
            const uint64_t part = word < words_.size() ? words_[word] & ((uint64_t{1} << (limits[j] % 64)) - 1) : 0;
            below[j] = total + setBits(&part, 1);
        }
    }

  private:
    void add(uint16_t c) { words_[c / 64] |= uint64_t{1} << (c % 64); }
    std::array<uint64_t, kNumbers / 64> words_{};
};

// Play time and counts of a first-generation grid.
void gridStatistics(MixInfoRecord& r, const std::array<uint16_t, kGridCells>& cells, const Ranges& g) {
    // Bars of 8 cells, the last bar included: the play time runs to the end of the last
    // bar that holds a note.
    uint32_t lastBar = 0;
    for (size_t i = kGridCells; i > 0; --i)
        if (cells[i - 1] != 0) {
            lastBar = static_cast<uint32_t>((i - 1) / 8 + 1);
            break;
        }
    const uint32_t total = lastBar * 240 / static_cast<uint32_t>(r.tempo);
    r.hours = static_cast<int32_t>(total / 3600);
    r.minutes = static_cast<int32_t>((total / 60) % 60);
    r.seconds = static_cast<int32_t>(((total % 60) / 10 + 1) * 10);
    // Each distinct instrument number counts once, in the first range that holds it: the
    // normal ones, the imported ones, then the kits in order, each range L < c <= U. The
    // ranges' bounds cut the numbers into segments that lie wholly inside or outside each
    // range, so a segment's first number tells where all its numbers count.
    const auto cut = [](int64_t n) { return static_cast<size_t>(std::clamp<int64_t>(n + 1, 1, NumberSet::kNumbers)); };
    const auto kitTakesPart = [&](size_t k) { return g.U[k] != 0 && g.L[k] < g.U[k]; };
    std::array<size_t, 2 * kKits + 6> cuts{};
    size_t count = 0;
    for (int64_t bound : {int64_t{0}, g.N0, g.N1, g.I0, g.I1, int64_t{NumberSet::kNumbers - 1}}) cuts[count++] = cut(bound);
    for (size_t k = 0; k < kKits; ++k)
        if (kitTakesPart(k)) {
            cuts[count++] = cut(g.L[k]);
            cuts[count++] = cut(g.U[k]);
        }
    std::sort(cuts.begin(), cuts.begin() + count);
    count = static_cast<size_t>(std::unique(cuts.begin(), cuts.begin() + count) - cuts.begin());
    std::array<size_t, 2 * kKits + 6> below{};
    NumberSet(cells).countBelow({cuts.data(), count}, {below.data(), count});
    for (size_t j = 0; j + 1 < count; ++j) {
        const int64_t c = static_cast<int64_t>(cuts[j]);
        const auto numbers = static_cast<int32_t>(below[j + 1] - below[j]);
        if (g.N0 < c && c <= g.N1) {
            r.normalInstruments += numbers;
        } else if (g.I0 < c && c <= g.I1) {
            r.importedInstruments += numbers;
        } else {
            for (size_t k = 0; k < kKits; ++k)
                if (kitTakesPart(k) && g.L[k] < c && c <= g.U[k]) {
                    r.kitCounts[k] += numbers;
                    break;
                }
        }
    }
}

// Marks 1 to 4 in [i, to) of the marks, the later walk's laid over the first's when it
// counted, added to counts. The vector loops leave i where fewer than a vector's marks
// are left; they count into 8-bit lanes, summed after at most 255 steps.
using MarkCounts = std::array<size_t, 4>;

template <bool kLater>
[[gnu::always_inline]] inline void countMarksScalar(const InstrumentMarks& marks, size_t i, size_t to, MarkCounts& counts) {
    for (; i < to; ++i) {
        const uint8_t m = kLater && marks.later[i] != 0 ? marks.later[i] : marks.first[i];
        if (m >= 1 && m <= 4) ++counts[m - 1u];
    }
}

#if defined(__SSE2__)
template <bool kLater>
void countMarksSse2(const InstrumentMarks& marks, size_t i, size_t to, MarkCounts& counts) {
    const uint8_t* const first = marks.first.data();
    const uint8_t* const later = marks.later.data();
    const __m128i zero = _mm_setzero_si128();
    const auto sum = [&](__m128i c) {
        const __m128i s = _mm_sad_epu8(c, zero);
        return static_cast<size_t>(_mm_cvtsi128_si64(s) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
    };
    while (to - i >= 16) {
        __m128i c1 = zero, c2 = zero, c3 = zero, c4 = zero;
        for (size_t steps = std::min<size_t>((to - i) / 16, 255); steps > 0; --steps, i += 16) {
            __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
            if constexpr (kLater) {
                const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(later + i));
                m = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(l, zero), m), l);
            }
            c1 = _mm_sub_epi8(c1, _mm_cmpeq_epi8(m, _mm_set1_epi8(1)));
            c2 = _mm_sub_epi8(c2, _mm_cmpeq_epi8(m, _mm_set1_epi8(2)));
            c3 = _mm_sub_epi8(c3, _mm_cmpeq_epi8(m, _mm_set1_epi8(3)));
            c4 = _mm_sub_epi8(c4, _mm_cmpeq_epi8(m, _mm_set1_epi8(4)));
        }
        counts[0] += sum(c1), counts[1] += sum(c2), counts[2] += sum(c3), counts[3] += sum(c4);
    }
    countMarksScalar<kLater>(marks, i, to, counts);
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline size_t sumLanes(__m256i c) {
    const __m256i s = _mm256_sad_epu8(c, _mm256_setzero_si256());
    const __m128i t = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    return static_cast<size_t>(_mm_cvtsi128_si64(t) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(t, t)));
}

// The same with 32 marks a step, for processors with AVX2.
template <bool kLater>
__attribute__((target("avx2"))) void countMarksAvx2(const InstrumentMarks& marks, size_t i, size_t to, MarkCounts& counts) {
    const uint8_t* const first = marks.first.data();
    const uint8_t* const later = marks.later.data();
    const __m256i zero = _mm256_setzero_si256();
    while (to - i >= 32) {
        __m256i c1 = zero, c2 = zero, c3 = zero, c4 = zero;
        for (size_t steps = std::min<size_t>((to - i) / 32, 255); steps > 0; --steps, i += 32) {
            __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + i));
            if constexpr (kLater) {
                const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(later + i));
                m = _mm256_blendv_epi8(l, m, _mm256_cmpeq_epi8(l, zero));
            }
            c1 = _mm256_sub_epi8(c1, _mm256_cmpeq_epi8(m, _mm256_set1_epi8(1)));
            c2 = _mm256_sub_epi8(c2, _mm256_cmpeq_epi8(m, _mm256_set1_epi8(2)));
            c3 = _mm256_sub_epi8(c3, _mm256_cmpeq_epi8(m, _mm256_set1_epi8(3)));
            c4 = _mm256_sub_epi8(c4, _mm256_cmpeq_epi8(m, _mm256_set1_epi8(4)));
        }
        counts[0] += sumLanes(c1), counts[1] += sumLanes(c2), counts[2] += sumLanes(c3), counts[3] += sumLanes(c4);
    }
    countMarksScalar<kLater>(marks, i, to, counts);
}
#endif

template <bool kLater>
void countMarks(const InstrumentMarks& marks, size_t from, size_t to, MarkCounts& counts) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (avx2) return countMarksAvx2<kLater>(marks, from, to, counts);
#endif
#if defined(__SSE2__)
    countMarksSse2<kLater>(marks, from, to, counts);
#else
    countMarksScalar<kLater>(marks, from, to, counts);
#endif
}

// The instrument counts of the marks, in one pass over them. Instruments last placed as
// kind 3 (mark 4) count in every kit whose range holds them: the numbers n with
// L < n <= U that there are. The kits' bounds cut the table into segments that lie wholly
// inside or outside each kit, so each mark is looked at once however the ranges overlap.
void markCounts(MixInfoRecord& r, const Ranges& g, const InstrumentMarks& marks) {
    const auto clamped = [](int64_t n) { return static_cast<size_t>(std::clamp<int64_t>(n, 0, kInstrumentLimit)); };
    const auto kitTakesPart = [&](size_t k) { return g.U[k] != 0 && g.L[k] < g.U[k]; };
    std::array<size_t, 2 * kKits + 2> cuts{};
    size_t count = 0;
    cuts[count++] = 0;
    cuts[count++] = kInstrumentLimit;
    for (size_t k = 0; k < kKits; ++k)
        if (kitTakesPart(k)) {
            cuts[count++] = clamped(g.L[k] + 1);
            cuts[count++] = clamped(g.U[k] + 1);
        }
    std::sort(cuts.begin(), cuts.begin() + count);
    count = static_cast<size_t>(std::unique(cuts.begin(), cuts.begin() + count) - cuts.begin());
    // before[j]: the marks 4 below cuts[j].
    std::array<size_t, 2 * kKits + 2> before{};
    MarkCounts counts{};
    for (size_t j = 1; j < count; ++j) {
        const size_t fourBefore = counts[3];
        if (marks.laterCounts) {
            countMarks<true>(marks, cuts[j - 1], cuts[j], counts);
        } else {
            countMarks<false>(marks, cuts[j - 1], cuts[j], counts);
        }
        before[j] = before[j - 1] + counts[3] - fourBefore;
    }
    r.normalInstruments = static_cast<int32_t>(counts[0]);
    r.importedInstruments = static_cast<int32_t>(counts[1]);
    r.thirdKindInstruments = static_cast<int32_t>(counts[2]);
    const auto below = [&](size_t n) {
        return before[static_cast<size_t>(std::lower_bound(cuts.begin(), cuts.begin() + count, n) - cuts.begin())];
    };
    for (size_t k = 0; k < kKits; ++k) {
        if (!kitTakesPart(k)) continue;
        const size_t low = clamped(g.L[k] + 1), end = clamped(g.U[k] + 1);
        if (low < end) r.kitCounts[k] = static_cast<int32_t>(below(end) - below(low));
    }
}

}  // namespace

MixInfoRecord ReadMixInfoOld(std::span<const uint8_t> bytes, std::string_view defaultMachine) {
    MixInfoRecord r;
    ByteReader in(bytes);
    if (bytes.size() < kGridEnd) return notReadable();
    const uint32_t word = in.u16();
    std::array<uint16_t, kGridCells> cells{};
    std::span<const uint8_t> grid = in.bytes(2 * kGridCells);
    for (size_t i = 0; i < kGridCells; ++i) cells[i] = static_cast<uint16_t>(grid[2 * i] | grid[2 * i + 1] << 8);
    in.skip(2 * kGridCells);
    r.formatWord = static_cast<int32_t>(word);
    Ranges g;
    if (word == 2567 || word == 2581) {
        r.tempo = 180, g.N1 = 1879, g.I0 = 1880;
    } else if (word == 2568 || word == 2582) {
        r.tempo = 96, g.N1 = 2071, g.I0 = 2072;
    } else {
        r.tempo = 140, g.N1 = 2082, g.I0 = 2083;
    }
    if (in.atEnd()) {
        r.machine = cutText(defaultMachine);
        gridStatistics(r, cells, g);
        return r;
    }
    const uint32_t section = in.u16();
    const uint32_t sections = in.u16();
    in.textInto(r.machine);
    if (!in.ok() || section < 2566 || section > 2568 || sections < 1) return notReadable();
    if (sections > 1) {
        const uint32_t kits = in.u16();
        if (!in.ok() || kits < 1 || kits > kKits) return notReadable();
        int64_t smallest = 32767;
        for (uint32_t k = 0; k < kits; ++k) {
            g.L[k] = in.u16();
            g.U[k] = in.u16();
            in.textInto(r.kitNames[k]);
            if (!in.ok()) return notReadable();
            smallest = std::min(smallest, g.L[k]);
        }
        g.I1 = smallest;
    }
    gridStatistics(r, cells, g);
    return r;
}

MixInfoRecord ReadMixInfoNew(std::span<const uint8_t> bytes, PlacementWalk walk) {
    MixInfoRecord r;
    ByteReader in(bytes);
    const uint32_t id = in.u32();
    const uint32_t playTime = in.u32();
    in.skip(2);
    const uint32_t tempo = in.u32();
    in.textInto(r.composer);
    in.textInto(r.title);
    in.skip(18 * 4 + 2);
    in.textInto(r.machine);
    const uint32_t kits = in.u16() + 1;
    if (!in.ok() || kits > kKits) return notReadable();
    Ranges g;
    for (uint32_t k = 0; k < kits; ++k) {
        g.L[k] = in.u32();
        g.U[k] = in.u32();
        in.textInto(r.kitNames[k]);
    }
    for (int i = 0; i < 10; ++i) {
        in.skipText();
        in.skip(2);
        in.skipText();
        in.skip(8);
    }
    in.skip(18);
    const uint32_t blockLength = in.u32();
    if (!in.ok() || blockLength < 4) return notReadable();
    std::span<const uint8_t> block = in.bytes(blockLength - 4);
    const uint32_t marker = in.u32();
    if (!in.ok() || marker != kEndMarker) return notReadable();

    InstrumentMarks marks;
    if (!walkPlacements(block, walk, marks)) return notReadable();
    markCounts(r, g, marks);
    r.formatWord = static_cast<int32_t>(id);
    r.tempo = static_cast<int32_t>(tempo);
    setPlayTime(r, playTime);
    return r;
}

MixInfoRecord readMixInfoBytes(std::span<const uint8_t> bytes, std::string_view defaultMachine) {
    if (bytes.size() < 2) return notReadable();
    const uint32_t word = bytes[0] | (uint32_t(bytes[1]) << 8);
    if (newGeneration(word)) return ReadMixInfoNew(bytes);
    if (bytes.size() < kGridEnd) return notReadable();
    return ReadMixInfoOld(bytes, defaultMachine);
}

MixInfoRecord ReadMixInfo(std::string_view path) {
    // The file in one read of its size at opening plus one byte, into a buffer nothing
    // fills first: a read that stops at the size is the file's end, and the extra byte shows
    // a file that grew meanwhile, which is read again whole. A read that stops sooner goes
    // on to the end. A file too large to hold is not readable.
    const sys::FileHandle f = sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (f == 0) return notReadable();
    const std::optional<uint64_t> size = sys::fileSizeAtOpen(f);
    std::unique_ptr<uint8_t[]> buffer;
    int64_t got = -1;
    if (size && *size < SIZE_MAX) {
        buffer.reset(new (std::nothrow) uint8_t[*size + 1]);
        if (buffer) got = sys::fileReadOnce(f, buffer.get(), *size + 1);
        if (got >= 0 && static_cast<uint64_t>(got) < *size) {
            const int64_t rest = sys::fileRead(f, buffer.get() + got, *size + 1 - static_cast<uint64_t>(got));
            got = rest < 0 ? -1 : got + rest;
        }
    }
    sys::fileClose(f);
    if (got < 0) return notReadable();
    if (static_cast<uint64_t>(got) <= *size) return readMixInfoBytes({buffer.get(), static_cast<size_t>(got)}, state().machineText);
    std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(path);
    if (!bytes) return notReadable();
    return readMixInfoBytes(*bytes, state().machineText);
}

}  // namespace yx::dlglib
