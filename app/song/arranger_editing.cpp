#include "app/song/arranger_editing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kit/numbers.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::song {

namespace {

int32_t floorInt(double v) { return static_cast<int32_t>(std::floor(v)); }

int32_t roundInt(double v) {
    const double r = kit::vbRound(v);
    return static_cast<int32_t>(std::clamp(r, double{INT32_MIN}, double{INT32_MAX}));
}

// Range class of a sample number, as the mix file writes it.
int16_t rangeClass(int32_t nr) {
    if (nr >= 0 && nr <= 1999) return 0;
    if (nr >= kUserFrom && nr <= kUserTo) return 1;
    if (nr >= kDrumFrom && nr <= kDrumTo) return 2;
    return 3;
}

void putU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putI32(std::vector<uint8_t>& b, int32_t v) { putU32(b, static_cast<uint32_t>(v)); }
void putI16(std::vector<uint8_t>& b, int16_t v) {
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v)));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
}
int32_t getI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
int16_t getI16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t(p[1] << 8)); }

int32_t count(const Spur& s) { return std::clamp(s.Anzahl, 0, kMaxPlatzierungen); }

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
        for (int32_t i = 0; i < count(s); ++i) s.Slots[i].Markiert = -1;
    }
}

bool ArrangerEditor::AuswahlAufheben() {
    bool any = false;
    for (int32_t t = 0; t <= s_.ed().LetzteSpur && s_.trackValid(t); ++t) {
        Spur& s = s_.Spuren[t];
        for (int32_t i = 0; i < count(s); ++i) {
            if (s.Slots[i].Markiert == 0) continue;
            s.Slots[i].Markiert = 0;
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
        if (s.Slots[i].Markiert == 0) continue;
        s.Slots[i].Markiert = 0;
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
            if (hit) pl.Markiert = -1;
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
            if (s.Slots[i].Pos >= 0 && s.Slots[i].Markiert != 0) {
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
            if (pl.Pos < 0 || pl.Markiert == 0) continue;
            ++n;
            if (lowest < 0) lowest = t;
            earliest = std::min(earliest, pl.Pos);
        }
    }
    if (lowest >= 0) ErsteKopierteSpur = static_cast<int16_t>(lowest);
    else earliest = 0;

    std::vector<uint8_t> out;
    out.reserve(4 + size_t{n} * kClipboardRecordSize);
    putU32(out, n);
    for (int32_t t = 0; t <= last; ++t) {
        const Spur& s = s_.Spuren[t];
        for (int32_t i = 0; i < count(s); ++i) {
            const Platzierung& pl = s.Slots[i];
            if (pl.Pos < 0 || pl.Markiert == 0) continue;
            putI16(out, rangeClass(pl.SampleNr));
            putI32(out, t);
            putI32(out, i);
            putI32(out, pl.Pos - earliest);
            putI16(out, pl.SampleNr);
            putI32(out, pl.Links);
            putI32(out, pl.Rechts);
            putI16(out, pl.Volume);
            putI16(out, pl.Markiert);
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
        const int32_t links = getI32(r + 16), rechts = getI32(r + 20);
        const int16_t volume = getI16(r + 24), markiert = getI16(r + 26);
        const int64_t target = source + (int64_t{ersteSpur} - a);
        // A clipboard is outside data: its track, sample and trims are checked before use.
        if (target < 0 || target > last || !s_.trackValid(static_cast<int32_t>(target)) || sample < 1 ||
            sample > s_.ed().SampleTabelleMax || s_.Bib.zustand(sample) == 0 || links < 0 || rechts < 0) {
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
            pl.Links = links;
            pl.Rechts = rechts;
            pl.Volume = volume;
            pl.SampleNr = sample;
            pl.Markiert = markiert != 0 ? int16_t{-1} : int16_t{0};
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
    if (s.Anzahl >= kMaxPlatzierungen) return;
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
    if (drag.BearbeitungsKopie.Markiert != 0)
        moveGroup(drag, zielSpur, zielTick, verschieben);
    else
        moveSingle(drag, zielSpur, zielTick, verschieben);
}

void ArrangerEditor::moveGroup(const DragState& drag, int32_t zielSpur, int32_t zielTick, bool verschieben) {
    const int32_t last = std::min(s_.ed().LetzteSpur, s_.ed().SpurenMax);
    const int32_t drum = s_.ed().DrumSpur;
    const int64_t delta = int64_t{zielSpur} - drag.BearbeiteteSpur;
    const int64_t r = drag.BearbeitungsKopie.Pos;
    const auto tracks = static_cast<size_t>(last) + 1;
    bleibt_.resize(tracks);
    kommt_.resize(tracks);
    bleibtGesetzt_.assign(tracks, 0);
    for (auto& v : bleibt_) v.clear();
    for (auto& v : kommt_) v.clear();

    // Each source track's outcome is taken from the song as it was, so the order in which
    // tracks are visited does not matter: what stays, and what arrives on the target.
    for (int32_t s = 0; s <= last; ++s) {
        const Spur& src = s_.Spuren[s];
        const int32_t n = count(src);
        const int64_t h = s + delta;
        const bool hValid = h >= 0 && h <= last;
        const bool sameSide = (s != drum && h != drum) || delta == 0;
        auto& stays = bleibt_[static_cast<size_t>(s)];
        // A track without marks neither gives nor loses anything.
        if (std::none_of(src.Slots.begin(), src.Slots.begin() + n,
                         [](const Platzierung& pl) { return pl.Markiert != 0 && pl.Pos >= 0; }))
            continue;
        if (hValid && n > 0 && sameSide) {
            auto& arrives = kommt_[static_cast<size_t>(h)];
            for (int32_t i = 0; i < n; ++i) {
                Platzierung pl = src.Slots[i];
                if (pl.Markiert == 0 || pl.Pos < 0) {
                    stays.push_back(pl);
                    continue;
                }
                int64_t w = zielTick + pl.Pos - r;
                if (verschieben && s == drum) w = (w + 64) & ~int64_t{127};
                const bool fits = w >= 0 && w <= kMaxTick;
                if (!verschieben) {
                    Platzierung orig = pl;
                    orig.Markiert = 0;
                    stays.push_back(orig);
                }
                if (!fits) continue;
                pl.Pos = static_cast<int32_t>(w);
                // Two moved onto one position (the drum track's snap): the later one stays.
                if (!arrives.empty() && arrives.back().Pos == pl.Pos) arrives.back() = pl;
                else arrives.push_back(pl);
            }
            bleibtGesetzt_[static_cast<size_t>(s)] = 1;
        } else if (s == drum && h < drum) {
            s_.DrumWarnung = 2;
        } else if (verschieben) {
            for (int32_t i = 0; i < n; ++i)
                if (src.Slots[i].Markiert == 0 || src.Slots[i].Pos < 0) stays.push_back(src.Slots[i]);
            bleibtGesetzt_[static_cast<size_t>(s)] = 1;
        }
    }

    // Merge what arrives into what stays on each target, then check every result fits.
    std::vector<std::vector<Platzierung>> result(tracks);
    std::vector<char> changed(tracks, 0);
    for (size_t h = 0; h < tracks; ++h) {
        const bool arrives = !kommt_[h].empty();
        if (!bleibtGesetzt_[h] && !arrives) continue;
        std::vector<Platzierung> base;
        if (bleibtGesetzt_[h]) {
            base = std::move(bleibt_[h]);
        } else {
            const Spur& sp = s_.Spuren[h];
            base.assign(sp.Slots.begin(), sp.Slots.begin() + count(sp));
        }
        std::vector<Platzierung>& out = result[h];
        if (!arrives) {
            out = std::move(base);
        } else {
            const std::vector<Platzierung>& in = kommt_[h];
            out.reserve(base.size() + in.size());
            size_t i = 0, j = 0;
            while (i < base.size() || j < in.size()) {
                if (i < base.size() && base[i].SampleNr < 1) {
                    ++i;  // an empty placement gives way
                } else if (j >= in.size() || (i < base.size() && base[i].Pos < in[j].Pos)) {
                    out.push_back(base[i++]);
                } else if (i < base.size() && base[i].Pos == in[j].Pos) {
                    out.push_back(in[j++]);
                    ++i;
                } else {
                    out.push_back(in[j++]);
                }
            }
        }
        if (out.size() > static_cast<size_t>(kMaxPlatzierungen)) {
            sys::debugLog("arranger: moving the selection would put " + std::to_string(out.size()) +
                          " placements on track " + std::to_string(h) + "; nothing was moved");
            return;
        }
        changed[h] = 1;
    }
    for (size_t h = 0; h < tracks; ++h) {
        if (!changed[h]) continue;
        Spur& sp = s_.Spuren[h];
        const int32_t oldCount = count(sp);
        const auto n = static_cast<int32_t>(result[h].size());
        std::copy(result[h].begin(), result[h].end(), sp.Slots.begin());
        for (int32_t i = n; i <= std::max(oldCount, n) && i < kTrackSlots; ++i) sp.Slots[i] = Platzierung{};
        sp.Anzahl = n;
        flag(static_cast<int32_t>(h));
    }
}

void ArrangerEditor::moveSingle(const DragState& drag, int32_t zielSpur, int32_t zielTick, bool verschieben) {
    AuswahlAufheben();
    const int32_t drum = s_.ed().DrumSpur;
    const int32_t src = drag.BearbeiteteSpur;
    const bool zielNormal = zielSpur >= 0 && zielSpur <= s_.ed().LetzteSpur && zielSpur != drum;
    if (src == drum && zielNormal) {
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
        pl.Markiert = -1;
        return;
    }
    // Refused on a track it could go to (a full one): the moved placement goes back.
    const bool zielValid = zielSpur >= 0 && zielSpur <= s_.ed().LetzteSpur;
    if (removed && zielValid) {
        Platzierung back = copy;
        back.Markiert = 0;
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
    if (matrixPage && row != 16) return 0;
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
    m.p = static_cast<int32_t>(p);
    m.s = static_cast<int32_t>(std::clamp(kit::vbRound(p * 32767.0 / 12600.0), 0.0, 32767.0));
    m.pitchA = static_cast<int32_t>(kit::vbRound(428.0 + p * 142.0 / 12600.0));
    m.pitchB = static_cast<int32_t>(kit::vbRound(429.0 + p * 142.0 / 12600.0));
    return m;
}

std::string undoPath(const SongContext& ctx) { return ctx.TempOrdner + std::string(kUndoName); }

int16_t UndoSpeichern(SongContext& ctx) { return MixDateiSchreiben(ctx, undoPath(ctx), 0); }

ReadResult UndoLaden(SongContext& ctx) {
    const std::string path = undoPath(ctx);
    if (!isRegularFile(path)) return {0, ReadStatus::Missing};
    const std::string mixDatei = ctx.MixDatei;
    ReadResult r = MixDateiLesen(ctx, path, "");
    ctx.MixDatei = mixDatei;  // the song still belongs to its own file
    if (r.status == ReadStatus::Complete || r.status == ReadStatus::Partial) ctx.MixGeaendert = true;
    return r;
}

}  // namespace yx::song
