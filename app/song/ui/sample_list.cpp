/*
 * Builds, sorts, lays out and draws the sample list of the sound-group pages, and handles its
 * clicks, scrolling, selection, renaming and deletion. SampleListeAufbauen fills SampleListeRoh
 * slot after slot and records where each slot ends in SlotEnde. sortSlot copies or reorders a
 * slot's range into SampleListe. rowLayout wraps a page's shown entries into centred rows and
 * caches them under a key that includes rowWrites and orderWrites_, so any change to the library
 * or the order makes the cache stale. SampleListeZeichnen draws only the visible rows and fills
 * the Kachel arrays that clicks, selection bands and the drag read; the slider and the scroll
 * buttons move ZielZeile, and timerTick catches ErsteZeile up to it and redraws.
 */
#include "app/song/ui/sample_list.h"

#include <algorithm>
#include <cstdio>

#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/song/library_table.h"
#include "app/song/sound_intake.h"
#include "engine/sorter.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::song::ui {

using core::slotNumber;
using core::TextSlot;

namespace {

constexpr size_t kMaxKeyBytes = 127;
constexpr int kButtonRight = 2;
constexpr int32_t kRepeatFirstMs = 500;

// A number with at least `digits` digits, leading zeros, a leading minus when negative.
std::string padded(int64_t v, int digits) {
    char buf[32];
    // With 5 digits, 42 gives "00042" and -42 gives "-00042"; wider numbers keep all their digits,
    // so keys built from fields of equal width compare field by field as text.
    if (v < 0) std::snprintf(buf, sizeof buf, "-%0*lld", digits, static_cast<long long>(-v));
    else std::snprintf(buf, sizeof buf, "%0*lld", digits, static_cast<long long>(v));
    return buf;
}

std::string cutKey(std::string key) {
    // Keys are cut to 127 bytes, so entries that differ only beyond that keep their relative order
    // under the stable sort.
    if (key.size() > kMaxKeyBytes) key.resize(kMaxKeyBytes);
    return key;
}

int32_t roundHalfEven(double v) {
    return kit::saturatingCast<int32_t>(kit::vbRound(v));
}

// The work folders whose files are the program's own takes.
constexpr std::string_view kWorkFolders[] = {"EFFECSAV", "TIMESAV", "RECSAV",  "MIXWAVES",
                                             "HYPER",    "SCRATCH", "VOCODERSAV", "VOICESAV"};

// Path components, "\" or "/" separated, without empty and "." parts; false on "..".
bool components(std::string_view path, std::vector<std::string>& out) {
    out.clear();
    std::string part;
    auto flush = [&] {
        // A ".." anywhere makes the whole path fail, and the callers then treat it as lying
        // outside the root.
        if (part == "..") return false;
        if (!part.empty() && part != ".") out.push_back(part);
        part.clear();
        return true;
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!flush()) return false;
        } else {
            part += c;
        }
    }
    // The last part is flushed here, so a path without a trailing separator keeps its final name.
    return flush();
}

bool beginsNoCase(std::string_view s, std::string_view prefix) {
    // An empty prefix never matches, unlike a plain prefix test.
    return !prefix.empty() && s.size() >= prefix.size() && kit::equalText(s.substr(0, prefix.size()), prefix);
}

}  // namespace

// Pages 0..9 map to slots 1..10, page 10 to slot 18 and pages 11..17 to slots 11..17; any other
// page has no slot (0).
int slotOfPage(int page) {
    if (page >= 0 && page <= 9) return page + 1;
    if (page == 10) return 18;
    if (page >= 11 && page <= 17) return page;
    return 0;
}

// Slots 1..10 hold groups 1..10, slots 11..17 hold groups 12..18 and slot 18 holds group 11; for
// example page 10 gives slot 18, which gives group 11.
int16_t groupOfSlot(int slot) {
    if (slot >= 1 && slot <= 10) return static_cast<int16_t>(slot);
    if (slot >= 11 && slot <= 17) return static_cast<int16_t>(slot + 1);
    if (slot == 18) return 11;
    return 0;
}

namespace {

// The folder of installWurzel a file lies in directly; empty when it lies elsewhere.
std::string folderUnderRoot(std::string_view file, std::string_view installWurzel) {
    std::vector<std::string> path, root;
    if (!components(file, path) || !components(installWurzel, root)) return {};
    // The file must sit exactly two components below the root (one folder, then the file name);
    // the folder is returned as written in the file's path.
    if (path.size() != root.size() + 2) return {};
    for (size_t i = 0; i < root.size(); ++i)
        if (!kit::equalText(path[i], root[i])) return {};
    return path[root.size()];
}

// A copy the import made in the library's wave form: the program's own file, which goes
// with its row as a take's does.
bool isImportCopy(std::string_view file, std::string_view installWurzel) {
    std::string_view folder = kImportFolder;
    folder.remove_suffix(1);  // its backslash
    return kit::equalText(folderUnderRoot(file, installWurzel), folder);
}

}  // namespace

// True only when the file lies directly in one of kWorkFolders under the root.
bool isTakePath(std::string_view file, std::string_view installWurzel) {
    const std::string folder = folderUnderRoot(file, installWurzel);
    return std::any_of(std::begin(kWorkFolders), std::end(kWorkFolders),
                       [&](std::string_view f) { return kit::equalText(folder, f); });
}

