/*
 * Holds a song's sample library, its tracks of placements and a text store of mix parameters. The
 * library keeps per-row columns built on request and a state word per row, read and written
 * through atomic_ref with acquire and release order; a state of 0 marks a free row. Each track
 * keeps its placements sorted by tick in Slots[0 .. Anzahl-1] with a sentinel of Pos -1 after
 * them: insertion and deletion shift slots and keep that sentinel, and the lookups search that
 * order. When a context is built with TablesMade::OnRequest, makeTables must run before any track
 * or library column is used.
 */
#include "app/song/song_model.h"

#include <algorithm>
#include <cmath>

#include "app/core/bound_hooks.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {
// Sits between a key and its value in the store text.
const std::string kSeparator = "#\xB0_#";
// Ends every entry; a key is only looked for right after one or at the text's start.
const std::string kEnd = "%\xB0_%";
}  // namespace

// --- library columns -------------------------------------------------------------------

Bibliothek::Bibliothek(int32_t max, TablesMade when)
    : max_(max), zustand_(new int16_t[static_cast<size_t>(max) + 1]()) {
    // The state array is always allocated, zeroed by the value-initialising new, with max + 1 rows
    // so rows 0 .. max are valid; the columns can wait for makeColumns.
    if (when == TablesMade::AtOnce) makeColumns();
}

void Bibliothek::makeColumns() {
    // Repeated calls do nothing, so columns already filled are never resized.
    if (columnsMade()) return;
    const auto rows = static_cast<size_t>(max_) + 1;
    for (auto* texts : {&Datei, &Name, &Name2, &Pfad}) texts->resize(rows);
    for (auto* numbers : {&Takte, &Offset, &Groesse, &Breite}) numbers->resize(rows);
    for (auto* smallNumbers : {&Gruppe, &Herkunft}) smallNumbers->resize(rows);
}

int16_t Bibliothek::zustand(int32_t n) const {
    if (!valid(n)) return 0;
    // This acquire load pairs with the release store in setLibraryState; an invalid row reads as
    // 0, the free state.
    return std::atomic_ref<int16_t>(zustand_[static_cast<size_t>(n)]).load(std::memory_order_acquire);
}

int32_t Bibliothek::firstFreeRow(int32_t from, int32_t to) const {
    // The range is clipped to 0 .. max_; 0 is returned both when row 0 is the first free row and
    // when no row is free.
    from = std::max(from, 0);
    to = std::min(to, max_);
    for (int32_t n = from; n <= to; ++n)
        if (std::atomic_ref<int16_t>(zustand_[static_cast<size_t>(n)]).load(std::memory_order_acquire) == 0) return n;
    return 0;
}

void Bibliothek::setLibraryState(int32_t n, int16_t v) {
    if (!valid(n)) return;
    std::atomic_ref<int16_t>(zustand_[static_cast<size_t>(n)]).store(v, std::memory_order_release);
}

void Bibliothek::deleteRow(int32_t n) {
    if (!valid(n)) return;
    // The write counter moves before the row is touched; the state goes to 0 first, then the
    // columns are emptied.
    ++rowWrites;
    setLibraryState(n, 0);
    Breite[n] = 0;
    Takte[n] = 0;
    Pfad[n].clear();
    Name[n].clear();
    Name2[n].clear();
    Herkunft[n] = 0;
    Gruppe[n] = 0;
}

// --- parameter store -------------------------------------------------------------------

namespace {

// Where key's entry begins in text, or npos. Only entry starts count (the text's start and
// each place right after a terminator), so "EQ3" never matches inside "DrumEQ3".
size_t entryStart(const std::string& text, std::string_view key) {
    // Prefixing kEnd makes the text's start look like the place after a terminator, so one search
    // covers both kinds of entry start.
    const std::string framed = kEnd + text;
    const std::string wanted = kEnd + std::string(key) + kSeparator;
    // inStr is 1-based, so at − 1 is the terminator's index in framed, which equals the key's
    // index in text because kEnd was prepended; the search uses kit's Text compare mode.
    const long at = kit::inStr(1, framed, wanted, kit::Compare::Text);
    return at > 0 ? static_cast<size_t>(at - 1) : std::string::npos;
}

}  // namespace

