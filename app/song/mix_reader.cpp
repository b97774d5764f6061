// The two mix readers. Every value from the file is checked before it is used: a damaged
// or truncated file stops the read with what was read so far and a partial status.
#include <algorithm>

#include "app/song/mix_file.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {

constexpr int kIconAusruf = 48;

void meldung(SongContext& ctx, std::vector<int> slots, std::string text, int titel, int icon) {
    Meldung m;
    m.slots = std::move(slots);
    m.text = std::move(text);
    m.titelSlot = titel;
    m.icon = icon;
    meldungSenden(ctx, m);
}

std::string slotText(const SongContext& ctx, int slot) {
    return ctx.dienste.textSlot ? ctx.dienste.textSlot(slot) : std::string();
}

void beschaedigtMelden(SongContext& ctx) { meldung(ctx, {7}, slotText(ctx, 7), 2, kIconAusruf); }

struct Lesung {
    Lesung(SongContext& c, MixLeser& leser, bool alteGeneration) : ctx(c), r(leser), alt(alteGeneration) {}
    SongContext& ctx;
    MixLeser& r;
    bool alt = false;             // previous generation
    bool teilweise = false;       // something was dropped as damaged or could not be placed
    bool eingebettet = false;
    std::string ordner;           // extraction folder
    EinbettungsKarte karte;
    std::array<bool, 7> kitFehlt{};

    int32_t grooveFinden(const std::array<int16_t, 16>& zellen, int vergleich, const std::string& name,
                         const std::string& name2) {
        Bibliothek& b = ctx.Bib;
        for (int32_t n = kDrumVon; n <= kDrumBis; ++n) {
            if (b.zustand(n) < 1 || !kit::equalText(b.Name[n], name) || !kit::equalText(b.Name2[n], name2)) continue;
            const auto& z = ctx.GrooveZellen[n - kDrumVon];
            if (std::equal(z.begin(), z.begin() + vergleich, zellen.begin())) return n;
        }
        for (int32_t n = kDrumVon; n < kDrumBis; ++n) {
            if (b.zustand(n) != 0) continue;
            b.Breite[n] = ctx.TaktBreite;
            b.Takte[n] = 1;
            b.Pfad[n].clear();
            b.Name[n] = name;
            b.Name2[n] = name2;
            b.Herkunft[n] = 0;
            b.Gruppe[n] = 11;
            ctx.GrooveZellen[n - kDrumVon] = zellen;
            b.setZustand(n, 10);
            ctx.BibliothekGeaendert = -1;
            return n;
        }
        return 0;  // every groove entry is in use: nothing is overwritten
    }