std::string HyperPraefix(const Edition& ed) { return ed.Rilo4() ? "DAH" : "HYP"; }

SampleList::SampleList(SongContext& ctx, SampleListPorts ports)
    : ctx_(ctx), ports_(ports), damageLogged_(static_cast<size_t>(ctx.library.max()) + 1, false) {
    SampleListeRoh.assign(static_cast<size_t>(ctx.library.max()) + 1, 0);
    SampleListe = SampleListeRoh;
}

void SampleList::setBarWidth(int32_t barWidth) {
    // An unchanged width recomputes nothing; otherwise rowWrites is bumped, so cached layouts and
    // tile images are redone.
    if (barWidth == ctx_.TaktBreite) return;
    ctx_.TaktBreite = barWidth;
    RecomputeWidths(ctx_, barWidth);
    ++ctx_.library.rowWrites;
}

// ---- order -------------------------------------------------------------------------------

void SampleList::SampleListeAufbauen(int16_t) {
    const Bibliothek& b = ctx_.library;
    const int32_t max = b.max();
    // E splits the visited numbers by edition: range B is E..max, and range C is everything below
    // E outside the user range.
    const int32_t E = ctx_.ed().Rilo4() ? 18300 : ctx_.ed().Vimsa() ? 17250 : 13000;
    struct Candidate {
        std::string key;
        int16_t sample;
    };
    std::vector<Candidate> candidates;
    // Index 0 is a placeholder, so slot 1 starts at index 1, and SlotEnde[0] = 0 marks the empty
    // range before it.
    std::vector<int16_t> built(1, 0);
    SlotEnde[0] = 0;
    for (int j = 1; j <= kSlots; ++j) {
        const int16_t g = groupOfSlot(j);
        candidates.clear();
        enum Range { A, B, C };
        // A sample whose Herkunft is a row of this slot's group is listed here and keyed by that
        // origin, even when its own Gruppe differs; any other sample is listed only in its own
        // group's slot and keyed by its own number, with offsets that keep the ranges apart.
        auto visit = [&](int32_t i, Range range) {
            const int32_t o = b.Herkunft[static_cast<size_t>(i)];
            const bool originInGroup = o >= 1 && o <= max && b.Gruppe[static_cast<size_t>(o)] == g;
            int64_t k1 = 0, k2 = 0;
            if (!originInGroup) {
                if (b.Gruppe[static_cast<size_t>(i)] != g) return;
                if (range == A) k1 = i - 10200, k2 = 13000 - i;
                else if (range == B && (o < 1 || o >= E)) k1 = i - 10000, k2 = i;
                else k1 = i + 14000, k2 = i;
            } else {
                const int32_t takeTop = range == B ? E - 1 : 12999;
                const int32_t extended = range == B ? E : 13000;
                if (o >= 10201 && o <= takeTop) k1 = o - 10200, k2 = 13000 - i;
                else if (o >= extended) k1 = o - 10000, k2 = i;
                else if (range == C && o == 10200) k1 = 0, k2 = i;
                else k1 = o + 14000, k2 = i;
            }
            // Two 5-digit fields form the key. If 10250 and 10300 are both in range A and 10250 is
            // 10300's origin, 10250 gets "00050"+"02750" and 10300 gets "00050"+"02700", so the
            // later one sorts just before its origin.
            candidates.push_back({padded(k1, 5) + padded(k2, 5), static_cast<int16_t>(i)});
        };
        for (int32_t i = kUserFrom; i <= std::min(kUserTo, max); ++i) visit(i, A);
        for (int32_t i = E; i <= max; ++i) visit(i, B);
        for (int32_t i = 1; i <= std::min(E - 1, max); ++i)
            if (i < kUserFrom || i > kUserTo) visit(i, C);
        // compareFolded on the whole key; the sort is stable, so equal keys keep the visiting
        // order A, B, C.
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
            return engine::compareFolded(x.key, y.key) < 0;
        });
        for (const Candidate& c : candidates) built.push_back(c.sample);
        // Slot j spans SlotEnde[j-1]+1 up to SlotEnde[j]; SlotZaehler stores its count plus one,
        // capped at 32767.
        SlotEnde[static_cast<size_t>(j)] = static_cast<int32_t>(built.size()) - 1;
        SlotZaehler[static_cast<size_t>(j)] = static_cast<int16_t>(std::min<size_t>(candidates.size() + 1, 32767));
    }
    // The vector never shrinks below its previous size, so every sample number stays a valid
    // index; the tail is filled with 0.
    if (built.size() < SampleListeRoh.size()) built.resize(SampleListeRoh.size(), 0);
    SampleListeRoh = std::move(built);
    if (SampleListe.size() < SampleListeRoh.size()) SampleListe.resize(SampleListeRoh.size(), 0);
    ++orderWrites_;
}

