#include "app/song/arranger_editing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define YX_SONG_WIDE_SHIFT 1
#endif

#include "app/core/edition.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::song {

namespace {

int32_t floorInt(double v) {
    return kit::saturatingCast<int32_t>(std::floor(v));
}

int32_t roundInt(double v) {
    const double r = kit::vbRound(v);
    return kit::saturatingCast<int32_t>(r);
}

// Range class of a sample number, as the mix file writes it.
int16_t rangeClass(int32_t nr) {
    if (nr >= 0 && nr <= 1999) return 0;
    if (nr >= kUserFrom && nr <= kUserTo) return 1;
    if (nr >= kDrumFrom && nr <= kDrumTo) return 2;
    return 3;
}

int32_t getI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
int16_t getI16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t(p[1] << 8)); }

int32_t count(const Spur& s) { return std::clamp(s.Anzahl, 0, kMaxPlacements); }

}  // namespace

ArrangerEditor::ArrangerEditor(SongContext& song) : s_(song) {}

void ArrangerEditor::flag(int32_t t) {
    if (!s_.trackValid(t)) return;
    s_.SpurNeu[t] = -1;
    if (t == s_.ed().DrumSpur) s_.DrumSpurGeaendert = true;
}

// ---- selection ---------------------------------------------------------------------------

void ArrangerEditor::AllesMarkieren() {
    for (int32_t t = 0; t <= s_.ed().LetzteSpur && s_.trackValid(t); ++t) {
        Spur& s = s_.Spuren[t];
        for (int32_t i = 0; i < count(s); ++i) s.Slots[i].Markiert = true;
    }
}

bool ArrangerEditor::AuswahlAufheben() {
    bool any = false;
    for (int32_t t = 0; t <= s_.ed().LetzteSpur && s_.trackValid(t); ++t) {
        Spur& s = s_.Spuren[t];
        for (int32_t i = 0; i < count(s); ++i) {
            if (!s.Slots[i].Markiert) continue;
            s.Slots[i].Markiert = false;
            any = true;
            flag(t);
        }
    }
    return any;
}

void ArrangerEditor::SpurAuswahlAufheben(int32_t t) {
    if (!s_.trackValid(t)) return;
    Spur& s = s_.Spuren[t];
    // The sentinel too.
    for (int32_t i = 0; i <= count(s); ++i) {
        if (!s.Slots[i].Markiert) continue;
        s.Slots[i].Markiert = false;
        flag(t);
    }
}

void ArrangerEditor::MarkierenImRechteck(const ArrangerGeometry& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                         bool vorherLeeren) {
    const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    const double pitch = g.ZeilenHoehe + g.ZeilenAbstand;
    if (pitch <= 0 || g.p <= 0) return;
    const int32_t last = s_.ed().LetzteSpur;
    const int32_t topTrack = floorInt((top - g.UrsprungY + g.ZeilenAbstand) / pitch) + g.ErsteSpur;
    const int32_t bottomTrack = std::min(floorInt((bottom - g.UrsprungY) / pitch) + g.ErsteSpur, last);
    const int64_t o = roundInt((left - g.UrsprungX) / g.p + g.T);
    const int64_t m = roundInt((right - g.UrsprungX) / g.p + g.T);
    if (vorherLeeren)
        for (int32_t t = 0; t <= last; ++t) SpurAuswahlAufheben(t);
    for (int32_t row = std::max(topTrack, 0); row <= bottomTrack; ++row) {
        if (row < g.ErsteSpur || row > g.ErsteSpur + 16) continue;
        const bool drumRow = row == g.ErsteSpur + 16;
        const int32_t t = drumRow ? last : row;
        if (!s_.trackValid(t)) break;
        Spur& s = s_.Spuren[t];
        const int32_t n = count(s);
        for (int32_t i = 0; i < n; ++i) {
            Platzierung& pl = s.Slots[i];
            if (pl.Pos < 0) continue;
            const int64_t start = pl.Pos;
            int64_t end = int64_t{pl.Pos} + s_.lengthTicks(pl.SampleNr) - pl.Rechts;
            if (i + 1 < n && s.Slots[i + 1].Pos >= 0 && s.Slots[i + 1].Pos < end) end = s.Slots[i + 1].Pos;
            const bool hit = (start >= o && start <= m) || (end >= o && end <= m) || (start <= o && end >= m);
            if (hit) pl.Markiert = true;
        }
        flag(t);
        if (drumRow) break;
    }
}