void SimpleMixParameterStore::SetMixParameter(std::string_view key, std::string_view value) {
    const size_t from = entryStart(text_, key);
    if (from != std::string::npos) {
        // The old entry runs up to and including its terminator, or to the text's end if it has
        // none; it is removed and the new one appended, so a changed key moves to the end and only
        // the first entry for a key is replaced.
        const size_t stop = text_.find(kEnd, from + key.size() + kSeparator.size());
        const size_t to = stop != std::string::npos ? stop + kEnd.size() : text_.size();
        text_.erase(from, to - from);
    }
    text_ += key;
    text_ += kSeparator;
    text_ += value;
    text_ += kEnd;
}

std::string SimpleMixParameterStore::get(std::string_view key) const {
    const size_t start = entryStart(text_, key);
    // A missing key reads as an empty string, the same as a key stored with an empty value.
    if (start == std::string::npos) return "";
    const size_t from = start + key.size() + kSeparator.size();
    const size_t stop = text_.find(kEnd, from);
    // Without a terminator the value runs to the text's end.
    return text_.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
}

void sendMessage(SongContext& ctx, const Message& m) {
    ctx.svc.messageBox(m);
}

void requireAll(const SongServices& s) {
    // Each hook is listed with its name so that a missing one can be reported by name.
    core::requireAll("SongServices", {{"textSlot", s.textSlot},
                                      {"messageBox", s.messageBox},
                                      {"waveLength", s.waveLength},
                                      {"openWaveLength", s.openWaveLength},
                                      {"freeBytes", s.freeBytes},
                                      {"mixDelete", s.mixDelete},
                                      {"hourglass", s.hourglass},
                                      {"fileSink", s.fileSink}});
}

// --- context ---------------------------------------------------------------------------

SongContext::SongContext(const Edition& ed, std::shared_ptr<MixParameterStore> store, TablesMade tables)
    : ed_(ed), SpurNeu(static_cast<size_t>(ed.SpurenMax) + 1),
      NextEvent(static_cast<size_t>(ed.SpurenMax) + 1), GrooveZellen(kGrooveCount),
      library(ed.SampleTabelleMax, TablesMade::OnRequest),
      Store(store ? std::move(store) : std::make_shared<SimpleMixParameterStore>()) {
    // A null store was replaced by a SimpleMixParameterStore; Pan gets SpurenMax + 34 entries at
    // 128, volume, mute and solo SpurenMax + 2, and the library is always made OnRequest here,
    // filled only by makeTables.
    Header.Tempo = ed.BasisTempo;
    Header.Pan.assign(static_cast<size_t>(ed.SpurenMax) + 34, 128);
    Header.Lautstaerke.assign(static_cast<size_t>(ed.SpurenMax) + 2, 20000);
    Header.Mute.assign(static_cast<size_t>(ed.SpurenMax) + 2, 0);
    Header.Solo.assign(static_cast<size_t>(ed.SpurenMax) + 2, 0);
    SampleBereicheSetzen();
    if (tables == TablesMade::AtOnce) makeTables();
}

void SongContext::makeTables() {
    library.makeColumns();
    // Tracks are sized only when empty, so a second call keeps existing placements.
    if (Spuren.empty()) Spuren.resize(static_cast<size_t>(ed_.SpurenMax) + 1);
}

void SongContext::setStyle(int16_t style) {
    ed_.StilNummer = style;
    // The speed is derived from the style, so it is recomputed right after the style changes.
    core::SetSpeed(ed_);
}

void SongContext::SampleBereicheSetzen() {
    // Every range is reset first; slots 10 .. 16 are the kit ranges kitFrom searches, and 5700 ..
    // 5799 lies in none of them, so kitFrom gives -1 there.
    for (auto& b : SampleBereiche) b = SampleRange{};
    SampleBereiche[0] = {"", 1, 1999};
    SampleBereiche[1] = {"", kUserFrom, kUserTo};
    SampleBereiche[2] = {"", kDrumFrom, kDrumTo};
    SampleBereiche[3] = {"", 2000, 7199};
    SampleBereiche[4] = {"", 13000, ed_.SampleTabelleMax};
    SampleBereiche[10] = {"Rilo Yaxo", 2000, 3399};
    SampleBereiche[11] = {"Rilo Yaxo SK1", 3400, 3899};
    SampleBereiche[12] = {"Rilo Yaxo SK2", 3900, 4499};
    SampleBereiche[13] = {"Rilo Yaxo SK3", 4500, 5099};
    SampleBereiche[14] = {"Rilo Yaxo SK4", 5100, 5699};
    SampleBereiche[15] = {"Rilo Yaxo SK5", 5800, 6499};
    SampleBereiche[16] = {"Rilo Yaxo SK6", 6500, 7199};
}