// Art 1 restores the built order, 2 sorts by the names, 8 by bar count and then the names, and 4
// by starOrderLess on the names; any other art leaves the slot unchanged, though orderWrites_ is
// still bumped.
void SampleList::sortSlot(int slot, int16_t art) {
    ++orderWrites_;
    const size_t from = static_cast<size_t>(SlotEnde[static_cast<size_t>(slot - 1)]) + 1;
    const size_t to = static_cast<size_t>(SlotEnde[static_cast<size_t>(slot)]);
    if (art == 1) {
        for (size_t p = from; p <= to; ++p) SampleListe[p] = SampleListeRoh[p];
        return;
    }
    if (art != 2 && art != 4 && art != 8) return;
    struct Entry {
        std::string key;
        int16_t sample;
    };
    std::vector<Entry> entries;
    const Bibliothek& b = ctx_.library;
    for (size_t p = from; p <= to; ++p) {
        const int16_t s = SampleListeRoh[p];
        const auto n = static_cast<size_t>(s);
        // Takte is padded to 4 digits so lengths compare numerically as text: 8 becomes "0008",
        // which comes before 12 as "0012".
        std::string key = art == 8 ? padded(b.Takte[n], 4) + b.Name[n] + b.Name2[n] : b.Name[n] + b.Name2[n];
        entries.push_back({cutKey(std::move(key)), s});
    }
    if (art == 4)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& x, const Entry& y) { return engine::starOrderLess(x.key, y.key); });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& x, const Entry& y) { return engine::compareFolded(x.key, y.key) < 0; });
    for (size_t i = 0; i < entries.size(); ++i) SampleListe[from + i] = entries[i].sample;
}

void SampleList::AlleListenSortieren(int16_t art) {
    for (int j = 1; j <= kSlots; ++j) sortSlot(j, art);
}

void SampleList::ListeSortieren(int16_t art) { sortSlot(kSlots, art); }

// Writes the group-11 samples of the drum range (SampleBereiche[2] when its Bis is set,
// kDrumFrom..kDrumTo otherwise) into SampleListeRoh as slot 18, right after slot 17, and resets
// SlotEnde[18] to match.
void SampleList::GrooveListeAktualisieren() {
    const SampleRange& drums = ctx_.SampleBereiche[2];
    const int32_t from = drums.Bis > 0 ? drums.Von : kDrumFrom;
    const int32_t to = std::min(drums.Bis > 0 ? drums.Bis : kDrumTo, ctx_.library.max());
    std::vector<int16_t> grooves;
    for (int32_t i = std::max(from, 1); i <= to; ++i)
        if (ctx_.library.Gruppe[static_cast<size_t>(i)] == 11) grooves.push_back(static_cast<int16_t>(i));
    const size_t start = static_cast<size_t>(SlotEnde[17]) + 1;
    if (SampleListeRoh.size() < start + grooves.size()) SampleListeRoh.resize(start + grooves.size(), 0);
    if (SampleListe.size() < SampleListeRoh.size()) SampleListe.resize(SampleListeRoh.size(), 0);
    std::copy(grooves.begin(), grooves.end(), SampleListeRoh.begin() + static_cast<std::ptrdiff_t>(start));
    SlotEnde[18] = SlotEnde[17] + static_cast<int32_t>(grooves.size());
    SlotZaehler[18] = static_cast<int16_t>(std::min<size_t>(grooves.size() + 1, 32767));
    ++orderWrites_;
}

// Every slot is re-sorted with SortierModus; a nonzero modus also clears the pressed sample,
// scrolls back to the top and redraws.
void SampleList::sorting(int16_t modus) {
    ports_.window.hourglass(true);
    AlleListenSortieren(SortierModus);
    if (modus != 0) {
        ListeGedruecktSample = 0;
        ListeNachOben();
        SButt(currentPage);
    }
    ports_.window.hourglass(false);
}

// ---- layout and drawing ------------------------------------------------------------------

int32_t SampleList::drawnWidth(int32_t sample) const {
    // A tile is drawn no wider than the edition's bar cap times the bar width, computed in 64 bits
    // so the product can't overflow; for example, Breite 900 with 4 bars of 200 gives 800.
    if (!ctx_.library.valid(sample)) return 0;
    const int64_t cap = int64_t{ctx_.ed().MaxSampleTakte} * ctx_.TaktBreite;
    return static_cast<int32_t>(std::min<int64_t>(ctx_.library.Breite[static_cast<size_t>(sample)], cap));
}

// A sample is listed on the page only when its number is in range, its state is 0..100, its width
// is positive, it is not a hyper file on page 10, and, in the Special edition with a style set,
// its file carries that style's prefix. Pages 5 and 11 skip the style test, as does a row with
// state 99 and no origin.
bool SampleList::shownOnPage(int32_t x, int page, bool logDamage) {
    const Bibliothek& b = ctx_.library;
    if (x < 1 || x > b.max()) return false;
    const auto n = static_cast<size_t>(x);
    const int16_t zustand = b.zustand(x);
    if (zustand < 0 || zustand > 100) {
        // Hidden and left as it is: writing it would delete the row at the next save.
        if (logDamage && !damageLogged_[n]) {
            damageLogged_[n] = true;
            sys::debugLog("sample list: row " + std::to_string(x) + " has a damaged state " + std::to_string(zustand) +
                          " and is not shown");
        }
        return false;
    }
    if (b.Breite[n] <= 0) return false;
    if (page == 10 && beginsNoCase(b.Datei[n], HyperPraefix(ctx_.ed()))) return false;
    const Edition& ed = ctx_.ed();
    if (ed.Special() && ed.StilNummer > 0 && page != 5 && page != 11 && !(zustand == 99 && b.Herkunft[n] == 0)) {
        const auto prefixes = core::stylePrefixes(ed.StilNummer);
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return beginsNoCase(b.Datei[n], p); }))
            return false;
    }
    return true;
}