void ArrangerEditor::AuswahlLoeschen() {
    for (int32_t t = std::min(s_.ed().LetzteSpur, s_.ed().SpurenMax); t >= 0; --t) {
        Spur& s = s_.Spuren[t];
        // Removing from the back keeps the indices of what is still to be looked at.
        int32_t w = 0;
        const int32_t n = count(s);
        bool removed = false;
        for (int32_t i = 0; i < n; ++i) {
            if (s.Slots[i].Pos >= 0 && s.Slots[i].Markiert) {
                removed = true;
                continue;
            }
            if (w != i) s.Slots[w] = s.Slots[i];
            ++w;
        }
        if (!removed) continue;
        for (int32_t i = w; i <= n && i < kTrackSlots; ++i) s.Slots[i] = Platzierung{};
        s.Anzahl = w;
        s_.MixGeaendert = true;
        flag(t);
    }
}

// ---- clipboard ---------------------------------------------------------------------------

bool ArrangerEditor::AuswahlKopieren(std::string_view name) {
    const int32_t last = std::min(s_.ed().LetzteSpur, s_.ed().SpurenMax);
    uint32_t n = 0;
    int32_t lowest = -1;
    int32_t earliest = 128871;
    for (int32_t t = 0; t <= last; ++t) {
        Spur& s = s_.Spuren[t];
        s.Slots[count(s)].Pos = -1;
        for (int32_t i = 0; i < count(s); ++i) {
            const Platzierung& pl = s.Slots[i];
            if (pl.Pos < 0 || !pl.Markiert) continue;
            ++n;
            if (lowest < 0) lowest = t;
            earliest = std::min(earliest, pl.Pos);
        }
    }
    if (lowest >= 0) ErsteKopierteSpur = static_cast<int16_t>(lowest);
    else earliest = 0;

    // Sized once and written in place: a byte at a time through push_back was the copy's
    // main cost.
    std::vector<uint8_t> out(4 + size_t{n} * kClipboardRecordSize);
    uint8_t* w = out.data();
    const auto at32 = [](uint8_t* p, int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        p[0] = static_cast<uint8_t>(u), p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16), p[3] = static_cast<uint8_t>(u >> 24);
    };
    const auto at16 = [](uint8_t* p, int16_t v) {
        const auto u = static_cast<uint16_t>(v);
        p[0] = static_cast<uint8_t>(u), p[1] = static_cast<uint8_t>(u >> 8);
    };
    at32(w, static_cast<int32_t>(n));
    w += 4;
    for (int32_t t = 0; t <= last; ++t) {
        const Spur& s = s_.Spuren[t];
        for (int32_t i = 0; i < count(s); ++i) {
            const Platzierung& pl = s.Slots[i];
            if (pl.Pos < 0 || !pl.Markiert) continue;
            at16(w, rangeClass(pl.SampleNr));
            at32(w + 2, t);
            at32(w + 6, i);
            at32(w + 10, pl.Pos - earliest);
            at16(w + 14, pl.SampleNr);
            at32(w + 16, pl.Links);
            at32(w + 20, pl.Rechts);
            at16(w + 24, pl.Volume);
            at16(w + 26, pl.Markiert ? int16_t{-1} : int16_t{0});
            w += kClipboardRecordSize;
        }
    }
    const std::string path = s_.TempOrdner + std::string(name);
    if (sys::writeFileAtomic(path, out.data(), out.size())) return true;
    sys::debugLog("clipboard: cannot write " + path);
    return false;
}

bool ArrangerEditor::AuswahlAusschneiden(std::string_view name) {
    const bool written = AuswahlKopieren(name);
    AuswahlLoeschen();
    return written;
}