int32_t freeGrooveEntry(const SongContext& ctx) {
    // First drum row whose state is 0; 0 when every drum row is taken.
    for (int32_t n = kDrumFrom; n <= kDrumTo; ++n)
        if (ctx.library.zustand(n) == 0) return n;
    return 0;
}

void SongContext::TempPfadSetzen(std::string_view path) {
    if (!path.empty()) {
        TempOrdner = std::string(path);
        return;
    }
    TempOrdner = sys::tempFolder();
    if (TempOrdner.size() > 1000) TempOrdner.resize(1000);
    if (TempOrdner.empty()) TempOrdner = "c:\\";
}

int32_t SongContext::lengthTicks(int32_t sample) const {
    if (!library.valid(sample)) return 0;
    // Bars times 128 rather than the display width: a hidden row (width 0) still sounds.
    int64_t l = static_cast<int64_t>(library.Takte[sample]) * kTicksPerBar;
    // Clamping to half the int32 range keeps the sum of two such lengths within int32; an invalid
    // sample has length 0.
    return static_cast<int32_t>(std::clamp<int64_t>(l, INT32_MIN / 2, INT32_MAX / 2));
}

int SongContext::kitFrom(int32_t sample) const {
    // Kit ranges 10 .. 16 are tried in order, and the first that contains sample wins.
    for (int k = 10; k <= 16; ++k)
        if (sample >= SampleBereiche[k].Von && sample <= SampleBereiche[k].Bis) return k;
    return -1;
}