void SampleList::SButt(int n) {
    // Page numbers of 20 and above have no list to draw.
    if (n >= 20) return;
    if (ports_.window.soundGroupPageShown()) ports_.window.copyListBackground();
    SampleListeZeichnen(n);
}

void SampleList::SampleListeZeichnen(int n) {
    currentPage = n;
    if (!ports_.window.soundGroupPageShown()) return;
    // A selection made at another scroll row is dropped, because the tile indexes it holds no
    // longer match the tiles drawn.
    if (AuswahlVorhanden && ErsteZeile != AuswahlZeile) SampleAuswahlLeeren();
    const int slot = slotOfPage(n);
    if (slot == 0) return;

    const RowLayout& lay = rowLayout(n, slot);
    const auto lastRow = static_cast<int32_t>(lay.indent.size()) - 1;
    // Kept at least 1 so the slider step below can divide by it; for example, 5 rows give a
    // lastRow of 4 and a step of 131068/4 = 32767.
    ZeilenAnzahl = static_cast<int16_t>(std::clamp<int32_t>(lastRow, 1, 32767));
    ports_.sliders.ReglerSetAdder(core::elementNumber(core::Element::ListSlider), roundHalfEven(131068.0 / ZeilenAnzahl));
    if (ports_.window.mainPageShown())
        ports_.sliders.ReglerSetAdder(core::elementNumber(core::Element::ArrangerSlider), 667);

    // Drawing pass over the shown rows only.
    const int64_t gap = geo_.gap;
    // Only kShownRows rows from ErsteZeile on are drawn; WeitereZeilen tells whether more rows
    // follow below.
    const int32_t lastShown = ErsteZeile + kShownRows - 1;
    WeitereZeilen = lastRow > lastShown;
    int32_t k = 0;
    const int32_t fromRow = std::max(ErsteZeile, 0);
    // A first row past the end starts at the end, so nothing is drawn.
    const size_t fromEntry = fromRow <= lastRow ? static_cast<size_t>(lay.firstEntry[static_cast<size_t>(fromRow)])
                                                : lay.shown.size();
    int32_t row = -1;
    int64_t tx = 0;
    // Drawing stops at the first entry below the shown rows, or when kMaxTiles tiles are filled.
    for (size_t e = fromEntry; e < lay.shown.size() && lay.rowOf[e] <= lastShown && k < kMaxTiles; ++e) {
        if (lay.rowOf[e] != row) {
            row = lay.rowOf[e];
            tx = int64_t{geo_.areaX} + lay.indent[static_cast<size_t>(row)];
        }
        const int32_t sample = lay.shown[e];
        const int32_t d = drawnWidth(sample);
        // Rows are tileHeight plus gap apart, counted from ErsteZeile.
        const int64_t ty = geo_.areaY + int64_t{row - ErsteZeile} * (geo_.tileHeight + gap);
        const auto ku = static_cast<size_t>(k);
        KachelSample[ku] = static_cast<int16_t>(sample);
        KachelX[ku] = static_cast<int16_t>(tx);
        KachelY[ku] = static_cast<int16_t>(ty);
        tileWidth[ku] = d;
        SampleEintragZeichnen(sample, static_cast<int32_t>(tx), static_cast<int32_t>(ty), KachelAuswahl[ku] != 0, d);
        // The cache of the tile context is reset after each tile, so a later SampleToHdc for the
        // same sample draws it again.
        cachedSample_ = -1;
        ++k;
        // Advances by the drawn width plus the gap, the same step rowLayout used when it wrapped
        // the rows.
        tx += d + gap;
    }
    KachelAnzahl = k;
    // When the row count has shrunk, the scroll position is pulled back to the last row.
    if (ErsteZeile > lastRow) ErsteZeile = ZielZeile = std::max(lastRow, 0);
    ports_.window.invalidateListArea();
}