int32_t ArrangerEditor::AuswahlEinfuegen(std::string_view name, int32_t ersteSpur, int32_t tickVersatz) {
    const std::optional<std::vector<uint8_t>> file = sys::readWholeFile(s_.TempOrdner + std::string(name));
    if (!file || file->size() < 4) return 0;
    const std::vector<uint8_t>& b = *file;
    const uint32_t n = static_cast<uint32_t>(getI32(b.data()));
    const uint64_t present = (b.size() - 4) / kClipboardRecordSize;
    const uint64_t usable = std::min<uint64_t>(n, present);
    if (usable == 0) return 0;
    const int64_t a = getI32(b.data() + 4 + 2);
    const int32_t last = s_.ed().LetzteSpur;
    uint64_t skipped = n - usable;
    int32_t inserted = 0;
    for (uint64_t k = 0; k < usable; ++k) {
        const uint8_t* r = b.data() + 4 + k * kClipboardRecordSize;
        const int64_t source = getI32(r + 2);
        const int64_t rel = getI32(r + 10);
        const int16_t sample = getI16(r + 14);
        const int32_t left = getI32(r + 16), right = getI32(r + 20);
        const int16_t volume = getI16(r + 24), markiert = getI16(r + 26);
        const int64_t target = source + (int64_t{ersteSpur} - a);
        // A clipboard is outside data: its track, sample and trims are checked before use.
        if (target < 0 || target > last || !s_.trackValid(static_cast<int32_t>(target)) || sample < 1 ||
            sample > s_.ed().SampleTabelleMax || s_.library.zustand(sample) == 0 || left < 0 || right < 0) {
            ++skipped;
            continue;
        }
        int64_t d = rel + tickVersatz;
        if (d <= -64) continue;
        if (d < 0) d = 0;
        const auto t = static_cast<int32_t>(target);
        const int32_t idx = d > kMaxTick ? -1 : s_.PlatzierungEinfuegen(t, static_cast<int32_t>(d), sample);
        if (idx >= 0) {
            // The insert's aligned position stays: it keeps the track in order.
            Platzierung& pl = s_.Spuren[t].Slots[idx];
            pl.Links = left;
            pl.Rechts = right;
            pl.Volume = volume;
            pl.SampleNr = sample;
            pl.Markiert = markiert != 0;
            ++inserted;
        }
        flag(t);
        s_.MixGeaendert = true;
    }
    if (skipped > 0) sys::debugLog("clipboard: " + std::to_string(skipped) + " records skipped as invalid");
    return inserted;
}

// ---- move and copy -----------------------------------------------------------------------

void ArrangerEditor::putBack(int32_t t, const Platzierung& p) {
    if (!s_.trackValid(t)) return;
    Spur& s = s_.Spuren[t];
    if (s.Anzahl >= kMaxPlacements) return;
    s.Slots[count(s)].Pos = -1;
    int32_t at = s_.ErstePlatzierungNach(t, p.Pos);
    if (at < 0) at = count(s);
    s_.PlatzMachen(t, at);
    s.Slots[at] = p;
    ++s.Anzahl;
    flag(t);
}

void ArrangerEditor::PlatzierungenVerschieben(const DragState& drag, int32_t zielSpur, int32_t zielTick,
                                              bool verschieben) {
    s_.MixGeaendert = true;
    zielTick = static_cast<int32_t>((int64_t{zielTick} + 4) & ~int64_t{7});
    if (drag.BearbeitungsKopie.Markiert)
        moveGroup(drag, zielSpur, zielTick, verschieben);
    else
        moveSingle(drag, zielSpur, zielTick, verschieben);
}

Platzierung* ArrangerEditor::TrackBuffer::room() {
    if (!slots) slots = std::make_unique<Platzierung[]>(kTrackSlots);
    return slots.get();
}