    // Reads one track block into track t. False when the file ended or is damaged.
    bool spurLesen(int32_t t) {
        r.u8();
        int32_t anzahl = r.i32();
        if (r.kaputt()) return false;
        if (anzahl < 0) {
            r.setKaputt();
            return false;
        }
        std::vector<Platzierung> behalten;
        behalten.reserve(static_cast<size_t>(std::min(anzahl, kMaxPlatzierungen)));
        int64_t earlier = INT64_MIN;
        for (int32_t m = 0; m < anzahl; ++m) {
            uint8_t klasse = r.u8();
            int32_t erster = r.i32();
            Platzierung p;
            p.SampleNr = r.i16();
            if (erster < 0) {
                p.Pos = ~erster;
            } else {
                p.Pos = erster;
                p.Links = r.i32();
                p.Rechts = r.i32();
                p.Volume = r.i16();
            }
            std::string pfad, name, name2;
            int16_t gruppe = 0, herkunft = 0;
            std::array<int16_t, 16> zellen{};
            int vergleich = alt ? 10 : 16;
            if (klasse == 1) {
                pfad = MixTextLesen(r);
                name = MixTextLesen(r);
                name2 = MixTextLesen(r);
                gruppe = r.i16();
                r.i32();
                herkunft = r.i16();
            } else if (klasse == 2) {
                for (int z = 0; z < vergleich; ++z) zellen[z] = r.i16();
                name = MixTextLesen(r);
                name2 = MixTextLesen(r);
            }
            if (r.kaputt()) break;
            bool gleichVorher = p.Pos == earlier;
            earlier = p.Pos;
            // Entries past 2500 are parsed so the next track stays in step, then dropped.
            if (m >= kMaxPlatzierungen || p.Pos > kMaxTick) {
                teilweise = true;
                continue;
            }
            if (gleichVorher) continue;
            if (klasse == 1) {
                if (eingebettet) {
                    if (const std::string* fileText = karte.finden(pfad)) pfad = sys::withTrailingBackslash(ordner) + *fileText;
                }
                int16_t nr = SampleImportieren(ctx, pfad, name, name2, herkunft, gruppe);
                if (nr < 1) continue;
                p.SampleNr = nr;
            } else if (klasse == 2) {
                int32_t nr = grooveFinden(zellen, vergleich, name, name2);
                if (nr < 1) {
                    teilweise = true;
                    continue;
                }
                p.SampleNr = static_cast<int16_t>(nr);
            } else {
                // Row 0 is the preview row; numbers past the table do not exist.
                if (p.SampleNr <= 0 || p.SampleNr > ctx.Bib.max()) {
                    teilweise = true;
                    continue;
                }
                if (ctx.Bib.zustand(p.SampleNr) == 0) {
                    int k = ctx.kitVon(p.SampleNr);
                    if (k >= 10) kitFehlt[k - 10] = true;
                    continue;
                }
            }
            p.Markiert = 0;
            behalten.push_back(p);
        }
        // Crafted files may hold positions out of order: sort and keep the first of equals.
        if (!std::is_sorted(behalten.begin(), behalten.end(),
                            [](const Platzierung& a, const Platzierung& b) { return a.Pos < b.Pos; })) {
            std::stable_sort(behalten.begin(), behalten.end(),
                             [](const Platzierung& a, const Platzierung& b) { return a.Pos < b.Pos; });
            teilweise = true;
        }
        auto endTick = std::unique(behalten.begin(), behalten.end(),
                                [](const Platzierung& a, const Platzierung& b) { return a.Pos == b.Pos; });
        behalten.erase(endTick, behalten.end());
        Spur& s = ctx.Spuren[t];
        std::copy(behalten.begin(), behalten.end(), s.Slots.begin());
        s.Anzahl = static_cast<int32_t>(behalten.size());
        s.Slots[s.Anzahl] = Platzierung{};
        ctx.SpurNeu[t] = -1;
        if (t == ctx.ed().DrumSpur) ctx.DrumSpurGeaendert = -1;
        return !r.kaputt();
    }

    bool kitListeLesen() {
        int16_t k = r.i16();
        if (r.kaputt()) return false;
        if (k < 0 || k > 99) {
            r.setKaputt();
            return false;
        }
        for (int i = 0; i <= k && !r.kaputt(); ++i) {
            r.i32();
            r.i32();
            MixTextLesen(r);
        }
        return !r.kaputt();
    }

    bool drumsLesen() {
        DrumEinstellungen d;
        d.FilterLed = r.i16();
        d.CutOff = r.i16();
        d.Resonanz = r.i16();
        d.EchoLed = r.i16();
        d.EchoZeit = r.i16();
        d.Feedback = r.i16();
        d.DistortionLed = r.u8();
        d.Loop = r.u8();
        d.Distortion = r.i16();
        d.DrumVolume = r.i16();
        if (r.kaputt()) return false;
        ctx.Drums = d;
        return true;
    }

    // Block length, extraction, then back to the track blocks.
    bool einbettungUndBloecke(int16_t flag) {
        uint64_t p = r.pos();
        int32_t b = r.i32();
        if (r.kaputt()) return false;
        eingebettet = flag == -1;
        if (eingebettet) {
            uint64_t liste = p + static_cast<uint64_t>(b) + 4;
            if (b < 0 || liste > r.quelle().byteSize() ||
                !MixSamplesAuspacken(ctx, r.quelle(), liste + 1, ordner, karte))
                teilweise = true;
            r.setPos(p);
            r.i32();
        }
        return !r.kaputt();
    }

    void kitMeldung() {
        if (std::none_of(kitFehlt.begin(), kitFehlt.end(), [](bool b) { return b; })) return;
        if (alt && ctx.ed().Kolbo) return;
        std::string text = slotText(ctx, 246) + "\r\n";
        for (int k = 0; k < 7; ++k)
            if (kitFehlt[k]) text += ctx.SampleBereiche[10 + k].Name + "\r\n";
        text += "\r\n" + slotText(ctx, 247);
        meldung(ctx, {246, 247}, text, 248, kIconAusruf);
    }

    LeseErgebnis abschluss(bool bisZumEnde) {
        kitMeldung();
        bool marke = bisZumEnde && r.u32() == kEndeMarke && !r.kaputt();
        if (!marke) {
            beschaedigtMelden(ctx);
            teilweise = true;
        }
        // A partly read song is not the file: it stays marked changed.
        if (teilweise) ctx.MixGeaendert = -1;
        return {static_cast<int16_t>(marke ? -1 : 0), teilweise ? LeseStatus::Teilweise : LeseStatus::Vollstaendig};
    }
};