// The layout is rebuilt only when some part of the key changed (page, slot, sort mode, geometry,
// bar width, edition fields, rowWrites or orderWrites_); otherwise the cached one is returned.
const SampleList::RowLayout& SampleList::rowLayout(int n, int slot) {
    const Edition& ed = ctx_.ed();
    const RowLayout::Key key{n,
                             slot,
                             SortierModus,
                             geo_.areaX,
                             geo_.areaWidth,
                             geo_.gap,
                             ctx_.TaktBreite,
                             ed.MaxSampleTakte,
                             ed.Kind,
                             ed.StilNummer,
                             ctx_.library.rowWrites,
                             orderWrites_};
    if (layout_.valid && layout_.key == key) return layout_;
    layout_.key = key;
    layout_.valid = true;

    // The entries shown, in visiting order.
    std::vector<int32_t>& shown = layout_.shown;
    shown.clear();
    const int32_t first = SlotEnde[static_cast<size_t>(slot - 1)] + 1;
    const int32_t last = SlotEnde[static_cast<size_t>(slot)];
    // Page 11 in sort mode 1 walks its slot backwards.
    const bool newestFirst = SortierModus == 1 && n == 11;
    for (int32_t i = 0; i <= last - first; ++i) {
        const int32_t pos = newestFirst ? last - i : first + i;
        const int32_t x = SampleListe[static_cast<size_t>(pos)];
        if (shownOnPage(x, n, true)) shown.push_back(x);
    }

    // The row of each entry and each row's indent. A tile moves to the next row when its full
    // width does not fit; the row then advances by its drawn width.
    const int64_t L = geo_.areaX, right = int64_t{geo_.areaX} + geo_.areaWidth, gap = geo_.gap;
    std::vector<int32_t>& rowOf = layout_.rowOf;
    std::vector<int32_t>& firstEntry = layout_.firstEntry;
    std::vector<int32_t>& indent = layout_.indent;
    rowOf.assign(shown.size(), 0);
    firstEntry.assign(1, 0);
    indent.clear();
    int64_t x = L;
    bool rowHasTile = false;
    // The indent is half the space left after the last tile's gap, rounded and at least 0; for
    // example, an area of 0..1000 with gap 10 and tiles ending at x=910 gives (1000-910-10)/2 =
    // 40.
    auto closeRow = [&] { indent.push_back(std::max<int32_t>(0, roundHalfEven(static_cast<double>(right - x - gap) / 2))); };
    for (size_t e = 0; e < shown.size(); ++e) {
        const int64_t w = ctx_.library.Breite[static_cast<size_t>(shown[e])];
        // Wrapping is decided by the full Breite while x advances by the capped drawn width; a row
        // always takes its first tile, even one wider than the area.
        if (rowHasTile && x + w > right) {
            closeRow();
            firstEntry.push_back(static_cast<int32_t>(e));
            x = L;
        }
        rowOf[e] = static_cast<int32_t>(indent.size());
        x += drawnWidth(shown[e]) + gap;
        rowHasTile = true;
    }
    closeRow();
    return layout_;
}

void SampleList::SampleToHdc(int32_t snum, int sel) {
    // Drawing is skipped when the same sample with the same selection is already in the tile
    // context and the library has not changed.
    if (snum == cachedSample_ && sel == cachedSel_ && ctx_.library.rowWrites == cachedWrites_) return;
    cachedSample_ = snum;
    cachedSel_ = sel;
    cachedWrites_ = ctx_.library.rowWrites;
    // An invalid number or 0 updates the cache but draws nothing.
    if (!ctx_.library.valid(snum) || snum == 0) return;
    const auto n = static_cast<size_t>(snum);
    const Bibliothek& b = ctx_.library;
    // Drum-range samples use the drum set at one bar's width. Other samples use the group set for
    // groups 1..12 or the extended set from group 13 up, the latter never drawn selected; groups
    // below 1 draw nothing.
    if (snum >= kDrumFrom && snum <= kDrumTo) {
        ports_.tiles.drawTile(sets_.drums, 0, ctx_.TaktBreite, b.Name[n], b.Name2[n], sel != 0);
        return;
    }
    const int16_t g = b.Gruppe[n];
    if (g >= 1 && g <= 12) ports_.tiles.drawTile(sets_.groups, g - 1, b.Breite[n], b.Name[n], b.Name2[n], sel != 0);
    else if (g >= 13) ports_.tiles.drawTile(sets_.extended, g - 13, b.Breite[n], b.Name[n], b.Name2[n], false);
}

void SampleList::SampleEintragZeichnen(int32_t sample, int32_t x, int32_t y, bool markiert, int32_t d) {
    // The current preview sample is also drawn selected while highlightCurrent is set.
    const bool selected = markiert || (sample == VorhoerSample && highlightCurrent);
    SampleToHdc(sample, selected ? 1 : 0);
    // A negative width asks for the drawn width.
    if (d < 0) d = drawnWidth(sample);
    ports_.window.copyTile(x + geo_.layoutX, y + geo_.layoutY, d, geo_.tileHeight);
}

bool SampleList::SampleEintragTreffer(int32_t x, int32_t y, int32_t ex, int32_t ey, int32_t sample) const {
    const int32_t width = drawnWidth(sample);
    // Every edge counts as inside, for the width and the height alike.
    return ex <= x && x <= ex + width && ey <= y && y <= ey + geo_.tileHeight;
}

// ---- scrolling ---------------------------------------------------------------------------

void SampleList::ListeNachOben() {
    ErsteZeile = ZielZeile = 0;
    ports_.sliders.ReglerSetWert(core::elementNumber(core::Element::ListSlider), 32767);
}

void SampleList::ScrollRepeatUp() {
    if (ErsteZeile > 0) {
        --ErsteZeile;
        SetVScroll();
    }
}

void SampleList::ScrollRepeatDown() {
    // Scrolling down stops three rows before the end, and lists of fewer than 5 rows stay at row
    // 0.
    if (ErsteZeile < ZeilenAnzahl - 3) {
        ++ErsteZeile;
        if (ZeilenAnzahl < 5) ErsteZeile = 0;
        SetVScroll();
    }
}