namespace {

// Merges what arrives into what stays, both in position order: an empty placement that
// stays gives way, and one arriving on the position of one that stays replaces it. Writes
// to out unless it is null; returns the count of the result either way.
int32_t mergeArrivals(const Platzierung* base, int32_t nb, const Platzierung* in, int32_t ni, Platzierung* out) {
    int32_t i = 0, j = 0, o = 0;
    while (i < nb && j < ni) {
        if (base[i].SampleNr < 1) {
            ++i;
        } else if (base[i].Pos < in[j].Pos) {
            if (out) out[o] = base[i];
            ++o, ++i;
        } else {
            if (base[i].Pos == in[j].Pos) ++i;
            if (out) out[o] = in[j];
            ++o, ++j;
        }
    }
    for (; i < nb; ++i) {
        if (base[i].SampleNr < 1) continue;
        if (out) out[o] = base[i];
        ++o;
    }
    if (out) std::copy(in + j, in + ni, out + o);
    return o + (ni - j);
}

// When every placement of from[0, n) is marked and the positions rise strictly from 0 on,
// copies from[first, end) to out with the positions moved by shift (they stay within the
// song there) and returns true. Returns false otherwise, with out's contents undefined.
#ifdef YX_SONG_WIDE_SHIFT
static_assert(sizeof(Platzierung) == 20 && offsetof(Platzierung, Pos) == 0 && offsetof(Platzierung, Volume) == 16 &&
              offsetof(Platzierung, Markiert) == 18);

bool wideShiftAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") != 0;
    return available;
}

// Sixteen placements are 80 words in five vectors: word w is field w % 5 of placement w / 5;
// the position is field 0, the volume and the mark share field 4 (the mark its third byte).
__attribute__((target("avx512f"))) __m512i sixteenPositions(const __m512i (&x)[5]) {
    // Positions 0..6 are words 0, 5, .. 30 of the first two vectors, 7..12 words 35 .. 60 of
    // the next two, 13..15 words 65, 70, 75 of the last: three permutes and two blends.
    const __m512i fromFirst = _mm512_setr_epi32(0, 5, 10, 15, 20, 25, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i fromMiddle = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 3, 8, 13, 18, 23, 28, 0, 0, 0);
    const __m512i fromLast = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 6, 11);
    const __m512i a = _mm512_permutex2var_epi32(x[0], fromFirst, x[1]);
    const __m512i b = _mm512_permutex2var_epi32(x[2], fromMiddle, x[3]);
    const __m512i c = _mm512_permutex2var_epi32(x[4], fromLast, x[4]);
    return _mm512_mask_blend_epi32(0xE000, _mm512_mask_blend_epi32(0x1F80, a, b), c);
}

// wholeTrackMarked's block step over from[0, count), sixteen at a time; returns how many
// it looked at.
__attribute__((target("avx512f"))) ptrdiff_t checkSixteens(const Platzierung* from, ptrdiff_t count,
                                                          int32_t& before, bool& all) {
    __m512i mark[5];
    __mmask16 markLanes[5];
    for (int k = 0; k < 5; ++k) {
        alignas(64) int32_t m[16];
        uint32_t lanes = 0;
        for (int j = 0; j < 16; ++j) {
            const bool field4 = (16 * k + j) % 5 == 4;
            m[j] = field4 ? static_cast<int32_t>(0x00FF0000u) : 0;
            if (field4) lanes |= 1u << j;
        }
        mark[k] = _mm512_load_si512(m);
        markLanes[k] = static_cast<__mmask16>(lanes);
    }
    // Kept in registers across blocks: the lanes that failed, and the previous block's
    // positions (its last one is the one before this block's first).
    uint32_t failed = 0;
    __m512i last = _mm512_set1_epi32(before);
    ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* block = reinterpret_cast<const char*>(from + i);
        __m512i x[5];
        for (int k = 0; k < 5; ++k) {
            x[k] = _mm512_loadu_si512(block + 64 * k);
            failed |= markLanes[k] & ~static_cast<uint32_t>(_mm512_test_epi32_mask(x[k], mark[k]));
        }
        const __m512i pos = sixteenPositions(x);
        const __m512i prev = _mm512_mask_alignr_epi32(_mm512_setzero_si512(), 0xFFFF, pos, last, 15);
        failed |= 0xFFFFu & ~static_cast<uint32_t>(_mm512_cmpgt_epi32_mask(pos, prev));
        last = pos;
    }
    if (i > 0) before = from[i - 1].Pos;
    const bool ok = failed == 0;
    all = all && ok;
    return i;
}