std::string bisNull(const std::string& s) { return s.substr(0, s.find('\0')); }

void padsLeeren(SongContext& ctx) {
    for (Pad& p : ctx.PadTabelle) p = Pad{};
}

void storeVorgaben(SongContext& ctx) {
    ctx.Store->setGanzerText("");
    ctx.Store->SetMixParameter("BOOU", "1");
    for (int i = 0; i <= 9; ++i) {
        ctx.Store->SetMixParameter("BOOU1_" + std::to_string(i), "50");
        ctx.Store->SetMixParameter("BOOU2_" + std::to_string(i), "50");
        ctx.Store->SetMixParameter("DrumEQ" + std::to_string(i), "50");
    }
}

LeseErgebnis aktuellLesen(SongContext& ctx, MixLeser& r, bool rilo3InRilo4) {
    const Edition& ed = ctx.ed();
    Lesung l(ctx, r, false);
    l.ordner = ctx.MixWavesOrdner;
    ctx.SpurenLeeren();
    r.i32();
    r.i16();
    int32_t tempo = r.i32();
    if (r.kaputt()) return l.abschluss(false);
    ctx.Header.Tempo = tempo;
    std::string s1 = MixTextLesen(r);
    std::string s2 = MixTextLesen(r);
    if (r.kaputt()) return l.abschluss(false);
    ctx.Header.Titel = bisNull(s1);
    size_t null = s2.find('\0');
    ctx.Header.Autor = null == std::string::npos ? "-" : s2.substr(0, null);
    if (null != std::string::npos && s2.size() - null - 1 >= 7)
        ctx.Store->setGanzerText(s2.substr(null + 1));
    else
        storeVorgaben(ctx);

    int32_t letzterKanal = rilo3InRilo4 ? 33 : ed.SpurenMax + 1;
    for (int32_t n = 0; n <= letzterKanal; ++n) {
        int16_t pan = r.i16(), loud = r.i16(), mute = r.i16(), solo = r.i16();
        if (r.kaputt()) return l.abschluss(false);
        // The 32-track layout's drum and pad channels sit at 32 and 33.
        int32_t k = rilo3InRilo4 && n >= 32 ? n - 32 + ed.DrumSpur : n;
        ctx.Header.Pan[k] = pan;
        ctx.Header.Lautstaerke[k] = loud;
        ctx.Header.Mute[k] = mute;
        ctx.Header.Solo[k] = solo;
    }
    int16_t flag = r.i16();
    MixTextLesen(r);
    if (r.kaputt() || !l.kitListeLesen()) return l.abschluss(false);

    padsLeeren(ctx);
    for (Pad& pad : ctx.PadTabelle) {
        Pad p;
        p.Name = r.text(r.u16());
        p.Sample = r.i16();
        p.SampleName = r.text(r.u16());
        p.Pitch = r.i16();
        p.Pan = r.i16();
        p.Reverse = r.i16();
        p.Volume = r.i16();
        // Both path strings are dropped: shut-down deletes and the renderer overwrites them.
        r.text(r.u16());
        r.text(r.u16());
        p.Gerendert = r.i16();
        p.Geaendert = r.i16();
        p.Reserviert = r.i32();
        if (r.kaputt()) return l.abschluss(false);
        pad = p;
    }
    for (int i = 1; i <= 16; ++i) ctx.PadTabelle[i].Gerendert = 0;
    if (!l.drumsLesen() || !l.einbettungUndBloecke(flag)) return l.abschluss(false);

    int32_t letzteDateiSpur = rilo3InRilo4 ? 32 : ed.LetzteSpur;
    for (int32_t ft = 0; ft <= letzteDateiSpur; ++ft) {
        int32_t t = rilo3InRilo4 && ft == 32 ? ed.DrumSpur : ft;
        if (!l.spurLesen(t)) return l.abschluss(false);
    }
    return l.abschluss(true);
}

bool alteId(const Edition& ed, uint32_t id) {
    return (ed.Vimsa && id == 2185) || (ed.Kolbo && id == 4585) || ((ed.Rilo3 || ed.Rilo4) && id == 2585);
}