void SampleList::ListeHoch() {
    ScrollRepeatUp();
    // Scrolls once now, then arms the session's repeat with code 3 after kRepeatFirstMs.
    ports_.session.armRepeat(3, kRepeatFirstMs);
}

void SampleList::ListeRunter() {
    ScrollRepeatDown();
    ports_.session.armRepeat(4, kRepeatFirstMs);
}

void SampleList::SetVScroll() {
    ZielZeile = ErsteZeile;
    // The slider runs from 32767 at the top down to 0; for example, 13 rows with ErsteZeile 5 give
    // b = round(5*32768/10) = 16384 and a value of 16383.
    const int32_t b = ZeilenAnzahl <= 3 ? 0 : roundHalfEven(static_cast<double>(ErsteZeile) * 32768.0 / (ZeilenAnzahl - 3));
    ports_.sliders.ReglerSetWert(core::elementNumber(core::Element::ListSlider), std::clamp(32767 - b, 0, 32767));
    SButt(currentPage);
}

void SampleList::sliderMoved(int32_t value) {
    value = std::clamp(value, 0, 32767);
    // The reverse of SetVScroll: 13 rows and a value of 16383 give round(10*16384/32767) = 5. Only
    // the target row is set here; timerTick does the scrolling.
    ZielZeile = ZeilenAnzahl < 5 ? 0 : roundHalfEven(static_cast<double>(ZeilenAnzahl - 3) * (32767 - value) / 32767.0);
}

void SampleList::timerTick() {
    // The redraw happens once per tick, however many slider moves came in between.
    if (ZielZeile == ErsteZeile) return;
    ErsteZeile = ZielZeile;
    SButt(currentPage);
}

// ---- selection, clicks and the menu ------------------------------------------------------

void SampleList::SampleAuswahlLeeren() {
    KachelAuswahl.fill(0);
    AuswahlVorhanden = false;
}

int16_t SampleList::SampleKlick(int Button, int, int32_t x, int32_t y) {
    if (!ports_.window.soundGroupPageShown()) return 0;
    int32_t k = 0;
    // The first tile in drawing order whose rectangle holds the point wins.
    while (k < KachelAnzahl && !SampleEintragTreffer(x, y, KachelX[static_cast<size_t>(k)], KachelY[static_cast<size_t>(k)],
                                                     KachelSample[static_cast<size_t>(k)]))
        ++k;
    if (k >= KachelAnzahl) return 0;
    const auto ku = static_cast<size_t>(k);
    VorhoerAnfrage = true;
    VorhoerSample = ListeGedruecktSample = KachelSample[ku];
    ports_.session.clearPreviewCompanions();
    // In eraser mode a user sample goes straight to imloe, which still asks; any other sample
    // turns eraser mode off, and the click goes on.
    if (ports_.session.Radiermodus()) {
        if (VorhoerSample >= kUserFrom && VorhoerSample <= kUserTo) {
            highlightCurrent = true;
            SampleListeZeichnen(currentPage);
            imloe();
            ports_.window.erasePointer();
            return -1;
        }
        ports_.session.eraserOff();
    }
    if (Button == kButtonRight) {
        highlightCurrent = true;
        ports_.session.AllStop();
        SampleKontextMenue(x + geo_.layoutX, y + geo_.layoutY);
        return -1;
    }
    // Pressing a selected tile drags the whole selection, and the frame encloses all selected
    // tiles with a margin of 2 pixels.
    if (KachelAuswahl[ku]) {
        int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (size_t i = 0; i < static_cast<size_t>(KachelAnzahl); ++i) {
            if (!KachelAuswahl[i]) continue;
            left = std::min<int64_t>(left, KachelX[i]);
            top = std::min<int64_t>(top, KachelY[i]);
            right = std::max<int64_t>(right, int64_t{KachelX[i]} + tileWidth[i]);
            bottom = std::max<int64_t>(bottom, int64_t{KachelY[i]} + geo_.tileHeight);
        }
        RahmenX = static_cast<int32_t>(left - 2);
        RahmenY = static_cast<int32_t>(top - 2);
        RahmenBreite = static_cast<int32_t>(right - left + 4);
        RahmenHoehe = static_cast<int32_t>(bottom - top + 4);
        ZiehMehrfach = true;
    }
    // The tile index goes to the session, which starts the drag of that tile.
    ports_.session.SampiStarten(k);
    return -1;
}