// shiftedCopy's block step; returns how many it copied.
__attribute__((target("avx512f"))) ptrdiff_t shiftSixteens(const Platzierung* from, ptrdiff_t count, int32_t by,
                                                          Platzierung* out) {
    __m512i add[5];
    for (int k = 0; k < 5; ++k) {
        alignas(64) int32_t a[16];
        for (int j = 0; j < 16; ++j) a[j] = (16 * k + j) % 5 == 0 ? by : 0;
        add[k] = _mm512_load_si512(a);
    }
    ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* src = reinterpret_cast<const char*>(from + i);
        auto* dst = reinterpret_cast<char*>(out + i);
        for (int k = 0; k < 5; ++k)
            _mm512_storeu_si512(dst + 64 * k, _mm512_add_epi32(_mm512_loadu_si512(src + 64 * k), add[k]));
    }
    return i;
}

// clearSlots' block step: sixteen empty placements stored as five vectors at a time;
// returns how many it cleared.
__attribute__((target("avx512f"))) ptrdiff_t clearSixteens(Platzierung* out, ptrdiff_t count) {
    alignas(64) Platzierung empty[16];
    std::memset(static_cast<void*>(empty), 0, sizeof empty);  // the padding too
    for (Platzierung& e : empty) e = Platzierung{};
    __m512i pattern[5];
    for (int k = 0; k < 5; ++k) pattern[k] = _mm512_load_si512(reinterpret_cast<const char*>(empty) + 64 * k);
    ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16) {
        auto* dst = reinterpret_cast<char*>(out + i);
        for (int k = 0; k < 5; ++k) _mm512_storeu_si512(dst + 64 * k, pattern[k]);
    }
    return i;
}
#endif

// True when every placement of from[0, n) is marked and the positions rise strictly from
// 0 on: a move then shifts the track as one block, with no two landing on one position.
bool wholeTrackMarked(const Platzierung* from, int32_t n) {
    bool all = true;
    int32_t before = -1;
    ptrdiff_t i = 0;
#ifdef YX_SONG_WIDE_SHIFT
    if (wideShiftAvailable()) i = checkSixteens(from, n, before, all);
#endif
    for (; i + 4 <= n; i += 4) {
        const Platzierung* p = from + i;
        const int32_t p0 = p[0].Pos, p1 = p[1].Pos, p2 = p[2].Pos, p3 = p[3].Pos;
        all &= (p[0].Markiert) & (p[1].Markiert) & (p[2].Markiert) & (p[3].Markiert) &
               (p0 > before) & (p1 > p0) & (p2 > p1) & (p3 > p2);
        before = p3;
    }
    for (; i < n; ++i) {
        all &= (from[i].Markiert) & (from[i].Pos > before);
        before = from[i].Pos;
    }
    return all;
}

// Copies from[0, count) to out (which does not overlap it) with by added to every position.
void shiftedCopy(const Platzierung* from, ptrdiff_t count, int32_t by, Platzierung* out) {
    ptrdiff_t i = 0;
#ifdef YX_SONG_WIDE_SHIFT
    if (wideShiftAvailable()) i = shiftSixteens(from, count, by, out);
#endif
    // The rest: one block copy, then the positions moved in place (a copy placement by
    // placement goes field by field).
    if (count > i)
        std::memcpy(static_cast<void*>(out + i), from + i, sizeof(Platzierung) * static_cast<size_t>(count - i));
    for (; i < count; ++i) out[i].Pos = static_cast<int32_t>(static_cast<uint32_t>(out[i].Pos) + static_cast<uint32_t>(by));
}

// Resets the slots [first, end) to empty placements: one written, then copied in doubling
// blocks (a plain fill stores each 20-byte placement piece by piece).
void clearSlots(Platzierung* first, Platzierung* end) {
#ifdef YX_SONG_WIDE_SHIFT
    if (wideShiftAvailable()) first += clearSixteens(first, end - first);
#endif
    if (first >= end) return;
    *first = Platzierung{};
    for (ptrdiff_t done = 1, total = end - first; done < total; done *= 2)
        std::memcpy(first + done, first, sizeof(Platzierung) * static_cast<size_t>(std::min(done, total - done)));
}

}  // namespace