LeseErgebnis altLesen(SongContext& ctx, MixLeser& r, std::string_view ordnerIn) {
    const Edition& ed = ctx.ed();
    Lesung l(ctx, r, true);
    std::string ordner(ordnerIn);
    l.ordner = ordner + (!ordner.empty() && ordner.back() == '\\' ? "MIXWAVES\\" : "\\MIXWAVES\\");
    if (ctx.dienste.mixloeschen) ctx.dienste.mixloeschen();
    ctx.SpurenLeeren();
    r.i32();
    r.i16();
    int32_t tempo = r.i32();
    std::string titel = MixTextLesen(r);
    std::string autor = MixTextLesen(r);
    if (r.kaputt()) return l.abschluss(false);
    ctx.Header.Tempo = tempo;
    ctx.Header.Titel = bisNull(titel);
    ctx.Header.Autor = bisNull(autor);
    for (int e = 0; e < 18; ++e) {
        int16_t code = r.i16(), loud = r.i16();
        if (r.kaputt()) return l.abschluss(false);
        int16_t pan = code == 0 ? 128 : code == 1 ? 0 : code == 2 ? 255 : code;
        ctx.Header.Pan[e] = pan;
        if (e < 16) ctx.Header.Lautstaerke[e] = loud;
        if (e == 16) ctx.Header.Lautstaerke[ed.DrumSpur] = loud;
    }
    int16_t flag = r.i16();
    MixTextLesen(r);
    if (r.kaputt() || !l.kitListeLesen()) return l.abschluss(false);
    for (int i = 1; i <= 10; ++i) {
        std::string name = MixTextLesen(r);
        int16_t sample = r.i16();
        std::string sampleName = MixTextLesen(r);
        int16_t pitch = r.i16(), reverse = r.i16(), volume = r.i16(), pan = r.i16();
        if (r.kaputt()) return l.abschluss(false);
        Pad& p = ctx.PadTabelle[i];
        p.Name = name;
        p.Sample = sample;
        p.SampleName = sampleName;
        p.Pitch = pitch;
        p.Reverse = reverse;
        p.Volume = volume;
        p.Pan = pan;
        p.Gerendert = 0;
    }
    if (!l.drumsLesen() || !l.einbettungUndBloecke(flag)) return l.abschluss(false);
    for (int32_t ft = 0; ft <= 16; ++ft) {
        int32_t t = ft == 16 && !ed.Vimsa ? ed.DrumSpur : ft;
        if (!l.spurLesen(t)) return l.abschluss(false);
    }
    return l.abschluss(true);
}

}  // namespace

LeseErgebnis MixDateiLesen(SongContext& ctx, ByteQuelle& q, std::string_view ordner) {
    const Edition& ed = ctx.ed();
    MixLeser r(q);
    uint16_t id = r.u16();
    uint16_t hoch = r.u16();
    bool eigene = !r.kaputt() && hoch == 0 && id == ed.MixFormatId;
    bool rilo3InRilo4 = !r.kaputt() && hoch == 0 && ed.Rilo4 && id == 9585;
    if (eigene || rilo3InRilo4) return aktuellLesen(ctx, r, rilo3InRilo4);
    if (!r.kaputt() && hoch == 0 && alteId(ed, id)) return AlteMixDateiLesen(ctx, q, ordner);
    if (id >= 2567 && id <= 2570 && q.byteSize() >= 2) {
        std::string titel(kit::trim(ersteGenerationTitel(q)));
        meldung(ctx, {170, 171}, slotText(ctx, 170) + titel + slotText(ctx, 171), 153, kIconAusruf);
        return {0, LeseStatus::Abgelehnt};
    }
    beschaedigtMelden(ctx);
    return {0, LeseStatus::Abgelehnt};
}

LeseErgebnis MixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner) {
    DateiQuelle q(path);
    if (!q.offen()) return {0, LeseStatus::Fehlt};
    return MixDateiLesen(ctx, q, ordner);
}

LeseErgebnis AlteMixDateiLesen(SongContext& ctx, ByteQuelle& q, std::string_view ordner) {
    MixLeser r(q);
    uint32_t id = r.u32();
    if (r.kaputt() || (id != 2185 && id != 2585 && id != 4585)) {
        beschaedigtMelden(ctx);
        return {0, LeseStatus::Abgelehnt};
    }
    return altLesen(ctx, r, ordner);
}

LeseErgebnis AlteMixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner) {
    DateiQuelle q(path);
    if (!q.offen()) return {0, LeseStatus::Fehlt};
    return AlteMixDateiLesen(ctx, q, ordner);
}

}  // namespace yx::song