void SampleList::SampleKontextMenue(int32_t x, int32_t y) {
    SampleListeZeichnen(currentPage);
    auto text = [&](TextSlot slot) {
        return ports_.dialogs.textSlot(slotNumber(slot));
    };
    std::vector<ListMenuItem> items = {{"hyper", text(TextSlot::HyperWithSample), false},
                                       {"hyperweg", "-", false},
                                       {"sortimport", text(TextSlot::SortByImport), true},
                                       {"sortalpha", text(TextSlot::SortByName), true},
                                       {"sortharm", text(TextSlot::SortByHarmony), false},
                                       {"sortlang", text(TextSlot::SortByLength), true},
                                       {"sortweg", "-", false},
                                       {"samplename", text(TextSlot::RenameSample), false},
                                       {"sampleloesch", text(TextSlot::DeleteSample), false}};
    // Sort modes in the same order as the items; separators and actions have 0, so they are never
    // checked.
    const int16_t modes[] = {0, 0, 1, 2, 4, 8, 0, 0, 0};
    for (size_t i = 0; i < items.size(); ++i) items[i].checked = modes[i] != 0 && modes[i] == SortierModus;
    const int32_t s = VorhoerSample;
    // Own user or drum samples also show the separator, rename and delete items; the delete
    // caption changes for a file in RECSAV or a Name2 of 251 bytes or more.
    const bool own = (s >= kUserFrom && s <= kUserTo) || (s >= kDrumFrom && s <= kDrumTo);
    if (own && ctx_.library.valid(s)) {
        items[6].visible = items[7].visible = items[8].visible = true;
        const auto n = static_cast<size_t>(s);
        std::vector<std::string> path;
        const bool recording = isTakePath(ctx_.library.Pfad[n], installWurzel_) && components(ctx_.library.Pfad[n], path) &&
                               path.size() >= 2 && kit::equalText(path[path.size() - 2], "RECSAV");
        if (ctx_.library.Name2[n].size() >= 251 || recording) items[8].caption = text(TextSlot::DeleteItemOfTake);
    }
    const std::string chosen = ports_.menus.popup(x, y, items);
    if (!chosen.empty()) menuItem(chosen);
}

void SampleList::menuItem(std::string_view name) {
    const struct {
        std::string_view item;
        int16_t mode;
    } modes[] = {{"sortimport", 1}, {"sortalpha", 2}, {"sortharm", 4}, {"sortlang", 8}};
    for (const auto& m : modes)
        if (name == m.item) {
            SortierModus = m.mode;
            sorting(-1);
            return;
        }
    if (name == "samplename") msgname();
    else if (name == "sampleloesch") imloe();
}

void SampleList::SelSa(int shift, int32_t sx, int32_t sy, int32_t sb, int32_t sh) {
    if (!ports_.window.soundGroupPageShown()) return;
    if (!shift) SampleAuswahlLeeren();
    // The band spans sx..sx+sb across, edges included, and sy up to but not including sy+sh down.
    const double a = static_cast<double>(sx) + sb, b = static_cast<double>(sy) + sh, h = geo_.tileHeight;
    auto inBand = [&](double px, double py) { return px >= sx && px <= a && py >= sy && py < b; };
    for (size_t k = 0; k < static_cast<size_t>(KachelAnzahl); ++k) {
        const double ex = KachelX[k], ey = KachelY[k], w = tileWidth[k];
        // A tile is hit when one of six points on its left and right edges (top, middle, bottom)
        // lies in the band, or when the band's left edge crosses the tile and the tile's top or
        // bottom edge lies within the band's rows.
        const bool hit = inBand(ex, ey) || inBand(ex, ey + h) || inBand(ex, ey + h / 2) || inBand(ex + w, ey + h / 2) ||
                         inBand(ex + w, ey + h) || inBand(ex + w, ey) ||
                         (ex < sx && sx < ex + w && ((ey + h >= sy && ey + h < b) || (ey >= sy && ey < b)));
        if (!hit) continue;
        KachelAuswahl[k] = 1;
        AuswahlVorhanden = true;
        // The scroll row is recorded, so SampleListeZeichnen clears the selection once the list
        // scrolls away from it.
        AuswahlZeile = static_cast<int16_t>(ErsteZeile);
    }
    SampleListeZeichnen(currentPage);
    ports_.session.AuswahlAufheben();
    ports_.session.ZSpuren();
}

// ---- rename and delete -------------------------------------------------------------------

void SampleList::msgname() {
    ports_.session.AllStop();
    const int32_t s = VorhoerSample;
    if (ctx_.library.valid(s) && s > 0) {
        const auto n = static_cast<size_t>(s);
        const std::string text1(kit::trim(ctx_.library.Name[n])), text2(kit::trim(ctx_.library.Name2[n]));
        SampleAuswahlLeeren();
        SampleListeZeichnen(currentPage);
        // The rename dialog gets both names trimmed and the path lower-cased; msgok runs only when
        // the dialog returns texts.
        if (auto texts = ports_.menus.rename(text1, text2, kit::lcase(ctx_.library.Pfad[n])))
            msgok(texts->first, texts->second);
    }
    // The library is marked changed and the preview cleared even when nothing was renamed.
    ctx_.BibliothekGeaendert = true;
    VorhoerSample = ListeGedruecktSample = 0;
    ports_.session.clearPreviewCompanions();
    ports_.session.AlleSpurenNeu();
    ports_.session.ZSpuren();
    SButt(currentPage);
}

void SampleList::msgok(std::string_view text1, std::string_view text2) {
    if (!ctx_.library.valid(VorhoerSample) || VorhoerSample == 0) return;
    // Each name is cut to 250 bytes and then trimmed before RenameRow.
    RenameRow(ctx_, VorhoerSample, std::string(kit::trim(text1.substr(0, std::min<size_t>(text1.size(), 250)))),
              std::string(kit::trim(text2.substr(0, std::min<size_t>(text2.size(), 250)))));
}

bool SampleList::deletable(int32_t s) const { return (s >= kUserFrom && s <= kUserTo) || (s >= kDrumFrom && s <= kDrumTo); }