void ArrangerEditor::moveGroup(const DragState& drag, int32_t zielSpur, int32_t zielTick, bool verschieben) {
    const int32_t last = std::min(s_.ed().LetzteSpur, s_.ed().SpurenMax);
    const int32_t drum = s_.ed().DrumSpur;
    const int64_t delta = int64_t{zielSpur} - drag.BearbeiteteSpur;
    const int64_t r = drag.BearbeitungsKopie.Pos;
    const auto tracks = static_cast<size_t>(last) + 1;
    if (bleibt_.size() < tracks) {
        bleibt_.resize(tracks);
        kommt_.resize(tracks);
    }
    staysSet_.assign(tracks, 0);
    for (size_t t = 0; t < tracks; ++t) {
        bleibt_[t].size = kommt_[t].size = 0;
        kommt_[t].source = -1;
    }

    // Each source track's outcome is taken from the song as it was, so the order in which
    // tracks are visited does not matter: what stays, and what arrives on the target. A
    // target has one source (the move shifts every track by the same distance), and neither
    // list can be longer than its source track.
    for (int32_t s = 0; s <= last; ++s) {
        const Spur& src = s_.Spuren[s];
        const int32_t n = count(src);
        const Platzierung* from = src.Slots.data();
        const int64_t h = s + delta;
        const bool hValid = h >= 0 && h <= last;
        const bool sameSide = (s != drum && h != drum) || delta == 0;
        // A track without marks neither gives nor loses anything.
        if (std::none_of(from, from + n, [](const Platzierung& pl) { return pl.Markiert && pl.Pos >= 0; }))
            continue;
        TrackBuffer& stayBuffer = bleibt_[static_cast<size_t>(s)];
        Platzierung* stays = stayBuffer.room();
        int32_t ns = 0;
        if (hValid && n > 0 && sameSide) {
            TrackBuffer& arriveBuffer = kommt_[static_cast<size_t>(h)];
            Platzierung* arrives = arriveBuffer.room();
            int32_t na = 0;
            int64_t lastPos = -1;  // of the latest arrival, kept out of memory for speed
            const bool snap = verschieben && s == drum;
            if (verschieben && !snap && delta != 0 && wholeTrackMarked(from, n)) {
                // The common drag of whole tracks: the placements that fit arrive as one
                // shifted block and nothing stays. The block is copied when the target is
                // written (straight from this track, which is written after it).
                const int64_t shift = int64_t{zielTick} - r;
                const Platzierung* first = std::partition_point(
                    from, from + n, [&](const Platzierung& pl) { return pl.Pos + shift < 0; });
                const Platzierung* end = std::partition_point(
                    first, from + n, [&](const Platzierung& pl) { return pl.Pos + shift <= kMaxTick; });
                arriveBuffer.size = static_cast<int32_t>(end - first);
                arriveBuffer.source = s;
                arriveBuffer.first = static_cast<int32_t>(first - from);
                arriveBuffer.shift = static_cast<int32_t>(shift);  // within the song for every one that fits
                staysSet_[static_cast<size_t>(s)] = 1;
                continue;
            }
            for (int32_t i = 0; i < n; ++i) {
                Platzierung pl = from[i];
                if (!pl.Markiert || pl.Pos < 0) {
                    stays[ns++] = pl;
                    continue;
                }
                int64_t w = zielTick + pl.Pos - r;
                if (snap) w = (w + 64) & ~int64_t{127};
                if (!verschieben) {
                    stays[ns] = pl;
                    stays[ns++].Markiert = false;
                }
                if (w < 0 || w > kMaxTick) continue;
                pl.Pos = static_cast<int32_t>(w);
                // Two moved onto one position (the drum track's snap): the later one stays.
                if (w == lastPos) arrives[na - 1] = pl;
                else arrives[na++] = pl;
                lastPos = w;
            }
            arriveBuffer.size = na;
            stayBuffer.size = ns;
            staysSet_[static_cast<size_t>(s)] = 1;
        } else if (s == drum && h < drum) {
            s_.DrumWarnung = 2;
        } else if (verschieben) {
            for (int32_t i = 0; i < n; ++i)
                if (!from[i].Markiert || from[i].Pos < 0) stays[ns++] = from[i];
            stayBuffer.size = ns;
            staysSet_[static_cast<size_t>(s)] = 1;
        }
    }

    // What stays on a track that gives nothing is the track itself; a block that arrives
    // where something stays is copied now, to be merged. Check that every track holds its
    // result before anything is written.
    for (size_t h = 0; h < tracks; ++h) {
        TrackBuffer& in = kommt_[h];
        if (!staysSet_[h] && in.size == 0) continue;
        TrackBuffer& base = bleibt_[h];
        if (!staysSet_[h]) {
            const Spur& sp = s_.Spuren[h];
            base.size = count(sp);
            std::copy(sp.Slots.begin(), sp.Slots.begin() + base.size, base.room());
        }
        if (in.source >= 0 && base.size > 0) {
            shiftedCopy(s_.Spuren[in.source].Slots.data() + in.first, in.size, in.shift, in.room());
            in.source = -1;
        }
        if (in.size == 0 || base.size + in.size <= kMaxPlacements) continue;
        const int32_t total = mergeArrivals(base.slots.get(), base.size, in.slots.get(), in.size, nullptr);
        if (total > kMaxPlacements) {
            sys::debugLog("arranger: moving the selection would put " + std::to_string(total) +
                          " placements on track " + std::to_string(h) + "; nothing was moved");
            return;
        }
    }
    // Targets are written before their sources: from the far end of the move's direction.
    for (size_t k = 0; k < tracks; ++k) {
        const size_t h = delta > 0 ? tracks - 1 - k : k;
        const TrackBuffer& in = kommt_[h];
        if (!staysSet_[h] && in.size == 0) continue;
        const TrackBuffer& base = bleibt_[h];
        Spur& sp = s_.Spuren[h];
        const int32_t oldCount = count(sp);
        Platzierung* out = sp.Slots.data();
        int32_t n = base.size;
        if (in.source >= 0) {
            shiftedCopy(s_.Spuren[in.source].Slots.data() + in.first, in.size, in.shift, out);
            n = in.size;
        } else if (in.size == 0) {
            std::copy(base.slots.get(), base.slots.get() + n, out);
        } else {
            n = mergeArrivals(base.slots.get(), base.size, in.slots.get(), in.size, out);
        }
        clearSlots(out + n, out + std::min(std::max(oldCount, n) + 1, kTrackSlots));
        sp.Anzahl = n;
        flag(static_cast<int32_t>(h));
    }
}