namespace {
// Index of the first placement at or after tick (past it with afterTick) among slots
// 0 .. Anzahl - 1. Placements spread fairly evenly over a song, so the search starts where
// the tick would lie by interpolation, gallops outwards until the boundary is bracketed,
// and finishes with a binary search: a few probes for real songs, O(log n) for any.
int32_t lowerLimit(const Spur& s, int32_t tick, bool afterTick) {
    // Precondition: Slots[0 .. Anzahl-1] are sorted by Pos. Example: Pos 0, 128, 256, 384, 512 and
    // tick 300 guess g = 300 × 4 / 512 = 2; before(2) holds, the probe at 3 fails, so lo = hi = 3
    // and 3 is returned.
    const int32_t n = std::clamp(s.Anzahl, 0, kMaxPlacements);
    if (n == 0) return 0;
    const Platzierung* p = s.Slots.data();
    auto before = [&](int32_t i) { return afterTick ? p[i].Pos <= tick : p[i].Pos < tick; };
    const int64_t firstItem = p[0].Pos, lastOne = p[n - 1].Pos;
    int32_t g = 0;
    // Equal first and last positions, as with a single placement, start the search at 0.
    if (lastOne > firstItem)
        g = static_cast<int32_t>(std::clamp<int64_t>((tick - firstItem) * (n - 1) / (lastOne - firstItem), 0, n - 1));
    int32_t lo, hi;  // before(lo - 1) or lo = 0; !before(hi) or hi = n
    int32_t step = 1;
    // Gallop up from g with doubling steps while placements still lie before tick; known always
    // holds an index that is before.
    if (before(g)) {
        int32_t known = g;
        hi = n;
        for (int32_t probe = g + 1; probe < n; probe = known + step) {
            if (!before(probe)) {
                hi = probe;
                break;
            }
            known = probe;
            step *= 2;
        }
        lo = known + 1;
    } else {
        // Otherwise gallop down from g with doubling steps; hi always holds an index that is not
        // before.
        hi = g;
        lo = 0;
        for (int32_t probe = g - 1; probe >= 0; probe = hi - step) {
            if (before(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
            step *= 2;
        }
    }
    // Binary search inside [lo, hi) finds the first index that is not before.
    while (lo < hi) {
        int32_t mitte = lo + (hi - lo) / 2;
        if (before(mitte))
            lo = mitte + 1;
        else
            hi = mitte;
    }
    return lo;
}
}  // namespace

// Index of the placement exactly at tick, or -1.
int32_t SongContext::PlatzierungGenau(int32_t t, int32_t tick) const {
    if (!trackValid(t)) return -1;
    const Spur& s = Spuren[t];
    int32_t i = lowerLimit(s, tick, false);
    return i < std::clamp(s.Anzahl, 0, kMaxPlacements) && s.Slots[i].Pos == tick ? i : -1;
}

// First placement strictly after tick, or -1 when there is none.
int32_t SongContext::ErstePlatzierungNach(int32_t t, int32_t tick) const {
    if (!trackValid(t)) return -1;
    const Spur& s = Spuren[t];
    int32_t i = lowerLimit(s, tick, true);
    return i < std::clamp(s.Anzahl, 0, kMaxPlacements) ? i : -1;
}

// Last placement at or before tick; 0 also when none lies there.
int32_t SongContext::PlatzierungAbZeit(int32_t t, int32_t tick) const {
    if (!trackValid(t)) return 0;
    int32_t i = lowerLimit(Spuren[t], tick, true);
    return i == 0 ? 0 : i - 1;
}

void SongContext::PlatzMachen(int32_t t, int32_t n) {
    if (!trackValid(t)) return;
    Spur& s = Spuren[t];
    // Shifts slots n .. Anzahl up by one, carrying the sentinel to Anzahl + 1; the count is left
    // to the caller, and a full track or an n outside 0 .. Anzahl does nothing.
    if (s.Anzahl >= kMaxPlacements || n < 0 || n > s.Anzahl) return;
    for (int32_t i = s.Anzahl; i >= n; --i) s.Slots[i + 1] = s.Slots[i];
}

void SongContext::LueckeSchliessen(int32_t t, int32_t n) {
    if (!trackValid(t)) return;
    Spur& s = Spuren[t];
    // Moves slots n + 1 .. last + 1 down by one, so the sentinel at Anzahl lands at Anzahl − 1;
    // the count is left to the caller.
    if (n < 0) return;
    // The move stops at the last slot: a full track has no slot behind its sentinel.
    int32_t last = std::min(s.Anzahl, kTrackSlots - 2);
    for (int32_t i = n; i <= last; ++i) s.Slots[i] = s.Slots[i + 1];
}

int32_t SongContext::PlatzierungEinfuegen(int32_t t, int32_t tick, int32_t sample) {
    if (tick >= kMaxTick + 1) return -1;
    if (t < 0 || t > ed_.LetzteSpur) return -1;
    // Ticks snap to the nearest multiple of 8, halves up: 13 becomes 16 and 11 becomes 8, while -5
    // becomes -8 and is refused below.
    tick = static_cast<int32_t>((static_cast<int64_t>(tick) + 4) & ~int64_t{7});
    // Drum samples go only on the drum track, and the drum track takes only drum samples; a drum
    // sample aimed elsewhere also sets DrumWarnung to 2.
    bool drum = sample >= SampleBereiche[2].Von && sample <= SampleBereiche[2].Bis;
    if (!drum && t == ed_.DrumSpur) return -1;
    if (drum && t != ed_.DrumSpur) {
        DrumWarnung = 2;
        return -1;
    }
    Spur& s = Spuren[t];
    if (s.Anzahl >= kMaxPlacements || tick < 0) return -1;
    // The sentinel is rewritten before the search so that PlatzMachen carries a valid end marker
    // along.
    s.Slots[s.Anzahl].Pos = -1;
    int32_t n = PlatzierungGenau(t, tick);
    // A placement already at this tick only gets the new sample; otherwise one is inserted before
    // the first later placement, or appended.
    if (n >= 0) {
        s.Slots[n].SampleNr = static_cast<int16_t>(sample);
    } else {
        n = ErstePlatzierungNach(t, tick);
        if (n < 0) n = s.Anzahl;
        PlatzMachen(t, n);
        s.Slots[n] = Platzierung{tick, static_cast<int16_t>(sample), 0, 0, 0, false};
        ++s.Anzahl;
    }
    // The track is flagged in SpurNeu with -1, the same mark AlleSpurenNeu sets on every track.
    SpurNeu[t] = -1;
    MixGeaendert = true;
    if (t == ed_.DrumSpur) DrumSpurGeaendert = true;
    return n;
}

int16_t SongContext::PlatzierungLoeschen(int32_t t, int32_t n) {
    // Set even when nothing is deleted; the result is -1 after a deletion and 0 otherwise.
    MixGeaendert = true;
    if (!trackValid(t)) return 0;
    Spur& s = Spuren[t];
    // An index past the last placement would only shorten the count and strand the sentinel.
    if (s.Anzahl <= 0 || n < 0 || n >= s.Anzahl) return 0;
    LueckeSchliessen(t, n);
    --s.Anzahl;
    s.Slots[s.Anzahl].Pos = -1;
    SpurNeu[t] = -1;
    if (t == ed_.DrumSpur) DrumSpurGeaendert = true;
    return -1;
}

int32_t SongContext::PlatzierungAn(int32_t t, int32_t tick) const {
    if (!trackValid(t)) return -1;
    const Spur& s = Spuren[t];
    int32_t anzahl = std::clamp(s.Anzahl, 0, kMaxPlacements);
    // Scanning from the last placement lets a later one win where two overlap. A placement covers
    // Pos to Pos + length − Rechts − Links inclusive, cut at the next start: Pos 256 with two bars
    // (256 ticks) would end at 512, but a next placement at 384 cuts it to 384, and tick 384 finds
    // the later one first.
    for (int32_t i = anzahl - 1; i >= 0; --i) {
        const Platzierung& p = s.Slots[i];
        if (p.Pos < 0) continue;
        int64_t endTick = static_cast<int64_t>(p.Pos) + lengthTicks(p.SampleNr) - p.Rechts - p.Links;
        if (i + 1 < anzahl && s.Slots[i + 1].Pos >= 0 && s.Slots[i + 1].Pos < endTick) endTick = s.Slots[i + 1].Pos;
        if (tick >= p.Pos && tick <= endTick) return i;
    }
    return -1;
}

void SongContext::SpurenLeeren() {
    for (int32_t t = 0; t <= ed_.LetzteSpur && t <= ed_.SpurenMax; ++t) {
        Spur& s = Spuren[t];
        // Only slots 0 .. 10 are reset along with the count; a cleared song counts as unchanged,
        // while the drum track is flagged as changed.
        for (int i = 0; i <= 10; ++i) s.Slots[i] = Platzierung{};
        s.Anzahl = 0;
        SpurNeu[t] = -1;
    }
    MixGeaendert = false;
    DrumSpurGeaendert = true;
}

void SongContext::AlleSpurenNeu() {
    for (int32_t t = 0; t <= ed_.LetzteSpur && t <= ed_.SpurenMax; ++t) SpurNeu[t] = -1;
}

// Calls f(track, index) for every placement of the saved and played tracks.
template <class F>
void eachPlacement(const SongContext& ctx, F&& f) {
    for (int32_t t = 0; t <= ctx.ed().LetzteSpur && t <= ctx.ed().SpurenMax; ++t) {
        const Spur& s = ctx.Spuren[t];
        // f receives the track itself, not its number.
        for (int32_t i = 0; i < std::clamp(s.Anzahl, 0, kMaxPlacements); ++i) f(s, i);
    }
}

int32_t SongContext::MixLaengeSekunden() const {
    // Tempo 0 gives 0 instead of dividing by it.
    if (Header.Tempo == 0) return 0;
    int64_t a = 0;
    eachPlacement(*this, [&](const Spur& s, int32_t i) {
        const Platzierung& p = s.Slots[i];
        // The end is Pos + length − Rechts, cut at the next placement's start; the latest end over
        // all tracks counts.
        int64_t endTick = static_cast<int64_t>(p.Pos) + lengthTicks(p.SampleNr) - p.Rechts;
        if (i + 1 < s.Anzahl && s.Slots[i + 1].Pos < endTick) endTick = s.Slots[i + 1].Pos;
        a = std::max(a, endTick);
    });
    // Ticks / 128 are bars, each lasting TaktBytes / 4 / 44100 seconds at the base tempo, scaled
    // by BasisTempo / Tempo: one bar with TaktBytes 352800 at the base tempo gives 2 s.
    double sec = static_cast<double>(a) / 128.0 * (ed_.TaktBytes / 4.0 / 44100.0) * ed_.BasisTempo / Header.Tempo;
    double r = kit::vbRound(sec);
    // A NaN or out-of-range result gives 0.
    if (!(r >= INT32_MIN && r <= INT32_MAX)) return 0;
    return static_cast<int32_t>(r);
}

void SongContext::MixEndeBerechnen() {
    int64_t d = 0;
    eachPlacement(*this, [&](const Spur& s, int32_t i) {
        const Platzierung& p = s.Slots[i];
        // Only placements whose sample state is at least 1 count, at their full untrimmed length.
        if (library.zustand(p.SampleNr) >= 1) d = std::max(d, static_cast<int64_t>(p.Pos) + lengthTicks(p.SampleNr));
    });
    // MixEnde counts bars past the first 1536 ticks (12 bars of 128): an end at 2048 gives 512 /
    // 128 = 4, and an end at or before 1536 gives 0.
    MixEnde = d <= 1536 ? 0 : kit::saturatingCast<int32_t>(kit::vbRound((d - 1536) / 128.0));
}

}  // namespace yx::song