bool SampleList::isTake(int32_t s) const {
    return ctx_.library.valid(s) && isTakePath(ctx_.library.Pfad[static_cast<size_t>(s)], installWurzel_);
}

// Compares the path text with every other row whose state is not 0.
bool SampleList::pathInUseElsewhere(int32_t s) const {
    const Bibliothek& b = ctx_.library;
    const std::string& path = b.Pfad[static_cast<size_t>(s)];
    for (int32_t n = 1; n <= b.max(); ++n)
        if (n != s && b.zustand(n) != 0 && kit::equalText(b.Pfad[static_cast<size_t>(n)], path)) return true;
    return false;
}

// Each track's placements are walked from the last one to the first, and only removals that
// PlatzierungLoeschen reports are counted.
int32_t SampleList::removePlacements(int32_t sample) {
    int32_t removed = 0;
    for (int32_t t = 0; t <= ctx_.ed().SpurenMax && t < static_cast<int32_t>(ctx_.Spuren.size()); ++t) {
        for (int32_t n = ctx_.Spuren[static_cast<size_t>(t)].Anzahl - 1; n >= 0; --n)
            if (ctx_.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(n)].SampleNr == sample &&
                ctx_.PlatzierungLoeschen(t, n))
                ++removed;
    }
    return removed;
}

void SampleList::clearRow(int32_t sample) {
    // A take's file (and an import's copy) goes with its row, unless another row in use
    // names the same file.
    const bool take = sample >= kUserFrom && sample <= kUserTo &&
                      (isTake(sample) || isImportCopy(ctx_.library.Pfad[static_cast<size_t>(sample)], installWurzel_));
    // The path is read before DeleteRow clears the row, and the file is deleted only after the row
    // is gone.
    const std::string file = take && !pathInUseElsewhere(sample) ? ctx_.library.Pfad[static_cast<size_t>(sample)] : "";
    DeleteRow(ctx_, sample);
    if (!file.empty()) ports_.session.deleteFile(file);
}

void SampleList::imloe() {
    auto text = [&](TextSlot slot) {
        return ports_.dialogs.textSlot(slotNumber(slot));
    };
    auto ask = [&](const std::string& prompt, TextSlot titleSlot, uint32_t kind) {
        return ports_.dialogs.askYesNo(prompt, text(titleSlot), kind);
    };
    int32_t removed = 0;
    bool singleDeleted = false;
    bool anySelected = false;
    for (size_t k = 0; k < static_cast<size_t>(KachelAnzahl); ++k) anySelected = anySelected || KachelAuswahl[k] != 0;
    // With a selection, one question covers all selected tiles, and tiles outside the user and
    // drum ranges are skipped without a word.
    if (anySelected) {
        if (ask(text(TextSlot::DeleteSelectedQuestion), TextSlot::DeleteSelectedTitle,
                core::kYesNoExclamation)) {
            for (size_t k = 0; k < static_cast<size_t>(KachelAnzahl); ++k) {
                const int32_t s = KachelSample[k];
                if (!KachelAuswahl[k] || !deletable(s)) continue;
                clearRow(s);
                removed += removePlacements(s);
            }
        }
    } else if (ctx_.library.valid(VorhoerSample) && VorhoerSample > 0) {
        const int32_t s = VorhoerSample;
        const auto n = static_cast<size_t>(s);
        const Bibliothek& b = ctx_.library;
        const bool user = s >= kUserFrom && s <= kUserTo, drum = s >= kDrumFrom && s <= kDrumTo;
        const std::string names = b.Name[n] + " - " + b.Name2[n];
        bool yes = false;
        // Each kind of sample gets its own question; a drum-range take is never deleted, and a
        // sample outside the user and drum ranges gets no question at all.
        if (user && isTake(s)) yes = ask(text(TextSlot::DeleteTakeBefore) + names + " (" + b.Pfad[n] + ")" +
                                              text(TextSlot::DeleteTakeAfter),
                                          TextSlot::DeleteTakeTitle, core::kYesNoQuestion);
        else if (drum && isTake(s)) yes = false;
        else if (user) yes = ask(text(TextSlot::DeleteUserBefore) + names + " (" + b.Pfad[n] + ")" +
                                   text(TextSlot::DeleteUserAfter),
                               TextSlot::DeleteUserTitle, core::kYesNoQuestion);
        else if (drum)
            yes = ask(text(TextSlot::DeleteDrumBefore) + names + " " + text(TextSlot::DeleteDrumAfter),
                      TextSlot::DeleteDrumTitle, core::kYesNoQuestion);
        if (yes) {
            clearRow(s);
            // After a single delete the order is rebuilt and re-sorted; after a selection delete
            // only the redraw at the end runs.
            SampleListeAufbauen(0);
            sorting(-1);
            removed += removePlacements(s);
            singleDeleted = true;
        }
    }
    SampleAuswahlLeeren();
    // Tracks are redrawn only when placements were removed.
    if (removed > 0) {
        ports_.session.AlleSpurenNeu();
        ports_.session.ZSpuren();
    }
    SButt(currentPage);
    // highlightCurrent stays on only after a single delete.
    if (!singleDeleted) highlightCurrent = false;
}

}  // namespace yx::song::ui