void ArrangerEditor::moveSingle(const DragState& drag, int32_t zielSpur, int32_t zielTick, bool verschieben) {
    AuswahlAufheben();
    const int32_t drum = s_.ed().DrumSpur;
    const int32_t src = drag.BearbeiteteSpur;
    const bool targetIsNormal = zielSpur >= 0 && zielSpur <= s_.ed().LetzteSpur && zielSpur != drum;
    if (src == drum && targetIsNormal) {
        s_.DrumWarnung = 2;
        return;
    }
    const Platzierung& copy = drag.BearbeitungsKopie;
    bool removed = false;
    if (verschieben && s_.trackValid(src)) {
        const int32_t i = drag.BearbeitetePlatzierung;
        const Spur& sp = s_.Spuren[src];
        if (i >= 0 && i < count(sp) && sp.Slots[i].Pos == copy.Pos && sp.Slots[i].SampleNr == copy.SampleNr)
            removed = s_.PlatzierungLoeschen(src, i) != 0;
    }
    const bool sameSide = zielSpur == src || (src != drum && zielSpur != drum);
    if (!sameSide) return;
    int32_t tick = zielTick;
    if (zielSpur == drum) tick = static_cast<int32_t>((int64_t{tick} + 64) & ~int64_t{127});
    const int32_t idx = s_.PlatzierungEinfuegen(zielSpur, tick, copy.SampleNr);
    if (idx >= 0) {
        Platzierung& pl = s_.Spuren[zielSpur].Slots[idx];
        pl.Links = copy.Links;
        pl.Rechts = copy.Rechts;
        pl.Volume = copy.Volume;
        pl.Markiert = true;
        return;
    }
    // Refused on a track it could go to (a full one): the moved placement goes back.
    const bool targetValid = zielSpur >= 0 && zielSpur <= s_.ed().LetzteSpur;
    if (removed && targetValid) {
        Platzierung back = copy;
        back.Markiert = false;
        putBack(src, back);
    }
}

// ---- drops and the eraser ----------------------------------------------------------------

int32_t ArrangerEditor::SampleAbwerfen(const ArrangerGeometry& g, int32_t x, int32_t y, int32_t sample,
                                       int32_t raster, bool matrixPage) {
    const double pitch = g.ZeilenHoehe + g.ZeilenAbstand;
    if (pitch <= 0 || g.p <= 0) return -1;
    double v = (y - g.UrsprungY) / pitch;
    if (v > -0.7 && v < 0) v = 0;
    if (v > 16.5 && v < 17.2) v = 16;
    const int32_t row = floorInt(v);
    // Only the shown rows take a drop; the matrix page only its drum row.
    if (row < 0 || row > 16) return -1;
    if (matrixPage && row != 16) return -1;
    // A picture hanging left of the grid lands on the first bar shown.
    x = std::max(x, g.UrsprungX);
    int64_t tick = roundInt((x - g.UrsprungX) / g.p + g.T);
    if (raster == -1) tick = (tick + 4) & ~int64_t{7};
    else tick = (tick + 64) & ~int64_t{127};
    if (tick < 0 || tick > kMaxTick) return -1;
    const int32_t t = row == 16 ? s_.ed().DrumSpur : row + g.ErsteSpur;
    return s_.PlatzierungEinfuegen(t, static_cast<int32_t>(tick), sample);
}

std::optional<RowHit> ArrangerEditor::eraseHit(const ArrangerGeometry& g, int32_t x, int32_t y) const {
    const double pitch = g.ZeilenHoehe + g.ZeilenAbstand;
    if (pitch <= 0 || g.p <= 0) return std::nullopt;
    double v = (y - g.UrsprungY) / pitch + g.ErsteSpur;
    if (v > -0.3 && v < 0) v = 0;
    int32_t row = floorInt(v);
    if (row < 0 || row > s_.ed().LetzteSpur || row > g.ErsteSpur + 16) return std::nullopt;
    if (x < g.UrsprungX || (x - g.UrsprungX) / g.p > 2816) return std::nullopt;
    if (row == g.ErsteSpur + 16) row = s_.ed().LetzteSpur;
    return RowHit{row, roundInt((x - g.UrsprungX) / g.p + g.T)};
}

bool ArrangerEditor::eraseAt(const ArrangerGeometry& g, int32_t x, int32_t y) {
    const std::optional<RowHit> hit = eraseHit(g, x, y);
    if (!hit) return false;
    const int32_t i = s_.PlatzierungAn(hit->track, hit->tick);
    return i >= 0 && s_.PlatzierungLoeschen(hit->track, i) != 0;
}

// ---- tempo and undo ----------------------------------------------------------------------

TempoMapping tempoMapping(int32_t tempo, int32_t basis) {
    TempoMapping m;
    if (basis <= 0) basis = 140;
    const int32_t low = (basis + 1) / 2, high = 2 * basis;
    m.tempo = std::clamp(tempo, low, high);
    m.changed = m.tempo != tempo;
    const double p = kit::vbRound(static_cast<double>(m.tempo) * 44100.0 / basis - 37800.0);
    m.p = kit::saturatingCast<int32_t>(p);
    m.s = kit::saturatingCast<int32_t>(std::clamp(kit::vbRound(p * 32767.0 / 12600.0), 0.0, 32767.0));
    m.rate = core::outputRateOf(m.p);
    return m;
}

std::string undoPath(const SongContext& ctx) { return ctx.TempOrdner + std::string(kUndoName); }

bool UndoSpeichern(SongContext& ctx) { return MixDateiSchreiben(ctx, undoPath(ctx), 0); }

bool dropUndoCopy(const SongContext& ctx) {
    const std::string path = undoPath(ctx);
    return sys::deleteFile(path) || !sys::fileExists(path);
}

ReadResult UndoLaden(SongContext& ctx) {
    const std::string path = undoPath(ctx);
    if (!isRegularFile(path)) return {0, ReadStatus::Missing};
    const std::string mixFile = ctx.currentMixFile;
    ReadResult r = MixDateiLesen(ctx, path, "");
    ctx.currentMixFile = mixFile;  // the song still belongs to its own file
    if (r.status == ReadStatus::Complete || r.status == ReadStatus::Partial) ctx.MixGeaendert = true;
    return r;
}

}  // namespace yx::song
